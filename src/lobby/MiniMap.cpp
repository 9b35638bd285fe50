/*
 * Builds the lobby's stage panel, fills its rows with trophy counts and runs its opening,
 * scrolling and closing. Build makes the objects once, Initialize must then count trophies and
 * create the rows, and ShowMap and HideMap slide the panel through one shared coroutine. At most
 * nine row objects serve all stages: the list asks GetReplaceObject to refill a row with another
 * stage. isPlayingAnim is the lock that ties it together: it is set when a slide starts and
 * cleared when it ends, and taps that would open, close or jump are dropped meanwhile.
 */
#include "lobby/MiniMap.h"

#include <algorithm>
#include <string>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/Pool.h"
#include "engine/Renderers.h"
#include "engine/Time.h"
#include "lobby/MiniMapSlot.h"
#include "lobby/StageManager.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"

namespace {

using G = GameGlobalData;

// Stage s covers levels 15(s - 1) + 1 to 15s, so level 15 is in stage 1 and level 16 in stage 2.
// MiniMapSlot.cpp keeps its own copy of this number, and the two must agree.
constexpr int kLevelsPerStage = 15;
constexpr float kPanelWidth = 420.f;
constexpr float kPanelHeight = 780.f;
constexpr float kListHeight = 520.f; // nine rows cover it with two to spare and the start offset

const UserInfo_Jons* User() {
    const NetworkManager* network = NetworkManager::Instance();
    return network ? network->userInfo() : nullptr;
}

engine::Image* AddImage(engine::GameObject& object, std::string sprite, bool raycast) {
    auto* image = object.AddComponent<engine::Image>();
    image->sprite = std::move(sprite);
    image->raycastTarget = raycast;
    return image;
}

} // namespace

// Finds the first key at or after `time` and interpolates from the key before it, so keys must be
// sorted by time. With curveShow, time 0.125 gives 400 + (0 - 400) * 0.125 / 0.25 = 200. An empty
// curve gives 0.
float MiniMap::Curve::Evaluate(float time) const {
    if (keys.empty()) return 0.f;
    if (time <= keys.front().first) return keys.front().second;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const auto& [t1, v1] = keys[i];
        if (time <= t1) {
            const auto& [t0, v0] = keys[i - 1];
            const float span = t1 - t0;
            return span > 0.f ? v0 + (v1 - v0) * (time - t0) / span : v1;
        }
    }
    return keys.back().second;
}

// The root stays active for the whole scene; opening and closing toggle only switch_ and blocker.
// The component is added before the children because their button handlers bind to it.
MiniMap* MiniMap::Build(engine::GameObject& canvas) {
    engine::GameObject* root = engine::GameObject::CreateUI("MiniMap", &canvas);
    PopupLayout::Stretch(*root);
    auto* own = root->AddComponent<engine::Canvas>();
    own->overrideSorting = true;
    own->sortingOrder = 90; // over the bars, under the popups
    auto* mini = root->AddComponent<MiniMap>();

    // Created before the panel, so the panel lies over it and only taps beside the panel reach it.
    engine::GameObject* blocker = engine::GameObject::CreateUI("Blocker", root);
    PopupLayout::Stretch(*blocker);
    AddImage(*blocker, "popup_blocker", true);
    blocker->AddComponent<engine::Button>()->onClick.AddListener([ref = engine::Ref<MiniMap>(mini)] {
        if (MiniMap* live = ref.get()) live->OnBlockerClick();
    });
    mini->blocker = blocker;

    engine::GameObject* panelRoot = engine::GameObject::CreateUI("Switch", root);
    PopupLayout::Stretch(*panelRoot);
    mini->switch_ = panelRoot;

    // Anchored to the right edge by its own right edge: x 0 shows it, kHiddenX puts it off screen.
    engine::GameObject* panel = PopupLayout::Place(*panelRoot, "Map", {kHiddenX, 0.f}, {kPanelWidth, kPanelHeight});
    engine::RectData& rect = panel->transform().rectData();
    rect.anchorMin = rect.anchorMax = {1.f, 0.5f};
    rect.pivot = {1.f, 0.5f};
    // Takes raycasts so that a tap on an empty part of the panel does not fall through to the
    // blocker and close it.
    AddImage(*panel, "minimap_bg", true);
    mini->map = panel;
    PopupLayout::AddLocaleText(*panel, "Title", "Lobby_MiniMap_Title", {0.f, 340.f}, {300.f, 50.f}, 34);
    PopupLayout::AddButton(*panel, "CloseButton", "btn_close", {170.f, 340.f}, {70.f, 70.f}, *mini,
                           &MiniMap::OnCloseButtonClick);
    engine::Button* home = PopupLayout::AddButton(*panel, "HomeButton", "btn_home", {0.f, -320.f}, {200.f, 80.f}, *mini,
                                                  &MiniMap::OnHomeButtonClick);
    PopupLayout::AddLocaleText(*home->gameObject(), "Label", "Lobby_MiniMap_Home", {0.f, 0.f}, {180.f, 60.f}, 28);
    mini->goHomeButton = home->gameObject();

    engine::GameObject* view = PopupLayout::Place(*panel, "Rows", {0.f, 10.f}, {kPanelWidth - 20.f, kListHeight});
    AddImage(*view, "minimap_rows_bg", true); // takes the drags
    view->AddComponent<engine::RectMask2D>();
    auto* list = view->AddComponent<DynamicScrollRectVertical>();
    list->movementType = engine::ScrollRect::MovementType::Clamped;
    list->inertia = false;
    engine::GameObject* content = engine::GameObject::CreateUI("Content", view);
    // The content hangs from the view's top edge, so a positive anchored y lifts the rows and
    // brings lower stages into view. RowsTopFor relies on this.
    engine::RectData& c = content->transform().rectData();
    c.anchorMin = {0.f, 1.f};
    c.anchorMax = {1.f, 1.f};
    c.pivot = {0.5f, 1.f};
    c.sizeDelta = {0.f, 0.f};
    list->content = content;
    mini->dynamicScrollRect = list;
    mini->height = MiniMapSlot::kHeight;

    MarkBuiltByScene(*root);
    return mini;
}

// Puts the closed panel at the value curveShow starts from, so the first slide begins without a
// jump.
void MiniMap::Awake() {
    SetActive(switch_, false);
    SetActive(blocker, false);
    if (engine::GameObject* panel = map.get()) panel->transform().rectData().anchoredPosition = {kHiddenX, 0.f};
}

// Reads the level afresh on each call, unlike playerLastStage, which keeps the value from
// Initialize. Without user info the level counts as 1, giving stage 1.
int MiniMap::PlayerStage() {
    const UserInfo_Jons* user = User();
    return ((user ? user->game_level : 1) - 1) / kLevelsPerStage + 1;
}

void MiniMap::Initialize() {
    // Rounds up, so a last stage that is only partly filled still gets a row: 100 levels give 99 /
    // 15 + 1 = 7 stages.
    totalStage = (G::GameMaxLevel - 1) / kLevelsPerStage + 1;
    playerLastStage = PlayerStage();
    arrayGoldTrophies.assign(static_cast<std::size_t>(std::max(totalStage, 0)), 0);
    arrayCrystalTrophies.assign(arrayGoldTrophies.size(), 0);

    GameDataManager* data = GameDataManager::Instance();
    // Without game data or user info the counts stay zero, and the rows are still built.
    if (data && data->gameDataContainer && User()) {
        for (const GameRankList& entry : data->gameDataContainer->gameLevelRankingList) {
            if (entry.gid < 1 || entry.gid > G::GameMaxLevel || !entry.IsRankingDataExist()) continue;
            const int index = (entry.gid - 1) / kLevelsPerStage;
            if (index >= totalStage) continue;
            // A grade of 3 adds a gold trophy, and a grade of 4 adds both a gold and a crystal
            // one, so a stage's crystal count never exceeds its gold count.
            const int grade = data->GetStarPoint(entry.gid);
            if (grade > 2) ++arrayGoldTrophies[static_cast<std::size_t>(index)];
            if (grade == 4) ++arrayCrystalTrophies[static_cast<std::size_t>(index)];
        }
    }

    DynamicScrollRectVertical* list = dynamicScrollRect.get();
    engine::GameObject* content = list ? list->content.get() : nullptr;
    if (!content) {
        engine::Debug::LogError("[MiniMap] no row list to fill");
        return;
    }
    listSlots.clear();
    std::vector<engine::GameObject*> rows;
    engine::Pool& pool = engine::PoolManager::Pools(StageManager::kPoolName);
    // Rows run from the highest stage down: with 20 stages they start as 20 to 12. With fewer than
    // nine stages the loop ends early.
    for (int n = 1; n <= kMaxSlots; ++n) {
        const int stage = totalStage - n + 1;
        if (stage < 1) break;
        engine::GameObject* row = pool.Spawn(MiniMapSlot::kTemplateName, content);
        MiniMapSlot* slot = row ? row->GetComponent<MiniMapSlot>() : nullptr;
        if (!slot) break;
        // Spawned rows may carry a transform from elsewhere, so position and scale are reset under
        // the content.
        row->transform().localPosition = {};
        row->transform().localScale = {1.f, 1.f, 1.f};
        slot->Initialize(stage, arrayGoldTrophies[static_cast<std::size_t>(stage - 1)],
                         arrayCrystalTrophies[static_cast<std::size_t>(stage - 1)], playerLastStage);
        listSlots.emplace_back(slot);
        rows.push_back(row);
    }
    // The list is told of totalStage entries but given only the rows made above; `this` is passed
    // so that it can call GetReplaceObject.
    list->Init(this, 0, rows, 0, totalStage, height, heightSpacing, 1, 0.f, 0.f, 1.5f * height, false);
    JumpToStage(1);
}

// Index 0 is the top row, hence the highest stage: with 20 stages, index 3 is stage 17. An index
// outside the stages returns the object as it came, with its old contents.
engine::GameObject* MiniMap::GetReplaceObject(engine::GameObject* replaceObj, int index) {
    const int stage = totalStage - index;
    if (!replaceObj || stage < 1 || stage > totalStage) return replaceObj;
    if (MiniMapSlot* slot = replaceObj->GetComponent<MiniMapSlot>())
        slot->Initialize(stage, arrayGoldTrophies[static_cast<std::size_t>(stage - 1)],
                         arrayCrystalTrophies[static_cast<std::size_t>(stage - 1)], playerLastStage);
    return replaceObj;
}

// The offset is the height of the rows above the stage. With 20 stages and rows of 96, stage 15
// has five rows above it and needs 480.
float MiniMap::RowsTopFor(int stage) const {
    const int s = std::max(1, std::min(totalStage, stage));
    return height * static_cast<float>(totalStage - s);
}

float MiniMap::RowsTop() const {
    const DynamicScrollRectVertical* list = dynamicScrollRect.get();
    const engine::GameObject* content = list ? list->content.get() : nullptr;
    return content && content->transform().rect ? content->transform().rect->anchoredPosition.y : 0.f;
}

void MiniMap::SetRowsTop(float y) {
    DynamicScrollRectVertical* list = dynamicScrollRect.get();
    engine::GameObject* content = list ? list->content.get() : nullptr;
    if (!content) return;
    content->transform().rectData().anchoredPosition = {0.f, y};
}

void MiniMap::JumpToStage(int stage) { SetRowsTop(RowsTopFor(stage)); }

// Stops the running scroll first; otherwise two coroutines would pull the content towards
// different targets.
void MiniMap::ScrollToStage(int stage) {
    scrollRoutine_.Stop();
    scrollRoutine_ = StartCoroutine(SmoothScroll(RowsTopFor(stage)));
}

engine::Routine MiniMap::SmoothScroll(float target) {
    float elapsed = 0.f;
    while (true) {
        co_await engine::NextFrame{};
        elapsed += engine::Time::deltaTime() * scrollToSpeed;
        const float t = scrollToTime > 0.f ? std::min(1.f, elapsed / scrollToTime) : 1.f;
        // The start is read again each frame, so each step covers a share t of the distance still
        // left, not of the whole way. At t = 1 it lands exactly on the target, which is also when
        // the loop ends. A scrollToTime of 0 gets there in one frame.
        const float from = RowsTop();
        SetRowsTop(from + (target - from) * t);
        if (elapsed >= scrollToTime) break;
    }
}

void MiniMap::ShowMap(bool crystalContest) {
    if (isPlayingAnim) return;
    isPlayingAnim = true;
    SetActive(switch_, true);
    // Going home is pointless when the level map already shows the player's stage.
    SetActive(goHomeButton, LevelMapStage() != playerLastStage);
    bOpenByContest = crystalContest;
    const int P = PlayerStage();
    if (crystalContest) {
        firstScrolled = true;
        // Looks for the lowest stage still short of 15 crystals. The index is zero-based, so
        // adding 5 puts the stage four rows above it at the top: for stage 3, index 2, stage 7
        // goes on top and stage 3 is the fifth row, still inside the view. If every stage is full,
        // the player's stage is used.
        const auto open = std::find_if(arrayCrystalTrophies.begin(), arrayCrystalTrophies.end(),
                                       [](int crystals) { return crystals < kLevelsPerStage; });
        if (open != arrayCrystalTrophies.end())
            JumpToStage(static_cast<int>(open - arrayCrystalTrophies.begin()) + 5);
        else
            JumpToStage(P);
    } else if (!firstScrolled) {
        // Only the first opening scrolls; later ones keep the place the list was left at. P + 1 on
        // top leaves the player's stage second. Below stage 5 the list stays at the bottom, where
        // Initialize put it.
        firstScrolled = true;
        if (playerLastStage >= 5) ScrollToStage(P + 1);
    }
    // The player may have reached a new stage since Initialize, so the locks are renewed here.
    for (const auto& slot : listSlots)
        if (MiniMapSlot* s = slot.get()) s->UpdateLocked(P);
    SetActive(blocker, true);
    // A nonzero state makes the lobby's menu buttons see a popup on screen; Slide sets it back to
    // 0 after closing.
    POPUP_DEFINE::POPUP_STATE(POPUP_DEFINE::POPUP_MINIMAP);
    StartCoroutine(Slide(&curveShow, false));
}

void MiniMap::HideMap() {
    if (isPlayingAnim) return;
    isPlayingAnim = true;
    StartCoroutine(Slide(&curveHide, true));
}

// The curve is held by pointer across frames, so it must outlive the slide; both callers pass
// members of this object.
engine::Routine MiniMap::Slide(const Curve* curve, bool hideAtEnd) {
    const float finish = curve->LastKeyTime();
    float elapsed = 0.f;
    while (true) {
        // The position is written before the end test, so the last pass, at or past the final key,
        // puts the panel exactly on its end value.
        if (engine::GameObject* panel = map.get())
            panel->transform().rectData().anchoredPosition.x = curve->Evaluate(elapsed);
        if (elapsed >= finish) break;
        elapsed += engine::Time::deltaTime();
        co_await engine::NextFrame{};
    }
    isPlayingAnim = false;
    if (hideAtEnd) {
        SetActive(switch_, false);
        SetActive(blocker, false);
        POPUP_DEFINE::POPUP_STATE(0);
    }
}

// The player's own stage is reported as "HOME", any other by number: for a player in stage 7,
// target 7 sends "HOME" and target 3 sends "3".
void MiniMap::SendEvent(const char* action, int target) const {
    FacebookManager* social = FacebookManager::Instance();
    if (!social) return;
    const int player = PlayerStage();
    social->SendAppEventMiniMap(std::to_string(player), action,
                                target == player ? std::string("HOME") : std::to_string(target));
}

void MiniMap::OnBlockerClick() {
    SendEvent("1", LevelMapStage());
    HideMap();
}

void MiniMap::OnCloseButtonClick() {
    SendEvent("0", LevelMapStage());
    HideMap();
}

void MiniMap::OnHomeButtonClick() {
    if (isPlayingAnim) return;
    AudioManager::PlayEffect(SoundCommon::BUTTON_CLICK, false);
    OnSlotMoveToClick(playerLastStage, true);
}

// Shared by the row taps and the home button. Taps during a slide or a smooth scroll are ignored.
void MiniMap::OnSlotMoveToClick(int targetStage, bool isOnHome) {
    if (isPlayingAnim || IsScrolling()) return;
    isPlayingAnim = true;
    // A stage outside the map leaves it where it is; the panel closes all the same.
    if (StageManager* stages = StageManager::Existing()) {
        // A movement of the level map still under way is stopped before the jump.
        stages->StopLerp();
        stages->JumpToStage(targetStage, isOnHome);
    }
    SendEvent("2", targetStage);
    if (bOpenByContest) G::crystalMiniMapStage = targetStage;
    // Must be cleared before HideMap, which returns at once while the flag is set and would leave
    // the panel open.
    isPlayingAnim = false;
    HideMap();
}

// Gives 0, which is no real stage, when there is no level map.
int MiniMap::LevelMapStage() const {
    const StageManager* stages = StageManager::Existing();
    return stages ? stages->CurrentStage() : 0;
}
