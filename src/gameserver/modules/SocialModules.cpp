/*
 * Holds the features between players and a few rewards: an inbox of lives sent and asked for,
 * level and world rankings, a one-time share reward and a mission over the next levels. Messages
 * are rows that Post writes, message_get lists and message_receipt removes. The share reward and
 * the mission each keep one document per account, and their amounts, like the ranking bots, come
 * from the data file read through Social.
 */
#include "gameserver/modules/SocialModules.h"

#include <algorithm>

#include "gameserver/Account.h"

namespace gameserver {

using feature::IntOf;

namespace {

constexpr std::int64_t kLife = 1;
// The two message forms must stay next to each other, as message_send accepts the range from the
// first to the second.
constexpr std::int64_t kLifeSent = 1;
constexpr std::int64_t kLifeAsked = 2;

// One static file object, made on the first call, serves all the modules here, so they work from
// the same settings.
const engine::Json& Social(const CommandContext& context) {
    static feature::DataFile file("social.json");
    return file.Get(context.config);
}

// Writes the message without checking accounts or limits; SendLife and message_send do that before
// calling.
void Post(CommandContext& context, const std::string& from, const std::string& to, std::int64_t form) {
    const auto last = context.tx.QueryOne("SELECT MAX(mid) FROM messages");
    // MAX over an empty table still returns a row, with a null in it, and numbering then starts at
    // 1. A mid therefore identifies a message only while it is in the table.
    const std::int64_t mid = last && !last->IsNull(0) ? last->Int(0) + 1 : 1;
    context.tx.Execute("INSERT INTO messages (mid, to_uid, from_uid, message_type, message_form, sent_at)"
                       " VALUES (?, ?, ?, ?, ?, ?)",
                       {mid, to, from, kLife, form, context.now});
}

// A life from one account to another: one a day to each friend, never to oneself.
void SendLife(CommandContext& context, const std::string& from, const std::string& to) {
    // Throws, so a caller that must carry on after an unknown friend has to test for the account
    // first, as message_receipt and message_send do.
    if (to == from || !account::Exists(context.tx, to)) throw Refusal("no such friend");
    // Start of the current day in seconds, the unit of sent_at: day 2 starts at 172800.
    const std::int64_t dayStart = feature::DayOf(context.now) * 86'400;
    const auto sent = context.tx.QueryOne(
        "SELECT COUNT(*) FROM messages WHERE from_uid = ? AND to_uid = ? AND message_form = ? AND sent_at >= ?",
        {from, to, kLifeSent, dayStart});
    // Returns quietly instead of refusing, so a batch in message_send goes on to the next friend
    // and a repeated send still gets a success.
    if (sent && sent->Int(0) >= IntOf(Social(context), "lives_per_friend_per_day", 1)) return; // sent today already
    Post(context, from, to, kLifeSent);
}

// The social-network ids a request's result names: a JSON object with "to" (a list or a
// comma-separated text), a list, or a comma-separated text.
std::vector<std::string> Recipients(const std::string& text) {
    std::vector<std::string> ids;
    const auto split = [&ids](const std::string& list) {
        std::size_t start = 0;
        // For a missing comma the position is held at the text's length, so the last part is taken
        // as well and start then passes the end. "12, 34" gives "12" and, with the space removed,
        // "34".
        while (start <= list.size()) {
            const std::size_t comma = std::min(list.find(',', start), list.size());
            std::string id = list.substr(start, comma - start);
            id.erase(std::remove(id.begin(), id.end(), ' '), id.end());
            // Empty parts, as from a doubled or trailing comma, and ids longer than 64 characters
            // are dropped without failing the request.
            if (!id.empty() && id.size() <= 64) ids.push_back(id);
            start = comma + 1;
        }
    };
    // Text that is not JSON, such as "12,34", is kept as a plain string and split like the others.
    engine::JsonResult<engine::Json> parsed = engine::ParseJson(text, engine::JsonBudget::ForBytes(64 * 1024));
    engine::Json value = parsed.ok() ? parsed.value() : engine::Json(text);
    if (value.is_object() && value.contains("to")) value = value["to"];
    if (value.is_string()) split(value.get<std::string>());
    // Each text in a list is split too, so an entry may itself hold several ids; entries that are
    // not text are skipped.
    if (value.is_array())
        for (const engine::Json& id : value)
            if (id.is_string()) split(id.get<std::string>());
    // Bounds the lookups and messages that a single request can cause.
    if (ids.size() > 50) ids.resize(50);
    return ids;
}

} // namespace

// ---- messages ----

void MessageModule::Register(CommandTable& table) {
    table.Read("message_get", [](CommandContext& c) {
        // The left join keeps a message whose sender has no account row. The oldest 100 are sent,
        // so later ones appear as earlier ones are taken.
        const auto rows = c.tx.Query("SELECT m.mid, m.message_type, m.message_form, a.public_id, a.fb_uid, a.name,"
                                     " m.sent_at FROM messages m LEFT JOIN accounts a ON a.hv_uid = m.from_uid"
                                     " WHERE m.to_uid = ? ORDER BY m.mid LIMIT 100",
                                     {c.RequireAccount()});
        engine::Json list = engine::Json::array();
        for (const StoreRow& row : rows)
            list.push_back({{"mid", row.Int(0)},
                            {"message_type", row.Int(1)},
                            {"message_form", row.Int(2)},
                            {"sender", row.Text(3)},
                            {"fb_uid", row.Text(4)},
                            {"name", row.Text(5)},
                            {"fname", row.Text(5)},
                            {"sender_cid", ""},
                            {"sender_c_name", ""},
                            {"sender_c_emblem", ""},
                            {"reg_date", std::to_string(row.Int(6))}});
        return Ok(std::move(list));
    });

    // A message of one's own inbox taken: a life accepted, or a friend's request answered with a life.
    table.Change("message_receipt", [](CommandContext& c) {
        const std::string& me = c.RequireAccount();
        const std::int64_t mid = c.Int("mid", 1, 0x7fffffffffffLL);
        // The recipient is part of the condition, so a message in somebody else's inbox gets the
        // same answer as one that does not exist.
        const auto row =
            c.tx.QueryOne("SELECT from_uid, message_form FROM messages WHERE mid = ? AND to_uid = ?", {mid, me});
        if (!row) throw Refusal("no such message");
        // Removing the message is all that accepting a life does here. It also means that a second
        // receipt of the same mid is refused and cannot send another life.
        c.tx.Execute("DELETE FROM messages WHERE mid = ?", {mid});
        // The sender's account is tested first because SendLife would refuse an unknown one, and
        // the receipt would fail with it.
        if (row->Int(1) == kLifeAsked && account::Exists(c.tx, row->Text(0))) SendLife(c, me, row->Text(0));
        return Ok(engine::Json::object());
    });

    // The friend by the public id the rankings and the inbox show (or, from an older reply, the hv_uid).
    table.Change("social_life", [](CommandContext& c) {
        const std::string to = c.Text("to", 64);
        // A text that matches no public id is passed on as an hv_uid, and SendLife refuses it if
        // there is no such account.
        SendLife(c, c.RequireAccount(), account::ByPublicId(c.tx, to).value_or(to));
        return Ok(engine::Json::object());
    });

    // The social network's requests: lives sent or asked for, to the accounts linked to those profiles.
    table.Change("message_send", [](CommandContext& c) {
        const std::string& me = c.RequireAccount();
        const std::int64_t form = c.Int("message_form", kLifeSent, kLifeAsked);
        // Profiles without an account and the sender's own are passed over, so one unknown friend
        // does not spoil the request for the others.
        for (const std::string& profile : Recipients(c.Text("recvURL", 64 * 1024)))
            if (const std::optional<std::string> friendId = account::ByProfile(c.tx, profile);
                friendId && *friendId != me) {
                // Lives go through SendLife and its daily limit; requests are posted directly in
                // their own form.
                if (form == kLifeSent)
                    SendLife(c, me, *friendId);
                else
                    Post(c, me, *friendId, kLifeAsked);
            }
        return Ok(engine::Json::object());
    });

    // Invitations go through the social network; the server only acknowledges them.
    table.Change("message_invite", [](CommandContext& c) {
        c.RequireAccount();
        return Ok(engine::Json::object());
    });
}

// ---- rankings ----

namespace {

// The best scores of one level among the server's accounts, best first.
void AddLevelRanking(CommandTable& table) {
    table.Read("game_level_rank", [](CommandContext& c) {
        const std::int64_t gid = c.Int("gid", 1, 100'000);
        engine::Json rows = engine::Json::array();
        // Ranks follow the row order, so two equal scores get different ranks. Accounts that
        // played the level without clearing it are left out by the query.
        int rank = 0;
        for (const StoreRow& row :
             c.tx.Query("SELECT r.hv_uid, a.fb_uid, r.best_score, r.star_point, a.public_id FROM level_results r"
                        " JOIN accounts a ON a.hv_uid = r.hv_uid WHERE r.gid = ? AND r.clears > 0"
                        " ORDER BY r.best_score DESC LIMIT 20",
                        {gid}))
            rows.push_back({{"rank", ++rank},
                            {"hv_uid", account::IdSeenBy(c.accountId(), row.Text(0), row.Text(4))},
                            {"fb_uid", row.Text(1)},
                            {"best_score", std::to_string(row.Int(2))},
                            {"star_point", row.Int(3)}});
        return engine::Json{{"success", true}, {"gid", gid}, {"result", {{"ranking", std::move(rows)}}}};
    });
}

} // namespace

void RankingModule::Register(CommandTable& table) {
    AddLevelRanking(table);
    table.Read("get_world_rank", [](CommandContext& c) {
        const std::string key = c.Text("rank_key", 64);
        // The column name is joined into the SQL text below, so it must come from this fixed list
        // and not from the request; the key itself does not enter the query.
        const char* column = key == "world_rank_game_level"       ? "game_level"
                             : key == "world_rank_gold_trophy"    ? "gold_star_point"
                             : key == "world_rank_crystal_trophy" ? "crystal_star_point"
                                                                  : nullptr;
        const char* botColumn = key == "world_rank_game_level"    ? "game_level"
                                : key == "world_rank_gold_trophy" ? "gold"
                                                                  : "crystal";
        // Has to come before the queries, since an unknown key leaves the column null. The bot
        // column falls back to "crystal" in that case, but is not used.
        if (!column) throw Refusal("rank_key: unknown ranking");
        struct Row {
            std::string key;
            std::int64_t score;
        };
        std::vector<Row> rows;
        // A hundred accounts are enough, because bots can only push accounts down the list. The
        // id, profile and name are joined with "|" into one key for the reply.
        for (const StoreRow& row : c.tx.Query(std::string("SELECT hv_uid, fb_uid, name, ") + column +
                                              ", public_id FROM accounts ORDER BY " + column + " DESC LIMIT 100"))
            rows.push_back(
                {account::IdSeenBy(c.accountId(), row.Text(0), row.Text(4)) + "|" + row.Text(1) + "|" + row.Text(2),
                 row.Int(3)});
        // The running number keeps the keys of bots with equal names apart, since each key can
        // stand once in the reply's object.
        int bot = 0;
        for (const engine::Json& entry : Social(c).value("ranking_bots", engine::Json::array()))
            rows.push_back(
                {"bot-" + std::to_string(++bot) + "||" + feature::TextOf(entry, "name"), IntOf(entry, botColumn)});
        // The stable sort keeps accounts ahead of bots on equal scores, because the accounts were
        // added first.
        std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.score > b.score; });
        if (rows.size() > 100) rows.resize(100);
        engine::Json top = engine::Json::object();
        for (const Row& row : rows) top[row.key] = std::to_string(row.score);
        std::int64_t mine = 0;
        if (!c.accountId().empty()) {
            // The caller's rank is one more than the number of accounts and bots with a strictly
            // higher score, so equals share a rank. With a score of 40 against accounts at 50 and
            // 45 and a bot at 60, it is 2 + 1 + 1 = 4.
            const std::int64_t score = account::Get(c.tx, c.accountId(), column);
            const auto above =
                c.tx.QueryOne(std::string("SELECT COUNT(*) FROM accounts WHERE ") + column + " > ?", {score});
            mine = (above ? above->Int(0) : 0) + 1;
            for (const engine::Json& entry : Social(c).value("ranking_bots", engine::Json::array()))
                if (IntOf(entry, botColumn) > score) ++mine;
        }
        // A rank of 0 means that the request had no account, and every place beyond 1000 is sent
        // as 1001.
        return engine::Json{{"success", true},
                            {"result", engine::Json::object()},
                            {"rank_top_100", std::move(top)},
                            {"rank_my", std::min<std::int64_t>(mine, 1001)}};
    });
}

// ---- share ----

void ShareModule::Register(CommandTable& table) {
    table.OnGameInit([this](CommandContext& c, engine::Json& result) { AddToGameInit(c, result); });
    table.Change("set_claim_hwshare", [](CommandContext& c) {
        const std::string& me = c.RequireAccount();
        // The document's presence is the mark of the claim, whatever it holds. The refusal carries
        // its own reply so that the client gets status code 1.
        if (!feature::LoadDocument(c.tx, "share_claims", me).empty())
            throw Refusal("claimed already", {{"success", false}, {"status_code", 1}});
        // Must store something that is not empty, because an empty document reads as not yet
        // claimed.
        feature::SaveDocument(c.tx, "share_claims", me, {{"claimed_at", c.now}});
        account::AddCoins(c.tx, me, IntOf(Social(c), "share_coins", 30));
        return engine::Json{{"success", true}, {"status_code", 0}};
    });
}

void ShareModule::AddToGameInit(CommandContext& context, engine::Json& result) {
    if (context.accountId().empty()) return;
    // Reads the same document as the claim does, so the client's flag and the server's refusal
    // agree.
    result["receiveHWShareReward"] =
        feature::LoadDocument(context.tx, "share_claims", context.accountId()).empty() ? 0 : 1;
    // The amount shown comes from the same setting, with the same default, as the amount paid.
    feature::AddOption(result, "share_function_coin_reward", std::to_string(IntOf(Social(context), "share_coins", 30)));
}

// ---- daily mission ----

namespace {

// Gives "13,14,15" for three levels and an empty text for none. The entries must be numbers, as
// the conversion throws on other types.
std::string Joined(const engine::Json& ids) {
    std::string text;
    for (const engine::Json& id : ids) text += (text.empty() ? "" : ",") + std::to_string(id.get<std::int64_t>());
    return text;
}

} // namespace

void DailyMissionModule::Register(CommandTable& table) {
    table.Read("get_mirel_happiness", [](CommandContext& c) {
        const engine::Json mission = Social(c).value("mission", engine::Json::object());
        const engine::Json state = feature::LoadDocument(c.tx, "daily_missions", c.RequireAccount());
        // An expired mission stays stored but is reported as empty. The lists are read only while
        // one runs, since the document of a player who never started one does not have them.
        const bool running = IntOf(state, "until") > c.now;
        return engine::Json{{"success", true},
                            {"result", engine::Json::object()},
                            {"happinessInfo",
                             {{"code", 200},
                              {"happinessGids", running ? Joined(state["gids"]) : ""},
                              {"happinessRewardedGids", running ? Joined(state["rewarded"]) : ""},
                              {"happinessRemainTime", running ? IntOf(state, "until") - c.now : 0},
                              {"happinessRewardInfo", mission.value("rewards", engine::Json::array())}}}};
    });
    // A mission of the levels after the one reached, for a day: a gift is the player's on
    // reaching its level, so none is due at the start.
    table.Change("set_mirel_happiness_start", [](CommandContext& c) {
        const std::string& me = c.RequireAccount();
        const engine::Json mission = Social(c).value("mission", engine::Json::object());
        const std::int64_t level = account::Get(c.tx, me, "game_level");
        engine::Json gids = engine::Json::array();
        // With level 12 reached and 3 levels, the mission covers 13, 14 and 15.
        for (std::int64_t step = 1; step <= IntOf(mission, "levels", 3); ++step) gids.push_back(level + step);
        // Replaces whatever mission was saved, along with its list of gifts taken.
        feature::SaveDocument(c.tx, "daily_missions", me,
                              {{"gids", gids},
                               {"rewarded", engine::Json::array()},
                               {"until", c.now + IntOf(mission, "seconds", 86'400)}});
        return engine::Json{{"success", true}, {"result", engine::Json::object()}, {"happinessGids", Joined(gids)}};
    });
    // The next gift, once its level is reached.
    table.Change("set_mirel_happiness_reward", [](CommandContext& c) {
        const std::string& me = c.RequireAccount();
        engine::Json state = feature::LoadDocument(c.tx, "daily_missions", me);
        if (IntOf(state, "until") <= c.now) throw Refusal("no mission", {{"success", false}, {"code", 404}});
        // Gifts are taken in order, so the number taken is also the index of the next one. With
        // levels 13, 14, 15 and 13 rewarded, it is 1, and level 14 must be reached.
        const std::size_t done = state["rewarded"].size();
        // Also guards the index below, which would otherwise run past the end of the level list.
        if (done >= state["gids"].size()) throw Refusal("every gift taken", {{"success", false}, {"code", 409}});
        const std::int64_t gid = state["gids"][done].get<std::int64_t>();
        if (account::Get(c.tx, me, "game_level") < gid)
            throw Refusal("the level is not reached", {{"success", false}, {"code", 403}});
        const engine::Json rewards =
            Social(c).value("mission", engine::Json::object()).value("rewards", engine::Json::array());
        // The mission's levels and the reward list are set separately in the data; a step past the
        // end of the rewards is marked as taken without a grant.
        if (done < rewards.size())
            for (int slot = 1; slot <= 5; ++slot)
                feature::GrantItem(c.tx, me, IntOf(rewards[done], "reward_" + std::to_string(slot)),
                                   IntOf(rewards[done], "reward_" + std::to_string(slot) + "_num"));
        // Moves the mission on to its next level; saved with the grant, so a repeated request asks
        // for the following gift and not this one again.
        state["rewarded"].push_back(gid);
        feature::SaveDocument(c.tx, "daily_missions", me, state);
        return engine::Json{{"success", true}, {"result", engine::Json::object()}, {"code", 200}};
    });
}

} // namespace gameserver
