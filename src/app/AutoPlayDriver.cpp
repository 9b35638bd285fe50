#include "app/AutoPlayDriver.h"

#include <algorithm>

#include "app/AutoPlayer.h"
#include "board/IngameMapManager.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "session/IngameStateManager.h"
#include "session/IngameTutorialManager.h"

namespace autoplay {

namespace {

constexpr int kStableFrames = 2;
constexpr int kVerdictFrames = 3;
constexpr int kFramesAfterDecision = 90;

// The session's decision, as its log line names it: out of moves is the continue offer.
std::string DecisionText(const IngameStateManager& state) {
    if (state.GetGameState() != IngameStateManager::GAME_STATE::FAIL) return "clear";
    return state.GetMoveCount() <= 0 ? "continue offer" : "game over";
}

engine::Vector2 ScreenOf(int x, int y) {
    const engine::Camera* camera = engine::Camera::main();
    return camera ? camera->WorldToScreenPoint(IngameMapManager::CellPosition(x, y)).xy() : engine::Vector2{};
}

} // namespace

void AutoPlayDriver::Press(int x, int y) {
    pressX_ = x;
    pressY_ = y;
    released_ = false;
    if (const IngameStateManager* state = IngameStateManager::Instance()) movesAtPress_ = state->GetMoveCount();
    engine::Input::Feed({engine::PointerEvent::Kind::Down, ScreenOf(x, y)});
}

void AutoPlayDriver::Update() {
    const IngameStateManager* state = IngameStateManager::Instance();
    if (!state || !engine::Camera::main()) return;
    using GAME_STATE = IngameStateManager::GAME_STATE;

    if (!released_) {
        // The finger comes up a frame after it went down, on the same cell.
        engine::Input::Feed({engine::PointerEvent::Kind::Up, ScreenOf(pressX_, pressY_)});
        released_ = true;
        sinceTap_ = 0;
        return;
    }
    if (state->GetMoveCount() < movesBefore_) {
        ++movesUsed_;
        refused_.clear();
        if (onMove) onMove(movesUsed_);
    }
    movesBefore_ = state->GetMoveCount();
    // A few frames on, a tap that cost no move was turned down: try another cell.
    if (++sinceTap_ == kVerdictFrames && pressX_ >= 0 && state->GetMoveCount() == movesAtPress_)
        refused_.insert(IngameMapManager::CellKey(pressX_, pressY_));

    if (PassTutorialStep()) return;
    if (state->GetGameState() != GAME_STATE::START && state->GetGameState() != GAME_STATE::PLAY) {
        if (afterDecision_ < 0) afterDecision_ = 0;
        if (++afterDecision_ == kFramesAfterDecision && onFinished) onFinished(DecisionText(*state));
        return;
    }
    stillFrames_ = BoardTakesTaps() ? stillFrames_ + 1 : 0;
    if (stillFrames_ < kStableFrames || sinceTap_ < std::max(thinkFrames, kVerdictFrames) || state->GetMoveCount() <= 0) return;
    if (const auto cell = ChooseTap(nudge_, noise, refused_)) Press(cell->first, cell->second);
    else refused_.clear(); // nothing worth a tap: the board reshuffles, or the session decides
}

bool AutoPlayDriver::PassTutorialStep() {
    IngameTutorialManager* tutorial = IngameTutorialManager::Instance();
    if (!tutorial || !tutorial->IsTutorialState()) return false;
    // A step still waiting for its delay, or a tap of this step still settling.
    if (tutorial->touchLock || !tutorial->current_order_tutorial || sinceTap_ < thinkFrames) return true;
    const TutorialInfo_Json& step = *tutorial->current_order_tutorial;
    if (step.is_action == 0) {
        Press(4, 4); // any release passes a line of text
    } else if (!tutorial->touch_positions.empty()) {
        if (BoardTakesTutorialTap()) Press(tutorial->touch_positions.front().first, tutorial->touch_positions.front().second);
    } else if (step.item_id != 0) {
        tutorial->ClickTutorialItem(step.item_id); // the highlighted item's button
        sinceTap_ = 0;
    }
    return true;
}

bool AutoPlayDriver::BoardTakesTutorialTap() {
    // The tutorial runs before play: the board is still when nothing falls or pops.
    const IngameMapManager* map = IngameMapManager::Instance();
    return map && !map->isAnyDropState() && !map->IsSettingStartItem;
}

} // namespace autoplay
