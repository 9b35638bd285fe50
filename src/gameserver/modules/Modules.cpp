#include "gameserver/modules/Modules.h"

#include "gameserver/modules/AccountModule.h"
#include "gameserver/modules/GameInitModule.h"
#include "gameserver/modules/PlayModule.h"
#include "gameserver/modules/ShopModule.h"

namespace gameserver {

std::vector<std::unique_ptr<Module>> AllModules() {
    std::vector<std::unique_ptr<Module>> modules;
    modules.push_back(std::make_unique<AccountModule>());
    modules.push_back(std::make_unique<GameInitModule>());
    modules.push_back(std::make_unique<PlayModule>());
    modules.push_back(std::make_unique<ShopModule>());
    return modules;
}

} // namespace gameserver
