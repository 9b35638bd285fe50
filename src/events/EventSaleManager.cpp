#include "events/EventSaleManager.h"

#include "engine/GameObject.h"

void EventSaleManager::Awake() { engine::DontDestroyOnLoad(gameObject()); }

void EventSaleManager::Initialize(EventSaleExposeInfo* exposeInfo, std::vector<EventSalePurchasedInfo>* purchasedInfo,
                                  std::vector<PackageList_Json>* listPackage) {
    if (!exposeInfo) {
        ownExposeInfo_ = {};
        exposeInfo_ = &ownExposeInfo_;
        return;
    }
    exposeInfo_ = exposeInfo;
    listPurchasedInfo_ = purchasedInfo;
    listEventSalePackages_ = listPackage;
}
