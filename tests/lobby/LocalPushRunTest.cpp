// The local notifications through a real run: away from the lobby for six hours the coin
// sale is asked for again (not from the title), nothing is pending while the game is in
// front, and a tapped reminder is reported with its kind.
#include <gtest/gtest.h>

#include <string>

#include "analytics/notifications/LocalPushManager.h"
#include "core/GameGlobalData.h"
#include "engine/Debug.h"
#include "platform/EventParameters.h"
#include "support/SceneRun.h"
#include "support/ScriptedLocalNotifications.h"

namespace {

using G = GameGlobalData;

class LocalPushRunTest : public testing_support::GameServerRunTest {
protected:
    testing_support::ScopedLocalNotifications notes;

    // Away for `seconds` of real time, then back.
    void Away(double seconds) {
        h.engine().NotifyFocus(false);
        h.clock().AdvanceSeconds(seconds);
        h.engine().NotifyFocus(true);
        h.StepFrame();
    }
};

TEST_F(LocalPushRunTest, BackAfterSixHoursInTheLobbyTheCoinSaleIsAskedAgainAndNothingStaysPending) {
    ASSERT_TRUE(EnterLobbyAs(12));
    ASSERT_TRUE(LocalPushManager::Create()->isInitialized);
    const int asked = Sent("get_coin_sale");

    h.engine().NotifyFocus(false);
    EXPECT_TRUE(notes->Find(static_cast<int>(LocalPushManager::LocalPushType::AppExitAfter96H)));
    h.engine().NotifyFocus(true);
    EXPECT_TRUE(notes->pending.empty());

    Away(21601);
    ASSERT_TRUE(PumpUntil([&] { return Sent("get_coin_sale") == asked + 1; }, 5.0));
    EXPECT_TRUE(notes->pending.empty());

    // From the title the same absence asks nothing.
    G::CURRENT_SCENE = G::MAIN_SCENE;
    Away(21601);
    h.RunSeconds(1.0);
    EXPECT_EQ(Sent("get_coin_sale"), asked + 1);
}

TEST_F(LocalPushRunTest, ATappedReminderIsReportedWithItsKind) {
    ASSERT_TRUE(EnterLobbyAs(12));
    LocalPushManager::Create();
    h.engine().NotifyFocus(false);
    const auto* reminder = notes->Find(static_cast<int>(LocalPushManager::LocalPushType::AppExitAfter96H));
    ASSERT_NE(reminder, nullptr);
    const std::string text = reminder->text;
    sdk->events.clear();
    notes->Tap(4);
    ASSERT_EQ(sdk->events.size(), 1u);
    const auto& event = sdk->events.front();
    EXPECT_EQ(event.name, "PUSH_NOTI_LOCAL_OPENED_M");
    ASSERT_GE(event.parameters.size(), 2u);
    EXPECT_EQ(event.parameters.begin()->first, "PUSH_ID");
    EXPECT_EQ(platform::EventValueText(*event.parameters.Find("PUSH_ID")), "RETENTION_72HOUR");
    EXPECT_EQ(platform::EventValueText(*event.parameters.Find("PUSH_MESSAGE")), text);
    EXPECT_TRUE(engine::Debug::HasLine("[PL PUSH] LocalClick Title Dorvane  Text " + text + "  id 4  userData"));
    // An id the game never schedules still reports.
    notes->Tap(6, "Dorvane", "odd");
    ASSERT_EQ(sdk->events.size(), 2u);
    EXPECT_EQ(platform::EventValueText(*sdk->events.back().parameters.Find("PUSH_ID")), "Unknown");
}

} // namespace
