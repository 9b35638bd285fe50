/*
 * Turns taps, special blocks and in-level items into block states, timed effects and column passes
 * on the map manager's board. A tap flood-fills its colour cluster, which becomes a special or
 * pops; a tapped special fires alone or merges with the specials it touches; the finale turns
 * leftover moves into rockets and fires what stands. Blasts mark cells at once through BlastCell,
 * play their effects after a delay and start TryPang, whose pass removes what was marked. Two
 * counters, remainingPang and tntRemainingPang, keep touch locked and the end-of-turn update back
 * while steps are pending; lastSpecialCount overrides both in the finale. Routines hold blocks by
 * Ref and test them again after a wait, because the board changes meanwhile.
 */
#include "board/IngameMatchManager.h"

#include "board/Pumpkin2x2Block.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "board/BlockBase.h"
#include "board/BlockCoverBase.h"
#include "board/BoardShaker.h"
#include "board/EffectBurst.h"
#include "board/GenericBlock.h"
#include "board/IngameMapManager.h"
#include "board/ObstacleBlock.h"
#include "board/Pumpkin2x2Block.h"
#include "board/RocketBlock.h"
#include "board/SpecialBlock.h"
#include "board/SpecialCombineCode.h"
#include "board/TNTBlock.h"
#include "board/UFOBlock.h"
#include "core/GameGlobalData.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "engine/Animator.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Pool.h"
#include "engine/StringFormat.h"
#include "engine/Time.h"
#include "engine/Tween.h"

namespace {

using STATE = BLOCK_STATE_TYPE;

// These thresholds must agree with MakeSpecialBlock, which picks the special from the number it is
// handed: above 8 a UFO, above 6 a TNT, otherwise a rocket.
constexpr int kUFOCluster = 9;
constexpr int kTNTCluster = 7;
constexpr int kRocketCluster = 5;

// Null for a cell off the board, without a tile or without a block, so the recursive fills and
// blast loops below can step to x = -1 or y = 9 without a bounds check.
BlockBase* BlockAt(int x, int y) {
    const IngameMapManager* map = IngameMapManager::Instance();
    return map ? map->GetBlock(x, y) : nullptr;
}

bool IsSpecial(BlockBase& bb) { return bb.GetSpecial() != SPECIAL_BLOCK_TYPE::NONE; }
bool IsObstacle(BlockBase& bb) { return bb.GetObstacle() != OBSTACLE_BLOCK_TYPE::NONE; }

// The four neighbours in the order every fill visits them: left, down, right, up.
constexpr int kNeighbourX[] = {-1, 0, 1, 0};
constexpr int kNeighbourY[] = {0, -1, 0, 1};

void PlayMatchSound() { AudioManager::PlayEffect(SoundCommon::INGAME_BLOCK_MATCH, false); }

} // namespace

// ---- the tap ----

bool IngameMatchManager::TryMatch(BlockBase* bb) {
    if (!bb) return false;
    const int x = bb->GetX();
    const int y = bb->GetY();
    const BLOCK_COLOR_TYPE color = bb->GetColor();
    // Cleared before the fill, since ReturnToIdle takes back whatever is in this list and must not
    // touch hits of an earlier tap.
    tapHits.clear();
    // The count comes with side effects: the cluster is now marked GENERAL_COMBINE and the
    // obstacles and hard covers beside it have been offered the colour. Each way out below has to
    // deal with those marks.
    const int count = CheckMatch(x, y, color);

    // A closed gate lets the cluster through to the next smaller special, and finally to a pop.
    IngameMapManager* map = IngameMapManager::Instance();
    if (!map) return false;
    const BoardRules& rules = map->rules;
    struct Gate {
        int size;
        bool open;
        int* questCounter;
    };
    // Ordered from largest to smallest, because the first open gate that fits wins. A cluster of 9
    // with canMakeUFO false falls to the TNT gate, and with that closed too to the rocket gate.
    const Gate gates[] = {
        {kUFOCluster, rules.canMakeUFO, &GameGlobalData::quest_ufo_create},
        {kTNTCluster, rules.canMakeTNT, &GameGlobalData::quest_tnt_create},
        {kRocketCluster, rules.canMakeRocket, &GameGlobalData::quest_rocket_create},
    };
    for (const Gate& gate : gates) {
        if (count < gate.size || !gate.open) continue;
        PlayMatchSound();
        // The gate's size is passed, not the count: a cluster of 9 behind a closed UFO gate must
        // arrive as 7, or the map would still make a UFO of it.
        map->MakeSpecialBlock(x, y, color, gate.size);
        ++*gate.questCounter;
        return true;
    }

    if (count >= 2) {
        // Walks the cluster a second time, so its result has to equal the first count; a
        // difference means the marks and the colours disagree, and is logged while the pop goes
        // ahead.
        const int popped = ChangeToPang(x, y, color);
        if (popped != count) engine::Debug::Log("ChangeToPang() not Matched!!");
        PlayMatchSound();
        map->PangBlocks(true);
        return true;
    }

    // Reached with a count of 0 or 1. No pass follows this tap, so the hits it offered to
    // neighbours must not stay pending.
    ReturnToIdle(x, y);
    return false;
}

// Flood fill from (x, y) that counts the connected plain blocks of one colour and marks them
// GENERAL_COMBINE. Cells that do not belong return 0, but a can, an obstacle or a hard cover at
// the edge is offered the colour on the way, and accepted hits go to tapHits.
int IngameMatchManager::CheckMatch(int x, int y, BLOCK_COLOR_TYPE color) {
    BlockBase* bb = BlockAt(x, y);
    if (!bb) return 0;
    // A can is offered the colour by every cluster cell that touches it, whatever its state.
    if (bb->GetObstacle() == OBSTACLE_BLOCK_TYPE::CAN) {
        // Cans are handled before the state test, so one that has already taken a hit in this fill
        // is asked again by the next cluster cell. The same can may therefore stand in tapHits
        // more than once.
        if (bb->TryCollectObstacle(color)) tapHits.emplace_back(bb);
        return 0;
    }
    if (bb->GetBlockState() != STATE::IDLE) return 0;
    // The hard cover is asked before the kind of block beneath it: a covered block never joins the
    // cluster, even in the right colour, and its cover takes the hit instead.
    if (bb->HasHardCover()) {
        if (bb->TryCollectHardCover(color)) tapHits.emplace_back(bb);
        return 0;
    }
    if (IsSpecial(*bb)) return 0;
    if (IsObstacle(*bb)) {
        if (bb->TryCollectObstacle(color)) tapHits.emplace_back(bb);
        return 0;
    }
    if (bb->GetColor() != color) return 0;

    // Marking before the recursion is what ends it: a neighbour looking back finds a state other
    // than IDLE and gets 0. Three blocks in a row tapped at the left end give 1 + (1 + (1 + 0)) =
    // 3.
    bb->SetBlockState(STATE::GENERAL_COMBINE);
    int count = 1;
    for (int side = 0; side < 4; ++side) count += CheckMatch(x + kNeighbourX[side], y + kNeighbourY[side], color);
    return count;
}

// Second walk over a cluster that CheckMatch has marked. It moves GENERAL_COMBINE on to PANG, and
// since PANG no longer passes the test, each cell is counted once. Without the earlier marks it
// returns 0 and changes nothing.
int IngameMatchManager::ChangeToPang(int x, int y, BLOCK_COLOR_TYPE color) {
    BlockBase* bb = BlockAt(x, y);
    if (!bb || bb->GetBlockState() != STATE::GENERAL_COMBINE || IsSpecial(*bb) || bb->GetColor() != color) return 0;
    bb->SetBlockState(STATE::PANG);
    int count = 1;
    for (int side = 0; side < 4; ++side) count += ChangeToPang(x + kNeighbourX[side], y + kNeighbourY[side], color);
    return count;
}

void IngameMatchManager::ReturnToIdle(int x, int y) {
    // Only the hits this tap offered are taken back: a neighbour still falling, or holding a hit
    // of an earlier pass, keeps its state. A taken-back hit leaves no counter behind, so it never
    // peels a layer later.
    for (const engine::Ref<BlockBase>& hit : tapHits) {
        BlockBase* bb = hit.get();
        // With at most one block in the cluster, the hits to undo lie directly beside the tapped
        // cell. For a tap at (4, 4), a hit at (4, 5) gives 0 + 1 = 1 and is undone; one at (5, 5)
        // gives 2 and is passed over.
        if (!bb || std::abs(bb->GetX() - x) + std::abs(bb->GetY() - y) != 1) continue;
        auto* obstacle = dynamic_cast<ObstacleBlock*>(bb);
        // An obstacle hit itself undoes its own hit through CancelCollectObstacle. An obstacle in
        // COVER_PANG, like a block of another kind, only needs its state set back.
        if (obstacle && bb->GetBlockState() != STATE::COVER_PANG)
            obstacle->CancelCollectObstacle();
        else
            bb->SetBlockState(STATE::IDLE);
    }
    tapHits.clear();
}

// ---- cluster sizes ----

int IngameMatchManager::GetMatchCount(int x, int y, BLOCK_COLOR_TYPE color, int id) {
    // Measures a cluster without touching block states: the visited mark is the check id instead.
    // The id must differ from stamps left on the board by an earlier scan, otherwise those cells
    // count as already visited and the cluster comes out too small.
    BlockBase* bb = BlockAt(x, y);
    if (!bb || bb->HasHardCover() || IsSpecial(*bb) || IsObstacle(*bb) || bb->GetColor() != color ||
        bb->GetBlockState() == STATE::DROP || bb->GetClusterCheckID() == id)
        return 0;
    // Stamped before the recursion for the same reason CheckMatch sets its state first: otherwise
    // two neighbours would visit each other without end.
    bb->SetClusterCheckID(id);
    int count = 1;
    for (int side = 0; side < 4; ++side)
        count += GetMatchCount(x + kNeighbourX[side], y + kNeighbourY[side], color, id);
    return count;
}

// The colour of the neighbour does not matter here; one plain block without a hard cover on any of
// the four sides is enough.
bool IngameMatchManager::CheckConnectOtherGeneralBlock(int x, int y) {
    for (int side = 0; side < 4; ++side) {
        BlockBase* bb = BlockAt(x + kNeighbourX[side], y + kNeighbourY[side]);
        if (bb && !IsSpecial(*bb) && !IsObstacle(*bb) && !bb->HasHardCover()) return true;
    }
    return false;
}

// Gives the neighbours of a UFO's targets the hit that a popped cluster would give them. Plain and
// special blocks without a hard cover are left alone, so it can be called for all four sides of a
// target without looking first. Unlike in CheckMatch, a can must be IDLE here too.
void IngameMatchManager::TryNextObstaclePang(int x, int y, BLOCK_COLOR_TYPE color) {
    BlockBase* bb = BlockAt(x, y);
    if (!bb || bb->GetBlockState() != STATE::IDLE) return;
    if (bb->HasHardCover())
        bb->TryCollectHardCover(color);
    else if (IsObstacle(*bb))
        bb->TryCollectObstacle(color);
}

// ---- pending pangs ----

int IngameMatchManager::getRemainingPang() const {
    // While finale specials are still to fire, their number alone is the answer. With
    // lastSpecialCount at 3 and no step running the result is 3, so touch stays locked in the gaps
    // between two specials.
    return lastSpecialCount > 0 ? lastSpecialCount : remainingPang + tntRemainingPang;
}

void IngameMatchManager::RemoveRemainingPang() {
    // The last pending step triggers the end-of-turn update. If a TNT still waits for its second
    // blast the update is left out, and the pass of that blast brings it later.
    if (--remainingPang > 0) return;
    remainingPang = 0;
    if (tntRemainingPang != 0) return;
    if (IngameMapManager* map = IngameMapManager::Instance()) map->UpdateBlockImage(true);
}

void IngameMatchManager::RemoveTNTRemainingPang(double interval) { StartCoroutine(TryRemoveTNTRemainingPang(interval)); }

void IngameMatchManager::SetClusterCount(int id, int value) {
    // Ids outside 0 .. kCellCount − 1 are ignored here and read back as 0, so a block that was
    // never given a cluster id needs no test of its own.
    if (id >= 0 && id < kCellCount) clusterCount[static_cast<std::size_t>(id)] = value;
}

int IngameMatchManager::GetClusterCount(int id) const {
    return id >= 0 && id < kCellCount ? clusterCount[static_cast<std::size_t>(id)] : 0;
}

// ---- timed routines ----

engine::Routine IngameMatchManager::TryRemoveTNTRemainingPang(double interval) {
    co_await engine::WaitForSeconds(interval);
    // Only lowers the counter and never runs the update itself. It therefore has to finish just
    // before the TryPang that accompanies it, whose RemoveRemainingPang then finds zero.
    if (tntRemainingPang > 0) --tntRemainingPang;
}

// The common tail of each blast: lock touch, wait until the effects have reached their cells, run
// the column pass, then count itself out. Several can overlap; the last one to finish unlocks
// touch.
engine::Routine IngameMatchManager::TryPang(double interval, bool isUFO) {
    LockTouch(true);
    // Raised before the wait, so that a shorter step ending in the meantime does not see zero and
    // start the end-of-turn update too early.
    ++remainingPang;
    co_await engine::WaitForSeconds(interval);
    // Once the finale has come to its UFOs, passes of other blasts are dropped and only those
    // started with isUFO move the columns. The step is still counted down below, so nothing waits
    // for it.
    if (!isUFOFinalTime || isUFO)
        if (IngameMapManager* map = IngameMapManager::Instance()) map->PangBlocks(false);
    RemoveRemainingPang();
    if (getRemainingPang() <= 0) {
        remainingPang = 0;
        LockTouch(false);
    }
}

engine::Routine IngameMatchManager::TryNextCombo(engine::Ref<BlockBase> block, double interval) {
    ++remainingPang;
    co_await engine::WaitForSeconds(interval);
    // The special fires itself only if it is still READY_TO_PANG.
    if (block && !IsSkippingFinale()) block->PangCombo();
    RemoveRemainingPang();
}

engine::Routine IngameMatchManager::PlayPangFX(engine::Ref<BlockBase> block, double interval) {
    engine::Ref<BlockCoverBase> cover;
    // The cover is looked up before the wait, while the block still stands in its cell; afterwards
    // the block may be gone or the cell may hold another cover.
    if (block)
        if (const IngameMapManager* map = IngameMapManager::Instance())
            cover = map->GetBlockCover(block->GetX(), block->GetY());
    co_await engine::WaitForSeconds(std::abs(interval));
    // A hard cover takes the whole hit: it breaks and the block under it plays nothing. A soft
    // cover breaks together with its block, except over an obstacle, where it stays.
    if (cover && cover->IsHardCover()) {
        cover->Break();
        co_return;
    }
    if (!block) co_return;
    block->PangFX();
    if (cover && !IsObstacle(*block)) cover->Break();
}

engine::Routine IngameMatchManager::TryGenericPangSound(double interval) {
    co_await engine::WaitForSeconds(interval);
    PlayMatchSound();
}

engine::Routine IngameMatchManager::DecreaseSpecialCount(double interval) {
    co_await engine::WaitForSeconds(interval);
    // Outside the finale the count is 0 and this does nothing, so a UFO can start it in ordinary
    // play too.
    if (lastSpecialCount <= 0) co_return;
    --lastSpecialCount;
    engine::Debug::Log("lastspecialcount:" + std::to_string(lastSpecialCount));
}

// ==== special firing ====

namespace {

constexpr BLOCK_COLOR_TYPE kBlastColor = BLOCK_COLOR_TYPE::NONE; // −2: a blast or an item
constexpr double kFallPoll = 0.1;
constexpr int kFallPollFrames = 6; // 0.1 s of 60 Hz frames

bool IsBringDownKind(BlockBase& bb) {
    return bb.GetObstacle() == OBSTACLE_BLOCK_TYPE::BRING_DOWN || bb.GetObstacle() == OBSTACLE_BLOCK_TYPE::BRING_DOWN_2X2;
}

// Falling blocks and blocks already in PANG are passed over, so two blasts crossing a cell do not
// pop it twice. READY_TO_PANG and OBSTACLE_PANG still count, which lets an obstacle be offered a
// second hit before the pass.
bool IsTakenByBlast(BLOCK_STATE_TYPE state, bool idleOnly) {
    if (idleOnly) return state == STATE::IDLE;
    return state == STATE::IDLE || state == STATE::READY_TO_PANG || state == STATE::OBSTACLE_PANG;
}

// Holds the pending-pang count open while a routine waits before it starts its own pang
// steps, so no end-of-turn update or untimely tap falls into the gap.
class PangHold {
public:
    // Lowering happens in the destructor, so the count comes back down on each way out of the
    // routine. Copying is deleted because a copy would lower it a second time.
    explicit PangHold(IngameMatchManager& match) : match_(&match) { ++match_->remainingPang; }
    ~PangHold() { Release(); }
    PangHold(const PangHold&) = delete;
    PangHold& operator=(const PangHold&) = delete;
    // Unlike RemoveRemainingPang this never runs the end-of-turn update. A routine holding the
    // count must therefore start a counted step of its own before it ends, or no update follows.
    // Clearing match_ makes a second call harmless.
    void Release() {
        if (!match_) return;
        if (match_->remainingPang > 0) --match_->remainingPang;
        match_ = nullptr;
    }

private:
    IngameMatchManager* match_;
};

// Prefers where the block is drawn at this moment, which differs from the cell centre while it
// moves; the cell centre stands in once the block is gone.
engine::Vector3 BlockPosition(const BlockBase* bb, int x, int y) {
    return bb ? bb->transform().position() : IngameMapManager::CellPosition(x, y);
}

// Fisher–Yates from the top, as every UFO target list is shuffled; `follow` takes the same swaps.
template <class T>
void ShuffleTargets(engine::SystemRandom& random, std::vector<T>& list, std::vector<int>* follow) {
    // Next(n) yields 0 .. n − 1, so an element may stay where it is. A list of 4 takes three
    // swaps, with n = 4, 3 and 2; empty and single lists take none. When given, `follow` must be
    // at least as long as the list.
    for (std::size_t n = list.size(); n >= 2; --n) {
        const auto k = static_cast<std::size_t>(random.Next(static_cast<int>(n)));
        std::swap(list[k], list[n - 1]);
        if (follow) std::swap((*follow)[k], (*follow)[n - 1]);
    }
}

} // namespace

// One time budget for a whole board scan, not per block: the first faller starts the clock and
// later ones share what is left. After it has run out, each further faller is refused at once, so
// a stuck column cannot delay a blast cell after cell.
bool IngameMatchManager::FallWait::Allow(int x, int y) {
    const int now = engine::Time::frameCount();
    if (firstFrame < 0) firstFrame = now;
    // The coming poll is counted in advance, so a wait is granted only if its 6 frames still fit.
    // The first call compares 0 + 6 with the limit.
    if (!expired && now - firstFrame + kFallPollFrames <= kMaxTargetWaitFrames) return true;
    expired = true;
    engine::Debug::LogWarning(engine::Format(
        "[IngameMatchManager] the block at ({0}, {1}) is still falling after {2} frames; the blast goes on without it",
        x, y, kMaxTargetWaitFrames));
    return false;
}

void IngameMatchManager::Shake(ShakeType type) {
    if (boardShaker) boardShaker->Shake(type);
}

// What one blast does to one cell. States change immediately while effects wait for `delay`, so a
// second blast in the same frame already sees the cell as taken. The order of the tests matters:
// hard cover, UFO, other specials, plain blocks, then obstacles.
void IngameMatchManager::BlastCell(int x, int y, double delay, BlastScan& scan, bool idleOnly) {
    BlockBase* bb = BlockAt(x, y);
    if (!bb || !IsTakenByBlast(bb->GetBlockState(), idleOnly)) return;
    engine::Ref<BlockBase> block(bb);
    if (bb->TryCollectHardCover(kBlastColor)) {
        StartCoroutine(PlayPangFX(block, delay));
        return;
    }
    // A blast never sets off a UFO: it wobbles after the delay and keeps its state.
    if (bb->GetSpecial() == SPECIAL_BLOCK_TYPE::UFO) {
        StartCoroutine(TryShakeUFO(block, delay));
        return;
    }
    if (IsSpecial(*bb)) {
        // Chain reaction: it goes off after the cell's delay.
        bb->SetBlockState(STATE::READY_TO_PANG);
        // Several blasts may reach the same special before it fires, and each starts a combo for
        // it; READY_TO_PANG is what lets just the first of them take effect.
        StartCoroutine(TryNextCombo(block, delay));
        return;
    }
    if (!IsObstacle(*bb)) {
        bb->SetBlockState(STATE::PANG);
        // One pop sound for the whole blast, timed to the first plain block scanned. A scan that
        // starts with soundStarted true stays silent.
        if (!scan.soundStarted) {
            scan.soundStarted = true;
            StartCoroutine(TryGenericPangSound(delay));
        }
        StartCoroutine(PlayPangFX(block, delay));
        return;
    }
    // An obstacle may refuse the hit, and then it plays no effect either.
    const bool hit = bb->TryCollectObstacle(kBlastColor);
    // All the cells one blast reaches make one damage source for a large pumpkin.
    if (auto* pumpkin = dynamic_cast<Pumpkin2x2Block*>(bb); pumpkin && hit)
        pumpkin->SetDamageBaseXY(scan.originX, scan.originY);
    if (hit) StartCoroutine(PlayPangFX(block, delay));
}

void IngameMatchManager::PangOwnCellCover(int x, int y) {
    IngameMapManager* map = IngameMapManager::Instance();
    BlockCoverBase* cover = map ? map->GetBlockCover(x, y) : nullptr;
    if (!cover || cover->IsHardCover()) return;
    // Taken off the board before it breaks, so a later call for the same cell, such as a TNT's
    // second blast, finds no cover and cannot count it twice.
    map->PopBlockCover(x, y);
    cover->Break();
}

// ---- the tap on a special ----

void IngameMatchManager::TryRocketMatch(int x, int y) {
    // Reading the code also marks the connected specials SPECIAL_COMBINE. CombineSpecialBlock
    // relies on those marks, so the two calls belong together in this order.
    const int code = GetSpecialCombine(x, y);
    if (SpecialCombineCode::IsSingle(code, SPECIAL_BLOCK_TYPE::ROCKET_VER))
        MatchRocketVer(x, y);
    else if (SpecialCombineCode::IsSingle(code, SPECIAL_BLOCK_TYPE::ROCKET_HOR))
        MatchRocketHor(x, y);
    else
        CombineSpecialBlock(x, y, code);
}

// The result tells the tapped TNT which second blast to expect: 1 for its own, 2 for the double
// TNT, 0 when the group fires as something else.
int IngameMatchManager::TryTNTMatch(int x, int y) {
    const int code = GetSpecialCombine(x, y);
    if (SpecialCombineCode::IsSingle(code, SPECIAL_BLOCK_TYPE::TNT)) {
        MatchTNT(x, y, true);
        return 1;
    }
    CombineSpecialBlock(x, y, code);
    return SpecialCombineCode::IsTNTxTNT(code) ? 2 : 0;
}

void IngameMatchManager::TryUFOMatch(int x, int y) {
    const int code = GetSpecialCombine(x, y);
    if (SpecialCombineCode::IsSingle(code, SPECIAL_BLOCK_TYPE::UFO))
        StartCoroutine(TryMatchUFO(x, y));
    else
        CombineSpecialBlock(x, y, code);
}

// ---- combinations of specials ----

void IngameMatchManager::CombineSpecialBlock(int x, int y, int /*specialCombine*/) {
    // Gathers the specials that GetSpecialCombine has just marked, sends them flying into the
    // tapped cell and fires the group once the merge has ended. What the group holds is counted
    // from the blocks themselves.
    BlockBase* tapped = BlockAt(x, y);
    if (!tapped) return;
    LockTouch(true);
    tapped->SetBlockState(STATE::ALL_COMBINE);
    if (auto* special = dynamic_cast<SpecialBlock*>(tapped)) special->RemoveHintFX();

    SpecialGroup group;
    // Adds one block to the group and tells whether it is a UFO to be removed with the merge. The
    // first UFO stays, because the UFO combinations later fire from its cell and with its colour.
    const auto count = [&group](BlockBase& bb, int cx, int cy) {
        switch (bb.GetSpecial()) {
        case SPECIAL_BLOCK_TYPE::UFO:
            ++group.numUFO;
            if (group.ufo_x < 0) {
                group.ufo_x = cx;
                group.ufo_y = cy;
                group.color = bb.GetColor();
                return false;
            }
            return true; // a further UFO leaves with the group
        case SPECIAL_BLOCK_TYPE::TNT:
            ++group.numTNT;
            if (group.tnt_x < 0) {
                group.tnt_x = cx;
                group.tnt_y = cy;
            }
            return false;
        case SPECIAL_BLOCK_TYPE::ROCKET_HOR:
        case SPECIAL_BLOCK_TYPE::ROCKET_VER: ++group.numRocket; return false;
        default: return false;
        }
    };
    group.color = tapped->GetColor();
    // The tapped block is counted before the others, so a tapped UFO or TNT becomes the one the
    // group remembers.
    count(*tapped, x, y);

    // The whole board is searched for the SPECIAL_COMBINE mark. The tapped block is in ALL_COMBINE
    // by now and so is not counted again.
    for (int cx = 0; cx < IngameMapManager::kBoardSize; ++cx)
        for (int cy = 0; cy < IngameMapManager::kBoardSize; ++cy) {
            BlockBase* bb = BlockAt(cx, cy);
            if (!bb || bb->GetBlockState() != STATE::SPECIAL_COMBINE) continue;
            if (auto* special = dynamic_cast<SpecialBlock*>(bb)) special->RemoveHintFX();
            const bool ufoRemove = count(*bb, cx, cy);
            bb->CombineBlocks(x, y, ufoRemove);
        }

    engine::Ref<IngameMatchManager> self(this);
    // The group is captured by value and the manager through a Ref, since this runs after the
    // merge, when the locals of this call no longer exist.
    tapped->CombineCenter([self, x, y, group] {
        if (self) self->FireSpecialGroup(x, y, group);
    });
}

// The strongest pair decides and the rest of the group adds nothing: one UFO, two TNTs and a
// rocket fire as UFO with TNT for 500 points. The tests must stay in descending order for that.
void IngameMatchManager::FireSpecialGroup(int x, int y, const SpecialGroup& group) {
    IngameMapManager* map = IngameMapManager::Instance();
    if (!map) return;
    int points = 0;
    if (group.numUFO >= 2) {
        MatchUFOxUFO(x, y, group.ufo_x, group.ufo_y);
        points = 600;
    } else if (group.numUFO == 1 && group.numTNT > 0) {
        MatchUFOxTNT(x, y, group.ufo_x, group.ufo_y, group.color);
        points = 500;
    } else if (group.numUFO == 1 && group.numRocket > 0) {
        MatchUFOxRocket(x, y, group.ufo_x, group.ufo_y, group.color);
        points = 450;
    } else if (group.numTNT >= 2) {
        // A TNT stands in the tapped cell and carries both blasts.
        map->SwapBlock(x, y, group.tnt_x, group.tnt_y);
        if (auto* tnt = dynamic_cast<TNTBlock*>(BlockAt(x, y))) tnt->AsClickTNTxTNT();
        MatchTNTxTNT(x, y, true);
        points = 400;
    } else if (group.numTNT == 1 && group.numRocket > 0) {
        MatchTNTxRocket(x, y);
        points = 350;
    } else if (group.numRocket >= 2) {
        MatchRocketxRocket(x, y);
        points = 300;
    }
    if (points > 0) {
        map->onScore.Invoke(points);
        map->onBigScore.Invoke(points, IngameMapManager::CellPosition(x, y));
    }
}

// ---- rocket ----

void IngameMatchManager::MatchRocketHor(int x, int y) {
    // In the finale a rocket counts as done the moment it fires; in ordinary play the count is 0
    // and stays there.
    if (lastSpecialCount > 0) --lastSpecialCount;
    Shake(ShakeType::ROCKET_HOR);
    BlockBase* bb = BlockAt(x, y);
    if (auto* rocket = dynamic_cast<RocketBlock*>(bb)) rocket->ShowPangFX(static_cast<int>(ROCKET_BLOCK_TYPE::HORIZONTAL));
    PangOwnCellCover(x, y);
    BlastScan scan{x, y};
    // The delay grows with the distance so the effects run outward with the rocket: fired at
    // column 2, its neighbours follow after 0.13 s and column 8 after 0.1 + 0.03 × 6 = 0.28 s.
    for (int i = 0; i < IngameMapManager::kBoardSize; ++i) BlastCell(i, y, 0.1 + 0.03 * std::abs(i - x), scan);
    if (bb) bb->SetBlockState(STATE::PANG);
    // The pass has to come after the farthest cell's effect. From column 4 that cell plays at 0.22
    // s and the pass runs at 0.24 s; from column 0 it is 0.34 s and 0.40 s. Changing one formula
    // means checking the other.
    StartCoroutine(TryPang(0.24 + 0.04 * std::abs(x - 4), false));
}

void IngameMatchManager::MatchRocketVer(int x, int y) {
    if (lastSpecialCount > 0) --lastSpecialCount;
    Shake(ShakeType::ROCKET_VER);
    BlockBase* bb = BlockAt(x, y);
    if (auto* rocket = dynamic_cast<RocketBlock*>(bb)) rocket->ShowPangFX(static_cast<int>(ROCKET_BLOCK_TYPE::VERTICAL));
    PangOwnCellCover(x, y);
    BlastScan scan{x, y};
    for (int j = 0; j < IngameMapManager::kBoardSize; ++j) BlastCell(x, j, 0.1 + 0.03 * std::abs(j - y), scan);
    if (bb) bb->SetBlockState(STATE::PANG);
    // Same margin as for the horizontal rocket, with the row in place of the column: the farther
    // from row 4, the longer the path to the opposite edge.
    StartCoroutine(TryPang(0.24 + 0.04 * std::abs(y - 4), false));
}

// ---- TNT ----

void IngameMatchManager::MatchTNT(int x, int y, bool isFirst) {
    // A TNT blasts twice and calls this for each blast. Only the second lowers the finale's count,
    // so the finale does not move on between the two.
    if (!isFirst && lastSpecialCount > 0) --lastSpecialCount;
    BlockBase* bb = BlockAt(x, y);
    if (auto* tnt = dynamic_cast<TNTBlock*>(bb)) {
        // A single TNT's boom, also on the tap, before the tap's result is stored.
        if (isFirst) tnt->clickResult = 1;
        tnt->ShowPangFX(isFirst);
    }
    Shake(isFirst ? ShakeType::TNT_FIRST : ShakeType::TNT_SECOND);
    PangOwnCellCover(x, y);
    BlastScan scan{x, y};
    for (int i = x - 1; i <= x + 1; ++i)
        for (int j = y - 1; j <= y + 1; ++j)
            if (i != x || j != y) BlastCell(i, j, 0.1, scan);
    if (isFirst) {
        // Keeps touch locked and the end-of-turn update back after the first blast's pass, when
        // remainingPang may already be zero.
        ++tntRemainingPang; // until the second blast
    } else {
        if (bb) bb->SetBlockState(STATE::PANG);
        // 0.29 s against the 0.3 s of the pass below: the TNT counter must be down when that pass
        // ends, or its RemoveRemainingPang would skip the end-of-turn update.
        RemoveTNTRemainingPang(0.29);
    }
    StartCoroutine(TryPang(0.3, false));
}

// ---- UFO ----

void IngameMatchManager::MatchUFO(int x, int y) { StartCoroutine(TryMatchUFO(x, y)); }

// Collects the blocks of one colour, plain ones and specials other than UFOs, and waits for those
// still falling. Obstacles and hard-covered blocks are left out. `out` belongs to the awaiting
// routine and has to live until this one ends.
engine::Routine IngameMatchManager::CollectUFOTargets(BLOCK_COLOR_TYPE color, bool topDown,
                                                      std::vector<engine::Ref<BlockBase>>& out) {
    FallWait wait;
    constexpr int n = IngameMapManager::kBoardSize;
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k) {
            // The direction fixes the scan index of each target, which the rocket combination uses
            // to alternate its rockets.
            const int j = topDown ? n - 1 - k : k;
            while (true) {
                // Read afresh after each wait, since another block may have landed in the cell or
                // none at all.
                BlockBase* bb = BlockAt(i, j);
                if (!bb || bb->GetColor() != color || bb->GetSpecial() == SPECIAL_BLOCK_TYPE::UFO || IsObstacle(*bb) ||
                    bb->HasHardCover())
                    break;
                if (bb->GetBlockState() != STATE::DROP) {
                    out.emplace_back(bb);
                    break;
                }
                // Leaves only the inner loop: this faller is given up and the scan goes on with
                // the next cell.
                if (!wait.Allow(i, j)) break;
                co_await engine::WaitForSeconds(kFallPoll);
            }
        }
}

engine::Routine IngameMatchManager::TryMatchUFO(int x, int y) {
    // Collecting targets can take many frames, and until TryPang starts nothing else would show
    // that the turn is still going on.
    PangHold hold(*this);
    engine::Ref<BlockBase> ufo(BlockAt(x, y));
    auto* ufoBlock = dynamic_cast<UFOBlock*>(ufo.get());
    if (ufoBlock) ufoBlock->ShowPangReadyFX();
    const BLOCK_COLOR_TYPE color = ufo ? ufo->GetColor() : BLOCK_COLOR_TYPE::NONE;
    std::vector<engine::Ref<BlockBase>> targets;
    double t = 0.0;
    // A UFO without a colour gets no targets; it would otherwise collect blocks that have no
    // colour either.
    if (color != BLOCK_COLOR_TYPE::NONE) co_await CollectUFOTargets(color, false, targets);

    for (const engine::Ref<BlockBase>& target : targets) {
        if (!target) continue;
        const int tx = target->GetX();
        const int ty = target->GetY();
        // Done for all targets before the first of them is marked PANG. A target next to another
        // is not harmed, because the call acts on obstacles and hard covers only.
        TryNextObstaclePang(tx - 1, ty, color);
        TryNextObstaclePang(tx + 1, ty, color);
        TryNextObstaclePang(tx, ty - 1, color);
        TryNextObstaclePang(tx, ty + 1, color);
    }
    ShuffleTargets(random_, targets, nullptr);

    int shown = 0;
    for (const engine::Ref<BlockBase>& target : targets) {
        if (!target) continue;
        ++shown;
        target->SetBlockState(STATE::PANG);
        // Each target is lit 0.1 s after the one before. Three targets give 0.1, 0.2 and 0.3 s and
        // the burst at 0.4 s; without targets the 0.1 s and 0.3 s added below give the same 0.4 s.
        t += 0.1;
        if (auto* generic = dynamic_cast<GenericBlock*>(target.get())) generic->PangReadyFX(static_cast<float>(t));
        const engine::Vector3 from = BlockPosition(ufo.get(), x, y);
        const engine::Vector3 to = target->transform().position();
        StartCoroutine(MakeUFOLine(from.x, from.y, to.x, to.y, t));
    }
    if (ufo) ufo->SetBlockState(STATE::PANG);
    t += 0.1;
    if (shown == 0) t += 0.3;
    // Half a second after the burst, which is when TryUFOPang finishes too, so the finale's next
    // UFO does not start while this one is still playing.
    StartCoroutine(DecreaseSpecialCount(t + 0.5));
    StartCoroutine(TryUFOPang(ufo, t, ShakeType::UFO));
    // Flagged as a UFO pass, because the finale drops the other passes once its UFOs are firing.
    StartCoroutine(TryPang(t, true));
    if (shown >= 2) StartCoroutine(TryGenericPangSound(t));
}

// Plays the UFO's burst so that it peaks when the last line has arrived, then clears the lines. It
// counts as a pending step of its own, half a second beyond the pass.
engine::Routine IngameMatchManager::TryUFOPang(engine::Ref<BlockBase> ufo, double interval, ShakeType shake) {
    ++remainingPang;
    AudioManager::PlayEffect(SoundCommon::INGAME_UFO_LINE_LOOP, false);
    // The burst effect gets a lead of 0.5 s. An interval of 1.2 s splits into 0.7 s of waiting and
    // 0.5 s of burst; one of 0.4 s starts the burst at once and waits 0.4 s.
    if (interval > 0.5) co_await engine::WaitForSeconds(interval - 0.5);
    if (auto* ufoBlock = dynamic_cast<UFOBlock*>(ufo.get())) ufoBlock->ShowPangFX();
    if (ufo) PangOwnCellCover(ufo->GetX(), ufo->GetY());
    co_await engine::WaitForSeconds(interval > 0.5 ? 0.5 : interval);
    AudioManager::StopEffect(SoundCommon::INGAME_UFO_LINE_LOOP);
    Shake(shake);
    // Every line shown goes, also those of another UFO still firing.
    engine::Pool& pool = IngameMapManager::ObjectPool();
    // The list is shared by all UFOs, so a line may already have gone back to the pool; only lines
    // still out are returned.
    for (const engine::Ref<engine::GameObject>& line : ufoLines)
        if (line && pool.IsSpawned(line.get())) pool.Despawn(line.get());
    ufoLines.clear();
    co_await engine::WaitForSeconds(0.5);
    RemoveRemainingPang();
    if (getRemainingPang() <= 0) {
        remainingPang = 0;
        LockTouch(false);
    }
}

engine::Routine IngameMatchManager::MakeUFOLine(float from_x, float from_y, float to_x, float to_y, double interval) {
    // Lines start 0.1 s early and fly for 0.2 s. The last of three targets, lit at 0.3 s, has its
    // line start at 0.2 s and arrive at 0.4 s, just as the UFO bursts.
    if (interval > 0.1) co_await engine::WaitForSeconds(interval - 0.1);
    engine::GameObject* line = IngameMapManager::ObjectPool().Spawn("FX_BlockWildLine");
    if (!line) co_return;
    engine::Transform& tr = line->transform();
    // The depth given by the pool object is kept and only x and y are set, so the line stays in
    // its drawing layer.
    const float z = tr.position().z;
    tr.setPosition({from_x, from_y, z});
    ufoLines.emplace_back(line);
    engine::tween::DOMove(tr, {to_x, to_y, z}, 0.2f).SetTarget(line);
}

engine::Routine IngameMatchManager::TryShakeUFO(engine::Ref<BlockBase> block, double interval) {
    co_await engine::WaitForSeconds(interval);
    if (auto* ufo = dynamic_cast<UFOBlock*>(block.get())) ufo->ShakeUFO();
}

// ==== special combinations ====

int IngameMatchManager::GetSpecialCombine(int x, int y) {
    // Multiplies the kinds of the tapped special and those connected to it into one code, and
    // marks the others SPECIAL_COMBINE. The fill enters IDLE cells, so a tapped block still IDLE
    // here would be reached through a neighbour and multiplied in a second time.
    BlockBase* bb = BlockAt(x, y);
    int code = bb ? ToInt(bb->GetSpecial()) : ToInt(SPECIAL_BLOCK_TYPE::NONE);
    for (int side = 0; side < 4; ++side)
        code = SpecialCombineCode::Multiply(code, CheckSpecialCombine(x + kNeighbourX[side], y + kNeighbourY[side]));
    return code;
}

int IngameMatchManager::CheckSpecialCombine(int x, int y) {
    BlockBase* bb = BlockAt(x, y);
    if (!bb || bb->GetBlockState() != STATE::IDLE || bb->HasHardCover() || !IsSpecial(*bb))
        return ToInt(SPECIAL_BLOCK_TYPE::NONE);
    // Marked before going on to the neighbours, so a ring of specials is walked once. Hard-covered
    // specials stop the fill and stay out of the group.
    bb->SetBlockState(STATE::SPECIAL_COMBINE);
    int code = ToInt(bb->GetSpecial());
    for (int side = 0; side < 4; ++side)
        code = SpecialCombineCode::Multiply(code, CheckSpecialCombine(x + kNeighbourX[side], y + kNeighbourY[side]));
    return code;
}

void IngameMatchManager::MatchUFOxUFO(int x, int y, int ufo_x, int ufo_y) {
    ++GameGlobalData::quest_ufo_ufo_create;
    StartCoroutine(TryMatchUFOxUFO(x, y, ufo_x, ufo_y));
}

void IngameMatchManager::MatchUFOxTNT(int x, int y, int ufo_x, int ufo_y, BLOCK_COLOR_TYPE color) {
    ++GameGlobalData::quest_tnt_ufo_create;
    StartCoroutine(TryMatchUFOxTNT(x, y, ufo_x, ufo_y, color));
}

void IngameMatchManager::MatchUFOxRocket(int x, int y, int ufo_x, int ufo_y, BLOCK_COLOR_TYPE color) {
    ++GameGlobalData::quest_rocket_ufo_create;
    StartCoroutine(TryMatchUFOxRocket(x, y, ufo_x, ufo_y, color));
}

// Like MatchTNT this is called for both blasts, but reaches two cells each way, 5 × 5 in all.
// Cells beyond the edge are skipped by BlastCell.
void IngameMatchManager::MatchTNTxTNT(int x, int y, bool isFirst) {
    BlockBase* bb = BlockAt(x, y);
    if (auto* tnt = dynamic_cast<TNTBlock*>(bb)) tnt->ShowTNTxTNTPangFX(isFirst);
    if (isFirst) {
        Shake(ShakeType::TNTxTNT_FIRST);
        ++GameGlobalData::quest_tnt_tnt_create;
    } else {
        Shake(ShakeType::TNTxTNT_SECOND);
    }
    PangOwnCellCover(x, y);
    // The effects and the pass share this delay: 1.3 s lets the longer first animation play, the
    // second blast needs 0.6 s.
    const double d = isFirst ? 1.3 : 0.6;
    BlastScan scan{x, y};
    for (int i = x - 2; i <= x + 2; ++i)
        for (int j = y - 2; j <= y + 2; ++j) BlastCell(i, j, d, scan);
    if (isFirst) {
        ++tntRemainingPang;
    } else {
        if (bb) bb->SetBlockState(STATE::PANG);
        // Slightly ahead of the pass, 0.59 s against 0.6 s, so that the end-of-turn update is not
        // held back by this TNT.
        RemoveTNTRemainingPang(d - 0.01);
    }
    StartCoroutine(TryPang(d, false));
}

void IngameMatchManager::MatchTNTxRocket(int x, int y) {
    ++GameGlobalData::quest_rocket_tnt_create;
    Shake(ShakeType::TNTxROCKET);
    BlockBase* bb = BlockAt(x, y);
    if (auto* special = dynamic_cast<SpecialBlock*>(bb)) special->ShowTNTxRocketPangFX();
    PangOwnCellCover(x, y);
    constexpr int n = IngameMapManager::kBoardSize;
    // Three rows first, then three columns 0.2 s later, each with its own scan and so its own pop
    // sound. Where they cross, a plain block is already in PANG for the second scan, while an
    // obstacle can be offered both hits.
    BlastScan rows{x, y};
    for (int i = 0; i < n; ++i)
        for (int j = y - 1; j <= y + 1; ++j) BlastCell(i, j, 0.4 + 0.05 * std::abs(i - x), rows);
    BlastScan columns{x, y};
    for (int i = x - 1; i <= x + 1; ++i)
        for (int j = 0; j < n; ++j) BlastCell(i, j, 0.6 + 0.05 * std::abs(j - y), columns);
    if (bb) bb->SetBlockState(STATE::PANG);
    // The slowest cell, 8 rows away, plays at 0.6 + 0.05 × 8 = 1.0 s, well before this pass.
    StartCoroutine(TryPang(1.7, false));
}

void IngameMatchManager::MatchRocketxRocket(int x, int y) {
    ++GameGlobalData::quest_rocket_rocket_create;
    Shake(ShakeType::ROCKETxROCKET);
    BlockBase* bb = BlockAt(x, y);
    if (auto* rocket = dynamic_cast<RocketBlock*>(bb)) rocket->ShowRocketxRocketPangFX();
    PangOwnCellCover(x, y);
    constexpr int n = IngameMapManager::kBoardSize;
    BlastScan row{x, y};
    // A single row and a single column starting together; the farthest cell plays at 0.8 s and the
    // pass follows at 1.2 s.
    for (int i = 0; i < n; ++i) BlastCell(i, y, 0.4 + 0.05 * std::abs(i - x), row);
    BlastScan column{x, y};
    for (int j = 0; j < n; ++j) BlastCell(x, j, 0.4 + 0.05 * std::abs(j - y), column);
    if (bb) bb->SetBlockState(STATE::PANG);
    StartCoroutine(TryPang(1.2, false));
}

engine::Routine IngameMatchManager::TryMatchUFOxUFO(int x, int y, int ufo_x, int ufo_y) {
    PangHold hold(*this);
    Shake(ShakeType::UFOxUFO);
    if (auto* ufo = dynamic_cast<UFOBlock*>(BlockAt(ufo_x, ufo_y))) ufo->ShowUFOxUFOFX();
    PangOwnCellCover(x, y);

    FallWait wait;
    bool soundStarted = false;
    constexpr int n = IngameMapManager::kBoardSize;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // The effects spread as a ring from the tapped cell. The centre goes at 2.52 s; from
            // corner to opposite corner the distance is about 11.3, which gives about 3.48 s,
            // still inside the 3.7 s of the pass.
            const double d = 2.52 + 0.085 * std::sqrt(static_cast<double>((x - i) * (x - i) + (y - j) * (y - j)));
            // Uncovered UFOs only wobble and uncovered bring-downs are left alone; any other
            // falling block is waited for. Nothing else about the state is asked.
            const auto isUFO = [](BlockBase& b) { return b.GetSpecial() == SPECIAL_BLOCK_TYPE::UFO && !b.HasHardCover(); };
            const auto isBringDown = [](BlockBase& b) { return IsBringDownKind(b) && !b.HasHardCover(); };
            // This scan works on the cells directly instead of through BlastCell, because it also
            // takes blocks in other states and only lets specials show their effect, with no blast
            // of their own.
            BlockBase* bb = BlockAt(i, j);
            while (bb && !isUFO(*bb) && !isBringDown(*bb) && bb->GetBlockState() == STATE::DROP) {
                if (!wait.Allow(i, j)) break;
                co_await engine::WaitForSeconds(kFallPoll);
                // The cell is read again, as the faller may have landed, moved on or been replaced
                // during the wait.
                bb = BlockAt(i, j);
            }
            if (!bb) continue;
            engine::Ref<BlockBase> block(bb);
            if (isUFO(*bb)) {
                StartCoroutine(TryShakeUFO(block, d));
                continue;
            }
            if (isBringDown(*bb) || bb->GetBlockState() == STATE::DROP) continue; // the wait gave up on a faller

            bool matched = true;
            if (bb->TryCollectHardCover(kBlastColor)) {
                // the cover takes the hit
            } else if (!IsObstacle(*bb)) {
                if (!IsSpecial(*bb) && !soundStarted) {
                    soundStarted = true;
                    StartCoroutine(TryGenericPangSound(d));
                }
                // Set at once, so the specials are removed by the final pass and do not start
                // chain reactions during the long effect.
                bb->SetBlockState(STATE::PANG);
            } else {
                matched = bb->TryCollectObstacle(kBlastColor);
                if (auto* pumpkin = dynamic_cast<Pumpkin2x2Block*>(bb); pumpkin && matched)
                    pumpkin->SetDamageBaseXY(x, y);
            }
            // A special under a hard cover goes the other way: the cover still stands at this
            // point, so PlayPangFX breaks it and the special stays.
            if (IsSpecial(*bb) && !bb->HasHardCover())
                StartCoroutine(SpecialPangDelay(block, d, bb->GetSpecial()));
            else if (matched)
                StartCoroutine(PlayPangFX(block, d));
        }
    // Started after the scan, so time spent waiting for falling blocks does not eat into the 3.7 s
    // the effects need.
    StartCoroutine(TryPang(3.7, false));
}

engine::Routine IngameMatchManager::TryMatchUFOxTNT(int x, int y, int ufo_x, int ufo_y, BLOCK_COLOR_TYPE color) {
    co_await TryMatchUFOxSpecial(x, y, ufo_x, ufo_y, color, false);
}

engine::Routine IngameMatchManager::TryMatchUFOxRocket(int x, int y, int ufo_x, int ufo_y, BLOCK_COLOR_TYPE color) {
    co_await TryMatchUFOxSpecial(x, y, ufo_x, ufo_y, color, true);
}

// Shared by UFO with TNT and UFO with rocket: each block of the colour turns into a special, one
// every 0.1 s, and then SetOffReadySpecials fires them in turn. No pass is started here when there
// are targets; the specials bring their own.
engine::Routine IngameMatchManager::TryMatchUFOxSpecial(int x, int y, int ufo_x, int ufo_y, BLOCK_COLOR_TYPE color,
                                                        bool rockets) {
    PangHold hold(*this);
    engine::Ref<BlockBase> ufo(BlockAt(ufo_x, ufo_y));
    auto* ufoBlock = dynamic_cast<UFOBlock*>(ufo.get());
    if (ufoBlock) ufoBlock->ShowPangReadyFX();
    std::vector<engine::Ref<BlockBase>> targets;
    co_await CollectUFOTargets(color, true, targets);

    // Scan indexes (top to bottom, left to right) follow their targets through the shuffle.
    std::vector<int> indexes(targets.size());
    // Remembers each target's place in the scan before the shuffle. The order of the changes is
    // random, but the rocket directions depend on this place.
    for (std::size_t k = 0; k < indexes.size(); ++k) indexes[k] = static_cast<int>(k);
    ShuffleTargets(random_, targets, &indexes);
    // Decides which of the two levels the first rocket of the scan gets. With s = 1, scan indexes
    // 0, 1 and 2 receive levels 2, 1 and 2.
    const int s = rockets ? random_.Next(2) : 0;

    double t = 0.0;
    int shown = 0;
    for (std::size_t k = 0; k < targets.size(); ++k) {
        const engine::Ref<BlockBase>& target = targets[k];
        if (!target) continue;
        ++shown;
        t += 0.1;
        // The line starts from the tapped cell's block, not from the UFO's own cell, since the
        // group has merged there.
        const engine::Vector3 from = BlockPosition(BlockAt(x, y), x, y);
        const engine::Vector3 to = target->transform().position();
        StartCoroutine(MakeUFOLine(from.x, from.y, to.x, to.y, t));
        if (rockets)
            StartCoroutine(ChangeToRocket(target->GetX(), target->GetY(), t, (s + indexes[k]) % 2 + 1));
        else
            StartCoroutine(ChangeToTNT(target->GetX(), target->GetY(), t));
    }
    const ShakeType shake = rockets ? ShakeType::UFOxROCKET : ShakeType::UFOxTNT;
    if (shown > 0) {
        t += 0.1;
        StartCoroutine(SetOffReadySpecials(t, rockets));
        if (ufoBlock && ufo) StartCoroutine(TryUFOPang(ufo, t, shake));
    } else {
        // Nothing will be set off, so the UFO simply bursts after 0.4 s and this routine has to
        // start the pass itself.
        t += 0.4;
        if (ufoBlock && ufo) StartCoroutine(TryUFOPang(ufo, t, shake));
        StartCoroutine(TryPang(t, true));
    }
}

engine::Routine IngameMatchManager::ChangeToTNT(int x, int y, double interval) {
    co_await engine::WaitForSeconds(interval);
    if (IngameMapManager* map = IngameMapManager::Instance()) map->ChangeToTNT(x, y);
}

engine::Routine IngameMatchManager::ChangeToRocket(int x, int y, double interval, int level) {
    co_await engine::WaitForSeconds(interval);
    // The finale's rockets come through here as well, and those still waiting when the player
    // skips must not appear any more.
    if (IsSkippingFinale()) co_return;
    if (IngameMapManager* map = IngameMapManager::Instance()) map->ChangeToRocket(x, y, level);
}

engine::Routine IngameMatchManager::TryTNTsPang(double interval) { co_await SetOffReadySpecials(interval, false); }

engine::Routine IngameMatchManager::TryRocketsPang(double interval) { co_await SetOffReadySpecials(interval, true); }

// Sets off the waiting specials of one kind one by one, top row first and left to right. The board
// is searched anew for each, because a blast may already have fired some of them or moved the
// rest; the loop ends when no unfired one is READY_TO_PANG.
engine::Routine IngameMatchManager::SetOffReadySpecials(double interval, bool rockets) {
    co_await engine::WaitForSeconds(interval);
    co_await engine::WaitForSeconds(0.1);
    // A special this loop has set off is never taken again: one that stays READY_TO_PANG (its
    // follow-up did not fire it) would otherwise be taken every 0.1 s for ever.
    std::vector<engine::Ref<BlockBase>> setOff;
    const auto isKind = [rockets](const BlockBase& bb) {
        const SPECIAL_BLOCK_TYPE kind = bb.GetSpecial();
        return rockets ? kind == SPECIAL_BLOCK_TYPE::ROCKET_HOR || kind == SPECIAL_BLOCK_TYPE::ROCKET_VER
                       : kind == SPECIAL_BLOCK_TYPE::TNT;
    };
    while (true) {
        BlockBase* found = nullptr;
        for (int j = IngameMapManager::kBoardSize - 1; j >= 0 && !found; --j)
            for (int i = 0; i < IngameMapManager::kBoardSize && !found; ++i) {
                BlockBase* bb = BlockAt(i, j);
                if (!bb || bb->GetBlockState() != STATE::READY_TO_PANG || !isKind(*bb)) continue;
                if (std::find(setOff.begin(), setOff.end(), engine::Ref<BlockBase>(bb)) != setOff.end()) continue;
                found = bb;
            }
        if (!found) co_return;
        setOff.emplace_back(found);
        StartCoroutine(TryNextCombo(engine::Ref<BlockBase>(found), 0.01));
        co_await engine::WaitForSeconds(0.1);
    }
}

// Shows a special's effect without its blast, for the double UFO, which takes the whole board
// anyway. The kind is passed in when the cell is scanned; kinds other than TNT and rocket show
// nothing.
engine::Routine IngameMatchManager::SpecialPangDelay(engine::Ref<BlockBase> block, double interval,
                                                     SPECIAL_BLOCK_TYPE type) {
    co_await engine::WaitForSeconds(std::abs(interval));
    if (type == SPECIAL_BLOCK_TYPE::TNT) {
        if (auto* tnt = dynamic_cast<TNTBlock*>(block.get())) tnt->ShowPangFX(false);
    } else if (type == SPECIAL_BLOCK_TYPE::ROCKET_VER || type == SPECIAL_BLOCK_TYPE::ROCKET_HOR) {
        if (auto* rocket = dynamic_cast<RocketBlock*>(block.get()))
            rocket->ShowPangFX(static_cast<int>(type == SPECIAL_BLOCK_TYPE::ROCKET_VER ? ROCKET_BLOCK_TYPE::VERTICAL
                                                                                          : ROCKET_BLOCK_TYPE::HORIZONTAL));
    }
}

// ==== the finale and the in-level items ====

namespace {

constexpr double kFinaleRocketStep = 0.15;
constexpr double kFinalePickStep = 0.06;
constexpr double kFinalePoll = 0.1;

} // namespace

bool IngameMatchManager::IsSkippingFinale() const {
    const IngameMapManager* map = IngameMapManager::Instance();
    return map && map->rules.skipFinale;
}

void IngameMatchManager::LockTouch(bool isLock) {
    if (IngameMapManager* map = IngameMapManager::Instance()) map->onTouchLock.Invoke(isLock);
}

// Start of the finale: random plain blocks become rockets, one per leftover move, then the
// specials fire and the popup follows. The cells are chosen now and changed later, so touch has to
// stay off them in between.
void IngameMatchManager::ChangeMoveCountRockets(int remainMoveCount, std::function<void()> onCompleted) {
    std::vector<std::pair<int, int>> candidates;
    for (int i = 0; i < IngameMapManager::kBoardSize; ++i)
        for (int j = IngameMapManager::kBoardSize - 1; j >= 0; --j) {
            BlockBase* bb = BlockAt(i, j);
            // A covered block counts: the rocket takes its place under the cover.
            if (bb && bb->GetBlockState() == STATE::IDLE && !IsSpecial(*bb) && !IsObstacle(*bb))
                candidates.emplace_back(i, j);
        }
    for (int n = static_cast<int>(candidates.size()); n >= 2; --n)
        std::swap(candidates[static_cast<std::size_t>(random_.Next(n))], candidates[static_cast<std::size_t>(n - 1)]);

    double t = 0;
    for (int k = 0; k < remainMoveCount; ++k) {
        t += kFinaleRocketStep;
        // More moves than plain blocks: the rest is dropped. With 5 moves and 3 candidates,
        // rockets appear at 0.15, 0.30 and 0.45 s and t ends at 0.60 s.
        if (k >= static_cast<int>(candidates.size())) break;
        const auto [x, y] = candidates[static_cast<std::size_t>(k)];
        StartCoroutine(ChangeToRocket(x, y, t, 0));
    }
    // Both routines start from the last rocket's time: firing begins 0.2 s after it, and the popup
    // first looks at the count after 0.5 s, when the specials have been counted.
    StartCoroutine(TrySpecialsPang(t));
    StartCoroutine(ShowClearPopup(t, std::move(onCompleted)));
}

engine::Routine IngameMatchManager::TrySpecialsPang(double interval) {
    co_await engine::WaitForSeconds(interval + 0.2);
    if (IsSkippingFinale()) co_return;

    int ufoCount = 0;
    for (int i = 0; i < IngameMapManager::kBoardSize; ++i)
        for (int j = 0; j < IngameMapManager::kBoardSize; ++j)
            if (BlockBase* bb = BlockAt(i, j); bb && IsSpecial(*bb)) {
                // Marked and counted in one sweep, including specials left over from play. Each
                // counted special must lower lastSpecialCount once, since the popup waits for
                // zero.
                bb->SetBlockState(STATE::READY_TO_PANG);
                ++lastSpecialCount;
                if (bb->GetSpecial() == SPECIAL_BLOCK_TYPE::UFO) ++ufoCount;
            }

    // The first special from the top row down, columns left to right, that `accept` takes
    // and that is not in the last picked cell.
    int lastX = -1;
    int lastY = -1;
    // Looks at the kind and not at the state, so a special that has been picked but still stands
    // can come up again. Leaving out the last cell lets the search end when that one is all that
    // remains.
    const auto pick = [&lastX, &lastY](bool ufo) -> BlockBase* {
        for (int j = IngameMapManager::kBoardSize - 1; j >= 0; --j)
            for (int i = 0; i < IngameMapManager::kBoardSize; ++i) {
                BlockBase* bb = BlockAt(i, j);
                if (!bb || !IsSpecial(*bb) || (bb->GetSpecial() == SPECIAL_BLOCK_TYPE::UFO) != ufo) continue;
                if (i == lastX && j == lastY) continue;
                lastX = i;
                lastY = j;
                return bb;
            }
        return nullptr;
    };

    // Rockets and TNTs, one every 0.06 s.
    for (;;) {
        co_await engine::WaitForSeconds(kFinalePickStep);
        if (IsSkippingFinale()) co_return;
        BlockBase* next = pick(false);
        if (!next) break;
        StartCoroutine(TryNextFinalCombo(engine::Ref<BlockBase>(next), 0.01));
    }
    // Each rocket lowers the count as it fires, each TNT on its second blast. A skip leaves
    // the rest unfired, so it ends the wait too.
    while (lastSpecialCount != ufoCount) {
        if (IsSkippingFinale()) co_return;
        co_await engine::WaitForSeconds(kFinalePoll);
    }
    // The first UFO must be free to stand in the cell picked last, as the columns have fallen
    // since.
    lastX = lastY = -1;

    // The UFOs, one at a time: the next once the last has lowered the count.
    for (;;) {
        co_await engine::WaitForSeconds(kFinalePickStep);
        if (IsSkippingFinale()) co_return;
        // Read before the UFO is started, so the wait below cannot miss its decrease.
        const int before = lastSpecialCount;
        BlockBase* ufo = pick(true);
        if (!ufo) co_return;
        StartCoroutine(TryNextFinalCombo(engine::Ref<BlockBase>(ufo), 0.01));
        while (lastSpecialCount == before) {
            if (IsSkippingFinale()) co_return;
            co_await engine::WaitForSeconds(kFinalePoll);
        }
    }
}

engine::Routine IngameMatchManager::TryNextFinalCombo(engine::Ref<BlockBase> block, double interval) {
    // From the first UFO on, TryPang drops passes that do not come from a UFO; ShowClearPopup
    // clears the flag again.
    if (block && block->GetSpecial() == SPECIAL_BLOCK_TYPE::UFO) isUFOFinalTime = true;
    ++remainingPang;
    co_await engine::WaitForSeconds(interval);
    // Counted out before the special fires, the reverse of TryNextCombo. Touch stays locked
    // nevertheless, because getRemainingPang answers with lastSpecialCount while that is above
    // zero.
    RemoveRemainingPang();
    if (!block || IsSkippingFinale()) co_return;
    // A marked special whose ice took a blast is back at rest once the ice is gone; it was
    // counted and must still fire, or the count would never come down and the clear popup
    // would never open.
    if (IsSpecial(*block) && block->GetBlockState() == STATE::IDLE) block->SetBlockState(STATE::READY_TO_PANG);
    block->PangCombo();
}

// Polls every 0.5 s until the specials have fired, then leaves the board another 0.5 s to settle.
// onCompleted may be empty, and after a skip it is not called.
engine::Routine IngameMatchManager::ShowClearPopup(double interval, std::function<void()> onCompleted) {
    co_await engine::WaitForSeconds(interval + 0.5);
    while (lastSpecialCount > 0 && !IsSkippingFinale()) co_await engine::WaitForSeconds(0.5);
    co_await engine::WaitForSeconds(0.5);
    // A skip opens the popup from the session itself.
    if (!IsSkippingFinale() && onCompleted) onCompleted();
    isUFOFinalTime = false;
}

// Spawns an item's effect, starts the animation named by `flag` and returns the object after
// `seconds`. Both names are kept as plain pointers across the wait, so they must outlive the
// routine; the callers pass literals.
engine::Routine IngameMatchManager::PlayItemEffect(const char* fxName, engine::Vector3 position, const char* flag,
                                                   double seconds) {
    engine::Pool& pool = IngameMapManager::ObjectPool();
    engine::Ref<engine::GameObject> fx = pool.Spawn(fxName);
    if (!fx) {
        engine::Debug::LogError(std::string("[IngameMatchManager] no \"") + fxName + "\" effect for the item");
        co_return;
    }
    fx->transform().setPosition(position);
    if (auto* controller = fx->GetComponentInChildren<engine::Animator>(true)) controller->SetBool(flag, true);
    if (auto* burst = fx->GetComponent<EffectBurst>()) burst->Play(flag);
    co_await engine::WaitForSeconds(seconds);
    // The object can be destroyed or returned by others during the wait, hence both tests before
    // it goes back.
    if (fx && pool.IsSpawned(fx.get())) pool.Despawn(fx.get());
}

engine::Routine IngameMatchManager::TryUseItemDartHor(int x, int y) {
    const BlockBase* bb = BlockAt(x, y);
    const float worldY = bb ? bb->transform().position().y : IngameMapManager::CellPosition(x, y).y;
    AudioManager::PlayEffect(SoundCommon::INGAME_ITEM_DART, false);
    // Placed at x = 0 rather than at the tapped cell, since the dart crosses the whole row; only
    // the height follows the block.
    co_await PlayItemEffect("FX_Dart", {0.f, worldY, 0.f}, "DartH", 0.7);
}

engine::Routine IngameMatchManager::TryUseItemDartVer(int x, int y) {
    const BlockBase* bb = BlockAt(x, y);
    const float worldX = bb ? bb->transform().position().x : IngameMapManager::CellPosition(x, y).x;
    AudioManager::PlayEffect(SoundCommon::INGAME_ITEM_DART, false);
    co_await PlayItemEffect("FX_Dart", {worldX, 0.f, 0.f}, "DartV", 0.7);
}

engine::Routine IngameMatchManager::TryUseItemPunchGun(float x, float y) {
    AudioManager::PlayEffect(SoundCommon::INGAME_ITEM_PUCH_GUN, false);
    co_await PlayItemEffect("FX_PunchGun", {x, y, 0.f}, "PunchGunBoom", 1.0);
}

void IngameMatchManager::UseItemDartHor(int x, int y) {
    Shake(ShakeType::DART_HOR);
    StartCoroutine(TryUseItemDartHor(x, y));
    // The dart plays its own sound: the scan starts none.
    BlastScan scan{x, y, true};
    // Timed to the dart's flight from left to right, whatever column was tapped: column 0 at 0.2
    // s, column 8 at 0.44 s, just before the pass at 0.5 s.
    for (int i = 0; i < IngameMapManager::kBoardSize; ++i)
        BlastCell(i, y, 0.2 + 0.03 * i, scan, true); // only blocks at rest
    StartCoroutine(TryPang(0.5, false));
}

void IngameMatchManager::UseItemDartVer(int x, int y) {
    Shake(ShakeType::DART_VER);
    StartCoroutine(TryUseItemDartVer(x, y));
    BlastScan scan{x, y, true};
    for (int j = 0; j < IngameMapManager::kBoardSize; ++j)
        BlastCell(x, j, 0.2 + 0.03 * (8 - j), scan, true); // from the top row down
    StartCoroutine(TryPang(0.5, false));
}

void IngameMatchManager::UseItemPunchGun(int x, int y) {
    Shake(ShakeType::PUNCH_GUN);
    // Works on its single cell without BlastCell, so a special is marked PANG and no chain
    // reaction is started for it here.
    BlockBase* bb = BlockAt(x, y);
    if (!bb) return;
    // Read before the block is hit, because the effect has to appear where it stood.
    const engine::Vector3 at = bb->transform().position();
    StartCoroutine(TryUseItemPunchGun(at.x, at.y));
    if (!bb->TryCollectHardCover(kBlastColor)) {
        if (!IsObstacle(*bb)) {
            bb->SetBlockState(STATE::PANG);
        } else if (!IsBringDownKind(*bb)) {
            // An obstacle that refuses the hit ends the item here without a pass. A bring-down
            // piece is not offered the hit at all, but the pass still runs.
            if (!bb->TryCollectObstacle(kBlastColor)) return;
            if (auto* pumpkin = dynamic_cast<Pumpkin2x2Block*>(bb)) pumpkin->SetDamageBaseXY(x, y);
        }
    }
    StartCoroutine(TryPang(0.35, false));
}
