/*
 * Shows the welcome-back offer and claims it with one button. ShowPopup builds the view through
 * CreatePopup on first use and picks the artwork for one or two rewards; OnClickClaim then sends
 * the request and OnClaimResult applies the offer or queues the connection popup. Both ways end in
 * Close. isTween serves as the busy flag for the request as well as for transitions, so each path
 * that sets it must also release it.
 */
#include "events/WelcomeBackPopup.h"

#include "core/GameGlobalData.h"
#include "core/GameUtils.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "core/ui/AssetManager.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "events/UIWelcomebackPopup.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"

namespace {

using D = POPUP_DEFINE;

// The two reward ids that ApplyReward acts on.
constexpr int kTurtleBuffReward = 17;
constexpr int kUnlimitedLivesReward = 10;

} // namespace

void WelcomeBackPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<WelcomeBackPopup>();
    PopupLayout::BuildSwitchOnly(root, *popup);
}

void WelcomeBackPopup::ShowPopup() {
    if (isTween) return;
    D::POPUP_STATE(D::POPUP_WELCOMEBACK);
    // Without a view there is nothing to animate, so the completion step runs directly and
    // BeginShow is skipped.
    if (!InitPopup()) {
        OnCloseTweenCompleted();
        return;
    }
    BeginShow(D::POPUP_WELCOMEBACK, PopupBlocker::Scene, &WelcomeBackPopup::OnOpened);
}

void WelcomeBackPopup::OnOpened() { isTween = false; }

bool WelcomeBackPopup::InitPopup() {
    if (!CreatePopup()) return false;
    UIWelcomebackPopup* view = ui.get();
    const NetworkManager* network = NetworkManager::Instance();
    const Network::contents::Respnse_Welcomeback* offer = network ? network->welcomeback() : nullptr;
    // A missing manager or offer counts as a single reward, so exactly one of the two artworks is
    // active whatever the network state.
    const bool two = offer && offer->reward_2 != 0;
    view->SetActiveReward1(!two);
    view->SetActiveReward2(two);
    if (engine::Button* claim = view->BtnClaim()) {
        engine::Ref<WelcomeBackPopup> self(this);
        // The view outlives a single show, so the old listener goes first; otherwise each show
        // would add one more claim per click.
        claim->onClick.RemoveAllListeners();
        // No accept condition is passed here; OnClickClaim does its own isTween check.
        PopupLayout::BindNextClick(*claim, {}, [self] {
            if (WelcomeBackPopup* live = self.get()) live->OnClickClaim();
        });
    }
    return true;
}

bool WelcomeBackPopup::CreatePopup() {
    // Later shows reuse the existing view, and a failed attempt leaves `ui` empty so the next show
    // tries again.
    if (ui) return true;
    const ObjectTemplate asset = AssetManager::LoadUI(UIWelcomebackPopup::kAssetName);
    if (!asset) {
        engine::Debug::LogError("[PL Popup] Create Popup failed!! - " + std::string(UIWelcomebackPopup::kAssetName));
        return false;
    }
    engine::GameObject* copy = asset.Instantiate(Switch.get());
    UIWelcomebackPopup* view = copy ? copy->GetComponent<UIWelcomebackPopup>() : nullptr;
    if (!view) {
        engine::Debug::LogError("[PL Popup] Create Popup failed!! - " + std::string(UIWelcomebackPopup::kAssetName));
        // A copy without the expected component is removed, or each failed show would leave
        // another one under Switch.
        if (copy) engine::Destroy(copy);
        return false;
    }
    copy->transform().localPosition = {};
    copy->transform().localScale = {1.f, 1.f, 1.f};
    ui = view;
    popupTween = view->tween;
    return true;
}

void WelcomeBackPopup::OnClickClaim() {
    if (isTween) return;
    // Blocks further clicks and a new ShowPopup until the server answers; OnClaimResult clears it.
    isTween = true;
    engine::Ref<WelcomeBackPopup> self(this);
    // Without a network manager the callback runs inside SendClaim, so OnClaimResult has already
    // finished when claim_ is assigned.
    claim_ = SendClaim([self](bool ok) {
        if (WelcomeBackPopup* live = self.get()) live->OnClaimResult(ok);
    });
}

engine::Subscription WelcomeBackPopup::SendClaim(std::function<void(bool)> onResult) {
    NetworkManager* network = NetworkManager::Instance();
    if (!network) {
        onResult(false);
        return {};
    }
    network->ShowLoadingAnimation(true, true);
    return network->ReqSetWelcomebackReward().Subscribe([onResult = std::move(onResult)](bool ok) {
        // The manager is looked up again because it may be gone by the time the reply arrives. The
        // wait display comes down before the result is handed on.
        if (NetworkManager* live = NetworkManager::Instance()) live->ShowLoadingAnimation(false, false);
        engine::Debug::Log(std::string("[WelcomeBack] set_ev_welcomeback_reward : ") + (ok ? "true" : "false"));
        onResult(ok);
    });
}

void WelcomeBackPopup::OnClaimResult(bool ok) {
    const NetworkManager* network = NetworkManager::Instance();
    // Released before either outcome, since the request that held it is over and the popup is
    // about to close.
    isTween = false;
    if (!ok) {
        // Nothing granted; the server keeps the offer for the next run.
        D::Add(D::POPUP_CONNECTION);
        Close();
        return;
    }
    if (const Network::contents::Respnse_Welcomeback* offer = network ? network->welcomeback() : nullptr) {
        ApplyReward(offer->reward_1, offer->reward_1_num);
        // Needs no check for a single-reward offer: a reward_2 of 0 matches neither known id, so
        // ApplyReward does nothing with it.
        ApplyReward(offer->reward_2, offer->reward_2_num);
    }
    if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventWelcomebackReward("D4~6");
    Close();
}

// The amount is passed on unchanged: id 10 with amount 3600 gives 3600 seconds of unlimited lives.
void WelcomeBackPopup::ApplyReward(int itemId, int amount) {
    if (itemId == kTurtleBuffReward)
        GameUtils::SetTurtleBuff(amount);
    else if (itemId == kUnlimitedLivesReward)
        GameUtils::SetInfinityLife(amount);
}

void WelcomeBackPopup::Close() { BeginClose(&WelcomeBackPopup::OnCloseTweenCompleted); }

void WelcomeBackPopup::OnCloseTweenCompleted() {
    FinishClose();
    HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
}
