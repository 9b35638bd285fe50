/*
 * Sets the starting values of the analytics scratch record and clears its per-play part when a new
 * play begins, leaving session and previous-game values alone.
 */
#include "analytics/events/AppEventTempBox.h"

#include <numeric>

#include "analytics/events/AppEventParameters.h"

namespace AppEventParam {

// The clock is read once and copied, so the three moments are equal. This relies on
// dateTimeLoadGame being declared before the other two, since members initialise in declaration
// order.
AppEventTempBox::AppEventTempBox()
    : dateTimeLoadGame(LocalNow()), dateTimeGameStart(dateTimeLoadGame), dateTimeSpendStart(dateTimeLoadGame) {}

void AppEventTempBox::InitGamePlay() {
    dateTimeGameStart = LocalNow();
    totalCollectCount = 0;
    gameContinueCount = 0;
    NumOfItemsAlreadyUsedInLevel = 0;
    GameUnMatchedMoveBlockCount = 0;
    UsedMoveCount = 0;
}

// Replaces the total instead of adding to it; an empty span gives 0.
void AppEventTempBox::SetTotalCollectCount(std::span<const int> counts) {
    totalCollectCount = std::accumulate(counts.begin(), counts.end(), 0);
}

} // namespace AppEventParam
