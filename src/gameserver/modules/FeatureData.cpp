/*
 * Holds what the feature modules share: cached data files, weighted picks, forgiving JSON readers,
 * event schedules, one document per account and the granting of rewards. A typical command gets
 * its data file, asks RunningAt whether the event is on, loads the account's document, grants
 * something and saves the document in the same transaction. Faulty game data falls back to
 * defaults or turns a feature off, but an unreadable account document throws, because going on
 * with an empty one would overwrite the player's progress. DataFile and Dice lock a mutex around
 * their state; the other functions keep none.
 */
#include "gameserver/modules/FeatureData.h"

#include <algorithm>
#include <charconv>
#include <random>

#include "engine/Debug.h"
#include "engine/FileSystem.h"
#include "gameserver/Account.h"
#include "gameserver/ServerConfig.h"

namespace gameserver::feature {

namespace {
constexpr std::int64_t kDay = 86'400;
} // namespace

const engine::Json& DataFile::Get(const ServerConfig& config) const {
    // Held during the file read too, so threads arriving together wait for one load instead of
    // each reading the file.
    std::lock_guard lock(mutex_);
    if (data_) return *data_;
    const std::filesystem::path file = config.Assets() / "GameServer" / name_;
    engine::TextResult text = engine::FileSystem::ReadAllText(file);
    engine::JsonResult<engine::Json> parsed =
        text.ok() ? engine::ParseJson(text.value()) : engine::JsonResult<engine::Json>::Fail(text.error());
    if (parsed.ok() && parsed.value().is_object()) {
        data_ = std::move(parsed).value();
    } else {
        engine::Debug::LogError("[GameServer] " + file.string() + " is not a data object (" +
                                (parsed.ok() ? std::string("not an object") : parsed.error()) +
                                "); its feature is off");
        // The empty object is cached like good data: the error is logged once and the file is not
        // tried again until Set replaces the data or the process restarts.
        data_ = engine::Json::object();
    }
    return *data_;
}

// Get hands out a reference that outlives its lock, so this must not run while a caller is still
// using one.
void DataFile::Set(engine::Json data) {
    std::lock_guard lock(mutex_);
    data_ = std::move(data);
}

Dice::Dice() {
    std::random_device device;
    // Two 32-bit draws form the 64-bit seed and a third gives the second argument.
    generator_ = engine::Pcg32((std::uint64_t{device()} << 32) | device(), device());
}

// With the second argument fixed at 1, the same seed repeats the same sequence of picks.
void Dice::Seed(std::uint64_t seed) {
    std::lock_guard lock(mutex_);
    generator_ = engine::Pcg32(seed, 1);
}

int Dice::PickWeighted(const engine::Json& rows) {
    if (!rows.is_array()) return -1;
    std::int64_t total = 0;
    // Negative weights count as 0 here and in the loop below; the two must agree, or the roll
    // could run past the last row.
    for (const engine::Json& row : rows) total += std::max<std::int64_t>(0, IntOf(row, "weight"));
    // The generator takes a 32-bit bound, so a larger total would be cut by the cast; -1 means no
    // row can be picked.
    if (total <= 0 || total > 0xffffffffLL) return -1;
    std::int64_t roll = 0;
    {
        std::lock_guard lock(mutex_);
        roll = generator_.Below(static_cast<std::uint32_t>(total));
    }
    for (std::size_t index = 0; index < rows.size(); ++index) {
        // With weights 5, 0, 3 the total is 8: rolls 0 to 4 go negative at index 0, while roll 5
        // drops to 0, stays 0, then reaches -3 at index 2. A row of weight 0 is never picked.
        roll -= std::max<std::int64_t>(0, IntOf(rows[index], "weight"));
        if (roll < 0) return static_cast<int>(index);
    }
    return -1;
}

std::int64_t IntOf(const engine::Json& object, std::string_view key, std::int64_t fallback) {
    if (!object.is_object()) return fallback;
    const auto found = object.find(key);
    if (found == object.end()) return fallback;
    if (found->is_number_integer()) return found->get<std::int64_t>();
    // The fraction is dropped, so 2.9 reads as 2.
    if (found->is_number_float()) return static_cast<std::int64_t>(found->get<double>());
    if (found->is_string()) {
        const std::string& text = found->get_ref<const std::string&>();
        std::int64_t value = 0;
        // The whole string has to be a number: "12" gives 12, while "12x", " 12" and "" give the
        // fallback.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error == std::errc() && end == text.data() + text.size() && !text.empty()) return value;
    }
    return fallback;
}

std::string TextOf(const engine::Json& object, std::string_view key) {
    if (!object.is_object()) return {};
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Takes exactly YYYY-MM-DD and returns midnight of that day in seconds since 1970-01-01, or
// nullopt.
std::optional<std::int64_t> ParseDate(std::string_view text) {
    int year = 0, month = 0, day = 0;
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const auto number = [&](std::size_t at, std::size_t length, int& out) {
        const auto [end, error] = std::from_chars(text.data() + at, text.data() + at + length, out);
        return error == std::errc() && end == text.data() + at + length;
    };
    if (!number(0, 4, year) || !number(5, 2, month) || !number(8, 2, day)) return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    // Days from the civil date (proleptic Gregorian), as in H. Hinnant's days_from_civil.
    year -= month <= 2;
    // Years are counted from March here, which puts the leap day last; an era is 400 years, or
    // 146,097 days.
    const int era = (year >= 0 ? year : year - 399) / 400;
    const int yearOfEra = year - era * 400;
    // For 1970-01-02 the year becomes 1969, so era is 4, yearOfEra 369, dayOfYear 307 and dayOfEra
    // 135,081. Then 584,388 + 135,081 - 719,468 = 1 day, or 86,400 seconds.
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return (static_cast<std::int64_t>(era) * 146'097 + dayOfEra - 719'468) * kDay;
}

// Rounds down before 1970 as well: time -1 is day -1, where plain division would give 0 and merge
// two days.
std::int64_t DayOf(std::int64_t time) { return time >= 0 ? time / kDay : (time - kDay + 1) / kDay; }

std::optional<Window> RunningAt(const engine::Json& schedule, std::int64_t now) {
    const std::optional<std::int64_t> start = ParseDate(TextOf(schedule, "start"));
    const std::optional<std::int64_t> end = ParseDate(TextOf(schedule, "end"));
    // The end date is exclusive: the schedule stops at its first second.
    if (!start || !end || now < *start || now >= *end) return std::nullopt;
    const std::int64_t cycle = IntOf(schedule, "cycle_days") * kDay;
    // Without a cycle the whole span is a single run with index 0.
    if (cycle <= 0) return Window{*start, *end, 0};
    // Without run_days a run fills its cycle; a longer value is capped so that runs do not
    // overlap.
    const std::int64_t run = std::min(IntOf(schedule, "run_days", cycle / kDay) * kDay, cycle);
    // With a cycle of 7 days and runs of 3, day 9 after the start is in run 1, which covers days 7
    // to 9; day 11 has the same index but falls in the gap and gives nullopt.
    const std::int64_t index = (now - *start) / cycle;
    const std::int64_t runStart = *start + index * cycle;
    const std::int64_t runEnd = std::min(runStart + run, *end);
    if (now >= runEnd) return std::nullopt;
    return Window{runStart, runEnd, index};
}

void AddOption(engine::Json& result, std::string_view id, std::string_view value) {
    // Indexing creates a missing list as null, which the next line turns into an array.
    engine::Json& options = result["optionList"];
    if (!options.is_array()) options = engine::Json::array();
    options.push_back({{"oid", 0}, {"option_id", std::string(id)}, {"option_value", std::string(value)}});
}

engine::Json LoadDocument(Transaction& tx, std::string_view table, std::string_view hvUid) {
    // SQL cannot bind a table name, so it is joined into the text and must be a constant from the
    // code; the account id is bound.
    const auto row =
        tx.QueryOne("SELECT document FROM " + std::string(table) + " WHERE hv_uid = ?", {std::string(hvUid)});
    // No row yet is normal for a new account and reads as an empty object.
    if (!row) return engine::Json::object();
    engine::JsonResult<engine::Json> parsed = engine::ParseJson(row->Text(0));
    if (!parsed.ok() || !parsed.value().is_object())
        throw StoreError("the " + std::string(table) + " document of an account does not read");
    return std::move(parsed).value();
}

void SaveDocument(Transaction& tx, std::string_view table, std::string_view hvUid, const engine::Json& document) {
    // Replaces the whole document, so load, change and save belong in one transaction, or changes
    // saved in between are lost.
    tx.Execute("INSERT INTO " + std::string(table) +
                   " (hv_uid, document) VALUES (?, ?) ON CONFLICT (hv_uid) DO UPDATE SET document = excluded.document",
               {std::string(hvUid), engine::DumpJson(document)});
}

bool GrantReward(Transaction& tx, std::string_view hvUid, std::int64_t rewardId, std::int64_t amount) {
    // Coins go to the account's balance; other ids, and coin amounts of zero or less, fall through
    // to GrantItem.
    if (rewardId == 9 && amount > 0) {
        account::AddCoins(tx, hvUid, amount);
        return true;
    }
    return GrantItem(tx, hvUid, rewardId, amount);
}

bool GrantItem(Transaction& tx, std::string_view hvUid, std::int64_t itemId, std::int64_t amount) {
    if (amount <= 0) return false;
    // Only ids 2 to 8 and 15 are stored as items; any other returns false with nothing written.
    if ((itemId >= 2 && itemId <= 8) || itemId == 15) {
        account::AddItems(tx, hvUid, itemId, amount);
        return true;
    }
    return false;
}

void AddMedals(Transaction& tx, std::string_view hvUid, std::int64_t amount) {
    // Medals are a number on the account row, not an item.
    if (amount > 0) account::Add(tx, hvUid, "league_honor_point", amount);
}

} // namespace gameserver::feature
