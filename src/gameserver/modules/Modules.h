#pragma once
// Every command family of the game server, in the order they are installed.
#include <memory>
#include <vector>

#include "gameserver/Command.h"

namespace gameserver {

std::vector<std::unique_ptr<Module>> AllModules();

} // namespace gameserver
