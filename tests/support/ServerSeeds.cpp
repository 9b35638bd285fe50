/*
 * Writes account state into the loopback server's own store, each seed in one store transaction.
 * Times are counted back from the server's serverNow, and the treasure run and league week come
 * from the server's own data files, so the seeds follow its clock and configuration. Seed before
 * the game makes the request that should see the state.
 */
#include "support/ServerSeeds.h"

#include <algorithm>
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
        // Change just this field of the loaded document and keep the rest; four days puts it
        // 345,600 seconds back.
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
        // With no run under way there is no id to store, and the ball is written alone.
        if (run) gs::feature::SaveDocument(tx, "treasure_runs", hvUid, {{"run", run->index}});
    });
}

void SeedLeague(LoopbackGameServer& server, const std::string& hvUid, int tier, int weeksAgo) {
    constexpr std::int64_t kDay = 86'400;
    // The weeks are counted as the league module counts them, from the data's first week.
    const gs::feature::DataFile leagues("league.json");
    const engine::Json& data = leagues.Get(server.game->config());
    const std::int64_t first = gs::feature::ParseDate(gs::feature::TextOf(data, "first_week")).value_or(0);
    // At least one day, so a zero or negative week_days cannot lead to a division by zero below.
    const std::int64_t length = std::max<std::int64_t>(1, gs::feature::IntOf(data, "week_days", 7)) * kDay;
    const std::int64_t now = server.serverNow;
    // Rounds down on both sides of the first week. Plain division would give 0 for one second
    // before it; this gives -((1 + length - 1) / length) = -1.
    const std::int64_t current = now >= first ? (now - first) / length : -((first - now + length - 1) / length);
    const std::int64_t week = current - weeksAgo;
    server.game->store().Run([&](gs::Transaction& tx) {
        // The join time lies one hour into the chosen week, so it falls inside that week and not
        // on its edge.
        tx.Execute(
            "INSERT INTO league_members (hv_uid, week, tier, group_no, joined_at, join_level) "
            "VALUES (?, ?, ?, 0, ?, ?)",
            {hvUid, week, std::int64_t{tier}, first + week * length + 3600, gs::account::Get(tx, hvUid, "game_level")});
    });
}

} // namespace testing_support
