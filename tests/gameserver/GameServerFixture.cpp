#include "GameServerFixture.h"

#include <cstdio>

#include "gameserver/Account.h"

namespace gameserver_tests {

// Sets the account's coins (a new account starts with the first-run coins).
void GameServerTest::SetCoins(std::int64_t coins) {
    server->store().Run([&](gameserver::Transaction& tx) { gameserver::account::Set(tx, account, "coin", coins); });
}

std::string GameServerTest::RequestId(int n) {
    char text[33];
    std::snprintf(text, sizeof text, "%032x", n);
    return text;
}

} // namespace gameserver_tests
