/*
 * Runs one video offer from opening to the caller's answer. ShowPopup stores the two callbacks,
 * fills the goal icons and opens; OnClickAD listens for the ad's result before starting it;
 * RewardVideoResult records a reward and closes. Each way out passes through OnClickClose to
 * TweenCompClose, which calls one of the callbacks, chosen by isWatchAddSuccess. isTween turns
 * clicks away during animations, and isShowAd does so while a video is pending.
 */
#include "session/OutOfMoveAdPopup.h"

#include <exception>
#include <string>

#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "economy/AdManager.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/StringFormat.h"
#include "session/IngameStateManager.h"
#include "session/UIGoalIcon.h"
#include "social/FacebookManager.h"

namespace {
using G = GameGlobalData;
} // namespace

void OutOfMoveAdPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<OutOfMoveAdPopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {620.f, 640.f});
    engine::GameObject& body = *frame.MainBG;
    PopupLayout::AddLocaleText(body, "Title", "Popup_Title_Out_Of_Move_AD", {0.f, 250.f}, {560.f, 70.f}, 40);
    engine::GameObject* goals = PopupLayout::Place(body, "Goals", {0.f, 90.f}, {520.f, 140.f});
    for (int i = 0; i < kGoalIcons; ++i) {
        // The four centres start at -195, -65, 65 and 195, symmetric around the middle; InitPopup
        // moves them when fewer are shown.
        engine::GameObject* slot = PopupLayout::Place(*goals, "Goal_" + std::to_string(i + 1),
                                                      {-195.f + kGoalSpacing * static_cast<float>(i), 0.f}, {110.f, 110.f});
        auto* icon = slot->AddComponent<UIGoalIcon>();
        engine::GameObject* picture = PopupLayout::Place(*slot, "Icon", {}, {96.f, 96.f});
        icon->imgIcon = picture->AddComponent<engine::Image>();
        icon->imgIcon->raycastTarget = false;
        popup->listGoalIcons.emplace_back(icon);
    }
    PopupLayout::AddLocaleText(body, "Message", "Popup_Description_Out_Of_Move_AD", {0.f, -40.f}, {540.f, 100.f}, 30);
    engine::Button* watch = PopupLayout::AddButton(body, "WatchButton", "btn_watch_ad", {0.f, -190.f},
                                                   {360.f, 100.f}, *popup, &OutOfMoveAdPopup::OnClickAD);
    PopupLayout::AddLocaleText(*watch->gameObject(), "Label", "Popup_Button_Watch", {}, {320.f, 80.f}, 32);
    frame.tween->Button1 = watch->gameObject();
    frame.tween->CloseButton = PopupLayout::AddButton(body, "CloseButton", "btn_close", {270.f, 280.f},
                                                      {80.f, 80.f}, *popup, &OutOfMoveAdPopup::OnClickClose)
                                   ->gameObject();
}

// Collect mode without a session gives 0, which hides each icon, while -1 makes InitPopup return
// before touching them.
int OutOfMoveAdPopup::GoalIconCount() {
    if (G::GAME_MODE == G::GAME_COLLECT) {
        const IngameStateManager* session = IngameStateManager::Instance();
        return session ? session->goalNum : 0;
    }
    if (G::GAME_MODE == G::GAME_POGOSTIC) return 1;
    if (G::GAME_MODE == G::GAME_TILE && G::collectList.size() == 3) return 4;
    return -1;
}

void OutOfMoveAdPopup::InitPopup() {
    const int shown = GoalIconCount();
    if (shown < 0) return;
    const IngameStateManager* state = IngameStateManager::Instance();
    for (std::size_t i = 0; i < listGoalIcons.size(); ++i) {
        UIGoalIcon* icon = listGoalIcons[i].get();
        if (!icon) continue;
        // With three shown, the first three icons land at -130, 0 and 130; with two, at -65 and
        // 65. Icons past the count are switched off, so their position does not show.
        icon->gameObject()->SetActive(static_cast<int>(i) < shown);
        // The shown icons make one row, centred whatever their number.
        icon->gameObject()->transform().rectData().anchoredPosition.x =
            kGoalSpacing * (static_cast<float>(i) - (static_cast<float>(shown) - 1.f) / 2.f);
        // Each icon shows its goal's picture and whether it is met, so the offer is not a row of blanks.
        if (const IngameGoalCode* goal = state ? state->GetGoalCode(static_cast<int>(i)) : nullptr)
            icon->Init(goal->sprite, goal->count <= 0);
    }
}

// A call during an animation is ignored as a whole: its callbacks are neither stored nor called.
void OutOfMoveAdPopup::ShowPopup(std::function<void()> onContinue, std::function<void()> onFail) {
    if (isTween) return;
    // Cleared before the early closes below, since TweenCompClose reads it: a true left from an
    // earlier offer would report success for a video nobody watched.
    isWatchAddSuccess = false;
    OnSuccessWatchAD = std::move(onContinue);
    OnFailWatchAD = std::move(onFail);
    // The callbacks are already stored here, so a missing ad manager or blocked videos still reach
    // onFail through the close.
    const AdManager* ads = AdManager::Instance();
    if (!ads || ads->IsAdBlocked()) {
        OnClickClose();
        return;
    }
    // A failure while filling the icons ends the offer through onFail, so the caller is not left
    // waiting for an answer.
    try {
        InitPopup();
    } catch (const std::exception& e) {
        engine::Debug::LogError(
            engine::Format("[OutOfMoveAd] Exception occured at InitPopup  {0} {1} {2}", e.what(), "InitPopup", ""));
        OnClickClose();
        return;
    }
    BeginShow(POPUP_DEFINE::POPUP_OUT_OF_MOVE_AD, PopupBlocker::Scene, &OutOfMoveAdPopup::TweenComp);
}

void OutOfMoveAdPopup::TweenComp() { isTween = false; }

void OutOfMoveAdPopup::OnClickAD() {
    if (isTween || isShowAd) return;
    AdManager* ads = AdManager::Instance();
    // Without a loaded video the tap does nothing and the offer stays open.
    if (!ads || !ads->IsAdLoaded()) return;
    // An earlier subscription ends first, so one result cannot be handled twice.
    resultSubscription_.Dispose();
    resultSubscription_ =
        ads->Subscribe<bool>(&AdManager::OnAdResult, this, [this](bool rewarded) { RewardVideoResult(rewarded); });
    // Set before ShowAd: a result raised inside that call clears the flag, and setting it
    // afterwards would leave the button dead.
    isShowAd = true;
    ads->ShowAd();
}

void OutOfMoveAdPopup::RewardVideoResult(bool rewarded) {
    resultSubscription_.Dispose();
    isShowAd = false;
    // A video without a reward leaves the offer open and the button usable again; onFail waits
    // until the player closes.
    if (!rewarded) return;
    if (FacebookManager* facebook = FacebookManager::Instance())
        facebook->SendAppEventADRewardComplete("3move from ingame", "Move", 3, "");
    // Only a rewarded video uses up one of the level's offers.
    --G::AvailableOutOfMoveADPerLevelCount;
    // Must be set before the close, which picks the callback by it.
    isWatchAddSuccess = true;
    OnClickClose();
}

void OutOfMoveAdPopup::OnClickClose() {
    if (isTween) return;
    // Never opened (videos blocked): the close ends at once, without the animation.
    if (!IsOpen()) {
        TweenCompClose();
        return;
    }
    BeginClose(&OutOfMoveAdPopup::TweenCompClose);
}

void OutOfMoveAdPopup::TweenCompClose() {
    // Read before FinishClose changes it. An offer that never opened has no close to finish and no
    // blocker to hide.
    const bool wasOpen = IsOpen();
    if (wasOpen) {
        FinishClose();
        HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
    }
    // Released before the callbacks run, or a ShowPopup made from one of them would be turned
    // away.
    isTween = false;
    // The callbacks are taken first: one of them may open this popup again.
    std::function<void()> success = std::move(OnSuccessWatchAD);
    std::function<void()> fail = std::move(OnFailWatchAD);
    // A moved-from std::function holds an unspecified value, so both are emptied explicitly.
    OnSuccessWatchAD = nullptr;
    OnFailWatchAD = nullptr;
    if (isWatchAddSuccess) {
        if (success) success();
    } else if (fail) {
        fail();
    }
}
