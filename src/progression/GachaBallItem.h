#pragma once
// The view of an opened buff capsule on the gacha's reward page ("FX_GachaBallOpen" of the
// stage pool): the buff's icon and its amount ("x600", "30min", "2hr").
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Renderers.h"
#include "progression/GachaRules.h"

class GachaBallItem final : public engine::Component {
public:
    engine::Ref<engine::Image> ItemImage;
    engine::Ref<engine::Text> ItemText;
    engine::Ref<engine::Image> UpBallImage; // the capsule halves; optional
    engine::Ref<engine::Image> DownBallImage;

    void SetBallItem(int itemId, int amount, GachaRules::BallImageType look);
};
