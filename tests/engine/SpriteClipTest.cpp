// Which clip holds a sprite, and where its area lies in the world.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/SpriteClip.h"
#include "support/EngineHarness.h"

using namespace engine;

// The search climbs from Piece to Column to Board and takes the first enabled clip, or gives null
// when there is none, as for Loose.
TEST(SpriteClip, TheNearestEnabledClipUpTheParentsHoldsASpriteAndItsAreaFollowsPositionAndScale) {
    testing_support::EngineHarness h;
    GameObject* board = GameObject::Create("Board");
    board->transform().localPosition = {2.f, -1.f, 0.f};
    board->transform().localScale = {0.5f, 2.f, 1.f};
    auto* outer = board->AddComponent<SpriteClip>();
    outer->area = {-4.f, -1.f, 8.f, 2.f};
    GameObject* column = GameObject::Create("Column", board);
    auto* inner = column->AddComponent<SpriteClip>();
    GameObject* piece = GameObject::Create("Piece", column);
    GameObject* loose = GameObject::Create("Loose");

    EXPECT_EQ(SpriteClip::Above(piece->transform()), inner);
    inner->setEnabled(false);
    EXPECT_EQ(SpriteClip::Above(piece->transform()), outer) << "a disabled clip lets the next one up hold it";
    EXPECT_EQ(SpriteClip::Above(loose->transform()), nullptr);

    // Position is added after scaling: x = 2 + (-4 * 0.5) = 0 and y = -1 + (-1 * 2) = -3. The size
    // is only scaled, so 8 * 0.5 = 4 wide and 2 * 2 = 4 high.
    const Rect world = outer->WorldArea();
    EXPECT_FLOAT_EQ(world.x, 0.f);
    EXPECT_FLOAT_EQ(world.y, -3.f);
    EXPECT_FLOAT_EQ(world.width, 4.f);
    EXPECT_FLOAT_EQ(world.height, 4.f);
}
