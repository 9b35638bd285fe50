#include "server/NetworkManager.h"

#include <string>
#include <string_view>
#include <utility>

#include "core/GameDataManager.h"
#include "core/LocalDataManager.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"

namespace {

UserGameDataContainer* Record() { return GameDataManager::GameData(); }

UserGameDataContainer* RecordForWrite(std::string_view view) {
    UserGameDataContainer* record = Record();
    if (!record)
        engine::Debug::LogWarning("[NetworkManager] " + std::string(view) +
                                  " set before any game data exists; ignored");
    return record;
}

} // namespace

void NetworkManager::Awake() { engine::DontDestroyOnLoad(gameObject()); }

void NetworkManager::MarkApplicationQuitting() {
    Singleton<NetworkManager>::MarkApplicationQuitting();
    if (LocalDataManager* local = LocalDataManager::Instance()) local->SetLastSessionTime();
}

UserInfo_Jons* NetworkManager::userInfo() const {
    UserGameDataContainer* record = Record();
    return record ? &record->userInfo : nullptr;
}

void NetworkManager::set_userInfo(UserInfo_Jons value) {
    if (UserGameDataContainer* record = RecordForWrite("userInfo")) record->userInfo = std::move(value);
}

std::vector<ItemList_Json>* NetworkManager::itemList() const {
    UserGameDataContainer* record = Record();
    return record ? &record->itemList : nullptr;
}

int NetworkManager::tboxID() const {
    const UserGameDataContainer* record = Record();
    return record ? record->tboxID : 0;
}

void NetworkManager::set_tboxID(int id) {
    if (UserGameDataContainer* record = RecordForWrite("tboxID")) record->tboxID = id;
}

int NetworkManager::receiveHWShareReward() const {
    const UserGameDataContainer* record = Record();
    return record ? record->receiveHWShareReward : 0;
}

void NetworkManager::set_receiveHWShareReward(int received) {
    if (UserGameDataContainer* record = RecordForWrite("receiveHWShareReward"))
        record->receiveHWShareReward = received;
}
