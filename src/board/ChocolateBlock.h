#pragma once
// Chocolate: one to five layers that hold their cell (nothing falls through them). Plain
// chocolate takes a pop of any colour beside it, coloured chocolate only a pop of its colour;
// blasts hit both. Every hit is counted, and each pang pass peels one of the pending ones;
// each layer before the last scores 100, the last one collects it.
#include "board/ObstacleBlock.h"

class ChocolateBlock : public ObstacleBlock {
public:
    engine::Ref<engine::SpriteRenderer> fxIdleSprite; // second idle picture, set by the template
    engine::Ref<engine::GameObject> fxChocolate;      // the layer-break animation, set by the template
    engine::Ref<engine::Animator> animator;           // fxChocolate's controller
    int remainCount = 5;                              // layers left
    bool needPangFX = true;                           // a hit's animation is still to play
    int remainComboPang = 0;                          // hits taken and not yet peeled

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
};
