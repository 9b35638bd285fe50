/*
 * Tests the small values LocalDataManager keeps on the device: settings, once-a-day flags,
 * counters and item histories, together with packed time stamps, the costume file and the tuning
 * record. Most tests set the harness clock or load game data, write through the manager, and read
 * back either through it or straight from Prefs under the exact key. Keys are often built from the
 * day of the year or the current treasure event, so changing the date or the event id decides
 * which entry a later call finds. The fixture resets the singletons before and after its tests.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <climits>
#include <cstdint>
#include <string>

#include "core/GameDataManager.h"
#include "core/GameUtils.h"
#include "core/LocalDataManager.h"
#include "core/PackedDateTime.h"
#include "core/Singleton.h"
#include "engine/Debug.h"
#include "engine/FileSystem.h"
#include "engine/KeyValueStore.h"
#include "server/NetworkManager.h"
#include "support/EngineHarness.h"

using engine::Prefs;

namespace {

// Counts from 1970 in UTC. The default of noon leaves twelve hours on either side, so a small
// offset keeps the local date while +12 or -13 hours moves it by a day.
std::int64_t UtcMicros(int year, unsigned month, unsigned day, int hour = 12, int minute = 0) {
    using namespace std::chrono;
    const sys_days date{std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}};
    return duration_cast<microseconds>(date.time_since_epoch() + hours{hour} + minutes{minute}).count();
}

class LocalDataManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSingletonsForTest();
        // Fetched before a test touches another manager, so this one exists first. The quit test
        // relies on that order.
        local = LocalDataManager::Instance();
        ASSERT_NE(local, nullptr);
    }
    void TearDown() override { ResetSingletonsForTest(); }

    // Noon UTC of that date, local time shifted by `offsetSeconds`.
    void SetDate(int year, unsigned month, unsigned day, int offsetSeconds = 0) {
        h.clock().SetUtcMicros(UtcMicros(year, month, day));
        // The offset is kept apart from the moment, so a test can move the local date without
        // changing the UTC time.
        h.clock().SetUtcOffsetSeconds(offsetSeconds);
    }

    // Replaces the whole game data with the parsed text. A test names just the fields it needs,
    // such as tboxID.
    void LoadGameData(const char* text) {
        engine::JsonResult<UserGameDataContainer> read = engine::FromJson<UserGameDataContainer>(text);
        ASSERT_TRUE(read.ok()) << read.error();
        GameDataManager::Instance()->gameDataContainer = std::move(read).value();
    }

    testing_support::EngineHarness h;
    // Points to the singleton, which the fixture does not own; it must not be used after the reset
    // in TearDown.
    LocalDataManager* local = nullptr;
};

TEST_F(LocalDataManagerTest, AFreshStoreReadsTheDefaults) {
    // These five have defaults other than zero or empty text, which a reader of a bare store has
    // to supply itself.
    EXPECT_EQ(local->GetHVUID(), "none");
    EXPECT_EQ(local->GetTimeout(), 20);
    EXPECT_EQ(local->GetConnectionTimeout(), 10);
    EXPECT_EQ(local->GetWriteReviewState(), GameConstant::REVIEW_STATE_NOT_REACH_LEVEL);
    EXPECT_EQ(local->GetTreasureTutoInfo(1), 1);
    for (const std::string& text :
         {local->GetCountryCode(), local->GetFirstInstallTime(), local->GetLastSessionTime(),
          local->GetDT4HourAfterInstall(), local->GetPopupViewCountJson(), local->GetExCostumeEffect(),
          local->GetUserGroup()})
        EXPECT_EQ(text, "");
    EXPECT_EQ(local->GetBgmData(), 0) << "sound on";
    EXPECT_EQ(local->GetOneDayFBData(), 0);
    EXPECT_EQ(local->GetClaimQuestOneNumber(), 0);
    EXPECT_EQ(local->GetOneDaySTMPush(0), 0);
    EXPECT_FALSE(local->GetFirstZeroLifeEarned());
    EXPECT_FALSE(local->GetIsPayer());
    EXPECT_FALSE(local->IsEverShowShareIntroPopup());
    EXPECT_TRUE(local->IsAbleToClaimShareReward());
    EXPECT_EQ(local->GetTotalPaymentAmount(), 0.0f);
    EXPECT_EQ(local->GetStartItemUseHistory(1), (std::array<int, 3>{}));
    EXPECT_EQ(local->GetInGameItemPurchaseHistory(1), (std::array<int, 5>{}));
    EXPECT_FALSE(local->isExistCostumeInfo());

    // The order of the three pairs is part of the contract: the next test picks the campaign by
    // index 2.
    const auto source = local->GetAdSourceData();
    ASSERT_EQ(source.size(), 3u);
    EXPECT_EQ(source[0].first, "ad_media_source");
    EXPECT_EQ(source[1].first, "ad_is_organic");
    EXPECT_EQ(source[2].first, "ad_campaign");
}

// The key texts are a stored format: each write lands under its exact key.
TEST_F(LocalDataManagerTest, WritesLandUnderTheirKeyTexts) {
    // The event id becomes part of the treasure keys, so level 3 is stored under
    // treasure_start_9_3.
    LoadGameData(R"({"tboxID": 9})");
    // 2 February is day 31 + 2 = 33, the number that ends the per-day keys below.
    SetDate(2026, 2, 2);
    local->SetQuestShow("Q12");
    local->SetTimeout(7);
    // The first two arguments go into the key and the last is the value: LEAGUE_DOWN_3_2 holds 4.
    local->SaveLeagueRankDown(3, 2, 4);
    local->SetHappyAppEventTimeSecond(5, 60);
    local->SetTreasureLevelPlayCount(3);
    local->SetTreasureLevelFailCount(3);
    local->SetTresureOpenAni();
    // An absent view count reads as 1, so the first call stores 2.
    local->SetTreasureTutoInfo(3);
    local->SetOneDayOneClearShowFlag();
    local->SetOneDaySTMPush(2);
    local->UpdateBuyingMove5History(40, true);
    local->SetIsPayer(true);
    local->SetAdSourceData("ads", "false", "spring");
    local->SetHVUID("1234");

    struct Row {
        const char* key;
        int value;
    };
    for (const Row& row : {Row{"Q12QU", 1}, Row{"timeout", 7}, Row{"LEAGUE_DOWN_3_2", 4},
                           Row{"HappyEventTimeSecond5", 60}, Row{"treasure_start_9_3", 1},
                           Row{"treasure_fail_9_3", 1}, Row{"treasureOpenAni_9", 1}, Row{"viewTreasureInfo9_3", 2},
                           Row{"BUYING_MOVE5_HISTORY_40_T", 1}, Row{"AppEventIsPayer", 1}}) {
        SCOPED_TRACE(row.key);
        // The fallback of -1 makes a missing key differ from a stored 0.
        EXPECT_EQ(Prefs::GetInt(row.key, -1), row.value);
    }
    EXPECT_TRUE(Prefs::HasKey("OneClearPopup33"));
    EXPECT_TRUE(Prefs::HasKey("STM_PUSH_2_33"));
    EXPECT_EQ(Prefs::GetString("AppEventAdCampaign"), "spring");
    EXPECT_EQ(Prefs::GetString("hv_uid"), "1234");
    EXPECT_EQ(local->GetKeyBuyingMove5Histroy(40, true), "BUYING_MOVE5_HISTORY_40_T");
    EXPECT_EQ(local->GetKeyBuyingMove5Histroy(40, false), "BUYING_MOVE5_HISTORY_40");
    EXPECT_EQ(local->GetBuyingMove5History(40, false), 0) << "the treasure count is apart";
    EXPECT_EQ(local->GetAdSourceData()[2].second, "spring");
}

TEST_F(LocalDataManagerTest, PerDayKeysEndInTheLocalDayOfTheYear) {
    struct Row {
        int year;
        unsigned month, day;
        int offsetSeconds;
        const char* key;
    };
    // The last two rows have the same UTC dates as two rows above them. Only the offset moves the
    // local day, from 365 to 1 and from 1 to 365.
    const Row rows[] = {
        {2024, 12, 31, 0, "FBOneDay366"},              // leap year
        {2025, 12, 31, 0, "FBOneDay365"},
        {2026, 1, 1, 0, "FBOneDay1"},
        {2026, 2, 2, 0, "FBOneDay33"},
        {2025, 12, 31, 12 * 3600, "FBOneDay1"},        // noon UTC is already the next day locally
        {2026, 1, 1, -13 * 3600, "FBOneDay365"},       // and still the day before here
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        // Two of the keys occur in two rows each, so an entry left from an earlier row could
        // satisfy the HasKey check.
        Prefs::DeleteAll();
        SetDate(row.year, row.month, row.day, row.offsetSeconds);
        local->SetOneDayFBData();
        EXPECT_TRUE(Prefs::HasKey(row.key));
        EXPECT_EQ(local->GetOneDayFBData(), 1);
    }
}

TEST_F(LocalDataManagerTest, OnceADayFlagsHoldForTheirDayOnly) {
    SetDate(2026, 2, 2);
    local->SetOneDaySPData();
    local->SetOneDayTreasureOpenData();
    EXPECT_EQ(local->GetOneDaySPData(), 1);
    EXPECT_EQ(local->GetOneDayTreasureOpenData(), 1);
    // Clears one flag for today; the treasure flag set beside it stays for the date checks that
    // follow.
    local->InitOneDaySPData();
    EXPECT_EQ(local->GetOneDaySPData(), 0);

    SetDate(2026, 2, 3);
    // The next day looks under a key ending in 34, where nothing has been written.
    EXPECT_EQ(local->GetOneDayTreasureOpenData(), 0);

    // The same day of the next year addresses the same key; last year's flag is not today's.
    SetDate(2027, 2, 2);
    EXPECT_EQ(local->GetOneDayTreasureOpenData(), 0);
    local->SetOneDayTreasureOpenData();
    EXPECT_EQ(local->GetOneDayTreasureOpenData(), 1);

    // A value written without a year cannot be told to be today's.
    Prefs::SetInt("MirelSTM33", 1);
    // The date is still day 33, so the entry is found by its key, yet a bare 1 does not count as
    // set today.
    EXPECT_EQ(local->GetOneDaySTM(), 0);
}

TEST_F(LocalDataManagerTest, QuestClaimsCountInAllAndPerDay) {
    SetDate(2026, 2, 2);
    local->SetClaimedQuestNumber();
    local->SetClaimedQuestNumber();
    // One claim raises two counters, a running total and one for the day.
    EXPECT_EQ(local->GetClaimQuestNumber(), 2);
    EXPECT_EQ(local->GetClaimQuestOneNumber(), 2);

    SetDate(2026, 2, 3);
    EXPECT_EQ(local->GetClaimQuestOneNumber(), 0);
    local->SetClaimedQuestNumber();
    EXPECT_EQ(local->GetClaimQuestOneNumber(), 1);
    EXPECT_EQ(local->GetClaimQuestNumber(), 3);

    // Day 33 again, so the key still holds the count of 2 from a year before. The next claim must
    // start over at 1, not go on to 3, while the total keeps rising.
    SetDate(2027, 2, 2);
    EXPECT_EQ(local->GetClaimQuestOneNumber(), 0) << "last year's count";
    local->SetClaimedQuestNumber();
    EXPECT_EQ(local->GetClaimQuestOneNumber(), 1);
    EXPECT_EQ(local->GetClaimQuestNumber(), 4);
}

TEST_F(LocalDataManagerTest, MissionStampsAreTodaysMomentAndRemovedOnlyWhenThere) {
    SetDate(2026, 2, 2);
    local->SetOneDaySTMPush(1);
    // The stamp is the UTC moment in whole seconds, kept as an int; noon on this date still fits
    // in 32 bits.
    const int stamp = static_cast<int>(UtcMicros(2026, 2, 2) / 1'000'000);
    EXPECT_EQ(local->GetOneDaySTMPush(1), stamp);
    EXPECT_EQ(local->GetOneDaySTMPush(2), 0);

    SetDate(2027, 2, 2);
    EXPECT_EQ(local->GetOneDaySTMPush(1), 0) << "a stamp from last year";

    // Back to the day of the stamp, so that the removal addresses an entry that is valid today.
    SetDate(2026, 2, 2);
    local->RemoveOneDaySTMPush(2);   // absent: nothing happens
    local->RemoveOneDaySTMPush(1);
    EXPECT_FALSE(Prefs::HasKey("STM_PUSH_1_33"));
}

TEST_F(LocalDataManagerTest, HistoriesReadOnlyWellFormedTextsAndAlwaysWriteTheFullForm) {
    // Two numbers where three belong: the text reads as all zeros, not as 2, 1, 0.
    Prefs::SetString("START_ITEM_USE_HISTORY_12", "2_1");
    EXPECT_EQ(local->GetStartItemUseHistory(12), (std::array<int, 3>{0, 0, 0}));
    local->UpdateStartItemUseHistory(12, 1, 0, 0);
    EXPECT_EQ(Prefs::GetString("START_ITEM_USE_HISTORY_12"), "1_0_0");
    // Adds position by position to the stored 1_0_0: 1+2, 0+1 and 0+3 give 3, 1, 3.
    local->UpdateStartItemUseHistory(12, 2, 1, 3);
    EXPECT_EQ(local->GetStartItemUseHistory(12), (std::array<int, 3>{3, 1, 3}));

    // A letter, one number too many, an empty place in the middle, at the end or at the start, and
    // a leading space each spoil the whole text.
    for (const char* malformed : {"1_x_3", "1_2_3_4", "1__3", "1_2_", "_1_2", " 1_2_3"}) {
        SCOPED_TRACE(malformed);
        Prefs::SetString("START_ITEM_USE_HISTORY_5", malformed);
        EXPECT_EQ(local->GetStartItemUseHistory(5), (std::array<int, 3>{}));
    }

    // The second argument is the position counted from 0 and the third the amount, so the 5 lands
    // in the third place.
    local->UpdateInGameItemPurchaseHistory(7, 2, 5);
    EXPECT_EQ(Prefs::GetString("INGAME_ITEM_PURCHASE_HISTORY_7"), "0_0_5_0_0");
    local->UpdateInGameItemUseHistory(7, 4);
    local->UpdateInGameItemUseHistory(7, 4);
    EXPECT_EQ(local->GetInGameItemUseHistory(7), (std::array<int, 5>{0, 0, 0, 0, 2}));

    Prefs::SetString("INGAME_ITEM_USE_HISTORY_8", "junk");
    // The positions run from 0 to 4. The call counts nothing for 5 but still replaces the junk
    // with a full row of zeros.
    local->UpdateInGameItemUseHistory(8, 5);   // no such item: no count changes
    EXPECT_EQ(Prefs::GetString("INGAME_ITEM_USE_HISTORY_8"), "0_0_0_0_0");

    local->ClearInGameItemPurchaseHistory(7);
    local->ClearInGameItemUseHistory(7);
    local->ClearStartItemUseHistory(12);
    EXPECT_FALSE(Prefs::HasKey("INGAME_ITEM_PURCHASE_HISTORY_7"));
    EXPECT_FALSE(Prefs::HasKey("INGAME_ITEM_USE_HISTORY_7"));
    EXPECT_FALSE(Prefs::HasKey("START_ITEM_USE_HISTORY_12"));

    // Stored extremes saturate instead of wrapping.
    Prefs::SetString("INGAME_ITEM_USE_HISTORY_9", "2147483647_0_0_0_0");
    local->UpdateInGameItemUseHistory(9, 0);
    EXPECT_EQ(local->GetInGameItemUseHistory(9)[0], INT_MAX);
}

TEST_F(LocalDataManagerTest, TreasureCountersBelongToTheCurrentEvent) {
    LoadGameData(R"({"tboxID": 4})");
    // The first read gives 1 with nothing stored, and each call adds one, so three rounds leave 4
    // in the store.
    for (int view = 1; view <= 3; ++view) {
        EXPECT_EQ(local->GetTreasureTutoInfo(2), view);
        local->SetTreasureTutoInfo(2);
    }
    EXPECT_EQ(Prefs::GetInt("viewTreasureInfo4_2"), 4);

    // Goes one level past the ten that the reset clears, so the end of its range can be checked.
    for (int level = 1; level <= 11; ++level) {
        local->SetTreasureLevelPlayCount(level);
        local->SetTreasureLevelFailCount(level);
    }
    // The event id is read when a key is built. Changing it makes the old counters unreachable
    // without deleting them.
    NetworkManager::Instance()->set_tboxID(5);
    EXPECT_EQ(local->GetTreasureLevelPlayCount(1), 0) << "a new event counts afresh";
    local->SetTreasureLevelPlayCount(1);
    EXPECT_EQ(local->GetTresureOpenAni(), 0);

    NetworkManager::Instance()->set_tboxID(4);
    local->ResetTreasureData();
    for (int level = 1; level <= 10; ++level) {
        EXPECT_FALSE(Prefs::HasKey("treasure_start_4_" + std::to_string(level)));
        EXPECT_FALSE(Prefs::HasKey("treasure_fail_4_" + std::to_string(level)));
    }
    EXPECT_EQ(local->GetTreasureLevelPlayCount(11), 1) << "only levels 1 to 10";
    EXPECT_EQ(Prefs::GetInt("treasure_start_5_1"), 1) << "only the current event";
    // The reset does not touch the tutorial view count.
    EXPECT_EQ(local->GetTreasureTutoInfo(2), 4);
}

TEST_F(LocalDataManagerTest, ValuesFromTheServerStateAndTheCostumeFile) {
    // Without a user record the call logs a line and changes nothing, so the value stays 0.
    local->SetRegSinceAgo();   // no user record yet
    EXPECT_EQ(local->GetRegSinceAgo(), 0);
    EXPECT_TRUE(engine::Debug::HasLine("[LocalDataManager] SetRegSinceAgo without a user record"));

    LoadGameData(R"({"userInfo": {"reg_since_ago": 12}, "receiveHWShareReward": 0})");
    local->SetRegSinceAgo();
    EXPECT_EQ(local->GetRegSinceAgo(), 12);
    EXPECT_TRUE(local->IsAbleToClaimShareReward());
    // A value of 1 closes the claim; with 0, or with no game data loaded, it is open.
    NetworkManager::Instance()->set_receiveHWShareReward(1);
    EXPECT_FALSE(local->IsAbleToClaimShareReward());

    ASSERT_TRUE(local->SaveCostumeInfo(R"({"first": 1})").ok());
    // The second save replaces the file as a whole; the two texts are not merged.
    ASSERT_TRUE(local->SaveCostumeInfo(R"({"second": 2})").ok());
    EXPECT_TRUE(local->isExistCostumeInfo());
    EXPECT_TRUE(engine::FileSystem::Exists(h.dataDir() / "costumeInfo.json"));
    EXPECT_EQ(local->LoadCostumeInfo(), R"({"second": 2})");
}

TEST_F(LocalDataManagerTest, PackedDateTimeOfStoredMoments) {
    // The start of 1970 in UTC has to pack to exactly this number, as stored texts carry the
    // packed form, and both readers below must undo it.
    EXPECT_EQ(PackedDateTime::Pack(0), 5233041986427387904);
    EXPECT_EQ(PackedDateTime::UtcMicros(5233041986427387904), 0);
    EXPECT_EQ(PackedDateTime::KindOf(5233041986427387904), PackedDateTime::Kind::Utc);

    // The 7 extra microseconds show that nothing below a second is lost on the way there and back.
    const std::int64_t moment = UtcMicros(2026, 3, 4, 5, 6) + 7;
    const std::int64_t localKind = PackedDateTime::Pack(moment, PackedDateTime::Kind::Local);
    EXPECT_LT(localKind, 0) << "the local kind sets the top bit";
    EXPECT_EQ(PackedDateTime::KindOf(localKind), PackedDateTime::Kind::Local);
    EXPECT_EQ(PackedDateTime::UtcMicros(localKind), moment);
    EXPECT_EQ(PackedDateTime::UtcMicros(PackedDateTime::Pack(-1)), -1) << "before 1970";

    // The text must be one whole number that fits: empty text, letters, a trailing space, a plus
    // sign, an overflow and a trailing letter give no value.
    for (const char* bad : {"", "abc", "12 ", "+5", "99999999999999999999", "5233041986427387904x"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(PackedDateTime::ParseUtcMicros(bad).has_value());
    }
    EXPECT_FALSE(PackedDateTime::UtcMicros(0x3FFF'FFFF'FFFF'FFFF).has_value()) << "past the year 9999";

    h.clock().SetUtcMicros(moment);
    local->SetLastSessionTime();
    // Stored as the decimal text of the packed UTC moment, which the parser turns back into the
    // same microseconds.
    EXPECT_EQ(local->GetLastSessionTime(), std::to_string(PackedDateTime::Pack(moment)));
    EXPECT_EQ(PackedDateTime::ParseUtcMicros(local->GetLastSessionTime()), moment);
}

TEST_F(LocalDataManagerTest, ValuesSurviveARestart) {
    SetDate(2026, 2, 2);
    local->SetHVUID("4321");
    local->SetOneDayLeagueData();
    local->SetClaimedQuestNumber();
    local->SetTotalPaymentAmount(9.99f);
    local->UpdateStartItemUseHistory(3, 1, 2, 3);
    local->SetLastSessionTime();
    const std::string lastSession = local->GetLastSessionTime();
    h.StepFrame();   // the store commits at the end of the frame

    // A second store on the same folder starts from the files, so the values below come from disk
    // and not from the first store's memory.
    engine::KeyValueStore reopened(h.dataDir());
    Prefs::SetStore(&reopened);
    EXPECT_EQ(local->GetHVUID(), "4321");
    EXPECT_EQ(local->GetOneDayLeagueData(), 1);
    EXPECT_EQ(local->GetClaimQuestNumber(), 1);
    EXPECT_EQ(local->GetClaimQuestOneNumber(), 1);
    EXPECT_FLOAT_EQ(local->GetTotalPaymentAmount(), 9.99f);
    EXPECT_EQ(local->GetStartItemUseHistory(3), (std::array<int, 3>{1, 2, 3}));
    EXPECT_EQ(local->GetLastSessionTime(), lastSession);
    // Prefs must stop pointing at the local store before that is destroyed. The checks above are
    // EXPECTs, so a failed one does not skip this line.
    Prefs::SetStore(h.engine().deviceStore());
}

// At quit the server facade records the session end, and the local data is told after it.
TEST_F(LocalDataManagerTest, QuitRecordsTheSessionEnd) {
    ASSERT_NE(NetworkManager::Instance(), nullptr);   // made after the local-data manager
    // Quit takes the time from the clock, so the moment set here is what the stored text must
    // parse back to.
    h.clock().SetUtcMicros(UtcMicros(2026, 5, 6));
    h.engine().Quit();
    EXPECT_EQ(PackedDateTime::ParseUtcMicros(Prefs::GetString("LastSessionTime")), UtcMicros(2026, 5, 6));
}

} // namespace

namespace {

TEST_F(LocalDataManagerTest, TakingTheCostumeOffRaisesTheResetNotificationOnce) {
    int raised = 0;
    // The callback refers to a local variable and the notification outlives the test, so it has to
    // be removed before the function returns.
    const auto id = GameUtils::lastCostumeIIDResetNotification.Add([&raised] { ++raised; });
    local->SetCostumeWearItem(31);
    // Item 0 means nothing worn. Putting on 31 raises nothing, so the count ends at 1.
    local->SetCostumeWearItem(0);
    GameUtils::lastCostumeIIDResetNotification.Remove(id);
    EXPECT_EQ(raised, 1);
}

} // namespace

namespace {

// The shipped tuning file is read whole: a key misspelt in it would silently keep the default.
TEST(GameVariablesTest, TheShippedTuningIsReadAndAMissingOneKeepsTheDefaults) {
    const GameVariables shipped = LocalDataManager::LoadGameVariables();
    EXPECT_FLOAT_EQ(shipped.EarnHeartScaleInGame, 0.8f);   // differs from the record's default
    // The list is empty by default, so three entries can only come from the file.
    ASSERT_EQ(shipped.ItemShop.size(), 3u);
    EXPECT_EQ(shipped.ItemShop[2].count, 5);
    EXPECT_FLOAT_EQ(shipped.QuestReward.time, 0.3f);

    // An unknown name gives the defaults instead of an error, so the caller always gets a usable
    // record.
    const GameVariables missing = LocalDataManager::LoadGameVariables("Tuning/NoSuchFile");
    EXPECT_FLOAT_EQ(missing.EarnMoveToTime, GameVariables{}.EarnMoveToTime);
    EXPECT_TRUE(missing.ItemShop.empty());
}

} // namespace
