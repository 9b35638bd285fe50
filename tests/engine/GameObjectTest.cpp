/*
 * Checks how game objects and components live through the frame loop: the order of their hooks,
 * when a destroy takes effect, look-ups, scene changes, transforms and quitting. The test
 * components append their tag and the hook's name to one shared list, and the tests step frames by
 * hand through an engine harness and compare that list with the expected sequence. The fixture
 * clears the list before each test, and some tests clear it again midway so that only later hooks
 * count. Much depends on when a thing is checked: switching an object on or off calls its hooks at
 * once, while Start, destruction and scene loads wait for a frame to be stepped.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "support/EngineHarness.h"

using namespace engine;
using testing_support::EngineHarness;

namespace {

// Filled in call order by components on different objects, so it shows their order relative to
// each other. At namespace scope the hooks reach it without a pointer to the fixture.
std::vector<std::string> hookCalls;

class Probe : public Component {
public:
    // Read when a hook runs. On an active object Awake and OnEnable run inside AddComponent, so
    // they record the default "p" even if the tag is changed on the next line.
    std::string tag = "p";
    bool destroySelfInUpdate = false;
    int updates = 0;

protected:
    void Awake() override { hookCalls.push_back(tag + ".Awake"); }
    void OnEnable() override { hookCalls.push_back(tag + ".OnEnable"); }
    void Start() override { hookCalls.push_back(tag + ".Start"); }
    // Update only counts, so stepping frames adds nothing to hookCalls. The object lives until the
    // frame ends, which keeps gameObject() valid for the second Destroy.
    void Update() override {
        ++updates;
        if (destroySelfInUpdate) {
            Destroy(gameObject());
            Destroy(gameObject()); // twice is harmless
        }
    }
    void OnDisable() override { hookCalls.push_back(tag + ".OnDisable"); }
    void OnDestroy() override { hookCalls.push_back(tag + ".OnDestroy"); }
};

class Manager : public Component {
public:
    int order = 0;
    std::string tag;
    // Lower numbers quit first, so a manager that others still need while quitting takes a higher
    // one.
    int QuitOrder() const override { return order; }

protected:
    void OnApplicationQuit() override { hookCalls.push_back(tag + ".Quit"); }
};

class GameObjectTest : public ::testing::Test {
protected:
    void SetUp() override { hookCalls.clear(); }
    EngineHarness h;
};

// No test adds a bare Shape, so a look-up for it can succeed only through a subclass.
class Shape : public Component {};
class Square final : public Shape {};
class GameObjectListener {
public:
    virtual ~GameObjectListener() = default;
    virtual int Heard() const = 0;
};
// The interface comes first, so the component part sits past it and a pointer left unadjusted shows.
class Speaker : public GameObjectListener, public Shape {
public:
    int Heard() const override { return 7; }
};
// Is neither a Shape nor a listener. It is added first to A, so the look-ups for those types have
// to pass over it.
class Plain : public Component {};

TEST(GameObjectComponents, LookUpsFindSubclassesAndInterfacesWhateverWasAskedBefore) {
    EngineHarness h;
    GameObject* a = GameObject::Create("A");
    Plain* plain = a->AddComponent<Plain>();
    Square* square = a->AddComponent<Square>();
    Speaker* speaker = a->AddComponent<Speaker>();
    for (int pass = 0; pass < 2; ++pass) { // the second pass reads what the first learnt
        EXPECT_EQ(a->GetComponent<Plain>(), plain) << pass;
        // Two components are Shapes. The single look-up gives the one added first, and
        // GetComponents gives both in the order they were added.
        EXPECT_EQ(a->GetComponent<Shape>(), square) << pass;
        EXPECT_EQ(a->GetComponent<Speaker>(), speaker) << pass;
        EXPECT_EQ(a->GetComponents<Shape>(), (std::vector<Shape*>{square, speaker})) << pass;
        ASSERT_NE(a->GetComponent<GameObjectListener>(), nullptr) << pass;
        EXPECT_EQ(a->GetComponent<GameObjectListener>()->Heard(), 7) << pass;
    }
    GameObject* b = GameObject::Create("B");
    b->AddComponent<Plain>();
    // B holds only a Plain, so what the look-ups on A have learnt about Shape must not turn into a
    // match here.
    EXPECT_EQ(b->GetComponent<Shape>(), nullptr);
    // This destroys the component and leaves its object alone. Once the frame has ended, the next
    // Shape in line, the speaker, becomes the answer.
    Destroy(square);
    h.StepFrame();
    EXPECT_EQ(a->GetComponent<Shape>(), speaker);
}

TEST_F(GameObjectTest, LifecycleHooksRunInOrder) {
    GameObject* o = GameObject::Create("A");
    auto* p = o->AddComponent<Probe>();
    // The object is active, so both hooks have run before AddComponent returns; Start waits for
    // the frame.
    EXPECT_EQ(hookCalls, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    h.StepFrame();
    EXPECT_EQ(hookCalls.back(), "p.Start");
    // The frame that runs Start also runs the first Update.
    EXPECT_EQ(p->updates, 1);

    hookCalls.clear();
    // Switching off and on takes effect at once, without a frame, and brings neither a second
    // Awake nor a second Start.
    o->SetActive(false);
    o->SetActive(true);
    EXPECT_EQ(hookCalls, (std::vector<std::string>{"p.OnDisable", "p.OnEnable"}));

    hookCalls.clear();
    Destroy(o);
    EXPECT_TRUE(hookCalls.empty()) << "destroy waits for the end of the frame";
    h.StepFrame();
    EXPECT_EQ(hookCalls, (std::vector<std::string>{"p.OnDisable", "p.OnDestroy"}));
}

// Start runs once, before the first Update, in creation order, whatever order the
// components were enabled in; what a Start sets going is met in the same pass when it
// was created later, else in the frame's second pass before Update.
class Starter : public Component {
public:
    std::string tag;
    // May be left empty. It runs after this component's Start has been recorded, so whatever it
    // sets going is listed later.
    std::function<void()> onStart;
    int updates = 0;

protected:
    void Start() override {
        hookCalls.push_back(tag + ".Start");
        if (onStart) onStart();
    }
    void Update() override { ++updates; }
};

// With active false the object is switched off before the component is added, so the component is
// not enabled yet, though its place in creation order is already fixed.
Starter* AddStarter(const std::string& tag, bool active = true) {
    GameObject* o = GameObject::Create(tag);
    o->SetActive(active);
    auto* s = o->AddComponent<Starter>();
    s->tag = tag;
    return s;
}

std::vector<std::string> Starts() {
    std::vector<std::string> out;
    for (const auto& c : hookCalls)
        if (c.ends_with(".Start")) out.push_back(c);
    return out;
}

// The components end up enabled in the order b, c, a, but were created as a, b, c, and Start
// follows the latter.
TEST_F(GameObjectTest, StartFollowsCreationOrderNotEnableOrder) {
    Starter* a = AddStarter("a", false);
    Starter* b = AddStarter("b");
    Starter* c = AddStarter("c");
    c->setEnabled(false);
    c->setEnabled(true);
    a->gameObject()->SetActive(true); // enabled last, created first
    h.StepFrame();
    EXPECT_EQ(Starts(), (std::vector<std::string>{"a.Start", "b.Start", "c.Start"}));
    // One Update for each of the three, in the same frame as their Start.
    EXPECT_EQ(a->updates + b->updates + c->updates, 3);
    a->gameObject()->SetActive(false);
    a->gameObject()->SetActive(true);
    h.StepFrame();
    EXPECT_EQ(Starts().size(), 3u) << "Start runs once in a component's life";
}

TEST_F(GameObjectTest, WhatAStartSetsGoingStartsInTheSameFrame) {
    // Created first but disabled. When first's Start enables it, the pass has already gone by its
    // place, so it starts after later, which was created during the pass and lies ahead. Both
    // still get their Update in this frame.
    Starter* early = AddStarter("early");
    early->setEnabled(false);
    Starter* later = nullptr;
    Starter* first = AddStarter("first");
    first->onStart = [&] {
        later = AddStarter("later");   // created now: met further on in this pass
        early->setEnabled(true);       // behind the pass: met by the frame's second pass
    };
    h.StepFrame();
    EXPECT_EQ(Starts(), (std::vector<std::string>{"first.Start", "later.Start", "early.Start"}));
    EXPECT_EQ(early->updates, 1);
    EXPECT_EQ(later->updates, 1);
}

TEST_F(GameObjectTest, NoStartWhileOffOrOnceDestroyed) {
    Starter* off = AddStarter("off");
    off->setEnabled(false);
    Starter* hidden = AddStarter("hidden");
    hidden->gameObject()->SetActive(false);
    Starter* going = AddStarter("going");
    Destroy(going->gameObject()); // its object goes at the frame's end: it still starts, as it updates
    Starter* dropped = AddStarter("dropped");
    // Destroys the component itself and not its object; unlike going, it does not start any more.
    Destroy(dropped);
    Starter* toggled = AddStarter("toggled");
    toggled->setEnabled(false);
    toggled->setEnabled(true);
    toggled->gameObject()->SetActive(false);
    toggled->gameObject()->SetActive(true);
    // Two frames, so that a late or repeated Start would show as well. The off and hidden ones
    // stay silent, and toggled starts once however often it was switched.
    h.StepFrames(2);
    EXPECT_EQ(Starts(), (std::vector<std::string>{"going.Start", "toggled.Start"}));
    hookCalls.clear();

    // A destroy requested by another component's Start, before this one's turn.
    Starter* victim = AddStarter("victim");
    Starter* killer = AddStarter("killer");
    Starter* third = AddStarter("third");
    // third was created after killer, so its turn has not come when this runs, and the destroy
    // keeps it from starting.
    killer->onStart = [&] { Destroy(third); };
    // victim is only switched off, so its Start is put off and not lost.
    victim->gameObject()->SetActive(false);
    h.StepFrame();
    hidden->gameObject()->SetActive(true);
    off->setEnabled(true);
    victim->gameObject()->SetActive(true);
    h.StepFrame();
    // The first frame gives only killer.Start. In the second the others start in creation order
    // (off, hidden, victim), although hidden was switched on before off.
    EXPECT_EQ(Starts(), (std::vector<std::string>{"killer.Start", "off.Start", "hidden.Start", "victim.Start"}));
}

TEST_F(GameObjectTest, InactiveObjectWakesOnFirstActivationOnly) {
    GameObject* o = GameObject::Create("A");
    // Switched off before the component is added, so Awake is held back. Stepping a frame does not
    // bring it on; the first activation does, and the later switching gives only OnDisable and
    // OnEnable.
    o->SetActive(false);
    o->AddComponent<Probe>();
    h.StepFrame();
    EXPECT_TRUE(hookCalls.empty());
    o->SetActive(true);
    o->SetActive(false);
    o->SetActive(true);
    EXPECT_EQ(hookCalls, (std::vector<std::string>{"p.Awake", "p.OnEnable", "p.OnDisable", "p.OnEnable"}));
}

TEST_F(GameObjectTest, HandleReadsEmptyAfterDestroyIncludingChildren) {
    GameObject* parent = GameObject::Create("Parent");
    GameObject* child = GameObject::Create("Child", parent);
    Ref<GameObject> parentRef = parent;
    Ref<Probe> childProbe = child->AddComponent<Probe>();
    // Only the parent is destroyed, but the child and its component go with it, and the handles
    // then read as empty instead of dangling.
    Destroy(parent);
    EXPECT_TRUE(parentRef) << "still there until the frame ends";
    h.StepFrame();
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childProbe);
    EXPECT_EQ(childProbe.get(), nullptr);
}

TEST_F(GameObjectTest, ComponentDestroyingItsObjectInsideUpdateIsSafe) {
    GameObject* o = GameObject::Create("Self");
    auto* p = o->AddComponent<Probe>();
    p->destroySelfInUpdate = true;
    Ref<Probe> ref = p;
    GameObject* other = GameObject::Create("Other");
    auto* q = other->AddComponent<Probe>();
    // Self goes at the end of the first frame, so p must not be used from here on and only ref is
    // asked. Other gets its Update in all three frames, including the one in which its neighbour
    // destroyed itself.
    h.StepFrames(3);
    EXPECT_FALSE(ref);
    EXPECT_EQ(q->updates, 3);
    EXPECT_EQ(h.Find("Self"), nullptr);
}

TEST_F(GameObjectTest, DestroyingAChildAndItsParentInOneFrameIsSafe) {
    GameObject* parent = GameObject::Create("Parent");
    GameObject* child = GameObject::Create("Child", parent);
    child->AddComponent<Probe>()->tag = "c";
    Destroy(parent);
    Destroy(child);
    h.StepFrame();
    // The child is due to go twice, with its parent and by its own request, yet OnDestroy may run
    // only once.
    EXPECT_EQ(std::count(hookCalls.begin(), hookCalls.end(), "c.OnDestroy"), 1);
}

// Each frame hook walks the components that override it, in creation order whatever order
// they were enabled in; one switched on during the walk runs in this frame only when it
// comes later in that order, one switched off is passed over.
class Walker : public Component {
public:
    std::string tag;
    std::function<void()> onUpdate;

protected:
    void Update() override {
        hookCalls.push_back(tag + ".Update");
        // exchange empties onUpdate before the call, so the action runs in one frame only. The
        // function being called is a temporary, so it could even set a new onUpdate without
        // destroying itself.
        if (onUpdate) std::exchange(onUpdate, nullptr)();
    }
    void LateUpdate() override { hookCalls.push_back(tag + ".Late"); }
};

class NoFrameHooks : public Component {};
// The override is private here and public in PublicLateUpdate; FrameHooksOf has to find it
// whatever the access, and also when it is inherited, as in InheritedUpdates.
class PrivateUpdate : public Component {
    void Update() override {}
};
class PublicLateUpdate : public Component {
public:
    void LateUpdate() override {}
};
class InheritedUpdates : public Walker {};
// Since each hook walks only the components that override it, a missed override would mean a hook
// that is not called. These checks stop the build in that case.
static_assert(Component::FrameHooksOf<NoFrameHooks>() == Component::kNoFrameHook);
static_assert(Component::FrameHooksOf<PrivateUpdate>() == Component::kUpdate);
static_assert(Component::FrameHooksOf<PublicLateUpdate>() == Component::kLateUpdate);
static_assert(Component::FrameHooksOf<InheritedUpdates>() == (Component::kUpdate | Component::kLateUpdate));

// Returns the calls of exactly one frame, as a copy that the next clear does not touch.
std::vector<std::string> Walk(EngineHarness& h) {
    hookCalls.clear();
    h.StepFrame();
    return hookCalls;
}

TEST_F(GameObjectTest, FrameHooksWalkInCreationOrderWhateverTheEnableOrder) {
    std::vector<Walker*> w;
    for (const char* tag : {"a", "b", "c", "d"}) {
        w.push_back(GameObject::Create(tag)->AddComponent<Walker>());
        w.back()->tag = tag;
    }
    h.StepFrame();
    // a and d are switched off as components and c through its object; either way takes them out
    // of the walk.
    w[0]->setEnabled(false);
    w[2]->gameObject()->SetActive(false);
    w[3]->setEnabled(false);
    EXPECT_EQ(Walk(h), (std::vector<std::string>{"b.Update", "b.Late"}));
    w[2]->gameObject()->SetActive(true);
    w[0]->setEnabled(true);
    // All Updates of a frame come before its first LateUpdate.
    EXPECT_EQ(Walk(h), (std::vector<std::string>{"a.Update", "b.Update", "c.Update", "a.Late", "b.Late", "c.Late"}));

    w[0]->setEnabled(false);
    h.StepFrame();
    w[1]->onUpdate = [&] {
        w[0]->setEnabled(true); // behind the walk: from the next frame
        w[3]->setEnabled(true); // ahead of it: this frame
        w[2]->setEnabled(false);
    };
    // b's action runs during the Update walk. a lies behind and misses Update, but the LateUpdate
    // walk begins afterwards and includes it. d lies ahead and gets both hooks, and c is switched
    // off before its turn.
    EXPECT_EQ(Walk(h), (std::vector<std::string>{"b.Update", "d.Update", "a.Late", "b.Late", "d.Late"}));
    // The action has been used up, so this frame shows the settled order.
    EXPECT_EQ(Walk(h), (std::vector<std::string>{"a.Update", "b.Update", "d.Update", "a.Late", "b.Late", "d.Late"}));
}

TEST_F(GameObjectTest, RegistryFindsLiveComponentsByExactClass) {
    GameObject* a = GameObject::Create("A");
    a->AddComponent<Probe>();
    GameObject* b = GameObject::Create("B");
    b->AddComponent<Probe>();
    b->SetActive(false);
    // By default components on inactive objects are left out; passing true counts them as well,
    // which adds the one on b.
    EXPECT_EQ(FindObjectsOfType<Probe>().size(), 1u);
    EXPECT_EQ(FindObjectsOfType<Probe>(true).size(), 2u);
    EXPECT_TRUE(FindObjectsOfType<Manager>().empty());
    Destroy(a);
    h.StepFrame();
    EXPECT_EQ(FindObjectsOfType<Probe>(true).size(), 1u);
}

TEST_F(GameObjectTest, SceneLoadDestroysAllButSurvivors) {
    h.LoadScene("First", [](Scene&) {
        GameObject::Create("Stays")->AddComponent<Probe>()->tag = "s";
        GameObject::Create("Goes")->AddComponent<Probe>()->tag = "g";
    });
    DontDestroyOnLoad(h.Find("Stays"));
    bool built = false;
    // Registering only keeps the builder. It runs when the scene is loaded, which LoadScene merely
    // requests.
    h.engine().RegisterScene("Second", [&](Scene& scene) {
        built = true;
        EXPECT_EQ(scene.name(), "Second");
        GameObject::Create("New");
    });
    hookCalls.clear();
    SceneManager::LoadScene("Second");
    EXPECT_FALSE(built) << "loads at the end of the frame";
    h.StepFrame();
    EXPECT_TRUE(built);
    // Only the object that goes gets hooks. There is no entry with "s", so the survivor is not
    // switched off and on by the change of scene.
    EXPECT_EQ(hookCalls, (std::vector<std::string>{"g.OnDisable", "g.OnDestroy"}));
    EXPECT_NE(h.Find("Stays"), nullptr);
    EXPECT_NE(h.Find("New"), nullptr);
    EXPECT_EQ(h.Find("Goes"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "Second");
}

TEST_F(GameObjectTest, SceneBuilderWiresFieldsBeforeAwake) {
    std::string seenInAwake;
    // Awake writes through out, which starts as null, so the test depends on the field being set
    // first.
    class Wired : public Component {
    public:
        std::string* out = nullptr;
        std::string value;

    protected:
        void Awake() override { *out = value; }
    };
    // In a scene builder AddComponent does not run Awake at once, as it does outside one. The hook
    // is held back past these assignments, which lets builders wire fields.
    h.LoadScene("Build", [&](Scene&) {
        auto* w = GameObject::Create("W")->AddComponent<Wired>();
        w->out = &seenInAwake;
        w->value = "wired";
    });
    EXPECT_EQ(seenInAwake, "wired");
}

TEST_F(GameObjectTest, UnknownSceneIsAnErrorAndChangesNothing) {
    h.LoadScene("Here", [](Scene&) { GameObject::Create("Thing"); });
    SceneManager::LoadScene("Nowhere");
    h.StepFrame();
    // A failed load leaves the current scene active; the attempt shows only in the log.
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "Here");
    EXPECT_TRUE(Debug::HasLine("Nowhere"));
}

TEST_F(GameObjectTest, QuitReachesManagersUsedByOthersLast) {
    auto* data = GameObject::Create("Data")->AddComponent<Manager>();
    data->tag = "data";
    data->order = 100;
    auto* popup = GameObject::Create("Popup")->AddComponent<Manager>();
    popup->tag = "popup";
    // Quit calls the hooks at once, without a frame. data was created first but has order 100, so
    // popup with order 0 comes before it.
    h.engine().Quit();
    EXPECT_EQ(hookCalls, (std::vector<std::string>{"popup.Quit", "data.Quit"}));
}

TEST_F(GameObjectTest, WorldTransformComposesThroughParents) {
    GameObject* parent = GameObject::Create("P");
    parent->transform().localPosition = {10.f, 0.f};
    parent->transform().localScale = {2.f, 2.f, 1.f};
    parent->transform().localRotationZ = 90.f;
    GameObject* child = GameObject::Create("C", parent);
    child->transform().localPosition = {1.f, 0.f};
    // Parent transforms apply as scale, rotation, then position: (1, 0) scaled by 2 is (2, 0),
    // turned by 90 degrees is (0, 2), and moved by (10, 0) is (10, 2).
    const Vector3 w = child->transform().position();
    EXPECT_NEAR(w.x, 10.f, 1e-4f);
    EXPECT_NEAR(w.y, 2.f, 1e-4f);

    child->SetParent(nullptr); // world position stays
    // The local position had y = 0 under the parent. Without one, local and world are the same, so
    // it must have been rewritten to keep the object at y = 2.
    EXPECT_NEAR(child->transform().localPosition.y, 2.f, 1e-4f);
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_NE(h.Find("C"), nullptr);
}

TEST_F(GameObjectTest, FindByPathSkipsInactive) {
    GameObject* root = GameObject::Create("Canvas");
    GameObject* popup = GameObject::Create("Popup", root);
    GameObject::Create("Button", popup);
    EXPECT_NE(h.Find("Canvas/Popup/Button"), nullptr);
    popup->SetActive(false);
    // Button itself is still active, but Find also gives up when an object on the way to it is
    // inactive. FindChild below ignores activity and takes its path from root.
    EXPECT_EQ(h.Find("Canvas/Popup/Button"), nullptr);
    EXPECT_NE(root->FindChild("Popup/Button"), nullptr);
}

} // namespace
