/*
 * Runs a block drawn in two parts, an idle sprite and an animated body, both painted in one bound
 * colour. SetData binds the colour and starts the creation animation, with doingFX held until a
 * timer clears it. A tap goes to the match manager as a cell position; the ShowPang methods switch
 * the body's animation, and Pang counts the removal and returns the object to the pool.
 */
#include "board/UFOBlock.h"

#include "board/IngameMapManager.h"
#include "board/IngameMatchManager.h"
#include "core/GameGlobalData.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"

namespace {

constexpr double kCreationSeconds = 0.75;
constexpr float kLingerSeconds = 1.5f;
constexpr float kUFOxUFOEffectSeconds = 3.45f;

// The outer steps turn 15 degrees in 0.06 s and the middle ones 30 degrees in 0.12 s, so the speed
// stays even; the last key brings the block upright.
constexpr struct {
    float angle;
    float seconds;
} kShakeKeys[] = {{-15.f, 0.06f}, {15.f, 0.12f}, {-15.f, 0.12f}, {15.f, 0.12f}, {0.f, 0.06f}};

bool IsPlayableColor(BLOCK_COLOR_TYPE color) {
    return ToInt(color) >= ToInt(BLOCK_COLOR_TYPE::RED) && ToInt(color) < ToInt(BLOCK_COLOR_TYPE::MAX);
}

} // namespace

void UFOBlock::SetXY(int x, int y) {
    BlockBase::SetXY(x, y);
    SetGroupOrder(fxUFO, originalSortingOrder);
}

// The sprite stays at its row's order; only the body rises.
void UFOBlock::SetBlockOrderUp() { SetGroupOrder(fxUFO, RaisedOrder()); }

void UFOBlock::SetBlockOrderOriginal() { SetGroupOrder(fxUFO, originalSortingOrder); }

void UFOBlock::SetData(BLOCK_COLOR_TYPE color, int /*level*/) {
    doingFX = true;
    specialType = SPECIAL_BLOCK_TYPE::UFO;
    if (color == BLOCK_COLOR_TYPE::RANDOM) {
        IngameMapManager* map = IngameMapManager::Instance();
        color = map ? map->GetUsedColorInMap() : BLOCK_COLOR_TYPE::RED;
    }
    // A value outside the playable range leaves colorType as it was, and SetColorImage then
    // repaints that colour.
    if (IsPlayableColor(color)) colorType = color;
    SetColorImage();
    // A UFO back from the pool was last seen with its sprite hidden by its blast.
    ShowIdleSprite(true);
    animatorUFO = ControllerOf(fxUFO);
    Show(fxUFO, true);
    SetFlag(animatorUFO, "BlockWildCreation");
    // A pooled block can be set up again within 0.75 s; the earlier timer would then clear doingFX
    // in the middle of the new creation.
    StopCoroutine(creation_);
    creation_ = After(kCreationSeconds, [this] { doingFX = false; });
}

// The tap counts as taken even when there is no match manager to pass it to.
bool UFOBlock::ClickBlock() {
    if (!CanTakeTap()) return false;
    SetBlockState(BLOCK_STATE_TYPE::MATCHED);
    if (IngameMatchManager* match = IngameMatchManager::Instance()) match->TryUFOMatch(col, row);
    return true;
}

void UFOBlock::PangCombo() {
    if (stateType != BLOCK_STATE_TYPE::READY_TO_PANG) return;
    if (IngameMatchManager* match = IngameMatchManager::Instance()) match->MatchUFO(col, row);
}

void UFOBlock::Pang() {
    ++GameGlobalData::quest_ufo_remove;
    engine::Pool& pool = IngameMapManager::ObjectPool();
    // Goes back only if still out by then.
    if (pool.IsSpawned(gameObject())) pool.Despawn(gameObject(), kLingerSeconds);
}

void UFOBlock::CombineBlocks(int x, int y, bool ufoRemove) {
    FlyToCombine(x, y, true, [this, ufoRemove] {
        ShowIdleSprite(false);
        // The leading UFO arrives with ufoRemove false and keeps its body visible.
        if (ufoRemove) Show(fxUFO, false);
    });
}

void UFOBlock::ShowPangReadyFX() {
    ShowIdleSprite(false);
    Show(fxUFO, true);
    SetFlag(animatorUFO, "BlockWildActionA");
}

void UFOBlock::ShowPangFX() { SetFlag(animatorUFO, "BlockWildActionB"); }

void UFOBlock::ShowUFOxUFOFX() {
    AudioManager::PlayEffect(SoundCommon::INGAME_UFO_X_UFO_SHOOT, false);
    ShowPangReadyFX();
    ShowPangFX();
    // The pool times the effect's return, so it goes back even if this UFO goes first.
    engine::Pool& pool = IngameMapManager::ObjectPool();
    if (engine::GameObject* fx = pool.Spawn("FX_BlockWxWAction")) {
        fx->transform().setPosition(transform().position());
        pool.Despawn(fx, kUFOxUFOEffectSeconds);
    }
}

void UFOBlock::ShakeUFO() {
    // SetAutoKill(false) below keeps the finished sequence alive, so a later shake restarts it
    // instead of adding a second one on the same transform.
    if (touchFailSequence.IsActive()) {
        touchFailSequence.Restart();
        return;
    }
    touchFailSequence = engine::Sequence::Create();
    for (const auto& key : kShakeKeys)
        touchFailSequence.Append(engine::tween::DOLocalRotate(transform(), key.angle, key.seconds));
    touchFailSequence.SetAutoKill(false).SetTarget(gameObject());
}

void UFOBlock::SetColorImage() {
    if (!IsPlayableColor(colorType)) return;
    SetSprite(idleSprite.get(), &IngameImageManager::UFOBlock, "UFOBlock", ToInt(colorType));
    SetSprite(fxUFOSprite.get(), &IngameImageManager::UFOBlock, "UFOBlock", ToInt(colorType));
}
