#include "events/OptimoveTargeting.h"

#include "engine/Debug.h"
#include "engine/StringFormat.h"

namespace OptimoveTargeting {

void DataManager::Initialize(const OptimoveExposeInfo& info, const std::vector<PackageList_Json>& listPacakge) {
    exposeInfo = info;
    packageInfo = listPacakge.front();
    engine::Debug::Log(engine::Format(
        "[OptiMove] Segment:{0}  action_id:{1}   is_view:{2}   is_once:{3} is_before_coinshop:{4} "
        "is_show_playcount:{5}",
        exposeInfo.target_group, exposeInfo.action_id, exposeInfo.is_view, exposeInfo.is_once,
        exposeInfo.is_before_coinshop, exposeInfo.show_playcount));
    engine::Debug::Log(engine::Format("[OptiMove] Package pid:{0} type:{1} name:{2} price:{3} ID_1:{4}  ID_1_Cnt:{5}",
                                      packageInfo.pid, packageInfo.package_type, packageInfo.name, packageInfo.price,
                                      packageInfo.bundle_1_id, packageInfo.bundle_1_cnt));
    // The countdown on the one-second timer (LifeManager::CreateTimer) lands with the offer.
}

void Manager::Initialize(const OptimoveExposeInfo* exposeInfo, const std::vector<PackageList_Json>* listPackage) {
    if (!exposeInfo || !listPackage || listPackage->empty()) return;
    optimoveData.Initialize(*exposeInfo, *listPackage);
    // Registering popup 85 before the coin shop (ShowBeforeCoinshop::AddPopup, when
    // IsBeforeCoinShop) lands with "Events and offers".
    isInitialize = true;
}

} // namespace OptimoveTargeting
