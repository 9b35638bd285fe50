// The treasure level start popup (51) in a lobby-like scene with a popup pump, over the scripted
// ads SDK and the game-server double: when the ad booster is offered and what a watched video
// grants, a booster the player lacks, no life, a ball without a record, the play press, and the
// free-buff display.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/LocalDataManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "core/popup/PopupSceneRegistry.h"
#include "economy/AdManager.h"
#include "economy/AdRewardPopup.h"
#include "economy/ItemShopPopup.h"
#include "economy/LifeManager.h"
#include "economy/LobbyItemShopPopup.h"
#include "engine/Canvas.h"
#include "engine/Json.h"
#include "engine/KeyValueStore.h"
#include "engine/Renderers.h"
#include "events/TreasureBoxLevelInfoPopup.h"
#include "lobby/LoadingPopup.h"
#include "server/ServerTestFixture.h"
#include "social/FacebookManager.h"
#include "support/PopupTestScene.h"
#include "support/ScriptedAdSdk.h"
#include "support/ScriptedSocialNetwork.h"

namespace {

using D = POPUP_DEFINE;
using G = GameGlobalData;
using P = TreasureBoxLevelInfoPopup;
using engine::GameObject;
using testing_support::GameServerDouble;

// The double's treasure level `gid` (an easy three-colour board, goal "b1_2/"), as the game
// data holds it: `moves` moves, `points` for every trophy.
tBoxGameInfo_Json TreasureLevel(int gid, int moves, int points) {
    // The double's JSON record is parsed into the client's own struct, so these tests hold a
    // treasure level in the same shape as the server reply. TreasureLevel(3, 23, 1000) gives ball
    // 3 with 23 moves and 1000 points for each trophy.
    return engine::FromJsonValue<tBoxGameInfo_Json>(GameServerDouble::TreasureLevelRecord(gid, moves, points)).value();
}

// Every test starts from the state in which the ad booster is offered: level 50, three lives, no
// payment, a loaded video and a third failure of treasure level 2. A test then changes only what
// it is about. Balls are treasure levels 1 to 5, and the boosters are items 8, 6 and 7, two of
// each.
class TreasureBoxLevelInfoPopupTest : public server_tests::ServerTest {
protected:
    // The order matters. The base set-up comes first because the server and network are used right
    // after it, the statics are reset before anything fills them, and the game data and scene
    // number are in place before the popup scene loads.
    void SetUp() override {
        ServerTest::SetUp();
        network->retry = 0;
        D::ResetForTest();
        AdManager::ResetForTest();
        FacebookManager::ResetStaticsForTest();
        id = server.CreateAccount();
        // The server's account and the client's record below get the same level, so both sides
        // agree on the player's progress.
        server.EditAccount(id, [](GameServerDouble::Account& a) { a.game_level = 50; });
        LocalDataManager::Instance()->SetHVUID(id);
        UserGameDataContainer record;
        record.userInfo.hv_uid = id;
        record.userInfo.game_level = 50;
        record.userInfo.myItemList = {{8, 2}, {6, 2}, {7, 2}};
        // Balls 1 to 4 have records; ball 5 has none.
        for (int gid = 1; gid <= 4; ++gid) record.tboxGameRankList.push_back(TreasureLevel(gid, 20 + gid, 1000));
        // This number returns in the saved start key that the play test looks for,
        // treasure_start_7_2.
        record.tboxID = 7;
        GameDataManager::Instance()->gameDataContainer = std::move(record);
        LifeManager::Instance()->life = 3;
        social->Init([] {}, [](bool) {});
        sdk->answerAtOnce = true;
        G::CURRENT_SCENE = G::LOBBY_SCENE;
        testing_support::LoadPopupScene(h, "LobbyLike", {G::LOBBY_SCENE, G::INGAME_SCENE});
        ads = AdManager::Instance();
        ads->InitAdMediation();
        // The offer depends on a loaded video, so set-up waits here. Without the wait a test could
        // open the popup too early and see no offer.
        ASSERT_TRUE(PumpUntil([this] { return ads->IsAdLoaded(); }));
        // The third fail in a row of treasure level 2.
        G::lastFailedLevel_Treasure = 2;
        // Three is the threshold: the table of conditions below shows that two failures bring no
        // offer.
        G::lastFailedCount_Treasure = 3;
        G::NowPlayTreasureLevel = 2;
    }
    // The static popup queue, ad manager and login state outlive a test, so they are reset here as
    // well as in SetUp, before the base class takes its server down.
    void TearDown() override {
        D::ResetForTest();
        AdManager::ResetForTest();
        FacebookManager::ResetStaticsForTest();
        ServerTest::TearDown();
    }

    static P& Popup() { return *P::Instance(); }
    // This is the live container, not a copy, so a test can change it and call InitPopup to see
    // the popup decide again.
    static UserGameDataContainer& Data() { return *GameDataManager::GameData(); }
    // An unset reference counts as inactive. Only the object's own flag is read, so a hidden
    // parent does not make the answer false.
    static bool Active(const engine::Ref<GameObject>& object) { return object && object->activeSelf(); }
    static engine::Vector2 At(const engine::Ref<GameObject>& object) {
        return object->transform().rectData().anchoredPosition;
    }
    // Opens 51 for treasure level `level` through the queue and lets its animation end.
    void Open(int level) {
        // The ordinary level is cleared and the treasure level set before the popup is queued,
        // because Add passes only the popup number.
        G::NowPlayLevel = 0;
        G::NowPlayTreasureLevel = level;
        D::Add(D::POPUP_TREASURELEVELINFO);
        // A failed ASSERT in a helper leaves only the helper; the calling test is marked as failed
        // but runs on.
        ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == D::POPUP_TREASURELEVELINFO && !Popup().isTween; }));
    }
    // A fixed number of frames, for animations and pending requests that give no condition to wait
    // on.
    void Settle() { PumpFrames(40); }
    // Counts over everything recorded since the last ClearRecord, across all envelopes, since one
    // envelope can carry several commands. A negative act matches any command of that name, and a
    // command without action_act counts as 0. For action_ad the tests use 1 for an impression, 2
    // for a start and 3 for a failure.
    int Commands(const std::string& cmd, int act = -1) const {
        int n = 0;
        for (const auto& envelope : server.Envelopes())
            for (const auto& command : envelope)
                if (command.cmd == cmd && (act < 0 || command.params.value("action_act", 0) == act)) ++n;
        return n;
    }
    // Returns copies in the order sent, so the result stays valid when later events grow the list.
    std::vector<platform::EventParameters> Events(std::string_view name) const {
        std::vector<platform::EventParameters> found;
        for (const auto& e : social->events)
            if (e.name == name) found.push_back(e.parameters);
        return found;
    }

    // As members, both doubles exist before SetUp runs and until after TearDown, so the whole life
    // of the scene falls within theirs.
    testing_support::ScopedAdSdk sdk;
    testing_support::ScopedSocialNetwork social;
    // Borrowed from the singleton in SetUp; the test never deletes it.
    AdManager* ads = nullptr;
    std::string id;
};

// The popup is opened once, and each row then sets the globals and calls InitPopup again, so the
// decision is tested without replaying the animation.
TEST_F(TreasureBoxLevelInfoPopupTest, TheAdBoosterIsOfferedOnlyWhenEveryConditionHolds) {
    struct Case {
        const char* name;
        // earned is the booster already won for level 2, with 0 for none. reached is the player's
        // level, while level and failedCount describe the last failure. allowance matters only
        // when unlimited is false.
        int earned, payCount, reached, level, failedCount, allowance;
        bool unlimited, blocked, loaded;
        bool adLayout;
    };
    // The first row meets every condition, and most later rows break or vary one of them. The two
    // earned rows do the reverse: a payer at level 10 with no failures and no video still gets the
    // ad layout, because a booster already won has to stay visible.
    const Case cases[] = {
        {"third fail of level 2", 0, 0, 50, 2, 3, 0, true, false, true, true},
        {"a booster already earned", 2, 1, 10, 3, 0, 0, false, true, false, true},
        {"an earned 4 shows the offer", 4, 1, 10, 3, 0, 0, false, true, false, true},
        {"a payer", 0, 1, 50, 2, 3, 0, true, false, true, false},
        {"ads blocked", 0, 0, 50, 2, 3, 0, true, true, true, false},
        {"below unlockLevel 28", 0, 0, 27, 2, 3, 0, true, false, true, false},
        {"at unlockLevel 28", 0, 0, 28, 2, 3, 0, true, false, true, true},
        {"another level failed last", 0, 0, 50, 3, 3, 0, true, false, true, false},
        {"two fails", 0, 0, 50, 2, 2, 0, true, false, true, false},
        {"limited, none left", 0, 0, 50, 2, 3, 0, false, false, true, false},
        {"limited, one left", 0, 0, 50, 2, 3, 1, false, false, true, true},
        {"no video loaded", 0, 0, 50, 2, 3, 0, true, false, false, false},
    };
    Open(2);
    EXPECT_EQ(Popup().unlockLevel, 28) << "no ad list row of type 9";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        G::dicFailedBoosterID_Treasure.clear();
        // No entry is written for 0, so "nothing earned" is a missing key rather than a stored
        // zero.
        if (c.earned) G::dicFailedBoosterID_Treasure[2] = c.earned;
        Data().userInfo.pay_count = c.payCount;
        Data().userInfo.game_level = c.reached;
        Data().ad_game_fail_tbox_available_cnt = c.allowance;
        G::lastFailedLevel_Treasure = c.level;
        G::lastFailedCount_Treasure = c.failedCount;
        G::ad_failBoost_unlimit = c.unlimited;
        // Ads count as blocked once the retry count has reached its limit, so the test sets the
        // counter directly instead of failing that many loads.
        ads->retryCount = c.blocked ? GameConstant::AD_RETRY_COUNT : 0;
        // The video pointer is kept aside and put back right after InitPopup. The ad manager is
        // without it only while the popup decides, and later rows find it loaded again.
        platform::RewardedVideo* video = ads->rewardBasedVideo;
        if (!c.loaded) ads->rewardBasedVideo = nullptr;
        Popup().InitPopup(2);
        ads->rewardBasedVideo = video;
        EXPECT_EQ(Active(Popup().trADButton), c.adLayout);
    }
    // The row with an earned 2 stands for the rocket, so its choice is cleared before the layouts
    // are checked.
    G::useRocket = false;

    // The layouts: four buttons at 0.9 of their size, or three at full size.
    G::dicFailedBoosterID_Treasure.clear();
    // A fresh record drops the pay count and level left by the rows. The unlimited flag is not set
    // again here: the last row leaves it true, and the offer below relies on that.
    Data().userInfo = {};
    Data().userInfo.game_level = 50;
    Data().userInfo.myItemList = {{8, 2}, {6, 2}, {7, 2}};
    G::lastFailedLevel_Treasure = 2;
    G::lastFailedCount_Treasure = 3;
    ads->retryCount = 0;
    // Impressions caused by the rows are sent during these frames and then wiped by ClearRecord,
    // so the single impression counted below belongs to the next InitPopup alone.
    Settle();
    server.ClearRecord();
    Popup().InitPopup(2);
    EXPECT_EQ(At(Popup().trMoveButton), (engine::Vector2{-74.f, -72.f}));
    EXPECT_EQ(At(Popup().trUFOButton), (engine::Vector2{58.f, -72.f}));
    EXPECT_EQ(At(Popup().trTuttleButton), (engine::Vector2{192.f, -72.f}));
    // Nine tenths of the full width: 130 x 0.9 = 117.
    EXPECT_FLOAT_EQ(Popup().trUFOButton->transform().rectData().sizeDelta.x, 117.f);
    EXPECT_TRUE(Active(Popup().goADButton_bottom));
    EXPECT_TRUE(Popup().adButton->interactable);
    EXPECT_FALSE(Active(Popup().adCheck));
    EXPECT_EQ(Popup().boosterIcon->sprite, "ad_reward_box");
    Settle();
    EXPECT_EQ(Commands("action_ad", 1), 1) << "one impression for the offer";
    // With no failures the offer goes, and the three remaining buttons return to their wider
    // places and full width.
    G::lastFailedCount_Treasure = 0;
    Popup().InitPopup(2);
    EXPECT_FALSE(Active(Popup().trADButton));
    EXPECT_EQ(At(Popup().trMoveButton), (engine::Vector2{-170.f, -72.f}));
    EXPECT_EQ(At(Popup().trTuttleButton), (engine::Vector2{163.f, -72.f}));
    EXPECT_FLOAT_EQ(Popup().trUFOButton->transform().rectData().sizeDelta.x, 130.f);
    // Balls: 1 cleared with its check, 2 open without, 3 to 5 not cleared; goals hidden.
    EXPECT_TRUE(Active(Popup().ClearCheckObject[0]));
    // The arrays start at 0, so index 1 is ball 2 and index 4 is ball 5.
    EXPECT_TRUE(Active(Popup().ClearBallObject[1]));
    EXPECT_FALSE(Active(Popup().ClearCheckObject[1]));
    EXPECT_TRUE(Active(Popup().NoneClearBallObject[2]));
    EXPECT_FALSE(Active(Popup().ClearBallObject[4]));
    for (const auto& goal : Popup().Collect) EXPECT_FALSE(Active(goal));
}

// The type 3 row is passed over although it comes first, 40 is taken from the first row of type 9,
// and the later 60 has no effect.
TEST_F(TreasureBoxLevelInfoPopupTest, TheUnlockLevelComesFromTheAdListsFirstTreasureRow) {
    ADList_Json other;
    other.ad_type = 3;
    other.unlock_level = 5;
    ADList_Json treasure;
    treasure.ad_type = 9;
    treasure.unlock_level = 40;
    ADList_Json later = treasure;
    later.unlock_level = 60;
    Data().ADList = {other, treasure, later};
    EXPECT_EQ(P::UnlockLevelFromAdList(), 40);
    Open(2);
    EXPECT_EQ(Popup().unlockLevel, 40);
}

TEST_F(TreasureBoxLevelInfoPopupTest, AWatchedVideoGrantsABoosterForThatLevelOnly) {
    struct Case {
        const char* name;
        // The first number of a row is the reward: 1 boomerang, 2 rocket, 3 TNT. {{2, 1, 1}}
        // therefore grants the rocket, and an empty table falls back to 1.
        std::vector<AdRewardTable::RewardInfo> table;
        bool unlimited;
        // countAfter is the failure count once the video is watched, starting from 3. It stays 3
        // when offers are unlimited and drops to 0 when they are limited.
        int granted, countAfter;
    };
    const Case cases[] = {
        {"an empty table gives the boomerang", {}, true, 1, 3},
        {"the rocket, unlimited: the count stays", {{2, 1, 1}}, true, 2, 3},
        {"TNT, limited: the count is reset", {{3, 1, 1}}, false, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        G::adRewardTableForContinueFail.listInfos = c.table;
        G::ad_failBoost_unlimit = c.unlimited;
        G::lastFailedCount_Treasure = 3;
        G::dicFailedBoosterID_Treasure.clear();
        G::useBoomerang = G::useRocket = G::useTNT = false;
        // The limited row needs at least one offer left, or its ad button would not be there to
        // press.
        Data().ad_game_fail_tbox_available_cnt = 2;
        // Each round counts its own commands; without this the second round would find two where
        // it expects one.
        server.ClearRecord();
        Open(2);
        Popup().adButton->onClick.Invoke();
        EXPECT_TRUE(Popup().isShowAd) << "a second press is ignored for 2 s";
        ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == D::POPUP_AD_REWARD; }));
        EXPECT_EQ(G::dicFailedBoosterID_Treasure, (std::map<int, int>{{2, c.granted}}));
        EXPECT_EQ(AdRewardPopup::Instance()->reward, c.granted);
        EXPECT_EQ(G::lastFailedCount_Treasure, c.countAfter);
        EXPECT_EQ(c.granted == 1 ? G::useBoomerang : c.granted == 2 ? G::useRocket : G::useTNT, true);
        EXPECT_EQ(D::listPopup, (std::vector<int>{D::POPUP_TREASURELEVELINFO})) << "51 comes back after 43";
        EXPECT_TRUE(PumpUntil([this] { return Commands("game_fail_tbox_view_ad") == 1; }));
        EXPECT_EQ(Commands("action_ad", 2), 1) << "the start reported";
        EXPECT_TRUE(ads->OnAdResult.IsEmpty()) << "the handler removed itself";

        // Back: the earned booster with its mark, the button disabled.
        Settle();
        // Closing the reward popup frees the queue, and the waiting 51 opens again and reads the
        // earned booster.
        AdRewardPopup::Instance()->Close();
        ASSERT_TRUE(
            PumpUntil([] { return D::GetNowPopupState() == D::POPUP_TREASURELEVELINFO && !Popup().isTween; }));
        EXPECT_TRUE(Active(Popup().trADButton));
        EXPECT_TRUE(Active(Popup().adCheck));
        EXPECT_TRUE(Active(Popup().SelectFX0));
        EXPECT_FALSE(Active(Popup().goADButton_bottom));
        EXPECT_FALSE(Popup().adButton->interactable);
        EXPECT_EQ(Popup().boosterIcon->sprite, "ad_reward_" + std::to_string(c.granted));
        // Closing clears the use flags but not the booster stored for level 2, so it can be taken
        // up again when that level is opened.
        Popup().Close();
        Settle();
        EXPECT_FALSE(G::useBoomerang || G::useRocket || G::useTNT) << "no other level starts with it";
        // Outlasts the 2 s in which a second press is ignored, so the next round's press counts.
        h.RunSeconds(2.1);
    }
    // Another ball does not carry it.
    G::lastFailedCount_Treasure = 0;
    // The stored booster belongs to key 2, and the failure count is now 0, so ball 3 has neither
    // reason to show the ad layout.
    Open(3);
    EXPECT_FALSE(Active(Popup().trADButton));
}

TEST_F(TreasureBoxLevelInfoPopupTest, AnUnwatchedOrBlockedVideoGrantsNothing) {
    Open(2);
    // The video opens and closes with no reward step between, as when the player leaves early.
    sdk->rewardedShow = {testing_support::ScriptedAdSdk::Step::Opening, testing_support::ScriptedAdSdk::Step::Closed};
    Popup().adButton->onClick.Invoke();
    PumpFrames(30);
    EXPECT_TRUE(G::dicFailedBoosterID_Treasure.empty());
    EXPECT_EQ(Commands("action_ad", 3), 1) << "the failure reported";
    EXPECT_EQ(D::GetNowPopupState(), D::POPUP_TREASURELEVELINFO) << "the offer stays";

    // The first press still blocks the button for 2 s, so the blocked case has to wait before it
    // presses again.
    h.RunSeconds(2.1);
    ads->retryCount = GameConstant::AD_RETRY_COUNT;
    Popup().adButton->onClick.Invoke();
    ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == D::POPUP_AD_EXHAUSTED; }));
    EXPECT_EQ(D::listPopup, (std::vector<int>{D::POPUP_TREASURELEVELINFO}));
    EXPECT_TRUE(G::dicFailedBoosterID_Treasure.empty());
}

TEST_F(TreasureBoxLevelInfoPopupTest, BoostersToggleAndOneNotOwnedOpensTheScenesItemShopWith51Behind) {
    Open(2);
    Popup().ClickUFOItemButton();
    EXPECT_TRUE(G::useUFO);
    EXPECT_TRUE(Active(Popup().UfoCheck));
    EXPECT_FALSE(Active(Popup().UFOObject));
    // Set by hand to show that dropping the choice clears this flag together with useUFO.
    G::is_use_ufo_item = true;
    Popup().ClickUFOItemButton();
    EXPECT_FALSE(G::useUFO);
    EXPECT_FALSE(G::is_use_ufo_item);
    EXPECT_TRUE(Active(Popup().UFOObject));

    struct Case {
        const char* name;
        int scene;
        int shop;
    };
    const Case cases[] = {{"lobby", G::LOBBY_SCENE, D::POPUP_LOBBYITEMSHOP},
                          {"play scene", G::INGAME_SCENE, D::POPUP_INGAMEITEMSHOP}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Item 7, the turtle, is down to none while the other two stay at 2, so only the turtle
        // press leads to a shop.
        Data().userInfo.myItemList = {{8, 2}, {6, 2}, {7, 0}};
        G::CURRENT_SCENE = c.scene;
        // The first round leaves the popup closed, so the second shows it directly, without the
        // queue.
        if (!Popup().IsOpen()) Popup().ShowPopup();
        Settle();
        Popup().ClickMoveItemButton();
        ASSERT_TRUE(G::use3Moves);
        Popup().ClickTurtleItemButton();
        // The last entry is the next to open, so 51 waits underneath and returns when the shop
        // closes.
        EXPECT_EQ(D::listPopup, (std::vector<int>{D::POPUP_TREASURELEVELINFO, c.shop})) << "the shop first, then 51";
        const int current = c.scene == G::LOBBY_SCENE ? LobbyItemShopPopup::Instance()->CurrentItem
                                                      : ItemShopPopup::Instance()->CurrentItem;
        EXPECT_EQ(current, 7);
        EXPECT_FALSE(G::use3Moves) << "the close clears every choice";
        // Emptied before the next frames run, so neither the shop nor 51 opens and the next round
        // starts with the popup closed.
        D::listPopup.clear();
        PumpFrames(40);
        EXPECT_FALSE(Popup().IsOpen());
    }
}

TEST_F(TreasureBoxLevelInfoPopupTest, ABoosterIsIgnoredWhileItsBuffRuns) {
    LifeManager& life = *LifeManager::Instance();
    life.InitRocketTick();
    // The rocket buff covers the move item: while it runs the press is ignored, so no owned item
    // is chosen on top of the free one.
    life.isRocketBuff = 1;
    life.RocketBuffTime = 600;
    Open(2);
    Popup().ClickMoveItemButton();
    EXPECT_FALSE(G::use3Moves);
    EXPECT_TRUE(Active(Popup().FreeItem1Object)) << "the free display runs each frame";
    EXPECT_FALSE(Popup().FreeRocketText->text.empty());
    // Only the flag is cleared, not the remaining time, so the flag alone ends the free display
    // and makes the button work again.
    life.isRocketBuff = 0;
    PumpFrames(2);
    EXPECT_FALSE(Active(Popup().FreeItem1Object)) << "hidden once the buff has ended";
    Popup().ClickMoveItemButton();
    EXPECT_TRUE(G::use3Moves);
}

// The free life is a gift given once. A player who has not had it is offered that first, and one
// who has is sent to the life shop. Either way 51 waits behind the offer and the level does not
// start.
TEST_F(TreasureBoxLevelInfoPopupTest, WithoutALifeTheLifeShopOrTheFreeLifeComesFirst) {
    struct Case {
        const char* name;
        int scene;
        bool freeLifeHad;
        int offer;
        // -1 expects no LIFE_STORE_TRACKING event, any other value exactly one.
        int tracking; // the life-shop step, -1 for none
    };
    const Case cases[] = {
        {"lobby, gift had", G::LOBBY_SCENE, true, D::POPUP_LIFESHOP, 13},
        {"play scene, gift had", G::INGAME_SCENE, true, D::POPUP_LIFESHOP, 11},
        {"lobby, gift not had", G::LOBBY_SCENE, false, D::POPUP_FREELIFE, -1},
    };
    LifeManager::Instance()->life = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        social->events.clear();
        // The first two rounds set this flag, so it is cleared each time to show that the
        // free-life round leaves it alone.
        G::lifeshopBecauseNoLife = false;
        Data().userInfo.life_once_received = c.freeLifeHad ? 1 : 0;
        G::CURRENT_SCENE = c.scene;
        Popup().ShowPopup();
        Settle();
        Popup().LevelStartButton();
        EXPECT_EQ(D::listPopup, (std::vector<int>{D::POPUP_TREASURELEVELINFO, c.offer}));
        EXPECT_EQ(G::lifeshopBecauseNoLife, c.freeLifeHad);
        EXPECT_EQ(Events("LIFE_STORE_TRACKING").size(), c.tracking < 0 ? 0u : 1u);
        EXPECT_EQ(Events("ZERO_LIFE_IN_LIFETIME_M").size(), c.freeLifeHad ? 0u : 1u) << "sent until the gift is had";
        EXPECT_EQ(LifeManager::Instance()->life, 0);
        EXPECT_FALSE(G::isTreauseLevel);
        D::listPopup.clear();
        PumpFrames(40);
    }
}

TEST_F(TreasureBoxLevelInfoPopupTest, ABallWithoutARecordIsRefusedBeforeALifeIsTaken) {
    // SetUp gives records to balls 1 to 4 only, so ball 5 can be opened but has no level to load.
    Open(5);
    Popup().LevelStartButton();
    PumpFrames(40);
    EXPECT_TRUE(Popup().IsOpen()) << "the popup stays";
    EXPECT_EQ(LifeManager::Instance()->life, 3);
    EXPECT_FALSE(G::isTreauseLevel);
    // The start is not counted either, so a refused press leaves no trace in lives, play count or
    // popup queue.
    EXPECT_EQ(LocalDataManager::Instance()->GetTreasureLevelPlayCount(5), 0);
    EXPECT_TRUE(D::IsEmpty());
}

TEST_F(TreasureBoxLevelInfoPopupTest, PlayTakesALifeCountsTheStartAndLoadsTheTreasureLevel) {
    Data().userInfo.reg_since_ago = 12;
    Data().userInfo.last_login_since_ago = 1;
    Open(2);
    // Two boosters are chosen so that the start event has to join their names: "3 MOVE / TURTLE".
    Popup().ClickMoveItemButton();
    Popup().ClickTurtleItemButton();
    Popup().LevelStartButton();
    // The loading popup takes over and sends the start; a quick reply can hand on to the play
    // scene within the same frame, so its state alone may never be seen.
    ASSERT_TRUE(PumpUntil(
        [this] { return D::GetNowPopupState() == D::POPUP_LOADING || Commands("game_start_tbox") == 1; }));
    EXPECT_FALSE(Popup().IsOpen());
    // One of the three lives is gone as soon as the start is under way; the test does not wait for
    // the server's reply.
    EXPECT_EQ(LifeManager::Instance()->life, 2);
    EXPECT_TRUE(G::isTreauseLevel);
    EXPECT_FALSE(G::isChampLeagueLevel);
    EXPECT_EQ(LocalDataManager::Instance()->GetTreasureLevelPlayCount(2), 1);
    // The key is built from the treasure box id 7 and the ball 2.
    EXPECT_TRUE(engine::Prefs::HasKey("treasure_start_7_2"));
    EXPECT_TRUE(PumpUntil([this] { return Commands("game_start_tbox") == 1; }));
    // The wait above has already seen the command, so this loop has at least one to check.
    for (const auto& envelope : server.Envelopes())
        for (const auto& command : envelope)
            if (command.cmd == "game_start_tbox") {
                EXPECT_EQ(command.params.value("gid", 0), 2) << "the ball played";
            }

    const auto started = Events("TREASUREHUNT_LEVEL_STARTED_M");
    ASSERT_EQ(started.size(), 1u);
    std::vector<std::string> keys;
    for (const auto& entry : started[0]) keys.push_back(entry.first);
    // Compared as a list, so the order of the parameters is fixed as well as their names.
    EXPECT_EQ(keys, (std::vector<std::string>{"PLAYER_UID", "TREASUREHUNT_LEVEL_NUMBER", "PLATFORM",
                                              "START_ITEM_USED_TYPE", "PLAYER_LIFE_REMAINS",
                                              "PREVIOUSLY_PLAYED_COUNT", "PREVIOUSLY_FAIL_COUNT",
                                              "PLAYER_DAYS_SINCE_INSTALL", "PLAYER_DAYS_SINCE_LAST_LOGIN",
                                              "DID_PLAYER_EVER_PAY", "WAS_IT_RETRY", "PLAYER_LEVEL",
                                              "TIME_STAMP_DAY"}));
    // std::get throws when the stored type differs, so each lookup also checks whether a parameter
    // was sent as text or as a number.
    const auto text = [&](const char* key) { return std::get<std::string>(*started[0].Find(key)); };
    const auto number = [&](const char* key) { return std::get<int>(*started[0].Find(key)); };
    EXPECT_EQ(number("TREASUREHUNT_LEVEL_NUMBER"), 2);
    EXPECT_EQ(text("START_ITEM_USED_TYPE"), "3 MOVE / TURTLE");
    EXPECT_EQ(number("PLAYER_LIFE_REMAINS"), 2);
    EXPECT_EQ(number("PREVIOUSLY_PLAYED_COUNT"), 1) << "already counting this start";
    // Three failures are on record from SetUp, yet a start from this popup is not reported as a
    // retry.
    EXPECT_EQ(text("WAS_IT_RETRY"), "NO");
    EXPECT_EQ(number("PLAYER_LEVEL"), 50);
}

} // namespace
