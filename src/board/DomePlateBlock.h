#pragma once
// Dome plate: two hits collect it. A first hit opens it half; a move in which it is not hit
// closes it again. Pops of any colour beside it hit it once per pass; every blast hits it, so
// two blasts before one pass collect a closed plate at once.
#include "board/ObstacleBlock.h"

class DomePlateBlock : public ObstacleBlock {
public:
    engine::Ref<engine::GameObject> fxDomePlate; // the dome's animation, set by the template
    engine::Ref<engine::Animator> animator;      // fxDomePlate's controller
    int remainCount = 2;                         // hits left
    bool needPang = false;                       // a pop's hit waits for the pang pass
    bool needPangFX = false;                     // the hits taken are still to be shown
    int pangFXCount = 0;                         // hits taken since the last animation
    bool pangThisTurn = false;                   // hit during the current move

    void SetXY(int x, int y) override;
    void SetBlockOrderUp() override;
    void SetBlockOrderOriginal() override;
    void SetData(BLOCK_COLOR_TYPE color, int level) override;
    void SetBlockState(BLOCK_STATE_TYPE type) override;
    bool TryCollectObstacle(BLOCK_COLOR_TYPE color) override;
    void Pang() override;
    void PangFX() override;
    bool TryObstaclePang() override;
    void CancelCollectObstacle() override;

    // End of a move: a half-open plate that was not hit during it closes again.
    void TryRollbackState();

private:
    void ShowDome(const char* flag);
};
