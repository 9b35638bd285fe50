#pragma once
// The can showcase: nine cans on a stand over two by two cells, one can knocked down per hit.
// Each covered cell holds its own CanBlock so that the board's per-cell rules see an obstacle
// there; the left-bottom one (the anchor) carries the look, the counters and the goal count,
// and the other three pass hits, taps and states to it. Pops of any colour beside it and
// blasts over it hit it, every touching cluster cell once. Each can counts for the CAN goal
// and scores 100; the piece never moves and leaves the board with its last can.
#include <array>
#include <string>

#include "board/ObstacleBlock.h"
#include "engine/Routine.h"

class CanBlock : public ObstacleBlock {
public:
    static constexpr int kCans = 9;
    static constexpr int kSortingGroups = 3;
    // How long the knock-down waits at most for a shake to end before it lets a can fall.
    static constexpr double kMaxShakeWaitSeconds = 2.0;

    engine::Ref<engine::GameObject> fxCanShowcase;                           // the stand, set by the template
    std::array<engine::Ref<engine::GameObject>, kCans> fxCan;                // the cans, set by the template
    std::array<engine::Ref<engine::GameObject>, kSortingGroups> canSortingObject; // render-order groups of the cans
    engine::Ref<engine::Animator> animatorShowcase;
    std::array<engine::Ref<engine::Animator>, kCans> animatorCan;
    int remainCount = kCans;   // cans still standing
    bool isBaseBlock = false;  // this object is the anchor
    int posIdx = 0;            // quarter 0..3: left-bottom, left-top, right-bottom, right-top
    engine::Ref<CanBlock> startingBlock; // the anchor
    int hitCount = 0;          // hits taken and not yet knocked down
    int fxRemainCount = kCans; // cans still drawn standing

    void SetXY(int x, int y) override;
    void SetBlockOrderUp() override;
    void SetBlockOrderOriginal() override;
    void SetData(BLOCK_COLOR_TYPE color, int level) override;
    void SetBlockState(BLOCK_STATE_TYPE type) override;
    bool ClickBlock() override;
    bool TryCollectObstacle(BLOCK_COLOR_TYPE color) override;
    bool CanDropableType() override;
    void Pang() override;
    void PangFX() override;
    bool TryObstaclePang() override;
    void CancelCollectObstacle() override;

    // The knock-down pass on the anchor: the pending hits knock cans over, each counted.
    void AltPangFX();

    // "R" or "L": the side a can leans to in its animation flags.
    static const char* SideOf(int can);

private:
    CanBlock* Anchor() const;
    void ApplySortingOrders(int showcaseOrder);
    engine::Routine DelayedKnockDown();
    // Sets `then` on `animator` once its `flag` has cleared (at most kMaxShakeWaitSeconds).
    engine::Routine AfterFlagClears(engine::Ref<engine::Animator> animator, std::string flag, std::string then,
                                    bool showcaseSound);
};
