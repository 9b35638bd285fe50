#pragma once
// Decides what a tap on the board does, and keeps the count of pang steps still running.
//
// A tap on a plain block floods its cluster, offers the colour to touching obstacles and hard
// covers, and then either gathers the cluster into a special or pops it. Blasts run as timed
// routines on this manager; while any of them is pending (getRemainingPang() > 0) the level
// session refuses taps and defers its end checks, and the step that brings the count back to
// 0 runs the end-of-turn update once. One per play scene.
#include <array>
#include <functional>
#include <vector>

#include "board/BlockTypes.h"
#include "board/ShakeType.h"
#include "core/Singleton.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Routine.h"

class BlockBase;
class BoardShaker;

class IngameMatchManager : public Singleton<IngameMatchManager> {
public:
    static constexpr int kCellCount = 81;

    engine::Ref<BoardShaker> boardShaker;         // wired in the play scene
    engine::SystemRandom random_;                 // the random choices of blasts and combinations
    int remainingPang = 0;                        // running pang steps; never below 0
    int tntRemainingPang = 0;                     // TNTs whose second blast is still to come
    std::array<int, kCellCount> clusterCount{};
    std::vector<engine::Ref<engine::GameObject>> ufoLines; // UFO line effects still shown
    int lastSpecialCount = 0;                     // finale: marked specials not fired yet
    bool isUFOFinalTime = false;                  // finale: only the UFO's own step runs the pass

    // ---- the tap ----
    // A tap on an idle plain block without a hard cover; true when it made a move.
    bool TryMatch(BlockBase* bb);
    // Marks the cluster through (x, y) as GENERAL_COMBINE and offers the colour to what touches it.
    int CheckMatch(int x, int y, BLOCK_COLOR_TYPE color);
    // The marked cluster becomes PANG; the number turned.
    int ChangeToPang(int x, int y, BLOCK_COLOR_TYPE color);
    // After a failed tap on (x, y): the neighbours that took its colour give the hit back.
    void ReturnToIdle(int x, int y);

    // ---- cluster sizes for hints, the shuffle and landings; they change no state ----
    // Plain same-colour cluster through (x, y), stamping each block with the pass id.
    int GetMatchCount(int x, int y, BLOCK_COLOR_TYPE color, int id);
    // A plain block without a hard cover stands next to (x, y).
    bool CheckConnectOtherGeneralBlock(int x, int y);
    // Offers a blast's colour to an idle obstacle or hard-covered block at (x, y).
    void TryNextObstaclePang(int x, int y, BLOCK_COLOR_TYPE color);

    // ---- pending pangs ----
    void AddRemainingPang(int value) { remainingPang += value; }
    // One step fewer; the step that empties the count runs the end-of-turn update.
    void RemoveRemainingPang();
    int getRemainingPang() const;
    void AddTNTRemainingPang(int value) { tntRemainingPang += value; }
    void RemoveTNTRemainingPang(double interval);
    void ResetLastSpecialCount() { lastSpecialCount = 0; }
    int GetLastSpecialCount() const { return lastSpecialCount; }
    void SetClusterCount(int id, int value);
    // 0 for an id outside 0..80.
    int GetClusterCount(int id) const;

    // ---- timed routines, started on this manager ----
    engine::Routine TryRemoveTNTRemainingPang(double interval);
    // The pang step of a blast: holds the touch lock and the count while it waits.
    engine::Routine TryPang(double interval, bool isUFO);
    // Sets off a special that a blast has made READY_TO_PANG.
    engine::Routine TryNextCombo(engine::Ref<BlockBase> block, double interval);
    // The delayed pop of one hit cell, and of the cover the cell held when the hit began.
    engine::Routine PlayPangFX(engine::Ref<BlockBase> block, double interval);
    engine::Routine TryGenericPangSound(double interval);
    engine::Routine DecreaseSpecialCount(double interval);

    // ==== special firing ====
    // A UFO's wait for falling targets gives up after this many frames (10 s) in one routine,
    // so a block that never lands cannot hold a blast open for ever.
    static constexpr int kMaxTargetWaitFrames = 600;

    // One scan line of a blast: where it came from, and whether its pop sound has started.
    struct BlastScan {
        int originX = 0;
        int originY = 0;
        bool soundStarted = false;
    };
    // The hit rule of a blast on one cell, `delay` seconds from now. Item hits take IDLE
    // blocks only (idleOnly).
    void BlastCell(int x, int y, double delay, BlastScan& scan, bool idleOnly = false);
    // A blast's own cell loses its soft cover first.
    void PangOwnCellCover(int x, int y);

    // The tap on a special, which is already MATCHED. Alone it fires; touching idle specials
    // it hands the group to the board's CombineSpecialBlock.
    void TryRocketMatch(int x, int y);
    // 1 fired alone, 2 a group with two TNTs or more and no UFO, 0 any other group.
    int TryTNTMatch(int x, int y);
    void TryUFOMatch(int x, int y);
    void MatchRocketHor(int x, int y);
    void MatchRocketVer(int x, int y);
    void MatchTNT(int x, int y, bool isFirst);
    void MatchUFO(int x, int y);
    engine::Routine TryMatchUFO(int x, int y);
    engine::Routine TryUFOPang(engine::Ref<BlockBase> ufo, double interval, ShakeType shake);
    // The line from a UFO to one target (world positions), arriving interval + 0.1 s from now.
    engine::Routine MakeUFOLine(float from_x, float from_y, float to_x, float to_y, double interval);
    engine::Routine TryShakeUFO(engine::Ref<BlockBase> block, double interval);

    // ==== special combinations ====
    // The tapped special's kind times the codes of its four neighbours' groups.
    int GetSpecialCombine(int x, int y);
    // The code of the idle, uncovered specials reached from (x, y), each marked SPECIAL_COMBINE.
    int CheckSpecialCombine(int x, int y);
    void MatchUFOxUFO(int x, int y, int ufo_x, int ufo_y);
    void MatchUFOxTNT(int x, int y, int ufo_x, int ufo_y, BLOCK_COLOR_TYPE color);
    void MatchUFOxRocket(int x, int y, int ufo_x, int ufo_y, BLOCK_COLOR_TYPE color);
    void MatchTNTxTNT(int x, int y, bool isFirst);
    void MatchTNTxRocket(int x, int y);
    void MatchRocketxRocket(int x, int y);
    engine::Routine TryMatchUFOxUFO(int x, int y, int ufo_x, int ufo_y);
    engine::Routine TryMatchUFOxTNT(int x, int y, int ufo_x, int ufo_y, BLOCK_COLOR_TYPE color);
    engine::Routine TryMatchUFOxRocket(int x, int y, int ufo_x, int ufo_y, BLOCK_COLOR_TYPE color);
    engine::Routine ChangeToTNT(int x, int y, double interval);
    engine::Routine ChangeToRocket(int x, int y, double interval, int level);
    engine::Routine TryTNTsPang(double interval);
    engine::Routine TryRocketsPang(double interval);
    engine::Routine SpecialPangDelay(engine::Ref<BlockBase> block, double interval, SPECIAL_BLOCK_TYPE type);

    // ==== the finale and the in-level items ====
    // The level is cleared with moves left: each move turns a random plain block into a rocket,
    // 0.15 s apart, then every special goes off, rockets and TNTs top row first, UFOs last, one
    // at a time; `onCompleted` (the session's clear popup) follows. The session's skip flag stops
    // all of it.
    void ChangeMoveCountRockets(int remainMoveCount, std::function<void()> onCompleted);
    engine::Routine TrySpecialsPang(double interval);
    engine::Routine TryNextFinalCombo(engine::Ref<BlockBase> block, double interval);
    engine::Routine ShowClearPopup(double interval, std::function<void()> onCompleted);
    // The row dart, the column dart and the punch gun at the cell the player chose.
    void UseItemDartHor(int x, int y);
    void UseItemDartVer(int x, int y);
    void UseItemPunchGun(int x, int y);
    engine::Routine TryUseItemDartHor(int x, int y);
    engine::Routine TryUseItemDartVer(int x, int y);
    // At a world position.
    engine::Routine TryUseItemPunchGun(float x, float y);

    // The special tapped at (x, y) and the specials marked SPECIAL_COMBINE fly together into
    // the tapped cell; when they have merged, the combination their kinds make fires from
    // there and scores. `specialCombine`, the code of GetSpecialCombine, is not used: the
    // kinds are counted again.
    void CombineSpecialBlock(int x, int y, int specialCombine);

private:
    struct SpecialGroup {
        int numUFO = 0;
        int numTNT = 0;
        int numRocket = 0;
        int ufo_x = -1;
        int ufo_y = -1;
        int tnt_x = -1;
        int tnt_y = -1;
        BLOCK_COLOR_TYPE color = BLOCK_COLOR_TYPE::NONE;
    };
    // The first rule of the combination table that the group meets fires, and scores.
    void FireSpecialGroup(int x, int y, const SpecialGroup& group);
    std::vector<engine::Ref<BlockBase>> tapHits; // what the current tap's cluster hit

    // ==== special firing ====
    // The budget of one routine's waits for falling blocks.
    struct FallWait {
        int firstFrame = -1;
        bool expired = false;
        // Whether the routine may wait once more for the block at (x, y); false, logged,
        // once the budget is spent.
        bool Allow(int x, int y);
    };
    void Shake(ShakeType type);
    // The UFO with a colour: its targets, waiting for those still falling.
    engine::Routine CollectUFOTargets(BLOCK_COLOR_TYPE color, bool topDown, std::vector<engine::Ref<BlockBase>>& out);
    // The UFO×TNT and UFO×rocket conversions; `rockets` picks the kind.
    engine::Routine TryMatchUFOxSpecial(int x, int y, int ufo_x, int ufo_y, BLOCK_COLOR_TYPE color, bool rockets);
    // Sets off the waiting specials of one kind, top row first, one every 0.1 s.
    engine::Routine SetOffReadySpecials(double interval, bool rockets);

    // ==== the finale and the in-level items ====
    bool IsSkippingFinale() const;
    // Blasts lock touch while they run; the board passes it on to whoever listens.
    static void LockTouch(bool isLock);
    // An item's effect object at a world position, its flag set, back to the pool after `seconds`.
    engine::Routine PlayItemEffect(const char* fxName, engine::Vector3 position, const char* flag, double seconds);
};
