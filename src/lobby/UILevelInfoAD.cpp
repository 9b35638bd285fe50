/*
 * Builds the slot's objects in code and lets the owner switch their visibility, icon and colour.
 * Build ties each object to a field of the view, and the setters test that field first, so a call
 * for an absent object does nothing. Both buttons are handed over without click handlers, which
 * the owner has to add.
 */
#include "lobby/UILevelInfoAD.h"

#include "core/popup/PopupLayout.h"
#include "engine/GameObject.h"

namespace {

void SetActiveOf(const engine::Ref<engine::GameObject>& object, bool active) {
    if (object) object->SetActive(active);
}

} // namespace

// Only the slot itself is hidden at the end. The check, the selection effect and the watch button
// are not switched off one by one, so the owner must set them before showing the slot.
UILevelInfoAD* UILevelInfoAD::Build(engine::GameObject& parent) {
    engine::GameObject* slot = PopupLayout::Place(parent, "ADSlot", {0.f, 0.f}, {117.f, 118.f});
    auto* view = slot->AddComponent<UILevelInfoAD>();
    view->pivot = slot;
    engine::GameObject* bg = engine::GameObject::CreateUI("BG", slot);
    PopupLayout::Stretch(*bg);
    view->imgBG = bg->AddComponent<engine::Image>();
    view->imgBG->sprite = "booster_slot_bg";
    view->goFxSelected = PopupLayout::Place(*slot, "FxSelected", {0.f, 0.f}, {130.f, 131.f});
    view->goFxSelected->AddComponent<engine::Image>()->sprite = "booster_select_fx";
    engine::GameObject* icon = PopupLayout::Place(*slot, "Icon", {0.f, 6.f}, {86.f, 86.f});
    view->imgBoosterIcon = icon->AddComponent<engine::Image>();
    view->goChecked = PopupLayout::Place(*slot, "Checked", {38.f, -38.f}, {44.f, 44.f});
    view->goChecked->AddComponent<engine::Image>()->sprite = "booster_check";
    // The whole slot takes the press below the watch button, which sits on its lower edge.
    view->btnADBottom =
        PopupLayout::AddButton(*slot, "ADButtonBottom", "booster_slot_hit", {0.f, 0.f}, {117.f, 118.f}, [] {});
    // Drops the empty handler that AddButton was given, so the owner's listeners start from a bare
    // list.
    view->btnADBottom->onClick.RemoveAllListeners();
    view->goADButton = PopupLayout::Place(*slot, "ADButtonPivot", {0.f, -52.f}, {100.f, 44.f});
    view->btnAD =
        PopupLayout::AddButton(*view->goADButton, "ADButton", "btn_watch_ad", {0.f, 0.f}, {100.f, 44.f}, [] {});
    view->btnAD->onClick.RemoveAllListeners();
    PopupLayout::AddText(*view->btnAD->gameObject(), "Label", "Free", {0.f, 0.f}, {90.f, 40.f}, 24);
    slot->SetActive(false);
    return view;
}

// Returns the transform of the pivot, not of the button inside it, so moving or scaling it carries
// the button and its label along. Null without a pivot.
engine::Transform* UILevelInfoAD::ADBtnTransform() const { return goADButton ? &goADButton->transform() : nullptr; }

void UILevelInfoAD::SetActive(bool active) { SetActiveOf(pivot, active); }

void UILevelInfoAD::SetActiveADButton(bool active) { SetActiveOf(goADButton, active); }

void UILevelInfoAD::SetActiveButton(bool active) {
    if (btnAD) btnAD->interactable = active;
}

void UILevelInfoAD::SetBoosterIcon(const std::string& sprite) {
    if (imgBoosterIcon) imgBoosterIcon->sprite = sprite;
}

void UILevelInfoAD::SetBGColor(engine::Color color) {
    if (imgBG) imgBG->color = color;
}
