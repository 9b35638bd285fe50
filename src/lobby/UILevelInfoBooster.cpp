/*
 * Builds one booster slot and switches its parts on and off for the owner. The slot keeps no
 * separate state: whether it is locked or checked is read back from the active flags of the
 * objects concerned. The two hints, the best-item badge and the talk bubble, consult that lock
 * when they are requested, so the lock has to be set before them. Each hint has its own tween,
 * which is killed before the hint is shown again or hidden.
 */
#include "lobby/UILevelInfoBooster.h"

#include <functional>

#include "core/GameGlobalData.h"
#include "core/popup/PopupLayout.h"

namespace {

void Show(const engine::Ref<engine::GameObject>& object, bool active) {
    if (engine::GameObject* live = object.get()) live->SetActive(active);
}

// Scale from 0 to `endScale` with the hint's delay and easing.
engine::Tween Grow(engine::GameObject& object, float endScale) {
    engine::Transform& t = object.transform();
    // Set at once rather than by the tween, so the object is invisible during the delay and a
    // repeated hint grows from nothing again.
    t.localScale = {0.f, 0.f, 1.f};
    return engine::tween::DOScale(t, endScale, UILevelInfoBooster::kHintDuration)
        .SetDelay(UILevelInfoBooster::kHintDelay)
        .SetEase(engine::Ease::OutBack);
}

// Walks the whole subtree below `object`, whose own scale is left alone. A descendant named
// `effectName` keeps its scale too, but the walk still goes on into its children.
void ResetScales(engine::GameObject& object, const std::string& effectName) {
    for (const auto& child : object.children()) {
        if (child->name() != effectName) child->transform().localScale = {1.f, 1.f, 1.f};
        ResetScales(*child, effectName);
    }
}

} // namespace

void UILevelInfoBooster::SetActiveIcon(bool active) { Show(goIcon, active); }
void UILevelInfoBooster::SetActiveLocked(bool active) { Show(goLocked, active); }
// Build puts the lock image and the level text under goLocked, so this switch and the next one
// show something only while goLocked is active as well.
void UILevelInfoBooster::SetActiveLockedImage(bool active) { Show(lockOnject, active); }
void UILevelInfoBooster::SetActiveLevelLockText(bool active) {
    if (engine::Text* text = lockText.get()) text->gameObject()->SetActive(active);
}
void UILevelInfoBooster::SetActiveReaminCount(bool active) { Show(goRemainCount, active); }
void UILevelInfoBooster::SetActiveAddItem(bool active) { Show(goAddItem, active); }
void UILevelInfoBooster::SetActiveFree(bool active) { Show(goFree, active); }
void UILevelInfoBooster::SetActiveCheck(bool active) { Show(goCheckIcon, active); }

void UILevelInfoBooster::SetLevelUnlockText(int level) {
    if (engine::Text* text = lockText.get()) text->text = "Lv " + std::to_string(level);
}

void UILevelInfoBooster::SetRemainCount(int count) {
    if (engine::Text* text = txtRemainCount.get()) text->text = std::to_string(count);
}

// Colours the badge's picture and its number alike; either one is skipped when absent.
void UILevelInfoBooster::SetRemainCountColor(engine::Color color) {
    if (engine::GameObject* badge = goRemainCount.get())
        if (auto* image = badge->GetComponent<engine::Image>()) image->color = color;
    if (engine::Text* text = txtRemainCount.get()) text->color = color;
}

void UILevelInfoBooster::SetBGColor(engine::Color color) {
    if (engine::Image* image = imgBG.get()) image->color = color;
}

void UILevelInfoBooster::SetActiveSelectFX(bool active) {
    engine::GameObject* fx = goSelectFX.get();
    if (!fx) return;
    // Done before activation, so that in the game scene the effect's parts appear at full size
    // whatever scale they were left with. Switching the effect off leaves the scales as they are.
    if (active && GameGlobalData::CURRENT_SCENE == GameGlobalData::INGAME_SCENE) ResetScales(*fx, fx->name());
    fx->SetActive(active);
}

// A locked slot gets no badge even when one is asked for. Locking the slot later does not hide a
// badge already shown; that takes another call.
void UILevelInfoBooster::SetActiveBestItem(bool bActive, float endScale) {
    engine::GameObject* badge = goBestItem.get();
    if (!badge) return;
    // Must come first: a tween left over from an earlier call would go on changing the scale of a
    // badge that is now hidden or growing anew.
    bestItemTween_.Kill();
    const bool show = bActive && !IsLocked();
    badge->SetActive(show);
    if (show) bestItemTween_ = Grow(*badge, endScale);
}

void UILevelInfoBooster::SetActiveTalkBubble(bool bActive) {
    engine::GameObject* bubble = goTalkBubble.get();
    if (!bubble) return;
    bubbleTween_.Kill();
    const bool show = bActive && !IsLocked();
    bubble->SetActive(show);
    if (!show) return;
    // The slot's position is read afresh on each showing, so a slot moved by a new layout still
    // gets its bubble in the right place.
    SetTalkBubbleMoveToCenter();
    bubbleTween_ = Grow(*bubble, 1.f);
}

// Cancels the slot's own horizontal offset: a slot at x = -150 puts the background at +150, and as
// Build leaves the bubble at x = 0 the sum is 0. Slots side by side under one parent therefore
// show their bubbles at the same spot. It has to run again after the slot moves.
void UILevelInfoBooster::SetTalkBubbleMoveToCenter() {
    engine::GameObject* bg = trTalkBubbleBG.get();
    engine::GameObject* slot = root.get();
    if (!bg || !slot) return;
    bg->transform().rectData().anchoredPosition.x = -slot->transform().rectData().anchoredPosition.x;
}

bool UILevelInfoBooster::IsLocked() const { return engine::ActiveSelf(goLocked); }
bool UILevelInfoBooster::IsChecked() const { return engine::ActiveSelf(goCheckIcon); }

// The world position an earned item flies to; the zero vector when the marker is absent, which
// callers can't tell from a real position.
engine::Vector3 UILevelInfoBooster::ItemMoveToPosition() const {
    if (const engine::GameObject* target = itemEarnedPos.get()) return target->transform().position();
    return {};
}

// The slot needs its final sizeDelta before this call, because the parts are sized from it once: a
// slot 120 wide gets an icon of 84 and a selection effect of 136.
UILevelInfoBooster* UILevelInfoBooster::Build(engine::GameObject& slot, const std::string& iconSprite) {
    auto* view = slot.AddComponent<UILevelInfoBooster>();
    view->root = &slot;
    const engine::Vector2 size = slot.transform().rectData().sizeDelta;
    auto* bg = slot.AddComponent<engine::Image>();
    bg->sprite = "booster_slot_bg";
    view->imgBG = bg;
    auto* button = slot.AddComponent<engine::Button>();
    button->targetGraphic = bg;
    view->btnItem = button;

    const auto image = [](engine::GameObject& parent, const char* name, const std::string& sprite,
                          engine::Vector2 position, engine::Vector2 extent) {
        engine::GameObject* object = PopupLayout::Place(parent, name, position, extent);
        object->AddComponent<engine::Image>()->sprite = sprite;
        return object;
    };
    view->goSelectFX = image(slot, "SelectFX", "booster_select_fx", {0.f, 0.f}, {size.x + 16.f, size.y + 16.f});
    // Keeps the effect first among the slot's children, behind the icon, even if the slot had
    // children before.
    view->goSelectFX->transform().SetAsFirstSibling();
    view->goIcon = image(slot, "Icon", iconSprite, {0.f, 4.f}, {size.x * 0.7f, size.y * 0.7f});
    // The add button, the count badge and the check share one corner, at (43.2, -43.2) on a 120 by
    // 120 slot, so they overlap if shown together.
    view->goAddItem = image(slot, "AddItem", "btn_add", {size.x * 0.36f, -size.y * 0.36f}, {44.f, 44.f});
    engine::GameObject* badge = image(slot, "RemainCount", "badge", {size.x * 0.36f, -size.y * 0.36f},
                                      {48.f, 44.f});
    view->goRemainCount = badge;
    view->txtRemainCount = PopupLayout::AddText(*badge, "Count", "0", {0.f, 0.f}, {48.f, 40.f}, 26);
    view->goFree = image(slot, "Free", "badge_free", {0.f, -size.y * 0.36f}, {size.x * 0.8f, 34.f});
    view->goCheckIcon = image(slot, "Check", "icon_check", {size.x * 0.36f, -size.y * 0.36f}, {46.f, 46.f});
    engine::GameObject* locked = PopupLayout::Place(slot, "Locked", {0.f, 0.f}, size);
    view->goLocked = locked;
    view->lockOnject = image(*locked, "LockImage", "item_lock", {0.f, 8.f}, {size.x * 0.5f, size.y * 0.5f});
    view->lockText = PopupLayout::AddText(*locked, "LockText", "", {0.f, -size.y * 0.32f}, {size.x, 34.f}, 24);
    view->lockText->color = kInkColor; // dark on the slot's light face
    // Has no picture; it only marks the slot's centre for ItemMoveToPosition.
    view->itemEarnedPos = PopupLayout::Place(slot, "ItemEarnedPos", {0.f, 0.f}, {1.f, 1.f});
    view->goBestItem = image(slot, "BestItem", "booster_best", {0.f, size.y * 0.5f}, {size.x * 0.8f, 36.f});
    // The bubble sits under the slots, between them and the play button.
    engine::GameObject* bubble = PopupLayout::Place(slot, "TalkBubble", {0.f, -size.y * 0.5f - 38.f}, {1.f, 1.f});
    view->goTalkBubble = bubble;
    engine::GameObject* bubbleBG = image(*bubble, "TalkBubbleBG", "talk_bubble", {0.f, 0.f}, {320.f, 64.f});
    view->trTalkBubbleBG = bubbleBG;
    PopupLayout::AddLocaleText(*bubbleBG, "Text", "Popup_Description_Best_Item", {0.f, 0.f}, {290.f, 50.f}, 24)
        ->color = kInkColor;

    // With goLocked off, a new slot counts as unlocked until SetActiveLocked says otherwise. The
    // icon and the count badge are not in this list, so Build does not hide them.
    for (const engine::Ref<engine::GameObject>& off :
         {view->goSelectFX, view->goAddItem, view->goFree, view->goCheckIcon, view->goLocked, view->goBestItem,
          view->goTalkBubble})
        off->SetActive(false);
    return view;
}
