// The flying start-booster icon and the goal icon view.
#include <gtest/gtest.h>

#include "board/FxOneTryBooster.h"
#include "board/IngameMapManager.h"
#include "core/Singleton.h"
#include "core/ui/ImageManager.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Pool.h"
#include "engine/Renderers.h"
#include "session/UIGoalIcon.h"
#include "support/EngineHarness.h"

namespace {

using engine::GameObject;
using engine::Vector3;

// Fixture for the pooled flying icon. No flight flag is read: an icon is in the air as long as the
// pool counts it as spawned, and landing means being taken back.
class FxOneTryBoosterTest : public ::testing::Test {
protected:
    // The template is registered after the reset, so each test spawns from a fresh pool that knows
    // it.
    void SetUp() override {
        ResetSingletonsForTest();
        FxOneTryBooster::RegisterTemplate();
    }
    void TearDown() override { ResetSingletonsForTest(); }

    static engine::Pool& pool() { return IngameMapManager::ObjectPool(); }

    FxOneTryBooster* Spawn(Vector3 at) {
        GameObject* object = pool().Spawn(FxOneTryBooster::kTemplateName);
        object->transform().setPosition(at);
        return object->GetComponent<FxOneTryBooster>();
    }
    bool Flying(const FxOneTryBooster* icon) { return pool().IsSpawned(icon->gameObject()); }
    static float Y(const FxOneTryBooster* icon) { return icon->transform().position().y; }

    testing_support::EngineHarness h;
};

// The way is 5 units at 10 units a second, so 0.5 s or 30 frames. Halfway, after 15 frames, the
// icon has covered 2.5 and stands at y = 3 - 2.5 = 0.5.
TEST_F(FxOneTryBoosterTest, TheIconFliesAtItsSpeedAndIsTakenBackTheFrameItLandsExactlyOnTarget) {
    const Vector3 target{1.f, -2.f, 0.f};
    FxOneTryBooster* icon = Spawn({1.f, 3.f, 0.f});
    icon->SetNewBoosterValues(4, 7, 5);
    icon->MoveToPosition(target, 10.f);

    h.StepFrames(15); // a quarter second at 10 units a second
    EXPECT_NEAR(Y(icon), 0.5f, 1e-3f);
    EXPECT_TRUE(Flying(icon));

    int frames = 15;
    while (Flying(icon) && frames < 60) {
        h.StepFrame();
        ++frames;
    }
    EXPECT_NEAR(frames, 30, 1);
    // Compared exactly, without a tolerance: the last step sets the target itself. The icon can
    // still be read after landing because the pool keeps the object.
    EXPECT_EQ(icon->transform().position(), target);
    EXPECT_EQ(icon->x, 4);
    EXPECT_EQ(icon->y, 7);
    EXPECT_EQ(icon->specialType, 5);
}

TEST_F(FxOneTryBoosterTest, AnIconOnItsTargetLandsAtOnceAndALongFrameSnapsInsteadOfPassing) {
    FxOneTryBooster* already = Spawn({2.f, 2.f, 0.f});
    already->MoveToPosition({2.f, 2.f, 0.f}, 10.f);
    EXPECT_FALSE(Flying(already)) << "landed on the first step, before any frame";

    FxOneTryBooster* icon = Spawn({0.f, 1.f, 0.f});
    icon->MoveToPosition({0.f, 0.f, 0.f}, 10.f);
    // At 10 units a second this frame would carry the icon to y = -1.5. It must stop on the target
    // instead, or it would never meet its landing condition.
    h.clock().AdvanceSeconds(0.25); // one long frame: a step of 2.5 units for 1 to go
    h.engine().Step();
    EXPECT_FALSE(Flying(icon));
    EXPECT_EQ(icon->transform().position(), Vector3(0.f, 0.f, 0.f));

    FxOneTryBooster* stuck = Spawn({0.f, 4.f, 0.f});
    // With speed 0 the icon is taken back within the call, and the log line records why.
    stuck->MoveToPosition({0.f, 0.f, 0.f}, 0.f);
    EXPECT_FALSE(Flying(stuck)) << "an icon that cannot move would hold the board's placing forever";
    EXPECT_TRUE(engine::Debug::HasLine("[FxOneTryBooster] flight speed 0"));
}

TEST_F(FxOneTryBoosterTest, SeveralIconsFlyTogetherAndEachLandsOnItsOwnFrame) {
    FxOneTryBooster* nearIcon = Spawn({0.f, 1.f, 0.f});
    FxOneTryBooster* farIcon = Spawn({3.f, 3.f, 0.f});
    nearIcon->MoveToPosition({0.f, 0.f, 0.f}, 10.f);
    farIcon->MoveToPosition({3.f, 0.f, 0.f}, 10.f);
    // The near icon needs 1 / 10 s, about 6 frames, and the far one 3 / 10 s, about 18. After 8
    // frames only the first is down; after 23 both are.
    h.StepFrames(8);
    EXPECT_FALSE(Flying(nearIcon));
    EXPECT_TRUE(Flying(farIcon));
    h.StepFrames(15);
    EXPECT_FALSE(Flying(farIcon));
    EXPECT_EQ(farIcon->transform().position(), Vector3(3.f, 0.f, 0.f));

    // Taken back to the pool, an icon is ready for the next booster.
    FxOneTryBooster* again = Spawn({0.f, 1.f, 0.f});
    EXPECT_TRUE(again == nearIcon || again == farIcon);
    again->MoveToPosition({0.f, 0.f, 0.f}, 10.f);
    h.StepFrames(8);
    EXPECT_FALSE(Flying(again));
}

// Half of the 0.5 s puts the icon near y = 2. One frame moves it about 0.13 units, so the
// tolerance of 0.2 allows for one frame of offset, and the 31st frame for a late landing.
TEST_F(FxOneTryBoosterTest, TheFlightByDurationFollowsAStraightLineAndLandsAfterItsDuration) {
    FxOneTryBooster* icon = Spawn({0.f, 4.f, 0.f});
    icon->moveToDuration({0.f, 0.f, 0.f}, 0.5f);
    h.StepFrames(15);
    EXPECT_NEAR(Y(icon), 2.f, 0.2f);
    h.StepFrames(16);
    EXPECT_FALSE(Flying(icon));
    EXPECT_EQ(icon->transform().position(), Vector3(0.f, 0.f, 0.f));
}

TEST_F(FxOneTryBoosterTest, TheIconIsTheBoosterSpriteOfItsIndexAndAnUnknownIndexKeepsIt) {
    ImageManager::Instance()->BoosterItemImage = {"Booster_UFO", "Booster_TNT", "Booster_Rocket"};
    FxOneTryBooster* icon = Spawn({});
    icon->SetIcon(1);
    EXPECT_EQ(icon->imgIcon->sprite, "Booster_TNT");
    // Three sprites make 0 to 2 the valid indexes. One past the end and a negative one are both
    // rejected, and the icon keeps the sprite of index 1.
    icon->SetIcon(3);
    icon->SetIcon(-1);
    EXPECT_EQ(icon->imgIcon->sprite, "Booster_TNT");
    EXPECT_TRUE(engine::Debug::HasLine("[FxOneTryBooster] no booster icon 3 among 3"));
}

TEST_F(FxOneTryBoosterTest, AGoalIconShowsItsDoneOrNotDoneMark) {
    GameObject* root = GameObject::CreateUI("GoalIcon");
    auto* view = root->AddComponent<UIGoalIcon>();
    view->imgIcon = root->AddComponent<engine::Image>();
    view->goComplete = GameObject::CreateUI("Check", root);
    view->goNotComplete = GameObject::CreateUI("Count", root);

    view->Init("GenericBlock_0", true);
    EXPECT_EQ(view->imgIcon->sprite, "GenericBlock_0");
    EXPECT_TRUE(view->goComplete->activeSelf());
    EXPECT_FALSE(view->goNotComplete->activeSelf());

    // A second `Init` on the same view must switch both marks, not just turn one on, or the check
    // would stay beside the count.
    view->Init("SaltJamBlock_7", false);
    EXPECT_EQ(view->imgIcon->sprite, "SaltJamBlock_7");
    EXPECT_FALSE(view->goComplete->activeSelf());
    EXPECT_TRUE(view->goNotComplete->activeSelf());
}

} // namespace
