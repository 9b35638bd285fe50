// The analytics facade between the catalogue's sink and its receivers: the social SDK's
// event log, the attribution SDK behind its age gate, and the in-house uploader with the
// user attributes it attaches to every record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analytics/consent/CoppaGDPRChecker.h"
#include "analytics/pipeline/AppEventDataCache.h"
#include "analytics/pipeline/AppEventManager.h"
#include "analytics/pipeline/GenericAppEvents.h"
#include "analytics/pipeline/HalvindEvent.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/Singleton.h"
#include "engine/Debug.h"
#include "engine/Json.h"
#include "engine/Settings.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"
#include "support/EngineHarness.h"
#include "support/ScriptedInstallAttribution.h"
#include "support/ScriptedSocialNetwork.h"

namespace {

using AppEvents::AppEventDataCache;
using AppEvents::GenericAppEvents;
using AppEvents::HalvindEvent;
using platform::EventParameters;
using platform::EventValue;
using platform::TextParameters;

// Each test runs the real facade and uploader between a scripted social network and a scripted
// attribution SDK. Singletons and statics outlive a test object, so they are reset both before and
// after each test.
class AppEventManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset also clears the engine settings, so the endpoint has to be set after it.
        ResetAll();
        // An address where nothing listens: every batch stays in the cache for the tests to read.
        engine::Settings::Set("analytics.endpoint", "http://127.0.0.1:9");
    }
    void TearDown() override { ResetAll(); }

    static void ResetAll() {
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
        FacebookManager::ResetStaticsForTest();
        engine::Settings::ResetForTest();
    }

    // The facade's first frame builds and registers the uploader.
    HalvindEvent& StartFacade() {
        // The frame step must come before the module list is read, and the cast below relies on
        // the uploader being the only module. The size check is an EXPECT because a gtest ASSERT
        // cannot leave a function that returns a value.
        facade = AppEventManager::Instance();
        h.StepFrame();
        const auto& modules = GenericAppEvents::getInstance()->eventModules();
        EXPECT_EQ(modules.size(), 1u);
        return *static_cast<HalvindEvent*>(modules.front().get());
    }

    void StartSocialSdk() { sdk->Init([] {}, [](bool) {}); }

    // Each call puts a fresh record in place of the old one, so a reference returned by an earlier
    // call must not be used afterwards.
    static UserInfo_Jons& LoadUser(int payCount, int payPrice, int level) {
        GameDataManager::Instance()->gameDataContainer.emplace();
        UserInfo_Jons& user = GameDataManager::GameData()->userInfo;
        user.hv_uid = "4321";
        user.pay_count = payCount;
        user.pay_price = payPrice;
        user.game_level = level;
        return user;
    }

    // Sends the app to the background, where the uploader writes its pool to the
    // failed-batch cache (no endpoint is set), and returns every record cached so far.
    std::vector<engine::Json> FlushedRecords() {
        // Pausing itself logs hv_app_deactivated, so every call adds such a record with the user
        // id of that moment; some tests use this to read the current id. Resuming at once lets the
        // test go on.
        h.engine().NotifyPause(true);
        h.engine().NotifyPause(false);
        std::vector<engine::Json> records;
        for (int slot = 0; slot < AppEventDataCache::MAX_SLOTS; ++slot) {
            const std::string text = AppEventDataCache::ReadSlot(slot);
            // Slots are allocated from 0 upwards, so the first unallocated one ends the scan. An
            // empty slot was allocated and holds nothing at present; later slots may still hold
            // records, so it is only skipped.
            if (text == AppEventDataCache::UNALLOCATED_SLOT_MARK) break;
            if (text == AppEventDataCache::EMPTY_SLOT_MARK) continue;
            for (const engine::Json& record : engine::ParseJson(text).value()) records.push_back(record);
        }
        return records;
    }
    // The newest cached record of an event; null when there is none.
    engine::Json LastRecord(std::string_view eventName) {
        // Reading flushes the pool, so a test that compares pooledCount has to do so before it
        // asks for a record. The backward search relies on later slots and later array entries
        // being newer.
        const std::vector<engine::Json> records = FlushedRecords();
        for (auto it = records.rbegin(); it != records.rend(); ++it)
            if ((*it)["event_name"] == eventName) return *it;
        return nullptr;
    }

    // Members are built in this order and destroyed in reverse, so both scripted SDKs are in place
    // before the harness starts and stay until it is gone.
    testing_support::ScopedSocialNetwork sdk;
    testing_support::ScopedInstallAttribution attribution;
    testing_support::EngineHarness h;
    AppEventManager* facade = nullptr;
};

TEST_F(AppEventManagerTest, EventsWhileTheSocialSdkIsDownReachNoReceiverAndAreNotKept) {
    HalvindEvent& uploader = StartFacade();
    FacebookManager* manager = FacebookManager::Instance();
    // Start-up logs events of its own, so the counts below are compared with this baseline and not
    // with zero.
    const std::size_t pooled = uploader.pooledCount();

    manager->SendAppEvent("LEVEL_STARTED", std::nullopt, {{"LEVEL_NUMBER", 3}});
    // Both ways in are tried, through the social manager and straight at the facade; neither may
    // get past an SDK that is not up.
    facade->LogFacebookEvent("NOTICE_OPENED", 1.f, {}, true);
    EXPECT_TRUE(sdk->events.empty());
    EXPECT_EQ(uploader.pooledCount(), pooled);

    StartSocialSdk();
    EXPECT_TRUE(sdk->events.empty()); // nothing was queued for later
    manager->SendAppEvent("LEVEL_CLEARED", 120.f, {{"LEVEL_NUMBER", 3}, {"PLAYER_UID", std::string("4321")}});
    ASSERT_EQ(sdk->events.size(), 1u);
    // The social SDK gets the name and keys in the caller's upper case, while the uploader's
    // record of the same event is found under level_cleared.
    EXPECT_EQ(sdk->events[0].name, "LEVEL_CLEARED");
    EXPECT_EQ(sdk->events[0].valueToSum, 120.f);
    EXPECT_EQ(sdk->events[0].parameters, (EventParameters{{"LEVEL_NUMBER", 3}, {"PLAYER_UID", std::string("4321")}}));
    EXPECT_EQ(uploader.pooledCount(), pooled + 1);

    const engine::Json record = LastRecord("level_cleared");
    ASSERT_FALSE(record.is_null());
    EXPECT_EQ(record["params"]["level_number"], 3);
    EXPECT_EQ(record["params"]["value_to_sum"], 120.f);
    // The start event sent before Init is absent from the cache too, so it was dropped and not
    // merely delayed.
    EXPECT_TRUE(LastRecord("level_started").is_null());
}

TEST_F(AppEventManagerTest, AttributionEventsReachTheSdkOnlyForAPlayerKnownToBeOver13AndAlwaysTheUploader) {
    struct Case {
        const char* name;
        std::optional<int> checkerAge; // none: no consent checker was made
        bool force;
        bool sentToSdk;
    };
    // The gate opens at 13: age 12 is refused and 13 passes. Age 0 means not known and is refused
    // like a missing checker, and the forced call skips the question altogether.
    const std::vector<Case> cases = {
        {"no consent checker", std::nullopt, false, false},
        {"age unknown", 0, false, false},
        {"twelve", 12, false, false},
        {"thirteen", 13, false, true},
        {"forced for a twelve-year-old", 12, true, true},
        {"forced without a checker", std::nullopt, true, true},
    };
    HalvindEvent& uploader = StartFacade();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The checkers are looked up and destroyed because Instance() would create one, and the
        // case without a checker needs none to exist. The frame step lets the destruction finish
        // before the next age is set.
        for (CoppaGDPRChecker* checker : engine::FindObjectsOfType<CoppaGDPRChecker>()) engine::Destroy(checker->gameObject());
        h.StepFrame();
        if (c.checkerAge) CoppaGDPRChecker::Instance()->SetUserAge(*c.checkerAge);
        attribution->events.clear();
        // The baseline is taken anew for each case, so that only the mirror of this one event is
        // counted.
        const std::size_t pooled = uploader.pooledCount();

        const TextParameters parameters{{"hv_scene", "Life Popup"}};
        if (c.force) facade->LogAdTrackerEventForce("af_purchase", parameters, true, true);
        else facade->LogAdTrackerEvent("hv_ad_rv_initiated", parameters, true, true);

        // The count is asserted first because the next check reads events[0], which must exist. No
        // id was stored in this test, so HV_UID carries the placeholder text.
        ASSERT_EQ(attribution->events.size(), c.sentToSdk ? 1u : 0u);
        if (c.sentToSdk) {
            EXPECT_EQ(attribution->events[0].parameters,
                      (TextParameters{{"hv_scene", "Life Popup"}, {"HV_UID", "--undefined--"}}));
        }
        EXPECT_EQ(uploader.pooledCount(), pooled + 1); // the mirror does not depend on the age
    }
    const engine::Json mirrored = LastRecord("hv_ad_rv_initiated");
    EXPECT_EQ(mirrored["params"]["hv_uid"], "--undefined--");
    EXPECT_EQ(mirrored["params"]["hv_scene"], "Life Popup");
}

TEST_F(AppEventManagerTest, AnAttributionEventWithoutParametersCarriesTheUserIdAlone) {
    // The id must be in the store before the facade starts, otherwise the event would carry the
    // placeholder and not 4321.
    LocalDataManager::Instance()->SetHVUID("4321");
    StartFacade(); // its start-up takes the stored id
    CoppaGDPRChecker::Instance()->SetUserAge(30);

    // The last argument asks for the mirror to the uploader; false keeps the event with the
    // attribution SDK alone.
    facade->LogAdTrackerEvent("hv_retention_d1", std::nullopt, true, false);
    ASSERT_EQ(attribution->events.size(), 1u);
    EXPECT_EQ(attribution->events[0].parameters, (TextParameters{{"HV_UID", "4321"}}));
    EXPECT_TRUE(LastRecord("hv_retention_d1").is_null()); // not mirrored when not asked

    // The boxed form sends texts to the SDK and the caller's own values, without the id, to the uploader.
    facade->LogAdTrackerEvent("af_ad_impression", EventParameters{{"count", 2}, {"rewarded", true}}, true);
    // The SDK takes texts only, so 2 becomes "2" and true becomes "True" with a capital T. The
    // uploader's record below keeps the number 2.
    EXPECT_EQ(attribution->events.back().parameters,
              (TextParameters{{"count", "2"}, {"rewarded", "True"}, {"HV_UID", "4321"}}));
    const engine::Json record = LastRecord("af_ad_impression");
    EXPECT_EQ(record["params"]["count"], 2);
    EXPECT_FALSE(record["params"].contains("hv_uid"));
}

TEST_F(AppEventManagerTest, UserAttributesComeFromTheStoreAtStartAndFromTheLiveRecordBeforeEachEvent) {
    LocalDataManager* local = LocalDataManager::Instance();
    // Everything is stored before the facade starts, because the start-up reads these values once
    // into the uploader's fixed parameters.
    local->SetIsPayer(true);
    local->SetTotalPaymentCount(2);
    local->SetTotalPaymentAmount(998.f);
    local->SetLastSessionGameLevel(40);
    local->SetUserGroup("B");
    local->SetCountryCode("GB");
    local->SetHVUID("4321");
    attribution->installId = "install-7";

    HalvindEvent& uploader = StartFacade();
    EXPECT_EQ(facade->adTrackerID, "install-7");
    EXPECT_EQ(facade->internalUserID, "4321");
    // A missing attribute falls back to an empty EventValue, so the check fails with a message and
    // no null pointer is read.
    EXPECT_EQ(uploader.fixedParams().Find("ad_tracker_id") ? *uploader.fixedParams().Find("ad_tracker_id") : EventValue(),
              EventValue(std::string("install-7")));
    const std::vector<std::pair<const char*, EventValue>> stored = {
        {"is_payer", true}, {"total_payments_count", 2}, {"total_revenue_generated", 998.f},
        {"game_level", 40}, {"user_group", std::string("B")}, {"country", std::string("GB")},
    };
    for (const auto& [attribute, value] : stored) {
        SCOPED_TRACE(attribute);
        ASSERT_NE(uploader.fixedParams().Find(attribute), nullptr);
        EXPECT_EQ(*uploader.fixedParams().Find(attribute), value);
    }
    // The run's id is "none" at start-up: the records go out without a user id.
    engine::Json launched = LastRecord("hv_app_launched");
    // Two ids are in play: the facade took 4321 from the store, but the record's user_id follows
    // the id of the run, which is still unset here.
    EXPECT_EQ(launched["user_id"], "");
    // The stored amount is a float, hence the hint; the live record's amount is an int and loses
    // it further down.
    EXPECT_EQ(launched["params_type_hint"]["total_revenue_generated"], "float");

    GameGlobalData::SetHVUID("off"); // passed on as it is
    EXPECT_EQ(LastRecord("hv_app_deactivated")["user_id"], "off");

    // The game data arrives: its payment state is stored for the next start and replaces
    // the stored values from the next event on.
    LoadUser(3, 1497, 52);
    // The group comes from the network manager and not from the game data, so it is set separately
    // before the payment state is stored.
    NetworkManager::Instance()->user_group_1 = "C";
    facade->SetUserPaymentProperty();
    EXPECT_EQ(local->GetTotalPaymentCount(), 3);
    EXPECT_EQ(local->GetTotalPaymentAmount(), 1497.f);
    EXPECT_EQ(local->GetLastSessionGameLevel(), 52);
    EXPECT_EQ(local->GetUserGroup(), "C");
    EXPECT_TRUE(local->GetIsPayer());

    // The event below goes through the social manager, which drops events until this SDK is up.
    StartSocialSdk();
    FacebookManager::Instance()->SendAppEvent("SESSION_STARTED", std::nullopt, {});
    const engine::Json session = LastRecord("session_started");
    // The live record's id has replaced the "off" that was set above.
    EXPECT_EQ(session["user_id"], "4321");
    EXPECT_EQ(session["params"]["total_revenue_generated"], 1497);
    EXPECT_FALSE(session["params_type_hint"].contains("total_revenue_generated")); // an int now
    EXPECT_EQ(session["params"]["total_payments_count"], 3);
    EXPECT_EQ(session["params"]["game_level"], 52);
    EXPECT_EQ(session["params"]["user_group"], "C");
    // The country is not part of the loaded record, so the stored value stands until it is set
    // directly.
    EXPECT_EQ(session["params"]["country"], "GB");

    facade->SetUserCountryProperty("FR");
    EXPECT_EQ(*uploader.fixedParams().Find("country"), EventValue(std::string("FR")));
}

TEST_F(AppEventManagerTest, StoringTheServerIdRefreshesTheAttributesAndNoneMeansNoUserId) {
    StartFacade();
    // No frame runs between these two writes and the check, so the refresh happens inside the
    // calls and does not wait for an update.
    LocalDataManager::Instance()->SetHVUID("555");
    GameGlobalData::SetHVUID("555");
    EXPECT_EQ(facade->internalUserID, "555");
    EXPECT_EQ(LastRecord("hv_app_deactivated")["user_id"], "555");

    GameGlobalData::SetHVUID("none");
    EXPECT_EQ(LastRecord("hv_app_deactivated")["user_id"], "");
    for (const engine::LogLine& line : engine::Debug::CapturedLinesSnapshot())
        EXPECT_EQ(line.text.find("555"), std::string::npos) << line.text; // the id never reaches the log
}

TEST_F(AppEventManagerTest, ConversionDataReplacesTheStoredAdSourceOnceItArrives) {
    LocalDataManager::Instance()->SetAdSourceData("stored_source", "Organic", "stored_campaign");
    HalvindEvent& uploader = StartFacade();
    // A missing attribute reads as "(none)", which keeps it apart from one that is present but
    // empty, as ad_campaign is at the end.
    auto attribute = [&uploader](const char* name) {
        const EventValue* value = uploader.fixedParams().Find(name);
        return value ? platform::EventValueText(*value) : std::string("(none)");
    };
    EXPECT_EQ(attribute("ad_media_source"), "stored_source");
    EXPECT_EQ(attribute("ad_is_organic"), "Organic");

    // The polls at 2 s and 4 s find nothing and leave the stored source alone. The next one falls
    // at 6 s, inside the further 2 s run below.
    h.RunSeconds(5); // polled every 2 s, nothing yet
    EXPECT_EQ(attribute("ad_campaign"), "stored_campaign");
    attribution->conversionData = R"({"af_status": "Non-organic", "media_source": "video_net", "campaign": null})";
    h.RunSeconds(2);
    EXPECT_EQ(attribute("ad_media_source"), "video_net");
    EXPECT_EQ(attribute("ad_is_organic"), "Non-organic");
    // A null field counts as an answer: it clears the stored campaign and does not let it show
    // through.
    EXPECT_EQ(attribute("ad_campaign"), "");
    EXPECT_EQ(LocalDataManager::Instance()->GetAdSourceData(),
              (std::vector<std::pair<std::string, std::string>>{
                  {"ad_media_source", "video_net"}, {"ad_is_organic", "Non-organic"}, {"ad_campaign", ""}}));
}

TEST_F(AppEventManagerTest, UnreadableConversionDataKeepsTheStoredAdSource) {
    LocalDataManager::Instance()->SetAdSourceData("stored_source", "Organic", "stored_campaign");
    attribution->conversionData = "{not json";
    HalvindEvent& uploader = StartFacade();
    // Two and a half seconds cover one poll, which is enough to read the broken text.
    h.RunSeconds(2.5);
    EXPECT_TRUE(engine::Debug::HasLine("[AppEvent] Conversion data is not a JSON object; ignored"));
    EXPECT_EQ(*uploader.fixedParams().Find("ad_media_source"), EventValue(std::string("stored_source")));
    // The first pair is ad_media_source; bad data must leave the store as it was, not only the
    // live attributes.
    EXPECT_EQ(LocalDataManager::Instance()->GetAdSourceData().front().second, "stored_source");
}

} // namespace
