/*
 * Drives the paging carousel with hand-made drag events and frame steps, then checks two small
 * neighbours, the content slot and the level-list record. The carousel fixture builds five
 * screen-wide pages, hooks up its listeners while the view is inactive and then enables it, which
 * starts the widget. Tests move it through Drag, MoveRight or InitScroll and let frames run until
 * the glide ends. The completed pages collect in one vector, which a test clears before the part
 * it wants to judge.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/records/ChampMap.h"
#include "core/ui/InfiniteScrollSnap.h"
#include "core/ui/UIContentSlot.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "support/EngineHarness.h"

namespace {

using engine::GameObject;

// The endless list beside the widget: records how it was started.
class RecordingList : public engine::Component, public IInfiniteScrollList {
public:
    void Init(int startIndex) override { inits.push_back(startIndex); }
    std::vector<int> inits;
};

// Five pages of one screen leave four screens of travel, so neighbouring pages lie 1 / (5 - 1) =
// 0.25 apart in normalised position. The positions in the tests below follow from this.
constexpr int kPages = 5;

// Holds one running carousel per test. The harness is the first member, so it exists before SetUp
// creates any object.
class ScrollSnapTest : public ::testing::Test {
protected:
    // A full-screen horizontal carousel of five screen-wide pages.
    void SetUp() override {
        engine::Screen::ResetForTest();
        const float w = static_cast<float>(engine::Screen::width());
        const float hgt = static_cast<float>(engine::Screen::height());
        GameObject* canvas = GameObject::CreateUI("Canvas");
        canvas->AddComponent<engine::Canvas>();
        canvas->transform().rectData().sizeDelta = {w, hgt};
        view = GameObject::CreateUI("Carousel", canvas);
        view->transform().rectData().sizeDelta = {w, hgt};
        view->AddComponent<engine::Image>();
        scroll = view->AddComponent<engine::ScrollRect>();
        scroll->vertical = false;
        // Without inertia the scroll view adds no movement of its own after a release, so position
        // changes come from the test or from the snap widget.
        scroll->inertia = false;
        GameObject* content = GameObject::CreateUI("Content", view);
        engine::RectData& c = content->transform().rectData();
        c.anchorMin = {0.f, 0.f};
        c.anchorMax = {0.f, 1.f};
        c.pivot = {0.f, 0.5f};
        // The content is anchored to the left edge with no horizontal stretch, so sizeDelta.x is
        // its full width: five screens.
        c.sizeDelta = {w * kPages, 0.f};
        for (int i = 0; i < kPages; ++i) GameObject::CreateUI("Page" + std::to_string(i), content);
        scroll->content = content;
        list = view->AddComponent<RecordingList>();
        // The view is switched off before the snap widget is added, so the widget starts only at
        // SetActive(true) below. By then the listener is attached and catches the very first page
        // report.
        view->SetActive(false);
        snap = view->AddComponent<InfiniteScrollSnap>();
        snap->OnCompleteEvent.emplace();
        snap->OnCompleteEvent->AddListener([this](int page) { pages.push_back(page); });
        view->SetActive(true); // enabling starts the carousel
        h.StepFrame();
    }

    // A drag of `pixels` along the axis over `frames` frames, the view following it to
    // `position`; released at the end.
    void Drag(float pixels, int frames, float position) {
        // The event's position is never set; the widget is fed the delta of each frame and the
        // scroll position. `pixels` and `position` are therefore independent inputs, and a case
        // must choose a pair that suits it.
        engine::PointerEventData e;
        snap->OnBeginDrag(e);
        const float start = snap->Position();
        for (int i = 1; i <= frames; ++i) {
            // The frame is stepped before each OnDrag so that time passes between the events; the
            // length of a swipe is part of what decides a flick.
            h.StepFrame();
            scroll->setHorizontalNormalizedPosition(start + (position - start) * static_cast<float>(i) / frames);
            e.delta = {pixels / static_cast<float>(frames), 0.f};
            snap->OnDrag(e);
        }
        snap->OnEndDrag(e);
    }

    // Gives the glide at most 300 frames, five seconds at 60 a second, so a glide that never ends
    // fails the test instead of hanging it.
    void RunUntilSettled() {
        for (int i = 0; i < 300 && snap->isScrolling; ++i) h.StepFrame();
        EXPECT_FALSE(snap->isScrolling) << "the glide never ended";
    }

    testing_support::EngineHarness h;
    GameObject* view = nullptr;
    engine::ScrollRect* scroll = nullptr;
    RecordingList* list = nullptr;
    InfiniteScrollSnap* snap = nullptr;
    std::vector<int> pages;
};

// Enabling alone reports page 0 once and starts the neighbouring list once with index -1.
// InitScroll(3) then places the view at 3 * 0.25 = 0.75 with no frame stepped in between.
TEST_F(ScrollSnapTest, EnablingCountsThePagesAndStartsTheList) {
    EXPECT_EQ(snap->totalPages, kPages);
    EXPECT_FLOAT_EQ(snap->step, 0.25f);
    EXPECT_EQ(pages, (std::vector<int>{0}));
    EXPECT_EQ(list->inits, (std::vector<int>{-1}));

    snap->InitScroll(3);
    EXPECT_EQ(snap->currentPage, 3);
    EXPECT_NEAR(snap->Position(), 0.75f, 1e-4f);
}

// Negative pages count back from the end: -1 is page 4, and -6 is one full turn plus one, so 4
// again. Exact multiples such as 5 and -5 give 0.
TEST_F(ScrollSnapTest, PagesWrapAroundThePageCount) {
    const std::vector<std::pair<int, int>> cases = {{0, 0}, {4, 4}, {5, 0}, {7, 2}, {-1, 4}, {-5, 0}, {-6, 4}, {-9, 1}};
    for (const auto& [page, wrapped] : cases) EXPECT_EQ(snap->GetRelativePage(page), wrapped) << page;
    snap->currentPage = 7;
    // Without an argument the current page is wrapped: 7 becomes 2.
    EXPECT_EQ(snap->GetRelativePage(), 2);
}

// A tenth of a screen flicks when done in 0.1 s but not in 0.2 s, and neither a very short nor a
// very long drag flicks. When there is no flick, the nearest page to the released position wins:
// 0.3 / 0.25 = 1.2 gives page 1, and 0.49 / 0.25 = 1.96 gives page 2.
TEST_F(ScrollSnapTest, AReleaseFlicksOnOrSnapsBack) {
    const float w = static_cast<float>(engine::Screen::width());
    struct Case {
        const char* name;
        int from;
        float pixels;
        int frames; // at 60 a second
        float position;
        int page;        // the page it settles on
        float settledAt; // its normalised position
    };
    const std::vector<Case> cases = {
        {"10% left in 0.1 s: the next page", 0, -0.1f * w, 6, 0.025f, 1, 0.25f},
        {"10% left in 0.2 s: back to the page under the finger", 0, -0.1f * w, 12, 0.025f, 0, 0.f},
        {"10% right in 0.1 s: the previous page", 2, 0.1f * w, 6, 0.475f, 1, 0.25f},
        {"half a screen quickly: never a flick, the page the drag reached", 0, -0.5f * w, 6, 0.3f, 1, 0.25f},
        {"a drag too small to flick snaps back", 2, -0.03f * w, 3, 0.49f, 2, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one carousel, so the current page, the last page and the view are put
        // back together before each drag.
        snap->currentPage = c.from;
        snap->LastPage = c.from;
        scroll->setHorizontalNormalizedPosition(0.25f * static_cast<float>(c.from));
        pages.clear();
        Drag(c.pixels, c.frames, c.position);
        RunUntilSettled();
        EXPECT_EQ(snap->currentPage, c.page);
        // The glide may finish within movementTreshold of its target, so the check allows that
        // much.
        EXPECT_NEAR(snap->Position(), c.settledAt, snap->movementTreshold + 1e-4f);
        ASSERT_FALSE(pages.empty());
        EXPECT_EQ(pages.back(), c.page);
        // Both sums must be back at zero, or the next drag would start with the distance and time
        // of this one.
        EXPECT_EQ(snap->accumulatedSwipe, 0.f);
        EXPECT_EQ(snap->accumulatedSwipeTime, 0.f);
    }
}

TEST_F(ScrollSnapTest, ADragStopsAGlideAndIsIgnoredWhileOneRuns) {
    snap->MoveRight();
    EXPECT_TRUE(snap->isScrolling);
    EXPECT_EQ(snap->currentPage, 1);
    snap->MoveRight(); // ignored while gliding
    EXPECT_EQ(snap->currentPage, 1);

    engine::PointerEventData e;
    e.delta = {-40.f, 0.f};
    // This OnDrag comes without OnBeginDrag while the glide runs, so its 40 pixels must not be
    // added to the swipe.
    snap->OnDrag(e);
    EXPECT_EQ(snap->accumulatedSwipe, 0.f);

    pages.clear();
    snap->OnBeginDrag(e);
    EXPECT_FALSE(snap->isScrolling);
    const float stoppedAt = snap->Position();
    // Ten more frames show that the glide is really cancelled and does not resume.
    h.StepFrames(10);
    EXPECT_EQ(snap->Position(), stoppedAt);
    EXPECT_TRUE(pages.empty()) << "a stopped glide reports no page";
}

// The item starts with an offset and a double scale so that the reset by SetItem can be seen. The
// slot remembers its item, which lets Reparent fetch it back after something else has taken it.
TEST(UIContentSlotTest, HoldsItsItemAtItsOriginAndSizesOnlyWithALayoutElement) {
    testing_support::EngineHarness h;
    GameObject* slotObject = GameObject::CreateUI("Slot");
    auto* slot = slotObject->AddComponent<UIContentSlot>();
    GameObject* item = GameObject::CreateUI("Item");
    item->transform().localPosition = {30.f, 40.f, 0.f};
    item->transform().localScale = {2.f, 2.f, 1.f};
    slot->SetItem(item);
    EXPECT_EQ(item->parent(), slotObject);
    EXPECT_EQ(item->transform().localPosition, (engine::Vector3{0.f, 0.f, 0.f}));
    EXPECT_EQ(item->transform().localScale, (engine::Vector3{1.f, 1.f, 1.f}));

    GameObject* elsewhere = GameObject::CreateUI("Elsewhere");
    item->SetParent(elsewhere);
    slot->Reparent();
    EXPECT_EQ(slot->GetItem()->parent(), slotObject);

    slot->SetMinSize(100.f, 50.f); // no layout element: nothing
    slot->layoutElement = slotObject->AddComponent<engine::LayoutElement>();
    slotObject->transform().rectData().sizeDelta = {80.f, 20.f};
    slot->SetMinSize(100.f, 50.f);
    // SetHeight changes only the height of the slot's own rect: the width stays 80 and the
    // layout's minimum height stays 50.
    slot->SetHeight(70.f);
    EXPECT_EQ(slot->layoutElement->minWidth, 100.f);
    EXPECT_EQ(slot->layoutElement->minHeight, 50.f);
    EXPECT_EQ(slotObject->transform().rect->sizeDelta, (engine::Vector2{80.f, 70.f}));
}

} // namespace

namespace {

// The second record has no "move" and must not make the read fail; both lists are read by their
// JSON names.
TEST(ChampMapTest, ReadsItsLevelAndSubLevelLists) {
    const auto read = engine::FromJson<ChampMap>(
        R"({"game_champ":[{"gid":901,"move":20},{"gid":902}],"game_sub_champ":[{"gid":901,"order":2}]})");
    ASSERT_TRUE(read.ok()) << read.error();
    ASSERT_EQ(read.value().game_champ.size(), 2u);
    EXPECT_EQ(read.value().game_champ[0].move, 20);
    ASSERT_EQ(read.value().game_sub_champ.size(), 1u);
    EXPECT_EQ(read.value().game_sub_champ[0].order, 2);
}

} // namespace
