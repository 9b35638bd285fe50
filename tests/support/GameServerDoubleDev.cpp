// The double's developer commands: "user_reset" makes the caller a new player again.
#include <string>
#include <utility>

#include "support/GameServerDouble.h"

namespace testing_support {

void GameServerDouble::InstallDevCommands() {
    // The account keeps its ids and starts over: level 1, no coins, items, quests or results.
    handlers_["user_reset"] = [](const Command&, Account* account) -> engine::Json {
        if (!account) return Fail("no account");
        Account fresh;
        fresh.hv_uid = std::move(account->hv_uid);
        fresh.fb_uid = std::move(account->fb_uid);
        *account = std::move(fresh);
        return engine::Json();
    };
}

} // namespace testing_support
