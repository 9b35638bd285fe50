/*
 * Judges the "success" flags of reply trees and writes shared keys into command trees. The two
 * readers differ in their default: HasSuccess accepts what does not say false, IsSucceeded accepts
 * only what says true. The writers do nothing on a null tree and replace a key that is already
 * there.
 */
#include "server/JSONObjectExtend.h"

#include <string>

#include "core/GameConstant.h"
#include "core/LocalDataManager.h"
#include "server/NetworkManager.h"

namespace {

// Only the boolean false is a failure here; a text "false" or a 0 is not.
bool ItemFailed(const engine::Json& item) {
    if (!item.is_object()) return false;
    const auto found = item.find("success");
    return found != item.end() && found->is_boolean() && !found->get<bool>();
}

} // namespace

bool JSONObjectExtend::HasSuccess(const engine::Json& reply) {
    if (!reply.is_array()) return !ItemFailed(reply);
    for (const engine::Json& item : reply)
        if (ItemFailed(item)) return false;
    return true;
}

bool JSONObjectExtend::IsSucceeded(const engine::Json* item) {
    if (!item || !item->is_object()) return false;
    const auto found = item->find("success");
    return found != item->end() && found->is_boolean() && found->get<bool>();
}

void JSONObjectExtend::SetHVUID(engine::Json* params) {
    if (!params) return;
    LocalDataManager* local = LocalDataManager::Instance();
    if (!local) return;
    const std::string id = local->GetHVUID();
    if (id == GameConstant::EMPTY_HV_UID || id == GameConstant::OFF_HV_UID) return;
    NetworkManager::AddDeviceAndVersionAndHVUID(*params);
}

void JSONObjectExtend::SetCMD(engine::Json* command, std::string_view name, int id) {
    if (!command) return;
    (*command)["cmd"] = std::string(name);
    (*command)["id"] = id;
}

void JSONObjectExtend::SetAWSChallengeGroupID(engine::Json* params) {
    if (!params) return;
    // The key is written even without local data, then with an empty text.
    LocalDataManager* local = LocalDataManager::Instance();
    (*params)["RewardGroupId"] = local ? local->GetCountryCode() : std::string();
}
