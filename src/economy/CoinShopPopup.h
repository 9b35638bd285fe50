#pragma once
// Popup 3 in the lobby while the server option "new_coin_shop" is 0: the older coin shop with
// five fixed coin packs (coin pack ids 1..5), a second layout of the same packs for a running
// coin sale, and a panel offering free coins for a rewarded advertisement.
//
// A buy button starts a store purchase through StoreService; the store's answer and the
// server's confirmation come back to the handlers below, so the loading blocker always comes
// down again. Coins are the server's: the shop never changes the balance itself, and the coins
// of the advertisement are kept out of the shown balance until the reward popup's coin lands.
#include <array>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/popup/PopupBase.h"
#include "engine/Math.h"
#include "engine/Renderers.h"
#include "engine/Subscription.h"
#include "platform/EventParameters.h"

namespace engine {
class GameObject;
}
struct CoinList_Json;
struct StorePurchase;
class CoinShopPopup;
class InGameCoinShopPopup;

// The legacy shop's behaviour, once for the lobby's CoinShopPopup and its level twin
// InGameCoinShopPopup (CoinShopPopup.cpp instantiates both); where they differ the body asks
// kInLevelTwin.
template <class T>
class LegacyCoinShop : public PopupBase<T> {
public:
    using PopupParts::isTween;
    using PopupParts::Switch;
    static constexpr bool kInLevelTwin = std::is_same_v<T, InGameCoinShopPopup>;

    // The store products of packs 1..5 (index cid - 1), normal and sale layout.
    static constexpr std::array<std::string_view, 5> kCoinProducts = {"pl_coin_60", "pl_coin_110", "pl_coin_230",
                                                                      "pl_coin_500", "pl_coin_1100"};
    static constexpr std::array<std::string_view, 5> kSaleCoinProducts = {
        "pl_coin_60_sale", "pl_coin_110_sale", "pl_coin_230_sale", "pl_coin_500_sale", "pl_coin_1100_sale"};
    static constexpr int kPackCount = 5;
    // Seconds during which a started advertisement blocks the buy buttons and a second watch.
    static constexpr double kShowAdBlockSeconds = kInLevelTwin ? 3.0 : 1.0;

    platform::EventParameters appEventPayload; // the opener's analytics parameters

    // Layouts.
    engine::Ref<engine::GameObject> DefaultObj;
    engine::Ref<engine::GameObject> SaleObj;

    // Normal layout (pack 1 has no bonus label).
    engine::Ref<engine::Text> coinText1, coinText2, coinText3, coinText4, coinText5;
    engine::Ref<engine::Text> coinPriceText1, coinPriceText2, coinPriceText3, coinPriceText4, coinPriceText5;
    engine::Ref<engine::Text> saleRateText2, saleRateText3, saleRateText4, saleRateText5;
    std::array<engine::Ref<engine::GameObject>, 4> standardObject;     // packs 2..5, index cid - 2
    std::array<engine::Ref<engine::GameObject>, 4> includeHeartObject; // packs 2..5, index cid - 2
    engine::Ref<engine::GameObject> popularObject;                     // tag 1
    engine::Ref<engine::GameObject> vestObject;                        // tag 2

    // Sale layout.
    engine::Ref<engine::Text> coinText1_Sale, coinText2_Sale, coinText3_Sale, coinText4_Sale, coinText5_Sale;
    engine::Ref<engine::Text> coinText1_Origin, coinText2_Origin, coinText3_Origin, coinText4_Origin, coinText5_Origin;
    engine::Ref<engine::Text> saleRateText1_Sale, saleRateText2_Sale, saleRateText3_Sale, saleRateText4_Sale,
        saleRateText5_Sale;
    engine::Ref<engine::Text> coinPriceText1_Sale, coinPriceText2_Sale, coinPriceText3_Sale, coinPriceText4_Sale,
        coinPriceText5_Sale;
    std::array<engine::Ref<engine::GameObject>, 5> Origin;       // by position in the sale list
    std::array<engine::Ref<engine::GameObject>, 5> SaleLineObj;  // by position in the sale list
    std::array<engine::Ref<engine::GameObject>, 5> SaleLabelObj; // by position in the sale list
    engine::Ref<engine::GameObject> popularObject_Sale;
    engine::Ref<engine::GameObject> vestObject_Sale;
    engine::Ref<engine::Text> SaleRateText;

    // Free-coin panel.
    engine::Ref<engine::GameObject> FreeCoinAdObj;
    engine::Ref<engine::GameObject> GetAdBtnObj;
    engine::Ref<engine::GameObject> NoAdBtnObj;
    engine::Ref<engine::Text> FreeCoinText;
    engine::Ref<engine::Text> adCoinNumText;

    std::array<engine::Vector3, 5> effectStartPos{}; // flying coins' start, index cid - 1

    std::string coinProductID; // product of the last buy button pressed
    int coinID = 0;            // pack of the last buy button pressed
    bool isShowAd = false;     // an advertisement was started less than kShowAdBlockSeconds ago

    // The shop's template; the twin's root is built the same way.
    static void BuildTemplate(engine::GameObject& root);

    void ShowPopup();
    void Close();
    void setAppEventPayload(platform::EventParameters payload);
    void InitPopup();
    bool IsADAvailable() const;
    // Coin sprites flown for a pack of `coins`.
    static int CoinSpriteCount(int coins);

    // Buy buttons: Buy1Button..Buy5Button and their _Sale twins.
    void BuyCoin(int cid, std::string_view product, bool isSale);
    void OnShowAdButtonClick();

    // Store and server results of a purchase of coinProductID.
    void OnCoinIAPSuccessed(const StorePurchase& purchase);
    void OnSaleCoinIAPSuccessed(const StorePurchase& purchase);
    void OnCoinIAPFailed(std::string_view product, std::string_view reason);
    void OnSendBuyCoinSuccess();
    void OnSendBuyCoinFail();
    void OnPurchaseSuccessed();

    // Advertisement results.
    void AdLoadFailed();
    void RewardVideoResult(bool rewarded);
    void OnReportToServerSuccess();
    void OnReportToServerFail();

    void TweenComp();
    void TweenCompClose();

    // Handlers still on the ad manager (for tests: none once closed).
    bool IsWaitingForAdResult() const { return resultSubscription_.IsLive(); }
    bool IsListeningForLoadFailure() const { return loadFailedSubscription_.IsLive(); }

protected:
    void InitNormalLayout();
    void InitSaleLayout();
    void StartPurchase(bool isSale);
    void FinishStorePurchase(const StorePurchase& purchase);
    void SendCoinPurchaseFailEvent();
    void FlyCoins(const CoinList_Json& pack);
    void RunBlockedPath();

    engine::Subscription resultSubscription_;
    engine::Subscription loadFailedSubscription_;
    engine::Subscription showAdTimer_;
};

class CoinShopPopup final : public LegacyCoinShop<CoinShopPopup> {};

extern template class LegacyCoinShop<CoinShopPopup>;
