#pragma once
// Base of the board pieces that are hit instead of matched. A pop or blast beside one asks
// TryCollectObstacle with its colour (NONE for blasts and items); a true answer leaves the
// piece in OBSTACLE_PANG, and the next pang pass settles the hit with TryObstaclePang and,
// when that answers true, counts the piece and takes it off the board.
//
// A tap on an obstacle never makes a move: the base ClickBlock plays the failed-tap shake.
#include <string>
#include <string_view>

#include "board/BlockBase.h"
#include "board/IngameImageManager.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Object.h"

class ObstacleBlock : public BlockBase {
public:
    // The pang pass on an OBSTACLE_PANG block: takes the pending hit; true when the obstacle is
    // used up and leaves its cell.
    virtual bool TryObstaclePang();
    // A tap whose cluster turned out too small takes back the hit it offered, so nothing of that
    // offer is left to peel a layer in a later pass.
    virtual void CancelCollectObstacle();

protected:
    ObstacleBlock() = default;

    using SpriteTable = IngameImageManager::SpriteTable IngameImageManager::*;
    // The idle picture becomes entry `index` of one of the board's sprite tables.
    void SetIdleImage(SpriteTable table, std::string_view tableName, int index);
    // Back to the pool `seconds` after a Pang, unless something took it back meanwhile.
    void ReturnToPoolAfter(float seconds);

    static void SetShown(const engine::Ref<engine::GameObject>& object, bool show);
    static void SetFlag(const engine::Ref<engine::Animator>& animator, const std::string& flag);
    static void PlaySound(std::string_view soundId);

    // ---- the 2×2 pieces (cans, large pumpkins, 2×2 bring-downs; see TwoByTwoObstacle) ----
    static BlockBase* BlockAt(int x, int y);
    // The render-order group on `object` takes `order` and hands it to every renderer below it.
    static void SetGroupOrder(const engine::Ref<engine::GameObject>& object, int order);
};
