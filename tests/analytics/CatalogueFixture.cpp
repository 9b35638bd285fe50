/*
 * Puts a fixed player state in place and turns what the uploader cached into records that tests
 * can compare. SetUp starts the pipeline, sets the clock, fills in the game data and discards the
 * start records. After that a send runs through SendOne or SendThrough, which call the sender and
 * then Flush; Flush forces the uploader's pool into the cache slots, empties them and cuts the
 * uploader's own fields off each record. SendThrough pairs the records with the social SDK's log
 * by position, so both must hold the events in the same order.
 */
#include "CatalogueFixture.h"

#include <algorithm>

#include "analytics/pipeline/AppEventDataCache.h"
#include "analytics/pipeline/AppEventManager.h"
#include "analytics/pipeline/AppEventModule.h"
#include "analytics/pipeline/GenericAppEvents.h"
#include "analytics/pipeline/HalvindEvent.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/Singleton.h"
#include "core/Version_PL.h"
#include "economy/LifeManager.h"
#include "engine/Camera.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"

namespace testing_support {

using AppEvents::AppEventDataCache;

namespace {

// Flush leaves these lifecycle records out; otherwise they would count against the single event
// SendOne expects and shift the pairing with the SDK's log.
bool IsUploaderOwn(const std::string& name) {
    using Names = AppEvents::GeneralAppEventNames;
    for (std::string_view own : {Names::EVENT_APP_INSTALLED, Names::EVENT_APP_LAUNCHED, Names::EVENT_APP_ACTIVATED,
                                 Names::EVENT_APP_DEACTIVATED, Names::EVENT_APP_QUIT, Names::EVENT_TIME_SPENT})
        if (name == own) return true;
    return false;
}

} // namespace

std::vector<std::string> UploadedEvent::Keys() const {
    std::vector<std::string> keys;
    for (const auto& [key, value] : params.items()) keys.push_back(key);
    return keys;
}

// Returns a copy. A missing key and a key holding null look the same to the caller; Keys tells
// them apart.
engine::Json UploadedEvent::At(std::string_view key) const {
    const auto it = params.find(std::string(key));
    return it == params.end() ? engine::Json() : *it;
}

// A key without a hint is simply not floating, so this is also false for a key the event does not
// carry.
bool UploadedEvent::IsFloat(std::string_view key) const {
    const auto it = typeHints.find(std::string(key));
    return it != typeHints.end() && *it == "float";
}

// The floats must be listed in the order of the event's keys, since the actual list is gathered by
// walking them: for keys a, b, c with b and c floating, only b, c matches.
void CatalogueFixture::ExpectUploaded(const UploadedEvent& event, std::string_view name, std::string_view params,
                                      const std::vector<std::string>& floats, std::optional<double> value) {
    EXPECT_EQ(event.name, name);
    EXPECT_EQ(event.params, engine::Json::parse(params)) << "uploaded: " << event.params.dump();
    std::vector<std::string> floating;
    for (const std::string& key : event.Keys())
        if (event.IsFloat(key)) floating.push_back(key);
    EXPECT_EQ(floating, floats);
    engine::Json hints = engine::Json::object();
    for (const std::string& key : floats) hints[key] = "float";
    EXPECT_EQ(event.typeHints, hints) << "no hint for a key the event does not carry";
    // None and 0 are both uploaded as 0, so the value alone cannot tell them apart and its
    // presence is checked separately.
    EXPECT_EQ(event.hasValueToSum, value.has_value());
    EXPECT_EQ(event.valueToSum, engine::Json(value.value_or(0.0)));
}

// Called at both ends of a test. Resetting the settings also drops the endpoint that SetUp puts
// in.
void CatalogueFixture::ResetAll() {
    ResetSingletonsForTest();
    GameGlobalData::ResetForTest();
    FacebookManager::ResetStaticsForTest();
    engine::Settings::ResetForTest();
}

void CatalogueFixture::SetUp() {
    ResetAll();
    // An address where nothing listens: every batch stays in the cache for the tests to read.
    engine::Settings::Set("analytics.endpoint", "http://127.0.0.1:9");
    Version_PL::Instance();
    AppEventManager::Instance();
    h.StepFrame(); // the build information wakes as the android build; the facade registers the uploader
    const auto& modules = AppEvents::GenericAppEvents::getInstance()->eventModules();
    // A fatal failure here ends SetUp, and gtest then skips the test body, so no test runs with a
    // null uploader. The cast below relies on this one module being the in-house uploader.
    ASSERT_EQ(modules.size(), 1u) << "the facade registers the in-house uploader";
    uploader = static_cast<AppEvents::HalvindEvent*>(modules.front().get());
    h.clock().SetUtcMicros(kNowSeconds * 1'000'000);
    sdk->Init([] {}, [](bool) {});

    LifeManager::Instance()->life = kLives;
    LocalDataManager::Instance()->SetHVUID("4321");
    // The container has to exist before user() is called, because the reference below points into
    // it.
    GameDataManager::Instance()->gameDataContainer.emplace();
    UserInfo_Jons& u = user();
    u.hv_uid = "4321";
    u.coin = kCoins;
    // In cents, so this is 10 dollars.
    u.pay_price = 1000;
    u.pay_count = 3;
    u.reg_since_ago = 40;
    u.last_pay_since_ago = 5;
    u.last_login_since_ago = 1;
    u.game_level = kTopLevel;
    u.star_point = 150;
    u.vip_grade = "2";
    u.myItemList.clear();
    auto& catalogue = GameDataManager::GameData()->itemList;
    catalogue.clear();
    for (int iid : {1, 2, 3, 4, 5, 6, 7, 8, 15}) {
        // Counts equal the iid except for item 15, which has 9. They are all different, so an
        // event that reports the wrong item's count is noticed.
        u.myItemList.push_back({iid, iid == 15 ? 9 : iid});
        ItemList_Json row;
        row.iid = iid;
        row.bundle_1_cnt = 1;
        // Prices grow with the iid, for example 40, 80 and 120 for item 4, so a mixed-up item or
        // bundle changes the number.
        row.bundle_1_price = iid * 10;
        row.bundle_2_cnt = 5;
        row.bundle_2_price = iid * 20;
        row.bundle_3_cnt = 10;
        row.bundle_3_price = iid * 30;
        catalogue.push_back(row);
    }
    CostumeInfo costumes;
    for (int iid : {30, 31, 32, 33}) {
        CostuemSpec spec;
        spec.iid = iid;
        spec.require_card = 10;
        costumes.specCostume.push_back(spec);
    }
    // Against the 10 cards each spec requires, 30 has exactly enough, 31 has 5 and falls short, 32
    // has 12 and is over; 33 has a spec but is not owned.
    costumes.myCostumeList = {{30, 10, 1}, {31, 5, 0}, {32, 12, 0}};
    NetworkManager::Instance()->costumeInfo = costumes;

    GameGlobalData::NowPlayLevel = kPlayLevel;
    // Must follow SetUtcMicros, so that the session starts at the fixture's time. The offset turns
    // UTC into local time and is zero under the harness.
    GameGlobalData::SessionStartTime = LocalDateTime(std::chrono::microseconds(engine::Time::UtcNowMicros()) +
                                                     std::chrono::seconds(engine::Time::LocalUtcOffsetSeconds()));
    Flush(); // the uploader's own start records out of the way
    sdk->events.clear();
}

void CatalogueFixture::TearDown() {
    // The screen is not part of ResetAll, so a change made to it by a test is undone here.
    engine::Screen::ResetForTest();
    ResetAll();
}

UserInfo_Jons& CatalogueFixture::user() { return GameDataManager::GameData()->userInfo; }
FacebookManager& CatalogueFixture::social() { return *FacebookManager::Instance(); }

std::vector<UploadedEvent> CatalogueFixture::Flush() {
    // In the background the uploader writes its pool to the failed-batch cache.
    h.engine().NotifyPause(true);
    // Resumed at once, so the test carries on in the foreground.
    h.engine().NotifyPause(false);
    std::vector<UploadedEvent> events;
    AppEventDataCache& cache = AppEventDataCache::GetInstance();
    for (int slot = 0; slot < AppEventDataCache::MAX_SLOTS; ++slot) {
        const std::string text = AppEventDataCache::ReadSlot(slot);
        // Slots are used from the front, so the first one never allocated ends the search, while
        // an emptied one is only passed over: with batch, empty, batch, unallocated, slots 0 and 2
        // are read.
        if (text == AppEventDataCache::UNALLOCATED_SLOT_MARK) break;
        if (text == AppEventDataCache::EMPTY_SLOT_MARK) continue;
        const auto batch = engine::ParseJson(text);
        cache.EmptyIndex(slot); // read once: the next flush returns only what is new
        if (!batch) {
            // Fails the test but keeps reading the other slots. The slot is already emptied, so
            // the bad text is reported once.
            ADD_FAILURE() << "the uploader cached a batch that is not JSON: " << text;
            continue;
        }
        for (const engine::Json& record : batch.value()) {
            UploadedEvent event;
            event.name = record.value("event_name", std::string());
            if (IsUploaderOwn(event.name)) continue;
            event.record = record;
            event.params = engine::Json::object();
            event.typeHints = engine::Json::object();
            const engine::Json& params = record["params"];
            // The event's own keys come first; the uploader appends "days_since_install",
            // its fixed attributes, "session_step" and "value_to_sum" after them.
            for (const auto& [key, value] : params.items()) {
                // The whole key is compared, so an event's own "player_days_since_install" does
                // not stop the copying.
                if (key == AppEvents::GeneralAppEventParams::PARAM_DAYS_SINCE_INSTALL) break;
                event.params[key] = value;
            }
            for (const auto& [key, value] : record["params_type_hint"].items())
                if (event.params.contains(key)) event.typeHints[key] = value;
            // Read from the full parameters, since the loop above stops before the uploader's
            // value_to_sum; null if it is absent.
            event.valueToSum = params.value("value_to_sum", engine::Json());
            events.push_back(std::move(event));
        }
    }
    return events;
}

std::vector<UploadedEvent> CatalogueFixture::SendThrough(const std::function<void()>& send) {
    // The log keeps earlier events, so pairing starts at its old size: with 2 events already
    // logged, the first new record belongs to entry 2.
    const std::size_t before = sdk->events.size();
    send();
    std::vector<UploadedEvent> events = Flush();
    // The SDK's log tells an absent value to sum from a 0, which the upload form does not.
    for (std::size_t i = 0; i < events.size() && before + i < sdk->events.size(); ++i)
        events[i].hasValueToSum = sdk->events[before + i].valueToSum.has_value();
    return events;
}

UploadedEvent CatalogueFixture::SendOne(const std::function<void()>& send) {
    std::vector<UploadedEvent> events = SendThrough(send);
    if (events.size() != 1) {
        std::string names;
        for (const UploadedEvent& e : events) names += e.name + " ";
        ADD_FAILURE() << "expected one uploaded event, got " << events.size() << ": " << names;
        // An empty record lets the caller's checks go on and fail, with the names listed above to
        // show what was sent instead.
        return {};
    }
    return std::move(events.front());
}

} // namespace testing_support
