/*
 * A rocket special whose direction is held in specialType, while firing is left to the match
 * manager. SetData picks the direction and starts a creation phase, which Update begins and a
 * timer ends. A tap goes to TryRocketMatch, and PangCombo fires along the current direction once
 * the state is READY_TO_PANG. ChangeDirection flips specialType and turns the sprite instead of
 * swapping its picture.
 */
#include "board/RocketBlock.h"

#include "board/IngameMapManager.h"
#include "board/IngameMatchManager.h"
#include "core/GameGlobalData.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"

namespace {

constexpr double kCreationSeconds = 0.75;
constexpr float kTurnSeconds = 0.5f;
constexpr float kQuarterTurn = 90.f;
constexpr int kHorizontalImage = 0;
constexpr int kVerticalImage = 1;

bool TutorialRuns() {
    const IngameMapManager* map = IngameMapManager::Instance();
    return map && map->rules.tutorialRuns;
}

} // namespace

void RocketBlock::SetXY(int x, int y) {
    BlockBase::SetXY(x, y);
    SetGroupOrder(fxRocket, originalSortingOrder);
}

void RocketBlock::SetBlockOrderUp() {
    BlockBase::SetBlockOrderUp();
    SetGroupOrder(fxRocket, RaisedOrder());
}

void RocketBlock::SetBlockOrderOriginal() {
    BlockBase::SetBlockOrderOriginal();
    SetGroupOrder(fxRocket, originalSortingOrder);
}

void RocketBlock::SetData(BLOCK_COLOR_TYPE /*color*/, int level) {
    doingFX = true;
    // A pooled rocket may still be turning from its last use; the old tween would go on rotating
    // the sprite reset below.
    turn_.Kill();
    if (idleSprite) idleSprite->transform().localRotationZ = 0.f;
    rotateDegree = 0.f;
    ShowIdleSprite(true);

    // Levels 2 and -2 stand upright, 0 and -3 draw at random, and others such as 1 or -1 lie flat.
    // Without a map the draw falls back to horizontal.
    bool vertical = level == -2 || level == 2;
    if (level == -3 || level == 0) {
        IngameMapManager* map = IngameMapManager::Instance();
        vertical = map && map->random.Next(2) == 1;
    }
    // A negative level makes the first ChangeDirection call only arm the flag, so the rocket first
    // flips on the second call.
    needChangeDirection = level >= 0;
    if (TutorialRuns()) vertical = true;

    specialType = vertical ? SPECIAL_BLOCK_TYPE::ROCKET_VER : SPECIAL_BLOCK_TYPE::ROCKET_HOR;
    // Kept apart from specialType because later flips change that one, while the picture keeps its
    // creation direction and gets its turn from the rotation.
    createdHorizontal_ = !vertical;
    SetDirectionImage(createdHorizontal_);
    colorType = BLOCK_COLOR_TYPE::NONE;
    animatorRocket = ControllerOf(fxRocket);
    animatorTNTxRocket = ControllerOf(fxTNTxRocket);
    Show(fxRocket, true);
    Show(fxTNTxRocket, false);
    isStart = true;

    // A timer left from an earlier use would hide fxRocket and clear doingFX too early in this
    // one.
    StopCoroutine(creation_);
    creation_ = After(kCreationSeconds, [this] {
        Show(fxRocket, false);
        doingFX = false;
    });
}

void RocketBlock::Update() {
    if (!isStart) return;
    // One run per SetData, so the creation flag is not set again on every update.
    isStart = false;
    SetFlag(animatorRocket, createdHorizontal_ ? "BlockRocketCreationH" : "BlockRocketCreationV");
    SetDirectionImage(createdHorizontal_);
}

bool RocketBlock::ClickBlock() {
    if (!CanTakeTap()) return false;
    SetBlockState(BLOCK_STATE_TYPE::MATCHED);
    if (IngameMatchManager* match = IngameMatchManager::Instance()) match->TryRocketMatch(col, row);
    return true;
}

void RocketBlock::PangCombo() {
    if (stateType != BLOCK_STATE_TYPE::READY_TO_PANG) return;
    IngameMatchManager* match = IngameMatchManager::Instance();
    if (!match) return;
    if (IsHorizontal())
        match->MatchRocketHor(col, row);
    else
        match->MatchRocketVer(col, row);
}

void RocketBlock::Pang() {
    ++GameGlobalData::quest_rocket_remove;
    BlockBase::Pang();
}

void RocketBlock::CombineBlocks(int x, int y, bool /*ufoRemove*/) {
    FlyToCombine(x, y, true, [this] { ShowIdleSprite(false); });
}

void RocketBlock::ChangeDirection() {
    if (!needChangeDirection) {
        needChangeDirection = true;
        return;
    }
    // The firing direction flips at once, before the turn is drawn and even when there is no
    // sprite to turn.
    specialType = IsHorizontal() ? SPECIAL_BLOCK_TYPE::ROCKET_VER : SPECIAL_BLOCK_TYPE::ROCKET_HOR;
    rotateDegree -= kQuarterTurn;
    // Three turns give -90, -180 and -270; the fourth reaches -360 and is stored as 0, the same
    // angle, so the value never keeps growing.
    if (rotateDegree <= -4 * kQuarterTurn) rotateDegree = 0.f;
    if (!idleSprite) return;
    // The target comes from rotateDegree, not from the sprite, so cutting a turn short still ends
    // the next one on a whole quarter.
    turn_.Kill();
    // Always a quarter clockwise: the short way from −270 to 0 is through −360.
    engine::Transform& sprite = idleSprite->transform();
    turn_ = engine::tween::DOLocalRotate(sprite, rotateDegree, kTurnSeconds)
                .SetTarget(gameObject())
                .OnComplete([this] {
                    // Writes the stored angle exactly, so after a full circle the sprite stands at
                    // 0 and the next turn starts from there.
                    if (idleSprite) idleSprite->transform().localRotationZ = rotateDegree;
                });
}

void RocketBlock::ShowPangFX(int /*type*/) {
    AudioManager::PlayEffect(SoundCommon::INGAME_ROCKET_SHOOT, false);
    if (IngameMapManager* map = IngameMapManager::Instance()) map->PangRocketBlockFX(col, row, specialType);
}

void RocketBlock::ShowTNTxRocketPangFX() {
    Show(fxTNTxRocket, true);
    ShowIdleSprite(false);
    SetFlag(animatorTNTxRocket, "BlockRocketxTNT");
    AudioManager::PlayEffect(SoundCommon::INGAME_TNT_X_ROCKET_SHOOT, false);
}

void RocketBlock::ShowRocketxRocketPangFX() {
    Show(fxTNTxRocket, true);
    ShowIdleSprite(false);
    SetFlag(animatorTNTxRocket, "BlockRocketxRocket");
    AudioManager::PlayEffect(SoundCommon::INGAME_ROCKET_X_ROCKET_SHOOT, false);
}

void RocketBlock::SetDirectionImage(bool horizontal) {
    SetSprite(idleSprite.get(), &IngameImageManager::RocketBlock, "RocketBlock",
              horizontal ? kHorizontalImage : kVerticalImage);
}
