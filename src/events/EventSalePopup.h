#pragma once
// Popup 83: the event sale's three packages side by side with the countdown, title and
// background. Slot 0 is free and claimed from the game server; slots 1 and 2 are sold through
// the store. A bought package leaves its slot; when the last one goes the popup closes itself
// and queues the completion popup (84).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/popup/PopupBase.h"
#include "core/records/EventSaleRecords.h"
#include "core/records/ShopRecords.h"
#include "engine/Routine.h"

class UIEventSalePopup;
class UIEventSaleCoinPackage;
class UIEventSaleBundlePackage;
class UIEventSaleFreePackage;
struct StorePurchase;

class EventSalePopup final : public PopupBase<EventSalePopup> {
public:
    static constexpr std::string_view KEY_SALE_NAME = "BF_2018";
    static constexpr int popupID = 83;
    static constexpr std::string_view kAssetName = "EventSalePopup";
    static constexpr std::string_view kFreePackageAsset = "EventSaleFreePackage";
    static constexpr std::string_view kCoinPackageAsset = "EventSaleCoinPackage";
    static constexpr std::string_view kBundlePackageAsset = "EventSaleBundlePackage";
    static constexpr std::string_view kCompleteFX = "FX_WelcomeCompleted";
    static constexpr double kAllBoughtSlotsSeconds = 1.5;
    static constexpr double kAllBoughtCloseSeconds = 1.0;

    engine::Ref<UIEventSalePopup> ui;
    std::vector<EventSalePurchasedInfo> listPurchasedInfo;
    std::vector<PackageList_Json> listPackages;
    std::vector<engine::Ref<engine::GameObject>> listNeedToDestroy;
    std::optional<PackageList_Json> purchaseItemInfo;
    int packagePositionInList = 0;
    std::array<engine::Ref<engine::GameObject>, 3> goSlots;
    bool blockedBySFX = false;

    static void BuildTemplate(engine::GameObject& root);

    void ShowPopup();
    // Close button, back key and the end of the all-bought sequence.
    void Close();
    void OnBuyClick(int pid);
    void OnSendBuyPackageSuccess();
    void OnSendBuyPacakgeFail();
    void OnEventSaleRemainTimeChange(int remainTime);
    static int GetPurchaseCount();
    static void SetPurchaseCount(int count);

    // Price texts of a coin package: "{code} {price:0.00}", and the price before the discount.
    // A tag of 100 or more has no price before the discount: none.
    static std::string SalePriceText(std::string_view currencyCode, int cents);
    static std::optional<std::string> OriginalPriceText(std::string_view currencyCode, int cents, int discountTag);

private:
    void TweenComp() { isTween = false; }
    void TweenCompClose();
    void InitPopup();
    void FillFree(UIEventSaleFreePackage& view, const PackageList_Json& package);
    void FillCoin(UIEventSaleCoinPackage& view, const PackageList_Json& package);
    void FillBundle(UIEventSaleBundlePackage& view, const PackageList_Json& package, int slot);
    void OnStorePurchased(const StorePurchase& purchase);
    void OnStoreFailed(const std::string& reason);
    void ShowPurchseSuccessFX();
    void ShowCompleteFX(engine::Ref<engine::GameObject> anchor);
    engine::Routine showAllPacakgePurchased();
    void Unbind();

    std::uint64_t remainSubscription_ = 0;
};
