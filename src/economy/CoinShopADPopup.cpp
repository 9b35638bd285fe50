/*
 * Offers a rewarded video for free coins and carries it from the offer to the server's grant.
 * Showing the popup connects the view's two clicks and enables the watch button at once when a
 * video is ready, or later when the ad manager reports one loaded. A click subscribes to the
 * result and plays the video; a failed result leads back to the offer, a good one starts the coin
 * wait and asks the server for the coins. The grant then goes to the reward popup together with
 * the close action.
 */
#include "economy/CoinShopADPopup.h"

#include <utility>

#include "analytics/pipeline/AppEventManager.h"
#include "core/GameGlobalData.h"
#include "core/GameUtils.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "economy/AdManager.h"
#include "economy/AdRewardPopup.h"
#include "economy/LifeManager.h"
#include "economy/UICoinShopAD.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "server/NetworkManager.h"

namespace {

void Statistics(GameConstant::ADActionType act) {
    if (NetworkManager* network = NetworkManager::Instance())
        network->Statistics_WatchingAD(GameConstant::ADType::R_COIN_ADD_1, act, GameGlobalData::NowPlayLevel);
}

void TrackCoinShop(std::string_view name) {
    AppEventManager* facade = AppEventManager::Instance();
    if (!facade) return;
    platform::TextParameters parameters;
    parameters.Set("hv_scene", std::string("Coin Shop"));
    facade->LogAdTrackerEvent(name, std::move(parameters), true, true);
}

} // namespace

void CoinShopADPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<CoinShopADPopup>();
    // On the root, which stays active while the popup is closed, so the spinner routine lives.
    auto* view = root.AddComponent<UICoinShopAD>();
    popup->uiCoinShopAD = view;
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {600.f, 520.f});
    engine::GameObject& body = *frame.MainBG;
    engine::GameObject* coin = engine::GameObject::CreateUI("IconCoin", &body);
    coin->transform().rectData().anchoredPosition = {0.f, 120.f};
    coin->transform().rectData().sizeDelta = {150.f, 150.f};
    coin->AddComponent<engine::Image>()->sprite = "icon_coin";
    view->txtDesc = PopupLayout::AddText(body, "Desc", "", {0.f, -10.f}, {540.f, 100.f}, 30);
    // The watch and close buttons are bound to the view, not to the popup. The popup reacts
    // through the view's two notifications, which it joins in ShowPopup.
    engine::Button* watch = PopupLayout::AddButton(body, "WatchButton", "btn_ad", {0.f, -160.f}, {280.f, 96.f}, *view,
                                                   &UICoinShopAD::OnShowADButtonClick);
    view->btnAD = watch;
    view->goText =
        PopupLayout::AddLocaleText(*watch->gameObject(), "Label", "Popup_Button_Watch", {0.f, 0.f}, {260.f, 80.f}, 32)
            ->gameObject();
    engine::GameObject* spinner = engine::GameObject::CreateUI("LoadingImage", watch->gameObject());
    spinner->transform().rectData().sizeDelta = {64.f, 64.f};
    spinner->AddComponent<engine::Image>()->sprite = "loading_spinner";
    view->loadingImage = spinner;
    frame.tween->Button1 = watch->gameObject();
    frame.tween->CloseButton = PopupLayout::AddButton(body, "CloseButton", "btn_close", {270.f, 230.f}, {80.f, 80.f},
                                                      *view, &UICoinShopAD::OnCloseButtonClicked)
                                   ->gameObject();
}

void CoinShopADPopup::ShowBlocker(bool show) { GameUtils::ShowPopupBlocker(show); }

void CoinShopADPopup::ShowPopup() {
    if (isTween) return;
    UICoinShopAD* view = uiCoinShopAD.get();
    if (view) view->Init();
    // The flag makes a repeated ShowPopup add the handlers only once; otherwise one click would be
    // handled twice. Close removes them and resets it.
    if (view && !listening_) {
        listening_ = true;
        view->NotificationShowADClicked.Add(this, &CoinShopADPopup::OnShowAdClicked);
        view->NotificationCloseClicked.Add(this, &CoinShopADPopup::OnCloseClicked);
    }
    if (!BeginShow(POPUP_DEFINE::POPUP_COINSHOP_AD, PopupBlocker::Scene, &CoinShopADPopup::TweenComp)) return;
    InitPopup();
}

void CoinShopADPopup::TweenComp() { isTween = false; }

void CoinShopADPopup::InitPopup() {
    UICoinShopAD* view = uiCoinShopAD.get();
    AdManager* ads = AdManager::Instance();
    if (!view || !ads) return;
    // An impression is counted when the watch button becomes usable: here with a video ready, or
    // in OnAdLoaded after the wait.
    if (ads->IsAdLoaded()) {
        Statistics(GameConstant::ADActionType::IMPRESSION);
        view->SetADButtonActive(true);
        return;
    }
    ads->RequestRewardBasedVideo();
    view->SetADButtonActive(false);
    view->ShowLoadingImage();
    // InitPopup also runs again after a failed video, so an earlier wait is dropped before a new
    // one begins.
    loadedSubscription_.Dispose();
    loadedSubscription_ = ads->Subscribe<>(&AdManager::OnAdLoaded, this, [this] { OnAdLoaded(); });
}

void CoinShopADPopup::OnAdLoaded() {
    loadedSubscription_.Dispose();
    UICoinShopAD* view = uiCoinShopAD.get();
    if (view) view->StopLoadingImage();
    Statistics(GameConstant::ADActionType::IMPRESSION);
    if (view) view->SetADButtonActive(true);
}

void CoinShopADPopup::OnShowAdClicked() {
    engine::Debug::Log("CoinshopADPopup::OnShowAdClicked()");
    AdManager* ads = AdManager::Instance();
    // The button is active only with a video; one advertisement at a time.
    if (isTween || !ads || !ads->IsAdLoaded() || resultSubscription_.IsLive()) return;
    Statistics(GameConstant::ADActionType::START);
    TrackCoinShop("hv_ad_rv_initiated");
    // Subscribed before ShowAd, so that a result given during the call is not missed. The live
    // subscription also blocks a second click until OnAdResult ends it.
    resultSubscription_ = ads->Subscribe<bool>(&AdManager::OnAdResult, this, [this](bool r) { OnAdResult(r); });
    ads->ShowAd();
}

void CoinShopADPopup::OnAdResult(bool result) {
    resultSubscription_.Dispose();
    if (!result) {
        Statistics(GameConstant::ADActionType::FAILED);
        InitPopup();
        return;
    }
    TrackCoinShop("hv_ad_rv_completed");
    // The wait starts with the completed video, before the server answers, so it stands even if
    // the report fails. The tick is the present UTC time in whole seconds.
    if (LifeManager* lives = LifeManager::Instance()) {
        lives->isCoinADWaiting = true;
        lives->AdCoinLifeTick = static_cast<int>(engine::Time::UtcNowSeconds());
    }
    NetworkManager* network = NetworkManager::Instance();
    if (!network) return;
    // The reply may come after the popup is gone; the handlers then get null from the Ref and do
    // nothing.
    const engine::Ref<CoinShopADPopup> self(this);
    network->WatchingAdForCOIN(
        [self] {
            if (CoinShopADPopup* live = self.get()) live->OnCoinGranted();
        },
        [self] {
            if (CoinShopADPopup* live = self.get()) live->Close();
        });
}

void CoinShopADPopup::OnCoinGranted() {
    AdRewardPopup* rewardPopup = AdRewardPopup::Instance();
    if (rewardPopup) {
        // The coins are granted before the popup is queued, so it has its reward when its turn
        // comes. The exchange empties this popup's close action, so TweenCompClose does not run it
        // as well; with no reward popup the action stays and runs on this close.
        rewardPopup->GrantCoinReward(AdRewardPopup::Popup);
        POPUP_DEFINE::Add(POPUP_DEFINE::POPUP_AD_REWARD);
        rewardPopup->OnCloseHandler = std::exchange(OnCloseHandler, nullptr);
    } else {
        engine::Debug::LogError("[PL_AD] CoinShopADPopup: no ad reward popup to show the granted coins");
    }
    Close();
}

void CoinShopADPopup::OnCloseClicked() {
    engine::Debug::Log("CoinshopADPopup::OnCloseClicked()");
    Close();
}

void CoinShopADPopup::Close() {
    if (isTween || !IsOpen()) return;
    if (UICoinShopAD* view = uiCoinShopAD.get(); view && listening_) {
        listening_ = false;
        view->NotificationShowADClicked.Remove(this, &CoinShopADPopup::OnShowAdClicked);
        view->NotificationCloseClicked.Remove(this, &CoinShopADPopup::OnCloseClicked);
    }
    BeginClose(&CoinShopADPopup::TweenCompClose);
}

void CoinShopADPopup::TweenCompClose() {
    FinishClose();
    // The wait for a video ends with the popup: one that loads later must not count an impression
    // or enable the button.
    loadedSubscription_.Dispose();
    if (UICoinShopAD* view = uiCoinShopAD.get()) view->StopLoadingImage();
    HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
    // Emptied before the call, so the action runs once and a new one set from inside it is kept.
    if (auto onClose = std::exchange(OnCloseHandler, nullptr)) onClose();
}
