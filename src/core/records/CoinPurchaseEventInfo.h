#pragma once
// The purchase snapshot the shops take when a buy button is tapped: the coins and lives
// before the purchase and what the product costs, for the purchase events that follow.
// FacebookManager::CoinPurchaseEventInfo names it; GameGlobalData::coinPurchaseInfo holds one.
#include <string>

// Steps of a store purchase as the purchase-step event names them.
enum class IAP_PURCHASE_STEP : int {
    UI_CLICK = 0,
    IAP_REQUEST = 1,
    IAP_SUCCES = 2,
    IAP_FAIL = 3,
    PURCHASE_SUCCESS = 4,
    PURCHASE_FAIL = 5,
    RESTORE_REQUEST = 6,
    RESTORE_SUCCES = 7,
    RESTORE_FAIL = 8,
    RESTORE_ERROR = 9,
};

struct CoinPurchaseEventInfo {
    int currentCoin = 0;
    int lifeRemain = 0;
    int totalSpentDollar = 0;     // cents
    int totalPurchaseCount = 0;
    int purchaseCoin = 0;
    std::string pruchasePriceInDollar;   // "4.99"; a free package "0.00"
    int itemPositionInList = 0;
    bool isOnSale = false;
    std::string purchaseStep;

    CoinPurchaseEventInfo() = default;
    // Takes the player's coins, lives and payments from the run's state as they are now
    // (defined with the purchase events, in FacebookManager.cpp).
    CoinPurchaseEventInfo(int coin, std::string priceInDollar, int position, std::string step, bool isSale);
};
