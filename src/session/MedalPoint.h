#pragma once
// League medal points of a level result: who earns them, how many, the medal buff's bonus,
// and their credit to the player's league total and to the player's row of the cached
// member list. The clear popup and the fail popup call these from their fill and show what
// comes back; the server keeps its own count, this is the client's copy until the next
// league reply replaces it.
//
// The points table (NetworkManager::leagueHonorPointInfo) has one row per clear type:
// 0 a failed frontier play, 1 to 3 the trophies of a clear, 4 the crystal trophy.
//
// LevelClearPopup's fill calls ApplyClear; LevelFailPopup's fill calls ApplyFail, and its credit
// routine ShowMedalAni and its closes call CreditPending.
#include <string>

#include "core/GameGlobalData.h"

class MedalPoint {
public:
    // Levels from which leagues count: the larger of 16 and the server's league start level.
    static int LeagueLevel();

    // The medal buff's bonus: half the points of a clear (rounded toward zero), 1 for a
    // fail that earned anything; 0 without the buff.
    static int ClearBonus(int points);
    static int FailBonus(int points);

    // Adds the points and then the bonus to the player's total and, when the member list
    // holds the player's row (by rank, or by id while the rank is unset), stores each new
    // total there. A rank below 1 with no row of the player's id credits nothing; a rank
    // beyond the list credits the total only.
    static void Credit(int points, int bonus);

    // What the clear popup shows of a clear's medals.
    struct ClearMedals {
        bool showMedalFrame = false; // the frame with medals, else the one without
        bool gainsNothing = false;   // a replay that gains no trophy: no medals, the popup's ShowFX2
        int points = 0;              // the medal count text
        int bonus = 0;               // tempHonorBuffPoint
        bool showMedalTag = false;
        std::string bonusText; // medalBuffNumText: "(+5)" or empty
    };
    // The medals of a clear of `starPoint` trophies (1 to 3, 4 in a crystal challenge) whose
    // level held `storedStars` before it, without crediting anything.
    static ClearMedals ClearPoints(int starPoint, int storedStars);
    // The clear popup's medal step, once per clear: the medals as above, then the
    // crystal-complete report of a crystal challenge, the credit, the lobby's "+" figure
    // (vozurLeagueClearPoint) and the medal report. A replay that gains nothing credits
    // nothing.
    static ClearMedals ApplyClear(int starPoint, int storedStars);

    // The fail popup's consolation and what is waiting to reach the total.
    struct FailPending {
        int tempHonorPoint = 0;
        int tempHonorBuffPoint = 0;
        bool medalSumComp = false; // this play's medals have been counted
    };
    struct FailMedals {
        bool eligible = false; // the medal frame, else the one without
        int points = 0;        // medalNumText
        bool showMedalTag = false;
        std::string bonusText;
        bool startCreditRoutine = false; // the popup's ShowMedalAni: the total follows later
    };
    // A failed play counts when the player has reached the league level, a league runs, the
    // level counts for the one-clear streak, and the table has a row for a fail.
    static bool IsFailEligible();
    // The fail popup's fill. The first fill of a play credits the member row at once and
    // holds the total back in `pending` for the popup's credit routine; later fills of the
    // same play count nothing again.
    static FailMedals ApplyFail(FailPending& pending);
    // The credit routine's step and every close: what is pending reaches the total, once.
    static void CreditPending(FailPending& pending);

    // Texts of the crystal-complete report.
    static std::string CrystalRewardType(int earnedMedal);   // "Medal", else "Etc"
    static std::string CrystalRewardDetail(int earnedMedal); // "Medal+50", "None" for 0, "Etc" below
    static std::string CrystalAccessText(GameGlobalData::CrystalAccess access);
    // "CRYSTAL_TROPHY_COMPLETED_M" of the level being played, with the player's trophy totals.
    static void SendCrystalComplete(int earnedMedal);
};
