/*
 * Makes the row template for the stage list and fills each row with a stage's number, trophy
 * counts and marks. MiniMap calls Initialize on a new row and again whenever the row is reused for
 * another stage, and a tap passes the stored stage back to MiniMap.
 */
#include "lobby/MiniMapSlot.h"

#include <string>

#include "core/popup/PopupLayout.h"
#include "engine/StringFormat.h"
#include "lobby/MiniMap.h"

namespace {

// Also written out as "/15" in the count labels below, so both must change together.
constexpr int kLevelsPerStage = 15;

void SetText(const engine::Ref<engine::Text>& label, std::string text) {
    if (engine::Text* t = label.get()) t->text = std::move(text);
}

engine::GameObject* Picture(engine::GameObject& parent, std::string name, std::string sprite, engine::Vector2 at,
                            engine::Vector2 size) {
    engine::GameObject* object = PopupLayout::Place(parent, std::move(name), at, size);
    auto* image = object->AddComponent<engine::Image>();
    image->sprite = std::move(sprite);
    // Pictures ignore raycasts so that taps on them reach the row's button.
    image->raycastTarget = false;
    return object;
}

} // namespace

void MiniMapSlot::BuildTemplate(engine::GameObject& root) {
    auto* slot = root.AddComponent<MiniMapSlot>();
    // Rows stand by their top edge from the list content's top edge.
    engine::RectData& rect = root.transform().rectData();
    rect.anchorMin = rect.anchorMax = rect.pivot = {0.5f, 1.f};
    // The row is 8 shorter than the kHeight step MiniMap gives the list, which leaves a gap
    // between rows.
    rect.sizeDelta = {kWidth, kHeight - 8.f};
    auto* background = root.AddComponent<engine::Image>();
    background->sprite = "minimap_slot";
    auto* button = root.AddComponent<engine::Button>();
    button->onClick.AddListener([ref = engine::Ref<MiniMapSlot>(slot)] {
        if (MiniMapSlot* live = ref.get()) live->OnMoveToClick();
    });

    const float h = kHeight - 8.f;
    // Both frames span the whole row and are added first, so the numbers and icons lie over them.
    slot->goCurrentFrame = Picture(root, "CurrentFrame", "minimap_slot_current", {0.f, 0.f}, {kWidth, h});
    slot->goLockFrame = Picture(root, "LockFrame", "minimap_slot_lock", {0.f, 0.f}, {kWidth, h});
    slot->txtStage = PopupLayout::AddText(root, "txtStage", "", {-140.f, 0.f}, {80.f, 60.f}, 36);
    Picture(root, "GoldIcon", "icon_trophy_gold", {-60.f, 0.f}, {44.f, 44.f});
    slot->txtGold = PopupLayout::AddText(root, "txtGold", "", {0.f, 0.f}, {80.f, 40.f}, 26);
    Picture(root, "CrystalIcon", "icon_trophy_crystal", {60.f, 0.f}, {44.f, 44.f});
    slot->txtCrystal = PopupLayout::AddText(root, "txtCrystal", "", {120.f, 0.f}, {80.f, 40.f}, 26);
    slot->goCompleteIcon = Picture(root, "CompleteIcon", "minimap_complete", {165.f, 0.f}, {40.f, 40.f});
}

// Sets every changing part, so a reused row keeps nothing of its former stage. The stage is stored
// first because UpdateLocked compares against it.
void MiniMapSlot::Initialize(int _stage, int gold, int cristal, int playerLastStage) {
    stage = _stage;
    SetText(txtStage, engine::Format("{0}", stage));
    SetText(txtGold, engine::Format("{0}/15", gold));
    SetText(txtCrystal, engine::Format("{0}/15", cristal));
    SetActive(goCurrentFrame, stage == playerLastStage);
    UpdateLocked(playerLastStage);
    // Shown only when all 15 levels have both trophies; 15 gold with 14 crystal is not enough.
    SetActive(goCompleteIcon, gold == kLevelsPerStage && cristal == kLevelsPerStage);
}

// Split from Initialize so that ShowMap can renew the lock alone. For a player in stage 7, row 7
// is open and row 8 locked.
void MiniMapSlot::UpdateLocked(int playerLastStage) { SetActive(goLockFrame, stage > playerLastStage); }

// Passes false because this is not the home button; MiniMap decides whether the tap counts.
void MiniMapSlot::OnMoveToClick() {
    if (MiniMap* map = MiniMap::Instance()) map->OnSlotMoveToClick(stage, false);
}
