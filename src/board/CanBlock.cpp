#include "board/CanBlock.h"

#include <algorithm>
#include <string>

#include "board/IngameMapManager.h"
#include "core/audio/SoundCommon.h"
#include "engine/Debug.h"

namespace {

constexpr int kCanPoints = 100;
constexpr double kKnockDownDelay = 0.13; // after a blast's effect
constexpr double kFlagPoll = 0.05;
constexpr float kReturnSeconds = 1.f;
// The cans' render-order groups sit this far above the showcase.
constexpr int kCanOrderOffset = 5;

} // namespace

const char* CanBlock::SideOf(int can) {
    return can == 0 || can == 2 || can == 5 || can == 7 ? "R" : "L";
}

void CanBlock::SetData(BLOCK_COLOR_TYPE /*color*/, int level) {
    obstacleType = OBSTACLE_BLOCK_TYPE::CAN;
    colorType = BLOCK_COLOR_TYPE::NONE;
    SetQuarter(level);
    // A pooled object may have been a quarter or a used-up showcase last time: the anchor
    // starts with nine cans standing and nothing pending, a quarter shows nothing.
    hitCount = 0;
    remainCount = isBaseBlock ? kCans : 0;
    fxRemainCount = isBaseBlock ? kCans : 0;
    SetShown(fxCanShowcase, isBaseBlock);
    for (const auto& can : fxCan) SetShown(can, isBaseBlock);
    if (!isBaseBlock) return;
    animatorShowcase = fxCanShowcase ? fxCanShowcase->GetComponent<engine::Animator>() : nullptr;
    for (int i = 0; i < kCans; ++i) {
        const auto& can = fxCan[static_cast<std::size_t>(i)];
        animatorCan[static_cast<std::size_t>(i)] = can ? can->GetComponent<engine::Animator>() : nullptr;
    }
}

void CanBlock::SetXY(int x, int y) {
    col = x;
    row = y;
    LinkAnchor(x, y);
    if (!isBaseBlock) return;
    originalSortingOrder = baseSortOrder + 2 * y;
    ApplySortingOrders(originalSortingOrder);
}

void CanBlock::ApplySortingOrders(int showcaseOrder) {
    SetGroupOrder(fxCanShowcase, showcaseOrder);
    for (int i = 0; i < kSortingGroups; ++i)
        SetGroupOrder(canSortingObject[static_cast<std::size_t>(i)], showcaseOrder + kCanOrderOffset + i);
}

void CanBlock::SetBlockOrderUp() {
    if (isBaseBlock) ApplySortingOrders(originalSortingOrder - baseSortOrder + 1);
}

void CanBlock::SetBlockOrderOriginal() {
    if (isBaseBlock) ApplySortingOrders(originalSortingOrder);
}

void CanBlock::SetBlockState(BLOCK_STATE_TYPE type) {
    if (!isBaseBlock) {
        // A quarter keeps only its own removal; the rest is the anchor's.
        if (type == BLOCK_STATE_TYPE::PANG)
            stateType = type;
        else if (CanBlock* anchor = Anchor())
            anchor->SetBlockState(type);
        return;
    }
    switch (type) {
    case BLOCK_STATE_TYPE::DROP: return; // the showcase never moves
    case BLOCK_STATE_TYPE::OBSTACLE_PANG:
        ++hitCount;
        break;
    case BLOCK_STATE_TYPE::PANG:
        if (remainCount > 0) return; // it leaves with its last can only
        break;
    default: break;
    }
    stateType = type;
}

bool CanBlock::TryCollectObstacle(BLOCK_COLOR_TYPE /*color*/) {
    CanBlock* anchor = Anchor();
    if (!anchor) return false;
    anchor->SetBlockState(BLOCK_STATE_TYPE::OBSTACLE_PANG);
    return true;
}

void CanBlock::CancelCollectObstacle() {
    // The failed tap's offer is taken back, so it never knocks a can in a later pass.
    CanBlock* anchor = Anchor();
    if (!anchor) return;
    anchor->hitCount = std::max(anchor->hitCount - 1, 0);
    if (anchor->hitCount == 0 && anchor->stateType == BLOCK_STATE_TYPE::OBSTACLE_PANG)
        anchor->stateType = BLOCK_STATE_TYPE::IDLE;
}

bool CanBlock::CanDropableType() { return false; }

bool CanBlock::TryObstaclePang() { return SettleOnAnchor(); }

void CanBlock::PangFX() { PassOnAnchorAfter(kKnockDownDelay); }

void CanBlock::AltPangFX() {
    if (HandPassToAnchor()) return;
    if (fxRemainCount < 0 || hitCount <= 0) return;
    const int knocked = std::min(hitCount, remainCount);
    hitCount = 0;
    if (knocked <= 0) return; // hits on an emptied stand are lost

    if (IngameMapManager* map = IngameMapManager::Instance()) {
        for (int i = 0; i < knocked; ++i) map->onBlockCollected.Invoke(this, false);
        map->onScore.Invoke(kCanPoints * knocked);
    }
    remainCount -= knocked;

    if (remainCount > 0) {
        SetFlag(animatorShowcase, "CanShowcaseShake");
        PlaySound(SoundCommon::INGAME_OBSTACLE_CAN);
    } else if (animatorShowcase && animatorShowcase->GetBool("CanShowcaseShake")) {
        StartCoroutine(AfterFlagClears(animatorShowcase, "CanShowcaseShake", "CanShowcaseDrop", true));
    } else {
        SetFlag(animatorShowcase, "CanShowcaseDrop");
        PlaySound(SoundCommon::INGAME_OBSTACLE_CAN_SHOWCASE);
    }

    for (int i = 0; i < remainCount; ++i)
        SetFlag(animatorCan[static_cast<std::size_t>(i)], std::string("CanShake") + SideOf(i));
    // The cans fall from the highest index down, each after its shake.
    for (int i = std::max(remainCount, 0); i < std::min(fxRemainCount, kCans); ++i) {
        const engine::Ref<engine::Animator>& can = animatorCan[static_cast<std::size_t>(i)];
        const std::string shake = std::string("CanShake") + SideOf(i);
        const std::string drop = std::string("CanDrop") + SideOf(i);
        if (can && can->GetBool(shake))
            StartCoroutine(AfterFlagClears(can, shake, drop, false));
        else
            SetFlag(can, drop);
    }
    fxRemainCount = remainCount;
}

engine::Routine CanBlock::AfterFlagClears(engine::Ref<engine::Animator> animator, std::string flag, std::string then,
                                          bool showcaseSound) {
    // The shake's clip clears its flag when it ends; a controller that never does (no clip, or
    // hidden) must not hold the fall for ever.
    for (double waited = 0.0; animator && animator->GetBool(flag); waited += kFlagPoll) {
        if (waited >= kMaxShakeWaitSeconds) {
            engine::Debug::LogWarning("[CanBlock] \"" + flag + "\" still set after " +
                                      std::to_string(static_cast<int>(kMaxShakeWaitSeconds)) + " s; \"" + then + "\" plays anyway");
            break;
        }
        co_await engine::WaitForSeconds(kFlagPoll);
    }
    if (!animator) co_return;
    animator->SetBool(then, true);
    if (showcaseSound) PlaySound(SoundCommon::INGAME_OBSTACLE_CAN_SHOWCASE);
}

void CanBlock::Pang() {
    if (isBaseBlock)
        // The quarters follow the anchor off the board in the same pass.
        for (CanBlock* quarter : Quarters()) quarter->SetBlockState(BLOCK_STATE_TYPE::PANG);
    ReturnToPoolAfter(kReturnSeconds);
}
