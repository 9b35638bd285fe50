#pragma once
// The double-reward offer over the quest board: a medal quest's reward and its double, and a
// rewarded video that doubles it. The board opens it directly (it has no queue entry) when a
// medal claim may be doubled; it holds popup state 64 while up and puts 36 back as it closes.
// Every way out claims the quest exactly once, through QuestPopup::GetMedal: doubled after a
// rewarded video, plain otherwise.
#include <optional>

#include "core/popup/PopupBase.h"
#include "core/records/QuestRecords.h"
#include "engine/Renderers.h"
#include "engine/Routine.h"
#include "engine/Subscription.h"

namespace engine {
class GameObject;
}

class QeustMoreRewardPopup final : public PopupBase<QeustMoreRewardPopup> {
public:
    static constexpr float kAdButtonLockSeconds = 2.f;   // the watch button ignores taps this long

    engine::Ref<engine::GameObject> BlockerObject;   // over the board, only while fully open
    engine::Ref<engine::Text> originMedalText;       // the quest's medals
    engine::Ref<engine::Text> afterMedalText;        // twice as many
    bool isShowR = false;                            // the video was watched: claim doubled
    std::optional<QuestInfo_Json> boostQuestInfo;    // the quest being claimed, until closed
    bool isShowAd = false;                           // the watch button is locked

    static void BuildTemplate(engine::GameObject& root);

    // Opens the offer for this quest; ignored while an animation runs.
    void ShowPopup(QuestInfo_Json questInfo);
    // The watch button.
    void ShowAdButton();
    // The close button; also after a rewarded video.
    void Close();
    void RewardVideoResult(bool rewarded);
    void TweenComp();
    void TweenCompClose();

    // A result handler is on the ad manager (for tests).
    bool IsWaitingForResult() const { return resultSubscription_.IsLive(); }

private:
    engine::Routine UnlockAdButton();

    engine::Subscription resultSubscription_;
};
