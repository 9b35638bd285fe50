/*
 * Builds small UI trees on an EngineHarness, feeds pointer and wheel input at screen points and
 * checks which element reacts. The first fixture sets up a canvas with one centred button and
 * counts its clicks; the scroll tests extend it by moving that button into a list. Layout tests
 * skip input and compare computed screen rectangles. Unless a test changes the resolution, the
 * screen is 720 x 1280 with its origin at the bottom left, so {360, 640} is the centre and hits
 * the button. Coordinates in the tests are worked out from that, so a change to a shared size or
 * position moves the points they press.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/EventSystem.h"
#include "engine/Input.h"
#include "engine/Renderers.h"
#include "engine/UIControls.h"
#include "support/EngineHarness.h"

using namespace engine;
using testing_support::EngineHarness;

namespace {

GameObject* MakeCanvas(const std::string& name, int sortingOrder, GameObject* parent = nullptr) {
    GameObject* o = GameObject::CreateUI(name, parent);
    auto* c = o->AddComponent<Canvas>();
    c->sortingOrder = sortingOrder;
    return o;
}

// Leaves the anchors and pivot at their defaults, which put the element at its parent's centre;
// pos is then an offset from there. A child of the canvas at {0, 300} is centred on screen point
// {360, 940}.
GameObject* MakeRect(const std::string& name, GameObject* parent, Vector2 size, Vector2 pos = {}) {
    GameObject* o = GameObject::CreateUI(name, parent);
    o->transform().rectData().sizeDelta = size;
    o->transform().rectData().anchoredPosition = pos;
    return o;
}

// Makes the element fill its parent: with the anchors in opposite corners, sizeDelta is the
// difference from the parent's size, so zero means equal. Returns the same object so that calls
// can be wrapped around MakeRect.
GameObject* Stretch(GameObject* o) {
    auto& r = o->transform().rectData();
    r.anchorMin = {0.f, 0.f};
    r.anchorMax = {1.f, 1.f};
    r.sizeDelta = {0.f, 0.f};
    return o;
}

class UITest : public ::testing::Test {
protected:
    // The button covers x 260 to 460 and y 590 to 690. Its Image is the graphic that a raycast can
    // hit.
    void SetUp() override {
        canvas = MakeCanvas("Canvas", 0);
        button = MakeRect("Btn", canvas, {200.f, 100.f});
        button->AddComponent<Image>();
        auto* b = button->AddComponent<Button>();
        b->onClick.AddListener([this] { ++clicks; });
    }

    // Looks the component up at each call, so it follows whatever object button points to.
    Button* btn() { return button->GetComponent<Button>(); }

    EngineHarness h;
    GameObject* canvas = nullptr;
    GameObject* button = nullptr;
    int clicks = 0;
};

TEST_F(UITest, ButtonPressedThroughEventSystemFiresOnce) {
    EXPECT_TRUE(h.PressButton("Canvas/Btn"));
    EXPECT_EQ(clicks, 1);
    // Idle frames after the release must not produce a second click.
    h.StepFrames(3);
    EXPECT_EQ(clicks, 1);

    EXPECT_FALSE(h.PressButton("Canvas/Missing"));
    EXPECT_TRUE(Debug::HasLine("no active button at 'Canvas/Missing'"));
}

TEST_F(UITest, ReleaseAwayFromThePressedButtonIsNoClick) {
    // Presses the middle of the button; {20, 20} is far outside it. A click needs press and
    // release on the same element.
    h.PointerDown({360.f, 640.f});
    h.PointerMove({20.f, 20.f});
    h.PointerUp({20.f, 20.f});
    EXPECT_EQ(clicks, 0);

    // Press elsewhere, release over the button: no click either.
    h.PointerDown({20.f, 20.f});
    h.PointerUp({360.f, 640.f});
    EXPECT_EQ(clicks, 0);
}

TEST_F(UITest, ListenerMayRemoveListenersWhileRunning) {
    Button* b = btn();
    int later = 0;
    // Runs second, between the counting listener from SetUp and the one added below. The click in
    // progress still reaches the third listener, and the removal shows from the next click on.
    b->onClick.AddListener([b] { b->onClick.RemoveAllListeners(); });
    b->onClick.AddListener([&later] { ++later; });
    EXPECT_TRUE(h.PressButton("Canvas/Btn")) << "the listeners of this click all run";
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(later, 1);
    EXPECT_EQ(b->onClick.listenerCount(), 0);
    // The result tells whether the click reached the button, not whether a listener was there to
    // hear it.
    EXPECT_TRUE(h.PressButton("Canvas/Btn")) << "the click still reaches the button";
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(later, 1);
}

// A full-screen blocker image, on its own canvas built before the button's one.
struct BlockCase {
    const char* name;
    // Compared with the button's canvas, which has order 0. Not used when the blocker is a later
    // sibling.
    int blockerOrder;
    bool blockerGroupBlocks;   // CanvasGroup.blocksRaycasts on the blocker
    bool buttonGroupInteractable;
    bool buttonInteractable;
    bool blockerIsLaterSibling; // an image after the button on the same canvas instead
    bool expectClick;
};
// GoogleTest finds this overload by the argument's namespace and prints the case name in place of
// the raw bytes of the struct.
void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

class UIBlockTest : public UITest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(UIBlockTest, PressGoesToTopMostElement) {
    const BlockCase& c = GetParam();
    if (c.blockerIsLaterSibling) {
        Stretch(MakeRect("Cover", canvas, {}))->AddComponent<Image>();
    } else {
        GameObject* blocker = MakeCanvas("Blocker", c.blockerOrder);
        // Puts the blocker's canvas ahead of the button's in the hierarchy, so if it does end up
        // on top, sortingOrder is the reason and not the later position.
        blocker->transform().SetAsFirstSibling();
        Stretch(MakeRect("Dim", blocker, {}))->AddComponent<Image>();
        blocker->AddComponent<CanvasGroup>()->blocksRaycasts = c.blockerGroupBlocks;
    }
    // Sits on the button's canvas and reaches the button through its parent. In the cases that
    // switch off the group or the button, the blocker has order -1, so the press does arrive at
    // the button and is refused there.
    canvas->AddComponent<CanvasGroup>()->interactable = c.buttonGroupInteractable;
    btn()->interactable = c.buttonInteractable;

    EXPECT_EQ(h.PressButton("Canvas/Btn"), c.expectClick);
    EXPECT_EQ(clicks, c.expectClick ? 1 : 0);
    EXPECT_TRUE(EventSystem::IsPointerOverUI()) << "a blocker or the button is under the pointer either way";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UIBlockTest,
    ::testing::Values(BlockCase{"HigherCanvasBlocks", 10, true, true, true, false, false},
                      BlockCase{"LowerCanvasDoesNot", -1, true, true, true, false, true},
                      BlockCase{"GroupNotBlockingLetsThrough", 10, false, true, true, false, true},
                      BlockCase{"GroupNotInteractable", -1, true, false, true, false, false},
                      BlockCase{"ButtonNotInteractable", -1, true, true, false, false, false},
                      BlockCase{"LaterSiblingIsOnTop", 0, true, true, true, true, false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(UITest, NestedCanvasSortsWithParentUnlessOverriding) {
    GameObject* top = MakeCanvas("Top", 5);
    top->transform().SetAsFirstSibling();
    // Under the lower canvas, a nested canvas holding a blocker over the button...
    GameObject* nested = MakeCanvas("Nested", 100, top);
    // Passes the full size of Top down to the cover, which then lies over the button.
    Stretch(nested);
    GameObject* cover = Stretch(MakeRect("Cover", nested, {}));
    cover->AddComponent<Image>();
    // ...and the button moved to a canvas in between.
    GameObject* mid = MakeCanvas("Mid", 3);
    button->SetParent(mid, false);
    EXPECT_FALSE(h.PressButton("Mid/Btn")) << "Top (5) is above Mid (3)";

    // The nested canvas keeps its own order of 100, yet without overrideSorting that number has no
    // effect and it moves below Mid together with Top.
    top->GetComponent<Canvas>()->sortingOrder = 1;
    EXPECT_TRUE(h.PressButton("Mid/Btn")) << "the nested canvas sorts with Top, now below";

    nested->GetComponent<Canvas>()->overrideSorting = true;
    EXPECT_FALSE(h.PressButton("Mid/Btn")) << "overriding, it sorts at 100";

    // The cover stays on top but raycasts pass through it. This is the second of two successful
    // presses, hence two clicks at the end.
    cover->GetComponent<Image>()->raycastTarget = false;
    EXPECT_TRUE(h.PressButton("Mid/Btn"));
    EXPECT_EQ(clicks, 2);
}

TEST_F(UITest, MaskClipsRaycastsToItsRect) {
    // The view covers y 890 to 990 around the point {360, 940}. The item is centred 300 lower, at
    // the button, and spans y 240 to 1040, so both tested points lie within it. At 640 the mask
    // cuts it off and the button is hit; at 940 the item is.
    GameObject* view = MakeRect("View", canvas, {100.f, 100.f}, {0.f, 300.f});
    view->AddComponent<RectMask2D>();
    // An item sticking out of the view, over the button.
    GameObject* item = MakeRect("Item", view, {100.f, 800.f}, {0.f, -300.f});
    item->AddComponent<Image>();
    EXPECT_EQ(EventSystem::RaycastTop({360.f, 640.f}), button);
    EXPECT_EQ(EventSystem::RaycastTop({360.f, 940.f}), item);
}

struct LayoutCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, size, pos, scale;
    Rect expected;
};

TEST(RectLayoutTest, ScreenRectFollowsAnchorsPivotAndScale) {
    const LayoutCase cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200.f, 100.f}, {0.f, 0.f}, {1.f, 1.f}, {260, 590, 200, 100}},
        {"top right corner", {1, 1}, {1, 1}, {1, 1}, {100, 50}, {-10, -10}, {1, 1}, {610, 1220, 100, 50}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-40, -80}, {0, 0}, {1, 1}, {20, 40, 680, 1200}},
        {"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 200}, {0, 0}, {1, 1}, {0, 0, 720, 200}},
        {"scaled about pivot", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}, {0, 0}, {2, 0.5f}, {360, 640, 200, 50}},
    };
    // On 720 x 1280, the corner case starts from {720, 1280}, moves in by 10 and hangs a 100 x 50
    // box from its top right pivot, giving {610, 1220}. The stretched case is 720 - 40 by 1280 -
    // 80. The scaled case grows from its bottom left pivot, so its corner stays at {360, 640}.
    for (const auto& c : cases) {
        EngineHarness h;
        GameObject* canvas = MakeCanvas("Canvas", 0);
        GameObject* o = GameObject::CreateUI("E", canvas);
        auto& r = o->transform().rectData();
        r.anchorMin = c.anchorMin;
        r.anchorMax = c.anchorMax;
        r.pivot = c.pivot;
        r.sizeDelta = c.size;
        r.anchoredPosition = c.pos;
        o->transform().localScale = {c.scale.x, c.scale.y, 1.f};
        auto rect = RectLayout::ScreenRect(*o);
        // The result is empty for an element without a canvas, so it is tested before being
        // dereferenced.
        ASSERT_TRUE(rect) << c.name;
        EXPECT_EQ(*rect, c.expected) << c.name;
    }
}

TEST(RectLayoutTest, ScreenScalesFromReferenceResolutionAndChildrenFollowParents) {
    EngineHarness h;
    // Twice 720 x 1280 in both directions, so one canvas unit becomes two pixels.
    Screen::SetResolution(1440, 2560);
    GameObject* canvas = MakeCanvas("Canvas", 0);
    GameObject* panel = MakeRect("Panel", canvas, {400.f, 400.f}, {100.f, 0.f});
    panel->transform().localScale = {0.5f, 0.5f, 1.f};
    GameObject* child = MakeRect("Child", panel, {100.f, 100.f}, {100.f, 100.f});
    // The panel's 400 units become 400 * 2 * 0.5 = 400 pixels. Its offset of 100 is scaled by the
    // canvas but not by the panel's own scale, which gives 200 pixels.
    EXPECT_EQ(*RectLayout::ScreenRect(*panel), (Rect{1440 / 2 + 200 - 200, 1280 - 200, 400, 400}));
    // The child's size and offset both pass through the panel's scale of 0.5 and the canvas factor
    // of 2, so 100 units stay 100 pixels, counted from the panel's centre.
    EXPECT_EQ(*RectLayout::ScreenRect(*child), (Rect{720 + 200 + 100 - 50, 1280 + 100 - 50, 100, 100}));

    GameObject* loose = GameObject::CreateUI("Loose");
    EXPECT_FALSE(RectLayout::ScreenRect(*loose)) << "not under a canvas";

    // World-space canvases map through the camera.
    GameObject::Create("Cam")->AddComponent<Camera>()->orthographicSize = 6.4f; // 1 unit = 200 px at 2560 high
    GameObject* world = GameObject::CreateUI("World");
    world->AddComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
    // 100 units at a scale of 0.01 are one world unit, or 200 pixels. The position of one unit to
    // the right adds another 200 pixels to the screen centre at x = 720.
    world->transform().rectData().sizeDelta = {100.f, 100.f};
    world->transform().localPosition = {1.f, 0.f, 0.f};
    world->transform().localScale = {0.01f, 0.01f, 1.f};
    EXPECT_EQ(*RectLayout::ScreenRect(*world), (Rect{720 + 200 - 100, 1280 - 100, 200, 200}));
}

TEST_F(UITest, ImageNativeSizeComesFromSpriteTable) {
    auto* image = button->GetComponent<Image>();
    image->sprite = "btn_green";
    // Added after the sprite name was assigned: the table is consulted when SetNativeSize runs. A
    // name that it does not hold gives 100 x 100.
    SpriteSizes::Set("btn_green", {240.f, 96.f});
    image->SetNativeSize();
    EXPECT_EQ(button->transform().rect->sizeDelta, (Vector2{240.f, 96.f}));
    image->sprite = "unknown";
    image->SetNativeSize();
    EXPECT_EQ(button->transform().rect->sizeDelta, (Vector2{100.f, 100.f}));
}

TEST_F(UITest, ToggleGroupKeepsOneOnAndSliderClamps) {
    GameObject* g = MakeRect("Group", canvas, {720.f, 100.f}, {0.f, 400.f});
    auto* group = g->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    std::vector<std::string> changes;
    for (int i = 0; i < 2; ++i) {
        GameObject* o = MakeRect("T" + std::to_string(i), g, {100.f, 100.f}, {i * 200.f, 0.f});
        o->AddComponent<Image>();
        auto* t = o->AddComponent<Toggle>();
        t->group = group;
        // The index is captured by value because the loop variable is gone by the time a toggle
        // changes.
        t->onValueChanged.AddListener([&changes, i](bool on) { changes.push_back(std::to_string(i) + (on ? "+" : "-")); });
        toggles.push_back(t);
    }
    toggles[0]->setIsOn(true);
    // T1 is 200 to the right of the group's centre, and the group is 400 above the screen centre:
    // {360 + 200, 640 + 400}.
    h.PointerDown({560.f, 1040.f}); // T1
    h.PointerUp({560.f, 1040.f});
    EXPECT_FALSE(toggles[0]->isOn());
    EXPECT_TRUE(toggles[1]->isOn());
    h.PointerDown({560.f, 1040.f}); // again: the group keeps it on
    h.PointerUp({560.f, 1040.f});
    EXPECT_TRUE(toggles[1]->isOn());
    // The toggle going off reports before the one going on. The second tap on T1 adds nothing, as
    // the group refuses to be left without a choice.
    EXPECT_EQ(changes, (std::vector<std::string>{"0+", "0-", "1+"}));

    auto* slider = canvas->AddComponent<Slider>();
    std::vector<float> values;
    slider->onValueChanged.AddListener([&values](float v) { values.push_back(v); });
    slider->minValue = 0.f;
    slider->maxValue = 10.f;
    slider->wholeNumbers = true;
    // Whole numbers round 3.6 to 4, and the range clamps 42 to 10. Listeners hear about the value
    // that results, so a request for 99 that ends at 10 again is silent.
    slider->setValue(3.6f);
    slider->setValue(42.f);
    slider->setValue(99.f); // still 10: no change
    EXPECT_EQ(values, (std::vector<float>{4.f, 10.f}));
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 1.f);
}

// A vertical list: a 400 x 400 view over 400 x 1200 content pinned to the view's top.
class ScrollTest : public UITest {
protected:
    void SetUp() override {
        // Runs first, because the view needs the canvas and the button is moved into the content
        // below.
        UITest::SetUp();
        view = MakeRect("View", canvas, {400.f, 400.f});
        view->AddComponent<Image>();
        scroll = view->AddComponent<ScrollRect>();
        content = MakeRect("Content", view, {400.f, 1200.f});
        auto& r = content->transform().rectData();
        // Pins the content's top edge to the view's top edge, so an anchored y of 0 shows the
        // start of the list and a larger y scrolls down.
        r.anchorMin = r.anchorMax = {0.5f, 1.f};
        r.pivot = {0.5f, 1.f};
        scroll->content = content;
        scroll->horizontal = false;
        // Without inertia and with clamping, the offsets follow from pointer movement alone and
        // can be compared as exact numbers.
        scroll->inertia = false;
        scroll->movementType = ScrollRect::MovementType::Clamped;
        button->SetParent(content, false); // a button in the list, under the pointer
        // The content spans screen y -360 to 840 and its centre is at 240, so an offset of 400
        // puts the button back at 640, under the points that the tests press.
        button->transform().rectData().anchoredPosition = {0.f, 400.f};
        scroll->onDrag.AddListener([this](const PointerEventData& e) { deltas.push_back(e.delta); });
        scroll->onEndDrag.AddListener([this](const PointerEventData&) { ended = true; });
    }
    // Runs from 0 at the top to 1200 - 400 = 800 at the bottom.
    float contentY() const { return content->transform().rect->anchoredPosition.y; }

    GameObject* view = nullptr;
    GameObject* content = nullptr;
    ScrollRect* scroll = nullptr;
    std::vector<Vector2> deltas;
    bool ended = false;
};

TEST_F(ScrollTest, DragMovesContentByPointerDeltaAndCancelsTheClick) {
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.f);
    h.PointerDown({360.f, 640.f});
    h.PointerMove({360.f, 645.f}); // under the drag threshold: nothing yet
    EXPECT_TRUE(deltas.empty());
    h.PointerMove({360.f, 700.f});
    h.PointerMove({360.f, 760.f});
    h.PointerUp({360.f, 760.f});
    // Deltas are measured from the previous pointer position: 700 - 645 = 55, then 760 - 700 = 60.
    // The content moves by the second amount alone, since the drag takes its reference point at
    // 700, where it began.
    EXPECT_EQ(deltas, (std::vector<Vector2>{{0.f, 55.f}, {0.f, 60.f}}));
    EXPECT_FLOAT_EQ(contentY(), 60.f) << "content follows the pointer from where the drag began";
    EXPECT_TRUE(ended);
    EXPECT_EQ(clicks, 0) << "the drag took the pointer from the button";
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.f - 60.f / 800.f, 1e-5f);

    // Clamped: dragging far past the end stops at the bottom of the content.
    h.PointerDown({360.f, 640.f});
    // Begins the drag with a small move so that the big one counts in full: 60 + 840 would be 900,
    // which is cut to 800.
    h.PointerMove({360.f, 660.f});
    h.PointerMove({360.f, 1500.f});
    h.PointerUp({360.f, 1500.f});
    EXPECT_FLOAT_EQ(contentY(), 800.f);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0.f);

    scroll->setVerticalNormalizedPosition(0.5f);
    EXPECT_FLOAT_EQ(contentY(), 400.f);
}

TEST_F(ScrollTest, InertiaCarriesOnAndDecays) {
    scroll->inertia = true;
    std::vector<Vector2> reported;
    scroll->onValueChanged.AddListener([&reported](Vector2 n) { reported.push_back(n); });
    h.PointerDown({360.f, 500.f});
    // Six even steps of 20 pixels give the release a steady upward speed.
    for (int i = 1; i <= 6; ++i) h.PointerMove({360.f, 500.f + 20.f * static_cast<float>(i)});
    h.PointerUp({360.f, 620.f});
    const float released = contentY();
    EXPECT_GT(scroll->velocity.y, 0.f);
    h.RunSeconds(4.0);
    // More than 50 pixels beyond the release point can only come from coasting, as the pointer is
    // up.
    EXPECT_GT(contentY(), released + 50.f);
    EXPECT_EQ(scroll->velocity.y, 0.f) << "decays to a stop";
    const float rest = contentY();
    h.StepFrames(5);
    // Compared exactly: once the velocity has reached zero, the content must not creep.
    EXPECT_EQ(contentY(), rest);
    ASSERT_FALSE(reported.empty());
    EXPECT_LT(reported.back().y, 1.f);
}

TEST_F(ScrollTest, WheelScrollsWhatThePointerHoversUpToTheEnds) {
    // Feeds the wheel and steps one frame, in which the scroll view reads it.
    auto wheel = [this](float notches) {
        Input::FeedScroll({0.f, notches});
        h.StepFrame();
    };
    h.PointerMove({360.f, 640.f}); // hovering, no button held
    wheel(-1.f);                   // towards the player: what lies below comes up
    EXPECT_FLOAT_EQ(contentY(), ScrollRect::kWheelStep);
    EXPECT_EQ(clicks, 0);
    // A request far larger than the list, to reach the clamp at the bottom.
    wheel(-20.f);
    EXPECT_FLOAT_EQ(contentY(), 800.f) << "stops at the bottom of the content";
    wheel(1.f);
    EXPECT_FLOAT_EQ(contentY(), 800.f - ScrollRect::kWheelStep);

    h.PointerMove({40.f, 40.f}); // off the view
    wheel(3.f);
    EXPECT_FLOAT_EQ(contentY(), 800.f - ScrollRect::kWheelStep);

    // A popup's blocker over the list takes the wheel.
    h.PointerMove({360.f, 640.f});
    // The popup's canvas has order 5, above the list's 0, so the wheel goes to the blocker
    // although the pointer is still over the view.
    Stretch(MakeRect("Blocker", MakeCanvas("Popup", 5), {}))->AddComponent<Image>();
    wheel(3.f);
    EXPECT_FLOAT_EQ(contentY(), 800.f - ScrollRect::kWheelStep);
}

// ---- Dropdown ----

class DropdownTest : public ::testing::Test {
protected:
    void SetUp() override {
        canvas = MakeCanvas("Canvas", 0);
        GameObject* o = MakeRect("Pick", canvas, {200.f, 60.f}, {0.f, 300.f});
        o->AddComponent<Image>();
        dropdown = o->AddComponent<Dropdown>();
        dropdown->captionText = MakeRect("Caption", o, {200.f, 60.f})->AddComponent<Text>();
        dropdown->itemHeight = 50.f;
        dropdown->maxVisibleItems = 6;
        // Added before the options are, so a notification from filling the list would end up in
        // changes.
        dropdown->onValueChanged.AddListener([this](int v) { changes.push_back(v); });
        std::vector<std::string> entries;
        // Thirty rows of 50 are 1500 high while six rows, or 300, are visible, so the list has to
        // scroll to show a late entry.
        for (int i = 0; i < 30; ++i) entries.push_back("n" + std::to_string(i));
        dropdown->AddOptions(entries);
    }
    // Presses and releases at the centre of the object's screen rectangle. A failed ASSERT returns
    // from this helper alone; the calling test goes on, which is why the callers check the outcome
    // themselves.
    void Tap(const GameObject* o) {
        const auto rect = RectLayout::ScreenRect(*o);
        ASSERT_TRUE(rect);
        const Vector2 centre{rect->x + rect->width * 0.5f, rect->y + rect->height * 0.5f};
        h.PointerDown(centre);
        h.PointerUp(centre);
    }

    EngineHarness h;
    GameObject* canvas = nullptr;
    Dropdown* dropdown = nullptr;
    std::vector<int> changes;
};

TEST_F(DropdownTest, ValueStaysInsideTheOptionsAndNotifiesOnChangeOnly) {
    EXPECT_EQ(dropdown->captionText->text, "n0");
    // 99 is clamped to the last index, 29, and is reported. Setting 29 again changes nothing, and
    // -4 is clamped to 0 and reported. The silent setter then updates the caption without an
    // entry.
    dropdown->setValue(99);
    dropdown->setValue(29);
    dropdown->setValue(-4);
    dropdown->SetValueWithoutNotify(5);
    EXPECT_EQ(changes, (std::vector<int>{29, 0}));
    EXPECT_EQ(dropdown->captionText->text, "n5");
    dropdown->ClearOptions();
    EXPECT_EQ(dropdown->value(), 0);
    EXPECT_EQ(dropdown->captionText->text, "");
    dropdown->Show();
    EXPECT_FALSE(dropdown->IsExpanded()) << "nothing to list";
}

TEST_F(DropdownTest, APressOpensTheListOnTheChosenRowAndAnEntryChoosesAndCloses) {
    dropdown->SetValueWithoutNotify(20);
    Tap(dropdown->gameObject());
    ASSERT_TRUE(dropdown->IsExpanded());
    const auto list = RectLayout::ScreenRect(*dropdown->gameObject()->FindChild("Dropdown List"));
    const auto chosen = RectLayout::ScreenRect(*dropdown->ItemObject(20));
    ASSERT_TRUE(list && chosen);
    // Row 20 starts 1000 below the top of the rows, so it can lie inside a list 300 high only if
    // opening has scrolled to it. The upper bound allows half a pixel for rounding.
    EXPECT_GE(chosen->y, list->y);
    EXPECT_LE(chosen->y + chosen->height, list->y + list->height + 0.5f) << "the chosen row is in view";

    EXPECT_TRUE(h.PressButton(dropdown->ItemObject(21)->Path()));
    // Gives the dropdown a frame to finish closing before its state is checked.
    h.StepFrame();
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(changes, std::vector<int>{21});
    EXPECT_EQ(dropdown->captionText->text, "n21");

    Tap(dropdown->gameObject());
    ASSERT_TRUE(dropdown->IsExpanded());
    h.PointerDown({60.f, 1200.f});   // far from the list: the blocker takes it
    h.PointerUp({60.f, 1200.f});
    h.StepFrame();
    EXPECT_FALSE(dropdown->IsExpanded());
    // Closing by the blocker leaves the choice alone and sends no notification, and the blocker
    // object itself is removed.
    EXPECT_EQ(changes, std::vector<int>{21});
    EXPECT_EQ(GameObject::Find("Canvas/Blocker"), nullptr);
}

} // namespace
