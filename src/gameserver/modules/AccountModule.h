#pragma once
// Accounts and the session start: check_auth, the version and language checks, user_info and
// user_item, and the small per-account flags the client sets.
#include <cstdint>
#include <string>

#include "gameserver/Command.h"
#include "gameserver/Store.h"

namespace gameserver {

class AccountModule : public Module {
public:
    std::string_view Name() const override { return "accounts"; }
    void Register(CommandTable& table) override;

    // A new account far into the game, for tours and demos: `level` reached with three trophies on
    // every level before it, and `coins`. Returns its id.
    static std::string Seed(Store& store, std::int64_t now, int level, std::int64_t coins);
};

} // namespace gameserver
