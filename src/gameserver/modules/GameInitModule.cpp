/*
 * The game-init answer is built in layers: the first-run state is the base, the game data and
 * popup orders are added, and for a known account its own record, items, level records and
 * tutorial flags replace the defaults. The result then goes through PublishGameInit, so what is
 * added there lands on the finished account state. Without an account the answer keeps the
 * first-run values. The tutorial flags read here are written by set_tutorial.
 */
#include "gameserver/modules/GameInitModule.h"

#include <set>

#include "gameserver/Account.h"
#include "gameserver/GameData.h"
#include "gameserver/ServerConfig.h"
#include "gameserver/modules/FeatureData.h"
#include "gameserver/modules/PlayModule.h"

namespace gameserver {
namespace {

engine::Json UserRecord(Transaction& tx, const std::string& id) {
    const auto row = tx.QueryOne("SELECT fb_uid, name, game_level, star_point, gold_star_point, crystal_star_point,"
                                 " coin, pay_count, pay_price, league_honor_point, game_level_tbox,"
                                 " life_once_received, move_once_received FROM accounts WHERE hv_uid = ?",
                                 {id});
    if (!row) throw Refusal("no account");
    engine::Json user = engine::Json::object();
    user["hv_uid"] = id;
    user["fb_uid"] = row->Text(0);
    user["name"] = row->Text(1);
    static constexpr const char* kNumbers[] = {
        "game_level",        "star_point", "gold_star_point",    "crystal_star_point", "coin",
        "pay_count",         "pay_price",  "league_honor_point", "game_level_tbox",    "life_once_received",
        "move_once_received"};
    // The two text columns come first, so number i is column i + 2: game_level is column 2 and
    // move_once_received column 12. kNumbers has to keep the order of the SELECT, or values end up
    // under the wrong names.
    for (std::size_t i = 0; i < std::size(kNumbers); ++i) user[kNumbers[i]] = row->Int(i + 2);
    return user;
}

// Every item of the catalogue's list with the account's count, then owned items it lacks.
engine::Json ItemList(Transaction& tx, const std::string& id, const engine::Json& catalogue) {
    // An example: a catalogue of items 2 and 3 with 3 (four pieces) and 15 (one) owned gives 2
    // with 0, 3 with 4, then 15 with 1. If the catalogue is no array, just the owned items are
    // listed, by rising iid.
    std::map<std::int64_t, std::int64_t> owned;
    for (const account::ItemRow& item : account::Items(tx, id)) owned[item.iid] = item.count;
    engine::Json list = engine::Json::array();
    std::set<std::int64_t> listed;
    if (catalogue.is_array())
        for (const engine::Json& row : catalogue) {
            if (!row.is_object() || !row.contains("iid") || !row["iid"].is_number_integer()) continue;
            const std::int64_t iid = row["iid"].get<std::int64_t>();
            listed.insert(iid);
            // Testing count first keeps owned[iid] from inserting an entry for an item the account
            // lacks.
            list.push_back({{"iid", iid}, {"item_cnt", owned.count(iid) ? owned[iid] : 0}});
        }
    for (const auto& [iid, count] : owned)
        if (!listed.count(iid)) list.push_back({{"iid", iid}, {"item_cnt", count}});
    return list;
}

// The lobby's popup orders, unless the first-run state names its own.
void AddPopupOrders(const ServerConfig& config, engine::Json& result) {
    // Static, so the file is read once for the process and not again at each game init.
    static feature::DataFile file("lobby.json");
    const engine::Json& data = file.Get(config);
    for (const char* id : {"popup_order_num", "end_popup_order_num"}) {
        bool named = false;
        if (result.contains("optionList") && result["optionList"].is_array())
            for (const engine::Json& option : result["optionList"])
                named |= option.is_object() && option.value("option_id", std::string()) == id;
        if (!named && !feature::TextOf(data, id).empty()) feature::AddOption(result, id, feature::TextOf(data, id));
    }
}

} // namespace

void GameInitModule::Register(CommandTable& table) {
    table.Read("game_init_v2", [](CommandContext& c) {
        const GameData& data = c.config.Data();
        engine::Json result = data.InitialState();
        if (!result.is_object()) result = engine::Json::object();
        // A packageList in the first-run state wins over the packages of the game data, while
        // MaxLevelData is replaced in either case.
        if (!result.contains("packageList")) result["packageList"] = data.Packages();
        result["MaxLevelData"] = data.MaxLevel();
        AddPopupOrders(c.config, result);
        if (!c.accountId().empty()) {
            const std::string& me = c.accountId();
            engine::Json user = UserRecord(c.tx, me);
            // The first-run myItemList serves as the catalogue, so it has to be read before the
            // account's list overwrites it below. The same list goes into the user record and the
            // top level.
            const engine::Json items = ItemList(c.tx, me, result.value("myItemList", engine::Json::array()));
            user["myItemList"] = items;
            result["myItemList"] = items;
            result["userInfo"] = std::move(user);
            const LevelRecords records = PlayModule::Records(c.tx, me);
            result["starPointList"] = records.starPointList;
            result["gameLevelRankingList"] = records.rankingList;
            engine::Json flags = engine::Json::array();
            for (const StoreRow& row :
                 c.tx.Query("SELECT type, flag FROM tutorial_flags WHERE hv_uid = ? ORDER BY type", {me}))
                flags.push_back({{"lid", 0}, {"type", row.Int(0)}, {"flag", row.Int(1)}});
            result["logTutorial"] = std::move(flags);
        }
        // This comes after the account's values are in place; run earlier, its additions could be
        // overwritten by them.
        c.PublishGameInit(result);
        return Ok(std::move(result));
    });
    // A tutorial step the player passed: the last flag of each type is kept.
    table.Change("set_tutorial", [](CommandContext& c) {
        const std::string& me = c.RequireAccount();
        // The upsert relies on a unique key over hv_uid and type, so repeating a step updates its
        // row instead of adding a second one.
        c.tx.Execute("INSERT INTO tutorial_flags (hv_uid, type, flag) VALUES (?, ?, ?)"
                     " ON CONFLICT (hv_uid, type) DO UPDATE SET flag = excluded.flag",
                     {me, c.Int("type", 0, 1000), c.Int("flag", -1'000'000, 1'000'000)});
        return Ok();
    });
}

} // namespace gameserver
