#include "GameServerFixture.h"

#include <cstdio>

#include "gameserver/Account.h"

namespace gameserver_tests {

void GameServerTest::GiveCoins(std::int64_t coins) {
    server->store().Run([&](gameserver::Transaction& tx) { gameserver::account::AddCoins(tx, account, coins); });
}

std::string GameServerTest::RequestId(int n) {
    char text[33];
    std::snprintf(text, sizeof text, "%032x", n);
    return text;
}

} // namespace gameserver_tests
