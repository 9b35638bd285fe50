/*
 * Runs a small offer that gives one random start booster for a rewarded video or for coins, then
 * closes the slide it sits in. Initialize resets the state and either shows the watch button ready
 * or requests a video and waits for the ad events. Both choices meet in SendEarnBooster, whose
 * answer goes to OnSendResult, and that ends through OnClickSkip whether the booster was granted
 * or not. The chosen booster id lives in the shared manager, where -1 stands for none.
 * isNetworking blocks the buttons during the request, and otherPopupShow holds back the skip while
 * another popup is up.
 */
#include "session/InGameStartBoosterAD.h"

#include <string>

#include "core/GameUtils.h"
#include "core/popup/PopupLayout.h"
#include "economy/AdExhaustedPopup.h"
#include "economy/AdManager.h"
#include "economy/PackageCoinShop.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/StringFormat.h"
#include "engine/Templates.h"
#include "engine/Time.h"
#include "events/MetaContentsManager.h"
#include "server/NetworkManager.h"
#include "session/InGameBoosterAdManager.h"
#include "session/InGameConnectionLostPopup.h"
#include "session/IngameStateManager.h"
#include "session/SlideManager.h"
#include "social/FacebookManager.h"

namespace {

// The session manager is looked up on every call, so outside a running session this does nothing.
void ShowCoinCounter(bool show) {
    if (IngameStateManager* session = IngameStateManager::Instance()) session->ShowCoinUI(show, true);
}

void SkipTheSlide() {
    if (SlideManager* slide = SlideManager::Instance()) slide->OnClickSkipBooster();
}

// Called once a choice is accepted, so that the slide does not run out while a shop, a video or a
// server request is still going on.
void StopTheSlideWait() {
    if (SlideManager* slide = SlideManager::Instance()) slide->StopSlideWating();
}

} // namespace

// ---- the template ----

void InGameStartBoosterAD::RegisterTemplate() {
    if (!engine::Templates::Has(kTemplateName)) engine::Templates::Register(std::string(kTemplateName), &BuildTemplate);
}

// The three buttons share one row inside the 600 wide body: coins span x -255 to -85, the video
// -65 to 125, skip 150 to 280. Widening one means moving its neighbours. The ready and loading
// frames lie on top of each other inside the watch button, so exactly one of them should be
// active.
void InGameStartBoosterAD::BuildTemplate(engine::GameObject& root) {
    auto* offer = root.AddComponent<InGameStartBoosterAD>();
    engine::RectData& rect = root.transform().rectData();
    rect.sizeDelta = {600.f, 150.f};
    engine::GameObject* body = PopupLayout::Place(root, "BG", {}, {600.f, 150.f});
    auto* bg = body->AddComponent<engine::Image>();
    bg->sprite = "booster_ad_bg";
    bg->raycastTarget = false;
    PopupLayout::AddText(*body, "Title", "Start with a free booster!", {-60.f, 48.f}, {440.f, 40.f}, 26);

    // Coins: the price on the button.
    engine::Button* coin = PopupLayout::AddButton(*body, "CoinButton", "btn_coin", {-170.f, -18.f}, {170.f, 76.f},
                                                  *offer, &InGameStartBoosterAD::OnClickCoin);
    // The "3" is only a placeholder; Initialize writes the manager's coinPrice over it.
    offer->txtCoinPrice = PopupLayout::AddText(*coin->gameObject(), "txtCoinPrice", "3", {16.f, 0.f}, {110.f, 60.f}, 34);

    // The video: the watch button, the ready frame with today's count, or the loading frame.
    engine::Button* watch = PopupLayout::AddButton(*body, "WatchADButton", "btn_watch_ad", {30.f, -18.f}, {190.f, 76.f},
                                                   *offer, &InGameStartBoosterAD::OnClickWactchAD);
    offer->goADButton = watch->gameObject();
    engine::GameObject* ready = PopupLayout::Place(*watch->gameObject(), "goViewFrame", {}, {190.f, 76.f});
    PopupLayout::AddText(*ready, "Text", "Watch", {0.f, 0.f}, {180.f, 60.f}, 30);
    offer->goViewFrame = ready;
    // This label hangs on the body and not on the watch button, so hiding the button does not hide
    // it; ShowReady switches it separately.
    offer->txtRemainCount =
        PopupLayout::AddText(*body, "txtRemainCount", "", {30.f, -66.f}, {260.f, 28.f}, 20);
    engine::GameObject* loading = PopupLayout::Place(*watch->gameObject(), "goLoadingFrame", {}, {190.f, 76.f});
    engine::GameObject* icon = PopupLayout::Place(*loading, "trLoadingIcon", {}, {48.f, 48.f});
    auto* spinner = icon->AddComponent<engine::Image>();
    spinner->sprite = "icon_loading";
    spinner->raycastTarget = false;
    offer->trLoadingIcon = icon;
    offer->goLoadingFrame = loading;
    loading->SetActive(false);

    engine::Button* skip = PopupLayout::AddButton(*body, "SkipButton", "btn_skip", {215.f, -18.f}, {130.f, 76.f},
                                                  *offer, &InGameStartBoosterAD::OnClickSkip);
    PopupLayout::AddText(*skip->gameObject(), "Text", "Skip", {}, {120.f, 60.f}, 28);
}

// ---- opening and closing ----

void InGameStartBoosterAD::Initialize() {
    MetaContentsManager* meta = MetaContentsManager::Instance();
    manager = meta ? &meta->ingameAdBoosterManager : nullptr;
    terminated_ = false;
    isNetworking = false;
    earnBoosterBy = EarnBoosterBy::NONE;
    otherPopupShow = false;
    if (manager) {
        // Clears the id of an earlier offer, so that skipping without a choice leaves no booster
        // behind.
        manager->earnBoosterID = -1;
        manager->ResetPlayCount();
    }

    if (engine::Text* price = txtCoinPrice.get()) price->text = std::to_string(manager ? manager->coinPrice : 0);
    if (trLoadingIcon) trLoadingIcon->transform().localRotationZ = 0.f;
    RefreshRemainCount();

    AdManager* ads = AdManager::Instance();
    if (ads && ads->IsRewardedAdsAvailable()) {
        SetActive(goADButton, true);
        ShowReady(true);
        return;
    }
    // No video is ready yet: the button stays visible with its loading frame, and the spinner
    // turns until OnAdLoaded or OnAdFailedToLoad arrives.
    SetActive(goADButton, true);
    ShowReady(false);
    spinning_ = true;
    if (!ads) return;
    loaded_.Dispose();
    failed_.Dispose();
    // Both subscriptions are made before the request, so an event raised during the request itself
    // is not missed.
    loaded_ = ads->Subscribe<>(&AdManager::OnAdLoaded, this, [this] { OnAdLoaded(); });
    failed_ = ads->Subscribe<std::string>(&AdManager::OnAdFailedToLoad, this,
                                          [this](const std::string&) { OnAdFailedToLoad(); });
    ads->RequestRewardBasedVideo();
}

// After this the coin and video buttons return at once because terminated_ is set, and late
// loading events no longer reach the offer. It also hides the coin counter that ShowReady turned
// on.
void InGameStartBoosterAD::Terminate() {
    terminated_ = true;
    loaded_.Dispose();
    failed_.Dispose();
    ShowCoinCounter(false);
    spinning_ = false;
}

void InGameStartBoosterAD::Update() {
    if (!spinning_ || !trLoadingIcon) return;
    // Scaled by the frame time, so the speed does not depend on the frame rate: at 360 degrees a
    // second a frame of 1/60 s turns the icon by 6 degrees.
    trLoadingIcon->transform().localRotationZ += rotateSpeed * engine::Time::deltaTime();
}

// Switches between the two looks of the video button. The coin counter is shown in both, because
// the coin choice is open even while no video is ready.
void InGameStartBoosterAD::ShowReady(bool ready) {
    ShowCoinCounter(true);
    SetActive(goViewFrame, ready);
    if (txtRemainCount) txtRemainCount->gameObject()->SetActive(ready);
    SetActive(goLoadingFrame, !ready);
}

void InGameStartBoosterAD::RefreshRemainCount() {
    if (engine::Text* label = txtRemainCount.get())
        label->text = engine::Format("Available today : {0}", manager ? manager->RemainAdCount() : 0);
}

// ---- the video's loading ----

void InGameStartBoosterAD::OnAdLoaded() {
    loaded_.Dispose();
    spinning_ = false;
    ShowReady(true);
}

// Without a video only the coin and skip buttons remain. The count label needs no hiding here,
// since ShowReady(false) already did that when loading began. Offline the method stops after
// hiding the button, and no popup is opened.
void InGameStartBoosterAD::OnAdFailedToLoad() {
    failed_.Dispose();
    spinning_ = false;
    SetActive(goADButton, false);
    if (NetworkManager::IsOffLine()) return;
    AdExhaustedPopup* popup = AdExhaustedPopup::Instance();
    if (!popup) return;
    // Set before the popup opens: until its callback clears the flag, OnClickSkip refuses to close
    // the slide beneath it.
    otherPopupShow = true;
    // The callback may run after the offer is destroyed, so it holds a Ref and checks it instead
    // of capturing this.
    const engine::Ref<InGameStartBoosterAD> self(this);
    popup->ShowPopup([self] {
        InGameStartBoosterAD* live = self.get();
        if (!live) return;
        live->otherPopupShow = false;
        GameUtils::ShowPopupBlocker(true);
    });
}

// ---- the choices ----

void InGameStartBoosterAD::OnClickCoin() {
    // Ignores taps during a request, which would otherwise send a second purchase, and taps after
    // Terminate.
    if (isNetworking || terminated_) return;
    StopTheSlideWait();
    if (NetworkManager::IsOffLine()) {
        ConnectionLost();
        return;
    }
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    const int price = manager ? manager->coinPrice : 0;
    // An unknown user is treated like one with too few coins and is led to the shop. With a price
    // of 3, a balance of 2 opens the shop and a balance of 3 goes on to the purchase.
    if (!user || user->coin < price) {
        PackageCoinShop* shop = PackageCoinShop::Instance();
        if (!shop) return;
        otherPopupShow = true;
        const engine::Ref<InGameStartBoosterAD> self(this);
        // Closing the shop only brings back the blocker and the coin counter; the player has to
        // press the coin button again to buy.
        shop->ShowPopup([self] {
            InGameStartBoosterAD* live = self.get();
            if (!live) return;
            GameUtils::ShowPopupBlocker(true);
            ShowCoinCounter(true);
            live->otherPopupShow = false;
        });
        return;
    }
    earnBoosterBy = EarnBoosterBy::COIN;
    SendEarnBooster();
}

void InGameStartBoosterAD::OnClickWactchAD() {
    if (isNetworking || terminated_) return;
    AdManager* ads = AdManager::Instance();
    // A tap while the video still loads would stop the slide's wait for a video that may
    // never come; the button answers once it is ready.
    if (!NetworkManager::IsOffLine() && (!ads || !ads->IsRewardedAdsAvailable())) return;
    StopTheSlideWait();
    if (NetworkManager::IsOffLine()) {
        ConnectionLost();
        return;
    }
    // Drops the subscription of an earlier attempt first, so one video result is handled once.
    result_.Dispose();
    result_ = ads->Subscribe<bool>(&AdManager::OnAdResult, this, [this](bool earned) { OnAdResult(earned); });
    ads->ShowAd();
}

// Ends the video path. A video that was not watched to its reward goes to OnSendResult(false),
// which clears the booster id and closes the slide without asking the server. A rewarded one
// lowers today's count before the request is sent, so a failed request does not give the view
// back.
void InGameStartBoosterAD::OnAdResult(bool earned) {
    result_.Dispose();
    if (!earned) {
        OnSendResult(false);
        return;
    }
    if (manager) manager->DecreaseRemainAdCount();
    RefreshRemainCount();
    earnBoosterBy = EarnBoosterBy::AD;
    // The booster is drawn here, ahead of SendEarnBooster, because the reward event needs its
    // name.
    const int reward = manager ? manager->GetRandomBooster() : -1;
    if (FacebookManager* social = FacebookManager::Instance())
        social->SendAppEventADRewardComplete(kAccessPoint, InGameBoosterAdManager::BoosterName(reward), 1, "");
    SendEarnBooster();
}

void InGameStartBoosterAD::SendEarnBooster() {
    NetworkManager* network = NetworkManager::Instance();
    if (!network || !manager) {
        OnSendResult(false);
        return;
    }
    network->ShowLoadingAnimation(true, true);
    // Must be set before the send: OnSendResult clears it, and an answer arriving during the call
    // would otherwise leave the buttons blocked.
    isNetworking = true;
    // The video path already drew its booster in OnAdResult; drawing again could send a different
    // one than was reported.
    if (earnBoosterBy != EarnBoosterBy::AD) manager->GetRandomBooster();
    const engine::Ref<InGameStartBoosterAD> self(this);
    network->SendEarnIngameBoosterByAD(manager->earnBoosterID, static_cast<int>(earnBoosterBy), [self](bool ok) {
        if (InGameStartBoosterAD* live = self.get()) {
            live->OnSendResult(ok);
            return;
        }
        // The slide is gone: the wait display must not stay.
        if (NetworkManager* net = NetworkManager::Instance()) net->ShowLoadingAnimation(false, true);
    });
}

void InGameStartBoosterAD::OnSendResult(bool ok) {
    // Has to be cleared before OnClickSkip at the end, which returns early while a request is
    // under way.
    isNetworking = false;
    if (NetworkManager* network = NetworkManager::Instance()) network->ShowLoadingAnimation(false, true);
    if (!ok) {
        if (manager) manager->earnBoosterID = -1;
    } else if (earnBoosterBy == EarnBoosterBy::COIN && manager) {
        NetworkManager* network = NetworkManager::Instance();
        // Coins leave the local balance only after the server's yes: 10 coins at a price of 3
        // become 7. A refused or failed request leaves the balance untouched.
        if (UserInfo_Jons* user = network ? network->userInfo() : nullptr) user->coin -= manager->coinPrice;
        if (FacebookManager* social = FacebookManager::Instance())
            social->SendAppEventConsumeCoin(manager->coinPrice, kCoinCategory, kCoinCategory,
                                            COIN_CONSUME_SUBCATEGORY::LEVEL_AD_BOOSTER);
    }
    OnClickSkip();
}

void InGameStartBoosterAD::OnClickSkip() {
    if (isNetworking) return;
    if (otherPopupShow) {
        engine::Debug::LogError("OnClickSkip Cancel : otherpopups show");
        return;
    }
    SkipTheSlide();
}

// Hides the offer and lets the slide go on once the notice is closed. It calls SkipTheSlide
// directly, since OnClickSkip would refuse while otherPopupShow is set. The callback captures
// nothing of the offer and so does not depend on it still existing.
void InGameStartBoosterAD::ConnectionLost() {
    InGameConnectionLostPopup* popup = InGameConnectionLostPopup::Instance();
    otherPopupShow = true;
    gameObject()->SetActive(false);
    if (!popup) {
        otherPopupShow = false;
        SkipTheSlide();
        return;
    }
    popup->ShowPopup([] { SkipTheSlide(); });
}
