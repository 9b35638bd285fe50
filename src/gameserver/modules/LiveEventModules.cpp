/*
 * Decides which scheduled offers an account sees at game start and pays out their rewards. Each
 * module reads its rules from its own data file, hooks into game init to add its part of the saved
 * state, and most also register commands. For the scheduled offers RunFor is the common gate, and
 * it yields the run's index and remaining time. What an account has seen or claimed is kept in one
 * stored document per feature. The treasure and targeted offer documents carry the run index, so a
 * new run starts them afresh, while notice claims and the welcome-back state carry none.
 */
#include "gameserver/modules/LiveEventModules.h"

#include <algorithm>

#include "gameserver/Account.h"

namespace gameserver {

using feature::IntOf;

namespace {

// Seconds in a day, matching the seconds of context.now.
constexpr std::int64_t kDay = 86'400;

// The run of a scheduled feature for this account: none before its level or outside its dates.
std::optional<feature::Window> RunFor(CommandContext& context, const engine::Json& data, const engine::Json& schedule) {
    // Game init can run without an account, so this comes before the level lookup, which needs an
    // account id.
    if (context.accountId().empty()) return std::nullopt;
    const std::optional<feature::Window> window = feature::RunningAt(schedule, context.now);
    // The level is read from the same object as the rest of the rules. Notices pass their own row
    // as data, so each notice can have its own start_level; without one, level 1 is enough.
    if (!window || account::Get(context.tx, context.accountId(), "game_level") < IntOf(data, "start_level", 1))
        return std::nullopt;
    return window;
}

// Pays the pairs reward_1 and reward_1_num up to the given slot count. Slots are handed on
// unfiltered, so an empty one is left to GrantReward.
void GrantSlots(CommandContext& context, const engine::Json& row, int slots) {
    for (int slot = 1; slot <= slots; ++slot) {
        const std::string key = "reward_" + std::to_string(slot);
        feature::GrantReward(context.tx, context.accountId(), IntOf(row, key), IntOf(row, key + "_num"));
    }
}

} // namespace

// ---- treasure ----

engine::Json TreasureModule::Records(CommandContext& context) {
    // This can write as well as read: the first call in a new run moves the account back to the
    // first ball. Until that call, game_level_tbox still holds the progress of the run before.
    const engine::Json& data = data_.Get(context.config);
    const std::optional<feature::Window> run = RunFor(context, data, data.value("schedule", engine::Json()));
    if (!run) return nullptr;
    // A new run starts every account on its first ball.
    engine::Json seen = feature::LoadDocument(context.tx, "treasure_runs", context.accountId());
    // An account with no document reads as run -1, so its first visit during run 0 is also treated
    // as a new run.
    if (IntOf(seen, "run", -1) != run->index) {
        account::Set(context.tx, context.accountId(), "game_level_tbox", 1);
        feature::SaveDocument(context.tx, "treasure_runs", context.accountId(), {{"run", run->index}});
    }
    // The run index counts from 0 while tboxID is one higher, so run 0 is sent as 1.
    return {{"tboxGameRankList", data.value("tboxGameRankList", engine::Json::array())},
            {"subTboxGameList", data.value("subTboxGameList", engine::Json::array())},
            {"tboxRewardList", data.value("tboxRewardList", engine::Json::array())},
            {"tboxRemainTime", run->Remaining(context.now)},
            {"tboxID", run->index + 1}};
}

void TreasureModule::OpenBox(CommandContext& context, const LevelResult& result, engine::Json& reply) {
    // The frontier flag was set by the result's handler before it moved the road on, so the ball
    // just cleared still counts as the one to play.
    if (!result.treasure || !result.success || !result.frontier) return;
    const engine::Json& data = data_.Get(context.config);
    // A result can arrive after the road has closed, for instance from the offline queue; the
    // clear then opens no box.
    if (!RunFor(context, data, data.value("schedule", engine::Json()))) return;
    // A local copy that has to stay in scope, because the iterator found below points into it.
    const engine::Json boxes = data.value("tboxRewardList", engine::Json::array());
    const auto box = std::find_if(boxes.begin(), boxes.end(), [&](const engine::Json& row) {
        return row.is_object() && IntOf(row, "gid") == result.gid;
    });
    // A ball without a row leaves the reply untouched, with no rewardInfo at all.
    if (box == boxes.end()) return;
    // What the server keeps is credited here; the timed buffs and lives are the device's.
    engine::Json rewards = engine::Json::array();
    for (int slot = 1; slot <= 5; ++slot) {
        const std::string key = "reward_" + std::to_string(slot);
        const std::int64_t type = IntOf(*box, key);
        const std::int64_t amount = IntOf(*box, key + "_num");
        // Skipped slots are neither credited nor listed, so rewardInfo holds exactly what was
        // processed and may be shorter than five entries, or empty.
        if (type == 0 || amount <= 0) continue;
        // Type 1 goes through AddMedals; the remaining types take the general path.
        if (type == 1)
            feature::AddMedals(context.tx, context.accountId(), amount);
        else
            feature::GrantReward(context.tx, context.accountId(), type, amount);
        // The type is sent as a number but the amount as text: type 1 with amount 3 becomes
        // reward_type 1 and reward_value "3".
        rewards.push_back({{"reward_type", type}, {"reward_value", std::to_string(amount)}});
    }
    // Assigning a key needs an object here, so a missing or differently typed result is replaced
    // first.
    if (!reply["result"].is_object()) reply["result"] = engine::Json::object();
    reply["result"]["rewardInfo"] = std::move(rewards);
}

void TreasureModule::Register(CommandTable& table) {
    // The handlers capture this, so the module must live for as long as the table can call them.
    table.OnGameInit([this](CommandContext& c, engine::Json& result) { AddToGameInit(c, result); });
    table.OnLevelResult(
        [this](CommandContext& c, const LevelResult& result, engine::Json& reply) { OpenBox(c, result, reply); });
    table.Read("get_tbox_info", [this](CommandContext& c) {
        c.RequireAccount();
        engine::Json item = Ok(engine::Json::object());
        const engine::Json records = Records(c);
        if (records.is_null()) {
            item["tboxRemainTime"] = 0;
            return item;
        }
        // The records sit at the top level of the reply, beside the fields set by Ok, not inside
        // its result.
        for (const auto& [key, value] : records.items()) item[key] = value;
        return item;
    });
}

void TreasureModule::AddToGameInit(CommandContext& context, engine::Json& result) {
    const engine::Json records = Records(context);
    if (records.is_null()) return;
    for (const auto& [key, value] : records.items()) result[key] = value;
}

// ---- notices ----

void NoticeModule::Register(CommandTable& table) {
    table.OnGameInit([this](CommandContext& c, engine::Json& result) { AddToGameInit(c, result); });
    table.Change("set_notice_reward", [this](CommandContext& c) {
        const std::string& me = c.RequireAccount();
        const std::int64_t nid = c.Int("nid", 0, 1'000'000);
        const engine::Json& data = data_.Get(c.config);
        engine::Json claimed = feature::LoadDocument(c.tx, "notice_claims", me);
        for (const engine::Json& notice : data.value("notices", engine::Json::array())) {
            // The first notice with this nid settles the request, since each path below returns or
            // throws. A later row with the same nid is never reached.
            if (IntOf(notice, "nid") != nid) continue;
            if (!RunFor(c, notice, notice.value("schedule", engine::Json()))) throw Refusal("the notice is over");
            // Claims are keyed by nid alone, without a run index, so a notice whose schedule comes
            // round again stays claimed. A new reward needs a new nid.
            if (claimed.contains(std::to_string(nid))) throw Refusal("claimed already");
            // Only the key's presence is tested; the stored value is the time of the claim.
            claimed[std::to_string(nid)] = c.now;
            GrantSlots(c, notice, 3);
            feature::SaveDocument(c.tx, "notice_claims", me, claimed);
            return Ok(nid);
        }
        throw Refusal("no such notice");
    });
}

void NoticeModule::AddToGameInit(CommandContext& context, engine::Json& result) {
    const engine::Json& data = data_.Get(context.config);
    if (context.accountId().empty()) return;
    const engine::Json claimed = feature::LoadDocument(context.tx, "notice_claims", context.accountId());
    engine::Json list = engine::Json::array();
    for (const engine::Json& notice : data.value("notices", engine::Json::array())) {
        const std::optional<feature::Window> run = RunFor(context, notice, notice.value("schedule", engine::Json()));
        // Claimed notices drop out of the list, so it offers just what set_notice_reward would
        // still accept.
        if (!run || claimed.contains(std::to_string(IntOf(notice, "nid")))) continue;
        engine::Json row = {{"nid", IntOf(notice, "nid")}, {"is_activate", 1}, {"is_force", IntOf(notice, "is_force")}};
        // These are the same three slots that set_notice_reward pays; changing the count means
        // changing both places.
        for (const char* key : {"reward_1", "reward_1_num", "reward_2", "reward_2_num", "reward_3", "reward_3_num"})
            row[key] = IntOf(notice, key);
        row["remain_time"] = run->Remaining(context.now);
        for (const char* key : {"top_title", "desc_title", "desc", "desc_img_src"})
            row[key] = feature::TextOf(notice, key);
        list.push_back(std::move(row));
    }
    // Set for a signed-in account even when nothing runs, as an empty list.
    result["notice"] = std::move(list);
}

// ---- coin sale ----

engine::Json CoinSaleModule::Sale(CommandContext& context) {
    const engine::Json& data = data_.Get(context.config);
    const std::optional<feature::Window> run = RunFor(context, data, data.value("schedule", engine::Json()));
    engine::Json info = data.value("coinSaleInfo", engine::Json::object());
    // Outside a run the info block is still sent with its other fields, but with no time left and
    // an empty sale list.
    info["remain_time"] = run ? run->Remaining(context.now) : 0;
    return {{"coinSaleList", run ? data.value("coinSaleList", engine::Json::array()) : engine::Json::array()},
            {"coinSaleInfo", std::move(info)}};
}

void CoinSaleModule::Register(CommandTable& table) {
    table.OnGameInit([this](CommandContext& c, engine::Json& result) { AddToGameInit(c, result); });
    table.Read("get_coin_sale", [this](CommandContext& c) {
        c.RequireAccount();
        return Ok(Sale(c));
    });
}

void CoinSaleModule::AddToGameInit(CommandContext& context, engine::Json& result) {
    // RunFor would also turn down an empty account id, but Sale would then still answer an empty
    // sale; returning here leaves both keys out.
    if (context.accountId().empty()) return;
    engine::Json sale = Sale(context);
    result["coinSaleList"] = std::move(sale["coinSaleList"]);
    result["coinSaleInfo"] = std::move(sale["coinSaleInfo"]);
}

// ---- targeted offer ----

void TargetedOfferModule::Register(CommandTable& table) {
    table.OnGameInit([this](CommandContext& c, engine::Json& result) { AddToGameInit(c, result); });
    table.Change("set_ev_optimove_view", [this](CommandContext& c) {
        const std::string& me = c.RequireAccount();
        const engine::Json& data = data_.Get(c.config);
        const std::optional<feature::Window> run = RunFor(c, data, data.value("schedule", engine::Json()));
        if (!run) throw Refusal("no offer is running");
        engine::Json state = feature::LoadDocument(c.tx, "offer_state", me);
        // State from another run is replaced as a whole, which clears both viewed and bonus: a
        // stored run 2 with bonus 1 becomes just run 3.
        if (IntOf(state, "run", -1) != run->index) state = {{"run", run->index}};
        state["viewed"] = 1;
        feature::SaveDocument(c.tx, "offer_state", me, state);
        return Ok(engine::Json::object());
    });
    // The free bonus of a bonus offer (package type 4), once per run.
    table.Change("set_ev_optimove_bonus", [this](CommandContext& c) {
        const std::string& me = c.RequireAccount();
        const std::int64_t pid = c.Int("pid", 0, 1'000'000);
        const engine::Json& data = data_.Get(c.config);
        const std::optional<feature::Window> run = RunFor(c, data, data.value("schedule", engine::Json()));
        const engine::Json package = data.value("package", engine::Json::object());
        // The pid must match the package on offer now, so a request for an earlier package is
        // refused.
        if (!run || IntOf(package, "pid") != pid || IntOf(package, "package_type") != 4) throw Refusal("no such bonus");
        engine::Json state = feature::LoadDocument(c.tx, "offer_state", me);
        // This reset has to come before the bonus check, or a bonus taken in an earlier run would
        // block the one in this run.
        if (IntOf(state, "run", -1) != run->index) state = {{"run", run->index}};
        if (IntOf(state, "bonus") == 1) throw Refusal("claimed already");
        state["bonus"] = 1;
        // The package's coin amount is granted as reward type 9, separately from the eight bundle
        // slots.
        feature::GrantReward(c.tx, me, 9, IntOf(package, "coin"));
        for (int slot = 1; slot <= 8; ++slot) {
            const std::string key = "bundle_" + std::to_string(slot);
            feature::GrantReward(c.tx, me, IntOf(package, key + "_id"), IntOf(package, key + "_cnt"));
        }
        feature::SaveDocument(c.tx, "offer_state", me, state);
        return engine::Json{{"success", true}, {"pid", pid}};
    });
}

void TargetedOfferModule::AddToGameInit(CommandContext& context, engine::Json& result) {
    const engine::Json& data = data_.Get(context.config);
    const std::optional<feature::Window> run = RunFor(context, data, data.value("schedule", engine::Json()));
    if (!run) return;
    const engine::Json state = feature::LoadDocument(context.tx, "offer_state", context.accountId());
    const bool thisRun = IntOf(state, "run", -1) == run->index;
    const engine::Json package = data.value("package", engine::Json::object());
    if (thisRun && IntOf(state, "bonus") == 1) return; // taken: nothing more to offer in this run
    engine::Json expose = data.value("expose", engine::Json::object());
    // A view recorded in another run does not count, so each new run starts out as not viewed.
    expose["is_view"] = thisRun ? IntOf(state, "viewed") : 0;
    expose["pack_remain_time"] = run->Remaining(context.now);
    result["ev_optimove_expose_info"] = std::move(expose);
    result["ev_optimove_expose_list"] = engine::Json::array({package});
}

// ---- welcome back ----

namespace {

// The seven-day path as "get_dormant_info" answers it; an empty list when none runs.
engine::Json Path(const CommandContext& context, const engine::Json& data, const engine::Json& state) {
    // The path exists once path_start is set and ends when path_claimed reaches the number of days
    // in the data: with seven days, a count of 7 gives the empty list.
    const engine::Json days = data.value("days", engine::Json::array());
    const std::int64_t claimed = IntOf(state, "path_claimed");
    if (!state.contains("path_start") || claimed >= static_cast<std::int64_t>(days.size()))
        return engine::Json::array();
    // One claim per calendar day, by day number and not by 24 hours. A missed day costs nothing,
    // as the next claim takes the next entry in line.
    const bool canReceive = !state.contains("path_day") || IntOf(state, "path_day") < feature::DayOf(context.now);
    engine::Json rows = engine::Json::array();
    for (const engine::Json& day : days) {
        engine::Json row = {{"days", IntOf(day, "days")}};
        const engine::Json rewards = day.value("rewards", engine::Json::array());
        // Each row carries ten slots whatever the data holds; a missing or malformed pair is sent
        // as 0 and 0.
        for (std::size_t slot = 0; slot < 10; ++slot) {
            const std::string key = "reward_" + std::to_string(slot + 1);
            const bool has = slot < rewards.size() && rewards[slot].is_array() && rewards[slot].size() == 2;
            row[key] = has ? rewards[slot][0] : engine::Json(0);
            row[key + "_num"] = has ? rewards[slot][1] : engine::Json(0);
        }
        rows.push_back(std::move(row));
    }
    // days_num names the next day to claim, counted from 1, so two claims give 3. After today's
    // claim remain_time runs to the next day: at 8,643,600 with DayOf giving 100, it is 8,726,400
    // - 8,643,600 = 82,800 seconds.
    return {{"rewardInfo", std::move(rows)},
            {"days_num", claimed + 1},
            {"can_receive", canReceive ? 1 : 0},
            {"remain_time", canReceive ? 0 : (feature::DayOf(context.now) + 1) * kDay - context.now}};
}

} // namespace

void WelcomeBackModule::Register(CommandTable& table) {
    table.OnGameInit([this](CommandContext& c, engine::Json& result) { AddToGameInit(c, result); });
    table.Change("set_ev_welcomeback_reward", [this](CommandContext& c) {
        const std::string& me = c.RequireAccount();
        engine::Json state = feature::LoadDocument(c.tx, "welcome_back", me);
        // The offer ends at the very second of offer_until, the same limit AddToGameInit uses to
        // show it.
        if (IntOf(state, "offer_until") <= c.now || IntOf(state, "offer_taken") == 1)
            throw Refusal("no welcome-back offer");
        state["offer_taken"] = 1;
        GrantSlots(c, data_.Get(c.config).value("welcomeback", engine::Json::object()), 2);
        feature::SaveDocument(c.tx, "welcome_back", me, state);
        return Ok(engine::Json::object());
    });
    table.Read("get_dormant_info", [this](CommandContext& c) {
        const engine::Json state = feature::LoadDocument(c.tx, "welcome_back", c.RequireAccount());
        return Ok(Path(c, data_.Get(c.config), state));
    });
    table.Change("set_claim_dormant", [this](CommandContext& c) {
        const std::string& me = c.RequireAccount();
        const engine::Json& data = data_.Get(c.config);
        engine::Json state = feature::LoadDocument(c.tx, "welcome_back", me);
        // The claim is judged by the same answer the client gets from get_dormant_info. An object
        // here also means path_claimed is below the number of days, which keeps the index into
        // days within range.
        const engine::Json path = Path(c, data, state);
        if (!path.is_object() || IntOf(path, "can_receive") != 1) throw Refusal("nothing to receive today");
        const std::int64_t day = IntOf(state, "path_claimed");
        const engine::Json rewards =
            data["days"][static_cast<std::size_t>(day)].value("rewards", engine::Json::array());
        // An entry that is not a pair of integers is passed over, and the day still counts as
        // claimed.
        for (const engine::Json& reward : rewards)
            if (reward.is_array() && reward.size() == 2 && reward[0].is_number_integer() &&
                reward[1].is_number_integer())
                feature::GrantItem(c.tx, me, reward[0].get<std::int64_t>(), reward[1].get<std::int64_t>());
        state["path_claimed"] = day + 1;
        state["path_day"] = feature::DayOf(c.now);
        feature::SaveDocument(c.tx, "welcome_back", me, state);
        return Ok(1);
    });
}

void WelcomeBackModule::AddToGameInit(CommandContext& context, engine::Json& result) {
    if (context.accountId().empty()) return;
    const engine::Json& data = data_.Get(context.config);
    engine::Json state = feature::LoadDocument(context.tx, "welcome_back", context.accountId());
    // An absence is measured from the last start of the game to this one.
    if (state.contains("last_seen")) {
        const std::int64_t away = context.now - IntOf(state, "last_seen");
        // The long absence is tested first because it would also pass the short limit. With the
        // default limits, 8 days away restarts the path, 5 days opens the offer and 3 days does
        // neither.
        if (away >= IntOf(data, "long_absence_days", 7) * kDay) {
            state["path_start"] = context.now;
            state["path_claimed"] = 0;
            // Without a path_day the first day can be claimed at once, even if an earlier path was
            // claimed today.
            state.erase("path_day");
        } else if (away >= IntOf(data, "short_absence_days", 4) * kDay) {
            state["offer_until"] = context.now + IntOf(data, "offer_seconds", kDay);
            state["offer_taken"] = 0;
        }
    }
    // Stored only after the absence was measured, and on every start. An account's first start has
    // no last_seen, so it triggers neither reward.
    state["last_seen"] = context.now;
    feature::SaveDocument(context.tx, "welcome_back", context.accountId(), state);
    engine::Json offer = data.value("welcomeback", engine::Json::object());
    const bool running = IntOf(state, "offer_until") > context.now && IntOf(state, "offer_taken") == 0;
    offer["remain_time"] = running ? IntOf(state, "offer_until") - context.now : 0;
    // The offer block is sent even when none is running, then marked by a sid of 0 and no
    // remaining time.
    if (!running) offer["sid"] = 0;
    result["welcomeback"] = std::move(offer);
}

// ---- cross promotion ----

void CrossPromotionModule::Register(CommandTable& table) {
    table.OnGameInit([this](CommandContext& c, engine::Json& result) { AddToGameInit(c, result); });
}

void CrossPromotionModule::AddToGameInit(CommandContext& context, engine::Json& result) {
    const engine::Json& data = data_.Get(context.config);
    // Other keys in the data file, and gv_ keys whose value is not text, are not sent. No account
    // is needed here.
    for (const auto& [key, value] : data.items())
        if (key.starts_with("gv_") && value.is_string()) feature::AddOption(result, key, value.get<std::string>());
}

} // namespace gameserver
