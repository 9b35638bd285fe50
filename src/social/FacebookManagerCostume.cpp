// The costume events of the analytics catalogue that the gacha's reward page sends.
#include <string>

#include "core/LocalDataManager.h"
#include "platform/EventParameters.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"

void FacebookManager::SendAppEventCostumeFirstMax(int costumeType, const CostumeInfo* costumeInfo) {
    // This check has to come first, because the card text below dereferences the pointer. Without
    // a costume, no event is sent.
    if (!costumeInfo) return;
    const NetworkManager* network = NetworkManager::Instance();
    // The network object can exist without a user record. Then the level is 0 and the payment flag
    // NO, while the days since the first gacha are still read from the network object.
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    const LocalDataManager* local = LocalDataManager::Instance();
    // Both counts are held in locals so that the total always equals the two parts sent: 3 free
    // and 4 coin draws give 7, which is also the event's value.
    const int freeDraws = local ? local->GetFreeGachaCount() : 0;
    const int coinDraws = local ? local->GetGachaCount() : 0;
    platform::EventParameters parameters;
    AddPlayerUID(parameters);
    parameters.Set("PLAYER_LEVEL_HIGHEST_PLAYABLE", user ? user->game_level : 0);
    parameters.Set("DID_PLAYER_EVER_PAY", std::string(user && user->pay_count > 0 ? "YES" : "NO"));
    parameters.Set("PLAYER_HOW_MANY_CARD", CostumeCardText(*costumeInfo, nullptr));
    parameters.Set("COMPLETED_COSTUME_TYPE", std::string(CostumeName(costumeType)));
    parameters.Set("DAYS_SINCE_FIRST_GACHA", network ? network->gacha_free_since_ago : 0);
    parameters.Set("FREE_GACHA_USE_TOTAL_COUNT", freeDraws);
    parameters.Set("COIN_GACHA_USE_TOTAL_COUNT", coinDraws);
    parameters.Set("GACHA_USE_TOTAL_COUNT", freeDraws + coinDraws);
    SendAppEvent("FISRST_COSTUME_COMPLETED_M", static_cast<float>(freeDraws + coinDraws), parameters);
}
