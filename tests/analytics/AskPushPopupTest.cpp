// The notification-permission popup (70) and its manager on the manual clock: each variant's
// content from the queue, the three answers with their event and stored flag, the close action
// run once, the buttons bound anew at each showing, and the ask settings with their stored
// counters.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analytics/notifications/AskPushPopup.h"
#include "analytics/notifications/IosPushManager.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/Singleton.h"
#include "core/Version_PL.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "engine/Debug.h"
#include "engine/KeyValueStore.h"
#include "social/FacebookManager.h"
#include "support/EngineHarness.h"
#include "support/PopupTestScene.h"
#include "support/ScriptedSocialNetwork.h"

namespace {

using D = POPUP_DEFINE;
using G = GameGlobalData;
using Type = AskPushPopup::Type;

// Fixture for the popup tests. The members are built before SetUp runs, and h, declared after sdk,
// is destroyed first, so the scripted network outlives the engine harness.
class AskPushPopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Singletons and statics outlive a single test, so they are cleared before the set-up as
        // well as after the test.
        Reset();
        sdk->Init([] {}, [](bool) {});
        UserGameDataContainer data;
        data.userInfo.hv_uid = "u-7";
        // The permission event reads this level and the 0 days below back as
        // PLAYER_LEVEL_HIGHEST_PLAYABLE and PLAYER_DAYS_SINCE_INSTALL.
        data.userInfo.game_level = 31;
        data.userInfo.reg_since_ago = 0;
        GameDataManager::Instance()->gameDataContainer = std::move(data);
        G::popupSession = 1;
        G::CURRENT_SCENE = G::LOBBY_SCENE;
        testing_support::LoadPopupScene(h, "LobbyLike", {G::LOBBY_SCENE});
        h.StepFrame();
        // Whatever the start-up and the scene load logged is dropped, so a test counts its own
        // events only.
        sdk->events.clear();
    }
    void TearDown() override { Reset(); }
    static void Reset() {
        ResetSingletonsForTest();
        G::ResetForTest();
        D::ResetForTest();
        FacebookManager::ResetStaticsForTest();
    }

    static AskPushPopup& Popup() { return *AskPushPopup::Instance(); }
    static UIAskPush& View() { return *Popup().ui; }
    // The popup state alone is not enough: while isTween is set a close request is ignored, so a
    // test acting on the state alone could lose its press.
    static bool Up() { return D::GetNowPopupState() == D::POPUP_IOS_PUSH_ASK && !Popup().isTween; }
    // A null reference counts as not shown, and so does an active object below an inactive parent.
    static bool Shown(const engine::Ref<engine::GameObject>& object) { return object && object->activeInHierarchy(); }
    // Walks from the object up to its root and puts each name in front: C under B under A grows
    // from "C" to "B/C" to "A/B/C". A null object gives an empty path.
    static std::string PathOf(const engine::GameObject* object) {
        std::string path;
        for (; object; object = object->parent()) path = object->name() + (path.empty() ? "" : "/" + path);
        return path;
    }
    // Goes through the harness by scene path instead of invoking onClick directly. False means
    // that the button is missing or that the harness did not press it, hence the ASSERT_TRUE
    // around the calls.
    bool Press(const engine::Ref<engine::Button>& button) {
        return button && h.PressButton(PathOf(button->gameObject()));
    }
    // Counts 60 frames to the second, so the default 3.0 allows 180 steps. The condition is a
    // plain function pointer, which the static Up and Closed fit but a capturing lambda would not.
    bool Until(bool (*done)(), double seconds = 3.0) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0); ++frame) {
            if (done()) return true;
            h.StepFrame();
        }
        // Looks once more, because the last step may be the one that fulfilled the condition.
        return done();
    }
    // Open with its animation over and the frame settled where the buttons are.
    bool Opened() {
        if (!Until(Up)) return false;
        h.StepFrames(20);
        return true;
    }
    // This also holds while nothing has been shown yet, so it proves a close only after Opened has
    // succeeded.
    static bool Closed() { return D::GetNowPopupState() == 0 && !AskPushPopup::Instance()->isTween; }
    // The "IS_ALLOWED" of every permission event so far.
    std::vector<int> Answers() const {
        std::vector<int> allowed;
        // Events with other names are skipped. A permission event must carry the key with an int:
        // the result of Find is dereferenced unchecked, and std::get throws on another type.
        for (const auto& event : sdk->events)
            if (event.name == "IOS_PUSH_PERMISSION")
                allowed.push_back(std::get<int>(*event.parameters.Find("IS_ALLOWED")));
        return allowed;
    }

    testing_support::ScopedSocialNetwork sdk;
    testing_support::EngineHarness h;
};

// Runs the three variants one after another on the same popup object, so content left visible by
// an earlier variant fails the later one.
TEST_F(AskPushPopupTest, EachVariantFromTheQueueShowsOnlyItsOwnContent) {
    struct Case {
        Type type;
        bool levelClear, lastLevelClear, noMoreLife;
    };
    for (const Case& c : {Case{Type::LEVEL_CLEAR, true, false, false}, Case{Type::LAST_LEVEL_CLEAR, false, true, false},
                          Case{Type::NO_MORE_LIFE, false, false, true}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // The queue is given only the popup's number, so the variant has to be set on the popup
        // before it is added.
        Popup().popupType = c.type;
        D::Add(D::POPUP_IOS_PUSH_ASK);
        ASSERT_TRUE(Opened());
        // Showing the popup has taken its entry off the queue; a leftover entry would bring it up
        // again after the close.
        EXPECT_TRUE(D::IsEmpty());
        EXPECT_EQ(Shown(View().goLevelClear), c.levelClear);
        EXPECT_EQ(Shown(View().goLastLevelClear), c.lastLevelClear);
        EXPECT_EQ(Shown(View().goNoMoreLife), c.noMoreLife);
        // The three buttons belong to every variant, unlike the content objects above.
        for (const auto* button : {&View().btnYes, &View().btnLater, &View().btnClose})
            EXPECT_TRUE(Shown(engine::Ref<engine::GameObject>((*button)->gameObject())));
        // Each round ends fully closed, so the next Add finds no popup in its way. Each of these
        // closes also counts as an answer of 0, which gives the three zeros at the end.
        ASSERT_TRUE(Press(View().btnClose));
        ASSERT_TRUE(Until(Closed));
    }
    EXPECT_EQ(Answers(), (std::vector<int>{0, 0, 0}));
}

TEST_F(AskPushPopupTest, YesStoresTheAskAndAnswersOneLaterCloseAndBackAnswerZero) {
    struct Case {
        const char* name;
        int answer; // 0 Yes, 1 Later, 2 Close, 3 the back key
        int allowed;
        int asked;
    };
    // The order matters: nothing resets the stored flag between cases, so "yes" comes last. A
    // "later" after it would read IOS_PUSH_ASKED as 1 where 0 is expected.
    const Case cases[] = {
        {"later", 1, 0, 0},
        {"close", 2, 0, 0},
        {"back key", 3, 0, 0},
        {"yes", 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sdk->events.clear();
        int calls = 0;
        Popup().ShowPopup(Type::LEVEL_CLEAR, [&calls] { ++calls; });
        ASSERT_TRUE(Opened());
        // Indexed by Case::answer, so the order must stay Yes, Later, Close; 3 lies outside the
        // array and takes the other branch.
        const engine::Ref<engine::Button> buttons[] = {View().btnYes, View().btnLater, View().btnClose};
        if (c.answer < 3) {
            ASSERT_TRUE(Press(buttons[c.answer]));
        } else {
            // The back key is played by asking the popup manager to close the popup, which must
            // end in the same answer of 0 as the Close button.
            PopupManager::Instance()->ClosePopup(D::POPUP_IOS_PUSH_ASK);
        }
        EXPECT_EQ(calls, 0) << "the action waits for the close";
        ASSERT_TRUE(Until(Closed));
        // Half a second beyond the close gives a wrongly repeated action or event time to show up
        // in the counts below.
        h.RunSeconds(0.5);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(Answers(), (std::vector<int>{c.allowed}));
        EXPECT_EQ(engine::Prefs::GetInt("IOS_PUSH_ASKED"), c.asked);
        EXPECT_EQ(IosPushManager::Instance()->IsAsked(), c.asked == 1);
    }
}

TEST_F(AskPushPopupTest, ThePermissionEventCarriesThePromptsRecordInOrder) {
    Popup().ShowPopup(Type::NO_MORE_LIFE, {});
    ASSERT_TRUE(Opened());
    ASSERT_TRUE(Press(View().btnYes));
    // No frame is stepped after the press, so the event has to be sent by the press itself and not
    // by the end of the closing animation.
    ASSERT_EQ(Answers().size(), 1u);
    const auto& event = *std::find_if(sdk->events.begin(), sdk->events.end(),
                                      [](const auto& e) { return e.name == "IOS_PUSH_PERMISSION"; });
    EXPECT_EQ(event.name, "IOS_PUSH_PERMISSION");
    EXPECT_EQ(event.valueToSum, 0.0f);
    std::vector<std::string> keys;
    // The parameters are walked in their stored order, so the comparison below fails on a moved
    // key as well as on a missing or extra one.
    for (const auto& [key, value] : event.parameters) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"NID", "LEVEL_NUMBER", "PLAYER_LEVEL_HIGHEST_PLAYABLE",
                                              "POPUP_LOCATION", "IS_ALLOWED", "VIEW_COUNT", "PLATFORM",
                                              "PLAYER_DAYS_SINCE_INSTALL", "IS_FIRST_SESSION"}));
    const auto at = [&event](const char* key) { return *event.parameters.Find(key); };
    // Everything from here on that is not set by the player data or the answer has the value of a
    // record in which only the answer was filled in: 0, 0, "ETC" and a view count of 0.
    EXPECT_EQ(std::get<int>(at("NID")), 0);
    EXPECT_EQ(std::get<int>(at("LEVEL_NUMBER")), 0);
    // From the player data of SetUp, as are the days since install below.
    EXPECT_EQ(std::get<int>(at("PLAYER_LEVEL_HIGHEST_PLAYABLE")), 31);
    EXPECT_EQ(std::get<std::string>(at("POPUP_LOCATION")), "ETC");
    EXPECT_EQ(std::get<int>(at("IS_ALLOWED")), 1);
    EXPECT_EQ(std::get<int>(at("VIEW_COUNT")), 0);
    EXPECT_EQ(std::get<int>(at("PLAYER_DAYS_SINCE_INSTALL")), 0);
    EXPECT_EQ(std::get<std::string>(at("IS_FIRST_SESSION")), "YES");
}

// A press uses up its own button's binding only; the showing after must still answer once.
TEST_F(AskPushPopupTest, EachShowingAnswersOnceWhateverThePreviousShowingWasClosedWith) {
    // Yes, Later and Close each end one showing. A binding left over from an earlier showing would
    // add a second answer, making the list longer than the expected 1, 0, 0.
    Popup().ShowPopup(Type::LEVEL_CLEAR, {});
    ASSERT_TRUE(Opened());
    ASSERT_TRUE(Press(View().btnYes));
    ASSERT_TRUE(Until(Closed));
    Popup().ShowPopup(Type::LEVEL_CLEAR, {});
    ASSERT_TRUE(Opened());
    ASSERT_TRUE(Press(View().btnLater));
    ASSERT_TRUE(Until(Closed));
    Popup().ShowPopup(Type::LEVEL_CLEAR, {});
    ASSERT_TRUE(Opened());
    ASSERT_TRUE(Press(View().btnClose));
    ASSERT_TRUE(Until(Closed));
    EXPECT_EQ(Answers(), (std::vector<int>{1, 0, 0}));
    // Only Close was pressed in the last showing, so a sum of zero means that the unused bindings
    // of Yes and Later went with the close too.
    EXPECT_EQ(View().btnYes->onClick.listenerCount() + View().btnLater->onClick.listenerCount() +
                  View().btnClose->onClick.listenerCount(),
              0);
}

TEST_F(AskPushPopupTest, ShowAndCloseAreIgnoredWhileTheAnimationRuns) {
    int first = 0;
    int second = 0;
    Popup().ShowPopup(Type::LEVEL_CLEAR, [&first] { ++first; });
    // No frame has passed since the first call, so its opening is still running. The second call
    // must change neither the variant nor the action.
    Popup().ShowPopup(Type::NO_MORE_LIFE, [&second] { ++second; });
    EXPECT_EQ(Popup().popupType, Type::LEVEL_CLEAR);
    Popup().OnClose(); // during the open animation
    ASSERT_TRUE(Opened());
    // The early OnClose was dropped, not put off: the popup did open, and no answer was sent.
    EXPECT_TRUE(Answers().empty());
    // The first call starts the closing and the second falls into its animation, so together they
    // give one answer and one run of the action.
    Popup().OnClose();
    Popup().OnClose();
    ASSERT_TRUE(Until(Closed));
    h.RunSeconds(0.5);
    EXPECT_EQ(Answers(), (std::vector<int>{0}));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

// ---- the manager ----

class IosPushManagerTest : public ::testing::Test {
protected:
    // These tests need neither a popup scene nor the social network, so the singletons are all
    // that is reset.
    void SetUp() override { ResetSingletonsForTest(); }
    void TearDown() override { ResetSingletonsForTest(); }
    static IosPushManager& Manager() { return *IosPushManager::Instance(); }
    testing_support::EngineHarness h;
};

TEST_F(IosPushManagerTest, TheChecksAnswerFalseAndNoAskSettingsAreHeld) {
    IosPushManager::Initialize();
    const IosPushManager& m = Manager();
    // No settings have been loaded, and the answer must be false from the first level to a high
    // one.
    for (const int level : {1, 3, 4, 60, 200}) {
        EXPECT_FALSE(m.CheckEarlyLevelClearPushAsking(level));
        EXPECT_FALSE(m.CheckLevelClearPushAsking(level));
        EXPECT_FALSE(m.CheckLastLevelClearPushAsking(level));
    }
    EXPECT_FALSE(m.CheckNoMoreHeartPushAsking());
    EXPECT_FALSE(m.IsAsked());
    EXPECT_TRUE(m.settings.result.empty());
}

TEST_F(IosPushManagerTest, LoadingDropsInactiveAndFinishedEntriesAndReadsTheStoredCounters) {
    // The key joins nid and type, the value the level the asking started at and the number of asks
    // so far: "8_1" under "PUSH_6_3" reads as level 8 with one ask.
    engine::Prefs::SetString("PUSH_5_1", "12_3");   // finished: 3 asks of 3
    engine::Prefs::SetString("PUSH_6_3", "8_1");    // one ask of 2 so far
    engine::Prefs::SetString("PUSH_7_4", "oops");   // damaged: starts afresh
    engine::Prefs::SetString("PUSH_9_2", "1_0");    // inactive: never read
    // An entry stays if it is activated and its stored count is below end_con. Entry 5 has 3 of 3
    // and goes, 6 has 1 of 2 and 7 has 0 of 1 and both stay, 9 is inactive and goes.
    Manager().UpdateValue(R"({"success": true, "result": [
        {"nid": 5, "is_activated": 1, "type": 1, "min_level": 10, "repeat_con": 0, "interval_con": 0, "end_con": 3},
        {"nid": 6, "is_activated": 1, "type": 3, "min_level": 5, "repeat_con": 1, "interval_con": 2, "end_con": 2},
        {"nid": 7, "is_activated": 1, "type": 4, "min_level": 1, "repeat_con": 1, "interval_con": 0, "end_con": 1},
        {"nid": 9, "is_activated": 0, "type": 2, "min_level": 1, "repeat_con": 1, "interval_con": 0, "end_con": 9}]})");
    // A reference into the manager's own list, so its elements must not be used after the next
    // UpdateValue.
    const std::vector<IosPushSettingInfo>& entries = Manager().settings.result;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].nid, 6);
    EXPECT_EQ(entries[0].started_level, 8);
    EXPECT_EQ(entries[0].showCount, 1);
    EXPECT_EQ(entries[0].GetKey(), "PUSH_6_3");
    EXPECT_EQ(entries[0].GetValue(), "8_1");
    EXPECT_EQ(entries[1].nid, 7);
    EXPECT_EQ(entries[1].showCount, 0);
    EXPECT_TRUE(Manager().settings.success);

    // A reply that cannot be parsed clears the earlier entries instead of leaving them in force.
    Manager().UpdateValue("not json");
    EXPECT_TRUE(Manager().settings.result.empty());
    EXPECT_FALSE(Manager().settings.success);
}

TEST_F(IosPushManagerTest, AnAskOnceEntryIsFinishedByItsAskAndGoneAtTheNextLoad) {
    // The entries differ in repeat_con: with 0 a single ask finishes the entry, with 1 it may be
    // asked until end_con is reached.
    const char* reply = R"({"success": true, "result": [
        {"nid": 2, "is_activated": 1, "type": 1, "min_level": 3, "repeat_con": 0, "interval_con": 0, "end_con": 4},
        {"nid": 3, "is_activated": 1, "type": 3, "min_level": 3, "repeat_con": 1, "interval_con": 0, "end_con": 2}]})";
    Manager().UpdateValue(reply);
    ASSERT_EQ(Manager().settings.result.size(), 2u);
    Manager().OnAsk(Manager().settings.result[0]);
    // Index 1 is still valid here because an ask does not remove a finished entry from the list;
    // only the next load does.
    Manager().OnAsk(Manager().settings.result[1]);
    EXPECT_TRUE(Manager().bAsked);
    EXPECT_TRUE(Manager().IsAsked());
    // The ask-once entry jumps straight to its end_con of 4, while the repeating one below goes up
    // by one, from 0 to 1.
    EXPECT_EQ(engine::Prefs::GetString("PUSH_2_1"), "0_4");
    EXPECT_EQ(engine::Prefs::GetString("PUSH_3_3"), "0_1");
    EXPECT_EQ(engine::Prefs::GetInt("IOS_PUSH_ASKED"), 0) << "counted, not accepted";

    Manager().UpdateValue(reply);
    ASSERT_EQ(Manager().settings.result.size(), 1u);
    EXPECT_EQ(Manager().settings.result[0].nid, 3);
    // The second ask brings entry 3 to 2 of 2, so the load that follows drops it and leaves the
    // list empty.
    Manager().OnAsk(Manager().settings.result[0]);
    Manager().UpdateValue(reply);
    EXPECT_TRUE(Manager().settings.result.empty());
}

TEST_F(IosPushManagerTest, SaveAllWritesTheEntriesInForceOnly) {
    IosPushSettings settings;
    IosPushSettingInfo on;
    on.nid = 1;
    on.type = 2;
    on.is_activated = 1;
    on.started_level = 12;
    on.showCount = 3;
    // A copy with the same counters, so is_activated is what keeps it from being written; its own
    // nid gives it a separate key.
    IosPushSettingInfo off = on;
    off.nid = 4;
    off.is_activated = 0;
    settings.result = {on, off};
    settings.SaveAll();
    EXPECT_EQ(engine::Prefs::GetString("PUSH_1_2"), "12_3");
    EXPECT_FALSE(engine::Prefs::HasKey("PUSH_4_2"));
    IosPushSettingInfo back;
    // The nid and type make up the key, so both must be set before Load can find "12_3".
    back.nid = 1;
    back.type = 2;
    back.Load();
    EXPECT_EQ(back.started_level, 12);
    EXPECT_EQ(back.showCount, 3);
}

} // namespace
