/*
 * Holds the purchase steps shared by the coin shop's rows, with the differences between row kinds
 * left to virtual methods such as RecordCoins and ProductType. BuyButton opens a record in
 * GameGlobalData::coinPurchaseInfo, the handlers for the store's and the server's answers move its
 * step on or drop it, and the row's own coinID and coinProductID say what is being bought. The
 * analytics values and the bought flags are globals shared by all rows, so they are written anew
 * at each step.
 */
#include "economy/ShopRow.h"

#include "core/GameConstant.h"
#include "core/GameUtils.h"
#include "core/LocalDataManager.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "economy/GoodsEarnManager.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "lobby/Lobby.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"

namespace {

void ShowWait(bool show) {
    if (NetworkManager* network = NetworkManager::Instance()) network->ShowLoadingAnimation(show, show);
}

// The static defaults last for the whole run, so the returned reference stays valid even without a
// LocalDataManager.
const GameVariables& Tuning() {
    static const GameVariables defaults;
    const LocalDataManager* local = LocalDataManager::Instance();
    return local ? local->var : defaults;
}

} // namespace

// Integer division, with a lower rate from 500 on: 499 gives 49, 500 gives 33 and 1000 gives 66.
// Zero or less gives 1, so the effect has at least one coin.
int ShopRow::EarnCoinSpriteCount(int coin) {
    if (coin <= 10) return 1;
    if (coin < 500) return coin / 10;
    return coin / 15;
}

void ShopRow::SetProductAnalytics() const {
    if (const std::optional<GameGlobalData::eProductType> type = ProductType()) GameGlobalData::productType = *type;
    GameGlobalData::productSpecific = coinProductID;
}

void ShopRow::ShowPriceText() {
    // Whatever the store gives, "" for a product it does not know.
    // wired at merge: StoreService::GetPriceText(coinProductID)
    engine::Debug::Log("[Shop] the price of " + coinProductID + " comes with the store service");
    if (engine::Text* price = ItemPriceText.get()) price->text.clear();
}

// Packages and coin packs have separate flags, so buying a coin pack does not silence the funnel
// steps of a package. PackageCoinShop::InitPopup clears both.
bool ShopRow::BoughtThisVisit() const {
    return IsPackageRow() ? GameGlobalData::isAfterPackagePurchased : GameGlobalData::isAfterCoinPurchased;
}

void ShopRow::MarkBoughtThisVisit() const {
    (IsPackageRow() ? GameGlobalData::isAfterPackagePurchased : GameGlobalData::isAfterCoinPurchased) = true;
}

void ShopRow::SetPurchaseCoinInfo(int id, bool isSale) {
    // Emptied first, so that a failed lookup leaves no record of an earlier purchase for the later
    // handlers to mistake for this one.
    GameGlobalData::coinPurchaseInfo.reset();
    const std::optional<int> coins = RecordCoins(id);
    const std::optional<int> price = RecordPrice(id);
    if (!coins || !price) return;
    GameGlobalData::coinPurchaseInfo.emplace(*coins, GameUtils::PriceInDollarText(*price), id,
                                             std::string(GameConstant::PURCHASE_COIN_USER_CLICK), isSale);
    SetProductAnalytics();
}

void ShopRow::BuyButton() {
    AudioManager::PlayEffect(SoundCommon::BUTTON_CLICK, false);
    GameGlobalData::productID = coinProductID;
    SetPurchaseCoinInfo(coinID, false);
    // The wait raised here is taken down by OnCoinIAPFailed, OnSendBuyCoinSuccess or
    // OnSendBuyCoinFail; a new way out of the purchase must lower it too.
    ShowWait(true);
    // wired at merge: FacebookManager::SendAppEventPurchaseStep(IAP_PURCHASE_STEP::UI_CLICK, -1, "")
    engine::Debug::Log("[Shop] purchase step 0 comes with the store service");
    if (!BoughtThisVisit())
        if (FacebookManager* facebook = FacebookManager::Instance()) facebook->SendAppEventPurchaseFunnel(2, false);
    // wired at merge: StoreService::BuyProduct(coinProductID, coinID, this, OnCoinIAPSuccessed, OnCoinIAPFailed)
    engine::Debug::Log("[Shop] the purchase of " + coinProductID + " starts with the store service");
}

void ShopRow::OnCoinIAPSuccessed(const StorePurchase& /*result*/) {
    SetProductAnalytics();
    // The stored id only rises: with 14 stored, buying 12 leaves 14 and buying 16 replaces it.
    if (LocalDataManager* local = LocalDataManager::Instance(); local && local->GetCID() < coinID)
        local->SetCID(coinID);
    if (GameGlobalData::coinPurchaseInfo)
        GameGlobalData::coinPurchaseInfo->purchaseStep = std::string(GameConstant::PURCHASE_COIN_STORE_SUCCESS);
    GameGlobalData::positionList = listIndex;
    // The network wait stays up until the server has answered.
    // wired at merge: StoreService::FinishPurchase(result, this, OnSendBuyCoinSuccess, OnSendBuyCoinFail)
    engine::Debug::Log("[Shop] finishing " + coinProductID + " comes with the store service");
}

void ShopRow::OnCoinIAPFailed(const std::string& result) {
    ShowWait(false);
    if (FacebookManager* facebook = FacebookManager::Instance()) facebook->SendAppEventIAPFail(result);
    // wired at merge: StoreService::ShowPurchaseFailPopup(StoreFailForm::Store)
    engine::Debug::Log("[Shop] the store refused " + coinProductID + ": " + result);
}

void ShopRow::OnSendBuyCoinSuccess() {
    ShowWait(false);
    if (GameGlobalData::coinPurchaseInfo) {
        SetProductAnalytics();
        GameGlobalData::coinPurchaseInfo->purchaseStep = std::string(GameConstant::PURCHASE_COIN_PURCHASE_SUCCESS);
        if (FacebookManager* facebook = FacebookManager::Instance()) {
            facebook->SendAppEventPlayerCoinPurchase(false);
            // Step 3 has to be sent before MarkBoughtThisVisit, which would make this test fail.
            // Later purchases of the same kind in the visit send no further step.
            if (!BoughtThisVisit()) facebook->SendAppEventPurchaseFunnel(3, false);
        }
        MarkBoughtThisVisit();
        // Dropped last, after the events have gone out, and a repeated call then reports nothing.
        GameGlobalData::coinPurchaseInfo.reset();
    }
    if (!IsShopId(coinID)) return;
    const std::optional<int> coins = RecordCoins(coinID);
    if (!coins) return;
    // The coins themselves came with the server's user record; these only show them arriving.
    if (GameUtils::IsLobbyScene()) {
        Lobby* lobby = Lobby::Existing();
        GoodsEarnManager* goods = GoodsEarnManager::Instance();
        engine::GameObject* counter = lobby ? lobby->CoinPos.get() : nullptr;
        // Without a counter to fly to, the effect is left out; the purchase does not depend on it.
        if (goods && counter) {
            const int n = EarnCoinSpriteCount(*coins);
            const GameVariables& tuning = Tuning();
            const engine::GameObject* start = effectStartPos.get();
            // Falls back to the row's own position when no start object is set.
            const engine::Vector3 from = start ? start->transform().position() : transform().position();
            goods->ShowEarnEffect(counter, Goods::Type::COIN, n, tuning.EarnCoinScaleLobby, from,
                                  counter->transform().position(), GoodsEarnManager::GetTotalEmmisionTime(n),
                                  tuning.EarnAroundTime, tuning.EarnMoveToTime);
        }
    }
    // A package's unlimited lives are not granted here: the store service grants them in the
    // same commit that marks the purchase delivered, before this runs, so a purchase cut off
    // between the two is neither lost nor granted twice.
}

void ShopRow::SendCoinPurchaseFailEvent() {
    // Nothing to do when the record was never made, as when SetPurchaseCoinInfo found no coins or
    // price for the id.
    if (!GameGlobalData::coinPurchaseInfo) return;
    SetProductAnalytics();
    GameGlobalData::coinPurchaseInfo.reset();
}

void ShopRow::OnSendBuyCoinFail() {
    ShowWait(false);
    SendCoinPurchaseFailEvent();
    // wired at merge: StoreService::ShowPurchaseFailPopup(StoreFailForm::Finishing)
    engine::Debug::Log("[Shop] the server did not finish " + coinProductID);
}
