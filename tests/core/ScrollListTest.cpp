/*
 * Scrolls lists of up to 100 elements that are shown by 11 reused item objects, and checks which
 * object stands for which element afterwards. MakeList builds the view, content and items, calls
 * Init, then scrolls to the start element and steps a frame. From then on a test moves the
 * content, by SetScrolled or by a pointer drag, and the list asks ListOwner for a rebinding
 * through GetReplaceObject. The owner notes each binding in `shown`, which CheckWindow compares
 * with the list's slots. Distances are measured from the start edge, so the same arithmetic serves
 * the three directions.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/ui/DynamicScrollRect.h"
#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "support/EngineHarness.h"

using engine::Debug;
using engine::GameObject;
using engine::Vector2;
using testing_support::EngineHarness;

namespace {

// The list's owner: binds each item object to the element it shows, and can refuse.
class ListOwner : public engine::Component, public IEventDynamicScrollRect {
public:
    GameObject* GetReplaceObject(GameObject* replaceObj, int index) override {
        // Logged before the decision, so `asked` also holds refused requests, and a retry shows up
        // as a second entry.
        asked.push_back({replaceObj ? replaceObj->name() : std::string("none"), index});
        // A null result means refusal: the binding in `shown` stays as it was, and the list has to
        // leave the item where it is.
        if (!replaceObj || refuse.count(index)) return nullptr;
        shown[replaceObj] = index;
        return replaceObj;
    }

    // Reading with `[]` adds an unknown item as element 0, so MakeList enters the first bindings
    // itself.
    std::map<const GameObject*, int> shown;
    std::vector<std::pair<std::string, int>> asked;
    std::set<int> refuse;
};

enum class Axis { Horizontal, Vertical, VerticalReverse };

std::string AxisName(const ::testing::TestParamInfo<Axis>& info) {
    switch (info.param) {
    case Axis::Horizontal: return "Horizontal";
    case Axis::Vertical: return "Vertical";
    case Axis::VerticalReverse: return "VerticalReverse";
    }
    // Reached only by a value outside the enum; it gives the function a result on every path.
    return "Unknown";
}

constexpr float kItem = 90.f;
constexpr float kSpacing = 10.f;
// Distance between the starts of neighbouring elements: 90 + 10 = 100, so element i belongs at 100
// * i.
constexpr float kPitch = kItem + kSpacing;
constexpr float kView = 600.f;
// Eleven pitches cover 1100 and the view needs 600. That leaves 500 to scroll before an item has
// to be reused.
constexpr int kObjects = 11;

class ScrollListTest : public ::testing::Test {
protected:
    void SetUp() override {
        canvas = GameObject::CreateUI("Canvas");
        canvas->AddComponent<engine::Canvas>();
        // The owner sits on its own object outside the canvas, so a test can destroy it and leave
        // the list standing.
        owner = GameObject::Create("Owner")->AddComponent<ListOwner>();
    }

    // A 600 x 600 view on the centre of the screen, its content anchored at the edge the
    // items start from, and `objects` items showing elements start, start + 1, ...
    void MakeList(Axis axis, int elements, int objects = kObjects, int start = 0) {
        GameObject* view = GameObject::CreateUI("View", canvas);
        view->transform().rectData().sizeDelta = {kView, kView};
        view->AddComponent<engine::Image>(); // takes the drags
        switch (axis) {
        case Axis::Horizontal: list = view->AddComponent<DynamicScrollRectHorizontal>(); break;
        case Axis::Vertical: list = view->AddComponent<DynamicScrollRectVertical>(); break;
        case Axis::VerticalReverse: list = view->AddComponent<DynamicScrollRectVerticalReverse>(); break;
        }
        // Clamping stops drags at the content's ends, and without inertia the content rests as
        // soon as the pointer is lifted, so positions can be checked straight after a drag.
        list->movementType = engine::ScrollRect::MovementType::Clamped;
        list->inertia = false;

        Vector2 edge; // the start edge in anchor units
        switch (axis) {
        case Axis::Horizontal: edge = {0.f, 0.5f}; break;
        case Axis::Vertical: edge = {0.5f, 1.f}; break;
        case Axis::VerticalReverse: edge = {0.5f, 0.f}; break;
        }
        content = GameObject::CreateUI("Content", view);
        auto& c = content->transform().rectData();
        // Stretched across the scroll, pinned to the start edge along it.
        const bool across = axis == Axis::Horizontal;
        c.anchorMin = across ? Vector2{0.f, 0.f} : Vector2{0.f, edge.y};
        c.anchorMax = across ? Vector2{0.f, 1.f} : Vector2{1.f, edge.y};
        // With the pivot on the start edge the content grows away from that edge, and an anchored
        // position of 0 means not scrolled.
        c.pivot = edge;
        list->content = content;

        items.clear();
        for (int i = 0; i < objects; ++i) {
            GameObject* item = GameObject::CreateUI("Item" + std::to_string(i), content);
            auto& r = item->transform().rectData();
            r.anchorMin = r.anchorMax = r.pivot = edge;
            r.sizeDelta = axis == Axis::Horizontal ? Vector2{kItem, kView} : Vector2{kView, kItem};
            // Init places the given items without asking the owner, so these bindings are entered
            // by hand.
            owner->shown[item] = start + i;
            items.push_back(item);
        }
        list->Init(owner, start, items, start, elements, kItem, kSpacing, 1, 0.f, 0.f, 0.f, false);
        SetScrolled(kPitch * static_cast<float>(start)); // the owner brings its start element into view
        h.StepFrame();                                   // the list starts
    }

    // Distance of an item from the content's start edge, along the scroll.
    float Along(const GameObject* item) const {
        // The sign turns positions into growing distances: in a vertical list an item at y = -1100
        // is 1100 along.
        return list->GetDimension(item->transform().localPosition.xy()) * static_cast<float>(list->OneOrMinusOne());
    }
    float Scrolled() const {
        // The content moves against the direction in which the items run, hence the opposite sign:
        // a vertical list scrolled by 501 has its content at y = +501.
        return list->GetDimension(content->transform().rect->anchoredPosition) *
               static_cast<float>(list->ReverseOneOrMinusOne());
    }
    void SetScrolled(float d) {
        // Writes the position directly, without pointer or clamping. The list reacts on the next
        // frame, so a StepFrame has to follow before anything is checked.
        content->transform().rectData().anchoredPosition =
            list->GetVector(d * static_cast<float>(list->ReverseOneOrMinusOne()));
    }

    // The live items are 11 consecutive elements, each bound to its slot and standing at
    // its element's place, in child order, and together they cover the view.
    void CheckWindow() {
        SCOPED_TRACE("scrolled " + std::to_string(Scrolled()) + ", first " + std::to_string(list->ListStartIndex()));
        const int first = list->ListStartIndex();
        // Slots are indexed by element, not by item object; elements without an item have an empty
        // slot.
        const auto& slots = list->ListObjects();
        int live = 0;
        for (int i = 0; i < static_cast<int>(slots.size()); ++i) {
            const GameObject* item = slots[static_cast<std::size_t>(i)].get();
            if (!item) continue;
            ++live;
            EXPECT_GE(i, first);
            // Together with the live count of 11 below, these bounds prove that each element of
            // the window has an item.
            EXPECT_LT(i, first + kObjects);
            EXPECT_EQ(owner->shown[item], i) << item->name();
            const float at = Along(item);
            const float whole = kPitch * static_cast<float>(i);
            // The first layout starts one spacing in, at 10 + 100 * i, while a recycled item lands
            // on 100 * i, so both places are valid. Exact comparison works because whole numbers
            // of this size have no rounding in a float.
            EXPECT_TRUE(at == whole || at == whole + kSpacing) << item->name() << " at " << at;
        }
        EXPECT_EQ(live, kObjects);
        const float d = Scrolled();
        EXPECT_LE(kPitch * static_cast<float>(first), d) << "the view's start is shown";
        // When the window already reaches the last element there is nothing left to bring in, so
        // the end is not checked.
        if (first + kObjects < list->ListMaxCount()) {
            EXPECT_LE(d + kView, kPitch * static_cast<float>(first + kObjects)) << "the view's end is shown";
        }
        // Starting at -1 lets element 0 pass, and the strict comparison also catches two children
        // showing the same element.
        int previous = -1;
        for (const auto& child : content->children()) {
            const int element = owner->shown[child.get()];
            EXPECT_GT(element, previous) << "children keep element order";
            previous = element;
        }
    }

    EngineHarness h;
    // These pointers own nothing. `items` stays in creation order, so once recycling has begun an
    // index into it is no longer an element number.
    GameObject* canvas = nullptr;
    GameObject* content = nullptr;
    ListOwner* owner = nullptr;
    DynamicScrollRect* list = nullptr;
    std::vector<GameObject*> items;
};

using Asked = std::vector<std::pair<std::string, int>>;

TEST_F(ScrollListTest, HundredElementsWithElevenObjects) {
    MakeList(Axis::Vertical, 100);
    for (int i = 0; i < kObjects; ++i) {
        // Item 3, for example, starts at -10 - 300 = -310.
        EXPECT_FLOAT_EQ(items[static_cast<std::size_t>(i)]->transform().localPosition.y, -10.f - 100.f * i);
        EXPECT_FLOAT_EQ(items[static_cast<std::size_t>(i)]->transform().localPosition.x, 0.f);
    }
    // 100 elements at a pitch of 100 give the length; the width is 0 because the content is
    // stretched across the view.
    EXPECT_EQ(content->transform().rect->sizeDelta, (Vector2{0.f, 10000.f}));
    h.StepFrames(3);
    EXPECT_TRUE(owner->asked.empty());

    // The view now ends at 1101, just past the 1100 that the items cover, so the item of element 0
    // moves on to element 11.
    SetScrolled(501.f);
    h.StepFrame();
    EXPECT_EQ(owner->asked, (Asked{{"Item0", 11}}));
    EXPECT_FLOAT_EQ(items[0]->transform().localPosition.y, -1100.f);
    EXPECT_EQ(list->ListStartIndex(), 1);
    EXPECT_FLOAT_EQ(list->ViewStartPosition(), 100.f);
    // The item also moves to the back of the children, which keeps them in element order.
    EXPECT_EQ(content->children().back().get(), items[0]);
    EXPECT_EQ(list->GetFirstListItem(), items[1]);
    h.StepFrames(5);
    EXPECT_EQ(owner->asked.size(), 1u) << "settled: nothing more to recycle";

    // The view spans 300 to 900 inside a window of 100 to 1200, so no item moves.
    SetScrolled(300.f);
    h.StepFrame();
    EXPECT_EQ(owner->asked.size(), 1u);
    // The way back starts while the view still begins inside element 1, which spans 100 to 200.
    // Turning on at 501 but back only at 199 leaves a wide gap, so small movements do not swap an
    // item to and fro.
    SetScrolled(199.f);
    h.StepFrame();
    EXPECT_EQ(owner->asked, (Asked{{"Item0", 11}, {"Item0", 0}}));
    EXPECT_FLOAT_EQ(items[0]->transform().localPosition.y, 0.f) << "a whole pitch, not the first -10";
    EXPECT_EQ(list->ListStartIndex(), 0);
    EXPECT_FLOAT_EQ(list->ViewStartPosition(), 0.f);
    EXPECT_EQ(content->children().front().get(), items[0]);
    EXPECT_EQ(list->GetFirstListItem(), items[0]);
}

TEST_F(ScrollListTest, RefusedElementIsAskedAgainWithoutShiftingTheLayout) {
    MakeList(Axis::Vertical, 100);
    owner->refuse = {11};
    SetScrolled(501.f);
    h.StepFrame();
    EXPECT_EQ(owner->asked, (Asked{{"Item0", 11}}));
    // A refusal must change nothing: had the start moved on anyway, each later element would be
    // one place off.
    EXPECT_EQ(list->ListStartIndex(), 0);
    EXPECT_FLOAT_EQ(list->ViewStartPosition(), 0.f);
    EXPECT_FLOAT_EQ(items[0]->transform().localPosition.y, -10.f);

    owner->refuse.clear();
    // The scroll position is unchanged, so it is the frame alone that makes the list ask again.
    h.StepFrame();
    EXPECT_EQ(owner->asked.back(), (std::pair<std::string, int>{"Item0", 11}));
    EXPECT_FLOAT_EQ(items[0]->transform().localPosition.y, -1100.f) << "element 11 at its own place";
    CheckWindow();

    // The same towards the start: at 150 element 0 is wanted, and while it is refused the window
    // keeps starting at 100.
    owner->refuse = {0};
    SetScrolled(150.f);
    h.StepFrame();
    EXPECT_EQ(owner->asked.back(), (std::pair<std::string, int>{"Item0", 0}));
    EXPECT_FLOAT_EQ(list->ViewStartPosition(), 100.f);
    owner->refuse.clear();
    h.StepFrame();
    EXPECT_FLOAT_EQ(items[0]->transform().localPosition.y, 0.f);
    CheckWindow();
}

TEST_F(ScrollListTest, RemovedListAndGoneOwnerStopRecycling) {
    MakeList(Axis::Vertical, 100);
    // `owner` must not be used after this. That rules out `asked` and also CheckWindow, which
    // reads `shown`, so the list and the item positions are checked instead.
    engine::Destroy(owner->gameObject());
    h.StepFrame();
    SetScrolled(501.f);
    h.StepFrames(2);
    EXPECT_EQ(list->ListStartIndex(), 0) << "a destroyed owner is not asked";
    EXPECT_FLOAT_EQ(items[0]->transform().localPosition.y, -10.f);

    // A Ref turns false once its object is destroyed; the plain pointer in `items` could not show
    // that.
    const engine::Ref<GameObject> first = items[0];
    list->RemoveAllListObjects();
    h.StepFrame();
    EXPECT_FALSE(first) << "the held items are destroyed";
    EXPECT_EQ(content->childCount(), 0);
    EXPECT_EQ(list->GetFirstListItem(), nullptr);
    EXPECT_TRUE(list->ListObjects().empty());
    list->RemoveAllListObjects(); // empty: nothing to do
}

// Lists that must never call their owner, whatever the scroll.
struct QuietCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    int elements;
    int objects;
    // Init adds the spacing to this: -10 + 10 gives a pitch of 0, which is refused.
    float itemSize;
    int lineCount;
    bool refused; // Init logs an error and keeps no slots
};

class QuietListTest : public ScrollListTest, public ::testing::WithParamInterface<QuietCase> {};

TEST_P(QuietListTest, NeverAsksTheOwner) {
    const QuietCase& c = GetParam();
    MakeList(Axis::Vertical, 100); // a valid layout first, to be replaced
    // `objects` may be at most 11, the number of items MakeList created; more would run past the
    // end of the vector.
    std::vector<GameObject*> given(items.begin(), items.begin() + c.objects);
    list->Init(owner, 0, given, 0, c.elements, c.itemSize, kSpacing, c.lineCount, 0.f, 0.f, 0.f, false);
    // Compared both ways, so an accepted case also fails if the error is logged.
    EXPECT_EQ(Debug::HasLine("[DynamicScrollRect] Init refused"), c.refused);
    // Goes forward and back again, so both directions of recycling get their chance to ask.
    for (float d : {0.f, 501.f, 3000.f, 0.f}) {
        SetScrolled(d);
        h.StepFrames(2);
    }
    EXPECT_TRUE(owner->asked.empty());
    if (c.refused || c.elements == 0) {
        // The valid layout from MakeList must be gone too, not left over from before the refused
        // or empty Init.
        EXPECT_EQ(list->GetFirstListItem(), nullptr);
    } else {
        EXPECT_EQ(list->GetFirstListItem(), items[0]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuietListTest,
    ::testing::Values(QuietCase{"FewerElementsThanObjects", 5, kObjects, kItem, 1, false},
                      QuietCase{"NoElements", 0, 0, kItem, 1, false},
                      QuietCase{"ZeroPitch", 100, kObjects, -kSpacing, 1, true},
                      QuietCase{"NoItemsPerLine", 100, kObjects, kItem, 0, true},
                      QuietCase{"NegativeCount", -1, kObjects, kItem, 1, true}),
    [](const ::testing::TestParamInfo<QuietCase>& p) { return std::string(p.param.name); });

TEST_F(ScrollListTest, NoElementsLeavesTheContentWithoutSize) {
    // With neither elements nor items the length must be exactly 0, with no spacing left over.
    MakeList(Axis::Vertical, 0, 0);
    EXPECT_FLOAT_EQ(content->transform().rect->sizeDelta.y, 0.f);
}

class ScrollListAxisTest : public ScrollListTest, public ::testing::WithParamInterface<Axis> {
protected:
    // Screen movement of the pointer that scrolls the list on.
    Vector2 Forward() const {
        // The pointer moves against the scroll: a horizontal list advances when it is dragged to
        // the left.
        switch (GetParam()) {
        case Axis::Horizontal: return {-500.f, 0.f};
        case Axis::Vertical: return {0.f, 500.f};
        case Axis::VerticalReverse: return {0.f, -500.f};
        }
        return {};
    }

    // One drag through the pointer, checking the window on every frame.
    void Drag(Vector2 by) {
        // The path is centred on (360, 640). A vertical drag of 500 runs from 390 to 890, so
        // either direction starts inside a view of 600 around that point.
        const Vector2 from = Vector2{360.f, 640.f} - by * 0.5f;
        h.PointerDown(from);
        CheckWindow();
        for (int k = 1; k <= 10; ++k) {
            // Ten steps of 50 each, half a pitch, so the window is checked in between elements as
            // well.
            h.PointerMove(from + by * (static_cast<float>(k) / 10.f));
            CheckWindow();
            furthest = std::max(furthest, list->ListStartIndex());
        }
        h.PointerUp(from + by);
        CheckWindow();
    }

    int furthest = 0;
};

TEST_P(ScrollListAxisTest, RecyclesWhileDraggingBothWays) {
    MakeList(GetParam(), 100);
    CheckWindow();
    for (int i = 0; i < 4; ++i) Drag(Forward());
    EXPECT_GT(Scrolled(), 1500.f);
    // Scrolled past 1500, the view ends past 2100; eleven items reach that far only if the first
    // one is at least 10.
    EXPECT_GE(list->ListStartIndex(), 10);
    const int reached = list->ListStartIndex();
    // Five drags back against four forward, so the clamp is what stops the list at 0.
    for (int i = 0; i < 5; ++i) Drag(-Forward()); // the last one runs into the start
    EXPECT_NEAR(Scrolled(), 0.f, 0.01f);
    EXPECT_EQ(list->ListStartIndex(), 0);
    // If the way back had ever pushed the window further on, `furthest` would be larger.
    EXPECT_EQ(furthest, reached);
    EXPECT_EQ(list->GetFirstListItem(), content->children().front().get());
}

TEST_P(ScrollListAxisTest, StartsMidListAndScrollsEitherWay) {
    MakeList(GetParam(), 100, kObjects, 20);
    // 20 * 100 plus the leading spacing of 10.
    EXPECT_FLOAT_EQ(Along(items[0]), 2010.f);
    CheckWindow();
    // A step of 37 does not divide the pitch, so the view starts at changing offsets within the
    // elements.
    for (float d = 2000.f; d <= 3000.f; d += 37.f) {
        SetScrolled(d);
        h.StepFrame();
        CheckWindow();
    }
    for (float d = 3000.f; d >= 0.f; d -= 37.f) {
        SetScrolled(d);
        h.StepFrame();
        CheckWindow();
    }
    // The loop ends at 3, since 3000 - 81 * 37 = 3, so the very start has to be set separately.
    SetScrolled(0.f);
    h.StepFrames(2);
    CheckWindow();
    EXPECT_EQ(list->ListStartIndex(), 0);
}

INSTANTIATE_TEST_SUITE_P(Axes, ScrollListAxisTest,
                         ::testing::Values(Axis::Horizontal, Axis::Vertical, Axis::VerticalReverse), AxisName);

} // namespace
