/*
 * Runs the tutorial of a level as a chain of server rows. CheckTutorial picks the rows,
 * ShowNextTutorial moves current_index to the next one, and StepRoutine waits out that step's
 * delay before ShowStep fills the overlay. A tap on an offered item comes back through
 * ClickTutorialItem, which advances the same chain. The answers to which taps are allowed come
 * from current_order_tutorial, touchLock and touch_positions, and HandDownRules copies them into
 * the board's rules, so it has to follow a change to any of them. CheckTutorial must run before
 * the first ShowNextTutorial, and the call after the last step clears the state and fires
 * onCompleted once.
 */
#include "session/IngameTutorialManager.h"

#include <algorithm>
#include <string>

#include "analytics/events/InitialLaunchFunnelManager.h"
#include "board/IngameMapManager.h"
#include "core/GameGlobalData.h"
#include "core/NumberText.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/PopupLayout.h"
#include "engine/UIControls.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/StringFormat.h"
#include "server/NetworkManager.h"
#include "session/IngameStateManager.h"
#include "session/IngameTouchManager.h"
#include "session/IngameUIManager.h"
#include "social/FacebookManager.h"

namespace {

using engine::GameObject;
using engine::Vector2;
using G = GameGlobalData;

// Values of a row's location. The first three are shown as steps and differ in what stays
// undimmed; kBoosterLesson is no step, it just places a booster while the rows are read.
constexpr int kBoardStep = 0;
constexpr int kGoalStep = 4;
constexpr int kMoveStep = 5;
constexpr int kBoosterLesson = 2;

// Guides by character index; any index past the first two is the third guide.
constexpr const char* kGuideNames[3] = {"Common_Character_Name_Kestrin", "Common_Character_Name_Vaddo",
                                        "Common_Character_Name_Tobrun"};

// One level's event text. In each row below, number is the level plus 3, so level 10 carries 13.
struct FunnelRow {
    int level;
    int number;
    const char* text;
};
// Placeholders are filled by FunnelText: {0} the row's number, {1} a sub-number derived from the
// step, {2} the level, {3} the step index. The texts go out as event names, so the uneven spaces
// and underscores before {3} are part of the name.
constexpr FunnelRow kFunnelRows[] = {
    {1, 4, "{0:D2}-{1}. Level {2} : Tutorial_2match {3}"},
    {2, 5, "{0:D2}-{1}. Level {2} : Tutorial_5match {3}"},
    {3, 6, "{0:D2}-{1}. Level {2} : Tutorial_7match {3}"},
    {4, 7, "{0:D2}-{1}. Level {2} : Tutorial_10match {3}"},
    {5, 8, "{0:D2}-{1}. Level {2} : Tutorial_Rocket and UFO {3}"},
    {6, 9, "{0:D2}-{1}. Level {2} : Tutorial_Salt {3}"},
    {10, 13, "{0:D2}-{1}. Level {2} : Tutorial_Bringdown {3}"},
    {13, 16, "{0:D2}-{1}. Level {2} : Tutorial_PunchGun_{3}"},
    {15, 18, "{0:D2}-{1}. Level {2} : Tutorial_HorizontalDart_{3}"},
    {16, 19, "{0:D2}-{1}. Level {2} : Tutorial_Toaster {3}"},
    {18, 21, "{0:D2}-{1}. Level {2} : Tutorial_VerticalDart_{3}"},
    {20, 23, "{0:D2}-{1}. Level {2} : Tutorial_Dice_{3}"},
};

// Falls back to 0 without a network manager or user info, so callers need no null check of their
// own.
int LevelReached() {
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    return user ? user->game_level : 0;
}

engine::Image* AddImage(GameObject& parent, const std::string& name, const std::string& sprite, Vector2 at,
                        Vector2 size, engine::Color color = engine::Color::white()) {
    GameObject* object = GameObject::CreateUI(name, &parent);
    engine::RectData& rect = object->transform().rectData();
    rect.sizeDelta = size;
    rect.anchoredPosition = at;
    auto* image = object->AddComponent<engine::Image>();
    image->sprite = sprite;
    image->color = color;
    // Pictures do not catch taps, so the board and buttons under the overlay stay reachable. An
    // image that has to be clicked must switch this back on, as the item highlights do.
    image->raycastTarget = false;
    return image;
}

engine::Text* AddText(GameObject& parent, const std::string& name, const std::string& text, Vector2 at, Vector2 size,
                      int fontSize) {
    GameObject* object = GameObject::CreateUI(name, &parent);
    engine::RectData& rect = object->transform().rectData();
    rect.sizeDelta = size;
    rect.anchoredPosition = at;
    auto* label = object->AddComponent<engine::Text>();
    label->text = text;
    label->fontSize = fontSize;
    return label;
}

// A UI object spanning its anchors' box, moved by its pivot.
GameObject* Stretch(GameObject& parent, const std::string& name, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                    Vector2 size, Vector2 at) {
    GameObject* object = GameObject::CreateUI(name, &parent);
    engine::RectData& rect = object->transform().rectData();
    rect.anchorMin = anchorMin;
    rect.anchorMax = anchorMax;
    rect.pivot = pivot;
    rect.sizeDelta = size;
    rect.anchoredPosition = at;
    return object;
}

// The dimmer's sprite carries its own see-through dark.
constexpr engine::Color kDim = engine::Color::white();

// The dimming is purely visual: with raycastTarget off, a tap goes through the panel, and which
// cells accept it is decided by IsTouchPossible.
void DimPanel(GameObject& panel) {
    auto* image = panel.AddComponent<engine::Image>();
    image->sprite = "tutorial_dim";
    image->color = kDim;
    image->raycastTarget = false;
}

// The whole screen dimmed but a hole around a part of the top bar: `centre` is the hole's
// centre from the screen's top centre (y down), `size` its size, in design pixels.
GameObject* DimAround(GameObject& parent, const std::string& name, Vector2 centre, Vector2 size) {
    // Four panels meet around the hole without overlapping, since two see-through layers would
    // darken a strip twice. For centre (-228, 138) and size (256, 206) the hole runs from 35 to
    // 241 below the top edge and from -356 to -100 across, measured from the screen's middle.
    GameObject* root = Stretch(parent, name, {0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {0.f, 0.f}, {});
    const float top = centre.y - size.y * 0.5f;
    const float bottom = centre.y + size.y * 0.5f;
    DimPanel(*Stretch(*root, "Above", {0.f, 1.f}, {1.f, 1.f}, {0.5f, 1.f}, {0.f, top}, {}));
    DimPanel(*Stretch(*root, "Below", {0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.f}, {0.f, -bottom}, {}));
    // The side panels each start from one half of the screen, so their width adjusts to the
    // screen. In the same example the left one is half the width less 356 and the right one half
    // the width plus 100, which puts their inner edges at -356 and -100.
    DimPanel(*Stretch(*root, "Left", {0.f, 1.f}, {0.5f, 1.f}, {0.f, 1.f}, {centre.x - size.x * 0.5f, size.y}, {0.f, -top}));
    DimPanel(*Stretch(*root, "Right", {0.5f, 1.f}, {1.f, 1.f}, {1.f, 1.f}, {-(centre.x + size.x * 0.5f), size.y},
                      {0.f, -top}));
    return root;
}

// Reads the same value SetLocal writes: the anchored position for a UI object, the local position
// for a world object.
engine::Vector3 LocalOf(const GameObject& object) {
    const auto& rect = object.transform().rect;
    if (rect) return {rect->anchoredPosition.x, rect->anchoredPosition.y, 0.f};
    return object.transform().localPosition;
}

// A UI object's place is its anchored position alone: the local position adds to it.
void SetLocal(GameObject& object, float x, float y) {
    engine::Transform& t = object.transform();
    if (auto& rect = t.rect) {
        rect->anchoredPosition = {x, y};
        t.localPosition = {0.f, 0.f, t.localPosition.z};
        return;
    }
    t.localPosition = {x, y, 0.f};
}

// PlaceTextAnchors uses half of this height to keep the frame off the tiles and on the screen, so
// the frame must be built at this very size.
constexpr Vector2 kFrameSize{660.f, 190.f};
constexpr engine::Color kInk{0.12f, 0.15f, 0.25f, 1.f};
// Matches the height of the "Bottom" dim panel in BuildOverlay; change both together.
constexpr float kItemBarHeight = 170.f;

} // namespace

// ---- life ----

void IngameTutorialManager::Awake() {
    // An overlay already wired to Switch is kept; building a second one would overwrite the wired
    // fields.
    if (!Switch) BuildOverlay(*gameObject());
}

void IngameTutorialManager::OnDestroy() {
    // The finger and the arrow may hang under a tile of the board; they go with this overlay.
    if (finger) engine::Destroy(finger.get());
    if (arrow) engine::Destroy(arrow.get());
}

// ---- selecting the steps ----

int IngameTutorialManager::CheckTutorial(int /*gid*/) {
    current_tutorials.clear();
    current_index = 0;
    const NetworkManager* network = NetworkManager::Instance();
    const std::vector<TutorialInfo_Json>* rows = network ? network->tutorialList() : nullptr;
    const int reached = LevelReached();
    // A replayed level below the one reached gets no tutorial, and neither do its start-booster
    // lessons run.
    if (!rows || G::NowPlayLevel != reached) return 0;
    for (const TutorialInfo_Json& row : *rows) {
        if (row.gid != reached) continue;
        if (row.location == kBoardStep || row.location == kGoalStep || row.location == kMoveStep) {
            current_tutorials.push_back(row);
        } else if (row.location == kBoosterLesson && !row.booster_position.empty()) {
            const std::optional<Cell> cell = ParseCell(row.booster_position);
            // A text without two numbers is passed over silently, while a readable cell off the
            // board is logged below, since it points to a wrong row on the server.
            if (!cell) continue;
            if (!OnBoard(*cell)) {
                engine::Debug::LogWarning(engine::Format(
                    "[Tutorial] level {0}: start booster cell {1} is off the board; the booster lands where the "
                    "board puts it",
                    row.gid, row.booster_position));
                continue;
            }
            if (IngameMapManager* map = IngameMapManager::Instance())
                map->SetStartItemPosition(cell->first, cell->second, row.item_id);
        }
    }
    return static_cast<int>(current_tutorials.size());
}

// ---- advancing ----

void IngameTutorialManager::ShowNextTutorial(std::function<void()> completed) {
    // An empty argument keeps the callback stored earlier, which lets ClickTutorialItem advance
    // the sequence without knowing what follows it.
    if (completed) onCompleted = std::move(completed);
    // Lowers the cells of the step being left before the next one raises its own; raisedCells_
    // would otherwise mix the two steps.
    ResetCoordination();
    ++current_index;
    // Orders count from 1 and should run without gaps or repeats up to the number of rows. Three
    // rows with orders 1, 2, 3 show three steps and the fourth call ends the sequence; two rows
    // with orders 1 and 3 end it at the second call, because no row has order 2.
    if (static_cast<int>(current_tutorials.size()) >= current_index) {
        // The step is the last row carrying this order.
        const TutorialInfo_Json* step = nullptr;
        for (const TutorialInfo_Json& row : current_tutorials)
            if (row.order == current_index) step = &row;
        if (step) {
            current_order_tutorial = *step;
            SendFunnelEvent();
            // A previous step may still be waiting for its delay; left running, it would later
            // draw itself over the newer step.
            if (stepRoutine_.IsRunning()) StopCoroutine(stepRoutine_);
            stepRoutine_ = StartCoroutine(StepRoutine());
            HandDownRules();
            return;
        }
        // Server rows with a gap in their orders: the sequence ends here, as after its last
        // step, so the level still gets its start boosters and the board its taps.
        engine::Debug::LogWarning(engine::Format(
            "[Tutorial] level {0} has no step {1} among its {2} steps; the tutorial ends here", G::NowPlayLevel,
            current_index, current_tutorials.size()));
    }

    // The end of the sequence.
    if (current_index > 1) engine::Debug::Log(engine::Format("[Tutorial] level {0}: the tutorial is over", G::NowPlayLevel));
    if (stepRoutine_.IsRunning()) StopCoroutine(stepRoutine_);
    isItemUseStep = false;
    // The free item is the sequence's gift, not the level's.
    freeItem = -1;
    touchLock = false;
    SetBoardTouchLock(false);
    SetActive(Switch, false);
    // In the overlay built here the pointers and the board's dimmer hang in the world, not under
    // Switch, so hiding Switch does not hide them.
    SetActive(finger, false);
    SetActive(arrow, false);
    SetActive(blocker, false);
    SetActive(blockerHud, false);
    current_index = 0;
    current_order_tutorial.reset();
    touch_positions.clear();
    // Must come after the index and the current step are cleared: the rules then say that no
    // tutorial runs and that each cell is touchable again.
    HandDownRules();
    if (onCompleted) {
        // Once: a later call outside a sequence must not run the level start again.
        std::function<void()> action = std::move(onCompleted);
        // A moved-from std::function has no guaranteed content, so it is emptied explicitly. The
        // call goes through the local copy after the state is reset, which allows the action to
        // call back into this class.
        onCompleted = nullptr;
        action();
    }
}

engine::Routine IngameTutorialManager::StepRoutine() {
    // A copy, because the routine is suspended below while current_order_tutorial can be replaced
    // or reset.
    const TutorialInfo_Json step = *current_order_tutorial;
    touchLock = true;
    SetBoardTouchLock(true);
    SetActive(blocker, false);
    SetActive(blockerHud, false);
    SetActive(blockerGoal, false);
    SetActive(blockerMove, false);
    SetActive(finger, false);
    SetActive(arrow, false);
    // With touchLock set, this hand-down marks the whole board untouchable for the length of the
    // wait.
    HandDownRules();
    if (step.start_delay > 0.0)
        co_await engine::WaitForSeconds(step.start_delay);
    else
        co_await engine::NextFrame{};
    touchLock = false;
    SetBoardTouchLock(false);
    ShowStep(step);
    // A second hand-down is needed here: the lock has just been lifted and ShowStep has filled
    // touch_positions, neither of which the board's rules know yet.
    HandDownRules();
}

// Fills the overlay from one row. The text anchors are placed before the frame is attached to one
// of them, and the tap hint is switched on before SetCoordination decides its height.
void IngameTutorialManager::ShowStep(const TutorialInfo_Json& step) {
    engine::Debug::Log(engine::Format("[Tutorial] level {0} step {1} shown", step.gid, step.order));
    SetActive(Switch, true);
    SetActive(blocker, step.location == kBoardStep);
    SetActive(blockerHud, step.location == kBoardStep);
    // The board's dimmer covers the screen behind the bars: a bar's own dim shows only over the bar,
    // or the two would lie over each other and darken the empty place twice.
    if (GameObject* hud = blockerHud.get(); hud && step.location == kBoardStep)
        if (GameObject* bottomDim = hud->FindChild("Bottom")) {
            const IngameUIManager* ui = IngameUIManager::Instance();
            const GameObject* bar = ui ? ui->uiBot.get() : nullptr;
            bottomDim->SetActive(bar && bar->activeInHierarchy());
        }
    SetActive(blockerGoal, step.location == kGoalStep);
    SetActive(blockerMove, step.location == kMoveStep);

    const LocaleManager* locale = LocaleManager::Instance();
    if (engine::Text* text = textTutorial.get()) {
        if (locale) locale->UpdateFont(text);
        // Without a locale manager the raw key is shown, so the frame is not left with the
        // previous step's text.
        text->text = locale ? locale->GetStr(step.text_key) : step.text_key;
    }
    PlaceTextAnchors(step);
    if (GameObject* box = frame.get()) {
        GameObject* anchor = (step.text_location == 0 ? topPos : botPos).get();
        // One frame serves both places: it is hung under the chosen anchor and zeroed there, so
        // moving the anchor is enough to move the text.
        if (anchor) box->SetParent(anchor, false);
        SetLocal(*box, 0.f, 0.f);
    }

    // The tap hint belongs to steps that a tap anywhere completes; a step with an action waits for
    // its own cells or item instead.
    SetActive(tabObject, step.is_action == 0);
    if (!step.finger_position.empty()) {
        SetFingerOrArrowPosition(step);
    } else {
        SetActive(finger, false);
        SetActive(arrow, false);
    }
    if (!step.booster_position.empty()) {
        const std::optional<Cell> cell = ParseCell(step.booster_position);
        if (cell && OnBoard(*cell)) {
            if (IngameMapManager* map = IngameMapManager::Instance())
                map->SetTutorialSpecialBlockPosition(cell->first, cell->second);
        } else if (cell) {
            engine::Debug::LogWarning(engine::Format("[Tutorial] level {0} step {1}: booster_position {2} is off the "
                                                     "board and skipped",
                                                     step.gid, step.order, step.booster_position));
        }
    }

    const int guide = step.character_index == 0 ? 0 : step.character_index == 1 ? 1 : 2;
    SetActive(character0, guide == 0);
    SetActive(character1, guide == 1);
    SetActive(character2, guide == 2);
    if (engine::Text* name = textName.get()) {
        if (locale) locale->UpdateFont(name);
        name->text = locale ? locale->GetStr(kGuideNames[guide]) : kGuideNames[guide];
    }

    if (step.item_id != 0) {
        ShowTutorialItem(step.item_id);
    } else {
        SetActive(iconArrow, false);
        HideItemHighlights();
    }
    if (!step.coordination.empty()) SetCoordination(step);
    if (!step.touch_position.empty()) SetTouchPositions(step);
}

void IngameTutorialManager::SetFingerOrArrowPosition(const TutorialInfo_Json& step) {
    const std::optional<Cell> cell = ParseCell(step.finger_position);
    if (!cell) {
        SetActive(finger, false);
        return;
    }
    IngameMapManager* map = IngameMapManager::Instance();
    // One field codes both pointers. A first number above 9 means the arrow, with 10 added to both
    // coordinates: "4_3" puts the finger on (4, 3) and "14_13" puts the arrow there. "14_3" would
    // give row -7, which OnBoard refuses.
    const bool isArrow = cell->first > 9;
    const Cell target = isArrow ? Cell{cell->first - 10, cell->second - 10} : *cell;
    if (!OnBoard(target)) {
        engine::Debug::LogWarning(engine::Format("[Tutorial] level {0} step {1}: finger_position {2} is off the board "
                                                 "and skipped",
                                                 step.gid, step.order, step.finger_position));
        SetActive(finger, false);
        SetActive(arrow, false);
        return;
    }
    // The other pointer is hidden first, since the previous step may have used it.
    SetActive(isArrow ? finger : arrow, false);
    SetActive(isArrow ? arrow : finger, true);
    if (!map) return;
    if (isArrow)
        map->SetTutorialArrow(target.first, target.second, arrow.get());
    else
        map->SetTutorialFinger(target.first, target.second, finger.get());
}

// The text frame goes just above the board's top row of tiles, or just below its bottom row, so it
// never hides a row; over the dimmed bars instead where the board leaves no room, but never over a
// highlighted item button.
void IngameTutorialManager::PlaceTextAnchors(const TutorialInfo_Json& step) {
    const IngameMapManager* map = IngameMapManager::Instance();
    const engine::Camera* camera = engine::Camera::main();
    GameObject* top = topPos.get();
    GameObject* bottom = botPos.get();
    // If one of these is absent, both anchors stay where they were last placed, at first the fixed
    // offsets from BuildOverlay.
    if (!map || !camera || !top || !bottom) return;
    int topRow = -1;
    int bottomRow = IngameMapManager::kBoardSize;
    // The board need not be a full square, so the outermost rows are searched for among the tiles
    // that exist. Rows count upwards: the top row is the largest y.
    for (int y = 0; y < IngameMapManager::kBoardSize; ++y)
        for (int x = 0; x < IngameMapManager::kBoardSize; ++x)
            if (map->IsTileExist(x, y)) {
                topRow = std::max(topRow, y);
                bottomRow = std::min(bottomRow, y);
            }
    // No tile was found, so there is no edge to measure from.
    if (topRow < 0) return;
    // Canvas units up from the screen's bottom edge.
    const float scale = engine::Canvas::ScreenScaleFactor();
    const float screenHeight = static_cast<float>(engine::Screen::height()) / scale;
    // Turns a row position into canvas units above the screen's bottom. The half row added or
    // taken off by the callers moves from a tile's centre to its outer edge.
    const auto edge = [&](float row) {
        return camera->WorldToScreenPoint(IngameMapManager::CellPosition(4.f, row)).y / scale;
    };
    constexpr float kGap = 10.f;
    const float half = kFrameSize.y * 0.5f;
    // On a screen 1280 units high with the tiles ending at 1000, the frame's centre goes to 1000 +
    // 10 + 95 = 1105, below the limit of 1185 that keeps its upper edge on the screen. The anchor
    // then gets 1105 - 1280 = -175.
    const float above = std::min(edge(static_cast<float>(topRow) + 0.5f) + kGap + half, screenHeight - half);
    SetLocal(*top, 0.f, above - screenHeight); // topPos hangs from the screen's top edge
    // The lowest allowed centre is 95, or 265 while an item is offered. With the bottom row ending
    // at 250 the free position is 250 - 10 - 95 = 145; it is used without an item and lifted to
    // 265 with one.
    const float lowest = half + (step.item_id != 0 ? kItemBarHeight : 0.f);
    SetLocal(*bottom, 0.f, std::max(edge(static_cast<float>(bottomRow) - 0.5f) - kGap - half, lowest));
}

// Raises the row's cells above the dimmer and remembers them, because ResetCoordination can only
// lower what is listed in raisedCells_.
void IngameTutorialManager::SetCoordination(const TutorialInfo_Json& step) {
    IngameMapManager* map = IngameMapManager::Instance();
    bool underHint = false;
    for (const Cell& cell : BoardCells(step.coordination, "coordination", step)) {
        if (map) map->SetTutorialCoordination(cell.first, cell.second);
        raisedCells_.push_back(cell);
        // The hint at its usual height covers columns 2 to 6 of row 5. One raised cell there, such
        // as (4, 5), sends the hint to the low position, provided the step shows it at all.
        if (cell.first >= 2 && cell.first <= 6 && cell.second == 5) underHint = true;
    }
    if (GameObject* hint = tabObject.get())
        SetLocal(*hint, LocalOf(*hint).x, underHint && step.is_action == 0 ? kTabHintLowY : kTabHintY);
}

void IngameTutorialManager::ResetCoordination() {
    if (IngameMapManager* map = IngameMapManager::Instance())
        for (const Cell& cell : raisedCells_) map->ResetTutorialCoordination(cell.first, cell.second);
    raisedCells_.clear();
}

void IngameTutorialManager::SetTouchPositions(const TutorialInfo_Json& step) {
    touch_positions = BoardCells(step.touch_position, "touch_position", step);
}

// ---- the free item ----

engine::GameObject* IngameTutorialManager::ItemHighlight(int item) const {
    switch (item) {
    case 2: return itemPunchGun.get();
    case 3: return itemDartHor.get();
    case 4: return itemDartVer.get();
    default: return itemShuffle.get();
    }
}

void IngameTutorialManager::HideItemHighlights() {
    SetActive(itemPunchGun, false);
    SetActive(itemDartHor, false);
    SetActive(itemDartVer, false);
    SetActive(itemShuffle, false);
}

void IngameTutorialManager::ShowTutorialItem(int item) {
    IngameUIManager* ui = IngameUIManager::Instance();
    // The bar is brought up first, because the highlights are drawn over its buttons.
    if (ui) ui->ShowBotUI(true);
    SetActive(iconArrow, true);
    GameObject* highlight = ItemHighlight(item);
    if (highlight) highlight->SetActive(true);
    // Only x follows the highlight; the arrow keeps its own height above the bar. Both share the
    // "Items" parent, so their local positions can be compared directly.
    if (highlight && iconArrow) SetLocal(*iconArrow, LocalOf(*highlight).x, LocalOf(*iconArrow).y);
    if (ui) ui->ShowTutorialItem(item);
}

void IngameTutorialManager::ClickTutorialItem(int item) {
    SetActive(iconArrow, false);
    if (GameObject* highlight = ItemHighlight(item)) highlight->SetActive(false);
    const int picked = item == 2 || item == 3 || item == 4 ? item : 5;
    // The gift is recorded before the rules are handed down and the next step begins, so both see
    // it. It lasts until the sequence ends, and ShowNextTutorial clears it in this same call if no
    // further step follows the item step.
    freeItem = picked;
    isItemUseStep = true;
    if (IngameStateManager* state = IngameStateManager::Instance()) {
        state->selectedItem = static_cast<ITEM_TYPE>(picked);
        state->HandDownRules();
    }
    ShowNextTutorial();
}

// ---- queries ----

bool IngameTutorialManager::IsTutorialState() const { return current_index > 0; }

bool IngameTutorialManager::IsAnyTouchState() const {
    return current_order_tutorial && !touchLock && current_order_tutorial->is_action == 0;
}

// The order of the tests matters: no current step leaves the board free, a waiting step blocks it,
// a tap-anywhere step opens it, and just then do the listed cells count.
bool IngameTutorialManager::IsTouchPossible(int x, int y) const {
    if (!current_order_tutorial) return true;
    // A step waiting for its delay takes no tap, whatever the previous step allowed.
    if (touchLock) return false;
    if (current_order_tutorial->is_action == 0) return true;
    return std::find(touch_positions.begin(), touch_positions.end(), Cell{x, y}) != touch_positions.end();
}

bool IngameTutorialManager::IsItemTutorial() const { return isItemUseStep; }

bool IngameTutorialManager::IsItemFreeLevel(ITEM_TYPE type) const {
    // The check against -1 keeps a type with that value from counting as free when nothing was
    // given.
    return freeItem != -1 && static_cast<int>(type) == freeItem;
}

// The board gets a snapshot, not a live view, so a later change of the step, the lock or the cells
// has no effect on it until this runs again.
void IngameTutorialManager::HandDownRules() const {
    IngameMapManager* map = IngameMapManager::Instance();
    if (!map) return;
    BoardRules& rules = map->rules;
    rules.tutorialRuns = IsTutorialState();
    rules.itemTutorial = IsItemTutorial();
    for (int x = 0; x < BoardRules::kBoardSize; ++x)
        for (int y = 0; y < BoardRules::kBoardSize; ++y)
            rules.touchable[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = IsTouchPossible(x, y);
}

void IngameTutorialManager::SetBoardTouchLock(bool isLock) const {
    IngameTouchManager* touch = IngameTouchManager::Instance();
    if (!touch) return;
    if (isLock)
        touch->Lock();
    else
        touch->Unlock();
}

// ---- the funnel ----

std::string IngameTutorialManager::FunnelText(int level, int index) {
    for (const FunnelRow& row : kFunnelRows)
        if (row.level == level)
            return engine::Format(row.text, row.number, index + (level == 18 ? 2 : 1), level, index);
    return {};
}

void IngameTutorialManager::SendFunnelEvent() const {
    const FacebookManager* social = FacebookManager::Instance();
    if (!social || !social->isFirstAppEvent) return;
    const std::string text = FunnelText(G::NowPlayLevel, current_index);
    // Levels without a row in the table yield an empty text and send nothing.
    if (!text.empty()) InitialLaunchFunnelManager::SendAppEvent(text);
}

// ---- cells ----

std::optional<IngameTutorialManager::Cell> IngameTutorialManager::ParseCell(std::string_view text) {
    const std::vector<std::string_view> parts = NumberText::Split(text, '_');
    // Parts after the second are ignored, so "3_4_7" reads as (3, 4).
    if (parts.size() < 2) return std::nullopt;
    const std::optional<int> x = NumberText::ParseInt(parts[0], NumberText::kDigitsOnly);
    const std::optional<int> y = NumberText::ParseInt(parts[1], NumberText::kDigitsOnly);
    if (!x || !y) return std::nullopt;
    return Cell{*x, *y};
}

std::vector<IngameTutorialManager::Cell> IngameTutorialManager::ParseCells(std::string_view text) {
    std::vector<Cell> cells;
    if (text.empty()) return cells;
    // A bad part does not spoil the rest: "2_5^x^3_5" gives (2, 5) and (3, 5).
    for (std::string_view part : NumberText::Split(text, '^'))
        if (const std::optional<Cell> cell = ParseCell(part)) cells.push_back(*cell);
    return cells;
}

// The lower bounds matter for arrows, whose coordinates can turn negative when 10 is taken off.
bool IngameTutorialManager::OnBoard(const Cell& cell) {
    return cell.first >= 0 && cell.first < BoardRules::kBoardSize && cell.second >= 0 &&
           cell.second < BoardRules::kBoardSize;
}

// Keeps the order and any repeats of the text; field is used for the warning alone, to tell which
// column of the row is wrong.
std::vector<IngameTutorialManager::Cell> IngameTutorialManager::BoardCells(std::string_view text,
                                                                           std::string_view field,
                                                                           const TutorialInfo_Json& row) {
    std::vector<Cell> cells;
    for (const Cell& cell : ParseCells(text)) {
        if (OnBoard(cell)) {
            cells.push_back(cell);
            continue;
        }
        engine::Debug::LogWarning(engine::Format("[Tutorial] level {0} step {1}: {2} cell {3}_{4} is off the board "
                                                 "and skipped",
                                                 row.gid, row.order, field, cell.first, cell.second));
    }
    return cells;
}

// ---- the overlay ----

void IngameTutorialManager::BuildOverlay(GameObject& root) {
    // The board's dimmer and the pointers live in the world, with the blocks.
    GameObject* world = GameObject::Create("TutorialWorld", &root);
    GameObject* dim = GameObject::Create("blocker", world);
    auto* dimSprite = dim->AddComponent<engine::SpriteRenderer>();
    dimSprite->sprite = "tutorial_dim";
    dimSprite->color = kDim;
    // Raised cells have to sort between this order and the pointers' to be seen through the
    // dimming.
    dimSprite->sortingOrder = kDimmerOrder;
    dim->transform().localScale = {40.f, 40.f, 1.f};
    dim->SetActive(false);
    blocker = dim;

    const auto pointer = [world](const char* name, const char* sprite) {
        GameObject* object = GameObject::Create(name, world);
        GameObject* picture = GameObject::Create("Sprite", object);
        auto* renderer = picture->AddComponent<engine::SpriteRenderer>();
        renderer->sprite = sprite;
        renderer->sortingOrder = kPointerOrder;
        // The scale sits on the child picture, so the pointer object itself can be placed without
        // carrying it.
        picture->transform().localScale = {0.8f, 0.8f, 1.f};
        object->SetActive(false);
        return object;
    };
    finger = pointer("finger", "tutorial_finger");
    arrow = pointer("arrow", "tutorial_arrow");

    // The rest over the HUD, under the popups.
    GameObject* canvasObject = GameObject::CreateUI("TutorialUI", &root);
    auto* canvas = canvasObject->AddComponent<engine::Canvas>();
    canvas->sortingOrder = 60;
    engine::RectData& full = canvasObject->transform().rectData();
    full.anchorMin = {0.f, 0.f};
    full.anchorMax = {1.f, 1.f};
    full.sizeDelta = {0.f, 0.f};

    GameObject* overlay = Stretch(*canvasObject, "Switch", {0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {0.f, 0.f}, {});
    Switch = overlay;

    // With the board's dimmer, the HUD's two bars dim as well.
    GameObject* hud = Stretch(*overlay, "blockerHud", {0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {0.f, 0.f}, {});
    DimPanel(*Stretch(*hud, "Top", {0.f, 1.f}, {1.f, 1.f}, {0.5f, 1.f}, {0.f, 240.f}, {}));
    DimPanel(*Stretch(*hud, "Bottom", {0.f, 0.f}, {1.f, 0.f}, {0.5f, 0.f}, {0.f, 170.f}, {}));
    hud->SetActive(false);
    blockerHud = hud;
    // The goal panel and the moves panel of the HUD's top bar, a little margin around each.
    blockerGoal = DimAround(*overlay, "blockerGoal", {-228.f, 138.f}, {256.f, 206.f});
    blockerGoal->SetActive(false);
    blockerMove = DimAround(*overlay, "blockerMove", {0.f, 138.f}, {196.f, 166.f});
    blockerMove->SetActive(false);

    // Where the text frame goes: under the top bar, or above the item bar.
    topPos = Stretch(*overlay, "topPos", {0.5f, 1.f}, {0.5f, 1.f}, {0.5f, 0.5f}, {0.f, 0.f}, {0.f, -380.f});
    botPos = Stretch(*overlay, "botPos", {0.5f, 0.f}, {0.5f, 0.f}, {0.5f, 0.5f}, {0.f, 0.f}, {0.f, 330.f});

    // The portraits and texts below are children of this box and travel with it when ShowStep
    // changes its anchor.
    GameObject* box = AddImage(*topPos, "frame", "tutorial_frame", {}, kFrameSize)->gameObject();
    frame = box;
    character0 = AddImage(*box, "character0", "tutorial_character_0", {-250.f, 20.f}, {140.f, 170.f})->gameObject();
    character1 = AddImage(*box, "character1", "tutorial_character_1", {-250.f, 20.f}, {140.f, 170.f})->gameObject();
    character2 = AddImage(*box, "character2", "tutorial_character_2", {-250.f, 20.f}, {140.f, 170.f})->gameObject();
    textName = AddText(*box, "textName", "", {-250.f, -72.f}, {150.f, 36.f}, 22);
    textTutorial = AddText(*box, "textTutorial", "", {50.f, 0.f}, {400.f, 160.f}, 28);
    textTutorial->color = kInk;
    // The name sits under the portrait, over the dimmed board.
    textName->color = engine::Color{0.95f, 0.95f, 0.97f, 1.f};

    // The hint lies over the dimmed board: the frame's light paper and dark ink keep it readable.
    GameObject* tab = AddImage(*overlay, "tabObject", "tutorial_frame", {0.f, kTabHintY}, {340.f, 70.f})->gameObject();
    PopupLayout::AddLocaleText(*tab, "Text", "Tutorial_Tap_To_Continue", {0.f, 0.f}, {320.f, 60.f}, 30)->color = kInk;
    tab->SetActive(false);
    tabObject = tab;

    // The item bar's highlights, over the item buttons of the HUD (slot order 2, 3, 4, 5).
    GameObject* items = Stretch(*overlay, "Items", {0.5f, 0.f}, {0.5f, 0.f}, {0.5f, 0.5f}, {0.f, 0.f}, {0.f, 85.f});
    constexpr const char* kSprites[4] = {"item_punch_gun", "item_dart_hor", "item_dart_ver", "item_shuffle"};
    constexpr const char* kNames[4] = {"itemPunchGun", "itemDartHor", "itemDartVer", "itemShuffle"};
    engine::Ref<GameObject>* fields[4] = {&itemPunchGun, &itemDartHor, &itemDartVer, &itemShuffle};
    // The three arrays share one order, and slot i stands for item i + 2, the numbering
    // ItemHighlight expects. The buttons are 140 apart, at x -255, -115, 25 and 165.
    for (int i = 0; i < 4; ++i) {
        const int item = i + 2;
        GameObject* glow = AddImage(*items, kNames[i], "tutorial_item_glow", {-255.f + 140.f * static_cast<float>(i), 0.f},
                                    {140.f, 140.f})
                               ->gameObject();
        // AddImage turned this off, but this image carries the button and must receive the tap.
        glow->GetComponent<engine::Image>()->raycastTarget = true;
        AddImage(*glow, "Icon", kSprites[i], {}, {120.f, 120.f});
        // The item is captured by value, because the loop variable is gone by the time the button
        // is pressed.
        glow->AddComponent<engine::Button>()->onClick.AddListener([this, item] { ClickTutorialItem(item); });
        glow->SetActive(false);
        *fields[i] = glow;
    }
    iconArrow = AddImage(*items, "iconArrow", "tutorial_item_arrow", {-255.f, 130.f}, {70.f, 80.f})->gameObject();
    iconArrow->SetActive(false);
    overlay->SetActive(false);
}
