// The pre-level popup: opening in each scene, its headers, goals and challenge frame, the four
// ways out, the play press with and without a life, and what it reports.
#include "LevelInfoPopupFixture.h"

#include "core/GameUtils.h"
#include "core/popup/PopupSceneRegistry.h"
#include "economy/LifeShopPopup.h"
#include "engine/Debug.h"
#include "session/GamePlayScene.h"
#include "session/InGameLoadingPopup.h"
#include "session/IngameStateManager.h"
#include "support/PlaySceneSetup.h"

namespace lobby_test {
namespace {

// The lobby cases. Each of these tests calls StartLobby itself; the play-scene tests further down
// have a fixture of their own that loads that scene in SetUp.
class LevelInfoPopupTest : public LevelInfoPopupFixture {};

TEST_F(LevelInfoPopupTest, TheLobbyOpensNothingWithoutALevelAndClampsPastTheLastLevel) {
    StartLobby();
    G::NowPlayLevel = 0;
    PopupManager::Instance()->Showpopup(D::POPUP_LEVELINFO);
    // A whole second passes before the check, so an opening that merely starts late would still be
    // caught.
    h.RunSeconds(1.0);
    EXPECT_EQ(D::POPUP_STATE(), 0) << "no level chosen: nothing shows";

    // The maximum is 60, so this asks for level 63. Both the popup's nowLevel and the global level
    // are expected to come down to 60.
    G::NowPlayLevel = G::GameMaxLevel + 3;
    PopupManager::Instance()->Showpopup(D::POPUP_LEVELINFO);
    // No time has run since Showpopup, so the opening animation is still going. Had the start been
    // accepted, NowPlayLevel would be 3. The 60 checked next also shows that the clamp happens at
    // once, not at the end of the animation.
    Lobby::Existing()->GameStart(3, false, false);
    EXPECT_EQ(G::NowPlayLevel, 60) << "a level start is refused while the popup animates";
    h.RunSeconds(1.0);
    LevelInfoPopup& popup = *LevelInfoPopup::Instance();
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_LEVELINFO);
    EXPECT_TRUE(popup.IsOpen());
    EXPECT_FALSE(popup.IsTweening());
    EXPECT_EQ(popup.nowLevel, 60);
    EXPECT_EQ(G::NowPlayLevel, 60);
    // Both headers carry the title, although one of them is hidden, so switching between the
    // normal and the hard header needs no new text.
    EXPECT_EQ(View(popup).txtTitle->text, "Level 60");
    EXPECT_EQ(View(popup).txtTitleHardLevel->text, "Level 60");
    EXPECT_TRUE(PopupSceneRegistry::PopupBlocker(G::LOBBY_SCENE)->activeSelf());
    EXPECT_EQ(Lobby::Existing()->CoinUICanvas->sortingOrder, 12) << "the coin bar above the popup";
}

TEST_F(LevelInfoPopupTest, HeadersAndTheChallengeFrameFollowTheLevel) {
    StartLobby();
    // Level 12 is the single hard level here. The crown row below uses it too and still expects
    // isHardLevel to be false: a crown level wins over the hard list.
    HardLevelManager::Instance()->listInfos = {HardLevelInfo{12, 6}};
    // One opening per row: the level, whether it is a crown level, its star record and the highest
    // level reached go in; the visible headers, the challenge frame and the frame's height come
    // out.
    struct Case {
        const char* name;
        int level;
        bool crown;
        int stars;
        int reached;
        bool normal, hard, crownHeader, challenge;
        float frameY;
    };
    // The rows with 31 and 30 reached stand on either side of the point where the challenge
    // starts. Three stars show the challenge on a normal or hard level, while two stars do not
    // even with 40 reached, and four stars on a crown level do not either.
    const Case cases[] = {
        {"a plain level", 11, false, 2, 40, true, false, false, false, 0.f},
        {"gold, reached the challenge level", 11, false, 3, 31, true, false, false, true, 0.f},
        {"crystal below the challenge level", 11, false, 4, 30, true, false, false, false, 0.f},
        {"a hard level moves the frames down", 12, false, 3, 40, false, true, false, true, -69.f},
        {"a crown level shows the crown and the normal header", 12, true, 4, 40, true, false, true, false, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written for each row, true or false, so that the crown row's setting cannot reach
        // another row.
        G::isChampLeagueLevel = c.crown;
        User().game_level = c.reached;
        std::vector<int>& stars = GameDataManager::Instance()->gameDataContainer->starPointList;
        stars.assign(60, 0);
        // Stars are stored from index 0 for level 1, so level 11 is entry 10. The whole list is
        // set to zero first, which drops the record of the row before.
        stars[c.level - 1] = c.stars;
        LevelInfoPopup& popup = Open(c.level);
        UILevelInfo& view = View(popup);
        EXPECT_EQ(Active(view.goNormalLevelPivot), c.normal);
        EXPECT_EQ(Active(view.goHardLevelPivot), c.hard);
        EXPECT_EQ(Active(view.goCrownLevelPivot), c.crownHeader);
        EXPECT_EQ(popup.isHardLevel, c.hard);
        EXPECT_EQ(Active(view.challengeButtonFrame), c.challenge);
        // Exactly one of the two button frames shows in every row.
        EXPECT_EQ(Active(view.defaultButtonFrame), !c.challenge);
        EXPECT_EQ(view.defaultButtonFrame->transform().localPosition.y, c.frameY);
        // The popup has to be fully closed before the next row opens it, because the headers and
        // frames are worked out on opening.
        popup.Close2();
        h.RunSeconds(1.0);
    }
}

TEST_F(LevelInfoPopupTest, GoalsComeFromTheRecordOrTheServerAndALevelWithoutARecordShowsNone) {
    StartLobby();
    LevelInfoPopup& popup = Open(7);
    // Collects the count texts of the visible goal views in view order. Hidden views are skipped,
    // so a view left over from a longer goal list would show up as an extra entry.
    const auto shown = [&popup] {
        std::vector<std::string> goals;
        for (const auto& goal : View(popup).listGoals)
            if (goal->gameObject()->activeSelf()) goals.push_back(goal->txtCount->text);
        return goals;
    };
    EXPECT_EQ(shown(), (std::vector<std::string>{"20", "7"}));
    EXPECT_FALSE(View(popup).listGoals[0]->imgIcon->sprite.empty());

    // Each goal is a block name, an underscore and a count, ended by a slash: b3_5/ shows as 5.
    // The fifth goal, with count 9, finds no view and is dropped.
    popup.InitGoal(7, "b3_5/b1_6/b2_7/b4_8/b5_9/"); // the server's goals; four views at most
    EXPECT_EQ(shown(), (std::vector<std::string>{"5", "6", "7", "8"}));
    popup.InitGoal(7, "not goals");
    EXPECT_TRUE(shown().empty()) << "an unreadable goal text hides every goal";

    // The play scene does not clamp its level: a level past the records shows no goals.
    engine::Debug::ClearCapturedLines();
    // With no server text the level's own record is used. The records end at 60, so 61 is one past
    // the end and 0 lies before the first. Both must leave the goals hidden instead of reading
    // outside the list, and the captured log was emptied so that the line for 61 must come from
    // here.
    popup.InitGoal(61, std::nullopt);
    popup.InitGoal(0, std::nullopt);
    EXPECT_TRUE(shown().empty());
    EXPECT_TRUE(engine::Debug::HasLine("level 61 has no level record"));
}

TEST_F(LevelInfoPopupTest, ThePlainCloseClearsTheChoiceTheOtherWaysOutKeepIt) {
    StartLobby();
    // The close is held as a member pointer, so the same steps and checks run for each way out.
    // The field noLifeBefore says whether a play was refused for lack of a life beforehand, and
    // kept says whether the chosen booster and the advice mark survive.
    struct Case {
        const char* name;
        void (LevelInfoPopup::*close)();
        bool noLifeBefore;
        bool kept;
    };
    const Case cases[] = {
        {"Close", &LevelInfoPopup::Close, false, false},
        {"Close after a refused play", &LevelInfoPopup::Close, true, true},
        {"CloseAfterAD", &LevelInfoPopup::CloseAfterAD, false, true},
        {"Close2", &LevelInfoPopup::Close2, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelInfoPopup& popup = Open(5);
        // Choosing item 8 sets G::use3Moves, which is the choice followed through the close.
        Press(popup, 8);
        G::is_use_ufo_item = true;
        G::playFailBecauseNoLife = c.noLifeBefore;
        (popup.*(c.close))();
        EXPECT_TRUE(popup.IsTweening());
        h.RunSeconds(1.0);
        EXPECT_FALSE(popup.IsOpen());
        EXPECT_FALSE(popup.IsTweening());
        EXPECT_EQ(D::POPUP_STATE(), 0);
        EXPECT_EQ(G::use3Moves, c.kept);
        EXPECT_EQ(G::is_use_ufo_item, c.kept);
        // The second row starts with this flag set, so here the close has used it up: it protects
        // the choice for one close and is then gone.
        EXPECT_FALSE(G::playFailBecauseNoLife);
        EXPECT_FALSE(PopupSceneRegistry::PopupBlocker(G::LOBBY_SCENE)->activeSelf()) << "the queue is empty";
        // The rows that keep the choice leave both flags set. They are cleared by hand, or the
        // next opening would start with a booster already chosen.
        G::use3Moves = false;
        G::is_use_ufo_item = false;
    }
    // The close button reaches Close through the view and gives a quest's crystal access back.
    LevelInfoPopup& popup = Open(5);
    // The value is set after the popup has opened, so the NONE checked below can be put down to
    // the close.
    G::crystalAccess = G::CrystalAccess::QUEST;
    View(popup).CloseClickHandler();
    h.RunSeconds(1.0);
    EXPECT_FALSE(popup.IsOpen());
    EXPECT_EQ(G::crystalAccess, G::CrystalAccess::NONE);
    EXPECT_EQ(Lobby::Existing()->CoinUICanvas->sortingOrder, 9) << "the coin bar back below popups";
    // A second press on the closed popup must do nothing. If the view still held its actions, this
    // would start another close animation.
    View(popup).CloseClickHandler();
    EXPECT_FALSE(popup.IsTweening()) << "the close unbound the view's actions";
}

TEST_F(LevelInfoPopupTest, PlayTakesTheLifeAfterTheAnimationAndReportsTheChosenBoosters) {
    StartLobby();
    HardLevelManager::Instance()->listInfos = {HardLevelInfo{9, 7}};
    G::NowPlayLevel = 9;
    PopupManager::Instance()->Showpopup(D::POPUP_LEVELINFO);
    LevelInfoPopup& popup = *LevelInfoPopup::Instance();
    // No time has run since Showpopup, so this press falls into the opening animation. It must
    // neither close the popup nor take a life.
    View(popup).PlayClickHandler();
    EXPECT_TRUE(popup.IsOpen()) << "a press during the open animation is ignored";
    h.RunSeconds(1.0);

    // Items 6 and 7 set useUFO and useTurtles. Both must outlive the close, because the loading
    // that follows reads them.
    Press(popup, 6);
    Press(popup, 7);
    G::dicFailedBoosterID[9] = 2;
    sdk->events.clear();
    View(popup).PlayClickHandler();
    // If this press got through as well, the life would fall to 1 and the booster events below
    // would number four instead of two.
    View(popup).PlayClickHandler(); // the second press finds the close running
    EXPECT_EQ(LifeManager::Instance()->life, 3) << "the life goes after the close animation";
    h.RunSeconds(1.0);
    EXPECT_EQ(LifeManager::Instance()->life, 2);
    EXPECT_EQ(G::review_currentPlayCount, 1);
    // The loading popup showed the entering art and leaves FAILED for a retry's look.
    EXPECT_EQ(G::hardLevelLoaderType, HardLevelLoaderType::FAILED);
    EXPECT_EQ(G::dicFailedBoosterID[9], 0) << "the advertised booster of the level is used up";
    EXPECT_TRUE(G::useUFO && G::useTurtles && !G::use3Moves) << "the choice goes on to the loading";
    // One event is sent for each chosen booster, in the order 6, then 7.
    const auto spends = Events("CRYSTAL_TROPHY_ITEM_SPEND_M");
    ASSERT_EQ(spends.size(), 2u);
    EXPECT_EQ(std::get<int>(*spends[0].Find("ITEM_ID")), 6);
    EXPECT_EQ(std::get<int>(*spends[1].Find("ITEM_ID")), 7);
    EXPECT_EQ(TextOf(spends[0], "WHEN"), "GOLD_TROPHY_CHALLENGE");
}

TEST_F(LevelInfoPopupTest, WithoutALifeThePopupStepsAsideAndComesBackWithItsBoosters) {
    StartLobby();
    // The value of life_once_received picks the way: with 1 the life shop comes up, with 0 the
    // free-life popup.
    struct Case {
        int lifeOnce;
        int shownFirst;
    };
    for (const Case& c : {Case{1, D::POPUP_LIFESHOP}, Case{0, D::POPUP_FREELIFE}}) {
        SCOPED_TRACE(c.lifeOnce);
        // Popups queued by the row before are dropped, so ShownOrder lists those of this press
        // alone.
        D::ResetForTest();
        LifeManager::Instance()->life = 0;
        User().life_once_received = c.lifeOnce;
        G::lifeshopBecauseNoLife = false;
        LevelInfoPopup& popup = Open(5);
        Press(popup, 8);
        sdk->events.clear();
        View(popup).PlayClickHandler();
        // The order is fixed at the press itself, before any time runs: the shop or free-life
        // popup first, then the level popup queued again behind it.
        EXPECT_EQ(ShownOrder(), (std::vector<int>{c.shownFirst, D::POPUP_LEVELINFO}));
        const auto shop = Events("LIFE_STORE_TRACKING");
        ASSERT_EQ(shop.size(), c.lifeOnce == 1 ? 1u : 0u);
        if (!shop.empty()) {
            EXPECT_EQ(TextOf(shop[0], "STEP"), "0-3: SHOW_LIFE_STORE_LOBBY_ZERO_LIFE");
        }
        EXPECT_EQ(Events("ZERO_LIFE_IN_LIFETIME_M").size(), c.lifeOnce == 0 ? 1u : 0u) << "only before the free hour";
        EXPECT_EQ(G::lifeshopBecauseNoLife, c.lifeOnce == 1);
        EXPECT_FALSE(G::playFailBecauseNoLife) << "the lobby's Close saw and cleared it";
        // The shop or free-life popup comes first; once it is closed popup 1 returns with the
        // same choice.
        h.RunSeconds(1.0);
        ASSERT_EQ(D::GetNowPopupState(), c.shownFirst);
        PopupManager::Instance()->ClosePopup(c.shownFirst);
        // Two seconds cover both the closing of the first popup and the opening animation of the
        // level popup that waited behind it.
        h.RunSeconds(2.0);
        // The life count is still 0, so the return of the popup has nothing to do with a life
        // having arrived.
        EXPECT_EQ(LifeManager::Instance()->life, 0);
        EXPECT_TRUE(popup.IsOpen());
        EXPECT_TRUE(G::use3Moves);
        EXPECT_TRUE(Slot(popup, 8).IsChecked()) << "the boosters waited for the popup's return";
        // The no-life flag is already down, so this plain close also clears use3Moves and the next
        // row starts without a choice.
        popup.Close();
        h.RunSeconds(1.0);
    }
}

TEST_F(LevelInfoPopupTest, TheAdviceOutcomeAtPlay) {
    StartLobby();
    struct Case {
        const char* name;
        bool buyMode;
        bool chosen;
        bool otherChosen;
        std::vector<std::string> expected; // useC buyC useCh buyCh useETC buyETC
    };
    const std::string N = "NULL";
    // A row fills columns of its own mode and leaves the other mode's at NULL. Chosen alone gives
    // NO in the checked and the ETC column, chosen with another gives YES in the ETC column, and
    // not chosen gives YES in the checked column. The two clicked columns stay NULL throughout.
    const Case cases[] = {
        {"use, chosen with another", false, true, true, {N, N, N, N, "YES", N}},
        {"buy, chosen with another", true, true, true, {N, N, N, N, N, "YES"}},
        {"use, chosen alone", false, true, false, {N, N, "NO", N, "NO", N}},
        {"buy, chosen alone", true, true, false, {N, N, N, "NO", N, "NO"}},
        {"use, not chosen", false, false, true, {N, N, "YES", N, N, N}},
        {"buy, not chosen", true, false, false, {N, N, N, "YES", N, N}},
    };
    // The keys stand in the same order as the columns of expected, since one index reads both.
    const char* keys[] = {"INDUCEMENT_USE_CLICKED",  "INDUCEMENT_BUY_CLICKED",     "INDUCEMENT_USE_CHECKED",
                          "INDUCEMENT_BUY_CHECKED",  "INDUCEMENT_USE_ETC_CHECKED", "INDUCEMENT_BUY_ETC_CHECKED"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row's play press costs a life. Refilling here keeps the later rows off the no-life
        // path.
        LifeManager::Instance()->life = 3;
        G::is_use_ufo_item = true; // the advice marked the UFO
        // The flag runs against the row's field: false means the advice was to buy, true that it
        // was to use an owned booster.
        G::is_use_item_buy = !c.buyMode;
        LevelInfoPopup& popup = Open(20);
        if (!c.chosen) Press(popup, 6); // the advice checked it: unchoose it
        if (c.otherChosen) Press(popup, 7);
        // Marked again just before play, so the report does not depend on what the opening and the
        // presses did to the mark.
        G::is_use_ufo_item = true;
        sdk->events.clear();
        View(popup).PlayClickHandler();
        const auto sent = Events("START_ITEM_USE_INDUCEMENT_M_2");
        // The report goes out with the press itself; no time has run yet, so it does not wait for
        // the close animation.
        ASSERT_EQ(sent.size(), 1u);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(TextOf(sent[0], keys[i]), c.expected[i]) << keys[i];
        EXPECT_FALSE(G::is_use_ufo_item) << "the marks are reported once";
        h.RunSeconds(1.0);
        G::useUFO = G::useTurtles = false;
        StartLobby(); // the play press went on into the play scene, spending the boosters
        FillPlayer();
    }
    // The last row's play press cleared the mark, so this opening comes without advice and its
    // play must send no such event.
    LevelInfoPopup& popup = Open(20);
    sdk->events.clear();
    View(popup).PlayClickHandler();
    EXPECT_FALSE(popup.IsTweening() && !popup.IsOpen());
    EXPECT_TRUE(Events("START_ITEM_USE_INDUCEMENT_M_2").empty()) << "no mark, no report";
}

TEST_F(LevelInfoPopupTest, TheNewPlayersFunnelStepOfThePlayPress) {
    struct Case {
        int level;
        const char* step;
    };
    const Case cases[] = {{4, ""},
                          {5, "08-0. Level 5 : Play_Button_Clicked"},
                          {7, "10-2. Level 7 : Play_Button_Clicked"},
                          {9, "12-1. Level 9 : Play_Button_Clicked"},
                          {18, "21-1. Level 18 : Play_Button_Clicked"},
                          {20, "23-0. Level 20 : Play_Button_Clicked"},
                          {21, ""}};
    // PlayFunnelStep needs no popup or scene, so the table is checked before the lobby starts.
    // Levels 4 and 21 lie outside the listed steps and give an empty text.
    for (const Case& c : cases) EXPECT_EQ(LevelInfoPopup::PlayFunnelStep(c.level), c.step) << c.level;

    StartLobby();
    FacebookManager::Instance()->isFirstAppEvent = true;
    LevelInfoPopup& popup = Open(7);
    sdk->events.clear();
    View(popup).PlayClickHandler();
    const auto steps = Events("INITIAL_LAUNCH_FUNNEL_M_3");
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(TextOf(steps[0], "STEP"), "10-2. Level 7 : Play_Button_Clicked");
}

// ---- the play scene ----

class LevelInfoPopupInGameTest : public LevelInfoPopupFixture {
protected:
    // The order matters: the level record and the level number are set before LoadScene so that
    // the scene is built from them, and the lobby is registered first because a close has to find
    // it. The four seconds let the start of the level pass before a test opens the popup.
    void SetUp() override {
        LevelInfoPopupFixture::SetUp();
        testing_support::PreparePlayer();
        FillPlayer();
        LobbyScene::Register(); // where a plain close goes
        h.StepFrame();
        GamePlayScene::UseLevelRecord(testing_support::RandomThreeColourLevel("b1_25/b2_20/b3_15/", 20));
        G::NowPlayLevel = 1;
        h.LoadScene(GamePlayScene::kSceneName, GamePlayScene::Build);
        h.RunSeconds(4.0);
        // Set last, so every test begins with three lives whatever the start of the level did to
        // them.
        LifeManager::Instance()->life = 3;
    }
    // The play scene is put back first and the base fixture last, the reverse of SetUp.
    void TearDown() override {
        testing_support::ResetPlayScene();
        LevelInfoPopupFixture::TearDown();
    }
};

TEST_F(LevelInfoPopupInGameTest, ThePlaySceneKeepsTheLevelAndItsCloseLeavesForTheLobby) {
    ASSERT_EQ(G::CURRENT_SCENE, G::INGAME_SCENE);
    IngameStateManager* session = IngameStateManager::Instance();
    D::ResetForTest();
    D::Add(D::POPUP_LEVELINFO);
    G::NowPlayLevel = G::GameMaxLevel + 3; // unclamped here, and without a level record
    // Takes the popup through the session's queue, the way the play scene opens it, instead of
    // calling ShowPopup directly.
    session->ShowQueuedPopup(D::GetNextPopup());
    h.RunSeconds(1.0);
    LevelInfoPopup& popup = *LevelInfoPopup::Instance();
    EXPECT_EQ(popup.nowLevel, 63);
    EXPECT_EQ(G::NowPlayLevel, 63);
    EXPECT_TRUE(session->CoinUI->activeSelf() && session->LifeUI->activeSelf());
    EXPECT_TRUE(session->popUpBlocker->activeSelf());

    // Stepping aside stays in the level.
    popup.Close2();
    h.RunSeconds(1.0);
    EXPECT_FALSE(popup.IsOpen());
    EXPECT_FALSE(session->CoinUI->activeSelf());
    // Close2 must not bring up the loading popup, since that is the way out to the lobby.
    EXPECT_NE(D::POPUP_STATE(), D::POPUP_LOADING);

    // The close button leaves for the lobby through the in-level loading popup.
    popup.ShowPopup(5);
    h.RunSeconds(1.0);
    View(popup).CloseClickHandler();
    // This second covers the close animation, the loading popup and the change of scene.
    h.RunSeconds(1.0);
    EXPECT_EQ(G::CURRENT_SCENE, G::LOBBY_SCENE);
    EXPECT_NE(Lobby::Existing(), nullptr);
}

TEST_F(LevelInfoPopupInGameTest, PlayAgainSpendsTheChosenBoostersButNotOnesUnderABuff) {
    SetOwned(8, 2);
    SetOwned(6, 2);
    SetOwned(7, 2);
    // Item 8 is owned twice and also runs under a 600-second buff, so a spend taken from the stock
    // by mistake would show as 1 below.
    SetBuff(8, 600);
    LevelInfoPopup& popup = *LevelInfoPopup::Instance();
    popup.ShowPopup(1);
    h.RunSeconds(1.0);
    EXPECT_TRUE(Slot(popup, 8).IsChecked()) << "the rocket buff chooses the move+3 for free";
    Press(popup, 6);
    View(popup).PlayClickHandler();
    h.RunSeconds(1.0);
    EXPECT_EQ(LifeManager::Instance()->life, 2);
    EXPECT_EQ(Owned(8), 2) << "free under its buff";
    // Item 6 was chosen without a buff, so its stock goes from 2 to 1.
    EXPECT_EQ(Owned(6), 1);
    EXPECT_EQ(Owned(7), 2) << "not chosen";
}

TEST_F(LevelInfoPopupInGameTest, WithoutALifeThePlaySceneKeepsTheNoLifeFlagUntilThePlainClose) {
    LifeManager::Instance()->life = 0;
    User().life_once_received = 1;
    D::ResetForTest();
    LevelInfoPopup& popup = *LevelInfoPopup::Instance();
    popup.ShowPopup(1);
    h.RunSeconds(1.0);
    Press(popup, 7);
    View(popup).PlayClickHandler();
    // As in the lobby, the shop comes first and the level popup is queued behind it. The
    // difference lies in the close used: the play scene steps aside with Close2, which leaves the
    // no-life flag up.
    EXPECT_EQ(ShownOrder(), (std::vector<int>{D::POPUP_LIFESHOP, D::POPUP_LEVELINFO}));
    h.RunSeconds(1.0);
    ASSERT_EQ(D::GetNowPopupState(), D::POPUP_LIFESHOP);
    InGameLifeShopPopup::Instance()->Close();
    h.RunSeconds(2.0);
    EXPECT_TRUE(G::playFailBecauseNoLife) << "Close2 leaves it for the next plain close";
    EXPECT_EQ(G::CURRENT_SCENE, G::INGAME_SCENE) << "still in the level";
    EXPECT_TRUE(popup.IsOpen()) << "back after the life shop";
    EXPECT_TRUE(Slot(popup, 7).IsChecked());
    // The flag is still up, so this plain close spends it: the flag goes down and useTurtles
    // stays, where a plain close without the flag would have cleared it.
    popup.Close();
    h.RunSeconds(0.5);
    EXPECT_FALSE(G::playFailBecauseNoLife);
    EXPECT_TRUE(G::useTurtles) << "kept once more by the flag";
}

} // namespace
} // namespace lobby_test
