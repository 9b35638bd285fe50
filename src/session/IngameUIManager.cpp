/*
 * Drives the in-level HUD: it builds the panels in code when none are wired up, then redraws them
 * as level, moves, score, goals and items change. Awake builds first and then collects the item
 * slots' children by name, so the child names tie the building code to the code that updates it.
 * For goals, SetGoalNum has to come before SetGoal, which fills the chosen layout and keeps the
 * labels that SetGoalCount later changes. For the score, SetGoalIcon stores the three thresholds
 * that SetScore measures against, and Update then moves the gauge towards the target SetScore
 * left. Item slots are drawn from the player's owned rows, with locks laid over them from the item
 * catalogue.
 */
#include "session/IngameUIManager.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "board/IngameGoalCode.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/popup/PopupLayout.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Observable.h"
#include "engine/Tween.h"
#include "engine/UIControls.h"
#include "server/NetworkManager.h"
#include "session/IngameStateManager.h"

namespace {

using engine::GameObject;
using engine::Vector2;

// ---- building the default HUD ----

GameObject* Place(GameObject& parent, std::string name, Vector2 position, Vector2 size) {
    GameObject* object = GameObject::CreateUI(std::move(name), &parent);
    engine::RectData& rect = object->transform().rectData();
    rect.anchoredPosition = position;
    rect.sizeDelta = size;
    return object;
}

engine::Image* AddImage(GameObject& parent, std::string name, std::string sprite, Vector2 position, Vector2 size) {
    // Returns the component, not the object, so callers can go on to set image fields; the object
    // is reached through gameObject().
    auto* image = Place(parent, std::move(name), position, size)->AddComponent<engine::Image>();
    image->sprite = std::move(sprite);
    return image;
}

engine::Text* AddText(GameObject& parent, std::string name, std::string text, Vector2 position, Vector2 size,
                      int fontSize, engine::Color color = engine::Color::white()) {
    auto* label = Place(parent, std::move(name), position, size)->AddComponent<engine::Text>();
    label->text = std::move(text);
    label->fontSize = fontSize;
    label->color = color;
    // Labels don't take touches, so one laid over a button, such as "Clear" on Bt_TempClear,
    // leaves the tap to the button.
    label->raycastTarget = false;
    return label;
}

// A bar along the top or bottom edge of the canvas, `height` units tall.
GameObject* EdgeBar(GameObject& parent, std::string name, std::string sprite, bool top, float height) {
    // The width is 0 because the anchors below stretch the bar from side to side and the size is
    // only added to that span.
    engine::Image* image = AddImage(parent, std::move(name), std::move(sprite), {}, {0.f, height});
    engine::RectData& rect = image->gameObject()->transform().rectData();
    rect.anchorMin = {0.f, top ? 1.f : 0.f};
    rect.anchorMax = {1.f, top ? 1.f : 0.f};
    // The pivot sits on the same edge as the anchors, so the height grows inwards from the
    // screen's edge.
    rect.pivot = {0.5f, top ? 1.f : 0.f};
    return image->gameObject();
}

constexpr engine::Color kFewMovesColor{1.f, 0.35f, 0.3f, 1.f};
// Taken from the range the marks move in, so a change to either end resizes the gauge with them.
constexpr float kGaugeWidth = IngameUIManager::GAUGE_X_END - IngameUIManager::GAUGE_X_START;

// The goal panel, and each goal's cell in it by number of goals: one or two goals side by
// side, three or four on two rows. A cell holds its icon with the count underneath; cells
// share the panel inside its frame, so nothing stands on the frame's edge.
constexpr Vector2 kGoalPanelSize{240.f, 190.f};
constexpr float kGoalPanelInset = 20.f; // the panel's frame and its lit top edge
// 240 x 190 less 20 on each side leaves 200 x 150, which puts the column centres 50 to each side
// of the middle and the row centres 37.5 above and below it.
constexpr Vector2 kGoalInner{kGoalPanelSize.x - 2.f * kGoalPanelInset, kGoalPanelSize.y - 2.f * kGoalPanelInset};
constexpr float kColumnX = kGoalInner.x * 0.25f; // two columns: the centres of the halves
constexpr float kRowY = kGoalInner.y * 0.25f;    // two rows
// One goal's place in the panel, measured from the panel's centre with y upwards.
struct GoalCell {
    Vector2 centre;
    float icon;    // the icon's box; a sprite of any native size is scaled into it
    int fontSize;  // the count's
};
// Indexed by number of goals less one, then by slot. Rows with fewer than four goals leave zeroed
// cells at the end, which BuildHud doesn't reach because it stops at the row's own number.
constexpr GoalCell kGoalCells[4][4] = {
    {{{0.f, 0.f}, 96.f, 34}},
    {{{-kColumnX, 0.f}, 84.f, 32}, {{kColumnX, 0.f}, 84.f, 32}},
    {{{-kColumnX, kRowY}, 48.f, 22}, {{kColumnX, kRowY}, 48.f, 22}, {{0.f, -kRowY}, 48.f, 22}},
    {{{-kColumnX, kRowY}, 48.f, 22},
     {{kColumnX, kRowY}, 48.f, 22},
     {{-kColumnX, -kRowY}, 48.f, 22},
     {{kColumnX, -kRowY}, 48.f, 22}},
};
// The icon sits above the cell's centre and the count below it, a small gap between.
Vector2 GoalIconAt(const GoalCell& cell) { return {cell.centre.x, cell.centre.y + static_cast<float>(cell.fontSize) * 0.55f}; }
// For a single goal (icon 96, font 34) the icon is centred at 18.7 and reaches down to -29.3; the
// count is centred at -49.7 and is 37.4 tall, so its top is at -31. The gap is 1.7, and both stay
// within the 75 units above and below the centre.
Vector2 GoalCountAt(const GoalCell& cell) {
    return {cell.centre.x, cell.centre.y - cell.icon * 0.5f - static_cast<float>(cell.fontSize) * 0.05f};
}
// As wide as the cell's column inside the frame.
Vector2 GoalCountSize(const GoalCell& cell) {
    // A centred cell gets the full 200; a cell 50 off centre gets 200 - 100 = 100, half the panel,
    // so neighbouring counts can't overlap.
    return {kGoalInner.x - 2.f * std::fabs(cell.centre.x), static_cast<float>(cell.fontSize) * 1.1f};
}

// The in-level items in slot order, and the sprite of each slot.
constexpr int kSlotItems[IngameUIManager::kItemSlots] = {2, 3, 4, 5};
// Runs parallel to kSlotItems. The click handlers in BuildHud and the mapping in ShowTutorialItem
// follow the same slot order, so a reordering has to touch all of them.
constexpr const char* kSlotSprites[IngameUIManager::kItemSlots] = {"item_punch_gun", "item_dart_hor",
                                                                    "item_dart_ver", "item_shuffle"};

// The longer side of an icon as drawn: the box its slot gives it.
float DrawnSide(GameObject& icon) {
    // The scale is counted in because FitInto shrinks or enlarges by scale and leaves the size at
    // the sprite's native one.
    const Vector2 size = icon.transform().rectData().sizeDelta;
    const engine::Vector3& scale = icon.transform().localScale;
    return std::max(size.x * scale.x, size.y * scale.y);
}

// Scales an icon at its native size so its longer side is `side`, keeping its proportions;
// the drawn box stays the same however often a goal is set.
void FitInto(GameObject& icon, float side) {
    // A sprite of 192 x 128 fitted to 96 gets a scale of 0.5 and is drawn 96 x 64. DrawnSide then
    // reads 96 again, so the next fit starts from the same box.
    const Vector2 size = icon.transform().rectData().sizeDelta;
    const float longer = std::max(size.x, size.y);
    // With no size there is nothing to divide by, so the scale is left as it was.
    if (longer <= 0.f || side <= 0.f) return;
    const float k = side / longer;
    icon.transform().localScale = {k, k, icon.transform().localScale.z};
}

// Gives the first row with this id, or null when the player has none. The pointer looks into the
// user's own list, so use it at once and don't keep it across a change to that list.
const MyItem_Json* OwnedRow(const UserInfo_Jons& user, int iid) {
    for (const MyItem_Json& row : user.myItemList)
        if (row.iid == iid) return &row;
    return nullptr;
}

// Null both when there is no network manager and when it has no user info, so callers need just
// one check.
UserInfo_Jons* Player() {
    NetworkManager* network = NetworkManager::Instance();
    return network ? network->userInfo() : nullptr;
}

// A trophy won lights up by growing over its unlit place.
void GrowIn(engine::GameObject* part) {
    if (!part) return;
    // An earlier tween on the same part is finished first; left running, it would go on writing
    // the scale against the new one. SetTarget below is what lets this call find it.
    engine::tween::DOKill(part, true);
    part->transform().localScale = {0.2f, 0.2f, 1.f};
    engine::tween::DOScale(part->transform(), 1.f, 0.4f).SetEase(engine::Ease::OutBack).SetTarget(part);
}

// A piece landing on its goal shows on the counter: a short bounce back to its own size.
void Bounce(engine::GameObject* part) {
    if (!part) return;
    engine::tween::DOKill(part, true);
    // The punch swings around the scale it starts from. Resetting to 1 keeps quick landings in a
    // row from starting mid-bounce and leaving the counter at an odd size.
    part->transform().localScale = {1.f, 1.f, 1.f};
    engine::tween::DOPunchScale(part->transform(), {0.4f, 0.4f, 0.f}, 0.3f, 6, 0.5f).SetTarget(part);
}

} // namespace

// ---- life ----

void IngameUIManager::Awake() {
    // The level label stands for the whole HUD: if it is already set, the hierarchy is taken as
    // wired and nothing is built. The item slots come second because they are looked up among the
    // built children.
    if (!textLevel) BuildHud(*gameObject());
    InitBottomItems();
}

void IngameUIManager::Update() {
    if (!fillScore) return;
    // Without a gauge image the fill starts from the target itself, so there is no distance to
    // cover.
    float fill = imageScoreGauge ? imageScoreGauge->fillAmount : fillGauge;
    // The step is per frame and not scaled by elapsed time, so the gauge's speed follows the frame
    // rate.
    fill += kGaugeStepPerFrame;
    // The test looks one way only: a rising target is approached in steps, while a target below
    // the present fill is taken in a single frame. Clearing the flag makes later frames return at
    // once until SetScore sets it again.
    if (fill > fillGauge) {
        fill = fillGauge;
        fillScore = false;
    }
    if (imageScoreGauge) imageScoreGauge->fillAmount = fill;
}

// Creates the hierarchy under root and keeps references to the parts that change. Goal and item
// children aren't kept here; SetGoal and InitBottomItems find them by name, so renaming one here
// breaks the lookup there without an error.
void IngameUIManager::BuildHud(GameObject& root) {
    GameObject* canvasObject = GameObject::CreateUI("IngameUI", &root);
    canvasObject->AddComponent<engine::Canvas>();
    engine::RectData& full = canvasObject->transform().rectData();
    // Anchors at opposite corners with no extra size make the canvas object fill its parent.
    full.anchorMin = {0.f, 0.f};
    full.anchorMax = {1.f, 1.f};
    full.sizeDelta = {0.f, 0.f};

    // The top bar: goals on the left, level and moves in the middle, score on the right.
    GameObject* top = EdgeBar(*canvasObject, "Top", "hud_top", true, 240.f);
    textLevel = AddText(*top, "Text_Level", "Level", {0.f, 92.f}, {260.f, 44.f}, 30);
    uiOption = AddImage(*top, "Bt_Option", "btn_option", {-318.f, 82.f}, {64.f, 64.f})->gameObject();
    // The state manager is looked up when the button is tapped, so the HUD can be built before it
    // exists and a tap without one does nothing.
    uiOption->AddComponent<engine::Button>()->onClick.AddListener([] {
        if (IngameStateManager* state = IngameStateManager::Instance()) state->ClickBtnOption();
    });
    // Under the top bar, clear of the board's rows: light paper and dark ink over the board.
    GameObject* note = AddImage(*top, "MapNote", "tutorial_frame", {0.f, -172.f}, {660.f, 76.f})->gameObject();
    // The note lies over the play area, so touches have to pass through it.
    note->GetComponent<engine::Image>()->raycastTarget = false;
    PopupLayout::AddLocaleText(*note, "Text_MapNote", "Ingame_Description_Map_After_Tutorial", {0.f, 0.f},
                               {630.f, 64.f}, 26)
        ->color = engine::Color{0.12f, 0.15f, 0.25f, 1.f};
    note->SetActive(false);
    objMapNote = note;

    GameObject* goalPanel = AddImage(*top, "Goals", "hud_panel", {-228.f, -18.f}, kGoalPanelSize)->gameObject();
    // All four layouts are built up front, hidden and stacked in the same place; SetGoalNum later
    // shows the one that fits the level.
    for (int n = 1; n <= 4; ++n) {
        GameObject* layout = Place(*goalPanel, "Goals_" + std::to_string(n), {}, kGoalPanelSize);
        for (int i = 1; i <= n; ++i) {
            const GoalCell& cell = kGoalCells[n - 1][i - 1];
            const Vector2 icon = GoalIconAt(cell);
            // Child names count from 1 while slots count from 0, so slot 2 is "Icon_Goal3".
            // SetGoal builds its names the same way.
            const std::string k = std::to_string(i);
            AddImage(*layout, "Icon_Goal" + k, "", icon, {cell.icon, cell.icon})->raycastTarget = false;
            AddText(*layout, "Num_Goal" + k, "0", GoalCountAt(cell), GoalCountSize(cell), cell.fontSize);
            // The check takes the count's place once the goal is done.
            const float check = static_cast<float>(cell.fontSize) * 1.2f;
            AddImage(*layout, "Icon_Check" + k, "icon_check", GoalCountAt(cell), {check, check})
                ->gameObject()
                ->SetActive(false);
        }
        layout->SetActive(false);
        objGoals[static_cast<std::size_t>(n - 1)] = layout;
    }

    GameObject* movePanel = AddImage(*top, "Move", "hud_move", {0.f, -18.f}, {180.f, 150.f})->gameObject();
    AddText(*movePanel, "Title", "Moves", {0.f, 48.f}, {170.f, 36.f}, 24);
    // The normal and the few-moves labels share one spot, and SetMove shows one of them at a time.
    textMove = AddText(*movePanel, "Text_Move", "0", {0.f, -14.f}, {170.f, 80.f}, 64);
    text5Move = AddText(*movePanel, "Text_5Move", "0", {0.f, -14.f}, {170.f, 80.f}, 64, kFewMovesColor);
    text5Move->gameObject()->SetActive(false);

    GameObject* score = AddImage(*top, "Score", "hud_panel", {228.f, -18.f}, {240.f, 190.f})->gameObject();
    scoreDefaultMode = score;
    textScore = AddText(*score, "Text_Score", "0", {0.f, 56.f}, {220.f, 44.f}, 32);
    GameObject* gauge = Place(*score, "Gauge", {0.f, 6.f}, {kGaugeWidth, 26.f});
    AddImage(*gauge, "Gauge_BG", "gauge_bg", {}, {kGaugeWidth, 26.f})->raycastTarget = false;
    imageScoreGauge = AddImage(*gauge, "Gauge_Fill", "gauge_fill", {}, {kGaugeWidth, 26.f});
    // The image is drawn in part according to fillAmount, from empty at 0 to the whole gauge at 1,
    // so the score changes no sizes.
    imageScoreGauge->filled = true;
    imageScoreGauge->fillMethod = engine::Image::FillMethod::Horizontal;
    imageScoreGauge->fillAmount = 0.f;
    imageScoreGauge->raycastTarget = false;
    // The marks' local x runs from GAUGE_X_START to GAUGE_X_END along the gauge.
    GameObject* marks = Place(*gauge, "Marks", {-(GAUGE_X_START + kGaugeWidth * 0.5f), 0.f}, {0.f, 0.f});
    for (int i = 0; i < 3; ++i) {
        engine::Image* mark = AddImage(*marks, "Mark_" + std::to_string(i + 1), "trophy_mark_" + std::to_string(i + 1),
                                       {}, {22.f, 34.f});
        mark->raycastTarget = false;
        mark->transform().localPosition.x = GAUGE_X_END; // the gold mark stays at the end
        objScoreIcons[static_cast<std::size_t>(i)] = mark->gameObject();
    }
    // The trophy effect glows behind the trophies.
    engine::Image* trophyFx = AddImage(*score, "FX_Trophy", "fx_trophy", {0.f, -52.f}, {200.f, 64.f});
    trophyFx->raycastTarget = false;
    trophyFx->color.a = 0.5f;
    trophyFx->gameObject()->SetActive(false);
    fxTrophy = trophyFx->gameObject();
    // The trophies stand at x = -64, 0 and 64. The unlit picture stays visible throughout, and the
    // lit one is laid over it when SetScore awards it.
    for (int i = 0; i < 3; ++i) {
        const Vector2 at{-64.f + 64.f * static_cast<float>(i), -52.f};
        const std::string k = std::to_string(i + 1);
        AddImage(*score, "Trophy_Off" + k, "trophy_off", at, {48.f, 48.f})->raycastTarget = false;
        engine::Image* lit = AddImage(*score, "Trophy" + k, "trophy_" + k, at, {48.f, 48.f});
        lit->raycastTarget = false;
        lit->gameObject()->SetActive(false);
        objTrophys[static_cast<std::size_t>(i)] = lit->gameObject();
        engine::Image* medal = AddImage(*score, "FX_Medal" + k, "fx_medal", {at.x + 18.f, at.y + 18.f}, {28.f, 28.f});
        medal->raycastTarget = false;
        medal->gameObject()->SetActive(false);
        fxMedals[static_cast<std::size_t>(i)] = medal->gameObject();
    }

    // Takes the same place and size as the score panel; SetScoreMode decides which of the two is
    // seen.
    GameObject* crystal = AddImage(*top, "Score_Crystal", "hud_panel_crystal", {228.f, -18.f}, {240.f, 190.f})->gameObject();
    AddText(*crystal, "Text_Crystal", "Crystal", {0.f, 0.f}, {220.f, 44.f}, 32);
    crystal->SetActive(false);
    scoreCrystalMode = crystal;

    // The item bar.
    GameObject* bottom = EdgeBar(*canvasObject, "Bottom", "hud_bottom", false, 170.f);
    uiBot = bottom;
    // Slots are 140 apart, with centres at x = -255, -115, 25 and 165.
    for (int i = 0; i < kItemSlots; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        GameObject* item = AddImage(*bottom, "Item_" + std::to_string(i + 1), kSlotSprites[slot],
                                    {-255.f + 140.f * static_cast<float>(i), 0.f}, {120.f, 120.f})
                               ->gameObject();
        // The slot is captured by value because the handler runs long after the loop variable is
        // gone.
        item->AddComponent<engine::Button>()->onClick.AddListener([slot] {
            IngameStateManager* state = IngameStateManager::Instance();
            if (!state) return;
            switch (slot) {
            case 0: state->ClickBtnPunchGun(); break;
            case 1: state->ClickBtnDartHor(); break;
            case 2: state->ClickBtnDartVer(); break;
            default: state->ClickBtnShuffle(); break;
            }
        });
        GameObject* lock = AddImage(*item, "Unlock", "item_lock", {}, {120.f, 120.f})->gameObject();
        AddText(*lock, "Text_Level", "", {0.f, -30.f}, {110.f, 34.f}, 24);
        lock->SetActive(false);
        // The add button and the count badge share a corner, so one of them at most may be on;
        // RefreshSlot picks by count.
        AddImage(*item, "Bt_AddItem", "btn_add", {40.f, -40.f}, {46.f, 46.f})->gameObject()->SetActive(false);
        GameObject* badge = AddImage(*item, "Bt_Item", "badge", {40.f, -40.f}, {50.f, 50.f})->gameObject();
        AddText(*badge, "Num_Item", "0", {}, {50.f, 40.f}, 24);
        badge->SetActive(false); // until the player's items are known
        GameObject* free = AddImage(*item, "Icon_RemainCount_Free", "badge_free", {36.f, 40.f}, {64.f, 36.f})->gameObject();
        AddText(*free, "Text_Free", "Free", {}, {64.f, 36.f}, 20);
        free->SetActive(false);
        objItems[slot] = item;
    }

    // The finale skip takes the item bar's place, which the finale hides, clear of the board's rows;
    // then the developer buttons.
    engine::Image* skip = AddImage(*canvasObject, "Bt_Skip", "btn_skip", {0.f, 0.f}, {340.f, 110.f});
    engine::RectData& skipRect = skip->transform().rectData();
    // Moving the anchors changes what the position is measured from, so the position is set again
    // afterwards, now counted up from the bottom edge's centre.
    skipRect.anchorMin = skipRect.anchorMax = {0.5f, 0.f};
    skipRect.anchoredPosition = {0.f, 95.f};
    PopupLayout::AddLocaleText(*skip->gameObject(), "Text_Skip", "Ingame_Button_Skip", {0.f, 0.f}, {320.f, 96.f}, 46);
    skip->gameObject()->AddComponent<engine::Button>()->onClick.AddListener([] {
        if (IngameStateManager* state = IngameStateManager::Instance()) state->SkipFinale();
    });
    skip->gameObject()->SetActive(false);
    btnSkip = skip->gameObject();

    engine::Image* tempClear = AddImage(*canvasObject, "Bt_TempClear", "btn_dev", {-250.f, -420.f}, {160.f, 60.f});
    AddText(*tempClear->gameObject(), "Text", "Clear", {}, {160.f, 60.f}, 24);
    tempClear->gameObject()->AddComponent<engine::Button>()->onClick.AddListener([] {
        if (IngameStateManager* state = IngameStateManager::Instance()) state->ClickTempClear(3);
    });
    // Both developer buttons stay hidden until SetTempClearButton and SetTempFailButton turn them
    // on.
    tempClear->gameObject()->SetActive(false);
    btnTempClear = {tempClear->gameObject()};
    engine::Image* tempFail = AddImage(*canvasObject, "Bt_TempFail", "btn_dev", {250.f, -420.f}, {160.f, 60.f});
    AddText(*tempFail->gameObject(), "Text", "Fail", {}, {160.f, 60.f}, 24);
    tempFail->gameObject()->AddComponent<engine::Button>()->onClick.AddListener([] {
        if (IngameStateManager* state = IngameStateManager::Instance()) state->ClickTempFail();
    });
    tempFail->gameObject()->SetActive(false);
    btnTempFail = tempFail->gameObject();
    // Three lines stacked downwards at y = 360, 330 and 300, empty until SetQuestText writes them.
    for (int i = 0; i < 3; ++i)
        questText[static_cast<std::size_t>(i)] =
            AddText(*canvasObject, "Text_Quest" + std::to_string(i + 1), "", {-200.f, 360.f - 30.f * static_cast<float>(i)},
                    {300.f, 30.f}, 20);

    // Over the board: the shuffle banner and the crystal intro.
    engine::Image* shuffle = AddImage(*canvasObject, "ShuffleText", "banner_shuffle", {}, {720.f, 150.f});
    // The banner is wide and lies over the board, so it must not take touches.
    shuffle->raycastTarget = false;
    AddText(*shuffle->gameObject(), "Text", "Shuffle!", {}, {720.f, 150.f}, 60);
    shuffle->gameObject()->SetActive(false);
    objShuffleText = shuffle->gameObject();
    engine::Image* intro = AddImage(*canvasObject, "CrystalIntroFX", "fx_crystal_intro", {}, {620.f, 300.f});
    intro->raycastTarget = false;
    AddText(*intro->gameObject(), "Text", "Crystal Mode", {}, {620.f, 300.f}, 56);
    intro->gameObject()->SetActive(false);
    crystalIntroFX = intro->gameObject();
}

// ---- level, moves, score ----

void IngameUIManager::SetLevel(int level) {
    if (textLevel) textLevel->text = "Level " + std::to_string(level);
}

void IngameUIManager::SetMove(int move, bool isAdd) {
    const bool few = move <= kFewMoves;
    // Just the label about to be shown is written; the hidden one keeps its old text until a later
    // call brings it back.
    if (engine::Text* label = few ? text5Move.get() : textMove.get()) label->text = std::to_string(move);
    if (text5Move) text5Move->gameObject()->SetActive(few);
    if (textMove) textMove->gameObject()->SetActive(!few);
    // The pulse starts only on counting down to exactly kFewMoves. Lower counts leave the running
    // pulse alone, and moves added back to that number don't start one.
    if (move != kFewMoves || isAdd || !text5Move) return;

    // A second pulse would leave the first one running for ever, out of Stop5MoveTween's reach.
    Stop5MoveTween();
    engine::Transform& t = text5Move->transform();
    // Four steps of 0.25 s make a one-second beat. It ends at scale 1, where the next round
    // begins, so the loop has no jump.
    constexpr float kStep = 0.25f;
    sText5Move = engine::Sequence::Create();
    sText5Move.Append(engine::tween::DOScale(t, 1.2f, kStep))
        .Append(engine::tween::DOScale(t, 1.f, kStep))
        .Append(engine::tween::DOScale(t, 1.1f, kStep))
        .Append(engine::tween::DOScale(t, 1.f, kStep))
        .SetLoops(-1)
        .SetTarget(text5Move.get());
}

void IngameUIManager::Stop5MoveTween() {
    // Does nothing when no pulse is running, so it can be called at any time.
    if (sText5Move.IsActive()) sText5Move.Kill(true);
}

void IngameUIManager::SetScore(int score) {
    // Challenge levels show the crystal panel in place of the score, so the gauge, trophies and
    // medals are all left alone.
    if (GameGlobalData::isChallenge) return;
    if (textScore) textScore->text = std::to_string(score);
    // Zero empties the gauge at once and cancels any pending fill, so the bar doesn't creep on
    // towards an old target.
    if (score == 0) {
        if (imageScoreGauge) imageScoreGauge->fillAmount = 0.f;
        fillScore = false;
        return;
    }
    fillScore = true;
    const int gold = goalScores[2];
    // At the gold score the gauge is nine tenths full: with gold at 10000, a score of 5000 gives
    // 0.45 and 10000 gives 0.9, and the cap is reached a little above 11100. A gold score of zero
    // or less gives a full gauge and avoids the division.
    fillGauge = gold > 0 ? std::min(static_cast<float>(score) / static_cast<float>(gold) * 0.9f, 1.f) : 1.f;

    const int level = GameGlobalData::NowPlayLevel;
    const UserInfo_Jons* user = Player();
    // True when the level played is the one the player's game_level stands at; false without user
    // info.
    const bool frontier = user && level == user->game_level;
    const GameDataManager* data = GameDataManager::Instance();
    for (int i = 0; i < 3; ++i) {
        // getTrophy is the index of the last trophy won, so only the next one in order can be
        // awarded and none is awarded twice. Because it is raised inside the loop, one large jump
        // in score can light several in the same call.
        if (score < goalScores[static_cast<std::size_t>(i)] || i != getTrophy + 1) continue;
        getTrophy = i;
        SetActive(objTrophys[static_cast<std::size_t>(i)], true);
        GrowIn(objTrophys[static_cast<std::size_t>(i)].get());
        // From leagueStartLevel on, a medal marks a trophy that is new for this level: on the
        // frontier level each one counts, elsewhere only those above the stored stars. With 1 star
        // stored, silver (i = 1) gets a medal because 1 < 2; with 2 stored it doesn't.
        const bool medal = level >= GameGlobalData::leagueStartLevel &&
                           (frontier || (data && data->GetStarPoint(level) < i + 1));
        if (medal) SetActive(fxMedals[static_cast<std::size_t>(i)], true);
        // Switched off here and on again by the routine a moment later, so the glow visibly
        // restarts even if an earlier trophy had already turned it on.
        SetActive(fxTrophy, false);
        StartCoroutine(BlinkTrophyFX());
    }
}

engine::Routine IngameUIManager::BlinkTrophyFX() {
    co_await engine::WaitForSeconds(0.05);
    SetActive(fxTrophy, true);
}

void IngameUIManager::SetGoalIcon(int bronze, int silver, int gold) {
    // Kept in trophy order, so SetScore can use one index for threshold, trophy and medal.
    goalScores = {bronze, silver, gold};
    for (const auto& trophy : objTrophys) SetActive(trophy, false);
    // The marks are placed as shares of the gold score, so without one they stay where they are.
    // This also keeps the division below from running on zero.
    if (gold == 0) return;
    const auto place = [gold](const engine::Ref<GameObject>& mark, int threshold) {
        if (!mark) return;
        // With bronze at 3000 and gold at 10000 the mark goes 30% of the way from start to end.
        // Only bronze and silver are placed; gold is the full range.
        mark->transform().localPosition.x =
            GAUGE_X_START + static_cast<float>(threshold) / static_cast<float>(gold) * (GAUGE_X_END - GAUGE_X_START);
    };
    place(objScoreIcons[0], bronze);
    place(objScoreIcons[1], silver);
}

void IngameUIManager::SetScoreMode() {
    // Exactly one of the two panels is shown.
    SetActive(scoreCrystalMode, GameGlobalData::isChallenge);
    SetActive(scoreDefaultMode, !GameGlobalData::isChallenge);
}

// ---- goals ----

void IngameUIManager::SetGoalNum(int num) {
    // Showing one layout hides the other three. A number outside 1 to 4 hides all of them, and
    // SetGoal then refuses to work.
    goalNum = num;
    for (int i = 0; i < 4; ++i) SetActive(objGoals[static_cast<std::size_t>(i)], i == num - 1);
}

void IngameUIManager::SetGoal(int slot, const IngameGoalCode& goal) {
    // The layout is picked by goalNum, so SetGoalNum must have run. A slot beyond the level's
    // goals passes this check but finds no children in the layout, and changes nothing.
    if (goalNum < 1 || goalNum > 4 || slot < 0 || slot >= 4) return;
    const GameObject* layout = objGoals[static_cast<std::size_t>(goalNum - 1)].get();
    if (!layout) return;
    const std::string n = std::to_string(slot + 1);
    const auto s = static_cast<std::size_t>(slot);

    if (GameObject* icon = layout->FindChild("Icon_Goal" + n)) {
        if (auto* image = icon->GetComponent<engine::Image>()) {
            // The slot's box, before the native size replaces it: a large sprite would
            // spill over its neighbours and its count.
            const float side = DrawnSide(*icon);
            image->sprite = goal.sprite;
            image->SetNativeSize();
            // The native size is in place by now, so this brings the longer side back to the box
            // measured before the sprite changed.
            FitInto(*icon, side);
        }
        engine::Vector3 world;
        IngameStateManager* state = IngameStateManager::Instance();
        // Hands the icon's place in the world to the state manager. Without a camera or a screen
        // rectangle nothing is passed on.
        if (state && WorldPositionOf(*icon, world)) state->SetGoalPosition(goalNum, slot, {world.x, world.y});
    }
    if (GameObject* count = layout->FindChild("Num_Goal" + n)) {
        goalCounts[s] = count->GetComponent<engine::Text>();
        if (goalCounts[s]) goalCounts[s]->text = std::to_string(goal.count);
        // A goal finished earlier may have hidden the count in favour of its check, so both are
        // put back to their starting state.
        count->SetActive(true);
    }
    if (GameObject* check = layout->FindChild("Icon_Check" + n)) {
        goalChecks[s] = check;
        check->SetActive(false);
    }
}

void IngameUIManager::SetGoalCount(int slot, int count) {
    // Negative counts are ignored, not shown as zero, so they can't mark a goal as done.
    if (slot < 0 || slot >= 4 || count < 0) return;
    const auto s = static_cast<std::size_t>(slot);
    // Zero swaps the number for the check and plays the finishing sound in place of the collecting
    // one.
    if (count == 0) {
        if (goalCounts[s]) goalCounts[s]->gameObject()->SetActive(false);
        SetActive(goalChecks[s], true);
        Bounce(goalChecks[s].get());
        AudioManager::PlayEffect(SoundCommon::INGAME_COLLECT_DONE, false);
        return;
    }
    if (goalCounts[s]) {
        goalCounts[s]->text = std::to_string(count);
        Bounce(goalCounts[s]->gameObject());
    }
    AudioManager::PlayEffect(SoundCommon::INGAME_COLLECT_GOAL, false);
}

// ---- the item bar ----

int IngameUIManager::SlotOfItem(int iid) {
    // Gives -1 for items that have no place in the bar, which callers use to skip them.
    for (int i = 0; i < kItemSlots; ++i)
        if (kSlotItems[i] == iid) return i;
    return -1;
}

void IngameUIManager::InitBottomItems() {
    ShowBotUI(true);
    for (int i = 0; i < kItemSlots; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        // Starts empty for each slot, so a child that can't be found leaves a null reference
        // instead of one from an earlier run.
        UIBottomItem parts;
        if (const GameObject* item = objItems[slot].get()) {
            if (GameObject* lock = item->FindChild("Unlock")) {
                parts.objUnlock = lock;
                if (GameObject* label = lock->FindChild("Text_Level")) parts.textUnlock = label->GetComponent<engine::Text>();
            }
            parts.objBtnAdd = item->FindChild("Bt_AddItem");
            if (GameObject* badge = item->FindChild("Bt_Item")) {
                parts.objBtnItemCnt = badge;
                if (GameObject* label = badge->FindChild("Num_Item")) parts.textItemCnt = label->GetComponent<engine::Text>();
            }
            parts.objBtnFree = item->FindChild("Icon_RemainCount_Free");
        }
        uiBottomItems[slot] = std::move(parts);
    }
    SetBottomItems();
}

void IngameUIManager::RefreshSlot(int slot, int count) {
    UIBottomItem& parts = uiBottomItems[static_cast<std::size_t>(slot)];
    // The lock is removed without looking at the player's level; SetBottomItems puts it back
    // afterwards where it belongs.
    SetActive(parts.objUnlock, false);
    SetActive(parts.objBtnAdd, count <= 0);
    SetActive(parts.objBtnItemCnt, count > 0);
    if (count > 0 && parts.textItemCnt) parts.textItemCnt->text = std::to_string(count);
}

void IngameUIManager::SetBottomItems() {
    const IngameStateManager* state = IngameStateManager::Instance();
    if (state && state->IsDirectScene()) return;
    const UserInfo_Jons* user = Player();
    if (!user) return;
    // Counts are drawn first and locks second, because RefreshSlot clears the lock. The other way
    // round, a locked item would show its count or its add button.
    for (const MyItem_Json& row : user->myItemList)
        if (const int slot = SlotOfItem(row.iid); slot >= 0) RefreshSlot(slot, row.item_cnt);

    NetworkManager* network = NetworkManager::Instance();
    const std::vector<ItemList_Json>* catalogue = network ? network->itemList() : nullptr;
    if (!catalogue) return;
    for (const ItemList_Json& item : *catalogue) {
        const int slot = SlotOfItem(item.iid);
        // An item opens on reaching its unlock level: with unlock_level 12 it is locked at
        // game_level 11 and open at 12. Items without an owned row are skipped, so their slot
        // stays as it was.
        if (slot < 0 || item.unlock_level <= user->game_level || !OwnedRow(*user, item.iid)) continue;
        UIBottomItem& parts = uiBottomItems[static_cast<std::size_t>(slot)];
        SetActive(parts.objUnlock, true);
        if (parts.textUnlock) parts.textUnlock->text = "Lv " + std::to_string(item.unlock_level);
        // A locked slot shows neither the count nor the add button, only the lock and its level.
        SetActive(parts.objBtnAdd, false);
        SetActive(parts.objBtnItemCnt, false);
    }
}

void IngameUIManager::UpdateItemCount(int iid) {
    const UserInfo_Jons* user = Player();
    const int slot = SlotOfItem(iid);
    if (!user || slot < 0) return;
    // Redraws a single slot from the current row; with no row the slot keeps what it showed.
    if (const MyItem_Json* row = OwnedRow(*user, iid)) RefreshSlot(slot, row->item_cnt);
}

engine::Vector3 IngameUIManager::GetItemButtonTransform(int index) const {
    // An index out of range falls back to the first slot instead of failing.
    if (index < 0 || index >= kItemSlots) index = 0;
    const GameObject* item = objItems[static_cast<std::size_t>(index)].get();
    if (!item) return {};
    engine::Vector3 world;
    // The transform's own position stands in when the screen position can't be worked out.
    return WorldPositionOf(*item, world) ? world : item->transform().position();
}

void IngameUIManager::ShowTutorialItem(int iid) {
    ShowBotUI(true);
    // Ids other than 2, 3 and 4 all land on the last slot, so this never yields an invalid index,
    // unlike SlotOfItem.
    const int slot = iid == 2 ? 0 : iid == 3 ? 1 : iid == 4 ? 2 : 3;
    SetActive(uiBottomItems[static_cast<std::size_t>(slot)].objBtnFree, true);
}

bool IngameUIManager::WorldPositionOf(const GameObject& ui, engine::Vector3& out) {
    const engine::Camera* camera = engine::Camera::main();
    const auto rect = engine::RectLayout::ScreenRect(ui);
    // On failure out is left untouched, so callers must check the result before using it.
    if (!camera || !rect) return false;
    // Takes the centre of the element's screen rectangle through the main camera. The depth that
    // comes back is replaced with 0 on the next line, leaving a point in the z = 0 plane.
    out = camera->ScreenToWorldPoint({rect->x + rect->width * 0.5f, rect->y + rect->height * 0.5f, 0.f});
    out.z = 0.f;
    return true;
}

// ---- buttons, banners, intro ----

void IngameUIManager::ShowBotUI(bool isShow) { SetActive(uiBot, isShow); }

void IngameUIManager::ShowOptionBtn(bool isShow) { SetActive(uiOption, isShow); }

void IngameUIManager::ShowMapNote() {
    if (!objMapNote) return;
    SetActive(objMapNote, true);
    // The earlier countdown is stopped first; otherwise it would hide the note before the new
    // showing had run its full time.
    if (mapNoteRoutine.IsRunning()) StopCoroutine(mapNoteRoutine);
    mapNoteRoutine = StartCoroutine(HideMapNote());
}

engine::Routine IngameUIManager::HideMapNote() {
    co_await engine::WaitForSeconds(kMapNoteSeconds);
    SetActive(objMapNote, false);
}

void IngameUIManager::ShowBtnSkip(bool isShow) { SetActive(btnSkip, isShow); }

void IngameUIManager::DoShuffle() {
    // A request made while the banner is moving is dropped, not queued.
    if (!isShuffleTextMoving) StartCoroutine(ShuffleText());
}

engine::Routine IngameUIManager::ShuffleText() {
    isShuffleTextMoving = true;
    // Cleared however the routine ends, so a stopped banner never blocks the next one.
    struct ClearFlag {
        bool& flag;
        ~ClearFlag() { flag = false; }
    } clear{isShuffleTextMoving};

    co_await engine::WaitForSeconds(0.1);
    // Checked again after each wait, because the banner may be gone by the time the routine
    // resumes.
    if (objShuffleText) {
        // Starts well off to the left, and is placed before being shown so it doesn't flash in its
        // last position.
        objShuffleText->transform().localPosition = {-1000.f, 0.f, 0.f};
        objShuffleText->SetActive(true);
        engine::tween::DOLocalMoveX(objShuffleText->transform(), 0.f, 0.3f).SetEase(engine::Ease::InCirc);
    }
    AudioManager::PlayEffect(SoundCommon::SHUFFLE_TIME, false);
    // Covers the 0.3 s slide in and leaves about 0.7 s at rest in the middle.
    co_await engine::WaitForSeconds(1.0);
    if (objShuffleText)
        engine::tween::DOLocalMoveX(objShuffleText->transform(), 1000.f, 0.3f).SetEase(engine::Ease::OutCirc);
    // As long as the slide out, so the banner is hidden only once it has left. The whole run takes
    // 1.4 s, and DoShuffle ignores requests until then.
    co_await engine::WaitForSeconds(0.3);
    SetActive(objShuffleText, false);
}

void IngameUIManager::ShowChallengeFX(std::function<void()> onFinish) {
    // Outside challenge mode this returns without calling onFinish, so a caller can't count on the
    // callback to carry on there.
    if (!GameGlobalData::isChallenge) return;
    AudioManager::PlayEffect(SoundCommon::INGAME_CRYSTAL_MODE_START, false);
    SetActive(crystalIntroFX, true);
    // The music and onFinish wait until the intro is hidden, 3.25 s later. The subscription is
    // tied to this object with AddTo because the callback uses this and must not run after the
    // object is gone.
    engine::Observable<>::Timer(3.25)
        .Subscribe([this, onFinish = std::move(onFinish)](auto) {
            SetActive(crystalIntroFX, false);
            if (GameGlobalData::isTreauseLevel)
                AudioManager::PlayBGM(SoundCommon::INGAME_BGM_TREASURE, false);
            else
                AudioManager::PlayBGM(SoundCommon::INGAME_BGM, true);
            if (onFinish) onFinish();
        })
        .AddTo(this);
}

// ---- developer builds ----

void IngameUIManager::SetQuestText(int slot, int qid, int count) {
    if (slot < 0 || slot >= static_cast<int>(questText.size())) return;
    if (engine::Text* label = questText[static_cast<std::size_t>(slot)].get())
        label->text = "id: " + std::to_string(qid) + " count: " + std::to_string(count);
}

void IngameUIManager::SetTempClearButton() {
    for (const auto& button : btnTempClear) SetActive(button, true);
}

void IngameUIManager::SetTempFailButton() { SetActive(btnTempFail, true); }
