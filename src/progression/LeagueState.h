#pragma once
// What the league screens share: the tiers' names and effect suffixes, and the ranking
// popup's countdown text.
//
// Tiers: -1 none (no league known, or a finished league whose result has been read),
// 0 Beginner (a starter league that ends at a level, against built-in rivals), 1 Bronze,
// 2 Silver, 3 Gold, 4 Sapphire.
#include <string>
#include <string_view>

class LeagueState {
public:
    static constexpr int kNoTier = -1;
    static constexpr int kBeginnerTier = 0;
    static constexpr int kTopTier = 4;

    // The language-table key of a tier's name; empty for any other value.
    static std::string_view TierNameKey(int tier);
    // The tier's name in the current language; empty for any other value.
    static std::string TierName(int tier);
    // "Beginner", "Bronze", ... as the tier's effects are named; empty for any other value.
    static std::string_view TierSuffix(int tier);

    // "HH:MM:SS" below a day, "D" "D " "HH:MM:SS" from a day on: 3725 gives 01:02:05,
    // 90061 gives 1D 01:01:01. A time already run out shows 00:00:00.
    static std::string CountdownText(int seconds);
};
