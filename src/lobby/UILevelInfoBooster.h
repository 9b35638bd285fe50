#pragma once
// One start-booster slot of the pre-level popup (move+3, UFO or turtle): whether it is locked
// for the player's level, how many are owned, whether it is chosen or free, and the best-item
// hint of hard levels. Plain setters over its scene objects; the choice itself is the popup's.
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Renderers.h"
#include "engine/Tween.h"
#include "engine/UIControls.h"

class UILevelInfoBooster final : public engine::Component {
public:
    // The background of a chosen booster; white otherwise.
    static constexpr engine::Color kSelectedColor{0.f, 1.f, 0.709f, 1.f};
    static constexpr engine::Color kInkColor{0.13f, 0.17f, 0.26f, 1.f}; // texts on the slot and its bubble
    // The count badge while the tutorial overlay is shown.
    static constexpr engine::Color kTutorialGrey{0.5f, 0.5f, 0.5f, 1.f};
    static constexpr float kHintDelay = 0.5f;
    static constexpr float kHintDuration = 0.2f;

    engine::Ref<engine::GameObject> root; // the slot; its rect is placed by the slot layouts
    engine::Ref<engine::GameObject> goIcon;
    engine::Ref<engine::GameObject> goSelectFX;
    engine::Ref<engine::Button> btnItem;
    engine::Ref<engine::Image> imgBG;
    engine::Ref<engine::GameObject> goRemainCount; // carries the badge image
    engine::Ref<engine::Text> txtRemainCount;
    engine::Ref<engine::GameObject> goAddItem;
    engine::Ref<engine::GameObject> goFree;
    engine::Ref<engine::GameObject> goCheckIcon; // shown exactly while the booster is chosen
    engine::Ref<engine::GameObject> goLocked;    // shown exactly while the booster is locked
    engine::Ref<engine::GameObject> lockOnject;
    engine::Ref<engine::Text> lockText;
    engine::Ref<engine::GameObject> itemEarnedPos;
    engine::Ref<engine::GameObject> goBestItem;
    engine::Ref<engine::GameObject> goTalkBubble;
    engine::Ref<engine::GameObject> trTalkBubbleBG;

    void SetActiveIcon(bool active);
    void SetActiveLocked(bool active);
    void SetActiveLockedImage(bool active);
    void SetActiveLevelLockText(bool active);
    void SetActiveReaminCount(bool active);
    void SetActiveAddItem(bool active);
    void SetActiveFree(bool active);
    void SetActiveCheck(bool active);
    void SetLevelUnlockText(int level);
    void SetRemainCount(int count);
    void SetRemainCountColor(engine::Color color);
    void SetBGColor(engine::Color color);
    // In the play scene the effect's inner parts start again from unit scale.
    void SetActiveSelectFX(bool active);
    // Shown only when asked and not locked: grows from 0 to endScale after a short delay.
    void SetActiveBestItem(bool bActive, float endScale);
    // Shown only when asked and not locked: centred over the popup, then grows from 0 to 1.
    void SetActiveTalkBubble(bool bActive);
    void SetTalkBubbleMoveToCenter();

    bool IsLocked() const;
    bool IsChecked() const;
    engine::GameObject* Pivot() const { return root.get(); }
    engine::Button* ItemButton() const { return btnItem.get(); }
    engine::Vector3 ItemMoveToPosition() const;

    // The slot's objects under `slot` (a UI object sized by the caller), wired into a new view.
    static UILevelInfoBooster* Build(engine::GameObject& slot, const std::string& iconSprite);

private:
    engine::Tween bestItemTween_;
    engine::Tween bubbleTween_;
};
