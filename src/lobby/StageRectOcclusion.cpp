/*
 * Converts between stage numbers and the vertical offset of the list's content, and moves that
 * content either at once or in steps. Init has to find the list first; until then Update does
 * nothing. A smooth scroll only records a target and raises _lerp, and Update then carries the
 * content there frame by frame until it arrives, a drag moves it or StopLerp is called.
 * CurrentStage names the destination as soon as a scroll begins, while GetCurrentStage reads the
 * stage from where the content stands.
 */
#include "lobby/StageRectOcclusion.h"

#include <algorithm>
#include <cmath>

#include "core/GameGlobalData.h"
#include "core/ui/DynamicScrollRect.h"
#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "lobby/Stage.h"
#include "lobby/StageManager.h"
#include "server/NetworkManager.h"

using engine::Vector3;

namespace {
using G = GameGlobalData;

// Gives 0 when there is no network manager or user record; JumpToStage takes anything below 1 as
// "no level" and adds no offset.
int PlayerLevel() {
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    return user ? user->game_level : 0;
}
} // namespace

// Level 20 on stage 2 has p = 19 % 15 = 4, so it reads row 1, column 4 / 3 - 1 = 0, which is -315.
// Balls 1 to 3 must return early, since their column would be -1. Stage 6 uses row 0 again.
int StageRectOcclusion::LevelOffsetY(int stage, int level) {
    if (stage < 1 || level < 1) return 0;
    const int p = (level - 1) % 15;
    if (p < 3) return 0;
    return StageOffSetLevelY[static_cast<std::size_t>((stage - 1) % 5)][static_cast<std::size_t>(p / 3 - 1)];
}

// Higher stages lie at negative offsets, so v = -2.4 rounds to -2 and gives stage 3. On the
// halves, -0.5 still gives stage 1 while -1.5 already gives stage 3.
int StageRectOcclusion::StageFromPages(float v) {
    // nearbyint rounds halves to even under the default rounding mode.
    return 1 - static_cast<int>(std::nearbyint(v));
}

Vector3 StageRectOcclusion::ContentPosition() const {
    const DynamicScrollRect* list = _scrollRect.get();
    const engine::GameObject* content = list ? list->content.get() : nullptr;
    if (!content || !content->transform().rect) return {};
    const engine::Vector2 at = content->transform().rect->anchoredPosition;
    return {at.x, at.y, 0.f};
}

void StageRectOcclusion::SetContentPosition(Vector3 position) {
    DynamicScrollRect* list = _scrollRect.get();
    engine::GameObject* content = list ? list->content.get() : nullptr;
    if (!content) return;
    content->transform().rectData().anchoredPosition = {position.x, position.y};
}

// Stage 3 stands at -2048 * 2 = -4096 plus the start position. The content's present x is kept, so
// a jump or scroll moves it only vertically.
Vector3 StageRectOcclusion::GetPositionFromStage(int stage) {
    _stageHeight = -_stageMinHeight * static_cast<float>(stage - 1);
    return {ContentPosition().x, _stageHeight + _scrollStartPosition, 0.f};
}

int StageRectOcclusion::GetStageFromPosition(Vector3 pos) const {
    return StageFromPages((pos.y - _scrollStartPosition) / _stageMinHeight);
}

// When the list is missing, initialised_ stays false and the per-frame update remains idle.
void StageRectOcclusion::Init(int level) {
    DynamicScrollRect* list = GetComponent<DynamicScrollRect>();
    if (!list) {
        engine::Debug::LogError("UI_ScrollRectOcclusion => No ScrollRect component found");
        return;
    }
    _scrollRect = list;
    const StageManager* manager = StageManager::Existing();
    const int stage = manager ? manager->UserCurrentStage : 1;
    SetContentPosition(GetPositionFromStage(stage));
    // The stage is read before the ball's offset is added, because a large offset crosses the
    // rounding border: on stage 1, -1369 / 2048 is about -0.67, which would read as stage 2.
    CurrentStage = GetStageFromPosition(ContentPosition());
    if (const int offset = LevelOffsetY(CurrentStage, level); offset != 0) {
        Vector3 at = ContentPosition();
        at.y += static_cast<float>(offset);
        SetContentPosition(at);
    }
    initialised_ = true;
}

// Needs the ball's page to be bound and active, as the position is measured from the laid-out
// objects. On false the content has not been moved, so JumpToStage can fall back to the table's
// offset.
bool StageRectOcclusion::FocusLevel(int level) {
    const StageManager* map = StageManager::Existing();
    const engine::GameObject* ball = map ? map->FindLevelball(level) : nullptr;
    const DynamicScrollRect* list = _scrollRect.get();
    const engine::GameObject* content = list ? list->content.get() : nullptr;
    if (!ball || !content || !ball->activeInHierarchy()) return false;
    const auto view = engine::RectLayout::Place(*gameObject());
    const auto at = engine::RectLayout::Place(*ball);
    if (!view || !at || view->local.height <= 0.f) return false;
    // The ball's centre in the view's own units, measured up from the view's lower edge.
    const engine::Vector2 centre = at->ToScreen({at->local.x + at->local.width * 0.5f, at->local.y + at->local.height * 0.5f});
    // Both edges go through the same screen conversion as the ball, so the ratio below holds
    // whatever the screen scale and whichever way screen y runs.
    const float bottom = view->ToScreen({0.f, view->local.y}).y;
    const float top = view->ToScreen({0.f, view->local.y + view->local.height}).y;
    if (top == bottom) return false;
    // With the lower edge at screen y 1600, the upper at 0 and a view 1280 units high, a ball at
    // 800 gives 0.5 * 1280 = 640. The content then moves by 520 - 640 = -120.
    const float ballY = (centre.y - bottom) / (top - bottom) * view->local.height;
    Vector3 position = ContentPosition();
    position.y += kFocusY - ballY;
    // The list's ends hold: the content never leaves a gap under its first page or over its last.
    const float height = content->transform().rect ? content->transform().rect->sizeDelta.y : 0.f;
    // A view of 1280 over content of 8192 allows -6912 to 0. The inner min keeps the lower bound
    // from rising above 0 when the content is shorter than the view, since std::clamp needs
    // ordered bounds.
    position.y = std::clamp(position.y, std::min(0.f, view->local.height - height), 0.f);
    SetContentPosition(position);
    return true;
}

void StageRectOcclusion::JumpToStage(int stage, bool isHome) {
    if (stage >= 1 && stage <= G::GameMaxStage) {
        SetContentPosition(GetPositionFromStage(stage));
        CurrentStage = stage;
    }
    const int level = PlayerLevel();
    if (level < 1) return;
    // FocusLevel moves the content itself, so it must stay last in the condition: it may run only
    // for a home jump to the player's own stage. Level 15 belongs to stage 1 and level 16 to stage
    // 2.
    if (stage == (level - 1) / 15 + 1 && isHome && !FocusLevel(level)) {
        Vector3 at = ContentPosition();
        at.y += static_cast<float>(LevelOffsetY(CurrentStage, level));
        SetContentPosition(at);
    }
}

// A stage out of range is ignored, and a scroll already running keeps its target.
void StageRectOcclusion::ScrollToStage(int stage) {
    if (stage < 1 || stage > G::GameMaxStage) return;
    _lerp = true;
    CurrentStage = stage;
    _lerpTarget = GetPositionFromStage(stage);
}

void StageRectOcclusion::ScrollToClosestStage() {
    _lerp = true;
    CurrentStage = GetStageFromPosition(ContentPosition());
    _lerpTarget = GetPositionFromStage(CurrentStage);
}

// The content stays where it is, and the page refresh that ends a completed scroll does not
// happen.
void StageRectOcclusion::StopLerp() { _lerp = false; }

engine::GameObject* StageRectOcclusion::GetCurrentStage() const {
    const DynamicScrollRect* list = _scrollRect.get();
    const engine::GameObject* content = list ? list->content.get() : nullptr;
    if (!content) return nullptr;
    const int stage = GetStageFromPosition(ContentPosition());
    // Inactive pages are passed over even if their number matches. The result is null when no
    // active page carries the stage under the view.
    for (const auto& child : content->children()) {
        if (!child->activeSelf()) continue;
        const Stage* page = child->GetComponent<Stage>();
        if (page && page->currentStageNumber == stage) return child.get();
    }
    return nullptr;
}

void StageRectOcclusion::OnBeginDrag(engine::PointerEventData& /*e*/) {}

// The finger takes over from a running scroll; otherwise Update would keep pulling the content
// back towards _lerpTarget.
void StageRectOcclusion::OnDrag(engine::PointerEventData& /*e*/) { _lerp = false; }

void StageRectOcclusion::OnEndDrag(engine::PointerEventData& /*e*/) {
    CurrentStage = GetStageFromPosition(ContentPosition());
}

void StageRectOcclusion::Update() {
    if (!initialised_) return;
    lerpTime = 0.f;
    if (!_lerp) return;
    // Each frame covers a fraction of the remaining distance, so the scroll slows as it nears: at
    // 0.125, 2048 units left give a step of 256, then 224. The cap at 1 prevents overshooting
    // after a long frame, and unscaled time keeps the scroll independent of the game's time scale.
    lerpTime = std::min(1.f, transitionSpeed * engine::Time::unscaledDeltaTime());
    const Vector3 from = ContentPosition();
    const Vector3 next = from + (_lerpTarget - from) * lerpTime;
    SetContentPosition(next);
    // At 60 frames a second the fraction stays near 0.125, so the scroll also ends once the
    // content is within one list unit of its target; else the end-of-scroll refresh never runs.
    const float left = std::abs(_lerpTarget.y - next.y) + std::abs(_lerpTarget.x - next.x);
    if (lerpTime >= 0.9f || left < 1.f) {
        // Landing exactly on the target makes the lookup below resolve to the target stage's page.
        SetContentPosition(_lerpTarget);
        _lerp = false;
        lerpTime = 0.f;
        if (engine::GameObject* page = GetCurrentStage())
            if (Stage* stage = page->GetComponent<Stage>()) stage->Refresh();
    }
}
