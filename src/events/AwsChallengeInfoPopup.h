#pragma once
// Gift-card challenge, popups 79 (information: the goals the player takes part in, each
// marked when its gift cards are gone) and 80 (progress: one row per goal with its go
// button and the time left).
#include <vector>

#include "core/popup/PopupBase.h"
#include "engine/Subscription.h"
#include "events/AwsChallengeViews.h"

class UIAwsChallengeProgressRow;

class AwsChallengeInfoPopup final : public PopupBase<AwsChallengeInfoPopup> {
public:
    enum class UI_STATE : int { NONE = -1, NEW_MEMBER = 0, OLD_MEMBER = 1 };

    engine::Ref<UIAwsChallengeInfo> ui;
    UI_STATE currentUIState = UI_STATE::NONE;

    static void BuildTemplate(engine::GameObject& root);

    void ShowPopup();
    void Close();
    // Unchanged state: nothing (the ended marks are set when the state changes).
    void UpdateUIState(UI_STATE state);

private:
    void Initialize();
    void TweenComp() { isTween = false; }
    void TweenCompClose();
    int okBinding_ = 0;
};

class AwsChallengeProgressPopup final : public PopupBase<AwsChallengeProgressPopup> {
public:
    using UI_STATE = AwsChallengeInfoPopup::UI_STATE;
    static constexpr const char* TEXT_REMAIN_TIME = "Remaining time  {0}";

    engine::Ref<UIAwsChallengeProgress> ui;
    UI_STATE currentUIState = UI_STATE::NONE;
    bool bMoveToTreasure = false;

    static void BuildTemplate(engine::GameObject& root);

    void ShowPopup();
    void Close();
    void UpdateUIState(UI_STATE state);
    static void SetupProgressUI(UIAwsChallengeProgressRow& row, bool rewarded, int current, int max);
    void UpdateSoldOut();

private:
    void Initialize();
    void Unbind();
    void TweenComp() { isTween = false; }
    void TweenCompClose();
    std::vector<engine::Subscription> subscriptions_;
    std::vector<std::pair<engine::Ref<engine::Button>, int>> bindings_;
};
