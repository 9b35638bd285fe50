/*
 * Keeps one board cell's block and cover, answers the player's tap and plays the cell's timed
 * effects. The Set methods give a block the cell's coordinates before changing its state, and the
 * Pop methods only let go of it, leaving its return to the pool to the caller. TryMove sends a tap
 * either to the block or, when an item is selected, to the map's item events. The pop effects
 * share the PlayEffect coroutine, while ShowCollectEffect flies a pooled copy to the goal and
 * reports the count on landing.
 */
#include "board/TileBase.h"

#include <utility>

#include "board/BlockBase.h"
#include "board/BlockCoverBase.h"
#include "board/EffectBurst.h"
#include "board/ITEM_TYPE.h"
#include "board/IngameMapManager.h"
#include "board/JellyBlock.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "engine/Animator.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Tween.h"

namespace {

constexpr double kJellyDropPoll = 0.1;
constexpr float kCollectJumpPower = -2.f; // the arc bows downward
constexpr float kCollectSeconds = 0.7f;
constexpr int kCollectSortingOrder = 2;   // above the whole board

// A colour outside the list gives an empty flag; PlayEffect then still shows the effect for its
// full time but sets no animation on it.
const char* ChocolateFlag(BLOCK_COLOR_TYPE color) {
    switch (color) {
    case BLOCK_COLOR_TYPE::RED: return "Chocolate1_R";
    case BLOCK_COLOR_TYPE::ORANGE: return "Chocolate1_O";
    case BLOCK_COLOR_TYPE::YELLOW: return "Chocolate1_Y";
    case BLOCK_COLOR_TYPE::GREEN: return "Chocolate1_G";
    case BLOCK_COLOR_TYPE::BLUE: return "Chocolate1_B";
    case BLOCK_COLOR_TYPE::PURPLE: return "Chocolate1_V";
    case BLOCK_COLOR_TYPE::NONE: return "Chocolate1";
    default: return "";
    }
}

bool IsBringDown(OBSTACLE_BLOCK_TYPE obstacle) {
    return obstacle == OBSTACLE_BLOCK_TYPE::BRING_DOWN || obstacle == OBSTACLE_BLOCK_TYPE::BRING_DOWN_2X2;
}

} // namespace

void TileBase::SetXY(int x, int y) {
    col = x;
    row = y;
}

// Needs a non-null block; the callers check. A block already in the cell is replaced without being
// told or returned to the pool, so pop it first if it is still needed.
void TileBase::PlaceBlock(BlockBase* bb) {
    bb->SetXY(col, row);
    block = bb;
}

void TileBase::SetIdleBlock(BlockBase* bb) {
    if (!bb) return;
    PlaceBlock(bb);
    bb->SetBlockState(BLOCK_STATE_TYPE::IDLE);
}

void TileBase::SetNewBlock(BlockBase* bb, bool /*isNew*/) {
    if (!bb) return;
    PlaceBlock(bb);
    // READY_TO_PANG must survive the move: TNTBlock::PangCombo, for one, ignores a block in
    // another state, so DROP would cancel its pending blast.
    if (bb->GetBlockState() != BLOCK_STATE_TYPE::READY_TO_PANG) bb->SetBlockState(BLOCK_STATE_TYPE::DROP);
}

void TileBase::SwapBlock(BlockBase* bb) {
    if (bb) PlaceBlock(bb);
}

// Gives null for an empty cell. The popped block keeps its old coordinates and state until another
// cell takes it.
BlockBase* TileBase::PopBlock() {
    BlockBase* popped = block.get();
    block = nullptr;
    return popped;
}

void TileBase::SetBlockCover(BlockCoverBase* cover) {
    if (!cover) return;
    blockCover = cover;
    cover->col = col;
    cover->row = row;
    cover->SetSortingOrder(row);
}

BlockCoverBase* TileBase::PopBlockCover() {
    BlockCoverBase* popped = blockCover.get();
    blockCover = nullptr;
    return popped;
}

void TileBase::SetNewJellyBlock(BlockBase* jelly) {
    if (!jelly) return;
    jelly->SetXY(col, row);
    jelly->SetBlockState(BLOCK_STATE_TYPE::IDLE);
    if (!block) {
        block = jelly;
        if (auto* grown = dynamic_cast<JellyBlock*>(jelly)) grown->Increase(nullptr);
        return;
    }
    // Taken for any occupied cell; a block that is not falling just passes the routine's loop
    // without a wait.
    StartCoroutine(JellyAfterDrop(jelly));
}

engine::Routine TileBase::JellyAfterDrop(engine::Ref<BlockBase> jelly) {
    // The cell keeps its block until that block has landed, or until the board gives up on it.
    const int firstFrame = engine::Time::frameCount();
    bool waited = false;
    // The cell is read afresh on each turn, so the loop also ends when the block is popped, and
    // goes on if another falling block takes its place.
    while (block && block->GetBlockState() == BLOCK_STATE_TYPE::DROP) {
        if (engine::Time::frameCount() - firstFrame >= IngameMapManager::kMaxFallWaitFrames) {
            engine::Debug::LogWarning("[TileBase] the block at (" + std::to_string(col) + ", " + std::to_string(row) +
                                      ") is still falling after " +
                                      std::to_string(IngameMapManager::kMaxFallWaitFrames) +
                                      " frames; the jelly takes the cell");
            break;
        }
        waited = true;
        co_await engine::WaitForSeconds(kJellyDropPoll);
    }
    // The jelly may be gone after the wait; the cell then keeps what it holds.
    if (!jelly) co_return;
    // Remembered before the cell changes hands, since Increase is given the block the jelly
    // displaces; it is null if the cell emptied during the wait.
    BlockBase* previous = block.get();
    block = jelly;
    if (auto* grown = dynamic_cast<JellyBlock*>(jelly.get())) grown->Increase(previous);
    // The hints of the end of turn were taken with the fallen block still in the cell.
    if (waited)
        if (IngameMapManager* map = IngameMapManager::Instance()) map->UpdateClusterAndHint();
}

bool TileBase::TryMove() {
    IngameMapManager* map = IngameMapManager::Instance();
    if (!map) return false;
    const BoardRules& rules = map->rules;

    // During a tutorial the touch filter comes first, and an item step needs only a block in the
    // cell: it returns before the IDLE test below.
    if (rules.tutorialRuns) {
        if (!rules.IsTouchPossible(col, row)) return false;
        if (rules.itemTutorial) {
            if (!block) return false;
            // The tutorial's free item: this tap is its step's move.
            map->onItemAimed.Invoke(rules.selectedItem, col, row, true);
            return true;
        }
    }

    const ITEM_TYPE item = rules.selectedItem;
    // Falling, matched and about-to-fire blocks take neither taps nor items.
    if (!block || block->GetBlockState() != BLOCK_STATE_TYPE::IDLE) return false;
    if (item == ITEM_TYPE::NONE) return block->ClickBlock();

    const bool covered = block->HasHardCover();
    // A hard cover lifts the first two refusals, so an item other than SHUFFLE may be aimed at a
    // covered rocket but not at a bare one. SHUFFLE is refused on any obstacle, covered or not.
    const bool refused = (block->GetSpecial() != SPECIAL_BLOCK_TYPE::NONE && !covered) ||
                         (IsBringDown(block->GetObstacle()) && !covered) ||
                         (item == ITEM_TYPE::SHUFFLE && block->GetObstacle() != OBSTACLE_BLOCK_TYPE::NONE);
    if (refused) {
        map->onItemRefused.Invoke();
    } else {
        map->onItemAimed.Invoke(item, col, row, false);
    }
    return false; // using an item is not a move
}

// ---- pop effects ----

engine::Routine TileBase::PlayEffect(std::string fxName, std::string flag, double flagDelay, double wait) {
    // The strings are parameters by value because the coroutine outlives the caller's temporaries.
    // The flag delay adds to the wait: the TNT effect lasts 0.05 + 0.65 = 0.7 s. Without a flag
    // the delay is skipped.
    engine::Pool& pool = IngameMapManager::ObjectPool();
    engine::Ref<engine::GameObject> fx = pool.Spawn(fxName);
    if (!fx) co_return;
    fx->transform().setPosition(transform().position());
    if (!flag.empty()) {
        if (flagDelay > 0.0) co_await engine::WaitForSeconds(flagDelay);
        // The effect is held by a Ref and tested after each wait, as it may have been destroyed in
        // the meantime.
        if (!fx) co_return;
        if (auto* controller = fx->GetComponentInChildren<engine::Animator>(true)) controller->SetBool(flag, true);
        if (auto* burst = fx->GetComponent<EffectBurst>()) burst->Play(flag);
    }
    co_await engine::WaitForSeconds(wait);
    if (fx) pool.Despawn(fx.get());
}

void TileBase::PangGenericBlockFX(const std::string& newFxName) { StartCoroutine(PlayEffect(newFxName, {}, 0.0, 0.5)); }

void TileBase::PangRocketBlockFX(SPECIAL_BLOCK_TYPE type) {
    // The block is only hidden; it stays in the cell until someone pops it.
    if (block) block->gameObject()->SetActive(false);
    const char* flag = type == SPECIAL_BLOCK_TYPE::ROCKET_HOR ? "BlockRocketActionH" : "BlockRocketActionV";
    StartCoroutine(PlayEffect("FX_BlockRocket", flag, 0.0, 1.083));
}

void TileBase::PangTNTBlockFX(int type) {
    // Matches TNTBlock's clickResult: 1 is the single blast, and every other value shows the
    // TNT×TNT one.
    const char* flag = type == 1 ? "BlockTNTBoom" : "BlockTNTxTNTBoom";
    StartCoroutine(PlayEffect("FX_BlockTNTBoom", flag, 0.05, 0.65));
}

void TileBase::PangSaltJamBlockFX(const std::string& newFxName) { StartCoroutine(PlayEffect(newFxName, {}, 0.0, 0.8)); }

void TileBase::PangPumpkinBlockFX() { StartCoroutine(PlayEffect("FX_Pumpkin1", {}, 0.0, 1.0)); }

void TileBase::PangPumpkin2x2BlockFX(bool isFinal) {
    StartCoroutine(PlayEffect(isFinal ? "FX_Pumpkin2_2" : "FX_Pumpkin2_1", {}, 0.0, 1.0));
}

void TileBase::PangJellyBlockFX() { StartCoroutine(PlayEffect("FX_Jelly", "JellyPop", 0.0, 0.8)); }

void TileBase::PangChocolateBlockFX(BLOCK_COLOR_TYPE color) {
    StartCoroutine(PlayEffect("FX_Chocolate", ChocolateFlag(color), 0.0, 0.8));
}

void TileBase::PangPopcornBlockFX() { StartCoroutine(PlayEffect("FX_Popcorn", "Popcorn01", 0.0, 0.8)); }

void TileBase::PangBlockCoverFX(OBSTACLE_BLOCK_TYPE type) {
    if (type == OBSTACLE_BLOCK_TYPE::ICECUBE) {
        AudioManager::PlayEffect(SoundCommon::INGAME_OBSTACLE_ICECUBE, false);
        StartCoroutine(PlayEffect("FX_IceCube", {}, 0.0, 0.8));
    } else if (type == OBSTACLE_BLOCK_TYPE::BUBBLE) {
        AudioManager::PlayEffect(SoundCommon::INGAME_OBSTACLE_BUBBLE, false);
        StartCoroutine(PlayEffect("FX_Bubble", {}, 0.0, 0.8));
    }
}

// ---- fly-to-goal ----

void TileBase::ShowCollectEffect(const std::string& code, float v_x, float v_y, int goal_idx, bool scale_down) {
    const IngameMapManager* map = IngameMapManager::Instance();
    if (!map) return;
    const auto entry = map->codeDic.find(code);
    if (entry == map->codeDic.end()) {
        engine::Debug::LogError("[TileBase] no map code \"" + code + "\" for the goal effect");
        return;
    }
    engine::Pool& pool = IngameMapManager::ObjectPool();
    engine::GameObject* copy = pool.Spawn(entry->second.name);
    if (!copy) return;
    copy->transform().setPosition(transform().position());
    if (BlockBase* shown = copy->GetComponent<BlockBase>()) {
        // A pooled copy still has the look of its last use, so the goal's colour is set anew at
        // level 0.
        shown->SetData(entry->second.color, 0);
        if (shown->idleSprite) {
            shown->idleSprite->gameObject()->SetActive(true);
            shown->idleSprite->sortingOrder = kCollectSortingOrder;
        }
    }

    engine::Ref<engine::GameObject> flying(copy);
    const engine::Vector3 goal{v_x, v_y, copy->transform().position().z};
    engine::tween::DOJump(copy->transform(), goal, kCollectJumpPower, 1, kCollectSeconds)
        .SetTarget(copy)
        .OnComplete([flying, goal_idx] {
            // The goal counts when the copy lands, 0.7 s after the start, and does so even if the
            // copy has gone by then.
            if (IngameMapManager* board = IngameMapManager::Instance()) board->onGoalCount.Invoke(goal_idx);
            engine::Pool& objects = IngameMapManager::ObjectPool();
            // The pool is asked first, so a copy already returned is not despawned twice.
            if (flying && objects.IsSpawned(flying.get())) objects.Despawn(flying.get());
        });
    // Runs as long as the jump, so the copy reaches scale 1 just as it lands.
    if (scale_down) engine::tween::DOScale(copy->transform(), 1.f, kCollectSeconds).SetTarget(copy);
}
