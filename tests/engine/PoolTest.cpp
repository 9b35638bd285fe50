/*
 * Checks how templates build object trees and how pools hand out, take back and reuse them. Block
 * writes its lifecycle calls to a shared log, which shows whether a spawn built a new object or
 * woke an idle one. Templates must be registered with the current engine before a pool can spawn
 * them, so PoolTest does this before each test. Raw pointers are used where an object is known to
 * live on, and Ref where a test needs to see that it has died.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Pool.h"
#include "engine/Renderers.h"
#include "engine/Templates.h"
#include "support/EngineHarness.h"

using namespace engine;
using testing_support::EngineHarness;

namespace {

// Shared by every Block in every test, and destroying objects also writes to it. Fixtures clear it
// at the start, and tests clear it again just before the calls they want to compare.
std::vector<std::string> PoolCalls;

class Block : public Component {
public:
    int colour = 0;         // set by the template builder
    int hits = 0;           // changed in play; not reset on reuse
    Ref<SpriteRenderer> icon;
    int colourAtAwake = -1;
    bool iconAtAwake = false;
    bool despawnOnDestroy = false;

protected:
    // Copies what the builder had set by this moment. Looking at the fields after Instantiate
    // could not tell whether they were filled before or after Awake.
    void Awake() override {
        colourAtAwake = colour;
        iconAtAwake = static_cast<bool>(icon);
        PoolCalls.push_back("Awake");
    }
    void OnEnable() override { PoolCalls.push_back("OnEnable"); }
    void OnDisable() override { PoolCalls.push_back("OnDisable"); }
    void OnDestroy() override {
        PoolCalls.push_back("OnDestroy");
        // Tries to hand an object back to its pool while it is being destroyed. The pool name must
        // match the one PoolTest uses.
        if (despawnOnDestroy) PoolManager::Pools("Blocks").Despawn(gameObject());
    }
};

void RegisterBlock() {
    Templates::Register("Block", [](GameObject& root) {
        auto* block = root.AddComponent<Block>();
        block->colour = 3;
        // The icon is created after the Block was added, so waking components as they are added
        // would find the reference empty. Awake has to wait until the builder is done.
        block->icon = GameObject::Create("Icon", &root)->AddComponent<SpriteRenderer>();
        block->icon->sprite = "block_red";
    });
}

class TemplatesTest : public ::testing::Test {
protected:
    void SetUp() override { PoolCalls.clear(); }
    EngineHarness h;
};

TEST_F(TemplatesTest, BuilderWiresFieldsBeforeAwake) {
    RegisterBlock();
    ASSERT_TRUE(Templates::Has("Block"));
    GameObject* board = GameObject::Create("Board");
    GameObject* b = Templates::Instantiate("Block", board);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->name(), "Block");
    EXPECT_EQ(b->parent(), board);
    auto* block = b->GetComponent<Block>();
    EXPECT_EQ(block->colourAtAwake, 3);
    EXPECT_TRUE(block->iconAtAwake);
    EXPECT_EQ(PoolCalls, (std::vector<std::string>{"Awake", "OnEnable"}));
    // The reference points into this instance's own tree, to the child the builder made for it.
    EXPECT_EQ(block->icon->gameObject(), b->FindChild("Icon"));
}

TEST_F(TemplatesTest, UnknownOrFailingTemplateGivesNullAndALogLine) {
    EXPECT_FALSE(Templates::Has("Nope"));
    EXPECT_EQ(Templates::Instantiate("Nope"), nullptr);
    EXPECT_TRUE(Debug::HasLine("Nope"));

    Templates::Register("Broken", [](GameObject& root) {
        // Added before the throw so that there is a partly built tree to get rid of, with a
        // component that would log if it woke.
        root.AddComponent<Block>();
        throw std::runtime_error("missing sprite");
    });
    EXPECT_EQ(Templates::Instantiate("Broken"), nullptr);
    EXPECT_TRUE(Debug::HasLine("missing sprite"));
    EXPECT_TRUE(PoolCalls.empty()) << "a half-built tree never wakes";
    // Destroyed objects go at the end of a frame, so one is stepped before looking for a leftover.
    h.StepFrame();
    EXPECT_EQ(GameObject::Find("Broken"), nullptr);
}

TEST_F(TemplatesTest, RegistryBelongsToTheEngine) {
    RegisterBlock();
    {
        // The newer harness becomes the current engine, with an empty registry. When it goes out
        // of scope the first one is current again, with its template intact.
        EngineHarness other;
        EXPECT_FALSE(Templates::Has("Block"));
    }
    EXPECT_TRUE(Templates::Has("Block"));
}

class PoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        PoolCalls.clear();
        RegisterBlock();
    }
    // Looks the pool up on each call, so after a scene change it gives the new scene's pool and
    // not a reference to the old one.
    Pool& pool() { return PoolManager::Pools("Blocks"); }
    EngineHarness h;
};

TEST_F(PoolTest, DespawnedInstanceIsReusedWithItsFieldsAndWokenAgain) {
    GameObject* board = GameObject::Create("Board");
    GameObject* b = pool().Spawn("Block", board);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->activeInHierarchy());
    EXPECT_EQ(b->parent(), board);
    EXPECT_TRUE(pool().IsSpawned(b));
    // These two changes mark the instance. Finding them after the next spawn shows that a pool
    // does not reset anything, so users of a spawned object must set what they depend on.
    b->GetComponent<Block>()->hits = 2;
    b->transform().localPosition = {4.f, 5.f, 0.f};

    PoolCalls.clear();
    EXPECT_TRUE(pool().Despawn(b));
    EXPECT_FALSE(b->activeSelf());
    EXPECT_EQ(b->parent(), pool().root());
    EXPECT_FALSE(pool().IsSpawned(b));
    EXPECT_EQ(pool().spawnedCount(), 0);
    EXPECT_EQ(pool().availableCount("Block"), 1);

    GameObject* again = pool().Spawn("Block", board);
    EXPECT_EQ(again, b);
    EXPECT_EQ(again->parent(), board);
    EXPECT_EQ(again->GetComponent<Block>()->hits, 2) << "no reset on reuse";
    EXPECT_FLOAT_EQ(again->transform().localPosition.x, 4.f);
    // One disable and one enable, with no second Awake: setup done in Awake happens once per
    // instance, not once per spawn.
    EXPECT_EQ(PoolCalls, (std::vector<std::string>{"OnDisable", "OnEnable"}));
    EXPECT_EQ(pool().availableCount(), 0);

    // With nothing idle, a new one is built; without a parent it sits under the pool root.
    GameObject* second = pool().Spawn("Block");
    EXPECT_NE(second, b);
    EXPECT_EQ(second->parent(), pool().root());
    EXPECT_EQ(pool().spawnedCount(), 2);
}

TEST_F(PoolTest, PrewarmedInstancesWakeAtOnceAndSpawnWithoutABuild) {
    pool().Prewarm("Block", 2);
    // Each instance is fully woken and then switched off before the next is built, so the cost of
    // Awake is paid here and not at the first spawn.
    EXPECT_EQ(PoolCalls, (std::vector<std::string>{"Awake", "OnEnable", "OnDisable", "Awake", "OnEnable", "OnDisable"}));
    EXPECT_EQ(pool().availableCount("Block"), 2);
    EXPECT_EQ(pool().spawnedCount(), 0);
    // The number is a target for idle instances, not an amount to add: 2 are already waiting, so
    // none is built. The unknown template adds none either.
    pool().Prewarm("Block", 2);
    pool().Prewarm("NoSuchTemplate", 2);
    EXPECT_EQ(pool().availableCount(), 2) << "what waits counts";

    PoolCalls.clear();
    GameObject* a = pool().Spawn("Block");
    GameObject* b = pool().Spawn("Block");
    EXPECT_NE(a, b);
    EXPECT_EQ(PoolCalls, (std::vector<std::string>{"OnEnable", "OnEnable"})) << "nothing built in the spawn";
    EXPECT_EQ(a->GetComponent<Block>()->colourAtAwake, 3);
    EXPECT_EQ(pool().availableCount("Block"), 0);
}

TEST_F(PoolTest, OldestDespawnedIsReusedFirst) {
    GameObject* a = pool().Spawn("Block");
    GameObject* b = pool().Spawn("Block");
    pool().Despawn(a);
    pool().Despawn(b);
    // Idle instances are handed out in the order they came back, so a, despawned first, is also
    // the first to return.
    EXPECT_EQ(pool().Spawn("Block"), a);
    EXPECT_EQ(pool().Spawn("Block"), b);
}

TEST_F(PoolTest, DespawnOfWhatIsNotSpawnedIsANoOp) {
    GameObject* b = pool().Spawn("Block");
    ASSERT_TRUE(pool().Despawn(b));
    PoolCalls.clear();
    // The object is idle already. Queuing it again would let two later spawns receive the same
    // instance.
    EXPECT_FALSE(pool().Despawn(b)) << "twice";
    EXPECT_TRUE(PoolCalls.empty());
    EXPECT_EQ(pool().availableCount(), 1) << "not queued twice";

    GameObject* stranger = GameObject::Create("Stranger");
    EXPECT_FALSE(pool().Despawn(stranger));
    EXPECT_TRUE(stranger->activeSelf());
    EXPECT_EQ(stranger->parent(), nullptr);
    EXPECT_FALSE(pool().Despawn(nullptr));
    EXPECT_FALSE(pool().IsSpawned(stranger));

    // Another pool did not spawn it either.
    GameObject* c = pool().Spawn("Block");
    // Each pool takes back only what it spawned itself, even when the template is the same.
    EXPECT_FALSE(PoolManager::Pools("Effects").Despawn(c));
    EXPECT_TRUE(pool().IsSpawned(c));
}

TEST_F(PoolTest, UnknownTemplateSpawnsNothing) {
    EXPECT_EQ(pool().Spawn("Ghost"), nullptr);
    EXPECT_TRUE(Debug::HasLine("Ghost"));
    EXPECT_EQ(pool().spawnedCount(), 0);
}

TEST_F(PoolTest, DespawnUnderANewParent) {
    GameObject* b = pool().Spawn("Block");
    GameObject* shelf = GameObject::Create("Shelf");
    EXPECT_TRUE(pool().Despawn(b, shelf));
    EXPECT_EQ(b->parent(), shelf);
    EXPECT_FALSE(b->activeSelf());
    EXPECT_EQ(pool().Spawn("Block"), b) << "still the pool's to reuse";

    // If the new parent dies while the object waits there, the pool forgets it.
    pool().Despawn(b, shelf);
    // The idle block goes down with its parent. The pool must drop its entry, or the next spawn
    // would hand out a destroyed object instead of building a fresh one.
    Destroy(shelf);
    h.StepFrame();
    EXPECT_EQ(pool().availableCount(), 0);
    GameObject* fresh = pool().Spawn("Block");
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->activeInHierarchy());
}

TEST_F(PoolTest, ObjectsDestroyedWhileSpawnedLeaveTheBooks) {
    // A Ref turns empty once its object is gone, so it can still be tested after the frame in
    // which a raw pointer would be left dangling.
    Ref<GameObject> b = pool().Spawn("Block");
    Destroy(b.get());
    EXPECT_FALSE(pool().Despawn(b.get())) << "on its way out: not taken back";
    h.StepFrame();
    EXPECT_FALSE(b);
    EXPECT_EQ(pool().spawnedCount(), 0);
    EXPECT_EQ(pool().availableCount(), 0);
    EXPECT_NE(pool().Spawn("Block"), nullptr);
}

TEST_F(PoolTest, DelayedDespawnRunsOnGameTimeUnlessRespawnedMeanwhile) {
    GameObject* b = pool().Spawn("Block");
    // True means the despawn was scheduled. The block counts as spawned until 0.5 s have passed:
    // still so after 0.4 s, no longer after 0.6 s.
    EXPECT_TRUE(pool().Despawn(b, 0.5f));
    h.RunSeconds(0.4);
    EXPECT_TRUE(pool().IsSpawned(b));
    h.RunSeconds(0.2);
    EXPECT_FALSE(pool().IsSpawned(b));

    // Despawned and spawned again before the delay: the new use is left alone.
    GameObject* c = pool().Spawn("Block");
    ASSERT_EQ(c, b);
    // This delay belongs to the current use of the block. The immediate despawn and new spawn
    // below begin another use, which the old delay must not end when it runs out.
    pool().Despawn(c, 0.5f);
    pool().Despawn(c);
    EXPECT_EQ(pool().Spawn("Block"), c);
    h.RunSeconds(1.0);
    EXPECT_TRUE(pool().IsSpawned(c));
}

TEST_F(PoolTest, DespawnAllTakesEverythingBack) {
    // Each block sits under a parent of its own, so the child count below also shows that all
    // three were moved back to the pool root.
    for (int i = 0; i < 3; ++i) pool().Spawn("Block", GameObject::Create("Cell"));
    pool().DespawnAll();
    EXPECT_EQ(pool().spawnedCount(), 0);
    EXPECT_EQ(pool().availableCount(), 3);
    EXPECT_EQ(pool().root()->childCount(), 3);
}

TEST_F(PoolTest, SceneChangeEndsScenePoolsButNotPersistentOnes) {
    // Loaded before the pool is first used, so that the pool belongs to a scene that can end.
    h.LoadScene("Game", [](Scene&) {});
    Ref<GameObject> sceneRoot = pool().root();
    Ref<GameObject> spawned = pool().Spawn("Block");
    Ref<GameObject> idle = pool().Spawn("Block");
    pool().Despawn(idle.get());

    // This reference is used again after the scene change, which is possible because a persistent
    // pool and its idle objects outlive the scene.
    Pool& keep = PoolManager::Pools("Effects", PoolOptions{.persistent = true});
    Ref<GameObject> kept = keep.Spawn("Block");
    keep.Despawn(kept.get());

    h.LoadScene("Lobby", [](Scene&) {});
    EXPECT_FALSE(sceneRoot);
    EXPECT_FALSE(spawned);
    EXPECT_FALSE(idle);
    EXPECT_TRUE(kept);

    // The scene pool starts afresh in the new scene; the persistent one reuses.
    EXPECT_EQ(pool().spawnedCount(), 0);
    EXPECT_EQ(pool().availableCount(), 0);
    GameObject* b = pool().Spawn("Block");
    ASSERT_NE(b, nullptr);
    EXPECT_NE(pool().root(), nullptr);
    EXPECT_EQ(keep.Spawn("Block"), kept.get());
}

TEST_F(PoolTest, DespawnFromATeardownHookIsIgnored) {
    h.LoadScene("Game", [](Scene&) {});
    pool().root(); // made before the board, so it is still there while the board goes
    GameObject* board = GameObject::Create("Board");
    // Each block will ask to be despawned from its own OnDestroy, while the board above it is
    // being taken down.
    for (int i = 0; i < 3; ++i) pool().Spawn("Block", board)->GetComponent<Block>()->despawnOnDestroy = true;
    PoolCalls.clear();
    h.LoadScene("Lobby", [](Scene&) {}); // must not move objects that are being torn down
    // Exactly three calls: every block is destroyed once, and none is rescued into the pool or
    // torn down twice.
    EXPECT_EQ(std::count(PoolCalls.begin(), PoolCalls.end(), "OnDestroy"), 3);
    EXPECT_EQ(pool().spawnedCount(), 0);
}

} // namespace
