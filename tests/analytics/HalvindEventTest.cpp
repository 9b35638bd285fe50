// The in-house uploader on the manual clock: sessions, the flush schedule, the batches it
// writes to the failed-batch cache and what reaches the analytics server.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "analytics/pipeline/AppEventDataCache.h"
#include "analytics/pipeline/DeviceDataCollector.h"
#include "analytics/pipeline/GenericAppEvents.h"
#include "analytics/pipeline/HalvindEvent.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/HttpClient.h"
#include "engine/Json.h"
#include "engine/KeyValueStore.h"
#include "engine/Settings.h"
#include "support/EngineHarness.h"
#include "support/LoopbackServer.h"
#include "support/TempFolder.h"

namespace {

using AppEvents::AppEventDataCache;
using AppEvents::EventParameters;
using AppEvents::GenericAppEvents;
using AppEvents::HalvindEvent;
using AppEvents::HalvindEventsSetting;
using testing_support::LoopbackServer;
using testing_support::Reply;

constexpr std::int64_t kStartMicros = 1'767'225'600'000'000; // the manual clock's 2026-01-01
constexpr std::int64_t kStartSeconds = kStartMicros / 1'000'000;
constexpr const char* kEventsPath = "/stream/api/v1/events";
constexpr const char* kNobodyListens = "http://127.0.0.1:9/stream/api/v1/events";

// The event names of a batch in the order they were pooled; several tests compare this order.
std::vector<std::string> Names(const engine::Json& batch) {
    std::vector<std::string> names;
    for (const auto& record : batch) names.push_back(record["event_name"].get<std::string>());
    return names;
}

// Plays several runs of the game on one device. The device folder holds Prefs and the batch cache
// and stays from one Boot to the next, while the harness, and with it the hub and the uploader, is
// built anew each time.
class HalvindEventTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Settings::ResetForTest(); }
    void TearDown() override {
        // The harness goes first, so no run is still active when its settings are cleared.
        h.reset();
        engine::Settings::ResetForTest();
    }

    // One run of the game over the device's data folder, `secondsLater` after the first.
    HalvindEvent& Boot(double secondsLater, const HalvindEventsSetting& settings) {
        // The previous run has to end before the next one opens the same folder.
        h.reset();
        h.emplace(device->path());
        // The clock is set before the module is added, because adding it launches the uploader,
        // which reads the time for its session.
        h->clock().SetUtcMicros(kStartMicros + static_cast<std::int64_t>(secondsLater * 1e6));
        // The hub owns the uploader. This raw pointer is good until the next Boot or NewDevice
        // ends the run.
        uploader = static_cast<HalvindEvent*>(GenericAppEvents::AddModule(std::make_unique<HalvindEvent>(settings)));
        return *uploader;
    }
    // By default nothing listens at the address, so every batch stays in the cache for the tests to read.
    HalvindEvent& Boot(double secondsLater = 0, std::string endpoint = kNobodyListens) {
        // The tests below bear these numbers out: a session survives up to 1800 s without events,
        // 30 pooled events force a flush, and the flush interval starts at 0 and grows by 60 s,
        // while the actual wait stays between 10 and 180 s.
        return Boot(secondsLater, HalvindEventsSetting::Build(std::move(endpoint), "key-0123", 1800, 30, 0.f, 60.f,
                                                              10.f, 180.f));
    }
    // An empty folder means no install id, no last session and no cached batches. The harness must
    // let go of the old folder before it is deleted.
    void NewDevice() {
        h.reset();
        device = std::make_unique<testing_support::TempFolder>();
    }

    // Game time since this run's Boot, counted in frames of 1/60 s. It starts at 0 again with each
    // Boot, whatever the wall clock says.
    double Seconds() const { return h->frame() / 60.0; }
    // The small tolerance guards against rounding, which could otherwise cost one frame too many:
    // second 10 is reached after exactly 600 frames.
    void RunUntil(double seconds) {
        while (Seconds() < seconds - 1e-9) h->StepFrame();
    }
    // Frames with short real sleeps, while the loopback server answers.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 3000) {
        // The frames stepped here also move game time on, up to 50 s for the default limit, so a
        // flush or resend can fall due during a wait.
        for (int i = 0; i < maxFrames && !done(); ++i) {
            h->StepFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asked once more, because the last frame may have brought the result.
        return done();
    }
    // Waits for both the uploader's own list of slots and the HTTP client's queue to be empty, so
    // the cache is read with no reply still to come.
    bool Settle() {
        return StepUntil([this] { return uploader->slotsInFlight().empty() && h->engine().http().Pending() == 0; });
    }

    // The batches the cache holds, slot by slot.
    static std::vector<std::string> CachedTexts() {
        std::vector<std::string> texts;
        for (int i = 0; i < AppEventDataCache::MAX_SLOTS; ++i) {
            const std::string value = AppEventDataCache::ReadSlot(i);
            // Slots are allocated from 0 upwards, so the first unallocated one ends the list. A
            // freed slot carries the other mark and is skipped, because batches may follow it.
            if (value == AppEventDataCache::UNALLOCATED_SLOT_MARK) break;
            if (value != AppEventDataCache::EMPTY_SLOT_MARK) texts.push_back(value);
        }
        return texts;
    }
    static std::vector<engine::Json> CachedBatches() {
        std::vector<engine::Json> batches;
        for (const std::string& text : CachedTexts()) batches.push_back(engine::ParseJson(text).value());
        return batches;
    }

    // Declared before the harness and so destroyed after it: the folder outlives the run that uses
    // it.
    std::unique_ptr<testing_support::TempFolder> device = std::make_unique<testing_support::TempFolder>();
    std::optional<testing_support::EngineHarness> h;
    HalvindEvent* uploader = nullptr;
};

// The first flush is due at 10 s: nothing is cached at 9.9 s, and one batch is there at frame 600.
// It holds the start-up records, with hv_app_installed in front because the device has no earlier
// install.
TEST_F(HalvindEventTest, FreshInstallSendsItsFirstBatchTenSecondsAfterStart) {
    HalvindEvent& events = Boot();
    EXPECT_TRUE(events.isFirstSession());
    h->RunSeconds(9.9);
    EXPECT_TRUE(CachedBatches().empty());
    RunUntil(10);

    const auto batches = CachedBatches();
    ASSERT_EQ(batches.size(), 1u);
    const engine::Json& batch = batches[0];
    EXPECT_EQ(Names(batch), (std::vector<std::string>{"hv_app_installed", "hv_app_launched", "hv_app_activated",
                                                      "new_contextual_session"}));
    const std::string session = events.sessionID();
    // The session id carries its start in seconds, here the manual clock's start, followed by a
    // GUID.
    EXPECT_TRUE(std::regex_match(session, std::regex("S-1767225600-[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}")))
        << session;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        EXPECT_EQ(batch[i]["session_id"], session);
        EXPECT_EQ(batch[i]["user_id"], "");
        EXPECT_EQ(batch[i]["params"]["is_first_session"], "YES");
        // The step counts the session's records from 0, so for this first batch it equals the
        // index.
        EXPECT_EQ(batch[i]["params"]["session_step"], static_cast<int>(i));
        EXPECT_EQ(batch[i]["params"]["days_since_install"], 0);
    }
    EXPECT_EQ(batch[0]["params"]["device_id"], engine::Prefs::GetString(AppEvents::DeviceDataCollector::KEY_INSTALL_ID));
    // The id and time are stored for the next run, which uses them to decide whether to resume
    // this session.
    EXPECT_EQ(engine::Prefs::GetString(HalvindEvent::KEY_LAST_SESSION_ID), session);
    EXPECT_EQ(engine::Prefs::GetInt(HalvindEvent::KEY_LAST_SESSION_TIME), kStartSeconds);
}

// The waits are 10, 60, 120 and then 180 s, which add up to 10, 70, 190 and 370, followed by one
// flush every 180 s.
TEST_F(HalvindEventTest, TimedFlushesComeAfterTenSixtyOneTwentyThenEveryOneEightySeconds) {
    HalvindEvent& events = Boot();
    std::vector<double> flushes;
    float interval = events.currentFlushInterval();
    while (Seconds() < 740) {
        h->StepFrame();
        // A flush with an empty pool writes no batch, so it is recognised by the change of
        // interval. The interval goes on growing past 180 while the wait is capped, which is why
        // the flushes at 550 and 730 show up too.
        if (events.currentFlushInterval() != interval) flushes.push_back(Seconds());
        interval = events.currentFlushInterval();
    }
    // Exact comparison of doubles works here because each flush falls on a whole second, such as
    // 600 / 60.
    EXPECT_EQ(flushes, (std::vector<double>{10, 70, 190, 370, 550, 730}));
    EXPECT_EQ(CachedBatches().size(), 1u); // later flushes found the pool empty and sent nothing
}

TEST_F(HalvindEventTest, ThirtyPooledEventsFlushAtOnceWithTheTimeSpent) {
    HalvindEvent& events = Boot();
    h->RunSeconds(5);
    ASSERT_EQ(events.pooledCount(), 4u); // the start-up events
    // Four start-up events and these 26 make 30, so the last call flushes on the spot, five
    // seconds before the timer would.
    for (int i = 0; i < 26; ++i) GenericAppEvents::Log("COIN_USED", std::nullopt, {{"AMOUNT", i}});

    const auto batches = CachedBatches();
    ASSERT_EQ(batches.size(), 1u);
    // The 31st record is hv_time_spent, added when the batch is built and not counted towards the
    // limit.
    ASSERT_EQ(batches[0].size(), 31u);
    const engine::Json& spent = batches[0].back();
    EXPECT_EQ(spent["event_name"], "hv_time_spent");
    EXPECT_EQ(spent["params"]["value_to_sum"], 5);
    EXPECT_EQ(events.pooledCount(), 0u);
    // The early flush replaces the pending 10 s wait with the next step, 0 + 60.
    EXPECT_EQ(events.nextFlushIn(), 60.f);
}

TEST_F(HalvindEventTest, BackgroundFlushesAtOnceGrowsTheIntervalByTwoStepsAndStopsTheTimer) {
    HalvindEvent& events = Boot();
    // The timed flush at 10 s has emptied the pool and left the interval at 60 s, so the pause
    // below falls well before the next one at 70 s.
    RunUntil(20);
    GenericAppEvents::Log("LEVEL_STARTED", std::nullopt, {});
    h->engine().NotifyPause(true);

    auto batches = CachedBatches();
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(Names(batches[1]), (std::vector<std::string>{"level_started", "hv_app_deactivated", "hv_time_spent"}));
    EXPECT_FALSE(h->engine().deviceStore()->HasPendingChanges()); // on disk before the process may die
    // Going to the background adds two steps of 60 to the interval of 60.
    EXPECT_EQ(events.currentFlushInterval(), 180.f);

    h->RunSeconds(400); // in the background the timer stands still
    EXPECT_EQ(events.currentFlushInterval(), 180.f);
    h->engine().NotifyPause(false);
    // The full 180 s are counted from here; the 400 s in the background do not shorten them.
    const double resumedAt = Seconds();
    h->RunSeconds(30);
    GenericAppEvents::Log("LEVEL_STARTED", std::nullopt, {});
    RunUntil(resumedAt + 179);
    EXPECT_EQ(events.currentFlushInterval(), 180.f);
    RunUntil(resumedAt + 180);
    // The interval grows to 240 at this flush, although the wait it leads to is capped at 180.
    EXPECT_EQ(events.currentFlushInterval(), 240.f);

    batches = CachedBatches();
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(Names(batches[2]), (std::vector<std::string>{"hv_app_activated", "level_started", "hv_time_spent"}));
    // The time runs from the activation to the last ordinary event, 30 s, not to the flush 180 s
    // after the activation.
    EXPECT_EQ(batches[2].back()["params"]["value_to_sum"], 30); // from the activation, not from before
}

// The gap is measured from the last ordinary event, at 5 s. 20 minutes are 1200 s, under the limit
// of 1800, so the session id is kept; 40 minutes are 2400 s and bring a new id and a
// new_contextual_session record.
TEST_F(HalvindEventTest, ARestartResumesTheSessionWithinTheToleranceAndStartsANewOneAfter) {
    struct Case {
        double minutesLater;
        bool sameSession;
        std::vector<std::string> firstBatch;
    };
    const Case cases[] = {
        {20, true, {"hv_app_launched", "hv_app_activated"}},
        {40, false, {"hv_app_launched", "hv_app_activated", "new_contextual_session"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutesLater);
        NewDevice();
        const std::string first = Boot().sessionID();
        h->RunSeconds(5);
        GenericAppEvents::Log("LEVEL_STARTED", std::nullopt, {});
        RunUntil(10);
        h->engine().Quit();
        // Only lifecycle records at quit: no time spent, and the last event time stays.
        EXPECT_EQ(Names(CachedBatches().back()), (std::vector<std::string>{"hv_app_quit"}));
        EXPECT_EQ(engine::Prefs::GetInt(HalvindEvent::KEY_LAST_EVENT_TIME), kStartSeconds + 5);

        // The extra 5 s put the start exactly the given minutes after the last event.
        HalvindEvent& again = Boot(5 + c.minutesLater * 60);
        EXPECT_FALSE(again.isFirstSession());
        EXPECT_EQ(again.sessionID() == first, c.sameSession);
        // Nothing listens, so the first run's batches are still cached, and the new run must add
        // exactly one.
        const std::size_t before = CachedTexts().size();
        RunUntil(10);
        const auto batches = CachedBatches();
        ASSERT_EQ(batches.size(), before + 1);
        EXPECT_EQ(Names(batches.back()), c.firstBatch);
        // This follows the run, not the session: a resumed first session also says NO after a
        // restart.
        EXPECT_EQ(batches.back()[0]["params"]["is_first_session"], "NO");
    }
}

// The first run creates the install record. The second starts three days and one hour later, so
// the day count is 3.
TEST_F(HalvindEventTest, RecordsCarryTheDeviceValuesAndTheLocalDaysSinceInstall) {
    Boot();
    RunUntil(10);
    h->engine().Quit();

    Boot(3 * 86'400 + 3600);
    // The parameter name is put in lower case, where it meets the device's own "platform" value
    // and loses to it.
    GenericAppEvents::Log("LEVEL_STARTED", std::nullopt, {{"PLATFORM", std::string("from-event")}});
    h->engine().Quit();
    // The event is logged straight after Boot with no frame in between, so it comes third, behind
    // the launch and activation records.
    const engine::Json record = CachedBatches().back()[2];
    ASSERT_EQ(record["event_name"], "level_started");
    EXPECT_EQ(record["params"]["days_since_install"], 3);
    EXPECT_EQ(record["params"]["platform"], "Android"); // the device's value replaces the event's
    for (const char* key : {"device_model", "device_id", "install_time", "device_manufacturer", "os_version",
                            "app_version", "timezone_offset", "screen_resolution", "screen_orientation"})
        EXPECT_TRUE(record["params"].contains(key)) << key;
}

TEST_F(HalvindEventTest, AnOrdinaryEventAfterThirtyMinutesStartsANewSessionWithoutMovingEarlierRecords) {
    HalvindEvent& events = Boot();
    RunUntil(11);
    const std::string old = events.sessionID();
    h->engine().NotifyPause(true);
    h->clock().SetUtcMicros(kStartMicros + 31 * 60 * 1'000'000LL); // half an hour away
    h->engine().NotifyPause(false);
    // The ordinary event makes the session roll over; the activation before it does not, though it
    // already comes after the long gap.
    GenericAppEvents::Log("LEVEL_STARTED", std::nullopt, {});
    const std::string rolled = events.sessionID();
    EXPECT_NE(rolled, old);
    // The new id is stored at once, so a restart from here would resume the new session, not the
    // old one.
    EXPECT_EQ(engine::Prefs::GetString(HalvindEvent::KEY_LAST_SESSION_ID), rolled);
    h->engine().NotifyPause(true);

    const engine::Json batch = CachedBatches().back();
    ASSERT_EQ(Names(batch), (std::vector<std::string>{"hv_app_activated", "level_started", "hv_app_deactivated"}));
    // A record takes its session id when it is pooled, so one batch may hold two sessions.
    EXPECT_EQ(batch[0]["session_id"], old); // pooled before the roll-over
    EXPECT_EQ(batch[1]["session_id"], rolled);
    EXPECT_EQ(batch[2]["session_id"], rolled);
}

// The endpoint is checked before the key, so the empty settings name SETTING_ENDPOINT and the
// second case gets as far as SETTING_API_KEY. A module without them stays constructed but ignores
// its calls, creates no HalvindEvents object and leaves the cache untouched.
TEST_F(HalvindEventTest, MissingRequiredSettingsLeaveAnInertModule) {
    struct Case {
        EventParameters settings;
        const char* missing;
    };
    const Case cases[] = {
        {{}, "SETTING_ENDPOINT"},
        {{{"SETTING_ENDPOINT", std::string("http://127.0.0.1:9")}}, "SETTING_API_KEY"},
    };
    for (const Case& c : cases) {
        NewDevice();
        h.emplace(device->path());
        // Built directly and not through the hub, so the calls below are the only ones it gets.
        HalvindEvent events(c.settings);
        EXPECT_TRUE(engine::Debug::HasLine(std::string("Required setting value is not provided. (") + c.missing + ")"));
        EXPECT_FALSE(events.IsValid());
        events.Log("LEVEL_STARTED", std::nullopt, {});
        events.OnAppQuitted();
        EXPECT_EQ(events.pooledCount(), 0u);
        EXPECT_EQ(h->Find("HalvindEvents"), nullptr);
        EXPECT_TRUE(CachedTexts().empty());
    }
}

TEST_F(HalvindEventTest, WithAnalyticsOffNothingIsPooledOrStoredAndNoStaleBatchGoesOutLater) {
    HalvindEvent& off = Boot(0, std::string());
    // Forty events would pass the limit of 30, the 200 s cover three timed flushes, and the pause
    // would force one more; none of them may pool or store a record.
    for (int i = 0; i < 40; ++i) GenericAppEvents::Log("COIN_USED", std::nullopt, {{"AMOUNT", i}});
    RunUntil(200);
    h->engine().NotifyPause(true);
    EXPECT_EQ(off.pooledCount(), 0u);
    EXPECT_TRUE(CachedTexts().empty());

    LoopbackServer server;
    server.On("PUT", kEventsPath, Reply::Status(200));
    ASSERT_TRUE(server.Start());
    // The same device folder now meets a server that answers, so the request must hold this run's
    // records and none of the earlier COIN_USED events.
    Boot(60, server.Url(kEventsPath));
    RunUntil(10);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(server.RequestCount(), 1u); // this run's own first batch only
    for (const auto& record : engine::ParseJson(server.Requests()[0].body).value())
        EXPECT_NE(record["event_name"], "COIN_USED");
}

TEST_F(HalvindEventTest, BatchesGoOutAsCompactJsonByPutWithTheKeyAndNeverReachTheLog) {
    LoopbackServer server;
    server.On("PUT", kEventsPath, Reply::Status(200));
    ASSERT_TRUE(server.Start());
    // The setting holds just the server's root. The request must still arrive at kEventsPath, so
    // the path is added by the uploader without doubling the slash.
    engine::Settings::Set("analytics.endpoint", server.Url("/"));
    engine::Settings::Set("analytics.api-key", "k3y-secret-0042");
    Boot(0, HalvindEventsSetting::FromSettings());
    // The start-up records are already pooled by now, yet they carry the user id and the attribute
    // below: both are filled in when the batch is built, unlike the session id.
    GenericAppEvents::SetUserID(std::string("hv-uid-777"));
    GenericAppEvents::SetUserAttribute("AB_GROUP", std::string("B"));
    RunUntil(10);
    ASSERT_TRUE(Settle());

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& put = requests[0];
    EXPECT_EQ(put.method, "PUT");
    EXPECT_EQ(put.path, kEventsPath);
    EXPECT_EQ(put.Header("Content-Type"), "application/json");
    EXPECT_EQ(put.Header("x-api-key"), "k3y-secret-0042");
    const auto body = engine::ParseJson(put.body);
    ASSERT_TRUE(body.ok());
    // Parsing the body and dumping it again gives the same text, so it was sent in compact form
    // without extra spaces.
    EXPECT_EQ(engine::DumpJson(body.value()), put.body);
    ASSERT_EQ(body.value().size(), 4u);
    EXPECT_EQ(body.value()[0]["user_id"], "hv-uid-777");
    EXPECT_EQ(body.value()[0]["params"]["ab_group"], "B");
    EXPECT_TRUE(CachedTexts().empty()); // delivered, so its slot is free again

    // The API key and the user id must not appear in the log, not even as part of a longer line.
    for (const auto& line : engine::Debug::CapturedLinesSnapshot()) {
        EXPECT_EQ(line.text.find("k3y-secret-0042"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("hv-uid-777"), std::string::npos) << line.text;
    }
}

TEST_F(HalvindEventTest, ABatchStaysCachedUnlessTheServerTookItOrRefusedItForGood) {
    // Starting and stopping a server yields an address that was free a moment ago and now refuses
    // connections.
    LoopbackServer closed;
    ASSERT_TRUE(closed.Start());
    const std::string refusing = closed.Url(kEventsPath);
    closed.Stop();
    LoopbackServer server;
    // Atomic because the test changes it between cases while the server's handler reads it.
    std::atomic<int> status = 200;
    server.On("PUT", kEventsPath, [&status](const testing_support::Received&) { return Reply::Status(status); });
    ASSERT_TRUE(server.Start());

    struct Case {
        std::optional<int> status; // none: nothing listens
        bool kept;
    };
    // No connection, 500, 503, 408 and 429 may pass with time, so the batch is kept for a resend.
    // With 400 the same body would be refused again, so its slot is freed just as after a 200.
    const Case cases[] = {{std::nullopt, true}, {500, true}, {503, true}, {408, true},
                          {429, true},          {400, false}, {200, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status ? std::to_string(*c.status) : "no server");
        NewDevice();
        status = c.status.value_or(200);
        Boot(0, c.status ? server.Url(kEventsPath) : refusing);
        RunUntil(10);
        // The upload starts in the frame of the flush, and its slot is marked before the outcome
        // is known.
        ASSERT_EQ(uploader->slotsInFlight().size(), 1u);
        ASSERT_TRUE(Settle());
        EXPECT_EQ(CachedTexts().size(), c.kept ? 1u : 0u);
    }
}

// The batch goes out at 10 s, again at 30 s, and then 300 s later at 330 s. The timed flushes in
// between find an empty pool and send nothing.
TEST_F(HalvindEventTest, OneCachedBatchIsResentEveryFiveMinutesAndKeepsItsOneSlot) {
    LoopbackServer server;
    server.On("PUT", kEventsPath, Reply::Status(500));
    ASSERT_TRUE(server.Start());
    Boot(0, server.Url(kEventsPath));
    RunUntil(10);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(server.RequestCount(), 1u);
    const std::vector<std::string> cached = CachedTexts();
    ASSERT_EQ(cached.size(), 1u);

    RunUntil(30);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(server.RequestCount(), 2u);
    EXPECT_EQ(CachedTexts(), cached);
    EXPECT_EQ(AppEventDataCache::ReadSlot(0), cached[0]);
    // The resend reuses slot 0. If each attempt took a new slot, a server that keeps failing would
    // fill the cache with copies.
    EXPECT_EQ(AppEventDataCache::ReadSlot(1), AppEventDataCache::UNALLOCATED_SLOT_MARK);

    RunUntil(329);
    // One second before the third attempt is due; two seconds on, it must have gone out.
    EXPECT_EQ(server.RequestCount(), 2u);
    RunUntil(331);
    ASSERT_TRUE(Settle());
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    // Each attempt sends the cached text unchanged.
    for (const auto& request : requests) EXPECT_EQ(request.body, cached[0]);
    EXPECT_EQ(CachedTexts(), cached);
}

TEST_F(HalvindEventTest, TheResendLeavesABatchWhoseUploadIsStillOut) {
    LoopbackServer slow;
    // The delay is real time, while RunUntil steps frames without sleeping, so the run passes the
    // resend at 30 s long before the reply comes.
    slow.On("PUT", kEventsPath, Reply::Status(200).After(std::chrono::seconds(30)));
    ASSERT_TRUE(slow.Start());
    Boot(0, slow.Url(kEventsPath));
    RunUntil(10);
    ASSERT_TRUE(StepUntil([&] { return slow.RequestCount() == 1; }));
    RunUntil(31);
    // Gives a second request 100 frames to show up. The result is ignored because the count below
    // decides.
    StepUntil([&] { return slow.RequestCount() > 1; }, 100);
    EXPECT_EQ(slow.RequestCount(), 1u);
    // Slot 0 is still out, so the resend passes over it; sending it again could deliver the batch
    // twice.
    EXPECT_EQ(uploader->slotsInFlight(), (std::set<int>{0}));
}

TEST_F(HalvindEventTest, NothingIsLostWhenTheGameEndsInTheBackgroundOrDuringAResend) {
    // First run: no server address, then the process is killed in the background.
    Boot();
    RunUntil(10);
    GenericAppEvents::Log("LEVEL_STARTED", std::nullopt, {});
    h->engine().NotifyPause(true);
    // Slot 0 holds the batch from 10 s and slot 1 the one flushed by the pause.
    const std::vector<std::string> firstRun = CachedTexts();
    ASSERT_EQ(firstRun.size(), 2u);

    // Second run: a server that never answers in time; the run ends while a resend is out.
    LoopbackServer slow;
    slow.On("PUT", kEventsPath, Reply::Status(200).After(std::chrono::seconds(30)));
    ASSERT_TRUE(slow.Start());
    Boot(60, slow.Url(kEventsPath));
    RunUntil(30);
    // Waits until the resend has really reached the server, so the run ends with it unanswered.
    ASSERT_TRUE(StepUntil([&] {
        for (const auto& r : slow.Requests())
            if (r.body == firstRun[0]) return true;
        return false;
    }));
    EXPECT_EQ(uploader->slotsInFlight().size(), 2u); // its own first batch and the resend
    // A batch stays in its slot while its upload is out and is freed by the outcome, so ending the
    // run here loses nothing.
    EXPECT_EQ(AppEventDataCache::ReadSlot(0), firstRun[0]);
    const std::vector<std::string> secondRun = CachedTexts();
    // The two batches of the first run and this run's own, which took slot 2.
    ASSERT_EQ(secondRun.size(), 3u);

    // Third run: the server answers; the resend delivers the first batch and frees its slot.
    LoopbackServer fast;
    fast.On("PUT", kEventsPath, Reply::Status(200));
    ASSERT_TRUE(fast.Start());
    // Ends the second run with both uploads open. The marks for slots in flight are not carried
    // over, so the new run can send slot 0 again.
    Boot(120, fast.Url(kEventsPath));
    RunUntil(30);
    ASSERT_TRUE(Settle());
    bool delivered = false;
    for (const auto& r : fast.Requests()) delivered = delivered || r.body == firstRun[0];
    EXPECT_TRUE(delivered);
    // One resend sends one batch, the first in slot order. This run's own batch was delivered and
    // freed as well, so slots 1 and 2 remain, untouched and in order.
    EXPECT_EQ(CachedTexts(), (std::vector<std::string>{secondRun[1], secondRun[2]}));
}

} // namespace
