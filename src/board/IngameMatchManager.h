#pragma once
// Decides what a tap on the board does, and keeps the count of pang steps still running.
//
// A tap on a plain block floods its cluster, offers the colour to touching obstacles and hard
// covers, and then either gathers the cluster into a special or pops it. Blasts run as timed
// routines on this manager; while any of them is pending (getRemainingPang() > 0) the level
// session refuses taps and defers its end checks, and the step that brings the count back to
// 0 runs the end-of-turn update once. One per play scene.
#include <array>
#include <vector>

#include "board/BlockTypes.h"
#include "core/Singleton.h"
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

private:
    std::vector<engine::Ref<BlockBase>> tapHits; // what the current tap's cluster hit
};
