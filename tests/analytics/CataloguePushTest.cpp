// The notification events (the prompt's answer, an opened reminder) on the catalogue's fixture
// game state, read back as the in-house uploader recorded them.
#include <gtest/gtest.h>

#include "CatalogueFixture.h"
#include "analytics/notifications/IosPushManager.h"
#include "analytics/notifications/LocalPushManager.h"
#include "core/GameGlobalData.h"
#include "core/records/ReplyRecords.h"
#include "engine/Json.h"
#include "social/FacebookManager.h"

namespace {

using engine::Json;
using testing_support::CatalogueFixture;
using testing_support::UploadedEvent;

class CataloguePushTest : public CatalogueFixture {};

TEST_F(CataloguePushTest, ThePermissionAnswerGoesOutWithThePromptsRecord) {
    struct Case {
        const char* label;
        int allowed;
        int daysSinceInstall;
        int popupSession;
        const char* firstSession;
    };
    const Case cases[] = {
        {"later, 40 days on the server, this device's first session", 0, 40, 1, "YES"},
        {"yes, the first session", 1, 0, 1, "YES"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        user().reg_since_ago = c.daysSinceInstall;
        GameGlobalData::popupSession = c.popupSession;
        IosPushManager::AppEvtInfo info;
        info.allowed = c.allowed;
        const UploadedEvent event = SendOne([&info] { social().SendAppEventIosPush(info); });
        EXPECT_EQ(event.name, "ios_push_permission");
        // The platform block is the catalogue's shared one.
        platform::EventParameters block;
        FacebookManager::AddShortPlatformBlock(block);
        Json expected = Json::object();
        expected["nid"] = 0;
        expected["level_number"] = 0;
        expected["player_level_highest_playable"] = 77;
        expected["popup_location"] = "ETC";
        expected["is_allowed"] = c.allowed;
        expected["view_count"] = 0;
        expected["platform"] = platform::EventValueText(*block.Find("PLATFORM"));
        expected["player_days_since_install"] = c.daysSinceInstall;
        expected["is_first_session"] = c.firstSession;
        // The uploader's own "platform" field takes the lower-cased key's place: what stands there
        // is the uploader's, not the event's, so only the key's place is checked.
        Json uploaded = event.params;
        ASSERT_TRUE(uploaded.contains("platform"));
        uploaded["platform"] = expected["platform"];
        EXPECT_EQ(uploaded, expected) << event.params.dump();
        EXPECT_EQ(event.valueToSum, 0);
    }
}

TEST_F(CataloguePushTest, TheSystemDialogsEventSendsNothing) {
    EXPECT_TRUE(SendThrough([] { social().SendAppEventIosPushSystem(); }).empty());
}

TEST_F(CataloguePushTest, AnOpenedNotificationCarriesItsKindTextAndThePlayer) {
    const UploadedEvent event = SendOne([] {
        LocalPushManager::SendLocalPushAppEvent(4, "Vozur misses you! Hurry back and play with him!");
    });
    EXPECT_EQ(event.name, "push_noti_local_opened_m");
    // The amount spent goes out in cents, as the server keeps it.
    EXPECT_EQ(event.params, Json::parse(R"({"push_id":"RETENTION_72HOUR",
        "push_message":"Vozur misses you! Hurry back and play with him!","player_level_highest_playable":77,
        "player_stage_highest_playable":6,"did_player_ever_pay":"YES","player_days_since_install":40,
        "player_days_since_last_purchase":5,"player_total_spent_in_dollar":1000,"player_total_purchase_count":3,
        "time_stamp_day":"Wednesday","time_stamp_time_in_a_day":"23:30","player_uid":"4321",
        "player_logged_in_as":"Guest","platform":"Android"})"))
        << event.params.dump();
    EXPECT_EQ(event.valueToSum, 0);
}

} // namespace
