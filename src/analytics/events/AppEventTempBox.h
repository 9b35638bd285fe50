#pragma once
// Scratch values of one run for the analytics events. The one the game reads is the
// launch time, from which the first-run funnel measures the seconds since launch.
#include <span>

#include "core/GameGlobalData.h"

namespace AppEventParam {

class AppEventTempBox {
public:
    // The three moments start at the local now, didClearLastPlayedLevel at -1, the rest at 0.
    AppEventTempBox();

    // A new play: its start is now and its per-play counters are 0.
    void InitGamePlay();
    void SetTotalCollectCount(std::span<const int> counts);

    int LastLevelNoMoreLives = 0;
    int prevGamePlayCount = 0;
    int prevGameFailCount = 0;
    int prevGameStar = 0;
    int prevGameBestScore = 0;
    int sessionGamePlayCount = 0;
    int sessionGameClearCount = 0;
    int sessionGameFailCount = 0;
    LocalDateTime dateTimeLoadGame;
    LocalDateTime dateTimeGameStart;
    int totalCollectCount = 0;
    int gameContinueCount = 0;
    bool permissionUserFriends = false;
    bool permissionPublishActions = false;
    bool AutoDailyRewardPopup = false;
    int NumOfItemsAlreadyUsedInLevel = 0;
    int TotalSpentCoin = 0;
    int TotalSpendInGameItemsCount = 0;
    int GameUnMatchedMoveBlockCount = 0;
    int UsedMoveCount = 0;
    bool IsFirstLevelFail = false;
    bool IsFirstLifeZero = false;
    int countFailStreak = 0;
    LocalDateTime dateTimeSpendStart;
    bool isThisLevelClearedBefore = false;
    int prevBonusGamePlayCount = 0;
    int prevBonusGameClearedCount = 0;
    int prevBonusGameFailCount = 0;
    int prevBonusGameStar = 0;
    int prevBonusGameBestScore = 0;
    int didClearLastPlayedLevel = -1;
    int loggedInType = 0;
    int isExistFacebookAcount = 0;
    int isExistPlayerAccount = 0;
    int didPlayerQuit = 0;
};

} // namespace AppEventParam
