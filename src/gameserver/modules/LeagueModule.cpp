/*
 * A player goes through one league at a time: league_check tells whether one can be joined,
 * league_join adds a row to league_members, frontier level results add honour points to the
 * account, and league_check_reward pays out, closes the row and stores the next tier. The first
 * league is a private one that ends at a level; later ones run for a calendar week in groups
 * shared with other players. Rivals that fill a ranking are computed from seeds at each call and
 * never stored. The points live on the account while a league is open and are copied to its row
 * when it closes.
 */
#include "gameserver/modules/LeagueModule.h"

#include <algorithm>

#include "gameserver/Account.h"

namespace gameserver {

using feature::IntOf;

namespace {

constexpr std::int64_t kBeginner = 0;
// The beginner league belongs to no calendar week, so its rows carry this mark, which Ended and
// Ranking use to tell it apart.
constexpr std::int64_t kBeginnerWeek = -1;
constexpr std::int64_t kTopTier = 4;
constexpr std::int64_t kDay = 86'400;

// A stable spread of numbers for the bots: the same league always shows the same bots.
std::uint64_t Mix(std::uint64_t value) {
    // Unsigned arithmetic wraps, so any seed has a defined result. Changing a step here would
    // change the points and names of bots in leagues that are still running.
    value += 0x9e3779b97f4a7c15ULL;
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
    return value ^ (value >> 31);
}

// Both ends are included: 80 to 900 has 821 possible values. An empty or reversed range gives min,
// which also keeps the divisor above zero.
std::int64_t Spread(std::uint64_t seed, std::int64_t min, std::int64_t max) {
    if (max <= min) return min;
    return min + static_cast<std::int64_t>(Mix(seed) % static_cast<std::uint64_t>(max - min + 1));
}

constexpr const char* kColumns = "week, tier, group_no, joined_at, join_level, end_level, rewarded";

// Takes the columns by position, so it has to follow the order in kColumns.
LeagueModule::Membership Read(const StoreRow& row) {
    return {row.Int(0), row.Int(1), row.Int(2), row.Int(3), row.Int(4), row.Int(5), row.Int(6) != 0};
}

// The first matching row counts. A row without clear_type reads as -1 and so cannot pass for type
// 0, the failed level.
std::int64_t HonorOf(const engine::Json& data, std::int64_t clearType) {
    const auto rows = data.find("leagueHonorPointInfo");
    if (rows == data.end() || !rows->is_array()) return 0;
    for (const engine::Json& row : *rows)
        if (IntOf(row, "clear_type", -1) == clearType) return IntOf(row, "honor_point");
    return 0;
}

} // namespace

std::int64_t LeagueModule::WeekOf(const CommandContext& context, std::int64_t time) const {
    const engine::Json& data = data_.Get(context.config);
    const std::int64_t first = feature::ParseDate(feature::TextOf(data, "first_week")).value_or(0);
    const std::int64_t length = std::max<std::int64_t>(1, IntOf(data, "week_days", 7)) * kDay;
    // Division in C++ rounds toward zero, so times before first_week are rounded down by hand: one
    // second before it is week -1, not week 0. At seven days a week, day 6 is still week 0 and day
    // 7 starts week 1.
    return time >= first ? (time - first) / length : -((first - time + length - 1) / length);
}

// The inverse of WeekOf, so both must use the same start and length. The end of a week is asked
// for as the start of week + 1.
std::int64_t LeagueModule::WeekStart(const CommandContext& context, std::int64_t week) const {
    const engine::Json& data = data_.Get(context.config);
    const std::int64_t first = feature::ParseDate(feature::TextOf(data, "first_week")).value_or(0);
    return first + week * std::max<std::int64_t>(1, IntOf(data, "week_days", 7)) * kDay;
}

// The newest joining time decides and the week only breaks a tie, since the beginner row's week
// says nothing about when it was played. None means the player never joined.
std::optional<LeagueModule::Membership> LeagueModule::Latest(CommandContext& context, const std::string& hvUid) const {
    const auto row = context.tx.QueryOne(std::string("SELECT ") + kColumns +
                                             " FROM league_members WHERE hv_uid = ? ORDER BY joined_at DESC, week DESC",
                                         {hvUid});
    if (!row) return std::nullopt;
    return Read(*row);
}

// A beginner league ends by progress alone, however long that takes; a weekly one ends the moment
// the following week starts.
bool LeagueModule::Ended(CommandContext& context, const std::string& hvUid, const Membership& league) const {
    if (league.week == kBeginnerWeek) return account::Get(context.tx, hvUid, "game_level") >= league.endLevel;
    return context.now >= WeekStart(context, league.week + 1);
}

engine::Json LeagueModule::Ranking(CommandContext& context, const std::string& hvUid, const Membership& league) const {
    const engine::Json& data = data_.Get(context.config);
    struct Row {
        std::string hvUid, fbUid, name;
        std::int64_t points = 0;
        std::string publicId = hvUid; // the bots' made-up ids are their public ones
    };
    std::vector<Row> rows;
    // All beginners share one week, tier and group, so the last condition leaves just the player's
    // own row there. Members who have taken their reward are shown with final_points, because
    // their account's points were reset and may already count for another league.
    const auto members = context.tx.Query(
        "SELECT m.hv_uid, a.fb_uid, a.name, m.rewarded, m.final_points, a.league_honor_point, a.public_id"
        " FROM league_members m"
        " JOIN accounts a ON a.hv_uid = m.hv_uid WHERE m.week = ? AND m.tier = ? AND m.group_no = ?"
        " AND (m.week <> ? OR m.hv_uid = ?) ORDER BY m.joined_at",
        {league.week, league.tier, league.group, kBeginnerWeek, hvUid});
    for (const StoreRow& member : members)
        rows.push_back({member.Text(0), member.Text(1).empty() ? "0" : member.Text(1), member.Text(2),
                        member.Int(3) ? member.Int(4) : member.Int(5), member.Text(6)});

    if (league.week == kBeginnerWeek) {
        // The rivals' points follow the levels the player has cleared since joining.
        const std::int64_t reached = std::min(account::Get(context.tx, hvUid, "game_level"), league.endLevel);
        // Levels past endLevel add nothing, so the rivals stand still once the league has ended.
        // Joined at 20 and now at 24, a rival with a rate of 50 has 4 * 50 = 200 points. The rate
        // is seeded by joining time and rival number, so it is the same at each call.
        const std::int64_t levels = std::max<std::int64_t>(0, reached - league.joinLevel);
        const engine::Json perLevel = data.value("beginner_points_per_level", engine::Json::object());
        const std::int64_t rivals = IntOf(data, "beginner_rivals", 9);
        for (std::int64_t rival = 1; rival <= rivals; ++rival)
            rows.push_back({std::to_string(-rival), "0", "",
                            levels * Spread(static_cast<std::uint64_t>(league.joinedAt * 16 + rival),
                                            IntOf(perLevel, "min", 20), IntOf(perLevel, "max", 90))});
    } else {
        const engine::Json range = data.value("bot_points", engine::Json::object());
        const std::int64_t start = WeekStart(context, league.week);
        const std::int64_t length = std::max<std::int64_t>(1, WeekStart(context, league.week + 1) - start);
        // Held to the week's length, so an ended league that still waits for its reward shows the
        // bots' final points.
        const std::int64_t elapsed = std::clamp<std::int64_t>(context.now - start, 0, length);
        const std::int64_t size = std::max<std::int64_t>(1, IntOf(data, "group_size", 20));
        const engine::Json names = data.value("bots", engine::Json::array());
        // Built from week, tier and group alone, so all members of a group meet the same bots.
        const std::uint64_t seed =
            Mix(static_cast<std::uint64_t>(league.week * 1'000'003 + league.tier * 1'009 + league.group));
        // Bots only fill the places players leave: 3 members in a group of 20 get 17 bots.
        // Numbering starts at 0, so another player joining removes the last bot and leaves the
        // others as they were.
        for (std::int64_t bot = 0; static_cast<std::int64_t>(rows.size()) < size; ++bot) {
            const std::uint64_t botSeed = seed + static_cast<std::uint64_t>(bot);
            // The range grows with the tier: at tier 2 the default 80 to 900 becomes 240 to 2700.
            const std::int64_t target =
                Spread(botSeed, IntOf(range, "min", 80), IntOf(range, "max", 900)) * (league.tier + 1);
            std::string name = "Bot";
            if (names.is_array() && !names.empty()) {
                const engine::Json& picked = names[static_cast<std::size_t>(Mix(botSeed) % names.size())];
                if (picked.is_string()) name = picked.get<std::string>();
            }
            // Bots climb evenly through the week: a target of 500 shows 250 at half time. The
            // product comes first, since elapsed / length alone would be 0 until the week is over.
            rows.push_back({"bot-" + std::to_string(league.week) + "-" + std::to_string(league.tier) + "-" +
                                std::to_string(league.group) + "-" + std::to_string(bot),
                            "0", std::move(name), target * elapsed / length});
        }
    }
    // Equal points keep the order of insertion, which puts players before bots and earlier members
    // before later ones.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.points > b.points; });
    engine::Json list = engine::Json::array();
    int rank = 0;
    // league_check_reward finds the player by comparing this id with the account's own, so the
    // reader's row has to carry the real hv_uid.
    for (const Row& row : rows)
        list.push_back({{"hv_uid", account::IdSeenBy(hvUid, row.hvUid, row.publicId)},
                        {"fb_uid", row.fbUid},
                        {"honor_point", row.points},
                        {"fb_name", row.name},
                        {"rank", ++rank}});
    return list;
}

// The replies double as the state that league_join acts on: "no league", "league running", an
// ended league (no message, join_available "N") or free to join ("Y"). Changing a message or flag
// here changes what joining does.
engine::Json LeagueModule::CheckReply(CommandContext& context, const std::string& hvUid) const {
    const engine::Json& data = data_.Get(context.config);
    engine::Json item = Ok(engine::Json::object());
    const std::int64_t level = account::Get(context.tx, hvUid, "game_level");
    if (level < std::max<std::int64_t>(16, IntOf(data, "start_level", 16)) || !data.contains("leagueRewardInfo")) {
        item["message"] = "no league";
        return item;
    }
    const std::optional<Membership> latest = Latest(context, hvUid);
    const std::int64_t week = WeekOf(context, context.now);
    const auto maxTier = context.tx.QueryOne("SELECT MAX(tier) FROM league_members WHERE hv_uid = ?", {hvUid});
    item["gap_time"] = IntOf(data, "gap_time", 600);
    // MAX over no rows still returns a row holding NULL, so the row and its value are both tested.
    item["max_league_type"] = maxTier && !maxTier->IsNull(0) ? maxTier->Int(0) : 0;
    item["league_end_time"] = WeekStart(context, week + 1);
    if (latest && !latest->rewarded) {
        item["join_league_type"] = latest->tier;
        if (latest->week != kBeginnerWeek) item["league_end_time"] = WeekStart(context, latest->week + 1);
        if (latest->tier == kBeginner) item["league_end_level"] = latest->endLevel;
        item["league_available"] = "Y";
        item["join_available"] = "N";
        if (!Ended(context, hvUid, *latest)) item["message"] = "league running";
        return item; // an ended league waits for its reward before the next one
    }
    // The tier was stored by league_check_reward; an account that has finished no league starts as
    // a beginner.
    item["join_league_type"] = IntOf(feature::LoadDocument(context.tx, "league_accounts", hvUid), "next", kBeginner);
    item["league_available"] = "Y";
    item["join_available"] = "Y";
    return item;
}

void LeagueModule::Register(CommandTable& table) {
    table.OnGameInit([this](CommandContext& c, engine::Json& result) { AddToGameInit(c, result); });
    table.OnLevelResult(
        [this](CommandContext& c, const LevelResult& result, engine::Json&) { CountLevelResult(c, result); });
    table.Read("league_check", [this](CommandContext& c) { return CheckReply(c, c.RequireAccount()); });

    table.Change("league_join", [this](CommandContext& c) {
        const std::string& me = c.RequireAccount();
        const engine::Json check = CheckReply(c, me);
        if (check.contains("message") || check.value("join_available", "") != "Y") {
            engine::Json item = Ok(engine::Json::object());
            if (check.value("message", "") == "no league") item["message"] = "no league";
            // Joining again while the league runs answers 1 and adds no row. An ended league whose
            // reward is still open answers 0.
            item["result"] = check.value("message", "") == "league running" ? 1 : 0; // joined already: the same
            return item;
        }
        const engine::Json& data = data_.Get(c.config);
        const std::int64_t tier = IntOf(check, "join_league_type");
        const std::int64_t level = account::Get(c.tx, me, "game_level");
        const std::int64_t week = tier == kBeginner ? kBeginnerWeek : WeekOf(c, c.now);
        std::int64_t group = 0, endLevel = 0;
        if (tier == kBeginner) {
            // The goal lies at least five levels above the lowest starting level. With the
            // defaults, joining at 16 gives max(26, 21) = 26; the floor matters when
            // beginner_levels is small.
            const std::int64_t earliest = std::max<std::int64_t>(16, IntOf(data, "start_level", 16)) + 5;
            endLevel = std::max(level + IntOf(data, "beginner_levels", 10), earliest);
        } else {
            // Groups fill in order of joining: with a size of 20, members 0 to 19 already present
            // give group 0 and the 20th gives group 1. Beginners stay in group 0.
            const auto count =
                c.tx.QueryOne("SELECT COUNT(*) FROM league_members WHERE week = ? AND tier = ?", {week, tier});
            group = (count ? count->Int(0) : 0) / std::max<std::int64_t>(1, IntOf(data, "group_size", 20));
        }
        c.tx.Execute("INSERT INTO league_members (hv_uid, week, tier, group_no, joined_at, join_level, end_level)"
                     " VALUES (?, ?, ?, ?, ?, ?, ?)",
                     {me, week, tier, group, c.now, level, endLevel});
        account::Set(c.tx, me, "league_honor_point", 0); // every league starts from nothing
        return engine::Json{{"success", true}, {"result", 1}};
    });

    table.Read("league_rank", [this](CommandContext& c) {
        const std::string& me = c.RequireAccount();
        const std::optional<Membership> latest = Latest(c, me);
        engine::Json item = Ok(engine::Json::array());
        if (!latest || latest->rewarded) {
            item["message"] = "not in a league";
            return item;
        }
        item["result"] = Ranking(c, me, *latest);
        item["league_type"] = latest->tier;
        return item;
    });

    table.Change("league_check_reward", [this](CommandContext& c) {
        const std::string& me = c.RequireAccount();
        const engine::Json& data = data_.Get(c.config);
        const std::optional<Membership> latest = Latest(c, me);
        engine::Json item = Ok(engine::Json::object());
        // An open row whose league still runs gets "no reward", as does an account without any
        // league.
        if (!latest || latest->rewarded || !Ended(c, me, *latest)) {
            item["message"] = latest && latest->rewarded ? "already received reward" : "no reward";
            return item;
        }
        // The ranking has to be taken before the row is closed and the account's points are
        // cleared below, as it reads both.
        const engine::Json rows = Ranking(c, me, *latest);
        // Last place and no points, should the player's row not be found.
        std::int64_t rank = static_cast<std::int64_t>(rows.size());
        std::int64_t points = 0;
        for (const engine::Json& row : rows)
            if (row["hv_uid"] == me) rank = IntOf(row, "rank"), points = IntOf(row, "honor_point");
        // These only report what was granted: the first coin slot and the first other one. Two
        // coin slots of 100 and 50 show 100 as coins and the 50 as an extra of type 9; both are
        // still granted.
        std::int64_t coins = 0, extraType = 0, extraNum = 0;
        for (const engine::Json& reward : data.value("leagueRewardInfo", engine::Json::array())) {
            if (IntOf(reward, "league_type", -2) != latest->tier || IntOf(reward, "rank") != rank) continue;
            for (const char* slot : {"reward_1", "reward_2"}) {
                const std::int64_t id = IntOf(reward, slot);
                const std::int64_t amount = IntOf(reward, std::string(slot) + "_num");
                if (id == 9 && coins == 0)
                    coins = amount;
                else if (id != 0 && extraType == 0)
                    extraType = id, extraNum = amount;
                feature::GrantReward(c.tx, me, id, amount);
            }
            break;
        }
        // Beginners move up whatever their rank. For other tiers the rank is looked up in ranges
        // with both ends included, and a rank in no range keeps the tier.
        std::int64_t upOrDown = latest->tier == kBeginner ? 1 : 0;
        for (const engine::Json& row : data.value("leagueResultInfo", engine::Json::array()))
            if (latest->tier != kBeginner && IntOf(row, "league_type", -2) == latest->tier &&
                IntOf(row, "rank_s") <= rank && rank <= IntOf(row, "rank_e"))
                upOrDown = IntOf(row, "league_result");
        // Tier 4 with a step up stays at 4 and tier 1 with a step down stays at 1, so nobody
        // returns to the beginner league.
        const std::int64_t next = std::clamp<std::int64_t>(latest->tier + upOrDown, 1, kTopTier);
        // Saving the points here keeps the group's ranking intact for the others after the
        // account's points are cleared.
        c.tx.Execute("UPDATE league_members SET rewarded = 1, final_points = ? WHERE hv_uid = ? AND week = ?",
                     {points, me, latest->week});
        feature::SaveDocument(c.tx, "league_accounts", me, {{"next", next}});
        account::Set(c.tx, me, "league_honor_point", 0);
        // A weekly league ends with its week even if the reward is fetched later. The days spent
        // are rounded up, so two and a half days count as 3.
        const std::int64_t end = latest->week == kBeginnerWeek ? c.now : WeekStart(c, latest->week + 1);
        item["league_rank"] = rank;
        item["reward_value"] = coins;
        item["extra_reward_type"] = extraType;
        item["extra_reward_value"] = extraNum;
        item["at_honor_point"] = points;
        item["league_result"] = upOrDown;
        item["league_before_type"] = latest->tier;
        item["league_after_type"] = next;
        item["at_level"] = std::to_string(latest->joinLevel);
        item["league_day_spent"] =
            std::to_string(std::max<std::int64_t>(1, (end - latest->joinedAt + kDay - 1) / kDay));
        item["notice_term_reduce"] = "N";
        return item;
    });
}

void LeagueModule::AddToGameInit(CommandContext& context, engine::Json& result) {
    const engine::Json& data = data_.Get(context.config);
    if (!data.contains("leagueRewardInfo")) return;
    // -1 stands for no open league, because 0 is already the beginner tier.
    std::int64_t joined = -1;
    if (!context.accountId().empty())
        if (const std::optional<Membership> latest = Latest(context, context.accountId()); latest && !latest->rewarded)
            joined = latest->tier;
    result["leagueInfo"] = {{"join_league", joined}};
    for (const char* table : {"leagueHonorPointInfo", "leagueRewardInfo", "leagueResultInfo"})
        result[table] = data.value(table, engine::Json::array());
}

// Points are added whether or not a league is open; those earned before joining are dropped when
// league_join sets the account's points to 0.
void LeagueModule::CountLevelResult(CommandContext& context, const LevelResult& result) {
    if (result.treasure || context.accountId().empty() || !result.frontier) return;
    const engine::Json& data = data_.Get(context.config);
    // The same lower limit as in CheckReply, here applied to the level played instead of the level
    // reached.
    const std::int64_t threshold = std::max<std::int64_t>(16, IntOf(data, "start_level", 16));
    if (result.gid < threshold || !data.contains("leagueHonorPointInfo")) return;
    // A frontier clear earns the points of every trophy it reaches; a frontier fail the consolation.
    std::int64_t points = 0;
    // With 10, 20 and 30 points for types 1 to 3, a clear with three trophies earns 60, not just
    // the 30 of the highest. A successful clear without trophies earns nothing.
    if (!result.success)
        points = HonorOf(data, 0);
    else
        for (std::int64_t type = 1; type <= std::clamp<std::int64_t>(result.trophies, 0, 4); ++type)
            points += HonorOf(data, type);
    feature::AddMedals(context.tx, context.accountId(), points);
}

} // namespace gameserver
