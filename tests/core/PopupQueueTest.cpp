/*
 * Runs the popup waiting list through short sequences of calls and checks its order, its log lines
 * and the separate id of the popup on screen. The list is a vector whose back is shown next, so
 * appending an id puts it ahead of those already waiting. List and state are static, so the
 * fixture resets them around each test.
 */
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "core/popup/POPUP_DEFINE.h"
#include "engine/Debug.h"
#include "support/EngineHarness.h"

using engine::Debug;
using testing_support::EngineHarness;
using Q = POPUP_DEFINE;

namespace {

class PopupQueueTest : public ::testing::Test {
protected:
    void SetUp() override { Q::ResetForTest(); }
    void TearDown() override { Q::ResetForTest(); }
    EngineHarness h; // captured log
};

struct QueueCase {
    const char* what;
    std::function<void()> operations;
    std::vector<int> list; // index 0 first; the last is shown next
};

TEST_F(PopupQueueTest, OperationsLeaveTheListInOrder) {
    // Add skips an id already waiting, but Insert does not. Add(7), Add(3), Insert(0, 3) gives {3,
    // 7, 3}, and Remove(3) then takes the front one and leaves {7, 3}.
    const QueueCase cases[] = {
        {"Add keeps an id's earlier place", [] { Q::Add(3); Q::Add(7); Q::Add(3); }, {3, 7}},
        {"PushLast makes a queued id the next", [] { Q::Add(3); Q::Add(7); Q::PushLast(3); }, {7, 3}},
        {"PushLast appends a new id", [] { Q::Add(3); Q::PushLast(5); }, {3, 5}},
        {"AddFirst is PushLast", [] { Q::Add(3); Q::Add(7); Q::AddFirst(3); }, {7, 3}},
        {"MoveLast of an absent id changes nothing", [] { Q::Add(3); Q::Add(7); Q::MoveLast(5); }, {3, 7}},
        {"MoveLast of a queued id makes it the next", [] { Q::Add(3); Q::Add(7); Q::MoveLast(3); }, {7, 3}},
        {"Insert at 0 shows the id last", [] { Q::Add(7); Q::Add(3); Q::Insert(0, 9); }, {9, 7, 3}},
        {"Insert at the count is the next", [] { Q::Add(7); Q::Insert(1, 9); }, {7, 9}},
        {"Insert makes a second entry", [] { Q::Add(7); Q::Add(3); Q::Insert(0, 3); }, {3, 7, 3}},
        {"Insert outside the list is refused", [] { Q::Add(7); Q::Insert(2, 9); Q::Insert(-1, 9); }, {7}},
        {"Remove takes the first occurrence", [] { Q::Add(7); Q::Add(3); Q::Insert(0, 3); Q::Remove(3); }, {7, 3}},
        {"Remove of an absent id changes nothing", [] { Q::Add(7); Q::Remove(4); }, {7}},
        {"Clear empties the list", [] { Q::Add(7); Q::Add(3); Q::Clear(); }, {}},
    };
    for (const QueueCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one test body, so the fixture's reset does not run between them and each
        // would otherwise start with the ids of the last.
        Q::Clear();
        c.operations();
        EXPECT_EQ(Q::listPopup, c.list);
        EXPECT_EQ(Q::GetPopupCount(), static_cast<int>(c.list.size()));
        EXPECT_EQ(Q::IsEmpty(), c.list.empty());
        EXPECT_EQ(Q::PeekPopup(), c.list.empty() ? Q::POPUP_NONE : c.list.back());
    }
}

TEST_F(PopupQueueTest, NextPopupIsTakenFromTheEndUntilNone) {
    Q::Add(3);
    Q::Add(7);
    // Ignored, because 3 is already waiting. The list stays {3, 7}, so 7 is taken first and 3
    // second.
    Q::Add(3);
    EXPECT_EQ(Q::GetIndex(7), 1);
    EXPECT_EQ(Q::GetIndex(5), -1);
    EXPECT_TRUE(Q::IsContain(3));
    EXPECT_EQ(Q::GetNextPopup(), 7);
    EXPECT_EQ(Q::GetNextPopup(), 3);
    // Taking from an empty list returns POPUP_NONE, so a caller can loop until it sees that value.
    EXPECT_EQ(Q::GetNextPopup(), Q::POPUP_NONE);
    EXPECT_EQ(Q::PeekPopup(), Q::POPUP_NONE);
    EXPECT_TRUE(Q::IsEmpty());
}

TEST_F(PopupQueueTest, PopupStateIsTheIdOnScreen) {
    EXPECT_FALSE(Q::IsDisplayed());
    Q::POPUP_STATE(Q::POPUP_QUIT);
    // The literal pins the number behind POPUP_QUIT, so renumbering the ids fails here.
    EXPECT_EQ(Q::GetNowPopupState(), 45);
    EXPECT_TRUE(Q::IsDisplayed());
    Q::POPUP_STATE(0);
    EXPECT_FALSE(Q::IsDisplayed());
}

TEST_F(PopupQueueTest, LogAndPrintFormats) {
    Q::Add(7);
    EXPECT_TRUE(Debug::HasLine("[POPUP] Add : 7"));
    Q::Add(3);
    Debug::ClearCapturedLines();

    Q::Log();
    Q::Print();
    // A reference to the live log, not a copy: the later clear and the lines written after it are
    // seen through the same name.
    const auto& lines = Debug::CapturedLines();
    // Log writes one line for each entry and Print a single one, so two ids give three. The assert
    // stops the test before a missing line is indexed.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "[POPUP_QUEUE] 0  ID : 7");
    EXPECT_EQ(lines[1].text, "[POPUP_QUEUE] 1  ID : 3");
    EXPECT_EQ(lines[2].text, "[0] : 7\n[1] : 3\n") << "Print writes the whole list as one entry";

    Q::Clear();
    Debug::ClearCapturedLines();
    Q::Log();
    Q::Print();
    // On an empty list the two calls together write just one line.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "Empty");
}

TEST_F(PopupQueueTest, RefusedInsertSaysWhy) {
    // An index may run from 0 to the count, where the count itself means append. With nothing
    // queued only 0 is valid, so 1 is refused and logged.
    Q::Insert(1, 9);
    EXPECT_TRUE(Q::IsEmpty());
    EXPECT_TRUE(Debug::HasLine("[POPUP] Insert : index 1 outside the queue of 0, popup 9 not queued"));
}

} // namespace
