/*
 * Turns a league tier number into its name key, translated name or effect suffix, and a number of
 * seconds into countdown text. The lookups share one bounds-checked table row, so an unknown tier
 * ends as empty text instead of a read outside the table. No state is kept between calls.
 */
#include "progression/LeagueState.h"

#include <array>

#include "core/locale/LocaleManager.h"

namespace {

struct Tier {
    std::string_view nameKey;
    std::string_view suffix;
};
// A row's position is its tier number, so the order here must follow the tier values.
constexpr std::array<Tier, 5> kTiers{{
    {"Popup_Description_League_Tier_Beginner", "Beginner"},
    {"Popup_Description_League_Tier_Bronze", "Bronze"},
    {"Popup_Description_League_Tier_Silver", "Silver"},
    {"Popup_Description_League_Tier_Gold", "Gold"},
    {"Popup_Description_League_Tier_Sapphire", "Sapphire"},
}};

const Tier* TierOf(int tier) {
    if (tier < LeagueState::kBeginnerTier || tier > LeagueState::kTopTier) return nullptr;
    return &kTiers[static_cast<std::size_t>(tier)];
}

std::string TwoDigits(int part) {
    std::string text = std::to_string(part);
    if (text.size() == 1) text.insert(0, 1, '0');
    return text;
}

} // namespace

std::string_view LeagueState::TierNameKey(int tier) {
    const Tier* row = TierOf(tier);
    return row ? row->nameKey : std::string_view();
}

std::string LeagueState::TierName(int tier) {
    const std::string_view key = TierNameKey(tier);
    if (key.empty()) return {};
    const LocaleManager* locale = LocaleManager::Instance();
    return locale ? locale->GetStr(key) : std::string();
}

std::string_view LeagueState::TierSuffix(int tier) {
    const Tier* row = TierOf(tier);
    return row ? row->suffix : std::string_view();
}

std::string LeagueState::CountdownText(int seconds) {
    // The lobby's countdown can step past 0 before the ranking popup closes; a negative
    // time would print as "00:00:-1".
    const int t = seconds < 0 ? 0 : seconds;
    const std::string secondsPart = TwoDigits(t % 60);
    // Total minutes less those in whole hours: 7384 s gives 123 - 2 * 60 = 3.
    const std::string minutesPart = TwoDigits(t / 60 - (t / 3600) * 60);
    const int totalMinutes = t / 60;
    if (totalMinutes < 1440) return TwoDigits(totalMinutes / 60) + ":" + minutesPart + ":" + secondsPart;
    // Hours left over after whole days: 100000 s is 1666 minutes, so 27 - 1 * 24 = 3.
    const int hours = totalMinutes / 60 - (totalMinutes / 1440) * 24;
    const int days = (totalMinutes / 60) / 24;
    return std::to_string(days) + "D " + TwoDigits(hours) + ":" + minutesPart + ":" + secondsPart;
}
