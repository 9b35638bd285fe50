// The animation objects of popcorn, chocolate and dome plates draw in their row's order, and
// above the dimmed board with their block when an item or a tutorial raises the cell.
#include <gtest/gtest.h>

#include "board/TurnFixture.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"

namespace {

class ObstacleOrderTest : public TurnFixture {};

TEST_F(ObstacleOrderTest, AnObstaclesAnimationFollowsItsRowAndIsRaisedWithIt) {
    const struct {
        const char* code;
        const char* fx;
        bool setXYOrdersFx; // the dome plate's animation covers its picture, so it takes the row at once
    } kinds[] = {{"opc2", "fxPopcorn", false}, {"oc3b2", "fxChocolate", false}, {"odp", "fxDomePlate", true}};
    constexpr int kRow = 3;
    constexpr int kRowOrder = BlockBase::baseSortOrder + 2 * kRow;
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.code);
        const IngameMapCode& entry = IngameMapManager::CodeTable().at(kind.code);
        BlockBase* bb = pool().Spawn(entry.name)->GetComponent<BlockBase>();
        bb->SetData(entry.color, entry.level);
        AddTile(0, kRow);
        map->SetIdleBlock(0, kRow, bb);
        engine::GameObject* fx = bb->gameObject()->FindChild(kind.fx);
        ASSERT_NE(fx, nullptr);
        auto* picture = fx->GetComponentInChildren<engine::SpriteRenderer>(true);
        ASSERT_NE(picture, nullptr);
        if (kind.setXYOrdersFx) {
            EXPECT_EQ(picture->sortingOrder, kRowOrder);
        }

        bb->SetBlockOrderUp();
        EXPECT_EQ(bb->idleSprite->sortingOrder, 2 * kRow + 1);
        EXPECT_EQ(picture->sortingOrder, 2 * kRow + 1);
        bb->SetBlockOrderOriginal();
        EXPECT_EQ(bb->idleSprite->sortingOrder, kRowOrder);
        EXPECT_EQ(picture->sortingOrder, kRowOrder);
        map->PopBlock(0, kRow);
    }
}

} // namespace
