/*
 * Keeps four integers in the device's key-value store and turns three of them into report texts.
 * The object holds no state itself, so separate instances share one record, which lasts until
 * Reset deletes its keys.
 */
#include "progression/LeagueFinished.h"

#include <cmath>
#include <limits>

#include "engine/KeyValueStore.h"

namespace {
constexpr int kNone = -1;

std::string StoredText(std::string_view key) {
    const int value = engine::Prefs::GetInt(key, kNone);
    return value == kNone ? std::string("N/A") : std::to_string(value);
}
} // namespace

void LeagueFinished::IncreaseIconClickCount() {
    const int count = engine::Prefs::GetInt(kIconClickKey, 0);
    // Stops at the largest int, since adding one more would overflow.
    if (count < std::numeric_limits<int>::max()) engine::Prefs::SetInt(kIconClickKey, count + 1);
}

int LeagueFinished::IconClickCount() const { return engine::Prefs::GetInt(kIconClickKey, 0); }

void LeagueFinished::SaveToDevice(int tier, int rank, int medal) {
    engine::Prefs::SetInt(kTierKey, tier);
    engine::Prefs::SetInt(kRankKey, rank);
    engine::Prefs::SetInt(kMedalKey, medal);
}

void LeagueFinished::Reset() {
    for (std::string_view key : {kIconClickKey, kTierKey, kRankKey, kMedalKey}) engine::Prefs::DeleteKey(key);
}

std::string LeagueFinished::FinishedLeague() const { return StoredText(kTierKey); }

std::string LeagueFinished::LeagueRank() const { return StoredText(kRankKey); }

std::string LeagueFinished::Medal() const { return MedalText(engine::Prefs::GetInt(kMedalKey, kNone)); }

std::string LeagueFinished::MedalText(int stored) {
    if (stored == kNone) return "N/A";
    // Zero and negatives other than -1 are shown as stored, without rounding.
    if (stored < 1) return std::to_string(stored);
    // Single precision, rounded to nearest with halves to even, as the report has always
    // been rounded.
    const float steps = std::nearbyint(static_cast<float>(stored) / 500.0f);
    // Widened before multiplying: 2147483647 medals round to 4294968 steps, and the resulting
    // 2147484000 no longer fits a 32-bit int.
    return std::to_string(static_cast<long long>(steps) * 500);
}
