#include "support/ServerSeeds.h"

#include <cstdint>
#include <optional>

#include "engine/Json.h"
#include "gameserver/Account.h"
#include "gameserver/GameServer.h"
#include "gameserver/modules/FeatureData.h"
#include "support/SceneRun.h"

namespace testing_support {

namespace gs = gameserver;

void SeedAbsence(LoopbackGameServer& server, const std::string& hvUid, int days) {
    constexpr std::int64_t kDay = 86'400;
    server.game->store().Run([&](gs::Transaction& tx) {
        engine::Json state = gs::feature::LoadDocument(tx, "welcome_back", hvUid);
        state["last_seen"] = server.serverNow - days * kDay;
        gs::feature::SaveDocument(tx, "welcome_back", hvUid, state);
    });
}

void SeedTreasureBall(LoopbackGameServer& server, const std::string& hvUid, int ball) {
    // The road belongs to a run: a ball seeded without the run's id would be reset at the start.
    const gs::feature::DataFile treasure("treasure.json");
    const engine::Json& data = treasure.Get(server.game->config());
    const std::optional<gs::feature::Window> run =
        gs::feature::RunningAt(data.value("schedule", engine::Json()), server.serverNow);
    server.game->store().Run([&](gs::Transaction& tx) {
        gs::account::Set(tx, hvUid, "game_level_tbox", ball);
        if (run) gs::feature::SaveDocument(tx, "treasure_runs", hvUid, {{"run", run->index}});
    });
}

} // namespace testing_support
