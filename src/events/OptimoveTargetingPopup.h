#pragma once
// Popup 85, the targeted offer: a free bonus the player claims, or a paid package (coins,
// coins with unlimited lives, or coins with items) bought in the store. One class for the
// lobby and the play scene; the queue of either scene opens it and the back key closes it.
//
// The bonus is granted once, when the server accepted the claim; a refusal or a failed
// request leaves the offer open for another try. A paid package goes through the store
// service, which has the server credit it and grants its unlimited lives itself. A package
// whose price has no product of its own is neither shown nor sold.
#include <optional>
#include <string>

#include "core/popup/PopupBase.h"
#include "core/records/ShopRecords.h"
#include "engine/Routine.h"
#include "events/UIOptimovePopup.h"

namespace OptimoveTargeting {
class Manager;
}
struct StorePurchase;

class OptimoveTargetingPopup final : public PopupBase<OptimoveTargetingPopup> {
public:
    static constexpr int popupID = 85;

    enum class PopupType : int { NONE = -1, BONUS = 0, PACKAGE = 1, COIN_LIFE = 2, COIN = 3 };
    enum class EnumAppEventList : int {
        OPTIMOVE_OFFER_POPUP_OPENED_M = 0,
        OPTIMOVE_OFFER_PURCHASED_M = 1,
        OPTIMOVE_OFFER_CONVERSION_RATE_M = 2,
        OPTIMOVE_REWARD_POPUP_OPENED_M = 3,
        OPTIMOVE_REWARD_CLAIMED_M = 4,
    };
    enum class EnumPurchaseStepReached : int { None = 0, PopupOpend = 1, ClickedPurchaseButton = 2, Purchased = 3 };

    engine::Ref<UIOptimovePopup> ui;
    PopupType type = PopupType::NONE;
    PackageList_Json packageInfo;
    float popupOpenTime = 0.f;
    int nPurchaseClickCount = 0;
    bool isClaiming = false;   // a bonus claim waits for the server: presses are ignored
    bool isCounting = false;   // the coin bonus counts up; the popup closes itself after
    std::optional<std::string> productID;   // the paid package's store product

    // Opens the offer; nothing while an animation runs or when the offer cannot be shown.
    void ShowPopup();
    // Nothing while an animation runs, a claim waits or the coins count up.
    void Close();
    void InitPopup();

    // The claim button: the bonus claim, or the purchase of a paid package.
    void OnClaimButton();
    // The close button: in the bonus layout it claims too; only the back key closes without.
    void OnCloseButton();
    void ClaimBonus();
    void Buy();

    void OnIAPSuccessed(const StorePurchase& purchase);
    void OnIAPFailed(const std::string& reason);
    void OnSendBuyPackageSuccess();
    void OnSendBuyPacakgeFail();
    void OnCoinLifeBuySuccessed() { Close(); }

    void TweenComp();
    void TweenCompClose();

    // The manager of the run's offer; none before MetaContentsManager exists.
    static OptimoveTargeting::Manager* Manager();
    static const char* EventName(EnumAppEventList event);
    void SendAppEvent(EnumAppEventList event, EnumPurchaseStepReached step);

    static void BuildTemplate(engine::GameObject& root);

private:
    void OnBonusReply(bool accepted);
    void EarnBonus(int id, int count);
    engine::Routine CoinCount(int coins, int n, float total);
    void FillPrices();
    void SetPurchaseContext(const std::string& step);
};
