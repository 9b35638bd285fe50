#pragma once
// Two analytics records shared by the lobby and the league screens, each made once, the
// first time it is asked for.
#include <string>

#include "engine/Time.h"
#include "progression/LeagueFinished.h"

// The time between two lobby starts, reported as "TIME_SPENT_M".
class TimeSpent {
public:
    enum class WHERE : int { Etc = -1, Lobby = 0, Ingame_Level = 1, Ingame_TreasureHunt = 2, Ingame_ChampsLeague = 3 };
    // Segments this long or longer are not reported.
    static constexpr int kLongestReported = 600;

    WHERE where = WHERE::Etc;
    int isUnlimitLife = -1;   // -1 none taken yet, 0 no, 1 yes
    double dtPrevious = engine::Time::realtimeSinceStartup();
    std::string level = "-1";
    std::string stage = "-1";
    std::string playType = "N/A";

    // Closes the running segment (reported when 0 < length < 600 s) and starts one at newWhere.
    void SetWhere(WHERE newWhere);
    // Whole seconds of the running segment; the next one starts now.
    int GetElapsedSec();
};

class AppEventInfo {
public:
    static TimeSpent& timeSpent();
    // The last finished league; its values live in the device store.
    static LeagueFinished& leagueFinished();
};
