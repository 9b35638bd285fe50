#include "core/GameUtils.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "core/GameConstant.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/PopupSceneRegistry.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/StringFormat.h"
#include "engine/Time.h"
#include "server/NetworkManager.h"

void GameUtils::ShowPopupBlocker(bool bShow) {
    const int scene = GameGlobalData::CURRENT_SCENE;
    const int owner = scene == GameGlobalData::LOBBY_SCENE || scene == GameGlobalData::INGAME_SCENE
                          ? scene
                          : GameGlobalData::MAIN_SCENE;
    engine::GameObject* blocker = PopupSceneRegistry::PopupBlocker(owner);
    if (!blocker) {
        engine::Debug::LogWarning("[POPUP] no popup blocker in scene " + std::to_string(owner));
        return;
    }
    blocker->SetActive(bShow);
}

bool GameUtils::IsLobbyScene() { return GameGlobalData::CURRENT_SCENE == GameGlobalData::LOBBY_SCENE; }

std::string GameUtils::GetAppEventNowLocalTime() {
    constexpr std::int64_t kSecondsPerDay = 86'400;
    std::int64_t secondOfDay = engine::Time::LocalNowSeconds() % kSecondsPerDay;
    if (secondOfDay < 0) secondOfDay += kSecondsPerDay;
    const std::int64_t hour = secondOfDay / 3600;
    const std::int64_t minute = (secondOfDay % 3600) / 60 < 30 ? 0 : 30;
    return engine::Format("{0:D2}:{1:D2}", hour, minute);
}

bool GameUtils::IsUserMainCountry() {
    const LocalDataManager* local = LocalDataManager::Instance();
    if (!local) return false;
    std::string code = local->GetCountryCode();
    if (code.empty()) return false;
    std::transform(code.begin(), code.end(), code.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const auto& main = GameConstant::listMainCountries;
    return std::find(main.begin(), main.end(), code) != main.end();
}

int GameUtils::GetItemCountByIID(int iid) {
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    if (!user) return 0;
    const auto& items = user->myItemList;
    const auto found = std::find_if(items.begin(), items.end(), [iid](const MyItem_Json& item) { return item.iid == iid; });
    return found == items.end() ? 0 : found->item_cnt;
}
