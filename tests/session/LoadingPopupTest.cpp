// The in-level loading popup: the picture it chooses (the level's tips, the hard-level art),
// the interstitial rule after a clear, the start boosters a restart sends, and the way out
// (the lobby after 0.2 s, or the play scene again once the level start has completed).
#include "session/LevelEndTestFixture.h"

#include <set>

#include "analytics/consent/CoppaGDPRChecker.h"
#include "core/popup/QuitPopup.h"
#include "economy/AdManager.h"
#include "economy/GoodsEarnManager.h"
#include "engine/Scene.h"
#include "session/HardLevelManager.h"
#include "session/InGameLoadingPopup.h"
#include "support/ScriptedAdSdk.h"
#include "support/ScriptedNetworkReachability.h"

namespace {

using D = POPUP_DEFINE;
using HL = HardLevelLoaderType;

// The defaults give a tip of type 1 with no range. The argument order is not the field order: the
// type comes last, so Tip(5, "30", 0, 0, 2) is tip 5 of type 2 for level 30, and Tip(2, "", 10,
// 40) lists no level and covers 10 to 40.
ToolTipInfo_Json Tip(int tid, std::string levels, int more = 0, int less = 0, int type = 1) {
    ToolTipInfo_Json tip;
    tip.tid = tid;
    tip.type = type;
    tip.target_level = std::move(levels);
    tip.more_level = more;
    tip.less_level = less;
    return tip;
}

class LoadingPopupTest : public LevelEndFixture {
protected:
    void SetUp() override {
        LevelEndFixture::SetUp();
        // The lobby's builder is empty: the tests read just the active scene's name, so the load
        // has to succeed but needs no content. Without a registered scene there would be nothing
        // for the way out to load.
        engine::SceneManager::RegisterScene("Lobby", [](engine::Scene&) {});
    }
    void TearDown() override {
        LevelEndFixture::TearDown();
    }
    static UserGameDataContainer& Data() { return *GameDataManager::GameData(); }
    static InGameLoadingPopup& Popup() { return *InGameLoadingPopup::Instance(); }
    testing_support::ScopedNetworkReachability reachability;
};

TEST_F(LoadingPopupTest, TipsPickTheirPictureFromTheListThenTheRange) {
    // Level 30 fits all three tips: tip 3 by its list, tip 2 by its range and tip 5 by its list.
    // The first case still expects {3} alone, because one list match shuts out the ranges and a
    // tip of type 2 does not take part.
    const std::vector<ToolTipInfo_Json> tips = {Tip(3, "12,30"), Tip(2, "", 10, 40), Tip(5, "30", 0, 0, 2)};
    struct Case {
        const char* name;
        int level;
        std::vector<int> ids;
    };
    const Case cases[] = {
        {"the list wins over the range", 30, {3}},
        {"the range when no list names it", 20, {2}},
        {"the range's ends count", 40, {2}},
        {"nothing", 41, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InGameLoadingPopup::MatchingTips(tips, c.level), c.ids);
    }
    EXPECT_EQ(InGameLoadingPopup::MatchingTips({Tip(4, "7,7")}, 7), (std::vector<int>{4, 4})) << "twice as likely";
    // A part that is no whole number is skipped, the rest still count.
    EXPECT_EQ(InGameLoadingPopup::ChecktartGetLevel("12, x,30,7.5,"), (std::vector<int>{12, 30}));
    // The two lines are for "x" and "7.5". The empty part after the last comma is dropped without
    // a line, and so is the empty level list of tip 2 in the cases above, since the count covers
    // the whole test up to here.
    EXPECT_EQ(Lines("is not a whole number"), 2);

    // Tip ids count from 1 and pictures from 0, so id 3 is picture 2. Valid ids run from 1 to the
    // number of pictures; an id outside that range gives -1.
    const int pictures = InGameLoadingPopup::kTipPictures;
    EXPECT_EQ(InGameLoadingPopup::PictureOfTip(3, pictures), 2);
    EXPECT_EQ(InGameLoadingPopup::PictureOfTip(1, pictures), 0);
    EXPECT_EQ(InGameLoadingPopup::PictureOfTip(pictures, pictures), pictures - 1) << "the last picture has its tip";
    EXPECT_EQ(InGameLoadingPopup::PictureOfTip(pictures + 1, pictures), -1);
    // Dropping the lines captured so far keeps the id one past the end out of the count below,
    // which is for ids 0 and -4 alone.
    engine::Debug::ClearCapturedLines();
    EXPECT_EQ(InGameLoadingPopup::PictureOfTip(0, pictures), -1);
    EXPECT_EQ(InGameLoadingPopup::PictureOfTip(-4, pictures), -1);
    EXPECT_EQ(Lines("has no picture"), 2);
}

TEST_F(LoadingPopupTest, ThePopupShowsTheTipsPictureOrARandomOne) {
    Play(30, 30);
    struct Case {
        const char* name;
        std::vector<ToolTipInfo_Json> tips;
        // This is an index into the pictures, one less than the tip id: tip 3 is expected as 2.
        // Tip id 0 matches level 30 but has no picture, so it ends in a random one just like a
        // list without a match.
        int shown; // -1: any picture, drawn at random
    };
    const Case cases[] = {
        {"list tip 3", {Tip(3, "12,30"), Tip(2, "", 10, 40)}, 2},
        {"the last tip id", {Tip(InGameLoadingPopup::kTipPictures, "30")}, InGameLoadingPopup::kTipPictures - 1},
        {"tip id 0", {Tip(0, "30")}, -1},
        {"no tips of type 1", {Tip(1, "30", 0, 0, 3)}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ResetPlayScene();
        testing_support::PreparePlayer();
        Play(30, 30);
        Data().tooltipList = c.tips;
        // The tips must be in place before this call, because it picks the picture at once: the
        // checks below run without a frame in between.
        Popup().ShowPopup(false, false, false);
        EXPECT_EQ(D::GetNowPopupState(), D::POPUP_LOADING);
        EXPECT_TRUE(Popup().Switch->activeSelf());
        EXPECT_TRUE(Popup().goBGNormal->activeSelf());
        const int shown = Popup().ShownTip();
        if (c.shown >= 0) {
            EXPECT_EQ(shown, c.shown);
        }
        EXPECT_GE(shown, 0);
        // ShownTip names one picture but would not reveal a second one left on, so the active ones
        // are counted as well.
        int on = 0;
        for (const auto& picture : Popup().roading) on += picture->activeSelf() ? 1 : 0;
        EXPECT_EQ(on, 1);
    }
}

TEST_F(LoadingPopupTest, TheWayToTheLobbyEmptiesTheQueueAndLoadsItAfter02s) {
    Play(12, 12);
    D::Add(D::POPUP_LEVELCLEAR);
    // Set so that the last check can see the way out reset it; the level clear popup is queued for
    // the same reason.
    G::isUseInGameItem = true;
    // Coins still on their way: the way out lands them at once instead of leaving them to the
    // next scene.
    GoodsEarnManager* goods = GoodsEarnManager::Instance();
    ASSERT_TRUE(goods);
    goods->ShowEarnEffect(Popup().gameObject(), Goods::Type::COIN, 50, 1.f, {}, {100.f, 100.f, 0.f}, 0.3f, 0.3f, 1.f);
    h.StepFrame();
    // Without a running effect here, the later check that it has stopped would pass without
    // proving anything.
    ASSERT_TRUE(goods->curoutineEffect.IsRunning());
    Popup().ShowPopup(false, false, false);
    EXPECT_TRUE(D::IsEmpty());
    EXPECT_FALSE(goods->curoutineEffect.IsRunning());
    // A landed coin may be gone or merely switched off, so an empty reference passes too.
    for (const engine::Ref<Goods>& good : goods->listSpawnedGoods)
        EXPECT_FALSE(good && good->gameObject()->activeInHierarchy());
    // Six frames end before the 0.2 s wait is over and fourteen in all end after it, so the two
    // scene checks bracket the delay.
    h.StepFrames(6);
    EXPECT_EQ(engine::SceneManager::GetActiveSceneName(), GamePlayScene::kSceneName);
    h.StepFrames(8);
    EXPECT_EQ(engine::SceneManager::GetActiveSceneName(), "Lobby");
    EXPECT_EQ(D::GetNowPopupState(), 0);
    EXPECT_FALSE(G::isUseInGameItem);
}

TEST_F(LoadingPopupTest, WithoutGameDataTheWayToTheLobbyGoesThroughTheTitle) {
    // A developer's --level run plays before any session start: the lobby would have no map.
    engine::SceneManager::RegisterScene("Login", [](engine::Scene&) {});
    Play(12, 12);
    GameDataManager* data = GameDataManager::Instance();
    // This is a full copy, put back at the end. The data is removed only after Play, so the level
    // itself starts normally. Data() must not be called while the container is empty, since it
    // dereferences the game data.
    const std::optional<UserGameDataContainer> kept = data->gameDataContainer;
    data->gameDataContainer.reset();
    Popup().ShowPopup(false, false, false);
    h.StepFrames(14);
    EXPECT_EQ(engine::SceneManager::GetActiveSceneName(), "Login");
    EXPECT_TRUE(engine::Debug::HasLine("[InGameLoadingPopup] no game data yet: to the lobby through the title"));
    data->gameDataContainer = kept;
}

TEST_F(LoadingPopupTest, ThePreviewShowsItsPictureFor4sAndStays) {
    Play(12, 12);
    InGameLoadingPopup& popup = Popup();
    // Both fields have to be set before ShowPopup. loadIDx counts from 1, so 5 shows picture 4.
    // The flag clears itself when the preview closes, and although the call is the one that leads
    // to the lobby elsewhere, the play scene stays.
    popup.isTest = true;
    popup.loadIDx = 5;
    popup.ShowPopup(false, false, false);
    EXPECT_EQ(popup.ShownTip(), 4);
    h.RunSeconds(3.9);
    EXPECT_TRUE(popup.Switch->activeSelf());
    h.RunSeconds(0.2);
    EXPECT_FALSE(popup.Switch->activeSelf());
    EXPECT_FALSE(popup.isTest);
    EXPECT_EQ(D::GetNowPopupState(), 0);
    EXPECT_EQ(engine::SceneManager::GetActiveSceneName(), GamePlayScene::kSceneName);
}

TEST_F(LoadingPopupTest, TheQuitPopupsConfirmInALevelLeavesThroughIt) {
    Play(12, 12);
    QuitPopup* quit = QuitPopup::Instance();
    ASSERT_TRUE(quit);
    quit->ShowPopup();
    h.RunSeconds(0.5);
    quit->OKBUTTON();
    h.RunSeconds(0.4); // the quit popup's close, then the loading popup's 0.2 s
    h.RunSeconds(0.3);
    EXPECT_EQ(engine::SceneManager::GetActiveSceneName(), "Lobby");
}

TEST_F(LoadingPopupTest, TheInterstitialRuleAndTheClearBeforeIt) {
    Play(12, 12);
    struct Case {
        const char* name;
        std::vector<ADList_Json> rows;
        int reached, plays;
        bool applies;
    };
    const auto row = [](int aid, int unlock, int every) {
        ADList_Json r;
        r.aid = aid;
        r.unlock_level = unlock;
        r.play_count = every;
        return r;
    };
    const Case cases[] = {
        {"every third clear, the third", {row(8, 10, 3)}, 12, 3, true},
        {"every third clear, the fourth", {row(8, 10, 3)}, 12, 4, false},
        {"below its unlock level", {row(8, 13, 1)}, 12, 3, false},
        {"play count 0", {row(8, 1, 0)}, 12, 3, false},
        {"no row 8", {row(7, 1, 1)}, 12, 3, false},
        {"the first row 8 decides", {row(8, 20, 1), row(8, 1, 1)}, 12, 3, false},
    };
    // reached goes into game_level and is held against the unlock level; plays is held against the
    // row's play count. Three clears at every third leave no remainder, so the rule applies; four
    // leave 1, so it does not. A play count of 0 switches the rule off.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Data().ADList = c.rows;
        Data().userInfo.game_level = c.reached;
        G::playCountForAd = c.plays;
        EXPECT_EQ(InGameLoadingPopup::InterstitialRuleApplies(), c.applies);
    }

    // A clear with no interstitial loaded leaves the flag; the loading popup after a later fail shows it.
    Data().ADList = {row(8, 1, 1)};
    IngameStateManager& state = *IngameStateManager::Instance();
    state.ClickTempClear(1);
    EXPECT_TRUE(G::isAfterClearLevel);
    EXPECT_FALSE(InGameLoadingPopup::ShouldShowInterstitial()) << "none loaded";
    testing_support::ScopedAdSdk sdk; // its loads wait for the test
    CoppaGDPRChecker::Instance()->isOver13 = true;
    AdManager* ads = AdManager::Instance();
    ASSERT_TRUE(ads);
    ads->InitAdMediation();
    Popup().ShowPopup(true, false, false); // the retry: no interstitial
    EXPECT_TRUE(G::isAfterClearLevel);
    EXPECT_EQ(Lines("[PL_AD] Show Interstitial"), 0);
    h.StepFrames(3); // the play scene again, and a failure in it

    // The play scene has been loaded again, so the manager is fetched anew instead of using the
    // reference taken before the reload.
    IngameStateManager& again = *IngameStateManager::Instance();
    // The failure has to come from a level in play. The limit of 600 frames keeps a start that
    // never gets there from hanging the test.
    for (int frames = 0; again.GetGameState() != GAME_STATE::PLAY && frames < 600; ++frames) h.StepFrame();
    again.score = 10;
    again.GameOver();
    // Until this answer the requested interstitial stays unloaded, which is why it comes right
    // before the popup that is to show it.
    sdk->AnswerInterstitialLoads();
    ASSERT_TRUE(ads->IsInterstitialReady());
    EXPECT_TRUE(InGameLoadingPopup::ShouldShowInterstitial());
    Popup().ShowPopup(false, false, false);
    EXPECT_EQ(Lines("[PL_AD] Show Interstitial I_CONTINUE_SUCCESS"), 1);
    EXPECT_FALSE(G::isAfterClearLevel) << "shown once";
    EXPECT_EQ(sdk->interstitialShows, 1);
    EXPECT_TRUE(Popup().Switch->activeSelf()) << "the popup goes on once the ad is done";
}

TEST_F(LoadingPopupTest, ARestartSendsTheChosenBoostersThatAreNotFreeAndOwned) {
    Play(12, 12);
    struct Case {
        const char* name;
        bool rocket, ufo, turtle; // chosen
        bool rocketBuff, ufoBuff, turtleBuff;
        std::vector<MyItem_Json> owned;
        // The slots are rocket, UFO and turtle, holding item ids 8, 6 and 7, or 0 for a booster
        // not sent. Each one sent costs one item: counts of 2, 1 and 1 become 1, 0 and 0. One
        // under its buff is free, so its slot is 0 and its count stays.
        std::array<int, 3> sent;
        std::vector<MyItem_Json> after;
    };
    const Case cases[] = {
        {"all three",
         true,
         true,
         true,
         false,
         false,
         false,
         {{8, 2}, {6, 1}, {7, 1}},
         {8, 6, 7},
         {{8, 1}, {6, 0}, {7, 0}}},
        {"the UFO under its buff", false, true, false, false, true, false, {{6, 4}}, {0, 0, 0}, {{6, 4}}},
        {"none chosen", false, false, false, false, false, false, {{8, 1}}, {0, 0, 0}, {{8, 1}}},
        {"no row of the turtle", false, false, true, false, false, false, {{8, 1}}, {0, 0, 0}, {{8, 1}}},
        {"a row at 0", true, false, false, false, false, false, {{8, 0}}, {0, 0, 0}, {{8, 0}}},
        {"the first row counts",
         true,
         false,
         false,
         false,
         false,
         false,
         {{8, 1}, {8, 5}},
         {8, 0, 0},
         {{8, 0}, {8, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rocket is chosen through the three-moves flag, not through useRocket.
        G::use3Moves = c.rocket;
        G::useUFO = c.ufo;
        G::useTurtles = c.turtle;
        LifeManager* life = LifeManager::Instance();
        life->isRocketBuff = c.rocketBuff;
        life->isUFOBuff = c.ufoBuff;
        life->isTurtleBuff = c.turtleBuff;
        Data().userInfo.myItemList = c.owned;
        engine::Debug::ClearCapturedLines();
        EXPECT_EQ(InGameLoadingPopup::TakeStartBoosters(), c.sent);
        ASSERT_EQ(Data().userInfo.myItemList.size(), c.after.size());
        for (std::size_t i = 0; i < c.after.size(); ++i)
            EXPECT_EQ(Data().userInfo.myItemList[i].item_cnt, c.after[i].item_cnt) << "row " << i;
        // The refused cases are told by their names, so renaming one means changing it here too.
        // Each of them chooses a single booster, hence one log line and no choice left afterwards.
        const bool refused = std::string(c.name) == "no row of the turtle" || std::string(c.name) == "a row at 0";
        EXPECT_EQ(Lines("chosen but none owned"), refused ? 1 : 0);
        // What is not sent is not placed either: the board reads only the choices left.
        if (refused) {
            EXPECT_FALSE(G::use3Moves || G::useUFO || G::useTurtles);
        } else {
            EXPECT_EQ(G::use3Moves, c.rocket);
        }
    }
}

TEST_F(LoadingPopupTest, AnOfflineRestartReloadsThePlaySceneAtOnceWithTheStartQueued) {
    Play(12, 12);
    // The connection drops only after Play, so the one queued start expected below is the
    // restart's own.
    reachability->SetOnline(false);
    D::Add(D::POPUP_LEVELFAIL);
    Popup().ShowPopup(true, false, false);
    EXPECT_TRUE(D::IsEmpty());
    ASSERT_EQ(Queued("game_start").size(), 1u);
    EXPECT_EQ(Queued("game_start")[0].value("gid", -1), 12);
    EXPECT_EQ(Lines("level 12 starts: loading the play scene"), 1);
    h.StepFrames(2);
    EXPECT_EQ(IngameStateManager::Instance()->playedLevel, 12);
}

TEST_F(LoadingPopupTest, HardLevelPicturesFollowTheLevelThroughItsPlays) {
    HardLevelInfo hard12;
    hard12.gid = 12;
    hard12.best_iid = 8;
    HardLevelInfo hard13 = hard12;
    hard13.gid = 13;
    struct Case {
        const char* name;
        HL before;
        bool isRestart;
        int nextLevel; // the level the restart plays; 12 is the one played
        std::vector<HardLevelInfo> hardLevels;
        // The picture follows the look before the popup: FAILED shows 2, SUCCESSED shows 1 and
        // NONE shows none. The look afterwards follows the next level: FAILED if it is in the hard
        // list, NONE if not. So a cleared level 12 on the way to a normal 13 shows picture 1 and
        // leaves NONE.
        int picture; // the hard-level picture shown, -1 none
        bool hardBackground;
        HL after;
    };
    const Case cases[] = {
        {"entered and failed, to the lobby", HL::FAILED, false, 12, {hard12}, 2, true, HL::FAILED},
        {"cleared, to the lobby", HL::SUCCESSED, false, 12, {hard12}, 1, true, HL::FAILED},
        {"a retry keeps the look", HL::FAILED, true, 12, {hard12}, 2, true, HL::FAILED},
        {"cleared, on to a normal level", HL::SUCCESSED, true, 13, {hard12}, 1, true, HL::NONE},
        {"cleared, on to a hard level", HL::SUCCESSED, true, 13, {hard12, hard13}, 1, true, HL::FAILED},
        {"a normal level", HL::NONE, false, 12, {}, -1, false, HL::NONE},
        {"a normal level, on to a hard one", HL::NONE, true, 13, {hard13}, -1, false, HL::FAILED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ResetPlayScene();
        testing_support::PreparePlayer();
        Play(12, 20);
        HardLevelManager::Instance()->listInfos = c.hardLevels;
        G::SetHardLevelLoaderType(c.before);
        // Set after Play, so the scene has played level 12 while the popup already finds the level
        // to come.
        G::NowPlayLevel = c.nextLevel;
        Popup().ShowPopup(c.isRestart, false, false);
        EXPECT_EQ(Popup().goBGHard->activeSelf(), c.hardBackground);
        EXPECT_EQ(Popup().goBGNormal->activeSelf(), !c.hardBackground);
        // With -1 expected no index matches, so all three pictures must be off.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Popup().hardLevelLoadings[static_cast<std::size_t>(i)]->activeSelf(), i == c.picture) << i;
        if (c.picture >= 0) {
            EXPECT_EQ(Popup().ShownTip(), -1) << "no tip over the hard-level art";
        }
        EXPECT_EQ(G::hardLevelLoaderType, c.after);
        // The way out or the reload gets time to run before the next case resets the scene.
        h.StepFrames(20);
    }
}

} // namespace
