#pragma once
// One row of the mini map: a stage's number, its gold and crystal counts out of 15, a frame on
// the player's stage, a lock frame above it and a completion mark. Pooled as "MiniMapSlot" in
// the stage pool; the mini map's list rebinds the rows as the player scrolls.
#include <string_view>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"

class MiniMapSlot : public engine::Component {
public:
    static constexpr std::string_view kTemplateName = "MiniMapSlot";
    static constexpr float kWidth = 380.f;
    static constexpr float kHeight = 96.f;

    int stage = 0;
    engine::Ref<engine::Text> txtStage;
    engine::Ref<engine::Text> txtGold;
    engine::Ref<engine::Text> txtCrystal;
    engine::Ref<engine::GameObject> goCurrentFrame;
    engine::Ref<engine::GameObject> goLockFrame;
    engine::Ref<engine::GameObject> goCompleteIcon;

    // The row's template: the whole row is the jump button.
    static void BuildTemplate(engine::GameObject& root);

    void Initialize(int _stage, int gold, int cristal, int playerLastStage);
    // The lock frame alone: stages above the player's are marked (they can still be viewed).
    void UpdateLocked(int playerLastStage);
    // The row pressed: the mini map jumps the level map to this stage.
    void OnMoveToClick();
};
