/*
 * Covers the player's age and consent record. CoppaGDPRChecker turns a birth year and month into
 * an age against the harness clock, keeps the picked month and the accepted policy in Prefs, and
 * marks them for upload through syncToServer or GameGlobalData. The tests set a local date first,
 * because the age depends on it, then call the checker and read back the Prefs keys, the
 * singleton's fields and the log. The last test parses server replies into GDPR_Json and
 * LocationData.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "analytics/consent/CoppaGDPRChecker.h"
#include "analytics/consent/GDPR.h"
#include "core/GameGlobalData.h"
#include "core/Singleton.h"
#include "engine/Debug.h"
#include "engine/Json.h"
#include "engine/KeyValueStore.h"
#include "support/EngineHarness.h"

namespace {

using engine::Prefs;
using namespace std::chrono;
using Halvind::GDPR::GDPR_Json;

class ConsentRecordTest : public ::testing::Test {
protected:
    // The checker is a singleton and GameGlobalData is static, so both outlive a test. The harness
    // member is already built when this body runs.
    ConsentRecordTest() {
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
    }
    // A destructor body runs before the members are destroyed, so the singletons go while the
    // harness still exists.
    ~ConsentRecordTest() override {
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
    }

    // Local noon of the date (or any time of day the test gives), in the given zone.
    void SetLocalDate(sys_days date, seconds localTime = 12h, int offsetSeconds = 0) {
        // Subtracting the offset turns local time into the UTC instant the clock wants: 05:00 on 1
        // July at UTC+9 becomes 20:00 on 30 June.
        const auto local = duration_cast<microseconds>((date + localTime - seconds(offsetSeconds)).time_since_epoch());
        harness.clock().SetUtcMicros(local.count());
        harness.clock().SetUtcOffsetSeconds(offsetSeconds);
    }

    testing_support::EngineHarness harness;
};

// The birth month and the current month are both taken at their first day, and the days between
// them fit a year of 365 days, cut down to whole years. 5113 / 365 is 14.008 and gives 14; a
// divisor of 365.25 would give 13.999 and lose the year.
TEST_F(ConsentRecordTest, AgeCountsWholeYearsBetweenFirstsOfMonthsInLocalTime) {
    struct Case {
        int year, month;
        sys_days today;
        int age;
    };
    const std::vector<Case> cases = {
        {2004, 7, 2018y / July / 15, 14},    // 5113 days
        {2004, 7, 2018y / June / 30, 13},    // 5083 days: 13.93
        {2005, 7, 2018y / June / 1, 12},     // 4718 days
        {2005, 7, 2018y / June / 30, 12},
        {2005, 7, 2018y / July / 1, 13},     // 4748 days, whatever the day of the month
        {2005, 7, 2018y / July / 31, 13},
        {2018, 7, 2018y / July / 20, 0},     // born this month
    };
    for (const Case& c : cases) {
        SetLocalDate(c.today);
        EXPECT_EQ(CoppaGDPRChecker::CalcAge(c.year, c.month), c.age)
            << c.year << "," << c.month << " on " << c.today.time_since_epoch().count();
    }
    // Of the cases above, the first alone yields 14, so this line comes from it.
    EXPECT_TRUE(engine::Debug::HasLine("[COPPA] Age : 14"));

    // The local month decides: 20:00 UTC on 30 June is already July in UTC+9.
    SetLocalDate(2018y / July / 1, 5h, 9 * 3600);
    EXPECT_EQ(CoppaGDPRChecker::CalcAge(2005, 7), 13);
    SetLocalDate(2018y / June / 30, 22h, -4 * 3600);  // July in UTC, still June locally
    EXPECT_EQ(CoppaGDPRChecker::CalcAge(2005, 7), 12);
}

// The result -1 means no age, which keeps it apart from 0, the age of someone born in the current
// month. With the clock in July 2018, {2018, 8} is the nearest future month and is refused, while
// the test above accepts {2018, 7}.
TEST_F(ConsentRecordTest, NoAgeFromAMissingImpossibleOrFutureBirthMonth) {
    SetLocalDate(2018y / July / 15);
    const std::vector<std::pair<int, int>> cases = {
        {-1, 7}, {2004, -1}, {-1, -1}, {2004, 0}, {2004, 13}, {0, 5}, {2004, -7}, {2018, 8}, {2031, 1}};
    for (const auto& [year, month] : cases) EXPECT_EQ(CoppaGDPRChecker::CalcAge(year, month), -1) << year << "," << month;
    // A refused month leaves no age line in the log.
    EXPECT_FALSE(engine::Debug::HasLine("[COPPA] Age :"));
}

// An unknown age is treated as a child's: both the initial 0 and the -1 from a failed calculation
// fall below the limit. The limit itself is inclusive, so 13 passes although the method is called
// IsOver13.
TEST_F(ConsentRecordTest, BeforeAnyAgeIsKnownThePlayerIsNotOver13) {
    CoppaGDPRChecker* checker = CoppaGDPRChecker::Instance();
    ASSERT_NE(checker, nullptr);
    EXPECT_EQ(checker->UserAge, 0);
    EXPECT_FALSE(checker->IsOver13());
    EXPECT_FALSE(checker->syncToServer);
    EXPECT_FALSE(checker->gdprData.has_value());

    for (const auto& [age, over13] : std::vector<std::pair<int, bool>>{{13, true}, {12, false}, {-1, false}, {40, true}}) {
        checker->SetUserAge(age);
        EXPECT_EQ(checker->UserAge, age);
        EXPECT_EQ(checker->IsOver13(), over13) << age;
    }
}

// One call to SaveCoppaYearMonth writes both Prefs keys, raises syncToServer and recalculates
// UserAge, so IsOver13 is right straight away. On 1 July 2018 a birth in July 2005 has just
// reached 13.
TEST_F(ConsentRecordTest, PickedBirthMonthIsStoredMarkedForTheServerAndSetsTheAge) {
    SetLocalDate(2018y / July / 1);
    CoppaGDPRChecker* checker = CoppaGDPRChecker::Instance();
    checker->SaveCoppaYearMonth(2005, 7);

    EXPECT_EQ(Prefs::GetInt(CoppaGDPRChecker::kCoppaYearKey, -1), 2005);
    EXPECT_EQ(Prefs::GetInt(CoppaGDPRChecker::kCoppaMonthKey, -1), 7);
    EXPECT_TRUE(checker->syncToServer);
    EXPECT_EQ(checker->UserAge, 13);
    EXPECT_TRUE(checker->IsOver13());

    // A second pick overwrites the first and can take the player back under the limit: January
    // 2006 is 4564 days earlier, or 12.5 years.
    checker->SaveCoppaYearMonth(2006, 1);
    EXPECT_EQ(checker->UserAge, 12);
    EXPECT_FALSE(checker->IsOver13());
    EXPECT_EQ(Prefs::GetInt(CoppaGDPRChecker::kCoppaYearKey, -1), 2006);
}

// A refused month must change nothing: not the stored keys, not the upload mark, not the age,
// which stays 14 instead of dropping to -1.
TEST_F(ConsentRecordTest, ImpossibleBirthMonthIsRefusedAndTheStoredOneKept) {
    SetLocalDate(2018y / July / 15);
    CoppaGDPRChecker* checker = CoppaGDPRChecker::Instance();
    checker->SaveCoppaYearMonth(2004, 7);
    // The first save raised the mark. It is lowered here so that the check below can tell whether
    // a refused save raises it again.
    checker->syncToServer = false;

    for (const auto& [year, month] : std::vector<std::pair<int, int>>{{2004, 13}, {2004, 0}, {-1, -1}, {2019, 2}}) {
        EXPECT_FALSE(CoppaGDPRChecker::SetCoppaAgeToDevice(year, month));
        checker->SaveCoppaYearMonth(year, month);
    }
    EXPECT_EQ(Prefs::GetInt(CoppaGDPRChecker::kCoppaYearKey, -1), 2004);
    EXPECT_EQ(Prefs::GetInt(CoppaGDPRChecker::kCoppaMonthKey, -1), 7);
    EXPECT_FALSE(checker->syncToServer);
    EXPECT_EQ(checker->UserAge, 14);
    EXPECT_TRUE(engine::Debug::HasLine("[COPPA] Not a birth month: 2004,13"));
}

// The value 1 alone, of the three stored here, counts as acceptance; 0, 2 and a key not yet
// written do not. Reading the state asks for no upload, and SaveAcceptPP sets the upload flag and
// the status to send together.
TEST_F(ConsentRecordTest, AcceptedPolicyIsKeptAndAskedToBeUploaded) {
    EXPECT_FALSE(CoppaGDPRChecker::CheckAcceptPP_Local());
    for (int stored : {0, 2}) {
        Prefs::SetInt(CoppaGDPRChecker::SavePPKey, stored);
        EXPECT_FALSE(CoppaGDPRChecker::CheckAcceptPP_Local()) << stored;
    }
    EXPECT_FALSE(GameGlobalData::UploadGDPR);

    CoppaGDPRChecker::SaveAcceptPP();
    // The key is spelled out to pin the name on the device: under another name, players who had
    // already accepted would be read as not having done so.
    EXPECT_EQ(Prefs::GetInt("PPAgree"), 1);
    EXPECT_TRUE(CoppaGDPRChecker::CheckAcceptPP_Local());
    EXPECT_TRUE(GameGlobalData::UploadGDPR);
    EXPECT_EQ(GameGlobalData::uploadGDPR_Status, static_cast<int>(Halvind::GDPR::GDPR_STATUS::ACCEPTED));
}

// The age is set directly and no birth month is saved, so a checker created anew by the scene load
// would start at 0 and fail IsOver13.
TEST_F(ConsentRecordTest, RecordSurvivesSceneLoads) {
    CoppaGDPRChecker* checker = CoppaGDPRChecker::Instance();
    checker->SetUserAge(15);
    harness.LoadScene("Lobby", [](engine::Scene&) {});
    ASSERT_EQ(CoppaGDPRChecker::Instance(), checker);
    EXPECT_TRUE(CoppaGDPRChecker::Instance()->IsOver13());
}

TEST_F(ConsentRecordTest, PolicyRecordReadsTheServerReply) {
    // The reply mixes types on purpose: gdpr_policy arrives as the string "2" and must be read as
    // the number 2, and the unknown key added_later must not make the parse fail.
    const auto reply = engine::FromJson<GDPR_Json>(R"({
        "success": true,
        "gdpr_halvind": {"id": 3, "status": 1, "text_1": "We care", "text_2": "Read more"},
        "gdpr_status": 2, "gdpr_policy": "2", "is_newmember": 1, "id": 77,
        "coppa_policy": 1, "coppa_birth": "2004,7", "info_shutdown": 0, "added_later": [1, 2]
    })");
    ASSERT_TRUE(reply.ok()) << reply.error();
    const GDPR_Json& gdpr = reply.value();
    EXPECT_TRUE(gdpr.success);
    EXPECT_EQ(gdpr.gdpr_halvind.id, 3);
    EXPECT_EQ(gdpr.gdpr_halvind.status, 1);
    EXPECT_EQ(gdpr.gdpr_halvind.text_1, "We care");
    EXPECT_EQ(gdpr.gdpr_halvind.text_2, "Read more");
    EXPECT_EQ(gdpr.gdpr_status, 2);
    EXPECT_EQ(gdpr.gdpr_policy, 2);
    EXPECT_EQ(gdpr.coppa_policy, 1);
    EXPECT_EQ(gdpr.coppa_birth, "2004,7");

    // Without the maker's block its status reads as not read yet.
    const auto bare = engine::FromJson<GDPR_Json>(R"({"success": true, "gdpr_policy": 0})");
    ASSERT_TRUE(bare.ok());
    EXPECT_EQ(bare.value().gdpr_halvind.status, -1);
    EXPECT_EQ(bare.value().coppa_birth, "");

    // Text that is no number is an error, unlike the "2" above. The message carries the dotted
    // path, so the bad field can be found inside a nested block.
    const auto wrong = engine::FromJson<GDPR_Json>(R"({"gdpr_halvind": {"status": "on"}})");
    EXPECT_FALSE(wrong.ok());
    EXPECT_NE(wrong.error().find("gdpr_halvind.status"), std::string::npos) << wrong.error();

    const auto location = engine::FromJson<Halvind::GDPR::LocationData>(R"({"countryCode": "DE", "status": "success"})");
    ASSERT_TRUE(location.ok());
    EXPECT_EQ(location.value().countryCode, "DE");
}

} // namespace
