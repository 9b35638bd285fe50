/*
 * Runs a fixed obstacle that loses one layer per pang pass. TryCollectObstacle counts a matching
 * hit in remainComboPang and sets OBSTACLE_PANG; TryObstaclePang then takes a layer off and stays
 * pending while hits remain. PangFX shows the break once per request through needPangFX, whether
 * it is called directly or by TryObstaclePang. CancelCollectObstacle takes back one hit.
 */
#include "board/ChocolateBlock.h"

#include <algorithm>
#include <string>

#include "board/IngameMapManager.h"
#include "core/audio/SoundCommon.h"

namespace {

constexpr int kLayers = 5;
constexpr int kLayerPoints = 100;
constexpr float kReturnSeconds = 1.5f;
// Coloured chocolate's pictures follow the five plain ones, five layers per colour.
constexpr int kColoredImagesStart = 5;
// Indexed by ToInt(color), so the order must follow the enum.
constexpr const char* kColorSuffix[] = {"_R", "_O", "_Y", "_G", "_B", "_V"};

// Also guards the index into kColorSuffix, so NONE and MAX must stay outside the range.
bool IsChocolateColor(BLOCK_COLOR_TYPE color) {
    return ToInt(color) >= ToInt(BLOCK_COLOR_TYPE::RED) && ToInt(color) < ToInt(BLOCK_COLOR_TYPE::MAX);
}

} // namespace

void ChocolateBlock::SetXY(int x, int y) {
    BlockBase::SetXY(x, y);
    if (fxIdleSprite) fxIdleSprite->sortingOrder = originalSortingOrder;
}

void ChocolateBlock::SetBlockOrderUp() {
    BlockBase::SetBlockOrderUp();
    SetGroupOrder(fxChocolate, originalSortingOrder - baseSortOrder + 1);
}

void ChocolateBlock::SetBlockOrderOriginal() {
    BlockBase::SetBlockOrderOriginal();
    SetGroupOrder(fxChocolate, originalSortingOrder);
}

void ChocolateBlock::SetData(BLOCK_COLOR_TYPE color, int level) {
    // A level of zero or less means a full five layers.
    remainCount = level > 0 ? level : kLayers;
    // A pooled chocolate must not bring the hits of its last use into this one.
    remainComboPang = 0;
    if (IsChocolateColor(color)) {
        colorType = color;
        obstacleType = OBSTACLE_BLOCK_TYPE::COLORED_CHOCOLATE;
        // Colour value 2 with 3 layers left gives 5 + 5 * 2 + 3 - 1 = 17.
        SetIdleImage(&IngameImageManager::ChocolateBlock, "ChocolateBlock",
                     kColoredImagesStart + kLayers * ToInt(color) + remainCount - 1);
    } else {
        // Any other colour is plain chocolate, which every pop colour hits.
        colorType = BLOCK_COLOR_TYPE::NONE;
        obstacleType = OBSTACLE_BLOCK_TYPE::CHOCOLATE;
        SetIdleImage(&IngameImageManager::ChocolateBlock, "ChocolateBlock", remainCount - 1);
    }
    animator = fxChocolate ? fxChocolate->GetComponent<engine::Animator>() : nullptr;
    SetShown(fxChocolate, false);
    ShowIdleSprite(true);
    needPangFX = true;
}

void ChocolateBlock::SetBlockState(BLOCK_STATE_TYPE type) {
    if (type == BLOCK_STATE_TYPE::DROP) return; // chocolate never falls
    // A direct pop only peels while layers remain. It adds nothing to remainComboPang, so that
    // count can be 0 when the pass comes.
    if (type == BLOCK_STATE_TYPE::PANG && remainCount > 0) type = BLOCK_STATE_TYPE::OBSTACLE_PANG;
    stateType = type;
}

bool ChocolateBlock::TryCollectObstacle(BLOCK_COLOR_TYPE color) {
    // NONE on either side matches: plain chocolate takes any colour, and a colourless hit opens
    // any chocolate.
    if (color != colorType && color != BLOCK_COLOR_TYPE::NONE && colorType != BLOCK_COLOR_TYPE::NONE) return false;
    ++remainComboPang; // counted also while one is pending: each later pass peels one more
    SetBlockState(BLOCK_STATE_TYPE::OBSTACLE_PANG);
    needPangFX = true;
    return true;
}

bool ChocolateBlock::CanDropableType() { return false; }

bool ChocolateBlock::TryObstaclePang() {
    // Must run before the decrement, because PangFX picks its picture from the layer being broken.
    if (needPangFX) PangFX();
    --remainCount;
    // With 3 layers and two hits, the first pass leaves 2 layers and one hit pending; the second
    // leaves 1 layer and goes idle.
    remainComboPang = std::max(remainComboPang - 1, 0);
    if (remainCount <= 0) {
        // Goes through as PANG only because remainCount has already reached zero.
        SetBlockState(BLOCK_STATE_TYPE::PANG);
        return true;
    }
    if (remainComboPang == 0) SetBlockState(BLOCK_STATE_TYPE::IDLE);
    if (IngameMapManager* map = IngameMapManager::Instance()) map->onScore.Invoke(kLayerPoints);
    return false;
}

void ChocolateBlock::CancelCollectObstacle() {
    remainComboPang = std::max(remainComboPang - 1, 0);
    if (remainComboPang > 0) return; // an earlier hit still waits for its pass
    // Without this, a later PangFX call would show a break for the withdrawn hit.
    needPangFX = false;
    SetBlockState(BLOCK_STATE_TYPE::IDLE);
}

void ChocolateBlock::PangFX() {
    if (!needPangFX) return;
    needPangFX = false;
    ShowIdleSprite(false);
    // The last layer has no animation of its own here; the board plays the effect at the cell
    // instead.
    if (remainCount < 2) {
        SetShown(fxChocolate, false);
        if (IngameMapManager* map = IngameMapManager::Instance()) map->PangChocolateBlockFX(col, row, colorType);
    } else {
        SetShown(fxChocolate, true);
        // Breaking the third layer sets "Chocolate3", with the colour's suffix added on coloured
        // chocolate.
        const std::string flag = "Chocolate" + std::to_string(remainCount);
        if (colorType == BLOCK_COLOR_TYPE::NONE)
            SetFlag(animator, flag);
        else if (IsChocolateColor(colorType))
            SetFlag(animator, flag + kColorSuffix[ToInt(colorType)]);
    }
    PlaySound(SoundCommon::INGAME_OBSTACLE_CHOCOLATE);
}

void ChocolateBlock::Pang() { ReturnToPoolAfter(kReturnSeconds); }
