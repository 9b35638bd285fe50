/*
 * Carries a plain block from its colour to its pop. SetData picks colour, picture and crush
 * effect, ClickBlock offers a tap to the match manager, ChangeClusterImage swaps the face to suit
 * the cluster's size, and Pang hands the block back to the pool. needShowPangFX lets the pop
 * effect run once after each SetData, whether PangFX is called ahead of Pang or by it. doingDropFX
 * holds back further landing effects while one is running.
 */
#include "board/GenericBlock.h"

#include "board/IngameImageManager.h"
#include "board/IngameMapManager.h"
#include "board/IngameMatchManager.h"
#include "core/GameGlobalData.h"
#include "engine/Debug.h"

namespace {

constexpr double kDropFXSeconds = 0.4;

// The landing effect's cluster pass ids (1000..1808) never meet the end-of-turn ones (0..80).
int LandingPassId(int x, int y) { return 1000 + 100 * x + y; }

const char* CrushEffectName(BLOCK_COLOR_TYPE color) {
    switch (color) {
    case BLOCK_COLOR_TYPE::RED: return "FX_BlockCrushR";
    case BLOCK_COLOR_TYPE::ORANGE: return "FX_BlockCrushO";
    case BLOCK_COLOR_TYPE::YELLOW: return "FX_BlockCrushY";
    case BLOCK_COLOR_TYPE::GREEN: return "FX_BlockCrushG";
    case BLOCK_COLOR_TYPE::BLUE: return "FX_BlockCrushB";
    case BLOCK_COLOR_TYPE::PURPLE: return "FX_BlockCrushV";
    default: return nullptr;
    }
}

int* QuestRemoveCounter(BLOCK_COLOR_TYPE color) {
    switch (color) {
    case BLOCK_COLOR_TYPE::RED: return &GameGlobalData::quest_red_block_remove;
    case BLOCK_COLOR_TYPE::ORANGE: return &GameGlobalData::quest_orange_block_remove;
    case BLOCK_COLOR_TYPE::YELLOW: return &GameGlobalData::quest_yellow_block_remove;
    case BLOCK_COLOR_TYPE::GREEN: return &GameGlobalData::quest_green_block_remove;
    case BLOCK_COLOR_TYPE::BLUE: return &GameGlobalData::quest_blue_block_remove;
    case BLOCK_COLOR_TYPE::PURPLE: return &GameGlobalData::quest_purple_block_remove;
    default: return nullptr;
    }
}

// Guards SetImage, where the colour becomes part of a table index.
bool IsPlayableColor(BLOCK_COLOR_TYPE color) {
    return ToInt(color) >= ToInt(BLOCK_COLOR_TYPE::RED) && ToInt(color) < ToInt(BLOCK_COLOR_TYPE::MAX);
}

} // namespace

void GenericBlock::OnEnable() {
    BlockBase::OnEnable();
    // The landing routine dies with a despawn; its flag would keep a reused block from ever
    // showing the landing effect again.
    doingDropFX = false;
}

void GenericBlock::Start() {
    if (fxBlock) animator = fxBlock->GetComponent<engine::Animator>();
}

void GenericBlock::SetData(BLOCK_COLOR_TYPE color, int level) {
    needShowPangFX = true;
    if (color == BLOCK_COLOR_TYPE::RANDOM) {
        IngameMapManager* map = IngameMapManager::Instance();
        color = map ? map->GetRandomDropRates() : BLOCK_COLOR_TYPE::RED;
    }
    if (IsPlayableColor(color)) {
        colorType = color;
        SetImage(0);
    }
    // A negative level asks for one colour for the whole cluster. The map manager later calls
    // SetData again with level 1, which clears the flag and so ends its flood fill at this block.
    isClusterRandom = level < 0;
    if (const char* name = CrushEffectName(color)) fxName = name;
    ShowIdleSprite(true);
}

bool GenericBlock::ClickBlock() {
    if (HasHardCover() || stateType != BLOCK_STATE_TYPE::IDLE) return false;
    IngameMatchManager* match = IngameMatchManager::Instance();
    if (match && match->TryMatch(this)) return true;
    FailMatch();
    return false;
}

void GenericBlock::FailMatch() {
    SetBlockState(BLOCK_STATE_TYPE::IDLE);
    PlayTouchFail();
}

void GenericBlock::ChangeClusterImage(int count) {
    const IngameMapManager* map = IngameMapManager::Instance();
    // Each tier needs both its size and its rule, so 9 blocks with the UFO switched off show the
    // TNT face, or the rocket's if TNT is off too. Without a map the plain face stays.
    int tier = 0;
    if (map && count >= 9 && map->rules.canMakeUFO)
        tier = 3;
    else if (map && count >= 7 && map->rules.canMakeTNT)
        tier = 2;
    else if (map && count >= 5 && map->rules.canMakeRocket)
        tier = 1;
    SetImage(tier);
    ShowIdleSprite(true);
}

bool GenericBlock::isNeedClusterColorSet() { return isClusterRandom; }

void GenericBlock::ShowAnimAfterDrop() {
    if (doingDropFX) return;
    const int passId = LandingPassId(col, row);
    IngameMatchManager* match = IngameMatchManager::Instance();
    const int count = match ? match->GetMatchCount(col, row, colorType, passId) : 0;
    // Five is the smallest cluster with a hint face. GetMatchCount has left passId on the
    // cluster's cells, so the scan finds its members by that mark; the block at column 3, row 7
    // uses 1307.
    if (count > 4) {
        const IngameMapManager* map = IngameMapManager::Instance();
        for (int x = 0; map && x < IngameMapManager::kBoardSize; ++x)
            for (int y = 0; y < IngameMapManager::kBoardSize; ++y)
                if (BlockBase* other = map->GetBlock(x, y); other && other->GetClusterCheckID() == passId)
                    other->ChangeClusterImage(count);
    }
    if (engine::Animator* controller = Controller()) controller->SetBool("BlockDrop", true);
    StartCoroutine(DropFXRoutine());
}

engine::Routine GenericBlock::DropFXRoutine() {
    doingDropFX = true;
    co_await engine::WaitForSeconds(kDropFXSeconds);
    doingDropFX = false;
}

void GenericBlock::Pang() {
    if (stateType != BLOCK_STATE_TYPE::PANG && stateType != BLOCK_STATE_TYPE::PANG_WITHOUT_SCORE) {
        engine::Debug::LogError("PANG:" + std::string(BlockStateName(stateType)));
        return;
    }
    if (int* removed = QuestRemoveCounter(colorType)) ++*removed;
    engine::Pool& pool = IngameMapManager::ObjectPool();
    if (!pool.IsSpawned(gameObject())) return;
    // PangFX still reads the state, the cell and the effect name after the despawn, so none of
    // them may be cleared by it.
    pool.Despawn(gameObject());
    PangFX();
}

void GenericBlock::PangFX() {
    if (!needShowPangFX) return;
    if (IngameMapManager* map = IngameMapManager::Instance()) map->onGoalEffect.Invoke(this);
    needShowPangFX = false;
    ShowIdleSprite(false);
    // Other states report the goal but show no crush effect, as with PANG_WITHOUT_SCORE or the
    // centre block that turns into a special.
    if (stateType != BLOCK_STATE_TYPE::PANG) return;
    if (IngameMapManager* map = IngameMapManager::Instance()) map->PangGenericBlockFX(col, row, fxName);
}

void GenericBlock::PangReadyFX(float interval) { StartCoroutine(PangReadyRoutine(interval)); }

engine::Routine GenericBlock::PangReadyRoutine(float interval) {
    co_await engine::WaitForSeconds(interval);
    if (engine::Animator* controller = Controller()) controller->SetBool("BlockReady", true);
}

engine::Animator* GenericBlock::Controller() {
    // A block may land in a physics step before its first Start.
    if (!animator && fxBlock) animator = fxBlock->GetComponent<engine::Animator>();
    return animator.get();
}

void GenericBlock::SetImage(int tier) {
    if (!idleSprite || !IsPlayableColor(colorType)) return;
    // Each colour owns four entries in a row, so colour 2 with tier 3 reads entry 2 * 4 + 3 = 11.
    if (IngameImageManager* images = IngameImageManager::Instance())
        idleSprite->sprite =
            images->SpriteAt(images->GenericBlock, "GenericBlock", ToInt(colorType) * kTiersPerColor + tier);
}
