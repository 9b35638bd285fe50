/*
 * Shows the gift card for a reached goal and opens its link when the player accepts. A pending
 * reward is read from the static Info; ShowPopup turns its moment into a reward flag and a view
 * state, keeps a copy of the link, binds the button and starts the show tween. The button leads to
 * EarnReward, which opens the link and closes the popup. Info must be set before ShowPopup, which
 * otherwise logs a warning and shows nothing.
 */
#include "events/AwsChallengeRewardPopup.h"

#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "engine/Debug.h"
#include "events/CrossPromotionManager.h"

namespace {
using D = POPUP_DEFINE;
using G = GameGlobalData;
} // namespace

// Shared by the whole class and not tied to one popup object, so a reward can be stored before any
// popup exists.
std::optional<AwsChallengeRewardPopup::PopupInfo> AwsChallengeRewardPopup::Info;

void AwsChallengeRewardPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<AwsChallengeRewardPopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {640.f, 720.f});
    engine::GameObject& body = *frame.MainBG;
    auto* view = body.AddComponent<UIAwsChallengeReward>();
    popup->ui = view;
    PopupLayout::AddLocaleText(body, "Title", "Outgame_Description_Amazon_Challenges_Congre", {0.f, 300.f},
                               {560.f, 70.f}, 40);
    PopupLayout::AddImage(body, "GiftCard", "aws_giftcard", {0.f, 120.f}, {300.f, 190.f});
    view->txtRewardPrice = PopupLayout::AddText(body, "txtRewardPrice", "", {0.f, 120.f}, {260.f, 80.f}, 56);
    view->txtRewardDesc = PopupLayout::AddText(body, "txtRewardDesc", "", {0.f, -60.f}, {560.f, 80.f}, 30);
    engine::Button* earn = PopupLayout::AddButton(body, "EarnRewardButton", "btn_ok", {0.f, -230.f}, {460.f, 100.f},
                                                  std::function<void()>{});
    view->txtRewardButton = PopupLayout::AddText(*earn->gameObject(), "Label", "", {0.f, 0.f}, {440.f, 90.f}, 28);
    view->btnEarnReward = earn;
}

void AwsChallengeRewardPopup::ShowPopup() {
    if (isTween) return;
    if (!Info) {
        engine::Debug::LogWarning("[AWS] no gift card waits to be shown");
        return;
    }
    // The goal counts as rewarded from the moment its card is on screen.
    AWSChallengeInfo& challenge = G::awsChallengeInfo;
    UI_STATE state = UI_STATE::NONE;
    // Each moment sets one reward flag and picks the matching view state. The flag names carry
    // other numbers than the moments: level50 sets is_reward_level30 and level150 sets
    // is_reward_level100.
    switch (static_cast<MOMENT_TYPE>(Info->moment)) {
    case MOMENT_TYPE::level50:
        challenge.is_reward_level30 = 1;
        state = UI_STATE::LV30_CLEAR;
        break;
    case MOMENT_TYPE::level150:
        challenge.is_reward_level100 = 1;
        state = UI_STATE::LV100_CLEAR;
        break;
    case MOMENT_TYPE::treasure5:
        challenge.is_reward_treasurehunt = 1;
        state = UI_STATE::TREASURE_CLEAR;
        break;
    }
    // Kept in the popup so that the button still opens this card's link if Info is replaced or
    // cleared while the popup is up.
    url_ = Info->url;
    UpdateUIState(state);
    if (UIAwsChallengeReward* view = ui.get())
        if (engine::Button* earn = view->uiBtnEarnReward()) {
            // Drops a binding that was never clicked, so that showing the popup again does not
            // leave two handlers on the button.
            if (earnBinding_) earn->onClick.RemoveListener(earnBinding_);
            engine::Ref<AwsChallengeRewardPopup> self(this);
            earnBinding_ = PopupLayout::BindNextClick(
                *earn,
                [self] {
                    const AwsChallengeRewardPopup* live = self.get();
                    return live && !live->isTween;
                },
                [self] {
                    if (AwsChallengeRewardPopup* live = self.get()) live->EarnReward();
                });
        }
    // Reached only when a reward is really being shown; the early returns above leave the request
    // standing.
    G::NeedToRewardPopup = false;
    BeginShow(D::POPUP_AWS_CHALLENGE_REWARD, PopupBlocker::Scene, &AwsChallengeRewardPopup::TweenComp);
}

// Does nothing for an unchanged state, as each state has fixed texts. The amounts are $3 for the
// first level goal and $10 for each of the other two.
void AwsChallengeRewardPopup::UpdateUIState(UI_STATE state) {
    if (state == currentUIState) return;
    currentUIState = state;
    UIAwsChallengeReward* view = ui.get();
    if (!view) return;
    switch (state) {
    case UI_STATE::LV30_CLEAR: view->SetRewardInfo(G::aws_levelClearGoal_50, 3, TEXT_CLEAR_LEVEL); break;
    case UI_STATE::LV100_CLEAR: view->SetRewardInfo(G::aws_levelClearGoal_150, 10, TEXT_CLEAR_LEVEL); break;
    case UI_STATE::TREASURE_CLEAR: view->SetRewardInfo(G::aws_treasureClearGoal_5, 10, TEXT_CLEAR_TREASURE); break;
    case UI_STATE::NONE: break;
    }
}

void AwsChallengeRewardPopup::EarnReward() {
    // The click has used up its binding, so ShowPopup must not try to remove it next time.
    earnBinding_ = 0;
    CrossPromotionManager::OpenServerLink(url_, "the gift card's link");
    Close();
}

// Ignored during a tween, so a second call cannot start the closing again.
void AwsChallengeRewardPopup::Close() {
    if (isTween) return;
    BeginClose(&AwsChallengeRewardPopup::TweenCompClose);
}

void AwsChallengeRewardPopup::TweenCompClose() {
    FinishClose();
    HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
}
