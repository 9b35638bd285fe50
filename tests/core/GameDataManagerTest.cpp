/*
 * Drives game-init data through GameDataManager and checks where each part of it ends up. One path
 * runs from a reply through SetAllGameData into the record and the managers; the other runs from
 * the record through SaveTextFileFromJsonData into a compressed file and back through
 * SetOfflineGameData. The fixture empties the singletons and static state on both sides of a test,
 * and its helpers build replies, read the cache back as text and search the captured log. After a
 * reset there is no record, so a test must load something before it touches one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/ZipUtil.h"
#include "core/popup/POPUP_DEFINE.h"
#include "economy/LifeManager.h"
#include "engine/Debug.h"
#include "engine/FileSystem.h"
#include "engine/Json.h"
#include "events/EventSaleManager.h"
#include "events/MetaContentsManager.h"
#include "progression/STMManger.h"
#include "server/NetworkManager.h"
#include "session/HardLevelManager.h"
#include "support/EngineHarness.h"

using engine::Debug;
using engine::FileSystem;
using engine::Json;

namespace {

// The square brackets are added as text around the dumped object, because SetAllGameData takes an
// array whose element holds success and result; a bare object is refused, as the unreadable-text
// test shows.
std::string GameDataManagerReply(const Json& result) {
    return "[" + engine::DumpJson(Json{{"success", true}, {"result", result}}) + "]";
}

// A reply that touches every hand-over.
Json FullResult() {
    // The values are picked to leave traces that can be told apart. MAX_LEVEL is 61, one past four
    // full stages of 15 levels, so the stage count must come out as 5; the ad rows carry play
    // counts 4, 2 and 1, so a value taken from the wrong row shows up.
    return Json::parse(R"({
        "myItemList": [{"iid": 2, "item_cnt": 4}],
        "userInfo": {"hv_uid": "u-77", "game_level": 3, "coin": 500, "reg_since_ago": 9},
        "gameOptionList": [{"oid": 1, "option_id": "free_move_level", "option_value": "12"}],
        "optionList": [{"oid": 1, "option_id": "MAX_LEVEL", "option_value": "61"},
                       {"oid": 2, "option_id": "hw_share_image_on", "option_value": "0"},
                       {"oid": 3, "option_id": "game_booster_require_coin", "option_value": "7"},
                       {"oid": 4, "option_id": "ad_coin_feed_time", "option_value": "600"}],
        "ADList": [{"aid": 1, "ad_type": 6, "ad_activation": 1, "unlock_level": 20, "reg_since_ago": 2,
                    "play_count": 4, "exclude_country": "US,kr"},
                   {"aid": 2, "ad_type": 6, "play_count": 2},
                   {"aid": 3, "ad_type": 11, "view_limit": 5, "play_count": 1, "unlock_level": 22}],
        "adRewardTable": [{"type": 1, "rid": "2,3", "count": "1,1", "rate": "50,50"},
                          {"type": 0, "rid": "1,2,3", "count": "1,1,1", "rate": "60,30,10"}],
        "ad_game_booster_available_cnt": 4,
        "ev_labor_expose_info": {"group": "c", "pack_remain_time": 3600},
        "ev_labor_purchase_list": [{"pay_id": 41}],
        "oneClearInfo": {"oneClearStep": 2, "oneClearReainTime": 900},
        "oneClearRewardInfo": [{"step": 1, "reward_ids": "8,6", "reward_values": "1,2"}],
        "notice": [{"nid": 1, "is_activate": 1, "remain_time": 60}, {"nid": 2, "is_activate": 0, "remain_time": 60}],
        "hardLevelList": [{"gid": 3, "best_iid": 8}],
        "logTutorial": [{"lid": 1, "type": 2, "flag": 1}],
        "gameLevelRankingList": [{"gid": 1, "ranking": [{"hv_uid": "u-77", "star_point": 3}]}],
        "leagueInfo": {"join_league": 2},
        "ev_optimove_expose_info": {"target_group": 5, "pack_remain_time": 100},
        "ev_optimove_expose_list": [{"pid": 90, "package_type": 4}, {"pid": 91}]
    })");
}

// The harness is a member, so it is built before SetUp and destroyed after TearDown; both resets
// therefore run while the engine is still there.
class GameDataManagerTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override {
        // The write failure is process-wide. Should a test leave early while it is switched on,
        // for example by an exception, this keeps it from reaching the next test.
        FileSystem::SetWriteFailureForTest(engine::WriteFailure::None);
        ResetAll();
    }
    // Static and callable in the middle of a test: the corrupt-cache test runs it before each
    // case. Fetch references from manager() and record() again afterwards instead of keeping old
    // ones.
    static void ResetAll() {
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
        POPUP_DEFINE::ResetForTest();
        STMManger::ResetForTest();
    }

    GameDataManager& manager() { return *GameDataManager::Instance(); }
    // Dereferences GameData(), which is null until a load has filled the record, so call it only
    // after a load that succeeded or a null check.
    UserGameDataContainer& record() { return *GameDataManager::GameData(); }

    // Undoes the compression so that tests compare JSON text instead of bytes. The check is an
    // EXPECT because gtest's ASSERT macros return without a value and cannot stand in a function
    // that returns a string.
    std::string CacheText() {
        engine::BytesResult bytes = ZipUtil::DecompressBytesFromFile(manager().PATH_PREVIOUS_GAME_INIT, ZipUtil::Content::StateCache);
        EXPECT_TRUE(bytes.ok()) << bytes.error();
        return {bytes.value().begin(), bytes.value().end()};
    }

    // The comparison takes in each level ranked above Warning too, so an error line also makes
    // this true.
    static bool AnyWarning() {
        return std::any_of(Debug::CapturedLines().begin(), Debug::CapturedLines().end(),
                           [](const engine::LogLine& line) { return line.level >= engine::LogLevel::Warning; });
    }
    // Gives the position of the first captured line holding the fragment, which stands in for the
    // moment it was logged. With no match it records a failure and returns the number of lines, so
    // the caller goes on.
    static std::size_t LineIndex(std::string_view fragment) {
        const auto& lines = Debug::CapturedLines();
        const auto found = std::find_if(lines.begin(), lines.end(), [&](const engine::LogLine& line) {
            return line.text.find(fragment) != std::string::npos;
        });
        EXPECT_NE(found, lines.end()) << "no line with " << fragment;
        return static_cast<std::size_t>(found - lines.begin());
    }

    testing_support::EngineHarness harness;
};

TEST_F(GameDataManagerTest, AReplyIsHandedToEveryManagerInOrder) {
    ASSERT_TRUE(manager().SetAllGameData(GameDataManagerReply(FullResult())).ok());
    UserGameDataContainer& data = record();

    EXPECT_EQ(GameDataManager::MyHVUID(), "u-77");
    ASSERT_NE(GameDataManager::LevelRnakingManager(), nullptr);
    // game_level is 3, hence three entries, although the reply lists a ranking for one level only.
    EXPECT_EQ(data.gameLevelRankingList.size(), 3u) << "the cache is rebuilt empty, one entry per level reached";
    // The reply gave u-77 three stars on level 1; -1 shows that this row was not kept.
    EXPECT_EQ(manager().GetStarPoint(1), -1) << "the reply's own ranking rows are dropped";

    EventSaleManager& sale = *EventSaleManager::Instance();
    // Compares addresses, not contents: an equal copy would fail, because a change made through
    // the sale has to be visible in the record and the other way round.
    EXPECT_EQ(sale.exposeInfo(), &data.ev_labor_expose_info) << "the sale works on the record itself";
    EXPECT_EQ(sale.listPurchasedInfo()->at(0).pay_id, 41);
    MetaContentsManager& meta = *MetaContentsManager::Instance();
    EXPECT_TRUE(meta.optimoveManager.IsInitialized());
    EXPECT_EQ(meta.optimoveManager.DataMgr().packageInfo.pid, 90) << "only the first package is offered";
    EXPECT_EQ(data.dicFlag.at(GameConstant::FlagType::CLUB_RECOMMEND_TUTORIAL), 1);
    EXPECT_EQ(GameGlobalData::oneClearInfo.step.Value(), 2);
    EXPECT_EQ(GameGlobalData::oneClearInfo.rewardInfo.at(0).listCount, (std::vector<int>{1, 2}));
    // Two notices arrive with the same remain_time; the one with is_activate 0 is left out.
    EXPECT_EQ(GameGlobalData::noticeInfo.listNoticeInfos.size(), 1u);
    EXPECT_TRUE(HardLevelManager::Instance()->IsHardLevel(3));
    EXPECT_TRUE(GameGlobalData::interstitialInfoPlay.enabled);
    // The text "US,kr" is split at the comma and put in lower case.
    EXPECT_EQ(GameGlobalData::interstitialInfoPlay.listExecludeCountry, (std::vector<std::string>{"us", "kr"}));
    // 2 is the play_count of the second ad_type 6 row; the first row has 4 and the built-in
    // default is 3, so either mix-up would show.
    EXPECT_EQ(GameGlobalData::interstitialInfoPlay.count_after, 2);
    EXPECT_EQ(manager().OptionList.size(), 4u);
    EXPECT_EQ(data.userInfo.myItemList.at(0).item_cnt, 4) << "the inventory is one list, the user record's";
    EXPECT_EQ(data.userInfo.league_type, 2);
    EXPECT_EQ(LocalDataManager::Instance()->GetRegSinceAgo(), 9);
    EXPECT_EQ(GameGlobalData::free_move_level, 12);
    // Stages hold 15 levels: 60 levels fill four, and level 61 opens the fifth.
    EXPECT_EQ(GameGlobalData::GameMaxStage, 5);
    EXPECT_EQ(data.MaxLevelData, 61);
    EXPECT_FALSE(meta.hwShareManager.IsActivated());
    EXPECT_EQ(LifeManager::Instance()->adCoinFeedTime, 600) << "taken after the option pass";
    // Three rewards match the table row of type 0; the booster below gets the row of type 1, which
    // has two.
    EXPECT_EQ(GameGlobalData::adRewardTableForContinueFail.RewardTableCount(), 3);
    const InGameBoosterAdManager& booster = meta.ingameAdBoosterManager;
    // The limit 5 and the level 22 both come from the ad_type 11 row.
    EXPECT_EQ(booster.MaxAvailableShowCount, 5);
    EXPECT_EQ(booster.LevelLimit, 22);
    EXPECT_EQ(booster.adRewardTable.type, 1);
    EXPECT_EQ(booster.coinPrice, 7);
    EXPECT_EQ(booster.RemainAdCount(), 4);

    // The log shows the steps in their order.
    const std::size_t start = LineIndex("Start SetAllGameData : ");
    const std::size_t offer = LineIndex("[OptiMove] Segment:5");
    const std::size_t adRules = LineIndex("[PL_AD] PLAY INFO");
    const std::size_t options = LineIndex("[HW] SetActivated : False");
    // This line begins like the start line, but the two fragments differ right after the method
    // name, so neither search can hit the other's line.
    const std::size_t end = LineIndex("Start SetAllGameData End: ");
    EXPECT_LT(start, offer);
    EXPECT_LT(offer, adRules);
    EXPECT_LT(adRules, options);
    EXPECT_LT(options, end);
    EXPECT_FALSE(AnyWarning());
}

TEST_F(GameDataManagerTest, UnreadableTextIsReportedAndKeepsTheRecordItReplaces) {
    ASSERT_TRUE(manager().SetAllGameData(GameDataManagerReply(FullResult())).ok());
    // The texts fail at different depths: nothing at all, an object without the array, an empty
    // array, no result, a result that is an array, a level given as a word, a missing closing
    // bracket, and a number as the element. The word case parses as JSON and fails only on
    // conversion, so the old record may be replaced only after the whole conversion has worked.
    for (const char* text : {"", "{\"success\":true}", "[]", "[{\"success\":true}]", "[{\"result\":[]}]",
                             "[{\"result\":{\"userInfo\":{\"game_level\":\"ten\"}}}]", "[{\"result\":{}}", "[1]"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(manager().SetAllGameData(text).ok());
        EXPECT_EQ(record().userInfo.hv_uid, "u-77");
    }
    EXPECT_TRUE(Debug::HasLine("[GameDataManager] game-init text not applied: "));
}

// Mended: a repeated option no longer stops the load half-way.
TEST_F(GameDataManagerTest, ARepeatedOptionKeepsItsFirstRowAndTheLoadGoesOn) {
    Json result = FullResult();
    // The repeats carry 15 and 30, both different from the first row's 61, so the checks below
    // tell which row won.
    result["optionList"].push_back({{"oid", 9}, {"option_id", "MAX_LEVEL"}, {"option_value", "15"}});
    result["optionList"].push_back({{"oid", 10}, {"option_id", "MAX_LEVEL"}, {"option_value", "30"}});
    ASSERT_TRUE(manager().SetAllGameData(GameDataManagerReply(result)).ok());
    EXPECT_EQ(manager().OptionList.at("MAX_LEVEL"), "61");
    EXPECT_EQ(GameGlobalData::GameMaxLevel, 61);
    EXPECT_EQ(MetaContentsManager::Instance()->ingameAdBoosterManager.RemainAdCount(), 4) << "the last step ran";
    const auto& lines = Debug::CapturedLines();
    // Both repeats are gathered into one warning, which names the option once for each dropped
    // row.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const engine::LogLine& l) { return l.level == engine::LogLevel::Warning; }),
              1);
    EXPECT_TRUE(Debug::HasLine("optionList repeats MAX_LEVEL, MAX_LEVEL; the first row of each is used"));
}

TEST_F(GameDataManagerTest, TheCacheIsTheSavedPartAsAOneElementArrayCompressedWithBlockSizeOne) {
    ASSERT_TRUE(manager().SetAllGameData(GameDataManagerReply(FullResult())).ok());
    // The reply said 4, so a 9 in the file proves that the save is written from the live record
    // and not from the text that was loaded.
    record().userInfo.myItemList.at(0).item_cnt = 9;   // a grant after the load
    ASSERT_TRUE(manager().SaveTextFileFromJsonData().ok());

    engine::BytesResult frame = FileSystem::ReadAllBytes(manager().PATH_PREVIOUS_GAME_INIT);
    ASSERT_TRUE(frame.ok());
    // The next check reads bytes 4 to 7, so a shorter file has to stop the test here.
    ASSERT_GE(frame.value().size(), 8u);
    // A bzip2 stream opens with BZh and a digit for its block size, here 1. Four other bytes stand
    // in front of it in the file.
    EXPECT_EQ(std::string(frame.value().begin() + 4, frame.value().begin() + 8), "BZh1");

    const Json cache = Json::parse(CacheText());
    ASSERT_TRUE(cache.is_array());
    ASSERT_EQ(cache.size(), 1u);
    ASSERT_EQ(cache[0].size(), 2u);
    // Sorted keys would put result first, so this also pins that fields are written in a fixed
    // order and not alphabetically.
    EXPECT_EQ(cache[0].begin().key(), "success");
    EXPECT_EQ(cache[0]["success"], true);
    const Json& saved = cache[0]["result"];
    // The count has to move with the saved fields: one more field in the saved form makes it 53.
    EXPECT_EQ(saved.size(), 52u);
    EXPECT_EQ(saved.begin().key(), "myItemList");
    EXPECT_EQ(saved["myItemList"][0]["item_cnt"], 9);
    // The inventory is written twice, at the top and inside userInfo, and the two must agree.
    EXPECT_EQ(saved["userInfo"]["myItemList"], saved["myItemList"]);
    EXPECT_FALSE(saved.contains("leagueInfo")) << "reply-only fields are not saved";

    // A failed write leaves the previous cache whole.
    const std::string before = CacheText();
    // Without this change a write that got through would produce the same text as before, and the
    // comparison below would prove nothing.
    record().userInfo.coin = 1;
    FileSystem::SetWriteFailureForTest(engine::WriteFailure::BeforeRename);
    EXPECT_FALSE(manager().SaveTextFileFromJsonData().ok());
    FileSystem::SetWriteFailureForTest(engine::WriteFailure::None);
    EXPECT_EQ(CacheText(), before);

    // Read back offline: the same saved state; the reply-only parts are empty.
    manager().SetOfflineGameData();
    EXPECT_EQ(record().userInfo.league_type, 0) << "no leagueInfo in the cache";
    // The cache was written while league_type was 2, but an offline load sets it to 0, so the
    // expected copy is adjusted in that one field. The coin value of 1 set above was never saved,
    // so it must be gone as well.
    Json expected = saved;
    expected["userInfo"]["league_type"] = 0;
    EXPECT_EQ(record().ToSavedJson(), expected);
    EXPECT_EQ(MetaContentsManager::Instance()->optimoveManager.DataMgr().packageInfo.pid, 90)
        << "an offline load without an offer keeps the one taken";
}

TEST_F(GameDataManagerTest, AFirstOfflineStartUsesTheBuiltInFirstRunState) {
    // A state and a queued id are put in place so that the checks at the end can see the offline
    // load clear both.
    POPUP_DEFINE::POPUP_STATE(12);
    POPUP_DEFINE::Add(5);
    ASSERT_FALSE(FileSystem::Exists(manager().PATH_PREVIOUS_GAME_INIT));
    Debug::SetLevel(engine::LogLevel::Debug);
    manager().SetOfflineGameData();
    Debug::SetLevel(engine::LogLevel::Info);

    ASSERT_NE(GameDataManager::GameData(), nullptr);
    EXPECT_FALSE(AnyWarning()) << "the first-run state reads cleanly";
    const UserGameDataContainer& data = record();
    EXPECT_EQ(data.userInfo.hv_uid, "none");
    EXPECT_EQ(data.userInfo.game_level, 1);
    EXPECT_EQ(data.userInfo.coin, 30);
    std::set<int> catalogue;
    // Collecting the ids in a set makes the comparison independent of their order. Expected are 1
    // to 25 without 14 and 30 to 35, 30 ids in all.
    for (const ItemList_Json& item : data.itemList) catalogue.insert(item.iid);
    std::set<int> expected;
    for (int iid = 1; iid <= 25; ++iid)
        if (iid != 14) expected.insert(iid);
    for (int iid = 30; iid <= 35; ++iid) expected.insert(iid);
    EXPECT_EQ(catalogue, expected);
    EXPECT_FALSE(data.userInfo.myItemList.empty());
    for (const MyItem_Json& owned : data.userInfo.myItemList) EXPECT_TRUE(catalogue.count(owned.iid)) << owned.iid;
    EXPECT_FALSE(data.lifeList.empty());
    EXPECT_EQ(data.coinList.size(), 6u);
    EXPECT_FALSE(data.tutorialList.empty());
    EXPECT_FALSE(data.tooltipList.empty());
    EXPECT_EQ(GameGlobalData::GameMaxLevel, 60);
    // Level 60 is the last one of stage 4, so no fifth stage is opened.
    EXPECT_EQ(GameGlobalData::GameMaxStage, 4);

    EXPECT_EQ(POPUP_DEFINE::POPUP_STATE(), 0);
    EXPECT_TRUE(POPUP_DEFINE::IsEmpty());
    EXPECT_TRUE(NetworkManager::Instance()->downloadGameInitCompleted);
    EXPECT_EQ(LocalDataManager::Instance()->GetFirstCoin(), 1) << "the new player's coins are reported";
}

// Mended: a cache that cannot be read no longer leaves the title scene without data.
TEST_F(GameDataManagerTest, ACorruptCacheFallsBackToTheFirstRunState) {
    const std::string garbage = "not a compressed frame";
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    const std::string badJson = "[{\"result\": nope}]";
    // The cases fail at different steps: the first cannot be decompressed, while the second
    // decompresses well and then stops the JSON parser at the bare word.
    const std::vector<Case> cases = {
        {"not a frame", {garbage.begin(), garbage.end()}},
        {"a frame of bad JSON", ZipUtil::CompressBytes({reinterpret_cast<const std::uint8_t*>(badJson.data()),
                                                        badJson.size()},
                                                       1)
                                    .value()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this reset and the cleared log, the record and the message left by the first
        // case would satisfy the checks of the second.
        ResetAll();
        Debug::ClearCapturedLines();
        ASSERT_TRUE(FileSystem::WriteAllBytes(manager().PATH_PREVIOUS_GAME_INIT, c.bytes).ok());
        manager().SetOfflineGameData();
        ASSERT_NE(GameDataManager::GameData(), nullptr);
        EXPECT_EQ(record().userInfo.game_level, 1);
        EXPECT_TRUE(Debug::HasLine("the state cache gameinit.z cannot be read; starting from the first-run state"));
        EXPECT_TRUE(NetworkManager::Instance()->downloadGameInitCompleted);
    }
}

TEST_F(GameDataManagerTest, LosingFocusSavesTheCacheExceptOnTheTitleScene) {
    ASSERT_TRUE(manager().SetAllGameData(GameDataManagerReply(FullResult())).ok());
    GameGlobalData::CURRENT_SCENE = GameGlobalData::MAIN_SCENE;
    // The file stays absent through the first two focus changes, so its existence at the end can
    // only come from the loss of focus in the lobby.
    harness.engine().NotifyFocus(false);
    EXPECT_FALSE(FileSystem::Exists(manager().PATH_PREVIOUS_GAME_INIT));

    GameGlobalData::CURRENT_SCENE = GameGlobalData::LOBBY_SCENE;
    harness.engine().NotifyFocus(true);
    EXPECT_FALSE(FileSystem::Exists(manager().PATH_PREVIOUS_GAME_INIT)) << "regaining focus writes nothing";
    harness.engine().NotifyFocus(false);
    EXPECT_TRUE(FileSystem::Exists(manager().PATH_PREVIOUS_GAME_INIT));
}

TEST_F(GameDataManagerTest, SavingWithoutARecordLogsAndWritesNothing) {
    // The lobby is chosen because the title scene would not save anyway, and the missing log line
    // would then prove nothing.
    GameGlobalData::CURRENT_SCENE = GameGlobalData::LOBBY_SCENE;
    harness.engine().NotifyFocus(false);
    EXPECT_FALSE(Debug::HasLine("gameDataContainer is null")) << "losing focus with nothing to keep is routine";

    EXPECT_FALSE(manager().SaveTextFileFromJsonData().ok());
    EXPECT_TRUE(Debug::HasLine("failed to SaveTextFileFromJsonData. gameDataContainer is null"));
    EXPECT_FALSE(FileSystem::Exists(manager().PATH_PREVIOUS_GAME_INIT));
}

TEST_F(GameDataManagerTest, DataIsInitializedOnceBothTheRecordAndTheLevelsAreSet) {
    EXPECT_FALSE(GameDataManager::IsDataInitialized());
    // An empty level table counts as set; what is still missing is the record.
    GameDataManager::SetLevelData({});
    EXPECT_FALSE(GameDataManager::IsDataInitialized());
    // An empty result object is a valid reply: absent fields do not make the load fail.
    ASSERT_TRUE(manager().SetAllGameData(GameDataManagerReply(Json::object())).ok());
    EXPECT_TRUE(GameDataManager::IsDataInitialized());
}

TEST_F(GameDataManagerTest, StarPointsComeFromTheOwnRankingEntryThenTheSavedList) {
    ASSERT_TRUE(manager().SetAllGameData(GameDataManagerReply(FullResult())).ok());
    // The list holds level 1 at index 0, so level 4 reads the last 2, while levels 5 and 0 fall
    // outside and give -1.
    record().starPointList = {1, 2, 3, 2};
    EXPECT_EQ(manager().GetStarPoint(5), -1);
    EXPECT_EQ(manager().GetStarPoint(0), -1);
    EXPECT_EQ(manager().GetStarPoint(4), 2);

    // Index 1 belongs to level 2. The stranger has 1 star and the saved list says 2, so the answer
    // 2 shows that the row was passed over.
    record().gameLevelRankingList[1].ranking.push_back(GameRank_Json{0, "someone", "", "900", 1, 0});
    EXPECT_EQ(manager().GetStarPoint(2), 2) << "another player's entry is not the player's";
    record().gameLevelRankingList[1].ranking.push_back(GameRank_Json{0, "u-77", "", "1200", 3, 0});
    EXPECT_EQ(manager().GetStarPoint(2), 3);

    // Mended: trophies land at their level's index, skipped levels read 0.
    record().starPointList = {1, 2, 3};
    // The first argument is an index from 0, not a level: 1 replaces the second entry, and 10
    // stretches the list to 11 entries with seven zeros between. GetStarPoint takes the level, so
    // that last entry is read back as level 11.
    manager().ADdStarPointToList(1, 3);
    manager().ADdStarPointToList(10, 2);
    EXPECT_EQ(record().starPointList, (std::vector<int>{1, 3, 3, 0, 0, 0, 0, 0, 0, 0, 2}));
    EXPECT_EQ(manager().GetStarPoint(11), 2);
    manager().ADdStarPointToList(-1, 2);
    EXPECT_EQ(record().starPointList.size(), 11u);
}

} // namespace
