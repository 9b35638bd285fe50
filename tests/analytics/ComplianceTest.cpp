// The child-privacy module on a fixture scene, against the common policy service on the
// loopback server: the check query, the birth-date and policy views, the step codes at the
// statistics log, the answers kept on the device and the reset switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/Version_PL.h"
#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/KeyValueStore.h"
#include "engine/Settings.h"
#include "support/ComplianceScene.h"
#include "support/EngineHarness.h"
#include "support/LoopbackServer.h"
#include "support/TempFolder.h"

namespace {

using KESTO_UTIL::COPPAManager;
using KESTO_UTIL::PoilcyManager;
using KESTO_UTIL::PolicyConnector;
using testing_support::ComplianceScene;
using testing_support::LoopbackServer;
using testing_support::Reply;
using AgeType = PolicyConnector::COPPA_AGE_TYPE;
using PolicyType = PolicyConnector::COPPA_POLICY_TYPE;

constexpr const char* kCheckPath = "/common/coppa_info";
constexpr const char* kLogPath = "/common_statistic/log.php";
constexpr const char* kAgeKey = "coppa_age_check";
constexpr const char* kPolicyKey = "coppa_policy_check";

// Seconds since 1970 of a UTC date and time.
std::int64_t UtcSeconds(int year, int month, int day, int hour = 0) {
    using namespace std::chrono;
    const sys_days date{std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
                        std::chrono::day{static_cast<unsigned>(day)}};
    return duration_cast<seconds>(date.time_since_epoch()).count() + hour * 3600;
}

int IndexOf(const engine::Dropdown& list, const std::string& entry) {
    for (std::size_t i = 0; i < list.options.size(); ++i)
        if (list.options[i] == entry) return static_cast<int>(i);
    return -1;
}

class ComplianceTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Settings::ResetForTest();
        PolicyConnector::ResetForTest();
        ASSERT_TRUE(server.Start());
        engine::Settings::Set(PoilcyManager::kHostSetting, server.Url(""));
        engine::Settings::Set(PoilcyManager::kAppIdSetting, "app-4471");
        engine::Debug::CaptureLines(true);
        engine::Debug::ClearCapturedLines();
        Reboot();
    }
    void TearDown() override {
        h.reset();
        engine::Debug::CaptureLines(false);
        engine::Settings::ResetForTest();
        PolicyConnector::ResetForTest();
        engine::Application::SetUrlLauncher(nullptr);
    }

    // The game again over the same device's data folder (the store is committed at the end of a run).
    void Reboot() {
        h.reset();
        h.emplace(device.path());
        h->clock().SetUtcMicros(UtcSeconds(2026, 6, 15, 12) * 1'000'000);
    }

    void Load(const std::string& reply = R"({"coppa":"1"})") {
        server.On("POST", kCheckPath, Reply::Json(reply));
        server.On("POST", kLogPath, Reply::Text("ok"));
        testing_support::LoadComplianceScene(*h, s);
        ASSERT_TRUE(StepUntil([this] { return s.ended > 0 || Shown(s.container); }))
            << "the module neither showed nor ended";
    }

    bool StepUntil(const std::function<bool()>& done, int maxFrames = 3000) {
        for (int i = 0; i < maxFrames && !done(); ++i) {
            h->StepFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // Every step code that reached the statistics log, once the posts have landed.
    std::vector<std::string> Codes(std::size_t expected) {
        StepUntil([&] { return LogPosts().size() >= expected && h->engine().http().Pending() == 0; });
        std::vector<std::string> codes;
        for (const auto& post : LogPosts()) codes.push_back(post.Field("log_status"));
        // Posts sent close together may arrive in either order; the steps' codes rise as they go.
        std::sort(codes.begin(), codes.end());
        return codes;
    }
    std::vector<testing_support::Received> LogPosts() const {
        std::vector<testing_support::Received> posts;
        for (const auto& r : server.Requests())
            if (r.path == kLogPath) posts.push_back(r);
        return posts;
    }
    std::size_t Queries() const {
        std::size_t n = 0;
        for (const auto& r : server.Requests()) n += r.path == kCheckPath;
        return n;
    }

    void ChooseBirth(const std::string& year, const std::string& month, const std::string& day) {
        s.year->setValue(IndexOf(*s.year, year));
        s.month->setValue(IndexOf(*s.month, month));
        s.day->setValue(IndexOf(*s.day, day));
    }
    bool Shown(const engine::GameObject* o) const { return o && o->activeInHierarchy(); }

    LoopbackServer server;
    testing_support::TempFolder device;
    std::optional<testing_support::EngineHarness> h;
    ComplianceScene s;
};

// Any answer but "1" ends the module at once: nothing shown, nothing logged, nothing stored.
TEST_F(ComplianceTest, AnAnswerOtherThanOneEndsAtOnce) {
    for (const char* reply : {R"({"coppa":"0"})", R"({})", R"({"coppa":"check","x":1})"}) {
        SCOPED_TRACE(reply);
        server.ClearRequests();
        Reboot();
        s = {};
        Load(reply);
        EXPECT_EQ(s.ended, 1);
        EXPECT_FALSE(Shown(s.container));
        EXPECT_TRUE(s.manager->Ended());
        EXPECT_EQ(Codes(0), std::vector<std::string>{});
        ASSERT_EQ(Queries(), 1u);
        EXPECT_EQ(server.Requests().front().Field("app_id"), "app-4471");
        EXPECT_FALSE(engine::Prefs::HasKey(kAgeKey));
    }
}

// A failed or unreadable query ends the same way, with its error line; no step is logged.
TEST_F(ComplianceTest, AFailedOrUnreadableQueryEndsWithoutShowingAnything) {
    struct Case {
        Reply reply;
        const char* line;
    };
    const Case cases[] = {{Reply::Status(500, "{}"), "WWW Faild."},
                          {Reply::Drop(), "WWW Faild."},
                          {Reply::Text("<html>busy</html>"), "the reply is not a record"},
                          {Reply::Json(R"(["coppa","1"])"), "the reply is not a record"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Reboot();
        s = {};
        engine::Debug::ClearCapturedLines();
        server.On("POST", kCheckPath, c.reply);
        testing_support::LoadComplianceScene(*h, s);
        ASSERT_TRUE(StepUntil([this] { return s.ended > 0; }));
        EXPECT_FALSE(Shown(s.container));
        EXPECT_TRUE(engine::Debug::HasLine(c.line));
        EXPECT_TRUE(LogPosts().empty());
    }
}

// No address: the module asks nobody and ends; a plain-http address is refused the same way.
TEST_F(ComplianceTest, WithoutASafeAddressTheModuleEndsWithoutAsking) {
    for (const char* host : {"", "http://policy.example.net"}) {
        SCOPED_TRACE(host);
        engine::Settings::Set(PoilcyManager::kHostSetting, host);
        Reboot();
        s = {};
        testing_support::LoadComplianceScene(*h, s);
        h->StepFrames(3);
        EXPECT_EQ(s.ended, 1);
        EXPECT_FALSE(Shown(s.container));
        EXPECT_EQ(h->engine().http().Pending(), 0u);
    }
    EXPECT_TRUE(engine::Debug::HasLine("goes over https only"));
    EXPECT_EQ(server.RequestCount(), 0u);
}

// "1" on a new device: the birth-date view with its three lists, and step "1" logged.
TEST_F(ComplianceTest, ANewDeviceIsAskedItsBirthDate) {
    Load();
    EXPECT_TRUE(Shown(s.ageView));
    EXPECT_FALSE(Shown(s.policyView));
    EXPECT_EQ(s.ended, 0);
    ASSERT_EQ(s.year->options.size(), 101u);
    EXPECT_EQ(s.year->options.front(), "YEAR");
    EXPECT_EQ(s.year->options[1], "2026");
    EXPECT_EQ(s.year->options.back(), "1927");
    EXPECT_EQ(s.year->captionText->text, "YEAR");
    EXPECT_EQ(s.month->options,
              (std::vector<std::string>{"MONTH", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}));
    ASSERT_EQ(s.day->options.size(), 31u) << "30 days while no month is chosen";
    EXPECT_EQ(s.day->options.front(), "DAY");
    EXPECT_EQ(Codes(1), std::vector<std::string>{"1"});
    EXPECT_EQ(LogPosts().front().Field("app_id"), "app-4471");
    EXPECT_EQ(PolicyConnector::COPPA_AgeType, AgeType::NONE);
    EXPECT_EQ(PolicyConnector::COPPA_PolicyType, PolicyType::POLICY_NO);

    // OK with a list on its header does nothing.
    s.year->setValue(IndexOf(*s.year, "2000"));
    EXPECT_TRUE(h->PressButton(ComplianceScene::kAgeOk));
    EXPECT_TRUE(Shown(s.ageView));
    EXPECT_FALSE(engine::Prefs::HasKey(kAgeKey));
}

// The day list follows the month and the leap years; a chosen day the new month lacks is dropped.
TEST_F(ComplianceTest, TheDayListFollowsTheMonthAndTheYear) {
    Load();
    struct Case {
        const char* year;  // nullptr: no year chosen
        const char* month; // nullptr: no month chosen
        std::size_t days;
    };
    const Case cases[] = {{"1900", nullptr, 30}, {"1900", "2", 28}, {"2000", "2", 29}, {"2016", "2", 29},
                          {"2018", "2", 28},     {"2018", "4", 30}, {"2018", "1", 31}, {nullptr, "2", 28}};
    // Years before the list's hundred are not on it: the rule itself answers for 1900.
    EXPECT_FALSE(COPPAManager::IsLeapYear(1900));
    EXPECT_EQ(COPPAManager::DaysInMonth(1900, 2), 28);
    EXPECT_EQ(COPPAManager::DaysInMonth(2000, 2), 29);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.year ? c.year : "-") + "/" + (c.month ? c.month : "-"));
        const int yearIndex = c.year ? IndexOf(*s.year, c.year) : 0;
        if (c.year && yearIndex < 0) continue; // 1900 is older than the list
        s.year->setValue(yearIndex);
        s.month->setValue(c.month ? IndexOf(*s.month, c.month) : 0);
        EXPECT_EQ(s.day->options.size(), c.days + 1);
        EXPECT_EQ(s.day->options.back(), std::to_string(c.days));
    }

    ChooseBirth("2016", "1", "31");
    s.month->setValue(IndexOf(*s.month, "4"));
    EXPECT_EQ(s.day->value(), 0) << "the 31st is not in April";
    s.day->setValue(IndexOf(*s.day, "15"));
    s.month->setValue(IndexOf(*s.month, "2"));
    EXPECT_EQ(s.day->captionText->text, "15");
}

// Under 13 and 13 or older by the local calendar date, with the step code for each.
TEST_F(ComplianceTest, ThirteenYearsOldCountsFromTheBirthday) {
    struct Case {
        std::int64_t nowUtc;
        int offset; // local offset in seconds
        const char *year, *month, *day;
        const char* stored;
        const char* code;
        AgeType type;
    };
    const Case cases[] = {
        // 12 years and 364 days; 13 years and one day; the 13th birthday itself.
        {UtcSeconds(2026, 6, 15, 12), 0, "2013", "6", "16", "age_low", "3", AgeType::LOW_AGE},
        {UtcSeconds(2026, 6, 15, 12), 0, "2013", "6", "14", "age_upper", "2", AgeType::UPPER_AGE},
        {UtcSeconds(2026, 6, 15, 0), 0, "2013", "6", "15", "age_upper", "2", AgeType::UPPER_AGE},
        // Late on the day before a 13th birthday with four leap days in between: still 12.
        {UtcSeconds(2013, 1, 1, 23), 0, "2000", "1", "2", "age_low", "3", AgeType::LOW_AGE},
        // Local time decides: it is already the 15th at +9 h, still the 14th in UTC.
        {UtcSeconds(2026, 6, 14, 20), 9 * 3600, "2013", "6", "15", "age_upper", "2", AgeType::UPPER_AGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.year) + "-" + c.month + "-" + c.day);
        engine::Settings::Set(PoilcyManager::kResetSetting, "1");
        server.ClearRequests();
        Reboot();
        h->clock().SetUtcMicros(c.nowUtc * 1'000'000);
        h->clock().SetUtcOffsetSeconds(c.offset);
        s = {};
        Load();
        ASSERT_TRUE(Shown(s.ageView));
        ChooseBirth(c.year, c.month, c.day);
        EXPECT_TRUE(h->PressButton(ComplianceScene::kAgeOk));
        EXPECT_EQ(engine::Prefs::GetString(kAgeKey), c.stored);
        EXPECT_EQ(Codes(2), (std::vector<std::string>{"1", c.code}));
        EXPECT_EQ(PolicyConnector::COPPA_AgeType, c.type);
        EXPECT_TRUE(Shown(s.policyView));
        EXPECT_FALSE(Shown(s.ageView));
    }
    EXPECT_EQ(COPPAManager::AgeOn(2012, 2, 29, 2025, 2, 28), 12);
    EXPECT_EQ(COPPAManager::AgeOn(2012, 2, 29, 2025, 3, 1), 13);
}

// The whole road: birth date, policy link, confirmation; "4" is the last code and the module ends.
TEST_F(ComplianceTest, ConfirmingThePolicyEndsTheModuleWithCodeFour) {
    std::vector<std::string> opened;
    engine::Application::SetUrlLauncher([&opened](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    Load();
    ChooseBirth("2001", "3", "9");
    ASSERT_TRUE(h->PressButton(ComplianceScene::kAgeOk));
    ASSERT_TRUE(h->PressButton(ComplianceScene::kPolicyLink));
    EXPECT_EQ(opened, std::vector<std::string>{server.Url("/coppa_pp.html")});
    ASSERT_TRUE(h->PressButton(ComplianceScene::kPolicyOk));

    EXPECT_EQ(engine::Prefs::GetString(kPolicyKey), "policy_ok");
    EXPECT_EQ(PolicyConnector::COPPA_AgeType, AgeType::UPPER_AGE);
    EXPECT_EQ(PolicyConnector::COPPA_PolicyType, PolicyType::POLICY_OK);
    EXPECT_EQ(Codes(3), (std::vector<std::string>{"1", "2", "4"}));
    EXPECT_EQ(s.ended, 1);
    EXPECT_FALSE(Shown(s.container));
    ASSERT_TRUE(s.manager->_exposureData);
    EXPECT_EQ(s.manager->_exposureData->coppa, "check");
}

// The answers stay on the device: a finished device ends straight after the query, one with
// only its age goes to the policy view, and the reset switch asks again.
TEST_F(ComplianceTest, AnswersAreRememberedUntilReset) {
    Load();
    ChooseBirth("2016", "2", "29");
    ASSERT_TRUE(h->PressButton(ComplianceScene::kAgeOk));
    EXPECT_EQ(engine::Prefs::GetString(kAgeKey), "age_low");
    EXPECT_EQ(Codes(2), (std::vector<std::string>{"1", "3"}));

    server.ClearRequests();
    Reboot(); // closed on the policy view
    s = {};
    Load();
    EXPECT_TRUE(Shown(s.policyView));
    EXPECT_FALSE(Shown(s.ageView));
    EXPECT_EQ(Codes(1), std::vector<std::string>{"3"});
    ASSERT_TRUE(h->PressButton(ComplianceScene::kPolicyOk));
    EXPECT_EQ(s.ended, 1);
    // The confirmation's step arrives before the record is cleared, so it is not counted below.
    EXPECT_EQ(Codes(2), (std::vector<std::string>{"3", "4"}));

    server.ClearRequests();
    Reboot();
    s = {};
    Load();
    EXPECT_EQ(s.ended, 1) << "nothing left to ask";
    EXPECT_FALSE(Shown(s.container));
    EXPECT_EQ(Queries(), 1u);
    EXPECT_EQ(Codes(1), std::vector<std::string>{"4"});
    EXPECT_EQ(PolicyConnector::COPPA_AgeType, AgeType::LOW_AGE);
    EXPECT_EQ(PolicyConnector::COPPA_PolicyType, PolicyType::POLICY_OK);

    engine::Settings::Set(PoilcyManager::kResetSetting, "on");
    server.ClearRequests();
    Reboot();
    s = {};
    Load();
    EXPECT_TRUE(Shown(s.ageView));
    EXPECT_EQ(engine::Prefs::GetString(kAgeKey), "none");
    EXPECT_EQ(engine::Prefs::GetString(kPolicyKey), "policy_no");
    EXPECT_EQ(Codes(1), std::vector<std::string>{"1"});
}

// The step lines are a developer build's only, and no line ever carries the birth date.
TEST_F(ComplianceTest, DiagnosticLinesOnlyInDeveloperBuildsAndNeverTheBirthDate) {
    for (const bool dev : {false, true}) {
        SCOPED_TRACE(dev);
        engine::Settings::Set(PoilcyManager::kResetSetting, "1");
        Reboot();
        Version_PL* version = Version_PL::Instance();
        version->isDevVersion = dev;
        engine::DontDestroyOnLoad(version->gameObject()); // the fixture scene reads it while it is built
        s = {};
        engine::Debug::ClearCapturedLines();
        Load();
        ChooseBirth("2011", "8", "23");
        ASSERT_TRUE(h->PressButton(ComplianceScene::kAgeOk));
        ASSERT_TRUE(h->PressButton(ComplianceScene::kPolicyOk));
        EXPECT_EQ(engine::Debug::HasLine("[PoilcyManager] startCOPPA()"), dev);
        EXPECT_EQ(engine::Debug::HasLine("[COPPAManager] setUserBirth () age : 14"), dev);
        for (const auto& line : engine::Debug::CapturedLinesSnapshot()) {
            if (line.text.find("COPPA") == std::string::npos) continue;
            EXPECT_EQ(line.text.find("2011"), std::string::npos) << line.text;
            EXPECT_EQ(line.text.find("setDate"), std::string::npos) << line.text;
        }
    }
}

// The lists work by pointer too: a press opens one, a press on an entry chooses it and closes.
TEST_F(ComplianceTest, TheDropDownListsOpenAndChooseByPointer) {
    Load();
    const auto tap = [this](engine::GameObject* o) {
        const auto rect = engine::RectLayout::ScreenRect(*o);
        ASSERT_TRUE(rect);
        const engine::Vector2 centre{rect->x + rect->width * 0.5f, rect->y + rect->height * 0.5f};
        h->PointerDown(centre);
        h->PointerUp(centre);
    };
    tap(s.month->gameObject());
    ASSERT_TRUE(s.month->IsExpanded());
    ASSERT_NE(s.month->ItemObject(2), nullptr);
    EXPECT_TRUE(h->PressButton(s.month->ItemObject(2)->Path()));
    h->StepFrame();
    EXPECT_FALSE(s.month->IsExpanded());
    EXPECT_EQ(s.month->captionText->text, "2");
    EXPECT_EQ(s.day->options.size(), 29u) << "February of no year: 28 days";

    tap(s.day->gameObject());
    ASSERT_TRUE(s.day->IsExpanded());
    tap(s.ageView); // a press beside the list closes it
    h->StepFrame();
    EXPECT_FALSE(s.day->IsExpanded());
    EXPECT_EQ(s.day->value(), 0);
}

// The scene's connector is the one in use; without one, a hidden one of its own is made once.
TEST_F(ComplianceTest, TheConnectorIsTheScenesOrAHiddenOneOfItsOwn) {
    PolicyConnector* made = PolicyConnector::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(made->gameObject()->activeSelf());
    EXPECT_EQ(PolicyConnector::Instance(), made);
    engine::Destroy(made->gameObject());
    h->StepFrame();
    Load();
    EXPECT_EQ(PolicyConnector::Instance(), s.connector);
    s.connector->Init();
    EXPECT_EQ(PolicyConnector::COPPA_PolicyType, PolicyType::NONE);
}

} // namespace
