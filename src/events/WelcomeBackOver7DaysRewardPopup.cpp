/*
 * Shows one day's reward box and takes it from tap to claim. ShowPopup has InitPopup fetch the
 * view and the series record, and InitRewardBoxUI then builds the box effect, fills its slots and
 * binds both buttons. A tap starts the OpenBox coroutine, which brings up the claim button when
 * the box has had its time on screen. The claim goes to the server and OnClaimResult grants the
 * rewards or queues the connection popup. The slots and the grant both read nowRewardInfo, so it
 * must stay unchanged between the two.
 */
#include "events/WelcomeBackOver7DaysRewardPopup.h"

#include <algorithm>
#include <string>

#include "core/GameConstant.h"
#include "core/GameGlobalData.h"
#include "core/GameUtils.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "core/ui/ImageManager.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/StringFormat.h"
#include "events/UIWelcomeback7Days.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"

namespace {

using D = POPUP_DEFINE;

// Claiming day 1 or 2 queues the series overview popup afterwards; claiming day 3 queues nothing,
// as no further box follows.
constexpr int kLastDay = 3;

} // namespace

void WelcomeBackOver7DaysRewardPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<WelcomeBackOver7DaysRewardPopup>();
    PopupLayout::BuildSwitchOnly(root, *popup);
}

void WelcomeBackOver7DaysRewardPopup::ShowPopup() {
    if (isTween) return;
    D::POPUP_STATE(popupID);
    // BeginShow has not run at this point, so a failed setup goes straight to the completion step
    // instead of through Close.
    if (!InitPopup()) {
        OnCloseTweenCompleted();
        return;
    }
    BeginShow(popupID, PopupBlocker::Scene, &WelcomeBackOver7DaysRewardPopup::OnOpened);
}

void WelcomeBackOver7DaysRewardPopup::OnOpened() { isTween = false; }

bool WelcomeBackOver7DaysRewardPopup::InitPopup() {
    if (!CreateViewOnce(uiBox, Switch.get())) return false;
    // Fills the record pointer, the day number and a copy of that day's rewards; without them
    // there is no box to draw and the show is abandoned.
    if (!TakeWelcomebackSeries(rewardInfo, nowRewardDay, nowRewardInfo)) return false;
    InitRewardBoxUI();
    return true;
}

void WelcomeBackOver7DaysRewardPopup::InitRewardBoxUI() {
    // The item and box pictures, named once for the run.
    if (ImageManager* images = ImageManager::Instance()) images->PlaceRewardSprites();
    UIWelcomeback7DaysBox* view = uiBox.get();
    if (!view) return;
    // A coroutine left from an earlier show would otherwise bring up the claim button over a box
    // that is still shut.
    StopCoroutine(opening_);
    claiming_ = false;
    // 1. The box effect of today's five or seven rewards; a new one for every show.
    if (engine::GameObject* previous = goBoxOpenFX.get()) engine::Destroy(previous);
    // Both references are emptied before the new effect is made, so if none can be created OpenBox
    // finds no animator and skips the animation wait.
    goBoxOpenFX = engine::Ref<engine::GameObject>();
    animatorBox = engine::Ref<engine::Animator>();
    // A non-zero seventh reward selects the seven-slot effect; anything else gets the five-slot
    // one.
    const bool seven = nowRewardInfo.reward_7 != 0;
    engine::GameObject* effect =
        GameUtils::CreateFX(seven ? FXWelcomebackRewardBox::kSevenRewards : FXWelcomebackRewardBox::kFiveRewards);
    if (effect) {
        if (engine::GameObject* pivot = view->FxPivot()) PopupLayout::PlaceUnder(*effect, *pivot);
        goBoxOpenFX = effect;
        animatorBox = effect->GetComponent<engine::Animator>();
        // 2. Its reward slots: five, and the sixth and seventh on a seven-slot box.
        if (FXWelcomebackRewardBox* box = effect->GetComponent<FXWelcomebackRewardBox>()) {
            const int slots = static_cast<int>(box->listImgTxtPair.size());
            // Never indexes past the slots the effect really has. A seven-reward day on a 7-slot
            // box fills 7, a box with 5 slots fills 5, and one with only 3 fills 3.
            const int filled = seven && slots == 7 ? 7 : std::min(slots, 5);
            for (int slot = 0; slot < filled; ++slot) {
                // Slots count from 0 and rewards from 1, so slot 0 shows reward 1 and slot 6 shows
                // reward 7.
                const auto [id, amount] = WelcomebackReward(nowRewardInfo, slot + 1);
                ImageTextPair& pair = box->listImgTxtPair[static_cast<std::size_t>(slot)];
                if (engine::Image* icon = pair.imgIcon.get()) icon->sprite = GameUtils::GetItemIcon(id);
                if (engine::Text* count = pair.txtCount.get()) count->text = WelcomebackRewardCount(amount);
                const bool locked = GameUtils::IsItemLocked(id);
                engine::SetActive(pair.goLockIcon, locked);
                if (locked)
                    if (engine::Text* unlock = pair.txtUnlockLV.get())
                        unlock->text = engine::Format("LV {0}", GameUtils::UnlockLevelOf(id));
            }
        }
    } else {
        engine::Debug::LogWarning("[WelcomeBack] no box effect: the claim button shows once the box is tapped");
    }
    // 3. Tap to open first; the claim button once the box is open.
    engine::Ref<WelcomeBackOver7DaysRewardPopup> self(this);
    // True only while the popup still exists and is not in a transition. The handlers hold a Ref
    // instead of `this`, because a click may arrive after the popup is gone.
    const auto accept = [self] {
        const WelcomeBackOver7DaysRewardPopup* live = self.get();
        return live && !live->isTween;
    };
    if (engine::Button* tap = view->BtnTapToOpen()) {
        // The view is created once and reused, so handlers from the previous show are dropped
        // before binding again; otherwise one tap would run several.
        tap->onClick.RemoveAllListeners();
        PopupLayout::BindNextClick(*tap, accept, [self] {
            if (WelcomeBackOver7DaysRewardPopup* live = self.get()) live->OnTapToOpenClick();
        });
    }
    view->SetActiveBtnTapToOpen(true);
    if (engine::Button* claim = view->BtnClaim()) {
        claim->onClick.RemoveAllListeners();
        PopupLayout::BindNextClick(*claim, accept, [self] {
            if (WelcomeBackOver7DaysRewardPopup* live = self.get()) live->OnClaimClick();
        });
    }
    // Stays hidden until OpenBox finishes, which makes opening the box the only way to the claim.
    view->SetActiveBtnClaim(false);
}

void WelcomeBackOver7DaysRewardPopup::OnTapToOpenClick() {
    // Hidden before the coroutine starts, so a second tap cannot start another opening alongside
    // the first.
    if (UIWelcomeback7DaysBox* view = uiBox.get()) view->SetActiveBtnTapToOpen(false);
    opening_ = StartCoroutine(OpenBox());
}

engine::Routine WelcomeBackOver7DaysRewardPopup::OpenBox() {
    if (engine::Animator* animator = animatorBox.get()) {
        // The state name is read before the trigger fires, and the loop then waits frame by frame
        // until the animator has left that state. It asks animatorBox again each time, because the
        // effect may be destroyed between frames, which also ends the wait.
        const std::string idle = animator->currentStateName();
        animator->SetTrigger(FXWelcomebackRewardBox::kClaimTrigger);
        while (animatorBox && animatorBox->currentStateName() == idle) co_await engine::NextFrame{};
    }
    AudioManager::PlayEffect(SoundCommon::WELCOMEBACK_BOX_OPEN, false);
    co_await engine::WaitForSeconds(playTime_FX_WelcomeBoxOpened);
    if (UIWelcomeback7DaysBox* view = uiBox.get()) view->SetActiveBtnClaim(true);
}

void WelcomeBackOver7DaysRewardPopup::OnClaimClick() {
    // The claim button stays visible during the request, so this flag is what stops a second tap
    // from sending a second claim.
    if (claiming_) return;
    claiming_ = true;
    NetworkManager* network = NetworkManager::Instance();
    if (!network) {
        // A missing network manager takes the same path as a refusal: nothing is granted and the
        // connection popup is queued.
        OnClaimResult(false);
        return;
    }
    network->ShowLoadingAnimation(true, true);
    engine::Ref<WelcomeBackOver7DaysRewardPopup> self(this);
    network->SendClaimWelcomebackOver7Days([self](bool ok) {
        if (WelcomeBackOver7DaysRewardPopup* live = self.get()) live->OnClaimResult(ok);
    });
}

void WelcomeBackOver7DaysRewardPopup::OnClaimResult(bool ok) {
    claiming_ = false;
    NetworkManager* network = NetworkManager::Instance();
    if (network) network->ShowLoadingAnimation(false, false);
    if (!ok) {
        // Nothing granted; the box stays claimable for a later run.
        D::Add(D::POPUP_CONNECTION);
        Close();
        return;
    }
    // Rewards 1 to 5 are granted on every successful claim; 6 and 7 are added as a pair when
    // reward_6 is set.
    for (int number = 1; number <= 5; ++number) {
        const auto [id, amount] = WelcomebackReward(nowRewardInfo, number);
        GameUtils::EarnItemByIID(id, amount);
    }
    if (nowRewardInfo.reward_6 != 0)
        for (int number = 6; number <= 7; ++number) {
            const auto [id, amount] = WelcomebackReward(nowRewardInfo, number);
            GameUtils::EarnItemByIID(id, amount);
        }
    // The event label carries the day, so a claim on day 2 reports "D7+2".
    if (FacebookManager* social = FacebookManager::Instance())
        social->SendAppEventWelcomebackReward("D7+" + std::to_string(nowRewardDay));
    WelcomebackRewardInfo* info = nullptr;
    // Restarts the wait for the next box at 24 hours, written into the network manager's own
    // record so that other readers of it see the new time.
    if (network && network->TryToGetWelcomeOver7Days(info)) info->remain_time = GameConstant::ONE_HOUR * 24;
    GameGlobalData::showWelcomebackCompleteFX = true;
    if (nowRewardDay != kLastDay) D::Add(D::POPUP_WELCOMEBACK_OVER7DAYS_INFORM);
    Close();
}

void WelcomeBackOver7DaysRewardPopup::Close() {
    if (isTween) return;
    // Stopped before closing begins, so a pending OpenBox cannot show the claim button on a popup
    // that is going away.
    StopCoroutine(opening_);
    BeginClose(&WelcomeBackOver7DaysRewardPopup::OnCloseTweenCompleted);
}

void WelcomeBackOver7DaysRewardPopup::OnCloseTweenCompleted() {
    FinishClose();
    HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
}
