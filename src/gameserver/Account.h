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
// A new account with a random 32-hex id, and a random 32-hex public id.
std::string Create(Transaction& tx, std::int64_t now);

// The hv_uid is the account's only credential: replies name other accounts by their public id.
std::optional<std::string> ByPublicId(Transaction& tx, std::string_view publicId);
// How a reply to `viewer` names an account: its own hv_uid to its owner, its public id to anyone else.
inline const std::string& IdSeenBy(std::string_view viewer, const std::string& hvUid, const std::string& publicId) {
    return !viewer.empty() && viewer == hvUid ? hvUid : publicId;
}
// The account a social profile is linked to (to reach a friend; grants nothing).
std::optional<std::string> ByProfile(Transaction& tx, std::string_view fbUid);
// A sign-in with a social profile: its account only when `token` is the login token that linked
// it. Profile ids are public (rankings show them); the token is what the social network gave
// that player alone.
std::optional<std::string> SignInWithProfile(Transaction& tx, std::string_view fbUid, std::string_view token);
void LinkProfile(Transaction& tx, std::string_view hvUid, std::string_view fbUid, std::string_view token);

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
