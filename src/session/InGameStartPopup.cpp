/*
 * Shows the goals of a level as icons with counts, using one of four ready-made panels chosen by
 * the number of goals. BuildTemplate creates all four panels hidden and stores their icons and
 * labels in separate fields; LayoutOf gathers the fields of one panel, and InitPopup fills and
 * shows the one that fits. ShowPopup fills the popup from the global goal list before the opening
 * animation starts. RegisterTemplates has to run before this popup or one of its variants can be
 * created from its template.
 */
#include "session/InGameStartPopup.h"

#include <string>

#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "core/records/CollectObject.h"
#include "engine/GameObject.h"
#include "engine/Templates.h"
#include "engine/TypeName.h"
#include "session/InGameStartPopupVariants.h"

namespace {

using engine::Vector2;

// Icon places in the popup body, by number of goals.
constexpr Vector2 kIconPlaces[4][4] = {
    {{0.f, 20.f}},
    {{-90.f, 20.f}, {90.f, 20.f}},
    {{-150.f, 20.f}, {0.f, 20.f}, {150.f, 20.f}},
    {{-210.f, 20.f}, {-70.f, 20.f}, {70.f, 20.f}, {210.f, 20.f}},
};

// Registers T under its type name, with T's static BuildTemplate as the builder. The Has check
// makes repeated calls harmless and keeps an entry that already exists under that name.
template <class T>
void RegisterOnce() {
    const std::string& name = engine::TypeName<T>();
    if (!engine::Templates::Has(name)) engine::Templates::Register(name, &T::BuildTemplate);
}

} // namespace

// Builds the popup once as a template. The member-pointer tables map panel and slot to the
// separate fields, so one loop can fill them all; the row index is the number of goals minus one.
// A new panel size needs a row in each table, in kIconPlaces and in LayoutOf.
void InGameStartPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<InGameStartPopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {640.f, 440.f}, "popup_start");
    PopupLayout::AddText(*frame.MainBG, "Title", "Goals", {0.f, 160.f}, {560.f, 60.f}, 40);

    using ImageField = engine::Ref<engine::Image> InGameStartPopup::*;
    using TextField = engine::Ref<engine::Text> InGameStartPopup::*;
    const std::array<engine::Ref<engine::GameObject> InGameStartPopup::*, 4> panels = {
        &InGameStartPopup::Collect_1, &InGameStartPopup::Collect_2, &InGameStartPopup::Collect_3,
        &InGameStartPopup::Collect_4};
    const ImageField icons[4][4] = {
        {&InGameStartPopup::col1},
        {&InGameStartPopup::col2_1, &InGameStartPopup::col2_2},
        {&InGameStartPopup::col3_1, &InGameStartPopup::col3_2, &InGameStartPopup::col3_3},
        {&InGameStartPopup::col4_1, &InGameStartPopup::col4_2, &InGameStartPopup::col4_3, &InGameStartPopup::col4_4}};
    const TextField counts[4][4] = {
        {&InGameStartPopup::colT1},
        {&InGameStartPopup::colT2_1, &InGameStartPopup::colT2_2},
        {&InGameStartPopup::colT3_1, &InGameStartPopup::colT3_2, &InGameStartPopup::colT3_3},
        {&InGameStartPopup::colT4_1, &InGameStartPopup::colT4_2, &InGameStartPopup::colT4_3,
         &InGameStartPopup::colT4_4}};

    for (int n = 1; n <= 4; ++n) {
        const auto layout = static_cast<std::size_t>(n - 1);
        engine::GameObject* panel = engine::GameObject::CreateUI("Collect_" + std::to_string(n), frame.MainBG);
        panel->transform().rectData().sizeDelta = {620.f, 220.f};
        // Stops at n because the rest of each table row is empty: row 1 holds two fields, and its
        // slots 2 and 3 are null member pointers that must not be used.
        for (int i = 0; i < n; ++i) {
            const auto slot = static_cast<std::size_t>(i);
            const Vector2 at = kIconPlaces[layout][slot];
            engine::GameObject* icon = engine::GameObject::CreateUI("Icon_" + std::to_string(i + 1), panel);
            icon->transform().rectData().anchoredPosition = at;
            icon->transform().rectData().sizeDelta = {100.f, 100.f};
            auto* image = icon->AddComponent<engine::Image>();
            image->raycastTarget = false;
            popup->*icons[layout][slot] = image;
            // The count is a child of the panel and not of the icon, 80 below the icon's centre:
            // an icon at y 20 gets its label at y -60. It therefore keeps its place when InitPopup
            // resizes the icon.
            popup->*counts[layout][slot] =
                PopupLayout::AddText(*panel, "Count_" + std::to_string(i + 1), "0", {at.x, at.y - 80.f}, {120.f, 44.f}, 34);
        }
        // Panels start hidden; InitPopup later turns on at most one.
        panel->SetActive(false);
        popup->*panels[layout] = panel;
    }
    engine::GameObject* score = engine::GameObject::CreateUI("ScoreObj", frame.MainBG);
    popup->ScoreGoalText = PopupLayout::AddText(*score, "ScoreGoalText", "", {}, {400.f, 60.f}, 34);
    score->SetActive(false);
    popup->ScoreObj = score;

    // An empty anchor near the lower edge of the 440 high body; nothing is placed in it here.
    engine::GameObject* pivot = engine::GameObject::CreateUI("pivotBoosterAD", frame.MainBG);
    pivot->transform().rectData().anchoredPosition = {0.f, -150.f};
    popup->pivotBoosterAD = pivot;
}

void InGameStartPopup::RegisterTemplates() {
    RegisterOnce<InGameStartPopup>();
    RegisterOnce<InGameStartPopup_Block>();
    RegisterOnce<InGameStartPopup_Jack>();
    RegisterOnce<InGameStartPopup_Paper>();
    RegisterOnce<InGameStartPopup_PocketBall>();
    RegisterOnce<InGameStartPopup_Pogo>();
    RegisterOnce<InGameStartPopup_Slime>();
    RegisterOnce<InGameStartPopup_TopSpin>();
}

void InGameStartPopup::ShowPopup() {
    // A second call during a running animation is dropped, and the goals on display are not
    // refilled either. TweenComp lifts this block when the opening ends.
    if (isTween) return;
    InitPopup(&GameGlobalData::collectList);
    BeginShow(POPUP_DEFINE::POPUP_INGAMESTART, PopupBlocker::Scene, &InGameStartPopup::TweenComp);
}

void InGameStartPopup::TweenComp() { isTween = false; }

void InGameStartPopup::Close() { BeginClose(&InGameStartPopup::TweenCompClose); }

// The blocker is checked after FinishClose, so the decision rests on the queue as this close
// leaves it; with other popups still waiting the blocker stays.
void InGameStartPopup::TweenCompClose() {
    FinishClose();
    HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
}

// Collects the panel, icons and labels for n goals. n must be 1 to 4: it is used as index n - 1
// without a check, and 0 would wrap to a huge index. Entries can be null when a field is not set,
// so callers test each one. For n = 2 only slots 0 and 1 are filled.
InGameStartPopup::Layout InGameStartPopup::LayoutOf(int n) const {
    Layout layout;
    const engine::Ref<engine::GameObject>* panels[4] = {&Collect_1, &Collect_2, &Collect_3, &Collect_4};
    const engine::Ref<engine::Image>* icons[4][4] = {
        {&col1}, {&col2_1, &col2_2}, {&col3_1, &col3_2, &col3_3}, {&col4_1, &col4_2, &col4_3, &col4_4}};
    const engine::Ref<engine::Text>* counts[4][4] = {{&colT1},
                                                     {&colT2_1, &colT2_2},
                                                     {&colT3_1, &colT3_2, &colT3_3},
                                                     {&colT4_1, &colT4_2, &colT4_3, &colT4_4}};
    const auto k = static_cast<std::size_t>(n - 1);
    layout.panel = panels[k]->get();
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
        layout.icons[i] = icons[k][i]->get();
        layout.counts[i] = counts[k][i]->get();
    }
    return layout;
}

// Hides everything first, so a panel from an earlier fill cannot stay visible beside the new one.
// With no list, an empty list or more than four goals it stops there and the popup shows no goals.
// Goal i goes to slot i, so the list order is the order from left to right.
void InGameStartPopup::InitPopup(const std::vector<CollectObject>* list) {
    for (int n = 1; n <= 4; ++n)
        if (engine::GameObject* panel = LayoutOf(n).panel) panel->SetActive(false);
    if (ScoreObj) ScoreObj->SetActive(false);
    if (!list) return;
    const int n = static_cast<int>(list->size());
    if (n < 1 || n > 4) return;
    const Layout layout = LayoutOf(n);
    if (layout.panel) layout.panel->SetActive(true);
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
        const CollectObject& goal = (*list)[i];
        if (engine::Image* icon = layout.icons[i]) {
            icon->sprite = goal.sprite;
            // Has to follow the sprite, whose own size it takes; the 100 by 100 from the template
            // is only a starting value.
            icon->SetNativeSize();
        }
        if (engine::Text* count = layout.counts[i]) count->text = std::to_string(goal.collectCount);
    }
}
