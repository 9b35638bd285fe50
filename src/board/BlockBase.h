#pragma once
// Base of every piece that stands in a board cell. It keeps the cell, the kinds, the state
// in the turn, the fall speed and the cluster mark, and gives the default behaviour of the
// operations through which the tile, the board and the match manager drive every kind.
//
// Blocks come from the in-level pool and go back to it; a reused block keeps the fields of
// its last use until SetData, the tile and its own set-up on spawn overwrite them.
#include <functional>

#include "board/BlockTypes.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Renderers.h"
#include "engine/Routine.h"
#include "engine/Tween.h"

class BlockBase : public engine::Component {
public:
    static constexpr int baseSortOrder = -34;

    engine::Ref<engine::SpriteRenderer> idleSprite; // set by the template

    // ---- the operations every kind may replace, in this order ----
    // Stores the cell and sets the sprite's order for its row.
    virtual void SetXY(int x, int y);
    // Above every normal order (2·row + 1), for the cells an item or a tutorial highlights.
    virtual void SetBlockOrderUp();
    virtual void SetBlockOrderOriginal();
    virtual void SetData(BLOCK_COLOR_TYPE color, int level);
    virtual void SetBlockState(BLOCK_STATE_TYPE type);
    // A tap from the tile; true when it made a move. Kinds that keep this cannot be tapped.
    virtual bool ClickBlock();
    virtual void PangCombo();
    // A hit of `color` (−2 for blasts and items); true when it counts.
    virtual bool TryCollectObstacle(BLOCK_COLOR_TYPE color);
    virtual void ChangeClusterImage(int count);
    virtual bool isNeedClusterColorSet();
    virtual void ShowAnimAfterDrop();
    virtual bool CanDropableType();
    virtual bool HasHardCover();
    virtual bool TryCollectHardCover(BLOCK_COLOR_TYPE color);
    // The pang pass on a COVER_PANG block: back to IDLE and the cover plays its break.
    virtual bool TryCoverPang();
    virtual void Pang();
    virtual void PangFX();
    // The centre block of a special being made: gone from view after 0.1 s.
    virtual void CombineCenter(std::function<void()> onComplete);
    // Flies to cell (x, y) in 0.1 s, then waits there to be removed without score.
    virtual void CombineBlocks(int x, int y, bool ufoRemove);

    BLOCK_STATE_TYPE GetBlockState() const { return stateType; }
    int GetX() const { return col; }
    int GetY() const { return row; }
    BLOCK_COLOR_TYPE GetColor() const { return colorType; }
    SPECIAL_BLOCK_TYPE GetSpecial() const { return specialType; }
    OBSTACLE_BLOCK_TYPE GetObstacle() const { return obstacleType; }
    int GetClusterCheckID() const { return clusterCheckID; }
    void SetClusterCheckID(int value) { clusterCheckID = value; }
    int GetSortingOrder() const;

    // Start cell of a shuffle move, then the move itself from there to the current cell.
    void SetPrevXY(int x, int y);
    void UpdatePositionByColRow();

    float GetAccel() const { return accel; }

protected:
    BlockBase() = default;

    // A block comes out of the pool at rest and without the leftovers of an interrupted use.
    void OnEnable() override;
    // The fall; kinds with their own fall replace it.
    void FixedUpdate() override;
    void Fall();
    // One physics step of the fall's motion; true on the step that puts the block in its cell
    // (speed 0 again). The state and the landing effect are the caller's.
    bool StepFall();
    // The combine flight: ALL_COMBINE, 0.1 s to cell (x, y), then PANG_WITHOUT_SCORE and
    // `atEnd` while the block is still there. Kinds that change what the flight sets pass
    // setStates false and do it themselves.
    void FlyToCombine(int x, int y, bool setStates, std::function<void()> atEnd);
    // The failed-tap shake: built on first use, restarted on every later failed tap.
    void PlayTouchFail();
    void ShowIdleSprite(bool show);

    int col = 0;
    int row = 0;
    BLOCK_COLOR_TYPE colorType = BLOCK_COLOR_TYPE::NONE;
    SPECIAL_BLOCK_TYPE specialType = SPECIAL_BLOCK_TYPE::NONE;
    OBSTACLE_BLOCK_TYPE obstacleType = OBSTACLE_BLOCK_TYPE::NONE;
    BLOCK_STATE_TYPE stateType = BLOCK_STATE_TYPE::IDLE;
    float accel = 0.f;            // fall speed, board units per physics step
    int clusterCheckID = -1;
    int originalSortingOrder = 0;
    float prev_col = 0.f;
    float prev_row = 0.f;
    engine::Sequence touchFailSequence;

private:
    engine::Routine CombineCenterRoutine(std::function<void()> onComplete);
};
