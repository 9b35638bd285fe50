#pragma once
// Gift-card challenge, popup 81: the reached goal's gift card, with a button that opens the
// link the server issued. Opening it counts the goal as rewarded.
#include <optional>
#include <string>

#include "core/popup/PopupBase.h"
#include "core/records/AWSChallengeInfo.h"
#include "events/AwsChallengeViews.h"

class AwsChallengeRewardPopup final : public PopupBase<AwsChallengeRewardPopup> {
public:
    enum class UI_STATE : int { NONE = -1, LV30_CLEAR = 0, LV100_CLEAR = 1, TREASURE_CLEAR = 2 };
    static constexpr const char* TEXT_CLEAR_LEVEL = "Clear {0} levels";
    static constexpr const char* TEXT_CLEAR_TREASURE = "Clear {0} levels of the Treasure Hunt";

    struct PopupInfo {
        PopupInfo(int moment_, std::string url_) : moment(moment_), url(std::move(url_)) {}
        int moment = 0;   // a MOMENT_TYPE value
        std::string url;  // the reward link from the server
    };
    // The pending reward: set by a successful reward request, cleared by a failed one.
    static std::optional<PopupInfo> Info;

    engine::Ref<UIAwsChallengeReward> ui;
    UI_STATE currentUIState = UI_STATE::NONE;

    static void BuildTemplate(engine::GameObject& root);

    void ShowPopup();
    void Close();
    void UpdateUIState(UI_STATE state);
    // The earn button: the link, then closing.
    void EarnReward();

private:
    void TweenComp() { isTween = false; }
    void TweenCompClose();
    int earnBinding_ = 0;
    std::string url_;
};
