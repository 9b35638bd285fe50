#pragma once
// Popup 39, the starter pack: one store price for a package of unlimited-life hours, coins
// and three boosters, offered to players who never paid. Its contents are the package with
// pid 1 of the saved package list; the price of a coin pack is shown beside it as the price
// before the discount.
//
// The purchase goes through the store service. The game server credits the coins and
// boosters, and the unlimited lives are granted when the server has finished the purchase
// (StoreService::FinishPurchase): the popup grants nothing itself, so a purchase the server
// refuses leaves the player as before.
//
// StarterPackPopup is the lobby's popup; InGameStarterPackPopup the play scene's twin, which
// also lifts the level's coin counter above the blocker and puts a space after the first
// character of its price texts. The offer queues itself through NetworkManager's
// CheckStarterPack / CheckOneDayStarterPack; the popup has no checks of its own.
#include <string>
#include <string_view>

#include "core/popup/PopupBase.h"
#include "engine/Renderers.h"
#include "platform/EventParameters.h"

namespace engine {
class GameObject;
}
struct PackageList_Json;
struct StorePurchase;

// The fields and steps both twins share. T is the twin; T::kInLevel tells the play scene's.
template <class T>
class StarterPackOffer : public PopupBase<T> {
public:
    static constexpr std::string_view kProductId = "dv2_starter_pack";
    static constexpr int kPackageId = 1;
    // The coin pack whose price stands as the price before the discount.
    static constexpr std::string_view kPriceBeforeProductId = "dv2_coin_230";

    engine::Ref<engine::Text> freeLifeText;
    engine::Ref<engine::Text> coinText;
    engine::Ref<engine::Text> bundleText1;
    engine::Ref<engine::Text> bundleText2;
    engine::Ref<engine::Text> bundleText3;
    engine::Ref<engine::Text> priceBeforeText;
    engine::Ref<engine::Text> priceAfterText;
    engine::Ref<engine::Text> saleRateText;

    std::string packageId; // the product of the purchase, once the buy button was pressed
    int pid = 0;           // its package id
    bool isPurchased = false;
    // Whoever queued the offer hands its analytics payload over; sent with the open and close events.
    platform::EventParameters appEventPayload;

    // A null payload is ignored.
    void setAppEventPayload(const platform::EventParameters* payload);
    void setAppEventPayload(const platform::EventParameters& payload) { setAppEventPayload(&payload); }

    // Opens the offer; ignored while an animation runs.
    void ShowPopup();
    // Fills the texts from the starter package and the store's prices.
    void InitPopup();
    // The buy button: starts the store purchase of the starter pack.
    void BuyButton();
    // isClick: the close button; false for the back key and after a purchase.
    void Close(bool isClick);
    void CloseButton() { Close(true); }

    // The store's answers and the server's finishing of the purchase.
    void OnIAPSuccessed(const StorePurchase& purchase);
    void OnIAPFailed(const std::string& reason);
    void OnSendBuyPackageSuccess();
    void OnSendBuyPackageFail();
    // The purchase snapshot for the purchase events, made of the starter package.
    void SetPurchaseCoinInfo();

    void TweenComp();
    void TweenCompClose();

    // The starter package of the saved package list; none without one.
    static const PackageList_Json* StarterPackage();
    // "x" followed by the count.
    static std::string CountText(int count);
    // Whole hours of unlimited lives followed by " Hour".
    static std::string HourText(int seconds);

protected:
    // Builds the popup's body under the shared frame.
    static void BuildBody(engine::GameObject& root, T& popup);
};

class StarterPackPopup final : public StarterPackOffer<StarterPackPopup> {
public:
    static constexpr bool kInLevel = false;
    static void BuildTemplate(engine::GameObject& root);
};
