/*
 * Reads and writes account rows, social links, coins and item counts, all through the caller's
 * Transaction, so a thrown error leaves the commit decision to whoever opened it. Coins go through
 * the generic Get, Set and Add on checked column names, while items have a table of their own with
 * one row per account and item. Balance changes read first, test the result and only then write.
 */
#include "gameserver/Account.h"

#include <array>
#include <cstdio>
#include <random>

#include <openssl/evp.h>

#include "gameserver/Command.h"

namespace gameserver::account {
namespace {

// The integer columns of the account row; a column name is never taken from a request.
constexpr std::array<std::string_view, 14> kColumns = {
    "game_level",         "star_point", "gold_star_point",    "crystal_star_point", "coin",
    "pay_count",          "pay_price",  "league_honor_point", "game_level_tbox",    "life_once_received",
    "move_once_received", "created_at", "tutorial_flags",     "coppa_year"};

// A column name cannot be a bound parameter and has to be pasted into the SQL text, so only names
// from the fixed list pass. An unknown name is a coding mistake, hence StoreError and not a
// Refusal to the player.
std::string_view CheckedColumn(std::string_view column) {
    for (std::string_view known : kColumns)
        if (known == column) return known;
    throw StoreError("no account column \"" + std::string(column) + "\"");
}

// The SHA-256 of a login token, as hex: the server keeps no token itself.
std::string TokenDigest(std::string_view token) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!EVP_Digest(token.data(), token.size(), digest, &length, EVP_sha256(), nullptr))
        throw StoreError("SHA-256 failed");
    std::string hex;
    // Two hex digits per byte: the 32 bytes of a SHA-256 become 64 characters.
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        char pair[3];
        // The zero padding keeps every byte two digits wide, so 10 becomes "0a"; the third char of
        // the buffer holds the terminator.
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

} // namespace

// Four 32-bit words of eight padded digits each make 32 characters, and the buffer has one more
// for the terminator.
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

// A clash with an existing row inserts nothing and reports 0 rows, so the loop draws both ids
// afresh and tries again. It returns only once a row is really there.
std::string Create(Transaction& tx, std::int64_t now) {
    for (;;) {
        std::string id = RandomHex32();
        if (tx.Execute("INSERT INTO accounts (hv_uid, public_id, created_at) VALUES (?, ?, ?) ON CONFLICT DO NOTHING",
                       {id, RandomHex32(), now}) == 1)
            return id;
    }
}

std::optional<std::string> ByPublicId(Transaction& tx, std::string_view publicId) {
    // Empty ids are turned away before the query, so a row with an empty column can never match.
    if (publicId.empty()) return std::nullopt;
    const auto row = tx.QueryOne("SELECT hv_uid FROM accounts WHERE public_id = ?", {std::string(publicId)});
    if (!row) return std::nullopt;
    return row->Text(0);
}

std::optional<std::string> ByProfile(Transaction& tx, std::string_view fbUid) {
    if (fbUid.empty()) return std::nullopt;
    const auto row =
        tx.QueryOne("SELECT hv_uid FROM accounts WHERE fb_uid = ? ORDER BY created_at LIMIT 1", {std::string(fbUid)});
    if (!row) return std::nullopt;
    return row->Text(0);
}

std::optional<std::string> SignInWithProfile(Transaction& tx, std::string_view fbUid, std::string_view token) {
    // The empty token must be refused here, because LinkProfile accepts a link without one; such a
    // link can be found by ByProfile but not signed in with.
    if (fbUid.empty() || token.empty()) return std::nullopt;
    const auto row = tx.QueryOne("SELECT hv_uid FROM accounts WHERE fb_uid = ? AND fb_token_digest = ?"
                                 " ORDER BY created_at LIMIT 1",
                                 {std::string(fbUid), TokenDigest(token)});
    if (!row) return std::nullopt;
    return row->Text(0);
}

void LinkProfile(Transaction& tx, std::string_view hvUid, std::string_view fbUid, std::string_view token) {
    // Overwrites any earlier link of this account, token digest included, so a sign-in with the
    // earlier token no longer matches.
    tx.Execute("UPDATE accounts SET fb_uid = ?, fb_token_digest = ? WHERE hv_uid = ?",
               {std::string(fbUid), token.empty() ? std::string() : TokenDigest(token), std::string(hvUid)});
}

std::int64_t Get(Transaction& tx, std::string_view hvUid, std::string_view column) {
    const std::string sql = "SELECT " + std::string(CheckedColumn(column)) + " FROM accounts WHERE hv_uid = ?";
    const auto row = tx.QueryOne(sql, {std::string(hvUid)});
    if (!row) throw Refusal("no account");
    return row->Int(0);
}

void Set(Transaction& tx, std::string_view hvUid, std::string_view column, std::int64_t value) {
    const std::string sql = "UPDATE accounts SET " + std::string(CheckedColumn(column)) + " = ? WHERE hv_uid = ?";
    // The key matches at most one account, so any count other than 1 means there is no such row.
    if (tx.Execute(sql, {value, std::string(hvUid)}) != 1) throw Refusal("no account");
}

std::int64_t Add(Transaction& tx, std::string_view hvUid, std::string_view column, std::int64_t delta,
                 std::string_view refusal) {
    const std::int64_t now = Get(tx, hvUid, column);
    // Tested before adding, so the sum can neither go negative nor overflow. With 30 coins, a
    // delta of -50 gives 30 < 50 and refuses; -30 passes and leaves 0.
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
    // An item the account never had has no row and counts as 0, so unlike Get this does not
    // refuse.
    return row ? row->Int(0) : 0;
}

std::int64_t AddItems(Transaction& tx, std::string_view hvUid, std::int64_t iid, std::int64_t delta) {
    const std::int64_t now = ItemCount(tx, hvUid, iid);
    if (delta < 0 ? now < -delta : now > INT64_MAX - delta) throw Refusal("not enough items");
    // Writes the new total, not the delta: with 3 held and a delta of 2, the row is inserted or
    // updated to 5. The first item of a kind thus needs no separate path.
    tx.Execute("INSERT INTO items (hv_uid, iid, count) VALUES (?, ?, ?)"
               " ON CONFLICT (hv_uid, iid) DO UPDATE SET count = excluded.count",
               {std::string(hvUid), iid, now + delta});
    return now + delta;
}

std::vector<ItemRow> Items(Transaction& tx, std::string_view hvUid) {
    std::vector<ItemRow> items;
    // Using up an item leaves its row behind with a count of 0, so those rows are filtered out
    // here.
    for (const StoreRow& row :
         tx.Query("SELECT iid, count FROM items WHERE hv_uid = ? AND count > 0 ORDER BY iid", {std::string(hvUid)}))
        items.push_back({row.Int(0), row.Int(1)});
    return items;
}

} // namespace gameserver::account
