#pragma once
// The last finished league as the device remembers it for the "LEAGUE_FINISHED_M" report:
// its tier, the final rank, the player's medals when the result was shown, and the taps on
// the lobby's league button since the record was last reset. Kept in the device store.
#include <string>
#include <string_view>

class LeagueFinished {
public:
    static constexpr std::string_view kIconClickKey = "LEAGUE_ICON_CLICK";
    static constexpr std::string_view kTierKey = "LEAGUEFINISHED_TIER";
    static constexpr std::string_view kRankKey = "LEAGUEFINISHED_RANK";
    static constexpr std::string_view kMedalKey = "LEAGUEFINISHED_MEDAL";

    void IncreaseIconClickCount();
    int IconClickCount() const;
    // Written when the result popup opens.
    void SaveToDevice(int tier, int rank, int medal);
    // Deleted whenever a league inform popup opens.
    void Reset();

    // Decimal texts of the stored values; "N/A" when nothing (or -1) is stored.
    std::string FinishedLeague() const;
    std::string LeagueRank() const;
    // The medals rounded to the nearest 500 (halves to even): 1250 gives 1000, 1750 gives 2000.
    std::string Medal() const;

    // The medal text of a stored value, as Medal shows it.
    static std::string MedalText(int stored);
};
