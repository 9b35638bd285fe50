/*
 * Checks the process-wide settings and counters of GameGlobalData, and what Version_PL reports
 * once its object has started. The global state is static, so whatever a test writes stays until
 * ResetForTest puts it back; the fixture does that after each test, and one test changes many
 * kinds of field by hand to see them return. Item uses are counted per kind in an array, from
 * which a total coin price is worked out. The version tests need the engine harness, because the
 * component fills in its device only when a frame is stepped.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "core/GameConstant.h"
#include "core/GameGlobalData.h"
#include "core/Singleton.h"
#include "core/Version_PL.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "support/EngineHarness.h"

using G = GameGlobalData;
using Item = ITEM_USE_HISTORY_TYPE;

namespace {

// Each test leaves the global state at its defaults for the next one; the first test in a
// process sees it exactly as the program starts.
class GameGlobalDataTest : public ::testing::Test {
protected:
    void TearDown() override { G::ResetForTest(); }
};

TEST_F(GameGlobalDataTest, StartsInNoSceneWithNoLevelAndEverySwitchOn) {
    EXPECT_EQ(G::CURRENT_SCENE, 0);
    EXPECT_EQ(G::NowPlayLevel, 0);
    EXPECT_EQ(G::LastPlayLevel, -1);
    EXPECT_EQ(G::hardLevelLoaderType, HardLevelLoaderType::NONE);
    // Pins the number behind the name, so that giving NONE another value is noticed even though
    // the comparison above would still pass.
    EXPECT_EQ(static_cast<int>(G::hardLevelLoaderType), -1);
    EXPECT_EQ(G::crystalAccess, G::CrystalAccess::NONE);
    EXPECT_TRUE(G::isEffect);
    EXPECT_TRUE(G::isBGM);
    EXPECT_TRUE(G::isHint);
    EXPECT_TRUE(G::isCheat);

    // Defaults taken from the constant table.
    EXPECT_EQ(G::hv_uid, GameConstant::EMPTY_HV_UID);
    // Plain numbers are written here, so a changed constant makes the test fail instead of moving
    // the expectation along with it.
    EXPECT_EQ(G::ad_interstitial_country_sec, 300);
    EXPECT_EQ(G::treasure_check_time, 10);

    EXPECT_EQ(G::productType, G::eProductType::ETC);
    EXPECT_FALSE(G::AppLaunchTime.has_value());
    EXPECT_TRUE(G::collectList.empty());
    EXPECT_EQ(G::GameBlcokScale, engine::Vector3(1.f, 1.f, 1.f));
    EXPECT_EQ(G::oneClearInfo.startLevel.Value(), 41);
    EXPECT_FALSE(G::noticeInfo.initalized.Value());
    EXPECT_FALSE(G::awsChallengeInfo.initalized.Value());
    for (int i = 0; i < G::kItemUseHistoryCount; ++i) EXPECT_EQ(G::aryItemUseHistory[i], 0);
}

TEST_F(GameGlobalDataTest, InterstitialRulesStartDisabledWithTheirThresholds) {
    struct Row {
        const char* name;
        // A reference to the live rule and not a copy, so each row reads the static state as it is
        // when the loop runs.
        const InterstitialInfo& rule;
        int unlockLv, countBefore, countAfter;
    };
    const Row rows[] = {
        {"play", G::interstitialInfoPlay, 15, 5, 3},
        {"quit", G::interstitialInfoQuit, 15, 0, 0},
        {"continue success", G::interstitialInfoContinueSuccess, 6, 0, 0},
        {"continue fail", G::interstitialInfoContinueFail, 6, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(row.rule.enabled);
        EXPECT_EQ(row.rule.unlockLv, row.unlockLv);
        EXPECT_EQ(row.rule.since, 1);
        EXPECT_EQ(row.rule.count_before, row.countBefore);
        EXPECT_EQ(row.rule.count_after, row.countAfter);
        EXPECT_FALSE(row.rule.shown_to_payer);
        EXPECT_TRUE(row.rule.listExecludeCountry.empty());
    }
    // Only the server rows can show a rule to payers.
    EXPECT_FALSE(InterstitialInfo(true, 1, 1, 1, 1, true).shown_to_payer);
}

TEST_F(GameGlobalDataTest, ItemHistoryPriceCountsEveryKindAtItsCoinValue) {
    EXPECT_EQ(G::CalcItemHistoryPrice(), 0);

    G::AddItemUseHistory(Item::PUNCH_GUN);
    G::AddItemUseHistory(Item::MOVE_PACK);
    G::AddItemUseHistory(Item::MOVE_PACK);
    EXPECT_EQ(G::GetItemUseCount(Item::MOVE_PACK), 2);
    // One punch gun at 25 and two move packs at 30 each make 85.
    EXPECT_EQ(G::CalcItemHistoryPrice(), 25 + 2 * 30);

    const struct {
        Item type;
        int price;
    } prices[] = {{Item::MOVE_PACK, 30}, {Item::PUNCH_GUN, 25}, {Item::SHOVEL, 40},
                  {Item::DART, 50},      {Item::NET_GUN, 50},   {Item::SISSORS, 35},
                  {Item::UFO, 20},       {Item::TURTLE, 20},    {Item::MOVE3, 15}};
    for (const auto& row : prices) {
        SCOPED_TRACE(static_cast<int>(row.type));
        // The counts add up across rounds, so they are emptied first; the total is then the price
        // of a single use of this kind.
        G::ClearItemUseHistory();
        G::AddItemUseHistory(row.type);
        EXPECT_EQ(G::GetItemUseCount(row.type), 1);
        EXPECT_EQ(G::CalcItemHistoryPrice(), row.price);
    }
}

TEST_F(GameGlobalDataTest, ItemHistoryIgnoresTypesOutsideTheNineKinds) {
    // One real use is recorded so that the array holds something an out-of-range write could
    // disturb.
    G::AddItemUseHistory(Item::DART);
    const G::ItemUseHistory before = G::aryItemUseHistory;
    // -1 lies just below the kinds and 9 is the first value past them, so both edges are covered
    // along with values further out.
    for (const int raw : {-1, 9, 10, 1000}) {
        SCOPED_TRACE(raw);
        const auto type = static_cast<Item>(raw);
        G::AddItemUseHistory(type);
        EXPECT_EQ(G::GetItemUseCount(type), 0);
    }
    EXPECT_EQ(G::aryItemUseHistory, before);
    // A separate counter that a use outside the nine kinds must leave alone too.
    EXPECT_EQ(G::move5ItemCount, 0);

    G::ClearItemUseHistory();
    EXPECT_EQ(G::GetItemUseCount(Item::DART), 0);
    EXPECT_EQ(G::CalcItemHistoryPrice(), 0);
}

TEST_F(GameGlobalDataTest, SettersStoreAndTheRankingStreamReachesSubscribers) {
    G::SetHVUID("u-123");
    EXPECT_EQ(G::hv_uid, "u-123");
    G::SetHardLevelLoaderType(HardLevelLoaderType::ENTERING);
    EXPECT_EQ(G::hardLevelLoaderType, HardLevelLoaderType::ENTERING);

    std::vector<int> heard;
    auto sub = G::OnRankingLoadAsObservable().Subscribe([&](const int& level) { heard.push_back(level); });
    G::onRankingUpdated.OnNext(12);
    G::onRankingUpdated.OnNext(13);
    // Ending the subscription before the last value shows that 14 no longer arrives, while 12 and
    // 13 came in the order they were sent.
    sub.Dispose();
    G::onRankingUpdated.OnNext(14);
    EXPECT_EQ(heard, (std::vector<int>{12, 13}));
}

// Gives fields of many types a value other than their default: numbers, texts, an optional time,
// containers, enums, nested rules, observable values and a stream. A field that the reset forgets
// would keep its value and fail below, so a new kind of field should get a line in both halves.
TEST_F(GameGlobalDataTest, ResetPutsEveryKindOfFieldBackToItsDefault) {
    G::CURRENT_SCENE = G::INGAME_SCENE;
    G::hv_uid = "someone";
    G::NET_RETRY_INTERVAL = 1.0;
    G::AppLaunchTime = LocalDateTime(std::chrono::seconds(1'700'000'000));
    G::dicFailedBoosterID[3] = 2;
    G::collectList.emplace_back();
    G::dropAbleColor = {{0, 1}, {2}};
    G::AddItemUseHistory(Item::UFO);
    G::mirelFeelingDescKey[2] = "key";
    G::productType = G::eProductType::LABOR_PACK;
    G::crystalAccess = G::CrystalAccess::QUEST;
    G::interstitialInfoPlay.enabled = true;
    G::interstitialInfoPlay.count_before = 9;
    G::adRewardTableForContinueFail.listInfos.push_back({1, 1, 10});
    G::showBeforeCoinshop.listPopupID.emplace_back(83, ShowBeforeCoinshop::USE_POPUP_TYPE::LOBBY_ONLY);
    G::oneClearInfo.startLevel.SetValue(5);
    G::oneClearInfo.stepUp.Toggle(true);
    G::noticeInfo.initalized.SetValue(true);
    G::awsChallengeReamin.level30_remain.SetValue(4);
    bool rankingHeard = false;
    // This subscription is left open across the reset on purpose, so that the end of the test can
    // show whether the old listener is still attached.
    auto sub = G::OnRankingLoadAsObservable().Subscribe([&](const int&) { rankingHeard = true; });
    G::GameBlcokScale = engine::Vector3(2.f, 2.f, 2.f);

    G::ResetForTest();

    EXPECT_EQ(G::CURRENT_SCENE, 0);
    EXPECT_EQ(G::hv_uid, "none");
    // The literal 5.0 is the default the reset has to restore; the 1.0 set above must not survive.
    EXPECT_EQ(G::NET_RETRY_INTERVAL, 5.0);
    EXPECT_FALSE(G::AppLaunchTime.has_value());
    EXPECT_TRUE(G::dicFailedBoosterID.empty());
    EXPECT_TRUE(G::collectList.empty());
    EXPECT_TRUE(G::dropAbleColor.empty());
    EXPECT_EQ(G::CalcItemHistoryPrice(), 0);
    EXPECT_EQ(G::mirelFeelingDescKey[2], "");
    EXPECT_EQ(G::productType, G::eProductType::ETC);
    EXPECT_EQ(G::crystalAccess, G::CrystalAccess::NONE);
    EXPECT_FALSE(G::interstitialInfoPlay.enabled);
    EXPECT_EQ(G::interstitialInfoPlay.count_before, 5);
    EXPECT_TRUE(G::adRewardTableForContinueFail.listInfos.empty());
    EXPECT_TRUE(G::showBeforeCoinshop.listPopupID.empty());
    EXPECT_EQ(G::oneClearInfo.startLevel.Value(), 41);
    EXPECT_FALSE(G::oneClearInfo.stepUp.isStepUp);
    EXPECT_FALSE(G::noticeInfo.initalized.Value());
    EXPECT_EQ(G::awsChallengeReamin.level30_remain.Value(), 0);
    EXPECT_EQ(G::GameBlcokScale, engine::Vector3(1.f, 1.f, 1.f));

    // The stream is a fresh one: the old subscriber hears nothing more.
    EXPECT_FALSE(G::onRankingUpdated.HasObservers());
    G::onRankingUpdated.OnNext(1);
    EXPECT_FALSE(rankingHeard);
    // The subscription belongs to the stream the reset replaced. It is ended here because its
    // callback holds a reference to a local variable of this test.
    sub.Dispose();
}

// The component becomes the Version_PL singleton once it runs, so the singletons are cleared on
// both sides. The harness is a member and therefore outlives TearDown.
class VersionTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSingletonsForTest(); }
    void TearDown() override { ResetSingletonsForTest(); }
    testing_support::EngineHarness h;
};

TEST_F(VersionTest, StartReportsTheAndroidVariant) {
    auto* version = engine::GameObject::Create("Version")->AddComponent<Version_PL>();
    version->versionAndroid = 57;
    // Set to true beforehand so that the false seen later proves the start-up code wrote it.
    version->isAmazon = true;
    // The device is still unknown at this point, because no frame has run since the component was
    // added.
    EXPECT_EQ(version->Device_Text(), "N/A");

    // The level is lowered only around the one frame that starts the component, since the device
    // line is logged at Debug and would not show up at Info.
    engine::Debug::SetLevel(engine::LogLevel::Debug);
    h.StepFrame();
    engine::Debug::SetLevel(engine::LogLevel::Info);
    // The device line is a developer's detail, not news for every run's log.
    for (const auto& line : engine::Debug::CapturedLinesSnapshot())
        if (line.text.starts_with("[Version] Device: ")) {
            EXPECT_EQ(line.level, engine::LogLevel::Debug);
        }

    EXPECT_FALSE(version->isAmazon);
    EXPECT_EQ(version->Device_Text(), "android");
    EXPECT_EQ(version->GetVersion(), 57);
    // The loop above finds nothing to complain about when the line is missing, so its presence is
    // checked separately.
    EXPECT_TRUE(engine::Debug::HasLine("[Version] Device: android"));
    EXPECT_EQ(Version_PL::Instance(), version);
}

} // namespace
