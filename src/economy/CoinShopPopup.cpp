/*
 * Runs the coin shop in two forms from one class template, the lobby's popup and its in-level
 * twin, told apart at compile time by kInLevelTwin. Each opening fills the normal or the sale
 * layout from the cached user data, and the free-coin panel from the advertisement's state. A
 * purchase goes from BuyCoin to the store and then to the server, with the chosen pack kept in
 * members and in the global purchase info, which the outcome handlers clear. An advertisement goes
 * from the video to a server report, whose reply queues the next popups and closes the shop.
 */
#include "economy/CoinShopPopup.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "analytics/pipeline/AppEventManager.h"
#include "core/GameConstant.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/GameUtils.h"
#include "core/LocalDataManager.h"
#include "core/UserGameDataContainer.h"
#include "core/Version_PL.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "core/records/ShopRecords.h"
#include "economy/AdManager.h"
#include "economy/AdRewardPopup.h"
#include "economy/GoodsEarnManager.h"
#include "economy/InGameCoinShopPopup.h"
#include "economy/LifeManager.h"
#include "economy/PackageCoinShop.h"
#include "economy/StoreService.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Observable.h"
#include "engine/StringFormat.h"
#include "engine/Time.h"
#include "lobby/Lobby.h"
#include "server/NetworkManager.h"
#include "session/IngameStateManager.h"
#include "social/FacebookManager.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;

// Both layouts stack the five packs' rows evenly, one pitch apart from the first row down.
constexpr engine::Vector2 kRowSize{620.f, 104.f};
constexpr float kRowPitch = kRowSize.y + 20.f;
constexpr float kFirstRowY = 276.f; // under the title and the sale's rate
// The pitch is 104 + 20 = 124, so indexes 0 to 4 stand at 276, 152, 28, -96 and -220. The index
// becomes a float before the product because it is unsigned and the lower rows are negative.
float RowY(std::size_t index) { return kFirstRowY - static_cast<float>(index) * kRowPitch; }
// A tag hangs from its pack row's top edge, flush with the row's left end, inside the frame.
constexpr engine::Vector2 kTagSize{100.f, 36.f};
// With centred rectangles x is (100 - 620) / 2 = -260, which puts the tag's left end at -310 like
// the row's, and y is the row's middle plus 52: 328 for the first row, -44 for the fourth.
engine::Vector2 TagAt(std::size_t index) {
    return {(kTagSize.x - kRowSize.x) * 0.5f, RowY(index) + kRowSize.y * 0.5f};
}
// The sale's coin count stands a little above its row's middle, clear of the bonus under it.
constexpr float kSaleCoinRise = 10.f;

bool InLobby() { return G::CURRENT_SCENE == G::LOBBY_SCENE; }

NetworkManager* Net() { return NetworkManager::Instance(); }

const UserGameDataContainer* Data() { return GameDataManager::GameData(); }

// Searches the ordinary coin list of the cached user data. The pointer reaches into that list, so
// it is for use at once; null means no user data or no such pack.
const CoinList_Json* CoinRecord(int cid) {
    const UserGameDataContainer* data = Data();
    if (!data) return nullptr;
    const auto it = std::find_if(data->coinList.begin(), data->coinList.end(),
                                 [cid](const CoinList_Json& row) { return row.cid == cid; });
    return it == data->coinList.end() ? nullptr : &*it;
}

// Callers get a reference in either case, so the fallback is a static object that outlives the
// call; it holds the default values of GameVariables.
const GameVariables& Tuning() {
    static const GameVariables defaults;
    const LocalDataManager* local = LocalDataManager::Instance();
    return local ? local->var : defaults;
}

void Statistics(GameConstant::ADActionType act) {
    if (NetworkManager* network = Net())
        network->Statistics_WatchingAD(GameConstant::ADType::R_COIN_ADD_1, act, G::NowPlayLevel);
}

void TrackCoinShop(std::string_view name) {
    AppEventManager* facade = AppEventManager::Instance();
    if (!facade) return;
    platform::TextParameters parameters;
    parameters.Set("hv_scene", std::string("Coin Shop"));
    facade->LogAdTrackerEvent(name, std::move(parameters), true, true);
}

void LogEvent(std::string_view name, const platform::EventParameters& payload) {
    if (AppEventManager* facade = AppEventManager::Instance()) facade->LogFirebaseEvent(name, payload, true);
}

void ShowLoading(bool show) {
    if (NetworkManager* network = Net()) network->ShowLoadingAnimation(show, show);
}

void SetText(const engine::Ref<engine::Text>& label, std::string text) {
    if (engine::Text* live = label.get()) live->text = std::move(text);
}

void MoveTo(const engine::Ref<engine::GameObject>& object, engine::Vector2 position) {
    if (engine::GameObject* live = object.get()) live->transform().rectData().anchoredPosition = position;
}

std::string PriceText(std::string_view product) {
    const StoreService* store = StoreService::Instance();
    return store ? store->GetPriceText(product) : std::string();
}

// The level's coin counter above the shop, in the play scene.
void ShowLevelCoinCounter(bool show) {
    const auto sessions = engine::FindObjectsOfType<IngameStateManager>();
    if (!sessions.empty()) sessions.front()->ShowCoinUI(show, true);
}

void FinishPurchaseInfo() {
    if (G::coinPurchaseInfo)
        G::coinPurchaseInfo->purchaseStep = std::string(GameConstant::PURCHASE_COIN_PURCHASE_SUCCESS);
    G::coinPurchaseInfo.reset();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// template

template <class T>
void LegacyCoinShop<T>::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<T>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {680.f, 1040.f});
    engine::GameObject& body = *frame.MainBG;
    PopupLayout::AddLocaleText(body, "Title", "Popup_Title_Coin_Shop", {0.f, 440.f}, {500.f, 70.f}, 40);

    // A node without a sprite gets no Image, which makes it a bare group or anchor, such as the
    // normal layout itself.
    const auto place = [](engine::GameObject& parent, std::string name, engine::Vector2 position, engine::Vector2 size,
                          std::string sprite = {}) {
        engine::GameObject* object = PopupLayout::Place(parent, std::move(name), position, size);
        if (!sprite.empty()) object->AddComponent<engine::Image>()->sprite = std::move(sprite);
        return object;
    };
    const auto hidden = [](engine::GameObject* object) {
        object->SetActive(false);
        return object;
    };

    // The normal layout: five rows of coins, bonus, price and buy button.
    engine::GameObject* normal = place(body, "DefaultObj", {0.f, 0.f}, {640.f, 760.f});
    popup->DefaultObj = normal;
    engine::Ref<engine::Text>* normalCoins[] = {&popup->coinText1, &popup->coinText2, &popup->coinText3,
                                                &popup->coinText4, &popup->coinText5};
    engine::Ref<engine::Text>* normalPrices[] = {&popup->coinPriceText1, &popup->coinPriceText2, &popup->coinPriceText3,
                                                 &popup->coinPriceText4, &popup->coinPriceText5};
    // Pack 1 has no bonus, so its slot is null and stays unread: both loops that use these arrays
    // test cid >= 2 first. The standard and heart objects have no slot for it at all, hence cid -
    // 2 as their index, with pack 2 at 0.
    engine::Ref<engine::Text>* normalRates[] = {nullptr, &popup->saleRateText2, &popup->saleRateText3,
                                                &popup->saleRateText4, &popup->saleRateText5};
    for (int cid = 1; cid <= kPackCount; ++cid) {
        const std::string n = std::to_string(cid);
        const float y = RowY(static_cast<std::size_t>(cid - 1));
        engine::GameObject* row = place(*normal, "Pack" + n, {0.f, y}, kRowSize, "legacyshop_row");
        place(*row, "IconCoin", {-180.f, 0.f}, {70.f, 70.f}, "icon_coin");
        *normalCoins[cid - 1] = PopupLayout::AddText(*row, "coinText" + n, "", {-60.f, 0.f}, {160.f, 60.f}, 34);
        if (cid >= 2) {
            const auto k = static_cast<std::size_t>(cid - 2);
            popup->standardObject[k] = place(*row, "standardObject" + n, {-60.f, 0.f}, {0.f, 0.f});
            popup->includeHeartObject[k] =
                hidden(place(*row, "includeHeartObject" + n, {-60.f, 0.f}, {60.f, 60.f}, "icon_heart"));
            *normalRates[cid - 1] = PopupLayout::AddText(*row, "saleRateText" + n, "", {60.f, 0.f}, {110.f, 50.f}, 26);
        }
        // Each button captures its own cid and a Ref in place of a raw pointer, so a click after
        // the popup is gone does nothing. Pack 3's button buys entry 2 of the product table.
        engine::Button* buy =
            PopupLayout::AddButton(*row, "Buy" + n + "Button", "legacyshop_btn_buy", {220.f, 0.f}, {170.f, 76.f},
                                   [ref = engine::Ref<T>(popup), cid] {
                                       if (T* live = ref.get())
                                           live->BuyCoin(cid, kCoinProducts[static_cast<std::size_t>(cid - 1)], false);
                                   });
        *normalPrices[cid - 1] =
            PopupLayout::AddText(*buy->gameObject(), "coinPriceText" + n, "", {0.f, 0.f}, {160.f, 60.f}, 28);
        // FlyCoins starts its coins here: the x of the row's coin icon and the row's own height.
        popup->effectStartPos[static_cast<std::size_t>(cid - 1)] = {-180.f, y, 0.f};
    }
    popup->popularObject =
        hidden(place(*normal, "popularObject", TagAt(0), kTagSize, "legacyshop_tag_popular"));
    popup->vestObject =
        hidden(place(*normal, "vestObject", TagAt(3), kTagSize, "legacyshop_tag_best"));

    // The sale layout: the same packs with the coins without the sale struck through.
    engine::GameObject* sale = hidden(place(body, "SaleObj", {0.f, 0.f}, {640.f, 760.f}));
    popup->SaleObj = sale;
    popup->SaleRateText = PopupLayout::AddText(*sale, "SaleRateText", "", {0.f, 360.f}, {300.f, 50.f}, 36);
    engine::Ref<engine::Text>* saleCoins[] = {&popup->coinText1_Sale, &popup->coinText2_Sale, &popup->coinText3_Sale,
                                              &popup->coinText4_Sale, &popup->coinText5_Sale};
    engine::Ref<engine::Text>* saleOrigins[] = {&popup->coinText1_Origin, &popup->coinText2_Origin,
                                                &popup->coinText3_Origin, &popup->coinText4_Origin,
                                                &popup->coinText5_Origin};
    engine::Ref<engine::Text>* saleRates[] = {&popup->saleRateText1_Sale, &popup->saleRateText2_Sale,
                                              &popup->saleRateText3_Sale, &popup->saleRateText4_Sale,
                                              &popup->saleRateText5_Sale};
    engine::Ref<engine::Text>* salePrices[] = {&popup->coinPriceText1_Sale, &popup->coinPriceText2_Sale,
                                               &popup->coinPriceText3_Sale, &popup->coinPriceText4_Sale,
                                               &popup->coinPriceText5_Sale};
    for (int cid = 1; cid <= kPackCount; ++cid) {
        const std::string n = std::to_string(cid);
        const auto i = static_cast<std::size_t>(cid - 1);
        engine::GameObject* row =
            place(*sale, "Pack" + n + "_Sale", {0.f, RowY(i)}, kRowSize, "legacyshop_row_sale");
        place(*row, "IconCoin", {-250.f, 0.f}, {60.f, 60.f}, "icon_coin");
        // The coin count is placed on the layout itself: where it stands depends on the sale.
        *saleCoins[i] =
            PopupLayout::AddText(*sale, "coinText" + n + "_Sale", "", {-99.f, RowY(i) + kSaleCoinRise}, {150.f, 56.f}, 34);
        // The original count and its line share one place, so that the line runs through the
        // number. InitSaleLayout shows or hides them together with the label.
        popup->Origin[i] = place(*row, "Origin" + n, {-150.f, 26.f}, {110.f, 34.f});
        *saleOrigins[i] =
            PopupLayout::AddText(*popup->Origin[i], "coinText" + n + "_Origin", "", {0.f, 0.f}, {110.f, 34.f}, 22);
        popup->SaleLineObj[i] = place(*row, "SaleLineObj" + n, {-150.f, 26.f}, {100.f, 4.f}, "legacyshop_sale_line");
        popup->SaleLabelObj[i] = place(*row, "SaleLabelObj" + n, {80.f, 30.f}, {90.f, 30.f}, "legacyshop_sale_label");
        *saleRates[i] = PopupLayout::AddText(*row, "saleRateText" + n + "_Sale", "", {80.f, -10.f}, {110.f, 44.f}, 26);
        // The packs are the same, but the button takes the sale products and passes isSale as
        // true, which later picks the sale's success handler.
        engine::Button* buy = PopupLayout::AddButton(
            *row, "Buy" + n + "Button_Sale", "legacyshop_btn_buy", {220.f, 0.f}, {170.f, 76.f},
            [ref = engine::Ref<T>(popup), cid] {
                if (T* live = ref.get()) live->BuyCoin(cid, kSaleCoinProducts[static_cast<std::size_t>(cid - 1)], true);
            });
        *salePrices[i] =
            PopupLayout::AddText(*buy->gameObject(), "coinPriceText" + n + "_Sale", "", {0.f, 0.f}, {160.f, 60.f}, 28);
    }
    popup->popularObject_Sale =
        hidden(place(*sale, "popularObject_Sale", TagAt(0), kTagSize, "legacyshop_tag_popular"));
    popup->vestObject_Sale =
        hidden(place(*sale, "vestObject_Sale", TagAt(3), kTagSize, "legacyshop_tag_best"));

    // The free-coin panel.
    engine::GameObject* freeCoin =
        hidden(place(body, "FreeCoinAdObj", {0.f, -420.f}, {620.f, 120.f}, "legacyshop_row_ad"));
    popup->FreeCoinAdObj = freeCoin;
    popup->FreeCoinText = PopupLayout::AddText(*freeCoin, "FreeCoinText", "", {-200.f, 0.f}, {140.f, 56.f}, 34);
    engine::GameObject* adCoin = place(*freeCoin, "AdCoin", {-60.f, 0.f}, {160.f, 60.f});
    place(*adCoin, "IconCoin", {-50.f, 0.f}, {56.f, 56.f}, "icon_coin");
    popup->adCoinNumText = PopupLayout::AddText(*adCoin, "adCoinNumText", "", {30.f, 0.f}, {100.f, 56.f}, 30);
    // GetAdBtn and NoAdBtn stand on the same spot with the same size, and InitPopup shows one of
    // them at a time. The click handler is a member of the base template, so the popup is passed
    // as that base.
    engine::Button* watch =
        PopupLayout::AddButton(*freeCoin, "GetAdBtn", "btn_watch_ad", {190.f, 0.f}, {200.f, 84.f},
                               static_cast<LegacyCoinShop<T>&>(*popup), &LegacyCoinShop<T>::OnShowAdButtonClick);
    PopupLayout::AddLocaleText(*watch->gameObject(), "Label", "Popup_Button_Watch", {0.f, 0.f}, {180.f, 70.f}, 28);
    popup->GetAdBtnObj = watch->gameObject();
    engine::GameObject* wait =
        hidden(place(*freeCoin, "NoAdBtn", {190.f, 0.f}, {200.f, 84.f}, "legacyshop_btn_ad_off"));
    PopupLayout::AddLocaleText(*wait, "Label", "Popup_Button_Watch", {0.f, 0.f}, {180.f, 70.f}, 28);
    popup->NoAdBtnObj = wait;

    frame.tween->CloseButton =
        PopupLayout::AddButton(body, "CloseButton", "btn_close", {300.f, 480.f}, {80.f, 80.f},
                               static_cast<LegacyCoinShop<T>&>(*popup), &LegacyCoinShop<T>::Close)
            ->gameObject();
}

// ---------------------------------------------------------------------------------------------
// opening and closing

template <class T>
void LegacyCoinShop<T>::setAppEventPayload(platform::EventParameters payload) {
    // Used for both the opening and the closing event, so it must be set before ShowPopup. Close
    // empties it, and the next opening has no payload unless it is set again.
    appEventPayload = std::move(payload);
}

template <class T>
void LegacyCoinShop<T>::ShowPopup() {
    if (isTween) return;
    const bool lobby = InLobby();
    // The twin can also open in the lobby, where it takes the lobby's event name and changes the
    // depth of the top UI; in a level it shows the level's coin counter instead. TweenCompClose
    // makes the same choice by scene to undo it.
    if constexpr (kInLevelTwin) {
        LogEvent(lobby ? "OPEN_COIN_SHOP" : "OPEN_COIN_SHOP_INGAME", appEventPayload);
        if (lobby) {
            if (Lobby* scene = Lobby::Existing()) scene->SetTopUIDepth(0);
        } else {
            ShowLevelCoinCounter(true);
        }
    } else {
        if (Lobby* scene = Lobby::Existing()) scene->SetTopUIDepth(0);
    }
    if (!this->BeginShow(D::POPUP_COINSHOP, kInLevelTwin ? PopupBlocker::Scene : PopupBlocker::Lobby, &T::TweenComp))
        return;
    if (const NetworkManager* network = Net())
        if (const CoinSaleInfo_Json* saleInfo = network->coinSaleInfo())
            SetText(SaleRateText, saleInfo->content_value + "%");
    // An earlier subscription is ended first, so a failed load is handled once however often the
    // shop opens.
    loadFailedSubscription_.Dispose();
    if (AdManager* ads = AdManager::Instance())
        loadFailedSubscription_ = ads->Subscribe<std::string>(&AdManager::OnAdFailedToLoad, this,
                                                              [this](const std::string&) { AdLoadFailed(); });
    InitPopup();
    if constexpr (!kInLevelTwin) LogEvent("OPEN_COIN_SHOP", appEventPayload);
}

template <class T>
void LegacyCoinShop<T>::TweenComp() {
    isTween = false;
}

template <class T>
void LegacyCoinShop<T>::Close() {
    if (isTween || !this->IsOpen()) return;
    // Ended before the closing begins, so a load failure during the closing tween cannot queue the
    // blocked path's popups.
    loadFailedSubscription_.Dispose();
    if (!this->BeginClose(&T::TweenCompClose)) return;
    if constexpr (kInLevelTwin)
        LogEvent("CLOSE_COIN_SHOP_INGAME", appEventPayload);
    else
        LogEvent("CLOSE_COIN_SHOP", appEventPayload);
    appEventPayload = {};
}

template <class T>
void LegacyCoinShop<T>::TweenCompClose() {
    this->FinishClose();
    if constexpr (kInLevelTwin) {
        if (InLobby()) {
            this->HideBlockerWhenQueueEmpty(PopupBlocker::Lobby);
            if (Lobby* scene = Lobby::Existing()) scene->SetTopUIDepth(1);
        } else {
            ShowLevelCoinCounter(false);
            this->HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
        }
        return;
    }
    if (Lobby* scene = Lobby::Existing()) scene->SetTopUIDepth(1);
    const LifeManager* lives = LifeManager::Instance();
    // The advertisement popup is queued before the blocker call, which looks at the queue: with a
    // popup waiting, the blocker stays up for it. No offer is made while a coin wait runs, nor
    // without a LifeManager, as the wait cannot be known then.
    if (IsADAvailable() && lives && !lives->isCoinADWaiting) D::Add(D::POPUP_COINSHOP_AD);
    this->HideBlockerWhenQueueEmpty(PopupBlocker::Lobby);
}

// ---------------------------------------------------------------------------------------------
// views

template <class T>
bool LegacyCoinShop<T>::IsADAvailable() const {
    return PackageCoinShop::IsFreeCoinAdAllowed(!kInLevelTwin);
}

template <class T>
void LegacyCoinShop<T>::InitPopup() {
    const LifeManager* lives = LifeManager::Instance();
    // Without a LifeManager the wait counts as running, which shows NoAdBtn in place of the watch
    // button.
    const bool waiting = !lives || lives->isCoinADWaiting;
    // The reward labels are filled also for the developer panel's switch below.
    const std::string reward = std::to_string(G::ad_coin_reward);
    if constexpr (!kInLevelTwin) SetText(FreeCoinText, reward);
    SetText(adCoinNumText, reward);
    if (IsADAvailable()) {
        SetActive(FreeCoinAdObj, true);
        SetActive(GetAdBtnObj, !waiting);
        SetActive(NoAdBtnObj, waiting);
        // An impression is counted for an offer that can be taken, not for a panel that is
        // waiting.
        if (!waiting) Statistics(GameConstant::ADActionType::IMPRESSION);
    } else {
        SetActive(FreeCoinAdObj, false);
    }

    const NetworkManager* network = Net();
    const CoinSaleInfo_Json* saleInfo = network ? network->coinSaleInfo() : nullptr;
    // A sale needs time left as well as a record: a remain_time of 0 or below gives the normal
    // layout.
    if (saleInfo && saleInfo->remain_time > 0)
        InitSaleLayout();
    else
        InitNormalLayout();

    if constexpr (!kInLevelTwin) {
        const Version_PL* version = Version_PL::Instance();
        // The developer switch works for one opening, as it is cleared on use. It comes after the
        // ordinary choice and overrides it, so the watch button shows even where the advertisement
        // is not allowed or the wait is running.
        if (version && version->isDevVersion && G::isShowCoinRV) {
            G::isShowCoinRV = false;
            SetActive(FreeCoinAdObj, true);
            SetActive(GetAdBtnObj, true);
            SetActive(NoAdBtnObj, false);
        }
    }
}

template <class T>
void LegacyCoinShop<T>::InitNormalLayout() {
    // The layouts are switched before the data check, so without user data the normal layout still
    // shows, with the texts it already has.
    SetActive(DefaultObj, true);
    SetActive(SaleObj, false);
    const UserGameDataContainer* data = Data();
    if (!data) return;
    const engine::Ref<engine::Text>* coins[] = {&coinText1, &coinText2, &coinText3, &coinText4, &coinText5};
    const engine::Ref<engine::Text>* prices[] = {&coinPriceText1, &coinPriceText2, &coinPriceText3, &coinPriceText4,
                                                 &coinPriceText5};
    const engine::Ref<engine::Text>* rates[] = {nullptr, &saleRateText2, &saleRateText3, &saleRateText4,
                                                &saleRateText5};
    // Rows are filled by cid, not by list position, so the list may come in any order; an id
    // without a row is skipped, and of duplicates the last one's texts remain. Pack 4 fills index
    // 3 of the texts and index 2 of the objects that start at pack 2.
    for (const CoinList_Json& row : data->coinList) {
        if (row.cid < 1 || row.cid > kPackCount) continue;
        const auto i = static_cast<std::size_t>(row.cid - 1);
        SetText(*coins[i], std::to_string(row.coin));
        SetText(*prices[i], PriceText(kCoinProducts[i]));
        if (row.cid >= 2) {
            SetActive(standardObject[i - 1], true);
            SetActive(includeHeartObject[i - 1], false);
            SetText(*rates[i], "+" + std::to_string(row.sale_rate) + "%");
        }
        // There is one sprite for each tag, so when several rows carry the same tag it ends on the
        // last of them in the list.
        if (row.tag == 1) {
            SetActive(popularObject, true);
            MoveTo(popularObject, TagAt(i));
        } else if (row.tag == 2) {
            SetActive(vestObject, true);
            MoveTo(vestObject, TagAt(i));
        }
    }
}

template <class T>
void LegacyCoinShop<T>::InitSaleLayout() {
    const UserGameDataContainer* data = Data();
    // A running sale without rows falls back to the normal layout, so the shop does not open
    // empty.
    if (!data || data->coinSaleList.empty()) {
        InitNormalLayout();
        return;
    }
    SetActive(DefaultObj, false);
    SetActive(SaleObj, true);
    const engine::Ref<engine::Text>* coins[] = {&coinText1_Sale, &coinText2_Sale, &coinText3_Sale, &coinText4_Sale,
                                                &coinText5_Sale};
    const engine::Ref<engine::Text>* origins[] = {&coinText1_Origin, &coinText2_Origin, &coinText3_Origin,
                                                  &coinText4_Origin, &coinText5_Origin};
    const engine::Ref<engine::Text>* rates[] = {&saleRateText1_Sale, &saleRateText2_Sale, &saleRateText3_Sale,
                                                &saleRateText4_Sale, &saleRateText5_Sale};
    const engine::Ref<engine::Text>* prices[] = {&coinPriceText1_Sale, &coinPriceText2_Sale, &coinPriceText3_Sale,
                                                 &coinPriceText4_Sale, &coinPriceText5_Sale};
    for (std::size_t position = 0; position < data->coinSaleList.size(); ++position) {
        const CoinSaleList_Json& row = data->coinSaleList[position];
        if (row.cid < 1 || row.cid > kPackCount) continue;
        const auto i = static_cast<std::size_t>(row.cid - 1);
        SetText(*coins[i], std::to_string(row.coin));
        SetText(*origins[i], std::to_string(row.ori_coin));
        SetText(*prices[i], PriceText(kSaleCoinProducts[i]));
        if (row.tag == 1) {
            SetActive(popularObject_Sale, true);
            MoveTo(popularObject_Sale, TagAt(i));
        } else if (row.tag == 2) {
            SetActive(vestObject_Sale, true);
            MoveTo(vestObject_Sale, TagAt(i));
        }
        // The bonus here is a number of coins, not a percentage as in the normal layout: 132 coins
        // against an original 110 shows +22.
        SetText(*rates[i], "+" + std::to_string(row.coin - row.ori_coin));
        const bool onSale = row.coin != row.ori_coin;
        // The struck-through marks follow the list position; a longer list has no more of them.
        if (position < Origin.size()) {
            SetActive(Origin[position], onSale);
            SetActive(SaleLineObj[position], onSale);
            SetActive(SaleLabelObj[position], onSale);
        }
        // With the original count showing, the sale count moves right from -99 to -21. The
        // original covers x from -205 to -95, and a label 150 wide at -21 begins at -96, just
        // beside it. Without a difference the count takes that room itself. The height is the
        // row's plus 10, so 286 for pack 1.
        if (engine::Text* label = coins[i]->get())
            label->gameObject()->transform().rectData().anchoredPosition = {onSale ? -21.f : -99.f, RowY(i) + kSaleCoinRise};
    }
}

// ---------------------------------------------------------------------------------------------
// purchases

template <class T>
void LegacyCoinShop<T>::BuyCoin(int cid, std::string_view product, bool isSale) {
    // Nothing is bought while the popup is moving, nor during the block that follows the start of
    // an advertisement.
    if (isTween || isShowAd) return;
    AudioManager::PlayEffect(SoundCommon::BUTTON_CLICK, false);
    coinProductID = std::string(product);
    coinID = cid;
    G::productID = coinProductID;

    // Cleared first, so a pack missing from the user data leaves no purchase info instead of the
    // last purchase's. The later handlers test for it before they write to it.
    G::coinPurchaseInfo.reset();
    if (const CoinList_Json* record = CoinRecord(cid))
        G::coinPurchaseInfo = CoinPurchaseEventInfo(record->coin, GameUtils::PriceInDollarText(record->price), cid,
                                                    std::string(GameConstant::PURCHASE_COIN_USER_CLICK), isSale);

    // The loading screen goes up before the store is called and comes down in OnCoinIAPFailed,
    // OnSendBuyCoinSuccess and OnSendBuyCoinFail. A new way out of the purchase must take it down
    // too.
    ShowLoading(true);
    if (FacebookManager* social = FacebookManager::Instance())
        social->SendAppEventPurchaseStep(IAP_PURCHASE_STEP::UI_CLICK, -1, "");
    StartPurchase(isSale);
}

// The store's answer and the server's confirmation come back to this popup's handlers; a popup
// destroyed meanwhile hears nothing (the store service delivers a paid purchase itself).
template <class T>
void LegacyCoinShop<T>::StartPurchase(bool isSale) {
    StoreService* store = StoreService::Instance();
    if (!store) {
        // Goes through the ordinary failure handler, so the loading screen and the purchase info
        // are cleared as after a refusal by the store.
        OnCoinIAPFailed(coinProductID, "store unavailable");
        return;
    }
    const engine::Ref<T> self(static_cast<T*>(this));
    // A copy, because coinProductID may name another product by the time the answer comes; the
    // failure is then still reported for the product it belongs to.
    const std::string product = coinProductID;
    store->BuyProduct(
        product, coinID, this,
        [self, isSale](const StorePurchase& purchase) {
            T* live = self.get();
            if (!live) return;
            if (isSale)
                live->OnSaleCoinIAPSuccessed(purchase);
            else
                live->OnCoinIAPSuccessed(purchase);
        },
        [self, product](const std::string& reason) {
            if (T* live = self.get()) live->OnCoinIAPFailed(product, reason);
        });
}

template <class T>
void LegacyCoinShop<T>::OnCoinIAPSuccessed(const StorePurchase& purchase) {
    G::productType = G::eProductType::COIN_PACK;
    if constexpr (kInLevelTwin) G::productSpecific = coinProductID;
    // The highest pack or package id bought on this device; it never goes down.
    if (LocalDataManager* local = LocalDataManager::Instance(); local && local->GetCID() < coinID)
        local->SetCID(coinID);
    if (G::coinPurchaseInfo) G::coinPurchaseInfo->purchaseStep = std::string(GameConstant::PURCHASE_COIN_STORE_SUCCESS);
    FinishStorePurchase(purchase);
}

template <class T>
void LegacyCoinShop<T>::OnSaleCoinIAPSuccessed(const StorePurchase& purchase) {
    G::productType = G::eProductType::COIN_PACK_SALE;
    // The twin records the product it asked for, the lobby's shop the one named in the store's
    // purchase.
    G::productSpecific = kInLevelTwin ? coinProductID : purchase.productId;
    FinishStorePurchase(purchase);
}

// The server credits the coins; the store hears the purchase is done only after that.
template <class T>
void LegacyCoinShop<T>::FinishStorePurchase(const StorePurchase& purchase) {
    StoreService* store = StoreService::Instance();
    // With no store to finish the purchase, the server's failure handler still takes the loading
    // screen down and clears the purchase info.
    if (!store) {
        OnSendBuyCoinFail();
        return;
    }
    const engine::Ref<T> self(static_cast<T*>(this));
    store->FinishPurchase(
        purchase, this,
        [self] {
            if (T* live = self.get()) live->OnSendBuyCoinSuccess();
        },
        [self] {
            if (T* live = self.get()) live->OnSendBuyCoinFail();
        });
}

template <class T>
void LegacyCoinShop<T>::OnCoinIAPFailed(std::string_view product, std::string_view reason) {
    engine::Debug::Log(engine::Format("[IAP] CoinShopPopup: purchase of {0} failed: {1}", product, reason));
    ShowLoading(false);
    if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventIAPFail(reason);
    // Must come before the reset: SendCoinPurchaseFailEvent does nothing once the purchase info is
    // gone.
    if constexpr (kInLevelTwin) SendCoinPurchaseFailEvent();
    G::coinPurchaseInfo.reset();
    if (StoreService* store = StoreService::Instance()) store->ShowPurchaseFailPopup(StoreFailForm::Store);
}

template <class T>
void LegacyCoinShop<T>::OnSendBuyCoinSuccess() {
    ShowLoading(false);
    FinishPurchaseInfo();
    if constexpr (kInLevelTwin) {
        // In a level there is no lobby counter to fly to, so the twin stops here with the purchase
        // already finished.
        if (!InLobby()) return;
    }
    // FlyCoins indexes effectStartPos by cid - 1 without a check of its own, so the range is
    // tested here.
    if (const CoinList_Json* pack = CoinRecord(coinID); pack && coinID >= 1 && coinID <= kPackCount) FlyCoins(*pack);
}

template <class T>
void LegacyCoinShop<T>::OnPurchaseSuccessed() {
    // Unlike OnSendBuyCoinSuccess, this leaves the loading screen alone and does not look at the
    // scene; FlyCoins does nothing where there is no lobby.
    FinishPurchaseInfo();
    if (const CoinList_Json* pack = CoinRecord(coinID); pack && coinID >= 1 && coinID <= kPackCount) FlyCoins(*pack);
}

// Notes the failed product in the global purchase fields. Without purchase info it changes
// nothing, so call it before the info is reset.
template <class T>
void LegacyCoinShop<T>::SendCoinPurchaseFailEvent() {
    if (!G::coinPurchaseInfo) return;
    G::productType = G::eProductType::COIN_PACK;
    G::productSpecific = coinProductID;
}

template <class T>
void LegacyCoinShop<T>::OnSendBuyCoinFail() {
    ShowLoading(false);
    if constexpr (kInLevelTwin) SendCoinPurchaseFailEvent();
    G::coinPurchaseInfo.reset();
    if (StoreService* store = StoreService::Instance()) store->ShowPurchaseFailPopup(StoreFailForm::Finishing);
}

// One coin sprite up to 10 coins, a tenth below 500, a fifteenth from 500 on.
template <class T>
int LegacyCoinShop<T>::CoinSpriteCount(int coins) {
    // The divisions drop the remainder: 60 coins give 6 sprites, 499 give 49, 500 give 33 and 1100
    // give 73, so the number falls at the step to 500. The first test also keeps very small packs,
    // and zero or less, at one sprite.
    if (coins <= 10) return 1;
    return coins < 500 ? coins / 10 : coins / 15;
}

template <class T>
void LegacyCoinShop<T>::FlyCoins(const CoinList_Json& pack) {
    Lobby* lobby = Lobby::Existing();
    GoodsEarnManager* goods = GoodsEarnManager::Instance();
    engine::GameObject* target = lobby ? lobby->CoinPos.get() : nullptr;
    // The flight is display only, as the coins are credited by the server; with no goods manager
    // or no lobby counter it is left out and the purchase stands.
    if (!goods || !target) return;
    const GameVariables& tuning = Tuning();
    const int count = CoinSpriteCount(pack.coin);
    goods->ShowEarnEffect(target, Goods::Type::COIN, count, tuning.EarnCoinScaleLobby,
                          effectStartPos[static_cast<std::size_t>(pack.cid - 1)], target->transform().position(),
                          GoodsEarnManager::GetTotalEmmisionTime(count), tuning.EarnAroundTime, tuning.EarnMoveToTime);
}

// ---------------------------------------------------------------------------------------------
// the free-coin advertisement

template <class T>
void LegacyCoinShop<T>::OnShowAdButtonClick() {
    if (isShowAd) return;
    AdManager* ads = AdManager::Instance();
    if (!ads) return;
    // The block is tested before the loaded video: it leads to the exhausted notice, while a video
    // that is merely not ready makes the click do nothing.
    if (ads->IsAdBlocked()) {
        RunBlockedPath();
        return;
    }
    if (!ads->IsAdLoaded()) return;
    // Subscribed before ShowAd, so that a result given during the call is heard.
    resultSubscription_.Dispose();
    resultSubscription_ =
        ads->Subscribe<bool>(&AdManager::OnAdResult, this, [this](bool rewarded) { RewardVideoResult(rewarded); });
    Statistics(GameConstant::ADActionType::START);
    ads->ShowAd();
    if constexpr (kInLevelTwin) TrackCoinShop("hv_ad_rv_initiated");
    isShowAd = true;
    // isShowAd is released by time, not by the advertisement's result, so purchases and further
    // clicks come back after kShowAdBlockSeconds even if no result arrives. The twin drops isTween
    // at the same moment. The timer holds a Ref, as the popup may be gone by then.
    showAdTimer_.Dispose();
    showAdTimer_ = engine::Observable<>::Timer(kShowAdBlockSeconds)
                       .Subscribe([self = engine::Ref<T>(static_cast<T*>(this))](std::int64_t) {
                           T* live = self.get();
                           if (!live) return;
                           live->isShowAd = false;
                           if constexpr (kInLevelTwin) live->isTween = false;
                       });
    if constexpr (!kInLevelTwin) TrackCoinShop("hv_ad_rv_initiated");
}

template <class T>
void LegacyCoinShop<T>::AdLoadFailed() {
    // A plain load failure is ignored; only a block closes the shop for the notice.
    const AdManager* ads = AdManager::Instance();
    if (ads && ads->IsAdBlocked()) RunBlockedPath();
}

// The exhausted notice shows first, then the shop again.
template <class T>
void LegacyCoinShop<T>::RunBlockedPath() {
    // The entry added last shows first. Both are queued before Close, so that the end of the
    // closing finds them in the queue and keeps the blocker up.
    D::Add(D::POPUP_COINSHOP);
    D::Add(D::POPUP_AD_EXHAUSTED);
    Close();
}

template <class T>
void LegacyCoinShop<T>::RewardVideoResult(bool rewarded) {
    resultSubscription_.Dispose();
    if constexpr (kInLevelTwin)
        engine::Debug::Log(std::string("[PL_AD] RewardVideoResult ingame ") + (rewarded ? "True" : "False"));
    // A failed video returns before the wait is set, so the player can try again without the coin
    // wait.
    if (!rewarded) {
        Statistics(GameConstant::ADActionType::FAILED);
        return;
    }
    if constexpr (!kInLevelTwin) TrackCoinShop("hv_ad_rv_completed");
    // The wait begins with the completed video, not with the server's grant, so it also runs when
    // the report fails.
    if (LifeManager* lives = LifeManager::Instance()) {
        lives->isCoinADWaiting = true;
        lives->AdCoinLifeTick = static_cast<int>(engine::Time::UtcNowSeconds());
    }
    // Sets only the kind of reward and its place. The coins become a grant in
    // OnReportToServerSuccess, and until then nothing is held back from the shown balance.
    if (AdRewardPopup* rewardPopup = AdRewardPopup::Instance()) {
        rewardPopup->reward = AdRewardPopup::COIN;
        rewardPopup->coinADLocation = AdRewardPopup::Store;
    }
    if (NetworkManager* network = Net()) {
        const engine::Ref<T> self(static_cast<T*>(this));
        network->WatchingAdForCOIN(
            [self] {
                if (T* live = self.get()) live->OnReportToServerSuccess();
            },
            [self] {
                if (T* live = self.get()) live->OnReportToServerFail();
            });
    }
    if constexpr (kInLevelTwin) TrackCoinShop("hv_ad_rv_completed");
}

// The server's record already holds the new balance. The reward popup lands the coins on the
// counter; until then they stay out of the shown balance (the cached record is not touched).
template <class T>
void LegacyCoinShop<T>::OnReportToServerSuccess() {
    if (AdRewardPopup* rewardPopup = AdRewardPopup::Instance()) rewardPopup->GrantCoinReward(AdRewardPopup::Store);
    // Queued in this order, the reward shows first and the shop opens again after it.
    D::Add(D::POPUP_COINSHOP);
    D::Add(D::POPUP_AD_REWARD);
    Close();
}

template <class T>
void LegacyCoinShop<T>::OnReportToServerFail() {
    // The connection popup shows first and the shop after it. No grant is made on this path, so no
    // coins are held back from the counter.
    D::Add(D::POPUP_COINSHOP);
    D::Add(D::POPUP_CONNECTION);
    Close();
}

// The member definitions stand in this source file, so only the shops instantiated here can be
// linked; another shop type needs its own line.
template class LegacyCoinShop<CoinShopPopup>;
template class LegacyCoinShop<InGameCoinShopPopup>;
