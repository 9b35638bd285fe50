/*
 * Drives the starter pack offer from opening to close for both twins, with compile-time branches
 * on T::kInLevel where the lobby and the level differ. Showing fills the texts from the saved
 * package, starts the opening animation and logs the event; the tween callbacks then release the
 * popup for input or finish the close. A purchase moves from the buy button through the store's
 * answer to the server's answer, and only the server's success closes the offer. The popup shares
 * the product id, product type and purchase snapshot with other code through GameGlobalData.
 */
#include "economy/StarterPackPopup.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "analytics/events/AppEventParameters.h"
#include "analytics/pipeline/AppEventManager.h"
#include "core/GameConstant.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "core/records/ShopRecords.h"
#include "economy/InGameStarterPackPopup.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "lobby/Lobby.h"
#include "server/NetworkManager.h"
#include "session/IngameStateManager.h"
#include "social/FacebookManager.h"

namespace {

using G = GameGlobalData;
using AppEventParam::AppEventNames;

// The level's coin counter goes back to this place among its siblings when the offer closes.
constexpr int kCoinCounterSiblingIndex = 7;

NetworkManager* Net() { return NetworkManager::Instance(); }

// Location 0 is reported when there is no NetworkManager, so the event is still sent.
int PopupLocation() {
    const NetworkManager* network = Net();
    return network ? network->popupLocation : 0;
}

void SendStarterPackEvent(int popupInfo, float price = 0.f) {
    if (FacebookManager* social = FacebookManager::Instance())
        social->SendAppEventStarterPack(popupInfo, PopupLocation(), price);
}

void ShowWait(bool show) {
    if (NetworkManager* network = Net()) network->ShowLoadingAnimation(show, true);
}

void LogAnalytics(std::string_view eventName, const platform::EventParameters& payload) {
    if (AppEventManager* events = AppEventManager::Instance()) events->LogFirebaseEvent(eventName, payload, true);
}

engine::GameObject* LevelCoinCounter() {
    const IngameStateManager* session = IngameStateManager::Instance();
    return session ? session->CoinUI.get() : nullptr;
}

// A store's price text; empty while the store does not know the product.
std::string PriceText(std::string_view productId) {
    // wired at merge: StoreService::GetPriceText(productId)
    engine::Debug::Log(std::string("[STARTERPACK] no store price of ") + std::string(productId) + " yet");
    return {};
}

// "#.##" of a price in cents.
std::string Dollars(int cents) {
    // The longest result of a 32-bit int is -21474836.48, 12 characters, so the buffer cannot cut
    // a price short. A price of 500 becomes 5.00, with both decimals kept.
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", cents * 0.01);
    return text;
}

// The play scene spaces its price texts out after the first character.
std::string LevelPriceText(std::string text) {
    if (!text.empty()) text.insert(1, " ");
    return text;
}

void SetText(const engine::Ref<engine::Text>& field, std::string text) {
    if (engine::Text* label = field.get()) label->text = std::move(text);
}

void SetTextAndSize(const engine::Ref<engine::Text>& field, std::string text, int shortSize, int longSize,
                    std::size_t shortBelow) {
    engine::Text* label = field.get();
    if (!label) return;
    // The length is measured before the text is moved into the label. It counts bytes, including
    // the space added in a level: with a limit of 7, "$14.99" has 6 and gets the short size, while
    // "$ 14.99" has 7 and gets the long one.
    label->fontSize = text.size() < shortBelow ? shortSize : longSize;
    label->text = std::move(text);
}

} // namespace

template <class T>
const PackageList_Json* StarterPackOffer<T>::StarterPackage() {
    const NetworkManager* network = Net();
    return network ? network->GetStarterPackageInfo() : nullptr;
}

template <class T>
std::string StarterPackOffer<T>::CountText(int count) {
    return "x" + std::to_string(count);
}

template <class T>
std::string StarterPackOffer<T>::HourText(int seconds) {
    // Integer division drops a started hour: 7200 seconds give "2 Hour", 5400 give "1 Hour", and
    // less than 3600 gives "0 Hour".
    return std::to_string(seconds / 3600) + " Hour";
}

// Call this before ShowPopup, which already sends the payload with the open event. Close sends it
// once more and then empties it.
template <class T>
void StarterPackOffer<T>::setAppEventPayload(const platform::EventParameters* payload) {
    if (!payload) return;
    appEventPayload = *payload;
}

// While isTween is set, showing, buying and closing all return at once. TweenComp, handed to
// BeginShow here, clears the flag, so input waits for that callback.
template <class T>
void StarterPackOffer<T>::ShowPopup() {
    if (this->isTween) return;
    SendStarterPackEvent(0);
    if constexpr (T::kInLevel) {
        // The counter is switched on and moved to the first sibling place for the time of the
        // offer; TweenCompClose undoes both. Without a session or a CoinUI the offer opens just
        // the same.
        if (engine::GameObject* coins = LevelCoinCounter()) {
            coins->SetActive(true);
            coins->transform().SetAsFirstSibling();
        }
        InitPopup();
        this->BeginShow(POPUP_DEFINE::POPUP_STARTERPACK, PopupBlocker::Scene, &T::TweenComp);
        // wired at merge: IngameStateManager::ShowCoinUI(true, true)
        engine::Debug::Log("[STARTERPACK] the coin counter stays at its place");
        LogAnalytics(AppEventNames::OPEN_STARTERPACK_INGAME, appEventPayload);
    } else {
        // The texts are filled before the opening starts, so the popup does not appear with those
        // of an earlier showing.
        InitPopup();
        this->BeginShow(POPUP_DEFINE::POPUP_STARTERPACK, PopupBlocker::Lobby, &T::TweenComp);
        // The lobby's view count is touched only when the lobby is the current scene and a Lobby
        // exists; the open event is logged either way.
        if (G::CURRENT_SCENE == G::LOBBY_SCENE)
            if (Lobby* lobby = Lobby::Existing()) lobby->DecreseViewCount(GameConstant::POPUP_STARTER_PACKAGE);
        LogAnalytics(AppEventNames::OPEN_STARTERPACK, appEventPayload);
    }
}

// Runs on each showing, so a package list replaced since the last one is picked up. Goods and
// discount come from the package, both prices from the store.
template <class T>
void StarterPackOffer<T>::InitPopup() {
    const PackageList_Json* package = StarterPackage();
    if (!package) {
        // The checks never queue the offer without one; a list replaced meanwhile shows an empty offer.
        engine::Debug::LogWarning("Can't find starter package info");
        // Static because package still points at it after this block ends; an ordinary local would
        // be gone when the texts below read it.
        static const PackageList_Json kNone;
        package = &kNone;
    }
    SetText(freeLifeText, HourText(package->unlimit_life_time));
    SetText(coinText, CountText(package->coin));
    SetText(bundleText1, CountText(package->bundle_1_cnt));
    SetText(bundleText2, CountText(package->bundle_2_cnt));
    SetText(bundleText3, CountText(package->bundle_3_cnt));

    std::string before = PriceText(kPriceBeforeProductId);
    std::string after = PriceText(kProductId);
    // The level's extra space goes in before the font size is chosen, since it counts towards the
    // length that picks the size.
    if constexpr (T::kInLevel) {
        before = LevelPriceText(std::move(before));
        after = LevelPriceText(std::move(after));
    }
    SetTextAndSize(priceBeforeText, std::move(before), 36, 32, 8);
    SetTextAndSize(priceAfterText, std::move(after), 50, 40, 7);
    // The tag is shown as it is stored and not worked out from the two prices: a tag of 40 reads
    // "40%".
    SetText(saleRateText, std::to_string(package->discountrate_tag) + "%");
    // The popup object can be shown again, so a purchase completed in an earlier showing must not
    // mark this one as bought.
    isPurchased = false;
}

template <class T>
void StarterPackOffer<T>::BuyButton() {
    if (this->isTween) return;
    AudioManager::PlayEffect(SoundCommon::BUTTON_CLICK, false);
    // The wait goes up before the store is involved. OnIAPFailed, OnSendBuyPackageSuccess and
    // OnSendBuyPackageFail each take it down; OnIAPSuccessed leaves it up because the server's
    // answer is still due.
    ShowWait(true);
    SendStarterPackEvent(2);
    // The popup's own fields and the global product id are set from the same two constants, so
    // they describe the same purchase.
    pid = kPackageId;
    packageId = std::string(kProductId);
    G::productID = packageId;
    // wired at merge: FacebookManager::SendAppEventPurchaseStep(UI_CLICK, -1, "")
    // wired at merge: FacebookManager::SendAppEventPurchaseFunnel(2, true) while !isPurchased
    // wired at merge: StoreService::BuyProduct(kProductId, kPackageId, this, OnIAPSuccessed, OnIAPFailed)
    engine::Debug::Log("[STARTERPACK] the store purchase waits for the store service");
}

// The store has taken the payment, but the server has not confirmed it yet. This step therefore
// only records what the purchase is for reporting; the offer stays open and isPurchased stays
// false.
template <class T>
void StarterPackOffer<T>::OnIAPSuccessed(const StorePurchase& /*purchase*/) {
    G::productType = G::eProductType::STARTER_PACK_1;
    G::productSpecific = std::string(kProductId);
    const PackageList_Json* package = StarterPackage();
    // The package price is in cents and the event takes whole currency units: 499 is sent as about
    // 4.99. Without a package the event still goes out, with price 0.
    SendStarterPackEvent(3, package ? static_cast<float>(package->price) * 0.01f : 0.f);
    // The unlimited lives are not granted here: the store service grants them once the server
    // has finished the purchase, so a purchase the server refuses grants nothing.
    if (LocalDataManager* local = LocalDataManager::Instance()) local->SetPurchaseReportPackage(kPackageId);
    // The snapshot is taken before the finishing step, so it is in place when the server answers.
    SetPurchaseCoinInfo();
    // wired at merge: StoreService::FinishPurchase(purchase, this, OnSendBuyPackageSuccess, OnSendBuyPackageFail)
    engine::Debug::Log("[STARTERPACK] the finishing waits for the store service");
}

template <class T>
void StarterPackOffer<T>::SetPurchaseCoinInfo() {
    // Cleared first, so that a missing package leaves no snapshot at all instead of one from an
    // earlier purchase.
    G::coinPurchaseInfo.reset();
    const PackageList_Json* package = StarterPackage();
    if (!package) return;
    G::coinPurchaseInfo.emplace(package->coin, Dollars(package->price), 1,
                                std::string(GameConstant::PURCHASE_COIN_USER_CLICK), false);
}

template <class T>
void StarterPackOffer<T>::OnSendBuyPackageSuccess() {
    ShowWait(false);
    // wired at merge: FacebookManager::SendAppEventPlayerCoinPurchase(true)
    // wired at merge: FacebookManager::SendAppEventPurchaseFunnel(3, true) while !isPurchased
    isPurchased = true;
    // Passing false keeps this from being reported as a click on the close button (event 1). The
    // close analytics are still logged.
    Close(false);
}

// Reached after the store was paid but the finishing failed. Only the wait is lifted: isPurchased
// stays false and the popup stays open.
template <class T>
void StarterPackOffer<T>::OnSendBuyPackageFail() {
    ShowWait(false);
    // wired at merge: StoreService::ShowPurchaseFailPopup(StoreFailForm::Finishing)
    engine::Debug::Log("[STARTERPACK] the purchase was not finished: the offer stays open");
}

// The store itself refused or broke off the purchase, so no snapshot or product type was set for
// it. The reason is passed on to analytics unchanged.
template <class T>
void StarterPackOffer<T>::OnIAPFailed(const std::string& reason) {
    ShowWait(false);
    if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventIAPFail(reason);
    // wired at merge: StoreService::ShowPurchaseFailPopup(StoreFailForm::Store)
    engine::Debug::Log("[STARTERPACK] the store purchase failed: the offer stays open");
}

template <class T>
void StarterPackOffer<T>::Close(bool isClick) {
    // The IsOpen test keeps a second close, such as a back key after the popup has gone, from
    // sending the close events again.
    if (this->isTween || !this->IsOpen()) return;
    if (isClick) SendStarterPackEvent(1);
    // wired at merge: FacebookManager::SendAppEventPurchaseFunnel(1, true) while !isPurchased
    this->BeginClose(&T::TweenCompClose);
    LogAnalytics(T::kInLevel ? AppEventNames::CLOSE_STARTERPACK_INGAME : AppEventNames::CLOSE_STARTERPACK,
                 appEventPayload);
    // Emptied only after the close event has used it, so a later showing that is given no payload
    // does not send this one's.
    appEventPayload = {};
}

template <class T>
void StarterPackOffer<T>::TweenComp() {
    this->isTween = false;
}

template <class T>
void StarterPackOffer<T>::TweenCompClose() {
    // The popup finishes its own close before the blocker is considered, because the blocker may
    // go only when no other popup is waiting.
    this->FinishClose();
    if constexpr (T::kInLevel) {
        if (engine::GameObject* coins = LevelCoinCounter()) {
            coins->SetActive(false);
            // Hiding alone would leave the counter in the first place, where ShowPopup put it, and
            // change the order of the level's interface.
            coins->transform().SetSiblingIndex(kCoinCounterSiblingIndex);
        }
        // The blocker kind has to match the one ShowPopup passed to BeginShow: Scene in a level,
        // Lobby otherwise.
        this->HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
    } else {
        this->HideBlockerWhenQueueEmpty(PopupBlocker::Lobby);
    }
}

// Builds the fixed layout once and stores the labels in the popup's fields. The amount and price
// labels start empty because InitPopup fills them on each showing.
template <class T>
void StarterPackOffer<T>::BuildBody(engine::GameObject& root, T& popup) {
    const PopupFrame frame = PopupLayout::BuildFrame(root, popup, {640.f, 820.f});
    engine::GameObject& body = *frame.MainBG;
    PopupLayout::AddLocaleText(body, "Title", "Popup_Title_Starter_Pack", {0.f, 350.f}, {520.f, 80.f}, 44);
    popup.saleRateText = PopupLayout::AddText(body, "SaleRateText", "", {230.f, 330.f}, {130.f, 70.f}, 36);

    const auto icon = [&body](const char* name, const char* sprite, engine::Vector2 position, float size) {
        engine::GameObject* object = PopupLayout::Place(body, name, position, {size, size});
        object->AddComponent<engine::Image>()->sprite = sprite;
    };
    icon("IconHeart", "icon_heart", {-150.f, 200.f}, 130.f);
    popup.freeLifeText = PopupLayout::AddText(body, "FreeLifeText", "", {-150.f, 105.f}, {220.f, 60.f}, 36);
    icon("IconCoin", "icon_coin", {150.f, 200.f}, 130.f);
    popup.coinText = PopupLayout::AddText(body, "CoinText", "", {150.f, 105.f}, {220.f, 60.f}, 36);

    const char* const boosterSprites[] = {"icon_boomerang", "icon_rocket", "icon_tnt"};
    const char* const boosterNames[] = {"IconBundle1", "IconBundle2", "IconBundle3"};
    const char* const textNames[] = {"BundleText1", "BundleText2", "BundleText3"};
    // Pointers to the popup's own fields let one loop create the three labels and store each where
    // InitPopup looks for it.
    engine::Ref<engine::Text>* const texts[] = {&popup.bundleText1, &popup.bundleText2, &popup.bundleText3};
    for (int i = 0; i < 3; ++i) {
        // Spaces the three boosters evenly around the centre: x is -190, 0 and 190.
        const float x = -190.f + 190.f * static_cast<float>(i);
        // The booster pictures are fixed here, while the counts below them come from the package.
        // A package with other boosters needs new sprites in this table.
        icon(boosterNames[i], boosterSprites[i], {x, -20.f}, 110.f);
        *texts[i] = PopupLayout::AddText(body, textNames[i], "", {x, -100.f}, {160.f, 56.f}, 34);
    }

    popup.priceBeforeText = PopupLayout::AddText(body, "PriceBeforeText", "", {0.f, -180.f}, {300.f, 56.f}, 36);
    engine::GameObject* strike = PopupLayout::Place(body, "PriceBeforeStrike", {0.f, -180.f}, {200.f, 6.f});
    strike->AddComponent<engine::Image>()->sprite = "line_strike";
    // The handler holds a Ref to the popup and checks it at the click, so a button that outlives
    // its popup does nothing.
    engine::Button* buy = PopupLayout::AddButton(body, "BuyButton", "btn_buy", {0.f, -300.f}, {320.f, 110.f},
                                                 [ref = engine::Ref<T>(&popup)] {
                                                     if (T* live = ref.get()) live->BuyButton();
                                                 });
    // The price is a child of the buy button, so it moves and scales with it.
    popup.priceAfterText = PopupLayout::AddText(*buy->gameObject(), "PriceAfterText", "", {0.f, 0.f},
                                                {300.f, 100.f}, 50);
    // The shared tween is told which objects are the buy and close buttons of this body.
    frame.tween->Button1 = buy->gameObject();
    frame.tween->CloseButton = PopupLayout::AddButton(body, "CloseButton", "btn_close", {290.f, 380.f},
                                                      {80.f, 80.f},
                                                      [ref = engine::Ref<T>(&popup)] {
                                                          if (T* live = ref.get()) live->Close(true);
                                                      })
                                   ->gameObject();
}

void StarterPackPopup::BuildTemplate(engine::GameObject& root) {
    BuildBody(root, *root.AddComponent<StarterPackPopup>());
}

// The member functions are defined in this source file, so both twins must be instantiated here or
// their users would not link. Another twin needs its own line and its full class definition
// included above.
template class StarterPackOffer<StarterPackPopup>;
template class StarterPackOffer<InGameStarterPackPopup>;
