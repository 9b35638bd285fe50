// The opened-notification event on the catalogue's fixture player, as the uploader records it.
#include <gtest/gtest.h>

#include "CatalogueFixture.h"
#include "analytics/notifications/LocalPushManager.h"
#include "engine/Json.h"

namespace {

using engine::Json;
using testing_support::CatalogueFixture;
using testing_support::UploadedEvent;

class CataloguePushTest : public CatalogueFixture {};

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
