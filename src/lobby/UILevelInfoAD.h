#pragma once
// The pre-level popup's fourth slot: the start booster offered for watching an advertisement
// after repeated failures of a level. It shows the offer (a bouncing watch button over the
// reward box) or, once granted, the booster's icon with a check. Plain setters over its scene
// objects; LevelInfoPopup decides what it shows.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Renderers.h"
#include "engine/UIControls.h"

namespace engine {
class GameObject;
class Transform;
} // namespace engine

class UILevelInfoAD final : public engine::Component {
public:
    engine::Ref<engine::GameObject> pivot; // the slot; its rect is placed by the slot layouts
    engine::Ref<engine::Button> btnAD;
    engine::Ref<engine::Button> btnADBottom;
    engine::Ref<engine::GameObject> goChecked;
    engine::Ref<engine::GameObject> goFxSelected;
    engine::Ref<engine::Image> imgBoosterIcon;
    engine::Ref<engine::Image> imgBG;
    engine::Ref<engine::GameObject> goADButton;

    // The slot's objects under `parent`, named for scripts ("ADSlot", its "ADButton" and
    // "ADButtonBottom"), wired into a new view on the slot; the slot starts hidden.
    static UILevelInfoAD* Build(engine::GameObject& parent);

    engine::GameObject* Pivot() const { return pivot.get(); }
    engine::Button* ButtonAD() const { return btnAD.get(); }
    engine::Button* ButtonADBottom() const { return btnADBottom.get(); }
    engine::GameObject* Checked() const { return goChecked.get(); }
    engine::GameObject* FxSelected() const { return goFxSelected.get(); }
    engine::Transform* ADBtnTransform() const;

    void SetActive(bool active);
    void SetActiveADButton(bool active);
    // Enables or disables btnAD only.
    void SetActiveButton(bool active);
    void SetBoosterIcon(const std::string& sprite);
    void SetBGColor(engine::Color color);
};
