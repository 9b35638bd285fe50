#include "gameserver/modules/AccountModule.h"

#include <algorithm>

#include "gameserver/Account.h"
#include "gameserver/GameData.h"
#include "gameserver/ServerConfig.h"
#include "gameserver/modules/FeatureData.h"

namespace gameserver {
namespace {

bool IsNoAccount(const std::string& id) { return id.empty() || id == "none" || id == "off"; }

// The account row as "user_info" answers it: numbers as numeric strings, as the client reads them.
engine::Json UserInfo(Transaction& tx, const std::string& id) {
    const auto row = tx.QueryOne("SELECT fb_uid, name, game_level, star_point, gold_star_point, crystal_star_point,"
                                 " coin, pay_count, pay_price, league_honor_point, game_level_tbox,"
                                 " life_once_received, move_once_received FROM accounts WHERE hv_uid = ?",
                                 {id});
    if (!row) throw Refusal("no account");
    engine::Json info = engine::Json::object();
    info["hv_uid"] = id;
    info["fb_uid"] = row->Text(0);
    info["name"] = row->Text(1);
    static constexpr const char* kNumbers[] = {
        "game_level",        "star_point", "gold_star_point",    "crystal_star_point", "coin",
        "pay_count",         "pay_price",  "league_honor_point", "game_level_tbox",    "life_once_received",
        "move_once_received"};
    for (std::size_t i = 0; i < std::size(kNumbers); ++i) info[kNumbers[i]] = row->Text(i + 2);
    return info;
}

} // namespace

void AccountModule::Register(CommandTable& table) {
    // A known id is kept; a social profile finds the account it was linked to; anything else
    // gets a new account.
    table.Change("check_auth", [](CommandContext& c) {
        const std::string asked = c.OptionalText("hv_uid", 64);
        const std::string profile = c.OptionalText("fb_uid", 128);
        const std::string token = c.OptionalText("access_token", 4096);
        std::string id;
        std::string exist = "1";
        if (!IsNoAccount(asked) && account::Exists(c.tx, asked)) {
            id = asked;
        } else if (const std::optional<std::string> linked = account::SignInWithProfile(c.tx, profile, token)) {
            id = *linked;
        } else {
            id = account::Create(c.tx, c.now);
            exist = IsNoAccount(asked) ? "0" : "1";
            // A new player starts with the first-run coins of the game data.
            const engine::Json& first = c.config.Data().InitialState();
            if (first.contains("userInfo") && first["userInfo"].is_object())
                if (const auto coin = first["userInfo"].find("coin");
                    coin != first["userInfo"].end() && coin->is_number_integer() && coin->get<int>() > 0)
                    account::AddCoins(c.tx, id, coin->get<std::int64_t>());
        }
        if (!profile.empty()) account::LinkProfile(c.tx, id, profile, token);
        c.SetAccount(id);
        // The public id goes to its owner too: it is how rankings name this player to everyone else,
        // and what the player's own row shows in place of the credential.
        const auto shown = c.tx.QueryOne("SELECT public_id FROM accounts WHERE hv_uid = ?", {id});
        engine::Json item = Ok({{"exist", exist}, {"hv_uid", id}, {"public_id", shown ? shown->Text(0) : ""}});
        item["valid"] = true;
        item["user_group"] = "a";
        return item;
    });
    // The version check: this server takes every client version, so no update is forced.
    table.Read("check_version", [](CommandContext& c) {
        engine::Json item = Ok({{"seq", "1"},
                                {"device", c.OptionalText("device", 64)},
                                {"version", 1},
                                {"force_update", 0},
                                {"title", ""},
                                {"message", ""},
                                {"link", ""}});
        item["lang"] = {{"lang_en_ver", 1}};
        return item;
    });
    table.Read("check_language", [](CommandContext&) {
        engine::Json item = Ok();
        item["lang"] = {{"lang_en_ver", 1}};
        return item;
    });
    table.Read("get_push_setting", [](CommandContext&) {
        engine::Json item = Ok();
        item["push"] = 1;
        return item;
    });
    // Reports the client sends for the operator's statistics: taken and answered, nothing kept.
    for (const char* report :
         {"appevent", "appevent_server", "action_rate", "action_ad", "set_ad_log", "social_og", "set_gdpr"})
        table.Read(report, [](CommandContext&) { return Ok(); });
    // The age gate's birth year, kept on the account.
    table.Change("set_coppa", [](CommandContext& c) {
        const std::string& me = c.RequireAccount();
        account::Set(c.tx, me, "coppa_year", c.Int("year", 0, 9999));
        return Ok();
    });
    table.Read("user_info", [](CommandContext& c) { return Ok(UserInfo(c.tx, c.RequireAccount())); });
    table.Read("user_item", [](CommandContext& c) {
        engine::Json rows = engine::Json::array();
        for (const account::ItemRow& item : account::Items(c.tx, c.RequireAccount()))
            rows.push_back({{"iid", std::to_string(item.iid)}, {"item_cnt", std::to_string(item.count)}});
        return Ok(std::move(rows));
    });
}

std::string AccountModule::Seed(Store& store, std::int64_t now, int level, std::int64_t coins) {
    std::string id;
    store.Run([&](Transaction& tx) {
        id = account::Create(tx, now);
        const std::int64_t cleared = std::max(level, 1) - 1;
        account::Set(tx, id, "game_level", cleared + 1);
        account::Set(tx, id, "star_point", 3 * cleared);
        account::Set(tx, id, "gold_star_point", cleared);
        account::AddCoins(tx, id, std::max<std::int64_t>(coins, 0));
        // A player this far has had the gacha's first free draw: no tutorial, the next draw due now.
        feature::SaveDocument(tx, "gacha_state", id, {{"free_at", now}});
        for (std::int64_t gid = 1; gid <= cleared; ++gid)
            tx.Execute("INSERT INTO level_results (hv_uid, gid, best_score, star_point, clears) VALUES (?, ?, ?, 3, 1)",
                       {id, gid, 20'000 + 500 * gid});
    });
    return id;
}

} // namespace gameserver
