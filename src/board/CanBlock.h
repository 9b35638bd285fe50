#pragma once
// The can showcase: nine cans on a stand over two by two cells, one can knocked down per hit.
// Each covered cell holds its own CanBlock (see TwoByTwoObstacle); the anchor carries the
// look, the counters and the goal count, and the other three pass hits, taps and states to it. Pops of any colour beside it and
// blasts over it hit it, every touching cluster cell once. Each can counts for the CAN goal
// and scores 100; the piece never moves and leaves the board with its last can.
#include <array>
#include <string>

#include "board/TwoByTwoObstacle.h"
#include "engine/Routine.h"

class CanBlock : public TwoByTwoObstacle<CanBlock> {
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
    int hitCount = 0;          // hits taken and not yet knocked down
    int fxRemainCount = kCans; // cans still drawn standing

    void SetXY(int x, int y) override;
    void SetBlockOrderUp() override;
    void SetBlockOrderOriginal() override;
    void SetData(BLOCK_COLOR_TYPE color, int level) override;
    void SetBlockState(BLOCK_STATE_TYPE type) override;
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
    void ApplySortingOrders(int showcaseOrder);
    // Sets `then` on `animator` once its `flag` has cleared (at most kMaxShakeWaitSeconds).
    engine::Routine AfterFlagClears(engine::Ref<engine::Animator> animator, std::string flag, std::string then,
                                    bool showcaseSound);
};
