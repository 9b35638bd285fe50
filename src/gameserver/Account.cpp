#include "gameserver/Account.h"

#include <array>
#include <cstdio>
#include <random>

#include "gameserver/Command.h"

namespace gameserver::account {
namespace {

// The integer columns of the account row; a column name is never taken from a request.
constexpr std::array<std::string_view, 14> kColumns = {
    "game_level",         "star_point", "gold_star_point",    "crystal_star_point", "coin",
    "pay_count",          "pay_price",  "league_honor_point", "game_level_tbox",    "life_once_received",
    "move_once_received", "created_at", "tutorial_flags",     "coppa_year"};

std::string_view CheckedColumn(std::string_view column) {
    for (std::string_view known : kColumns)
        if (known == column) return known;
    throw StoreError("no account column \"" + std::string(column) + "\"");
}

} // namespace

std::string RandomHex32() {
    std::random_device device;
    std::array<std::uint32_t, 4> words{};
    for (std::uint32_t& word : words) word = device();
    char text[33];
    std::snprintf(text, sizeof text, "%08x%08x%08x%08x", words[0], words[1], words[2], words[3]);
    return text;
}

bool Exists(Transaction& tx, std::string_view hvUid) {
    if (hvUid.empty()) return false;
    return tx.QueryOne("SELECT 1 FROM accounts WHERE hv_uid = ?", {std::string(hvUid)}).has_value();
}

std::string Create(Transaction& tx, std::int64_t now) {
    for (;;) {
        std::string id = RandomHex32();
        if (tx.Execute("INSERT INTO accounts (hv_uid, created_at) VALUES (?, ?) ON CONFLICT DO NOTHING", {id, now}) ==
            1)
            return id;
    }
}

std::optional<std::string> ByProfile(Transaction& tx, std::string_view fbUid) {
    if (fbUid.empty()) return std::nullopt;
    const auto row =
        tx.QueryOne("SELECT hv_uid FROM accounts WHERE fb_uid = ? ORDER BY created_at LIMIT 1", {std::string(fbUid)});
    if (!row) return std::nullopt;
    return row->Text(0);
}

void LinkProfile(Transaction& tx, std::string_view hvUid, std::string_view fbUid) {
    tx.Execute("UPDATE accounts SET fb_uid = ? WHERE hv_uid = ?", {std::string(fbUid), std::string(hvUid)});
}

std::int64_t Get(Transaction& tx, std::string_view hvUid, std::string_view column) {
    const std::string sql = "SELECT " + std::string(CheckedColumn(column)) + " FROM accounts WHERE hv_uid = ?";
    const auto row = tx.QueryOne(sql, {std::string(hvUid)});
    if (!row) throw Refusal("no account");
    return row->Int(0);
}

void Set(Transaction& tx, std::string_view hvUid, std::string_view column, std::int64_t value) {
    const std::string sql = "UPDATE accounts SET " + std::string(CheckedColumn(column)) + " = ? WHERE hv_uid = ?";
    if (tx.Execute(sql, {value, std::string(hvUid)}) != 1) throw Refusal("no account");
}

std::int64_t Add(Transaction& tx, std::string_view hvUid, std::string_view column, std::int64_t delta,
                 std::string_view refusal) {
    const std::int64_t now = Get(tx, hvUid, column);
    if (delta < 0 ? now < -delta : now > INT64_MAX - delta) throw Refusal(refusal);
    Set(tx, hvUid, column, now + delta);
    return now + delta;
}

std::int64_t Coins(Transaction& tx, std::string_view hvUid) { return Get(tx, hvUid, "coin"); }

std::int64_t AddCoins(Transaction& tx, std::string_view hvUid, std::int64_t delta) {
    return Add(tx, hvUid, "coin", delta, "not enough coins");
}

std::int64_t ItemCount(Transaction& tx, std::string_view hvUid, std::int64_t iid) {
    const auto row = tx.QueryOne("SELECT count FROM items WHERE hv_uid = ? AND iid = ?", {std::string(hvUid), iid});
    return row ? row->Int(0) : 0;
}

std::int64_t AddItems(Transaction& tx, std::string_view hvUid, std::int64_t iid, std::int64_t delta) {
    const std::int64_t now = ItemCount(tx, hvUid, iid);
    if (delta < 0 ? now < -delta : now > INT64_MAX - delta) throw Refusal("not enough items");
    tx.Execute("INSERT INTO items (hv_uid, iid, count) VALUES (?, ?, ?)"
               " ON CONFLICT (hv_uid, iid) DO UPDATE SET count = excluded.count",
               {std::string(hvUid), iid, now + delta});
    return now + delta;
}

std::vector<ItemRow> Items(Transaction& tx, std::string_view hvUid) {
    std::vector<ItemRow> items;
    for (const StoreRow& row :
         tx.Query("SELECT iid, count FROM items WHERE hv_uid = ? AND count > 0 ORDER BY iid", {std::string(hvUid)}))
        items.push_back({row.Int(0), row.Int(1)});
    return items;
}

} // namespace gameserver::account
