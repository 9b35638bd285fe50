/*
 * Measures how long the player stays in one place and reports a finished segment at the next
 * change of place. SetWhere sends the values saved when the segment began and then takes those of
 * the new one, so the report must come before the fields are overwritten.
 */
#include "analytics/events/AppEventInfo.h"

#include <cmath>

#include "core/GameGlobalData.h"
#include "economy/LifeManager.h"
#include "session/HardLevelManager.h"
#include "social/FacebookManager.h"

namespace {
int UnlimitedLifeNow() {
    const LifeManager* lives = LifeManager::Instance();
    return lives && lives->isFreeLife == 1 ? 1 : 0;
}
} // namespace

int TimeSpent::GetElapsedSec() {
    const double now = engine::Time::realtimeSinceStartup();
    // The clock restarts at now, so the fraction cut off here is lost: 12.9 seconds count as 12,
    // and the 0.9 is not carried over.
    const int sec = static_cast<int>(std::floor(now - dtPrevious));
    dtPrevious = now;
    return sec;
}

void TimeSpent::SetWhere(WHERE newWhere) {
    const int sec = GetElapsedSec();
    if (sec > 0 && sec < kLongestReported) {
        if (isUnlimitLife == -1) isUnlimitLife = UnlimitedLifeNow();
        if (FacebookManager* social = FacebookManager::Instance())
            social->SendAppEventTimeSpent(static_cast<int>(where), sec, level, stage, playType, isUnlimitLife);
    }
    where = newWhere;
    isUnlimitLife = UnlimitedLifeNow();
    if (where == WHERE::Etc || where == WHERE::Lobby) {
        level = "-1";
        stage = "-1";
        playType = "N/A";
        return;
    }
    const int played = GameGlobalData::NowPlayLevel;
    level = std::to_string(played);
    // Stages hold 15 levels: level 15 gives 14 / 15 + 1 = 1, level 16 gives 2.
    stage = std::to_string((played - 1) / 15 + 1);
    const HardLevelManager* hard = HardLevelManager::Instance();
    playType = hard && hard->IsHardLevel(played) ? "Hard " : "Normal ";
    playType += "Level";
}

TimeSpent& AppEventInfo::timeSpent() {
    static TimeSpent tracker;
    return tracker;
}

LeagueFinished& AppEventInfo::leagueFinished() {
    static LeagueFinished record;
    return record;
}
