// Draw-order helpers: the sorting group's walk, the named-order takers and the mesh overrider.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "board/GVSortingGroup.h"
#include "core/Singleton.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "session/BaseOrder.h"
#include "session/MeshRendererSortingOrderOverrider.h"
#include "session/OrderInLayerManager.h"
#include "support/EngineHarness.h"

namespace {

using engine::GameObject;

// The takers find their order through the OrderInLayerManager singleton, so its list and
// subscribers would leak from one test into the next. Resetting the singletons on both sides of a
// test keeps the subscriber counts exact.
class RenderOrderTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSingletonsForTest(); }
    void TearDown() override { ResetSingletonsForTest(); }

    // A taker wakes on its first activation, so the object starts inactive while it is wired.
    template <class Order, class Target>
    Order* AddTaker(const char* key, bool withTarget) {
        // The steps below depend on their order: key and target are set while the object is
        // inactive, and the activation then makes the taker look up its key and subscribe. Wired
        // after activation, it would wake with an empty key and no target.
        GameObject* object = GameObject::Create("Taker");
        object->SetActive(false);
        auto* taker = object->AddComponent<Order>();
        taker->key = key;
        // Without this the target stays unset, which is the case of a taker that has nothing to
        // order.
        if (withTarget) taker->target = object->AddComponent<Target>();
        object->SetActive(true);
        return taker;
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the engine is there
    // for both singleton resets.
    testing_support::EngineHarness h;
};

// The tree covers three renderer kinds, two depths and an inactive branch, with one renderer on
// the group's own object as the exception.
TEST_F(RenderOrderTest, ApplyGivesEveryDescendantRendererTheLayerAndOrderButNotTheGroupsOwnObject) {
    GameObject* root = GameObject::Create("Block");
    auto* own = root->AddComponent<engine::SpriteRenderer>();
    auto* group = root->AddComponent<GVSortingGroup>();
    GameObject* part = GameObject::Create("Part", root);
    auto* partSprite = part->AddComponent<engine::SpriteRenderer>();
    auto* partParticles = part->AddComponent<engine::ParticleSystem>();
    auto* deepMesh = GameObject::Create("Deep", part)->AddComponent<engine::MeshRenderer>();
    GameObject* hidden = GameObject::Create("Hidden", root);
    // The walk must reach inactive objects as well, or a part shown later would appear with the
    // default layer and order.
    hidden->SetActive(false);
    auto* hiddenSprite = hidden->AddComponent<engine::SpriteRenderer>();

    group->orderInLayer = 57;
    group->SetSortingLayer("Block");
    group->Apply();

    // The root's sprite keeps its defaults of 0 and "Default", which shows that the walk starts at
    // the children.
    EXPECT_EQ(own->sortingOrder, 0);
    EXPECT_EQ(own->sortingLayerName, "Default");
    // The pairs copy the values when the list is built, so it has to come after Apply.
    for (auto [layer, order] : {std::pair{partSprite->sortingLayerName, partSprite->sortingOrder},
                                {partParticles->sortingLayerName, partParticles->sortingOrder},
                                {deepMesh->sortingLayerName, deepMesh->sortingOrder},
                                {hiddenSprite->sortingLayerName, hiddenSprite->sortingOrder}}) {
        EXPECT_EQ(layer, "Block");
        EXPECT_EQ(order, 57);
    }

    // The same walk from another object, as the popcorn block runs it on its own parts.
    GameObject* other = GameObject::Create("Popcorn");
    auto* otherPart = GameObject::Create("Kernel", other)->AddComponent<engine::SpriteRenderer>();
    group->orderInLayer = 3;
    // FindChild walks below whichever transform it is given and uses the group's current order,
    // here 3. The group's own parts still show 57 afterwards, because changing orderInLayer alone
    // pushes nothing to them.
    group->FindChild(other->transform());
    EXPECT_EQ(otherPart->sortingOrder, 3);
    EXPECT_EQ(partSprite->sortingOrder, 57);
}

TEST_F(RenderOrderTest, TakersReadTheFirstSlotOfTheirKeyAndAMissingKeyGivesMinusOne) {
    // The list is filled before any taker exists, since they read it on waking. "board" appears
    // twice on purpose: the first entry, 10, must win over 99.
    OrderInLayerManager::Instance()->data.listOrders = {{"board", 10}, {"popup", 30}, {"board", 99}};

    auto* canvas = AddTaker<CanvasOrder, engine::Canvas>("popup", true);
    auto* sprite = AddTaker<SpriteRendererOrder, engine::SpriteRenderer>("board", true);
    auto* mesh = AddTaker<MeshRendererOrder, engine::MeshRenderer>("Board", true); // keys match exactly

    EXPECT_EQ(canvas->target->sortingOrder, 30);
    EXPECT_EQ(sprite->target->sortingOrder, 10);
    // "Board" differs from "board" only in case and finds no entry. The resulting -1 is stored and
    // also written to the target, so a missing key does change the renderer.
    EXPECT_EQ(mesh->order, -1);
    EXPECT_EQ(mesh->target->sortingOrder, -1);
}

TEST_F(RenderOrderTest, AnEmptyKeyOrAMissingTargetNeitherSubscribesNorChangesAnything) {
    OrderInLayerManager* manager = OrderInLayerManager::Instance();
    // The list has an entry for the empty key, so a taker that looked it up would get 5. Staying
    // at 0 shows that the lookup was skipped.
    manager->data.listOrders = {{"", 5}, {"board", 10}};

    auto* unnamed = AddTaker<SpriteRendererOrder, engine::SpriteRenderer>("", true);
    auto* aimless = AddTaker<MeshRendererOrder, engine::MeshRenderer>("board", false);
    EXPECT_EQ(manager->OnChangeSubscribes.Count(), 0u);

    // Both updates match a taker's key, the empty one included, yet neither has a subscriber to
    // reach.
    manager->UpdateLayer({"", 8});
    manager->UpdateLayer({"board", 12});
    EXPECT_EQ(unnamed->target->sortingOrder, 0);
    EXPECT_EQ(unnamed->order, 0);
    EXPECT_EQ(aimless->order, 0);
}

TEST_F(RenderOrderTest, AnUpdateReachesEverySubscriberOfItsKeyUntilTheyAreDestroyed) {
    OrderInLayerManager* manager = OrderInLayerManager::Instance();
    manager->data.listOrders = {{"board", 10}, {"board", 20}, {"popup", 30}};
    auto* sprite = AddTaker<SpriteRendererOrder, engine::SpriteRenderer>("board", true);
    auto* mesh = AddTaker<MeshRendererOrder, engine::MeshRenderer>("board", true);
    auto* canvas = AddTaker<CanvasOrder, engine::Canvas>("popup", true);
    ASSERT_EQ(manager->OnChangeSubscribes.Count(), 3u);

    // Both takers of "board" move from 10 to 42, while the one on "popup" keeps its 30.
    manager->UpdateLayer({"board", 42});
    EXPECT_EQ(sprite->target->sortingOrder, 42);
    EXPECT_EQ(mesh->target->sortingOrder, 42);
    EXPECT_EQ(mesh->order, 42);
    EXPECT_EQ(canvas->target->sortingOrder, 30);
    EXPECT_EQ(manager->GetOrderInLayer("board"), 10) << "an update is announced, not stored";

    engine::Destroy(mesh->gameObject());
    // A frame runs after Destroy and before the count is read, so that the removal can complete.
    // The subscribers then drop from 3 to 2, leaving no call into the destroyed taker.
    h.StepFrame();
    EXPECT_EQ(manager->OnChangeSubscribes.Count(), 2u);
}

TEST_F(RenderOrderTest, TheOverriderHoldsItsMeshAtItsLayerAndOrderEveryFrame) {
    GameObject* object = GameObject::Create("Spine");
    auto* mesh = object->AddComponent<engine::MeshRenderer>();
    auto* overrider = object->AddComponent<MeshRendererSortingOrderOverrider>();
    overrider->targetMeshRenderer = mesh;
    // The order is set before the layer name to show that the order alone does not make the
    // overrider act on the layer.
    overrider->orderInLayer = 7;

    h.StepFrame();
    EXPECT_EQ(mesh->sortingLayerName, "Default") << "no layer name: nothing is forced";

    overrider->layerName = "Effect";
    h.StepFrame();
    EXPECT_EQ(mesh->sortingLayerName, "Effect");
    EXPECT_EQ(mesh->sortingOrder, 7);

    // Stands in for other code that writes to the renderer between frames. The next frame puts
    // back "Effect" and 7, so a lasting change has to be made on the overrider, not on the mesh.
    mesh->sortingLayerName = "UI";
    mesh->sortingOrder = 100;
    h.StepFrame();
    EXPECT_EQ(mesh->sortingLayerName, "Effect");
    EXPECT_EQ(mesh->sortingOrder, 7);
}

} // namespace
