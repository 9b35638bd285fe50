/*
 * Opens the coin sale popup, keeps its countdown current and closes it. ShowPopup goes straight to
 * Open when G::receiveSaleImage already holds a sprite; otherwise a coroutine starts the download
 * and waits for isGetImage to drop before it calls Open. The sale record is looked up again at
 * each use, so rate, picture address and countdown follow what NetworkManager holds at that
 * moment. Both ways of closing share BeginClose and TweenCompClose and differ in whether the coin
 * shop is added first.
 */
#include "events/CoinSaleInfoPopup.h"

#include "core/GameGlobalData.h"
#include "core/ServerPicture.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "lobby/Lobby.h"
#include "server/NetworkManager.h"

namespace {

using D = POPUP_DEFINE;
using G = GameGlobalData;

// Null without a NetworkManager or without a sale record; callers test for both with one check.
const CoinSaleInfo_Json* SaleRecord() {
    const NetworkManager* network = NetworkManager::Instance();
    return network ? network->coinSaleInfo() : nullptr;
}

} // namespace

void CoinSaleInfoPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<CoinSaleInfoPopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {620.f, 820.f});
    engine::GameObject& body = *frame.MainBG;
    popup->TitleText = PopupLayout::AddLocaleText(body, "Title", "Popup_Title_CoinSale", {0.f, 340.f}, {540.f, 70.f}, 44);
    popup->MainImage = PopupLayout::AddImage(body, "MainImage", "coinsale_banner", {0.f, 120.f}, {540.f, 330.f});
    popup->SaleRateText = PopupLayout::AddText(body, "SaleRate", "", {170.f, 230.f}, {180.f, 70.f}, 48);
    popup->DesText1 = PopupLayout::AddLocaleText(body, "Description1", "Popup_Description_CoinSale_1", {0.f, -90.f},
                                                 {540.f, 50.f}, 30);
    popup->DesText2 = PopupLayout::AddLocaleText(body, "Description2", "Popup_Description_CoinSale_2", {0.f, -145.f},
                                                 {540.f, 50.f}, 26);
    popup->timeText = PopupLayout::AddText(body, "TimeText", "", {0.f, -210.f}, {400.f, 50.f}, 34);
    // The shop button and the close button are both bound to Close, so either one leads to the
    // coin shop.
    engine::Button* go = PopupLayout::AddButton(body, "ShopButton", "btn_ok", {0.f, -320.f}, {280.f, 96.f}, *popup,
                                                &CoinSaleInfoPopup::Close);
    PopupLayout::AddLocaleText(*go->gameObject(), "Label", "Popup_Button_CoinSale_Shop", {0.f, 0.f}, {260.f, 80.f});
    popup->Button = go->gameObject();
    frame.tween->Button1 = go->gameObject();
    frame.tween->CloseButton = PopupLayout::AddButton(body, "CloseButton", "btn_close", {280.f, 380.f}, {80.f, 80.f},
                                                      *popup, &CoinSaleInfoPopup::Close)
                                   ->gameObject();
}

void CoinSaleInfoPopup::ShowPopup() {
    if (isTween) return;
    if (const CoinSaleInfo_Json* sale = SaleRecord())
        if (engine::Text* rate = SaleRateText.get()) rate->text = sale->content_value + "%";
    D::POPUP_STATE(D::POPUP_COINSALEINFO);
    // A failed download leaves this empty, so the next show tries again; after a success later
    // shows skip the wait.
    if (G::receiveSaleImage.empty()) {
        // Raised before the coroutine starts, because its loop waits on this flag and the fetch
        // callback lowers it.
        isGetImage = true;
        StartCoroutine(WaitForImageThenOpen());
        return;
    }
    if (engine::Image* image = MainImage.get()) image->sprite = G::receiveSaleImage;
    Open();
}

// Looks at the flag every 0.1 seconds. A failed download lowers it too, so the popup then opens
// without the sale picture instead of waiting forever.
engine::Routine CoinSaleInfoPopup::WaitForImageThenOpen() {
    SaveLargeImagefile();
    while (isGetImage) co_await engine::WaitForSeconds(0.1);
    Open();
}

void CoinSaleInfoPopup::Open() {
    // The state and blocker go up with the open animation (BeginShow).
    BeginShow(D::POPUP_COINSALEINFO, PopupBlocker::Lobby, &CoinSaleInfoPopup::TweenComp);
}

void CoinSaleInfoPopup::TweenComp() { isTween = false; }

// Turns the loading animation on; OnRequestFinishedLargeImage turns it off again on success and on
// failure.
void CoinSaleInfoPopup::SaveLargeImagefile() {
    NetworkManager* network = NetworkManager::Instance();
    if (network) network->ShowLoadingAnimation(true, false);
    const CoinSaleInfo_Json* sale = SaleRecord();
    // The callback goes through this reference and does nothing if the popup is gone by then.
    engine::Ref<CoinSaleInfoPopup> self(this);
    // In memory only: the sale's picture has no name of its own.
    ServerPicture::Fetch(sale ? sale->cont_imgsrc : std::string(), "", "", lifeToken(),
                         [self](std::optional<std::string> sprite) {
                             if (CoinSaleInfoPopup* live = self.get()) live->OnRequestFinishedLargeImage(sprite);
                         });
}

void CoinSaleInfoPopup::OnRequestFinishedLargeImage(const std::optional<std::string>& sprite) {
    if (!sprite) {
        engine::Debug::Log("error");
    } else {
        G::receiveSaleImage = *sprite;
        if (engine::Image* image = MainImage.get()) image->sprite = *sprite;
    }
    if (NetworkManager* network = NetworkManager::Instance()) network->ShowLoadingAnimation(false, false);
    isGetImage = false;
}

void CoinSaleInfoPopup::Update() {
    if (!engine::ActiveSelf(Switch)) return;
    const CoinSaleInfo_Json* sale = SaleRecord();
    if (!sale) return;
    RemainSaleTimeCal(sale->remain_time);
    // Close_Only returns at once while isTween is set, so a sale that ends during the opening
    // animation is closed by a later Update.
    if (sale->remain_time <= 0) Close_Only();
}

void CoinSaleInfoPopup::RemainSaleTimeCal(int seconds) {
    if (engine::Text* label = timeText.get()) label->text = Lobby::SaleTimeText_(seconds);
}

void CoinSaleInfoPopup::Close() {
    if (isTween) return;
    G::CoinShopLocation = 0;
    // Added before the close begins, so the shop is already requested when TweenCompClose calls
    // HideBlockerWhenQueueEmpty.
    D::Add(D::POPUP_COINSHOP);
    BeginClose(&CoinSaleInfoPopup::TweenCompClose);
}

void CoinSaleInfoPopup::Close_Only() {
    if (isTween) return;
    BeginClose(&CoinSaleInfoPopup::TweenCompClose);
}

void CoinSaleInfoPopup::TweenCompClose() {
    FinishClose();
    HideBlockerWhenQueueEmpty(PopupBlocker::Lobby);
}
