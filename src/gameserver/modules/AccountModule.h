#pragma once
// Accounts and the session start: check_auth, the version and language checks, user_info and
// user_item, and the small per-account flags the client sets.
#include "gameserver/Command.h"

namespace gameserver {

class AccountModule : public Module {
public:
    std::string_view Name() const override { return "accounts"; }
    void Register(CommandTable& table) override;
};

} // namespace gameserver
