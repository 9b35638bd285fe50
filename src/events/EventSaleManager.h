#pragma once
// The event sale: three packages on offer for a limited time, the first free. This holds
// the sale's records and its image names; the checks, the countdown, the image cache and
// the questions the lobby and the popups ask land with the sale.
#include <string>
#include <string_view>
#include <vector>

#include "core/Singleton.h"
#include "core/records/EventSaleRecords.h"
#include "core/records/ShopRecords.h"
#include "engine/Json.h"

class EventSaleManager : public Singleton<EventSaleManager> {
public:
    static constexpr std::string_view KEY_PURCHASE_ORDER = "EVENTSALE_PURCHASE_ORDER";
    static constexpr std::string_view KEY_EVENT_SALE_REWARD = "EVENTSALE_NEED_REWARD";

    bool isStartUp = false;
    bool isVerified = false;
    bool isShowThisSession = false;
    bool isShownPreviousCoinsShop = false;
    int playCount = 0;
    int totalPlayCount = 0;

    // The records of the run's game data, not copies: the countdown and the purchases
    // change what the state cache saves. GameDataManager hands them over at every load,
    // so they always point into the current record.
    EventSaleExposeInfo* exposeInfo() const { return exposeInfo_; }
    std::vector<EventSalePurchasedInfo>* listPurchasedInfo() const { return listPurchasedInfo_; }
    std::vector<PackageList_Json>* listEventSalePackages() const { return listEventSalePackages_; }

    // Keeps the three. Without exposure info it exposes an empty record of its own
    // (remaining 0, no group) and leaves the lists as they were.
    void Initialize(EventSaleExposeInfo* exposeInfo, std::vector<EventSalePurchasedInfo>* purchasedInfo,
                    std::vector<PackageList_Json>* listPackage);

    // Image names from the server options.
    void set_Url(std::string value) { url = std::move(value); }
    void set_TitleImageName(std::string value) { titleImageName = std::move(value); }
    void set_BGImageName(std::string value) { bgImageName = std::move(value); }
    void set_ButtonImageName(std::string value) { buttonImageName = std::move(value); }

    std::string url;              // base address of the image files
    std::string titleImageName;
    std::string bgImageName;
    std::string buttonImageName;

protected:
    void Awake() override;

private:
    EventSaleExposeInfo ownExposeInfo_;
    EventSaleExposeInfo* exposeInfo_ = nullptr;
    std::vector<EventSalePurchasedInfo>* listPurchasedInfo_ = nullptr;
    std::vector<PackageList_Json>* listEventSalePackages_ = nullptr;
};
