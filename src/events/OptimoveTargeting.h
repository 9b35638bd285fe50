#pragma once
// The targeted offer: one package an outside marketing service picks for the player's
// segment, passed down with the game-init reply. This holds the offer's records and its
// hand-over; the countdown, the popup rules and the reports land with the offer.
#include <vector>

#include "core/records/OptimoveRecords.h"
#include "core/records/ShopRecords.h"
#include "engine/Json.h"

namespace OptimoveTargeting {

class DataManager {
public:
    OptimoveExposeInfo exposeInfo;
    PackageList_Json packageInfo;

    // Keeps the rules and the list's first package (the list is not empty) and logs both.
    void Initialize(const OptimoveExposeInfo& info, const std::vector<PackageList_Json>& listPacakge);

    bool IsPopupShowed() const { return exposeInfo.is_view == 1; }
    void SetPopupShowed() { exposeInfo.is_view = 1; }
};

class Manager {
public:
    bool isInitialize = false;
    DataManager optimoveData;
    bool popupShowOnSessionStart = false;
    int playCount = 0;

    // Takes the offer when both records are there and the list holds a package; otherwise
    // the offer taken earlier in the run stays as it was.
    void Initialize(const OptimoveExposeInfo* exposeInfo, const std::vector<PackageList_Json>* listPackage);

    bool IsInitialized() const { return isInitialize; }
    const DataManager& DataMgr() const { return optimoveData; }
    bool IsBeforeCoinShop() const { return optimoveData.exposeInfo.is_before_coinshop == 1; }
    bool IsShowWhenPlayCount() const { return optimoveData.exposeInfo.show_playcount != 0; }
    bool IsShowOnce() const { return optimoveData.exposeInfo.is_once == 1; }
    bool IsBonus() const { return optimoveData.packageInfo.package_type == 4; }
    bool IsPopupShowed() const { return optimoveData.IsPopupShowed(); }
};

} // namespace OptimoveTargeting
