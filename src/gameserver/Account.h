#pragma once
// The account every module keys its rows by, and the balances several modules spend from:
// coins and items. Balances never go below zero: a spend that cannot be paid is a Refusal,
// and the command's transaction rolls back whole.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gameserver/Store.h"

namespace gameserver::account {

bool Exists(Transaction& tx, std::string_view hvUid);
// A new account with a random 32-hex id.
std::string Create(Transaction& tx, std::int64_t now);
std::optional<std::string> ByProfile(Transaction& tx, std::string_view fbUid);
void LinkProfile(Transaction& tx, std::string_view hvUid, std::string_view fbUid);

// One integer column of the account row ("coin", "game_level", ...): names come from code only.
std::int64_t Get(Transaction& tx, std::string_view hvUid, std::string_view column);
void Set(Transaction& tx, std::string_view hvUid, std::string_view column, std::int64_t value);
// Adds `delta`; a result below zero refuses with `refusal`.
std::int64_t Add(Transaction& tx, std::string_view hvUid, std::string_view column, std::int64_t delta,
                 std::string_view refusal = "not enough");

std::int64_t Coins(Transaction& tx, std::string_view hvUid);
// Adds (or, negative, spends) coins; refuses "not enough coins".
std::int64_t AddCoins(Transaction& tx, std::string_view hvUid, std::int64_t delta);

std::int64_t ItemCount(Transaction& tx, std::string_view hvUid, std::int64_t iid);
// Adds (or, negative, uses) items; refuses "not enough items".
std::int64_t AddItems(Transaction& tx, std::string_view hvUid, std::int64_t iid, std::int64_t delta);
struct ItemRow {
    std::int64_t iid = 0;
    std::int64_t count = 0;
};
std::vector<ItemRow> Items(Transaction& tx, std::string_view hvUid);

// A random 32-hex text (128 bits from the system's random source).
std::string RandomHex32();

} // namespace gameserver::account
