#pragma once
// Start boosters: the specials chosen before the level replace random plain blocks of the
// board at level start; those that find no plain cell wait as flying icons above the board
// and land after later passes. Works on the board's own queue, icons and plain cells; the
// board's methods of the same names hand their calls here.
#include <vector>

#include "board/BlockTypes.h"
#include "engine/Math.h"
#include "engine/Routine.h"

class IngameMapManager;

class StartBoosterPlacer {
public:
    explicit StartBoosterPlacer(IngameMapManager& board) : map(board) {}

    void SetStartItem(int rocket, int ufo, int tnt);
    // The queued boosters onto the board's plain cells: at once, or by the waiting icons; the
    // number placed or sent.
    int SetStartItemQueue(bool isFirst);
    // Icons for the queued boosters that `genericCount` plain cells cannot take.
    void SetSpecialBlockOnTop(int rocket, int tnt, int ufo, int genericCount);
    // One booster on a cell; also a landing icon's. A landing on a cell that is no longer a
    // plain block at rest takes another plain cell, or goes back to the queue.
    void SetNewStartItem(int x, int y, SPECIAL_BLOCK_TYPE specialType);
    // The next queued kind, UFO, TNT, rocket, taken off the queue; NONE when none is queued.
    SPECIAL_BLOCK_TYPE GetNextQueuedStartItem();
    // Once the blasts are over and the blocks have landed, the waiting boosters go out again.
    // Runs on the board, which owns the routine.
    static engine::Routine SetItemAfterDrop(IngameMapManager& map);
    // Where the waiting icons stand: above the board's top-left corner, without the centring gaps.
    static engine::Vector3 StartBoosterWaitPosition();

private:
    // Whether (x, y) holds a block a booster may replace: plain, uncovered, at rest.
    bool IsPlainAtRest(int x, int y) const;
    // The cell's block back to the pool, and a fresh special of `kind` in its place at rest
    // (a UFO takes its colour once it stands on the board). False when the pool cannot make it.
    bool PutStartSpecial(int x, int y, SPECIAL_BLOCK_TYPE kind, int level);
    // A plain cell of the level-start list not used yet, drawn at random and marked used; the
    // caller makes sure one is left.
    int DrawUnusedCell(std::vector<bool>& used, int& usedCount);
    void MakeWaitingIcon(int icon);
    void QueueStartItem(SPECIAL_BLOCK_TYPE kind, int count);

    IngameMapManager& map;
};
