#include "gameserver/modules/Modules.h"

#include "gameserver/modules/AccountModule.h"
#include "gameserver/modules/QuestModule.h"

namespace gameserver {

std::vector<std::unique_ptr<Module>> AllModules() {
    std::vector<std::unique_ptr<Module>> modules;
    modules.push_back(std::make_unique<AccountModule>());
    modules.push_back(std::make_unique<QuestModule>());
    return modules;
}

} // namespace gameserver
