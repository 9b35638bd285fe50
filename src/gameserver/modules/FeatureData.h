#pragma once
// What the feature modules share: their data files under the assets' "GameServer" folder, the
// schedules in them, one JSON document per account in a table of the module's own, and the
// grant of a reward id that the server keeps (coins, items, medals).
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Json.h"
#include "engine/Random.h"
#include "gameserver/Store.h"

namespace gameserver {

struct ServerConfig;

namespace feature {

// One data file, read on first use. A missing or unreadable file is logged once and reads as an
// empty object, so its feature stays off instead of failing every command.
class DataFile {
public:
    explicit DataFile(std::string name) : name_(std::move(name)) {}
    const engine::Json& Get(const ServerConfig& config) const;
    // Tests hand in their own data.
    void Set(engine::Json data);

private:
    std::string name_;
    mutable std::mutex mutex_;
    mutable std::optional<engine::Json> data_;
};

// The draws of a module (capsules, boxes): seeded from the system's random source, or by a test.
class Dice {
public:
    Dice();
    void Seed(std::uint64_t seed);
    // The index of one row drawn by its "weight" member (rows without weight never come); -1 for
    // a list without weight.
    int PickWeighted(const engine::Json& rows);

private:
    std::mutex mutex_;
    engine::Pcg32 generator_;
};

// An integer member of a data object (a number or a numeric text), or `fallback`.
std::int64_t IntOf(const engine::Json& object, std::string_view key, std::int64_t fallback = 0);
std::string TextOf(const engine::Json& object, std::string_view key);

// "YYYY-MM-DD" as seconds since 1970 at midnight UTC, or none.
std::optional<std::int64_t> ParseDate(std::string_view text);
// The UTC day number of a time (days since 1970).
std::int64_t DayOf(std::int64_t time);

// One run of a scheduled feature.
struct Window {
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::int64_t index = 0; // which run since the schedule's start: an id for the run
    std::int64_t Remaining(std::int64_t now) const { return end > now ? end - now : 0; }
};

// A schedule {"start", "end", "cycle_days", "run_days"}: between its dates the time is cut into
// cycles of cycle_days from the start, and the feature runs for the first run_days of each
// (without cycle_days: one run from start to end). None outside a run.
std::optional<Window> RunningAt(const engine::Json& schedule, std::int64_t now);

// Adds `id` = `value` to the "optionList" of a game-init result.
void AddOption(engine::Json& result, std::string_view id, std::string_view value);

// A table of one JSON document per account (made by a migration), its reads and writes (table names
// from code only).
engine::Json LoadDocument(Transaction& tx, std::string_view table, std::string_view hvUid);
void SaveDocument(Transaction& tx, std::string_view table, std::string_view hvUid, const engine::Json& document);

// Grants an owned item (2 to 8 and 15); the timed buffs and lives of the item ids are the device's
// to apply and change nothing here. Answers whether it kept it.
bool GrantItem(Transaction& tx, std::string_view hvUid, std::int64_t itemId, std::int64_t amount);
// The same in the reward vocabularies where 9 stands for coins (quests, leagues, notices, offers).
bool GrantReward(Transaction& tx, std::string_view hvUid, std::int64_t rewardId, std::int64_t amount);
// League medals (honour points) of the account.
void AddMedals(Transaction& tx, std::string_view hvUid, std::int64_t amount);

} // namespace feature
} // namespace gameserver
