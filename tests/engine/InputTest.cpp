/*
 * Drives pointer, key and camera input through a test engine and checks what components see in
 * Update. InputProbe turns each frame into a short string, so whole sequences can be compared at
 * once. TapHandler turns a release into a world ray cast, and the WorldTapTest fixture gives it a
 * camera, sorting layers and tiles to hit. The engine harness has to exist before objects are
 * created or events are fed, and components only record while frames are stepped.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/EventSystem.h"
#include "engine/Input.h"
#include "engine/Physics2D.h"
#include "engine/Renderers.h"
#include "support/EngineHarness.h"

using namespace engine;
using testing_support::EngineHarness;

namespace {

// What Update sees of the pointer and the back key, one letter group per frame.
class InputProbe : public Component {
public:
    // One entry for each Update, "-" when nothing happened, so the index is the number of frames
    // since the probe started.
    std::vector<std::string> frames;

protected:
    // Letters are added in a fixed order: D, H, U for button 0, then the touch phase in lower
    // case, then K or k for Escape. A press frame therefore reads "DHb".
    void Update() override {
        std::string f;
        if (Input::GetMouseButtonDown(0)) f += "D";
        if (Input::GetMouseButton(0)) f += "H";
        if (Input::GetMouseButtonUp(0)) f += "U";
        if (Input::touchCount() == 1) {
            // Indexed by the phase's integer value, so the letters must keep the enum's order, and
            // a phase beyond the fifth would read past the array.
            static const char* phase[] = {"b", "m", "s", "e", "c"};
            f += phase[static_cast<int>(Input::GetTouch(0).phase)];
        }
        if (Input::GetKeyDown(KeyCode::Escape)) f += "K";
        if (Input::GetKeyUp(KeyCode::Escape)) f += "k";
        frames.push_back(f.empty() ? "-" : f);
    }
};

TEST(InputTest, PointerDownHeldUpAndTouchPhasesByFrame) {
    EngineHarness h;
    auto* probe = GameObject::Create("Probe")->AddComponent<InputProbe>();
    h.PointerDown({10.f, 10.f});
    h.StepFrame();
    h.PointerMove({30.f, 10.f});
    h.PointerUp({30.f, 10.f});
    h.StepFrame();
    // Five entries from two StepFrame calls: the three pointer calls step a frame each. The
    // release frame has U without H, because the button no longer counts as held.
    EXPECT_EQ(probe->frames, (std::vector<std::string>{"DHb", "Hs", "Hm", "Ue", "-"}));
    EXPECT_EQ(Input::mousePosition(), (Vector3{30.f, 10.f, 0.f}));
    EXPECT_FALSE(Input::GetMouseButtonDown(1)) << "only button 0 exists";
}

TEST(InputTest, EventsQueuedInOneFrameAreSeenOneChangeAFrame) {
    EngineHarness h;
    auto* probe = GameObject::Create("Probe")->AddComponent<InputProbe>();
    // A fast tap and a back key press, all before one frame.
    Input::Feed({PointerEvent::Kind::Down, {5.f, 5.f}});
    // The release can't share a frame with its own press, so it waits for the second one. The
    // Escape press queued behind it joins that frame as "UeK", and the Escape release waits for
    // the third.
    Input::Feed({PointerEvent::Kind::Up, {5.f, 5.f}});
    Input::FeedKey(KeyCode::Escape, true);
    Input::FeedKey(KeyCode::Escape, false);
    h.StepFrames(3);
    EXPECT_EQ(probe->frames, (std::vector<std::string>{"DHb", "UeK", "k"}));
}

TEST(InputTest, PressBackIsOneKeyDown) {
    EngineHarness h;
    auto* probe = GameObject::Create("Probe")->AddComponent<InputProbe>();
    // Steps two frames itself, one for the press and one for the release, so the StepFrame after
    // it adds the idle "-".
    h.PressBack();
    h.StepFrame();
    EXPECT_EQ(probe->frames, (std::vector<std::string>{"K", "k", "-"}));
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
}

TEST(InputTest, InputStateStartsFreshWithEachEngine) {
    {
        EngineHarness h;
        h.PointerDown({1.f, 1.f});
        EXPECT_TRUE(Input::GetMouseButton(0));
        // The scope ends with the button held and this release unprocessed. If either survived
        // into the next harness, its first frame would not be "-".
        Input::Feed({PointerEvent::Kind::Up, {1.f, 1.f}}); // left queued
    }
    EngineHarness h;
    auto* probe = GameObject::Create("Probe")->AddComponent<InputProbe>();
    h.StepFrame();
    EXPECT_EQ(probe->frames, (std::vector<std::string>{"-"}));
}

// The game's world tap handler in small: skips taps over UI, else ray-casts the release.
class TapHandler : public Component {
public:
    std::vector<std::string> hits;

protected:
    void Update() override {
        // Acts on the release frame only. A tap over UI records nothing at all, unlike a tap on
        // empty ground, which records "none".
        if (!Input::GetMouseButtonUp(0) || EventSystem::IsPointerOverUI()) return;
        const Vector3 world = Camera::main()->ScreenToWorldPoint(Input::mousePosition());
        const RaycastHit2D hit = Physics2D::Raycast(world.xy());
        hits.push_back(hit ? hit.collider->gameObject()->name() : "none");
    }
};

class WorldTapTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Later names draw above earlier ones, and the Default layer ranks below both, as the ray
        // cast test relies on.
        SortingLayers::SetLayers({"Board", "Effect"});
        GameObject::Create("Main Camera")->AddComponent<Camera>()->orthographicSize = 6.4f;
        handler = GameObject::Create("Touch")->AddComponent<TapHandler>();
    }
    // The sorting values sit on a SpriteRenderer beside the collider, and the ray cast uses them
    // to choose among overlapping tiles.
    GameObject* Tile(const std::string& name, Vector3 at, const std::string& layer, int order) {
        GameObject* o = GameObject::Create(name);
        o->transform().localPosition = at;
        o->AddComponent<BoxCollider2D>();
        auto* sr = o->AddComponent<SpriteRenderer>();
        sr->sortingLayerName = layer;
        sr->sortingOrder = order;
        return o;
    }

    // A member, so the engine is already running when SetUp creates objects and outlives the test
    // body.
    EngineHarness h;
    TapHandler* handler = nullptr;
};

TEST_F(WorldTapTest, RayCastHitsTopMostColliderBySortingThenDepth) {
    GameObject* low = Tile("Low", {0.f, 0.f, 0.f}, "Board", 5);
    GameObject* high = Tile("High", {0.2f, 0.f, 0.f}, "Effect", 0);
    // Highest order and nearest depth, yet in the lowest layer: it must lose until both other
    // tiles are out of the way.
    Tile("Default", {-0.2f, 0.f, -5.f}, "Default", 99);
    EXPECT_EQ(Physics2D::OverlapPointAll({0.f, 0.f}).size(), 3u);
    // ASSERT, because back() on an empty hits list would be undefined behaviour.
    ASSERT_TRUE(h.TapWorld({0.1f, 0.1f}));
    EXPECT_EQ(handler->hits.back(), "High") << "a higher sorting layer wins over order and depth";

    high->SetActive(false);
    h.TapWorld({0.1f, 0.1f});
    EXPECT_EQ(handler->hits.back(), "Low");

    // Switches off just the collider, where the step before deactivated the whole object; both
    // must take a tile out of the ray cast.
    low->GetComponent<BoxCollider2D>()->setEnabled(false);
    h.TapWorld({0.1f, 0.1f});
    EXPECT_EQ(handler->hits.back(), "Default");
    h.TapWorld({3.f, 3.f});
    EXPECT_EQ(handler->hits.back(), "none");

    // Same sorting: the nearer one (smaller z) is on top.
    Tile("Far", {0.f, 2.f, 1.f}, "Board", 0);
    Tile("Near", {0.f, 2.f, -1.f}, "Board", 0);
    h.TapWorld({0.f, 2.f});
    EXPECT_EQ(handler->hits.back(), "Near");
}

TEST_F(WorldTapTest, CollidersFollowOffsetScaleAndShape) {
    GameObject* o = GameObject::Create("Round");
    o->transform().localPosition = {1.f, 1.f, 0.f};
    o->transform().localScale = {2.f, 2.f, 1.f};
    auto* c = o->AddComponent<CircleCollider2D>();
    // The offset is scaled too: 1 + 0.5 * 2 puts the centre at x = 2. The first point is 0.9 away
    // and inside, the second 1.1 away and outside.
    c->offset = {0.5f, 0.f};
    EXPECT_EQ(Physics2D::OverlapPoint({2.9f, 1.f}), c);   // centre (2, 1), radius 1
    EXPECT_EQ(Physics2D::OverlapPoint({2.f, 2.1f}), nullptr);
    auto* box = GameObject::Create("Box")->AddComponent<BoxCollider2D>();
    box->size = {2.f, 1.f};
    // Turned by 90 degrees, the 2 by 1 box is 1 wide and 2 high, so it reaches 1 upwards but only
    // 0.5 sideways.
    box->transform().localRotationZ = 90.f;
    EXPECT_EQ(Physics2D::OverlapPoint({0.f, 0.9f}), box);
    EXPECT_EQ(Physics2D::OverlapPoint({0.9f, 0.f}), nullptr);
}

TEST_F(WorldTapTest, UiOverTheBoardTakesTheTap) {
    Tile("Tile", {0.f, 0.f, 0.f}, "Board", 0);
    GameObject* canvas = GameObject::CreateUI("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* panel = GameObject::CreateUI("Panel", canvas);
    auto* image = panel->AddComponent<Image>();
    h.TapWorld({0.f, 0.f});
    EXPECT_TRUE(handler->hits.empty()) << "the panel covers the screen centre";

    // The image stays visible to the test but stops catching the pointer, so the same tap now
    // reaches the tile. The single entry also shows the first tap left none.
    image->raycastTarget = false;
    h.TapWorld({0.f, 0.f});
    EXPECT_EQ(handler->hits, (std::vector<std::string>{"Tile"}));
}

TEST(CameraTest, ScreenAndWorldPointsRoundTrip) {
    EngineHarness h;
    // Without a camera a world point has no screen position, so the tap is refused and a line is
    // logged.
    EXPECT_FALSE(h.TapWorld({0.f, 0.f}));
    EXPECT_TRUE(Debug::HasLine("no active camera"));
    auto* cam = GameObject::Create("Cam")->AddComponent<Camera>();
    cam->orthographicSize = 6.4f;
    cam->transform().localPosition = {1.f, 2.f, -10.f};
    // The screen centre is (360, 640), and 6.4 units span the 640 pixels above it, so 100 pixels
    // make one unit. 100 right and 50 down become +1 and -0.5 from the camera, and depth 10 from z
    // = -10 lands on 0.
    const Vector3 w = cam->ScreenToWorldPoint({360.f + 100.f, 640.f - 50.f, 10.f});
    EXPECT_NEAR(w.x, 1.f + 1.f, 1e-5f);
    EXPECT_NEAR(w.y, 2.f - 0.5f, 1e-5f);
    EXPECT_NEAR(w.z, 0.f, 1e-5f);
    const Vector3 s = cam->WorldToScreenPoint(w);
    EXPECT_NEAR(s.x, 460.f, 1e-3f);
    EXPECT_NEAR(s.y, 590.f, 1e-3f);
}

} // namespace
