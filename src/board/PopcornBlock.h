#pragma once
// Popcorn: one to four layers, each taken by a pop of any colour beside it or by a blast; at
// most one layer per pang pass. Each layer before the last scores 100; the last one collects it.
#include "board/ObstacleBlock.h"

class PopcornBlock : public ObstacleBlock {
public:
    engine::Ref<engine::GameObject> fxPopcorn; // the layer-break animation, set by the template
    engine::Ref<engine::Animator> animator;    // fxPopcorn's controller
    int remainCount = 4;                       // layers left
    bool needPang = false;                     // a hit waits for the pang pass
    bool needPangFX = false;                   // the hit's animation is still to play

    void SetBlockOrderUp() override;
    void SetBlockOrderOriginal() override;
    void SetData(BLOCK_COLOR_TYPE color, int level) override;
    void SetBlockState(BLOCK_STATE_TYPE type) override;
    bool TryCollectObstacle(BLOCK_COLOR_TYPE color) override;
    void Pang() override;
    void PangFX() override;
    bool TryObstaclePang() override;
    void CancelCollectObstacle() override;

private:
    void ShowLayers();
};
