#pragma once
// What the coin shop's two kinds of rows share: a store product sold for one package or coin
// pack id, and the purchase that the row owns from its buy button to the server's answer.
// PackageItem and CoinItem differ in the records they read, the product type they report
// and what a completed purchase brings besides the coins (PackageItem: unlimited lives,
// which the store service grants itself when the server confirms).
//
// The purchase runs: buy button (network wait up, purchase snapshot taken) -> store result
// -> the server's confirmation or refusal (wait down; the snapshot dropped after a
// confirmation or a refusal). Store results reach the row only while it lives.
#include <string>

#include "core/GameGlobalData.h"
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {
class Text;
}
struct StorePurchase;

class ShopRow : public engine::Component {
public:
    engine::Ref<engine::Text> CoinCountText;
    engine::Ref<engine::Text> ItemPriceText;
    engine::Ref<engine::GameObject> effectStartPos;   // where the flying coins start
    std::string coinProductID;                        // this row's store product
    int coinID = 0;                                   // pid or cid
    int listIndex = 0;                                // 1-based place in the shop's list

    // The buy button: snapshot, wait display, purchase step and funnel, then the store.
    void BuyButton();
    // Prepares the purchase analytics of a row id (no snapshot when the id has no record).
    void SetPurchaseCoinInfo(int id, bool isSale);
    // The store's answer, handed on by the store service.
    void OnCoinIAPSuccessed(const StorePurchase& result);
    void OnCoinIAPFailed(const std::string& result);
    // The server's answer to the finishing of a paid purchase.
    void OnSendBuyCoinSuccess();
    void OnSendBuyCoinFail();
    void SendCoinPurchaseFailEvent();

    // The number of coin sprites a purchase of `coin` coins flies: 1 up to 10, a tenth below
    // 500, a fifteenth from 500 on.
    static int EarnCoinSpriteCount(int coin);

protected:
    // Package rows and coin rows differ here.
    virtual bool IsPackageRow() const = 0;
    // The record's coins for this id in the game data, or none when it has no record.
    virtual std::optional<int> RecordCoins(int id) const = 0;
    virtual std::optional<int> RecordPrice(int id) const = 0;
    // The product type of this row; none leaves GameGlobalData::productType as it is.
    virtual std::optional<GameGlobalData::eProductType> ProductType() const = 0;
    // Ids this row's flying coins and extras are for (12..16 / 1..6).
    virtual bool IsShopId(int id) const = 0;

    void SetProductAnalytics() const;
    void ShowPriceText();
    bool BoughtThisVisit() const;
    void MarkBoughtThisVisit() const;
};
