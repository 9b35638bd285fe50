/*
 * Runs the TNT from its creation through its two timed blasts. ClickBlock, PangCombo and
 * AsClickTNTxTNT can each set it off by writing clickResult and starting SecondBlast, which waits
 * and then asks IngameMatchManager for the second pass. Between the blasts FixedUpdate lets the
 * block fall, so col and row are read late, and clickResult decides the state it lands in. The
 * body animations are timed separately, with Boom drawing the blast on the cell.
 */
#include "board/TNTBlock.h"

#include <utility>

#include "board/IngameMapManager.h"
#include "board/IngameMatchManager.h"
#include "core/GameGlobalData.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"

namespace {

constexpr double kCreationSeconds = 0.7;
constexpr double kCombineSeconds = 0.1;
constexpr double kDropFlagDelay = 0.3;
constexpr double kHideDelay = 0.3;
constexpr double kTNTxTNTFirstBoomDelay = 1.2;
constexpr double kTNTxTNTSecondBoomDelay = 0.6;
constexpr double kSecondBlastSeconds = 1.0;
constexpr double kTNTxTNTSecondBlastSeconds = 2.0;

} // namespace

// The sprite keeps the template's order; only the body effect follows the row.
void TNTBlock::SetXY(int x, int y) {
    col = x;
    row = y;
    // Rows lie two orders apart: y = 3 gives baseSortOrder + 6. The value is kept so that
    // SetBlockOrderOriginal can undo SetBlockOrderUp.
    originalSortingOrder = baseSortOrder + 2 * y;
    SetGroupOrder(fxTNT, originalSortingOrder);
}

void TNTBlock::SetBlockOrderUp() { SetGroupOrder(fxTNT, RaisedOrder()); }

void TNTBlock::SetBlockOrderOriginal() { SetGroupOrder(fxTNT, originalSortingOrder); }

void TNTBlock::SetData(BLOCK_COLOR_TYPE /*color*/, int /*level*/) {
    doingFX = true;
    specialType = SPECIAL_BLOCK_TYPE::TNT;
    SetSprite(idleSprite.get(), &IngameImageManager::TNTBlock, "TNTBlock", 0);
    colorType = BLOCK_COLOR_TYPE::NONE;
    clickResult = 0;
    animator = ControllerOf(fxTNT);
    animator2 = ControllerOf(fxTNTxRocket);
    Show(fxTNT, true);
    Show(fxTNTxRocket, false);
    // A block set up again within 0.7 s would otherwise have doingFX cleared by the earlier timer,
    // before its own creation has played.
    StopCoroutine(creation_);
    creation_ = After(kCreationSeconds, [this] { doingFX = false; });
}

bool TNTBlock::ClickBlock() {
    if (!CanTakeTap()) return false;
    SetBlockState(BLOCK_STATE_TYPE::MATCHED);
    IngameMatchManager* match = IngameMatchManager::Instance();
    clickResult = match ? match->TryTNTMatch(col, row) : 0;
    // Only result 1, the TNT alone, starts the second blast here; the centre of a TNT×TNT gets its
    // own from AsClickTNTxTNT.
    if (clickResult == 1) StartCoroutine(SecondBlast());
    return true;
}

void TNTBlock::PangCombo() {
    // Once the state is MATCHED a repeated chain call ends here, so it cannot start a second
    // SecondBlast.
    if (stateType != BLOCK_STATE_TYPE::READY_TO_PANG) return;
    clickResult = 1;
    SetBlockState(BLOCK_STATE_TYPE::MATCHED);
    if (IngameMatchManager* match = IngameMatchManager::Instance()) match->MatchTNT(col, row, true);
    StartCoroutine(SecondBlast());
}

void TNTBlock::Pang() {
    ++GameGlobalData::quest_tnt_remove;
    BlockBase::Pang();
}

void TNTBlock::FixedUpdate() {
    if (stateType != BLOCK_STATE_TYPE::DROP || !StepFall()) return;
    // A TNT between its blasts lands MATCHED; TileBase::TryMove turns away blocks that are not
    // IDLE, so it cannot be tapped again.
    SetBlockState(clickResult != 0 ? BLOCK_STATE_TYPE::MATCHED : BLOCK_STATE_TYPE::IDLE);
}

void TNTBlock::AsClickTNTxTNT() {
    // Shown first: coming back into view starts the block afresh, at rest.
    gameObject()->SetActive(true);
    clickResult = 2;
    SetBlockState(BLOCK_STATE_TYPE::MATCHED);
    StartCoroutine(SecondBlast());
}

engine::Routine TNTBlock::SecondBlast() {
    // The cell is read when the wait ends: the TNT may have fallen meanwhile.
    const bool single = clickResult == 1;
    // The kind is fixed before the wait: 1 waits 1.0 s and ends in MatchTNT, 2 waits 2.0 s and
    // ends in MatchTNTxTNT.
    co_await engine::WaitForSeconds(single ? kSecondBlastSeconds : kTNTxTNTSecondBlastSeconds);
    IngameMatchManager* match = IngameMatchManager::Instance();
    if (!match) co_return;
    if (single)
        match->MatchTNT(col, row, false);
    else
        match->MatchTNTxTNT(col, row, false);
}

void TNTBlock::CombineCenter(std::function<void()> onComplete) {
    StartCoroutine(CombineCenterRoutine(std::move(onComplete)));
}

engine::Routine TNTBlock::CombineCenterRoutine(std::function<void()> onComplete) {
    // A tapped TNT that becomes a TNT×TNT centre has its clickResult set during the wait.
    if (clickResult == 0) SetBlockState(BLOCK_STATE_TYPE::ALL_COMBINE);
    co_await engine::WaitForSeconds(kCombineSeconds);
    // Tested again because AsClickTNTxTNT may have run during the 0.1 s; its MATCHED state must
    // then stand.
    if (clickResult == 0) SetBlockState(BLOCK_STATE_TYPE::PANG_WITHOUT_SCORE);
    // Hidden before the callback runs, so that a ShowTNTxTNTPangFX set off from there can bring
    // the body back into view.
    Show(fxTNT, false);
    if (onComplete) onComplete();
}

void TNTBlock::CombineBlocks(int x, int y, bool /*ufoRemove*/) {
    if (clickResult == 0) SetBlockState(BLOCK_STATE_TYPE::ALL_COMBINE);
    FlyToCombine(x, y, false, [this] {
        if (clickResult != 0) return;
        SetBlockState(BLOCK_STATE_TYPE::PANG_WITHOUT_SCORE);
        gameObject()->SetActive(false);
    });
}

void TNTBlock::ShowPangFX(bool isFirst) {
    if (isFirst) {
        SetFlag(animator, "BlockTNTAction");
        AudioManager::PlayEffect(SoundCommon::INGAME_TNT_SHOOT, false);
        After(kDropFlagDelay, [this] { SetFlag(animator, "BlockTNTDrop"); });
    } else {
        After(kHideDelay, [this] { Show(fxTNT, false); });
    }
    Boom();
}

void TNTBlock::ShowTNTxTNTPangFX(bool isFirst) {
    Show(fxTNT, true);
    if (!isFirst) {
        After(kTNTxTNTSecondBoomDelay, [this] { Boom(); });
        return;
    }
    SetFlag(animator, "BlockTNTxTNTAction");
    After(kDropFlagDelay, [this] { SetFlag(animator, "BlockTNTxTNTDrop"); });
    After(kTNTxTNTFirstBoomDelay, [this] { Boom(); });
    AudioManager::PlayEffect(SoundCommon::INGAME_TNT_X_TNT_SHOOT, false);
}

void TNTBlock::ShowTNTxRocketPangFX() {
    Show(fxTNTxRocket, true);
    Show(fxTNT, false);
    SetFlag(animator2, "BlockRocketxTNT");
    AudioManager::PlayEffect(SoundCommon::INGAME_TNT_X_ROCKET_SHOOT, false);
}

// Delayed calls read the cell and clickResult when they fire, so the effect follows a TNT that has
// moved since.
void TNTBlock::Boom() {
    if (IngameMapManager* map = IngameMapManager::Instance()) map->PangTNTBlockFX(col, row, clickResult);
}
