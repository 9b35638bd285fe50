// The quest board (popup 36) in a lobby-like popup scene over the game-server double and the
// scripted ads SDK: what a build shows for each board state, where GO leads, the cancels, a
// new quest for a video, a quest command that fails in transport, and the first-quest intro.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "economy/AdManager.h"
#include "economy/LifeManager.h"
#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/KeyValueStore.h"
#include "engine/Renderers.h"
#include "lobby/Lobby.h"
#include "analytics/events/InitialLaunchFunnelManager.h"
#include "progression/BunnyQuestPopup.h"
#include "progression/QuestPopup.h"
#include "server/ServerTestFixture.h"
#include "social/FacebookManager.h"
#include "support/PopupTestScene.h"
#include "support/ScriptedAdSdk.h"
#include "support/ScriptedNetworkReachability.h"
#include "support/ScriptedSocialNetwork.h"

namespace {

using D = POPUP_DEFINE;
using G = GameGlobalData;
using engine::GameObject;
using testing_support::GameServerDouble;

// Buttons are pressed by their path in the scene, so the tests add names such as
// QuestSlot0/GoButton0 to this prefix; renaming an object in the popup's hierarchy breaks them.
constexpr const char* kBody = "Canvas/Popups/QuestPopup/Switch/Main/MainBG/";

// One entry of the quest list as the server sends it. goal is the quest's kind and goalNum the
// amount to reach. Reward 1 stands for medals and 9 for coins in these tests, and a quest is not
// cancelable unless the last argument says so.
engine::Json Quest(std::string qid, int goal, int goalNum, int progress, int reward = 1, int rewardNum = 20,
                   int cancelable = 0) {
    return {{"qid", std::move(qid)}, {"q_name", "q"},          {"q_script", "Do it {0}"}, {"q_order", 1},
            {"q_type", 2},           {"q_goal", goal},         {"q_goal_num", goalNum},   {"process_value", progress},
            {"q_limit_level_s", 0},  {"q_reward_1", reward},   {"q_reward_1_num", rewardNum},
            {"q_cancelable", cancelable}};
}

// 3725 seconds are 1 h 2 min 5 s, which the remaining-time text must show as 01:02:05.
engine::Json Basic(int adCount = 0, int cancels = 0) {
    return {{"newQuestRemainTime", 3725.f}, {"quest_status_code", 0},  {"quest_status_message", ""},
            {"ad_available_cnt", adCount},  {"no_more_quest", ""},      {"quest_cancel_able_cnt", cancels}};
}

bool QuestPopupActive(const engine::Ref<GameObject>& object) { return object && object->activeSelf(); }

// Combines the server double, scripted ads, a scripted social network and a network switch with a
// loaded popup scene. The popup queue and the ad manager keep static state, so both are reset
// before and after a test.
class QuestPopupTest : public server_tests::ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        network->retry = 0;
        D::ResetForTest();
        AdManager::ResetForTest();
        account = server.CreateAccount();
        server.EditAccount(account, [](GameServerDouble::Account& a) { a.game_level = 40; });
        LocalDataManager::Instance()->SetHVUID(account);
        UserGameDataContainer record;
        record.userInfo.hv_uid = account;
        record.userInfo.game_level = 40;
        // One payment makes the user a payer, whose cancels are free. Tests of the cancel by video
        // set this to 0.
        record.userInfo.pay_count = 1;
        ADList_Json newQuestAd;
        newQuestAd.aid = 1;
        newQuestAd.ad_type = 1;   // a new quest for a video, from level 5
        newQuestAd.unlock_level = 5;
        record.ADList = {newQuestAd};
        GameDataManager::Instance()->gameDataContainer = std::move(record);
        GameDataManager::Instance()->gameLevelInfo.emplace();
        G::GameMaxLevel = 200;
        G::quest_min_level = 7;
        social->Init([] {}, [](bool) {});
        sdk->answerAtOnce = true;
        LoadPopupScene();
        ads = AdManager::Instance();
    }
    void TearDown() override {
        D::ResetForTest();
        AdManager::ResetForTest();
        ServerTest::TearDown();
    }

    void LoadPopupScene() {
        G::CURRENT_SCENE = G::LOBBY_SCENE;
        testing_support::LoadPopupScene(h, "Lobby", {G::LOBBY_SCENE}, false);
    }
    void LoadAd() {
        ads->InitAdMediation();
        // A failed ASSERT_TRUE leaves this helper but not the test that called it.
        ASSERT_TRUE(PumpUntil([this] { return ads->IsAdLoaded(); }));
    }
    // Changes the level on the device; the double's account stays at 40.
    void SetLevel(int level) { network->userInfo()->game_level = level; }
    // The board on the device and at the double alike.
    void SetBoard(std::optional<engine::Json> quests, std::optional<engine::Json> basic = Basic(),
                  std::optional<engine::Json> extra = engine::Json{{"extraGoalNum", 3}, {"extraGoalProcess", 0}}) {
        engine::Json board = engine::Json::object();
        if (quests) board["questProcessInfo"] = *quests;
        if (basic) board["questBasicInfo"] = *basic;
        if (extra) board["questExtraInfo"] = *extra;
        // The board goes through the parser of a game result, so the tests start from the same
        // structures as a real reply. A part left out is then cleared by hand, so nothing from an
        // earlier board in the same test can stay behind.
        network->ParseGameResultForQuest(engine::DumpJson(board));
        if (!quests) network->set_questInfoList(std::nullopt);
        if (!basic) network->set_questBasicInfo(std::nullopt);
        if (!extra) network->set_questExtraInfo(std::nullopt);
        // The double gets the same board, so that a cancel or a claim acts on the quests the
        // device shows.
        server.EditAccount(account, [&](GameServerDouble::Account& a) { a.questBoard = board; });
    }
    void AddLevels(int count, int ballPoolLevel = 0) {
        std::vector<GameInfo_Json>& levels = GameDataManager::LevelData()->gameRankList;
        // Level n sits at index n - 1 with gid n, so ball-pool level 12 is marked at index 11.
        // assign replaces records from an earlier call, and a ballPoolLevel of 0 marks none.
        levels.assign(static_cast<std::size_t>(count), GameInfo_Json{});
        for (int i = 0; i < count; ++i) levels[static_cast<std::size_t>(i)].gid = i + 1;
        if (ballPoolLevel > 0) levels[static_cast<std::size_t>(ballPoolLevel - 1)].game_mode = 3;
    }
    QuestPopup* Open() {
        // QuestPopup is a singleton, so reopening it in a loop also shows whether a build clears
        // what the last one left. The second of stepping lets the opening tween finish, and the
        // check confirms isTween is down before a test goes on.
        QuestPopup* popup = QuestPopup::Instance();
        popup->ShowPopup();
        h.RunSeconds(1.0);
        EXPECT_FALSE(popup->isTween) << "opened";
        return popup;
    }
    int Sent(const std::string& cmd) const {
        int n = 0;
        for (const std::string& name : server.CommandNames()) n += name == cmd ? 1 : 0;
        return n;
    }

    testing_support::ScopedNetworkReachability reachability;
    testing_support::ScopedAdSdk sdk;
    testing_support::ScopedSocialNetwork social;
    AdManager* ads = nullptr;
    std::string account;
};

// ---- the board build ----

struct BuildCase {
    const char* name;
    // No value means the server sent no list at all, while an empty array is a list without
    // quests; the board treats the two differently.
    std::optional<engine::Json> quests;
    std::optional<engine::Json> basic;
    int level;
    bool adLoaded;
    // One entry per slot, from 0 to 2: a quest, the waiting view, the video offer.
    std::vector<bool> slots, waiting, video;
    bool comingSoon;
};

TEST_F(QuestPopupTest, BuildShowsTheSlotsAndViewsOfEachBoardState) {
    // The board has three slots, so the fourth quest does not appear. With one or two quests the
    // first free slot shows the waiting view: one quest puts it in slot 1, two in slot 2.
    const engine::Json four = {Quest("a", 2, 10, 3), Quest("b", 3, 10, 0), Quest("c", 4, 10, 10), Quest("d", 5, 5, 1)};
    const std::vector<BuildCase> cases = {
        // Without a loaded ad first: the ad, once loaded, stays loaded.
        {"four quests show three", four, Basic(), 40, false, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, false},
        {"one quest", engine::Json::array({Quest("a", 2, 10, 3)}), Basic(), 40, false, {1, 0, 0}, {0, 1, 0},
         {0, 0, 0}, false},
        {"two quests", engine::Json{Quest("a", 2, 10, 3), Quest("b", 2, 4, 1)}, Basic(), 40, false, {1, 1, 0},
         {0, 0, 1}, {0, 0, 0}, false},
        {"empty without an ad", engine::Json::array(), Basic(1), 40, false, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, false},
        {"below quest_min_level", four, Basic(), 6, false, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, true},
        {"no list", std::nullopt, Basic(), 40, false, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, true},
        {"empty with an ad", engine::Json::array(), Basic(1), 40, true, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, false},
        {"empty without ads left", engine::Json::array(), Basic(0), 40, true, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, false},
        {"empty below the ad's level", engine::Json::array(), Basic(1), 4, true, {0, 0, 0}, {0, 0, 0}, {0, 0, 0},
         true},
        {"empty without a board state", engine::Json::array(), std::nullopt, 40, true, {0, 0, 0}, {0, 0, 0},
         {0, 0, 0}, true},
    };
    // For an empty list, the first slot turns into a video offer when an ad is loaded, ads are
    // left and the level allows it. With the ad not loaded or none left it shows the waiting view,
    // and without the basic info the board falls back to the coming-soon view.
    for (const BuildCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.adLoaded && !ads->IsAdLoaded()) LoadAd();
        SetLevel(c.level);
        SetBoard(c.quests, c.basic);
        calls.clear();
        QuestPopup* popup = QuestPopup::Instance();
        popup->InitPopup();
        for (std::size_t s = 0; s < 3; ++s) {
            EXPECT_EQ(QuestPopupActive(popup->QuestObj[s]), c.slots[s]) << "slot " << s;
            EXPECT_EQ(QuestPopupActive(popup->CompleteQuestObj[s]), c.waiting[s]) << "waiting view " << s;
            EXPECT_EQ(QuestPopupActive(popup->RewardvedioObj[s]), c.video[s]) << "video offer " << s;
        }
        EXPECT_EQ(QuestPopupActive(popup->CommingSoonObj), c.comingSoon);
        bool reported = false;
        for (const auto& call : calls) reported |= call.state == "999999999_didnt have quest info";
        EXPECT_EQ(reported, !c.quests.has_value()) << "a board without a list reports it";
    }
}

TEST_F(QuestPopupTest, SlotsShowProgressButtonsCancelsAndTheMedalBonus) {
    LifeManager::Instance()->isMedalBuff = 1;
    SetBoard(engine::Json{Quest("run", 2, 5, 7, 1, 25), Quest("go", 3, 5, 2, 9, 40, 1), Quest("ad", 4, 5, 1, 1, 10, 1)},
             Basic(0, 2));
    network->userInfo()->pay_count = 0; // never paid: cancels cost an ad once one is loaded
    LoadAd();
    QuestPopup* popup = Open();
    // The first quest stands at 7 of 5: the text stops at the goal and GO gives way to CLAIM.
    EXPECT_EQ(popup->GuageInfoText[0]->text, "5/5");
    EXPECT_TRUE(QuestPopupActive(popup->ClaimButtonObj[0]));
    EXPECT_FALSE(QuestPopupActive(popup->GoButtonObj[0]));
    EXPECT_EQ(popup->QuestButtonText[0]->text, "CLAIM");
    EXPECT_FALSE(QuestPopupActive(popup->CancelObject[0]) || QuestPopupActive(popup->CancelRewardObject[0])) << "complete: no cancel";
    EXPECT_TRUE(QuestPopupActive(popup->BonusTagObject[0]));
    // The bonus on 25 medals is shown as 12, half of it with the fraction dropped.
    EXPECT_EQ(popup->RewardInfoBuffText[0]->text, "(+12)");

    EXPECT_EQ(popup->GuageInfoText[1]->text, "2/5");
    EXPECT_TRUE(QuestPopupActive(popup->GoButtonObj[1]));
    EXPECT_EQ(popup->QuestButtonText[1]->text, "GO");
    EXPECT_FALSE(QuestPopupActive(popup->BonusTagObject[1])) << "coins carry no medal bonus";
    // A user who never paid, with an ad loaded, gets the cancel that costs a video instead of the
    // free one.
    EXPECT_TRUE(QuestPopupActive(popup->CancelRewardObject[1]));
    EXPECT_FALSE(QuestPopupActive(popup->CancelObject[1]));

    // Time for the gauges to run: 2 of 5 ends at 0.4, and the full one has started its reward
    // animation by then.
    h.RunSeconds(3.0);
    EXPECT_FLOAT_EQ(popup->QuestSlider[0]->fillAmount, 1.f);
    EXPECT_FLOAT_EQ(popup->QuestSlider[1]->fillAmount, 0.4f);
    EXPECT_TRUE(QuestPopupActive(popup->QuestRewardAni[0])) << "the full gauge's animation";
    EXPECT_FALSE(QuestPopupActive(popup->QuestRewardAni[1]));
    EXPECT_EQ(popup->RemainTimeText[0]->text, "01:02:05");
}

TEST_F(QuestPopupTest, AReopenDoesNotAnnounceAQuestAgain) {
    SetBoard(engine::Json::array({Quest("fresh", 2, 5, 0)}));
    QuestPopup* popup = QuestPopup::Instance();
    // ShowPopup is called directly because Open would step a second, and the slide's start
    // position has to be read before the clock moves.
    popup->ShowPopup();
    EXPECT_LT(popup->QuestObj[0]->transform().rectData().anchoredPosition.x, -900.f) << "slides in";
    h.RunSeconds(1.0);
    EXPECT_FLOAT_EQ(popup->QuestObj[0]->transform().rectData().anchoredPosition.x, 27.f);
    EXPECT_TRUE(QuestPopupActive(popup->NewObj[0]));
    popup->Close();
    h.RunSeconds(1.0);
    ASSERT_FALSE(popup->IsOpen());

    // The quest id is known from the first showing, so the row starts at its resting x of 27 and
    // the new mark stays off.
    popup->ShowPopup();
    EXPECT_FLOAT_EQ(popup->QuestObj[0]->transform().rectData().anchoredPosition.x, 27.f) << "no slide the second time";
    h.RunSeconds(1.0);
    EXPECT_FALSE(QuestPopupActive(popup->NewObj[0]));
}

TEST_F(QuestPopupTest, TheHintsAtLevelsSevenAndSeventeen) {
    struct Case {
        const char* name;
        int level;
        engine::Json quest;
        int hint;
        bool tutorial;
    };
    const std::vector<Case> cases = {
        {"a new coin quest at 7", 7, Quest("c7", 1, 2, 0, 9), 2, false},
        {"the device saw the first hint", 7, Quest("c7b", 1, 2, 0, 9), -1, false},
        {"a new medal quest at 7", 7, Quest("m7", 1, 2, 0, 1), -1, false},
        {"a complete coin quest at 17", 17, Quest("c17", 2, 2, 2, 9), 0, true},
        {"a complete coin quest at 18", 18, Quest("c18", 2, 2, 2, 9), -1, false},
    };
    // The rows run in order on one store. The first saves Quest_tuto_start, and the second, with a
    // new quest id but the same level and reward, gets no hint because of it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLevel(c.level);
        SetBoard(engine::Json::array({c.quest}));
        QuestPopup* popup = Open();
        EXPECT_EQ(popup->questTutorialIdx, c.hint);
        EXPECT_EQ(popup->isTutorial, c.tutorial);
        EXPECT_EQ(QuestPopupActive(popup->TutorialObj), c.hint >= 0);
        EXPECT_EQ(QuestPopupActive(popup->FingerObject), c.hint >= 0);
        // The level 17 row leaves this set, so it is cleared by hand before the board closes for
        // the next row.
        popup->isTutorial = false;
        popup->Close();
        h.RunSeconds(1.0);
    }
    EXPECT_EQ(engine::Prefs::GetInt("Quest_tuto_start"), 1);
}

TEST_F(QuestPopupTest, GoOnAHintSendsItsFunnelStep) {
    FacebookManager::Instance()->isFirstAppEvent = true;
    // The list of sent steps is static, so a step sent by an earlier test could otherwise count as
    // already sent.
    InitialLaunchFunnelManager::listSentAppEventHash.clear();
    SetLevel(7);
    SetBoard(engine::Json::array({Quest("c7", 1, 2, 0, 9)}));
    QuestPopup* popup = Open();
    ASSERT_EQ(popup->questTutorialIdx, 2);
    popup->GoButton(0);
    EXPECT_EQ(InitialLaunchFunnelManager::sLastStep, "10-0. Level 7 : Tutorial_Quest_Start");
    h.RunSeconds(1.0);

    SetLevel(17);
    SetBoard(engine::Json::array({Quest("c17", 2, 2, 2, 9)}));
    popup = Open();
    popup->questTutorialIdx = 1;   // the final hint, as a claim sequence leaves it
    reachability->SetOnline(false);   // the claim stops at the network check
    popup->GoButton(0);
    reachability->SetOnline(true);
    // The funnel step is sent even though the claim itself gets no further than the network check.
    EXPECT_EQ(InitialLaunchFunnelManager::sLastStep, "20-0. Level 17 : Tutorial_Quest_End");
}

// ---- GO ----

struct GoCase {
    const char* name;
    engine::Json quest;
    int level;
    int expectLevel; // 0: nothing queued
    bool crystal = false;
};

TEST_F(QuestPopupTest, GoClosesTheBoardAndOpensALevelWhereTheQuestCanProgress) {
    AddLevels(30, 12);   // records for levels 1..30 only; level 12 is a ball-pool level
    GameDataManager* data = GameDataManager::Instance();
    // Entry n - 1 holds the stars of level n. Levels 20 and 25 both have three, and GO must choose
    // 25, the higher one.
    data->gameDataContainer->starPointList = std::vector<int>(40, 2);
    data->gameDataContainer->starPointList[19] = 3;   // level 20
    data->gameDataContainer->starPointList[24] = 3;   // level 25
    // Records end at level 30, which matters for the rows at level 40: the ball-pool quest finds
    // the one level with that mode, 12; the items-used quest takes the highest level with a
    // record, 30; the obstacle quest stays at 40 although that level has no record.
    const std::vector<GoCase> cases = {
        {"new levels without progress at 16", Quest("n16", 1, 3, 0), 16, 16},
        {"new levels without progress at 15", Quest("n15", 1, 3, 0), 15, 15},
        {"new levels with progress at 20", Quest("p20", 1, 3, 1), 20, 20},
        {"the bunny quest", Quest("bun", 52, 1, 0), 9, 9},
        {"red blocks", Quest("red", 2, 50, 4), 28, 28},
        {"three stars: the highest", Quest("star", 50, 1, 0), 28, 25, true},
        {"ball pool: levels without a record pass by", Quest("pool", 31, 1, 0), 40, 12},
        {"paper flights open nothing", Quest("pf", 32, 1, 0), 28, 0},
        {"colour paper flights open nothing", Quest("cpf", 33, 1, 0), 28, 0},
        {"an obstacle kind: the current level", Quest("jack", 29, 5, 0), 28, 28},
        {"another obstacle kind", Quest("jandi", 55, 5, 0), 40, 40},
        {"items used: any level", Quest("ufo", 39, 2, 0), 28, 28},
        {"items used without a level record", Quest("ufo2", 39, 2, 0), 40, 30},
    };
    for (const GoCase& c : cases) {
        SCOPED_TRACE(c.name);
        D::ResetForTest();
        // GO is seen through these globals, so each row starts from values it has to change: no
        // level, no crystal access, and the champion flag set so that its clearing shows.
        G::NowPlayLevel = 0;
        G::crystalAccess = G::CrystalAccess::NONE;
        G::isChampLeagueLevel = true;
        SetLevel(c.level);
        SetBoard(engine::Json::array({c.quest}));
        QuestPopup* popup = Open();
        ASSERT_TRUE(h.PressButton(std::string(kBody) + "QuestSlot0/GoButton0"));
        h.RunSeconds(1.0);
        EXPECT_FALSE(popup->IsOpen()) << "the board closes";
        EXPECT_FALSE(popup->isTween);
        EXPECT_EQ(D::IsContain(D::POPUP_LEVELINFO), c.expectLevel != 0);
        if (c.expectLevel != 0) {
            EXPECT_EQ(G::NowPlayLevel, c.expectLevel);
            EXPECT_FALSE(G::isChampLeagueLevel);
        }
        EXPECT_EQ(G::crystalAccess == G::CrystalAccess::QUEST, c.crystal);
    }
}

TEST_F(QuestPopupTest, ThreeStarsNowhereOpensNothing) {
    AddLevels(30);
    // All thirty levels have one star, so the search finds no candidate; the board closes all the
    // same and crystal access stays untouched.
    GameDataManager::Instance()->gameDataContainer->starPointList = std::vector<int>(30, 1);
    SetLevel(28);
    SetBoard(engine::Json::array({Quest("star", 50, 1, 0)}));
    QuestPopup* popup = Open();
    popup->GoButton(0);
    h.RunSeconds(1.0);
    EXPECT_FALSE(popup->IsOpen());
    EXPECT_FALSE(D::IsContain(D::POPUP_LEVELINFO));
    EXPECT_EQ(G::crystalAccess, G::CrystalAccess::NONE);
}

TEST_F(QuestPopupTest, ClosingAfterTheExtraBoxOpensTheCurrentLevel) {
    SetLevel(33);
    SetBoard(engine::Json::array({Quest("a", 2, 10, 3)}));
    QuestPopup* popup = Open();
    // Set by hand in place of opening the extra box; closing with it set queues the current level,
    // 33.
    popup->isAfterGotReward = true;
    popup->Close();
    h.RunSeconds(1.0);
    EXPECT_TRUE(D::IsContain(D::POPUP_LEVELINFO));
    EXPECT_EQ(G::NowPlayLevel, 33);

    // Clears the queue and the level, so that anything found afterwards comes from the second
    // close.
    D::ResetForTest();
    G::NowPlayLevel = 0;
    popup = Open();   // a rebuild clears the flag: an ordinary close queues nothing
    popup->Close();
    h.RunSeconds(1.0);
    EXPECT_FALSE(D::IsContain(D::POPUP_LEVELINFO));
}

// ---- the server's side: cancels, a new quest, a failed command ----

TEST_F(QuestPopupTest, AFreeCancelDropsTheQuestAndRebuilds) {
    SetBoard(engine::Json{Quest("keep", 2, 10, 3), Quest("drop", 3, 10, 1, 1, 10, 1)}, Basic(0, 1));
    QuestPopup* popup = Open();
    ASSERT_TRUE(QuestPopupActive(popup->CancelObject[1])) << "a payer cancels for free";
    ASSERT_TRUE(h.PressButton(std::string(kBody) + "QuestSlot1/CancelButton1"));
    // The list shrinks when the double's reply is handled; the two frames after it give the board
    // time to rebuild.
    ASSERT_TRUE(PumpUntil([&] { return network->questInfoList()->size() == 1; }));
    PumpFrames(2);
    EXPECT_EQ(Sent("quest_cancel"), 1);
    EXPECT_TRUE(QuestPopupActive(popup->QuestObj[0]));
    EXPECT_FALSE(QuestPopupActive(popup->QuestObj[1])) << "rebuilt without it";
    EXPECT_TRUE(QuestPopupActive(popup->CompleteQuestObj[1]));
}

TEST_F(QuestPopupTest, ACancelByVideoCancelsAfterTheRewardAndNotWithout) {
    network->userInfo()->pay_count = 0;
    SetBoard(engine::Json{Quest("keep", 2, 10, 3), Quest("drop", 3, 10, 1, 1, 10, 1)}, Basic(0, 2));
    LoadAd();
    QuestPopup* popup = Open();
    ASSERT_TRUE(QuestPopupActive(popup->CancelRewardObject[1]));

    // This ad opens and closes without a Rewarded step, as when the user leaves early.
    sdk->rewardedShow = {testing_support::ScriptedAdSdk::Step::Opening, testing_support::ScriptedAdSdk::Step::Closed};
    // The argument counts from 1: 2 means slot 1, the quest named drop.
    popup->CancleQuestRewardAdClick(2);
    PumpFrames(10);
    EXPECT_EQ(Sent("quest_cancel"), 0) << "no reward, no cancel";
    // The chosen slot stays stored after an ad without a reward; a completed cancel sets it back
    // to 0.
    EXPECT_EQ(popup->cacelIdx, 2);
    EXPECT_TRUE(ads->OnAdResult.IsEmpty()) << "the handler left with the result";

    // The shown ad is used up, so the next attempt waits for another to load.
    ASSERT_TRUE(PumpUntil([this] { return ads->IsAdLoaded(); }));
    sdk->rewardedShow = {testing_support::ScriptedAdSdk::Step::Opening, testing_support::ScriptedAdSdk::Step::Started,
                         testing_support::ScriptedAdSdk::Step::Rewarded, testing_support::ScriptedAdSdk::Step::Closed};
    popup->CancleQuestRewardAdClick(2);
    ASSERT_TRUE(PumpUntil([&] { return network->questInfoList()->size() == 1; }));
    EXPECT_EQ(Sent("quest_cancel"), 1);
    EXPECT_EQ(popup->cacelIdx, 0);
    EXPECT_EQ(network->questInfoList()->front().qid, "keep");
}

TEST_F(QuestPopupTest, ACancelByVideoForAnEmptiedSlotSendsNothing) {
    network->userInfo()->pay_count = 0;
    SetBoard(engine::Json::array({Quest("drop", 3, 10, 1, 1, 10, 1)}), Basic(0, 2));
    LoadAd();
    QuestPopup* popup = Open();
    engine::Debug::ClearCapturedLines();
    // Slot number 3 is index 2, which holds no quest in a list of one. The cancel finds nothing to
    // drop and logs a failure instead of sending a command.
    popup->CancleQuestRewardAdClick(3);
    PumpFrames(10);
    EXPECT_EQ(Sent("quest_cancel"), 0);
    EXPECT_TRUE(engine::Debug::HasLine("[PL_AD] Quest Cancel Failed!!"));
}

TEST_F(QuestPopupTest, ANewQuestByVideoFillsTheEmptyBoard) {
    SetBoard(engine::Json::array(), Basic(1));
    LoadAd();
    QuestPopup* popup = Open();
    ASSERT_TRUE(QuestPopupActive(popup->RewardvedioObj[0]));
    ASSERT_TRUE(h.PressButton(std::string(kBody) + "RewardVideo0/QuestVideoButton0"));
    ASSERT_TRUE(PumpUntil([&] { return network->questInfoList() && !network->questInfoList()->empty(); }));
    PumpFrames(2);
    EXPECT_EQ(Sent("quest_view_ad"), 1);
    EXPECT_TRUE(popup->prevQuestIDs.empty());
    EXPECT_TRUE(QuestPopupActive(popup->QuestObj[0])) << "rebuilt with the new quest";
    EXPECT_FALSE(QuestPopupActive(popup->RewardvedioObj[0]));
    bool finished = false;
    for (const auto& event : social->events) finished |= event.name == "QUEST_AD_FINISHED_M";
    EXPECT_TRUE(finished);
}

TEST_F(QuestPopupTest, AClaimThatFailsInTransportClosesTheBoardAndQueuesTheConnectionPopup) {
    SetBoard(engine::Json::array({Quest("done", 2, 5, 5, 9, 30)}));
    QuestPopup* popup = Open();
    // Three dropped replies are queued, so a repeated request would fail as well and not be
    // answered normally.
    server.QueueRaw(testing_support::Reply::Drop(), 3);
    ASSERT_TRUE(h.PressButton(std::string(kBody) + "QuestSlot0/ClaimButton0"));
    EXPECT_TRUE(popup->isTween) << "busy while the claim is out";
    ASSERT_TRUE(PumpUntil([] { return D::IsContain(D::POPUP_CONNECTION); }));
    h.RunSeconds(1.0);
    EXPECT_FALSE(popup->IsOpen()) << "the board closed";
    EXPECT_FALSE(popup->isTween);
    EXPECT_FALSE(network->QuestActionDelegate) << "no later reply runs the claim's completion";

    // The board opens again and the claim can be tried once more.
    popup = Open();
    // A failed claim must not use up the quest: it is still complete and can be claimed.
    EXPECT_TRUE(QuestPopupActive(popup->ClaimButtonObj[0]));
}

TEST_F(QuestPopupTest, AClaimOfflineClosesTheBoardAndSendsNothing) {
    SetBoard(engine::Json::array({Quest("done", 2, 5, 5, 9, 30)}));
    QuestPopup* popup = Open();
    reachability->SetOnline(false);
    // On a complete quest GoButton claims. The network stays off until the closing tween is over,
    // so the whole attempt runs offline.
    popup->GoButton(0);
    h.RunSeconds(1.0);
    reachability->SetOnline(true);
    EXPECT_FALSE(popup->IsOpen());
    EXPECT_TRUE(D::IsContain(D::POPUP_CONNECTION));
    EXPECT_EQ(Sent("quest_claim"), 0);
}

// ---- the first-quest intro ----

TEST_F(QuestPopupTest, TheIntroPlaysItsTutorialThenQueuesTheBoard) {
    struct Case {
        const char* name;
        bool preLevelQueued;
        bool backKey;
    };
    for (const Case& c : {Case{"close button", false, false}, Case{"back key", false, true},
                          Case{"pre-level popup queued", true, false}}) {
        SCOPED_TRACE(c.name);
        D::ResetForTest();
        if (c.preLevelQueued) D::Add(D::POPUP_LEVELINFO);
        PopupManager::Instance()->Showpopup(D::POPUP_BUNNYQUEST);
        BunnyQuestPopup* intro = BunnyQuestPopup::Instance();
        ASSERT_TRUE(intro->IsOpen());
        EXPECT_EQ(D::POPUP_STATE(), D::POPUP_BUNNYQUEST);
        // Two ways of dismissing lead to the same sequence: the back key, which goes through
        // PopupManager, and the close button.
        if (c.backKey)
            PopupManager::Instance()->ClosePopup(D::POPUP_BUNNYQUEST);
        else
            ASSERT_TRUE(h.PressButton("Canvas/Popups/BunnyQuestPopup/Switch/CloseButton"));
        // The popup is closed at once, but IsBusy stays true while the tutorial runs.
        EXPECT_FALSE(intro->IsOpen());
        EXPECT_TRUE(BunnyQuestPopup::IsBusy());
        intro->Close();   // a second dismissal does nothing
        // 5.4 s and then 0.2 s more put the checks on both sides of the 5.5 s at which the
        // tutorial ends and the board may be queued.
        h.RunSeconds(5.4);
        EXPECT_TRUE(BunnyQuestPopup::IsBusy()) << "5.5 s of tutorial";
        EXPECT_FALSE(D::IsContain(D::POPUP_QUEST));
        h.RunSeconds(0.2);
        EXPECT_FALSE(BunnyQuestPopup::IsBusy());
        EXPECT_EQ(D::POPUP_STATE(), 0);
        // With the pre-level popup already queued, the board is not added behind it.
        EXPECT_EQ(D::IsContain(D::POPUP_QUEST), !c.preLevelQueued);
    }
}

} // namespace
