/*
 * Runs pooled effects on a stepped clock and checks when, and whether, a Despawner hands its
 * object back to the pool. SetUp registers four templates that differ only in life time, and Spawn
 * takes one from the pool and steps one frame so that its timer is running. The tests then step up
 * to just before a deadline and just past it, reading IsSpawned on both sides. Captured log lines
 * serve as a second witness: they stay empty unless the safety limit cut in.
 */
#include <gtest/gtest.h>

#include <string>

#include "board/Despawner.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Pool.h"
#include "engine/Templates.h"
#include "support/EngineHarness.h"

using engine::Debug;
using engine::GameObject;
using engine::Pool;
using engine::PoolManager;
using testing_support::EngineHarness;

namespace {

constexpr const char* kPool = "InGamePool";

class DespawnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        h.LoadScene("GamePlay_Dorvane", [](engine::Scene&) {});
        Register("FX_Short", 0.5f);
        Register("FX_TooLong", 12.f);
        Register("FX_Forever", 0.f);
        Register("FX_Negative", -1.f);
        // Lines logged while the scene loads would break the tests that expect an empty log, so
        // the clear comes last.
        Debug::ClearCapturedLines();
    }

    static void Register(const std::string& name, float lifeTime) {
        engine::Templates::Register(name, [lifeTime](GameObject& root) {
            auto* despawner = root.AddComponent<Despawner>();
            despawner->poolName = kPool;
            despawner->lifeTime = lifeTime;
        });
    }

    // Spawned, and through its first frame so that the despawner has started.
    GameObject* Spawn(const char* name) {
        // The frame stepped here counts towards the object's life time, so the tests' own frame
        // counts start one frame in.
        GameObject* fx = pool().Spawn(name);
        EXPECT_NE(fx, nullptr);
        h.StepFrame();
        return fx;
    }

    Pool& pool() { return PoolManager::Pools(kPool); }

    EngineHarness h;
};

TEST_F(DespawnerTest, ReturnsTheObjectToItsPoolAfterItsLifeTime) {
    GameObject* fx = Spawn("FX_Short");
    // At 60 frames a second, 0.5 s is 30 frames. Spawn used one, so this reaches frame 28, still
    // alive, and the next three reach frame 31.
    h.StepFrames(27);
    EXPECT_TRUE(pool().IsSpawned(fx));
    EXPECT_TRUE(fx->activeSelf());
    h.StepFrames(3);
    EXPECT_FALSE(pool().IsSpawned(fx));
    EXPECT_FALSE(fx->activeSelf());
    EXPECT_EQ(pool().availableCount("FX_Short"), 1);
    EXPECT_TRUE(Debug::CapturedLines().empty());
}

TEST_F(DespawnerTest, LifeTimeAboveTheSafetyTimeIsCutToItWithAnError) {
    GameObject* fx = Spawn("FX_TooLong");
    // The template asks for 12 s. The two runs bracket a limit of 10 s: still spawned after 9.9,
    // gone by 10.1.
    h.RunSeconds(9.9);
    EXPECT_TRUE(pool().IsSpawned(fx));
    EXPECT_FALSE(Debug::HasLine("SAFE QUIT"));
    h.RunSeconds(0.2);
    EXPECT_FALSE(pool().IsSpawned(fx));
    EXPECT_TRUE(Debug::HasLine("[Despawner] SAFE QUIT FX_TooLong"));
}

TEST_F(DespawnerTest, NoLifeTimeMeansTheDespawnerNeverReturnsIt) {
    GameObject* forever = Spawn("FX_Forever");
    GameObject* negative = Spawn("FX_Negative");
    h.RunSeconds(15);
    EXPECT_TRUE(pool().IsSpawned(forever));
    EXPECT_TRUE(pool().IsSpawned(negative));
    EXPECT_TRUE(Debug::CapturedLines().empty()) << "no safety quit either";

    forever->GetComponent<Despawner>()->Despawn();
    EXPECT_FALSE(pool().IsSpawned(forever)) << "an explicit Despawn still works";
}

TEST_F(DespawnerTest, AReusedObjectRunsItsTimerAgain) {
    GameObject* fx = Spawn("FX_Short");
    h.RunSeconds(0.6);
    ASSERT_FALSE(pool().IsSpawned(fx));

    ASSERT_EQ(Spawn("FX_Short"), fx) << "the pool hands the same object out again";
    h.StepFrames(27);
    EXPECT_TRUE(pool().IsSpawned(fx));
    h.StepFrames(3);
    EXPECT_FALSE(pool().IsSpawned(fx));
}

TEST_F(DespawnerTest, ATimerFromAnEarlierUseDoesNotCutTheNextUseShort) {
    GameObject* fx = Spawn("FX_Short");
    h.StepFrames(15);
    // The first use ends after 16 frames with its timer unfinished. By the next check the second
    // use is 21 frames old, while 37 have passed since the first spawn, so a leftover timer would
    // already have fired.
    pool().Despawn(fx); // the board took it back early
    ASSERT_EQ(Spawn("FX_Short"), fx);
    h.StepFrames(20); // past the first use's 0.5 s, not past the second's
    EXPECT_TRUE(pool().IsSpawned(fx));
    h.StepFrames(10);
    EXPECT_FALSE(pool().IsSpawned(fx));
}

TEST_F(DespawnerTest, ADespawnOfAnObjectAlreadyBackInThePoolDoesNothing) {
    GameObject* holder = GameObject::Create("Holder");
    GameObject* fx = Spawn("FX_Forever");
    auto* despawner = fx->GetComponent<Despawner>();
    despawner->Despawn();
    ASSERT_FALSE(pool().IsSpawned(fx));
    ASSERT_EQ(pool().availableCount("FX_Forever"), 1);

    // Something else holds the idle object now; a second removal must not pull it back.
    fx->SetParent(holder);
    despawner->Despawn();
    EXPECT_EQ(fx->parent(), holder);
    EXPECT_EQ(pool().availableCount("FX_Forever"), 1);
    // If the second Despawn had listed the object again, one would still be available after this
    // spawn and the count below would be 1.
    EXPECT_EQ(Spawn("FX_Forever"), fx) << "still handed out once, not twice";
    EXPECT_EQ(pool().availableCount("FX_Forever"), 0);
}

// Three ways to have no usable pool: an empty name, a name without a pool, and a real pool that
// did not spawn the object. The object must stay active in each.
TEST_F(DespawnerTest, WithoutAKnownPoolTheObjectStays) {
    GameObject* placed = GameObject::Create("FX_Placed");
    auto* despawner = placed->AddComponent<Despawner>();
    despawner->lifeTime = 0.1f; // no pool name
    h.RunSeconds(0.5);
    EXPECT_TRUE(placed->activeSelf());

    despawner->poolName = "NoSuchPool";
    despawner->Despawn();
    EXPECT_TRUE(placed->activeSelf());
    EXPECT_FALSE(PoolManager::HasPool("NoSuchPool")) << "asking must not make the pool";

    despawner->poolName = kPool; // a pool that never spawned this object
    despawner->Despawn();
    EXPECT_TRUE(placed->activeSelf());
    EXPECT_EQ(placed->parent(), nullptr);
}

} // namespace
