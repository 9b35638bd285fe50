#pragma once
// The clear banner of the play scene: "Level Clear!" in its normal form, or its super form.
// The clear routine flies it in from above and out below before the finale; the clear popup
// decides the super form. Drawn over the popup blocker.
#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
}

class LevelClearText : public engine::Component {
public:
    engine::Ref<engine::GameObject> NormalClear;
    engine::Ref<engine::GameObject> SuperClear;

    void SetActive(bool bActive);
    // SuperClear shown and NormalClear hidden when true, the reverse when false.
    void SetSuperClear(bool isSuperClear);

    // The banner (hidden) under `parent`, a screen canvas: a ribbon with the two texts.
    static LevelClearText* Build(engine::GameObject& parent);
};
