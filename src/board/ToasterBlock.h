#pragma once
// Toaster: never removed and never falls. Each hit, from a pop of any colour beside it or a
// blast, is collected at once (100 points and one toaster goal) and shoots a toast; until the
// toast has left, 0.81 s later, the toaster takes no hit. During the finale no toast flies
// and every hit is taken.
#include "board/ObstacleBlock.h"
#include "engine/Routine.h"

class ToasterBlock : public ObstacleBlock {
public:
    bool needPangFX = true; // no toast is in flight
    bool needPang = false;  // a hit waits for the pang pass

    void SetData(BLOCK_COLOR_TYPE color, int level) override;
    void SetBlockState(BLOCK_STATE_TYPE type) override;
    bool TryCollectObstacle(BLOCK_COLOR_TYPE color) override;
    bool CanDropableType() override;
    void PangFX() override;
    bool TryObstaclePang() override;
    void CancelCollectObstacle() override;

protected:
    // A toaster leaving the board takes its toast back to the pool with it.
    void OnDisable() override;

private:
    engine::Routine ToastRoutine();

    engine::Ref<engine::GameObject> toast; // the "FX_Toaster" in flight
};
