#pragma once
// "game_init_v2": the whole saved state of the account in the game-init record's shape, on top
// of the first-run game data; and the tutorial flags that travel with it.
#include "gameserver/Command.h"

namespace gameserver {

class GameInitModule : public Module {
public:
    std::string_view Name() const override { return "game-init"; }
    void Register(CommandTable& table) override;
};

} // namespace gameserver
