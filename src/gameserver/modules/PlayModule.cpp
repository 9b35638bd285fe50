#include "gameserver/modules/PlayModule.h"

#include <algorithm>

#include "gameserver/Account.h"
#include "gameserver/GameData.h"
#include "gameserver/ServerConfig.h"

namespace gameserver {
namespace {

constexpr std::int64_t kMaxScore = 1'000'000'000;
// The treasure map's road: five balls, 6 once all are cleared.
constexpr std::int64_t kTreasureBalls = 5;

// The level a normal start or result names, checked against the level reached: one beyond
// it is tolerated (a result the queue replays late), two beyond is refused.
std::int64_t CheckedLevel(CommandContext& c, const std::string& me) {
    const std::int64_t gid = c.Int("gid", 1, c.config.Data().MaxLevel());
    if (gid > account::Get(c.tx, me, "game_level") + 1) throw Refusal("gid: level not reached");
    return gid;
}

bool ReadOutcome(CommandContext& c) {
    const std::string result = c.Text("result", 16);
    if (result != "success" && result != "fail") throw Refusal("result: expected \"success\" or \"fail\"");
    return result == "success";
}

// The account's totals follow its per-level records: all trophies, the gold and the crystal ones.
void UpdateTrophyTotals(Transaction& tx, const std::string& me) {
    const auto row = tx.QueryOne("SELECT COALESCE(SUM(CASE WHEN star_point > 3 THEN 3 ELSE star_point END), 0),"
                                 " COALESCE(SUM(CASE WHEN star_point >= 3 THEN 1 ELSE 0 END), 0),"
                                 " COALESCE(SUM(CASE WHEN star_point = 4 THEN 1 ELSE 0 END), 0)"
                                 " FROM level_results WHERE hv_uid = ?",
                                 {me});
    account::Set(tx, me, "star_point", row ? row->Int(0) : 0);
    account::Set(tx, me, "gold_star_point", row ? row->Int(1) : 0);
    account::Set(tx, me, "crystal_star_point", row ? row->Int(2) : 0);
}

engine::Json GameEnd(CommandContext& c) {
    const std::string& me = c.RequireAccount();
    const std::int64_t gid = CheckedLevel(c, me);
    LevelResult result;
    result.gid = gid;
    result.success = ReadOutcome(c);
    result.score = c.OptionalInt("score").value_or(0);
    if (result.score < 0 || result.score > kMaxScore) throw Refusal("score: out of range");
    result.crystal = c.OptionalInt("crystal").value_or(0) == 1;
    result.params = &c.command.params;
    const std::int64_t reached = account::Get(c.tx, me, "game_level");
    result.frontier = gid == reached;
    if (result.success) {
        const GameData::Level* level = c.config.Data().FindLevel(gid);
        static constexpr std::int64_t kNoThresholds[3] = {0, 0, 0};
        result.trophies = std::max<std::int64_t>(
            1, PlayModule::Trophies(result.score, level ? level->stars : kNoThresholds, result.crystal));
        c.tx.Execute("INSERT INTO level_results (hv_uid, gid, best_score, star_point, clears) VALUES (?, ?, ?, ?, 1)"
                     " ON CONFLICT (hv_uid, gid) DO UPDATE SET"
                     " best_score = CASE WHEN excluded.best_score > level_results.best_score"
                     " THEN excluded.best_score ELSE level_results.best_score END,"
                     " star_point = CASE WHEN excluded.star_point > level_results.star_point"
                     " THEN excluded.star_point ELSE level_results.star_point END,"
                     " clears = level_results.clears + 1",
                     {me, gid, result.score, result.trophies});
        UpdateTrophyTotals(c.tx, me);
        if (gid >= reached) account::Set(c.tx, me, "game_level", std::min(gid + 1, c.config.Data().MaxLevel() + 1));
    }
    engine::Json reply = Ok(engine::Json::object());
    reply["check_update"] = "0";
    c.PublishLevelResult(result, reply);
    return reply;
}

engine::Json GameEndTreasure(CommandContext& c) {
    const std::string& me = c.RequireAccount();
    const std::int64_t ball = c.Int("gid", 1, 10 * kTreasureBalls);
    LevelResult result;
    result.gid = ball;
    result.treasure = true;
    result.success = ReadOutcome(c);
    result.score = c.OptionalInt("score").value_or(0);
    if (result.score < 0 || result.score > kMaxScore) throw Refusal("score: out of range");
    result.params = &c.command.params;
    const std::int64_t next = account::Get(c.tx, me, "game_level_tbox");
    result.frontier = ball == next;
    if (ball > next) throw Refusal("gid: treasure level not reached");
    // A clear of the ball to play moves the road on; a failure sends it back to the first ball.
    if (result.success && ball == next)
        account::Set(c.tx, me, "game_level_tbox", std::min(next + 1, kTreasureBalls + 1));
    if (!result.success) account::Set(c.tx, me, "game_level_tbox", 1);
    engine::Json reply = Ok(engine::Json::object());
    reply["check_update"] = "0";
    c.PublishLevelResult(result, reply);
    return reply;
}

} // namespace

std::int64_t PlayModule::Trophies(std::int64_t score, const std::int64_t (&stars)[3], bool crystal) {
    std::int64_t trophies = 0;
    for (std::int64_t threshold : stars)
        if (score >= threshold) ++trophies;
    if (crystal && trophies == 3) return 4;
    return trophies;
}

LevelRecords PlayModule::Records(Transaction& tx, const std::string& hvUid) {
    LevelRecords records;
    const auto fbRow = tx.QueryOne("SELECT fb_uid FROM accounts WHERE hv_uid = ?", {hvUid});
    const std::string fbUid = fbRow ? fbRow->Text(0) : std::string();
    for (const StoreRow& row : tx.Query("SELECT gid, best_score, star_point FROM level_results WHERE hv_uid = ?"
                                        " ORDER BY gid",
                                        {hvUid})) {
        const std::int64_t gid = row.Int(0);
        while (static_cast<std::int64_t>(records.starPointList.size()) < gid - 1) records.starPointList.push_back(0);
        records.starPointList.push_back(row.Int(2));
        engine::Json own = {{"rank", 1},
                            {"hv_uid", hvUid},
                            {"fb_uid", fbUid},
                            {"best_score", std::to_string(row.Int(1))},
                            {"star_point", row.Int(2)},
                            {"nBestScore", row.Int(1)}};
        records.rankingList.push_back({{"gid", gid}, {"ranking", engine::Json::array({std::move(own)})}});
    }
    return records;
}

void PlayModule::Register(CommandTable& table) {
    // A start answers without "gameInfo": the level is played with its built-in layout.
    table.Change("game_start", [](CommandContext& c) {
        CheckedLevel(c, c.RequireAccount());
        return Ok();
    });
    table.Change("game_start_tbox", [](CommandContext& c) {
        c.RequireAccount();
        c.Int("gid", 1, 10 * kTreasureBalls);
        return Ok();
    });
    table.Change("game_end", GameEnd);
    table.Change("game_end_tbox", GameEndTreasure);
    // An in-level item used: one fewer owned; using one the account does not hold is refused.
    table.Change("item_use", [](CommandContext& c) {
        const std::string& me = c.RequireAccount();
        account::AddItems(c.tx, me, c.Int("iid", 1, 1000), -1);
        return Ok();
    });
    // The server keeps no goals of its own: the level's goals stand.
    table.Read("get_game_collect_data", [](CommandContext& c) -> engine::Json {
        c.RequireAccount();
        return Fail("no server goals for this level");
    });
    // The offline queue's replay: every entry of every list, in order, as if sent one by one
    // (each once per its own request id). An entry that is refused, or that names another
    // account, is skipped so that the rest of the queue is not held up by it.
    table.Change("game_offline_sync", [](CommandContext& c) {
        const std::string& me = c.RequireAccount();
        static constexpr const char* kLists[] = {"game_start", "game_end", "game_start_tbox", "game_end_tbox",
                                                 "item_use"};
        engine::Json applied = engine::Json::object();
        for (const char* name : kLists) {
            const engine::Json& list = c.Value(name);
            if (!list.is_array()) continue;
            int count = 0;
            for (const engine::Json& entry : list) {
                if (!entry.is_object()) continue;
                const auto owner = entry.find("hv_uid");
                if (owner != entry.end() && owner->is_string() && owner->get<std::string>() != me) continue;
                if (c.Nested(name, entry).value("success", false)) ++count;
            }
            applied[name] = count;
        }
        return Ok(std::move(applied));
    });
}

} // namespace gameserver
