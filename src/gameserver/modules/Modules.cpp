/*
 * Gathers the server's modules into one list, so the code that installs them needs to know only
 * the Module interface. The concrete types are named here alone, and a new command family takes
 * part once its header is included and an instance is added below.
 */
#include "gameserver/modules/Modules.h"

#include "gameserver/modules/AccountModule.h"
#include "gameserver/modules/CostumeModule.h"
#include "gameserver/modules/EventSaleModule.h"
#include "gameserver/modules/GachaModule.h"
#include "gameserver/modules/GameInitModule.h"
#include "gameserver/modules/LeagueModule.h"
#include "gameserver/modules/LiveEventModules.h"
#include "gameserver/modules/PlayModule.h"
#include "gameserver/modules/QuestModule.h"
#include "gameserver/modules/ShopModule.h"
#include "gameserver/modules/SocialModules.h"

namespace gameserver {

// Each call builds a fresh set, and the caller owns it. Modules such as those for live events
// register handlers that point back to themselves, so the list must be kept for as long as the
// command table is used.
std::vector<std::unique_ptr<Module>> AllModules() {
    std::vector<std::unique_ptr<Module>> modules;
    modules.push_back(std::make_unique<AccountModule>());
    modules.push_back(std::make_unique<GameInitModule>());
    modules.push_back(std::make_unique<PlayModule>());
    modules.push_back(std::make_unique<ShopModule>());
    modules.push_back(std::make_unique<QuestModule>());
    modules.push_back(std::make_unique<LeagueModule>());
    modules.push_back(std::make_unique<DailyMissionModule>());
    modules.push_back(std::make_unique<GachaModule>());
    modules.push_back(std::make_unique<CostumeModule>());
    modules.push_back(std::make_unique<TreasureModule>());
    modules.push_back(std::make_unique<EventSaleModule>());
    modules.push_back(std::make_unique<TargetedOfferModule>());
    modules.push_back(std::make_unique<NoticeModule>());
    modules.push_back(std::make_unique<CoinSaleModule>());
    modules.push_back(std::make_unique<WelcomeBackModule>());
    modules.push_back(std::make_unique<CrossPromotionModule>());
    modules.push_back(std::make_unique<RankingModule>());
    modules.push_back(std::make_unique<MessageModule>());
    modules.push_back(std::make_unique<ShareModule>());
    return modules;
}

} // namespace gameserver
