// The in-level options menu (17): opened by its button, the back key and a focus loss (which
// stands the level still), its switches, the treasure balls, and the restart and quit
// decisions: a loss warning (37, 97) when something is at stake, else the level given up
// with reason 3 and the pre-level popup or the way to the lobby.
#include <string>
#include <vector>

#include "analytics/notifications/LocalPushManager.h"
#include "core/LocalDataManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "engine/Time.h"
#include "session/InGameOptionPopup.h"
#include "session/PartyTimeContinuePopup.h"
#include "session/QuestContinuePopup.h"
#include "session/IngameUIManager.h"
#include "session/LevelEndTestFixture.h"

namespace {

using D = POPUP_DEFINE;

// Sets up what a player can lose by leaving a level, then reads the popup queue and the offline
// queue to see which way the menu went.
class InGameOptionPopupTest : public LevelEndFixture {
protected:
    // Returns once the opening animation is over, or after 120 frames, so that the callers act on
    // a menu that is ready.
    InGameOptionPopup* OpenMenu() {
        InGameOptionPopup* menu = InGameOptionPopup::Instance();
        menu->ShowPopup();
        for (int frames = 0; menu->isTween && frames < 120; ++frames) h.StepFrame();
        return menu;
    }
    // One quest for 50 red blocks. Progress is the number removed in this play: 4 counts as
    // something to lose, 0 does not.
    static void Quests(bool withProgress) {
        QuestInfo_Json quest;
        quest.qid = "q1";
        quest.q_goal = 2; // red blocks removed
        quest.q_goal_num = 50;
        NetworkManager::Instance()->set_questInfoList(std::vector<QuestInfo_Json>{quest});
        G::quest_red_block_remove = withProgress ? 4 : 0;
    }
    // The streak starts at level 1 with time left; whether it counts as running is decided later
    // from the level played.
    static void Streak(int step) {
        G::oneClearInfo.remainTime = 1000;
        G::oneClearInfo.startLevel = 1;
        G::oneClearInfo.step = step;
    }
    // The abandoned level's results waiting in the offline queue, with their reasons.
    // The mode the queued warning was given; UNKNOWN for anything else.
    static ContinueType WarningMode(int queued) {
        // Two popups carry the warning, each with its own mode, so the mode is read from the one
        // that was queued.
        if (queued == D::POPUP_QUESTCONINUE) return QuestContinuePopup::Instance()->continueType;
        if (queued == D::POPUP_PARTYTIME_CONTINUE) return PartyTimeContinuePopup::Instance()->continueType;
        return ContinueType::UNKNOWN;
    }
    static bool IsWarning(int queued) {
        return queued == D::POPUP_QUESTCONINUE || queued == D::POPUP_PARTYTIME_CONTINUE;
    }
    static std::vector<int> AbandonReasons() {
        std::vector<int> reasons;
        for (const engine::Json& entry : Queued("game_end")) {
            // An entry may wrap its fields in "params" or hold them directly, and both forms are
            // read. A missing reason becomes -1, which cannot match the expected 3.
            const engine::Json& params = entry.contains("params") ? entry["params"] : entry;
            reasons.push_back(params.value("resultreason", -1));
        }
        return reasons;
    }
};

// One situation and its expected outcome, used for both restart and quit. The two tables differ
// where the decisions differ.
struct MenuCase {
    const char* name;
    int level, reached;
    bool trophy;
    int quests;      // 0 none, 1 present without progress, 2 with progress in this play
    int streakStep;  // the held step; counted as running only on the frontier level
    bool treasure;
    bool crown;
    int queued;      // what the menu leads to: 37, 97, 1 (restart), 51, 66, 8 (quit: the loading popup)
    bool sendsResult;
};

TEST_F(InGameOptionPopupTest, RestartWarnsWhenSomethingIsAtStakeElseGivesTheLevelUp) {
    // Levels 15 and 16 are a pair around a limit: trophy and quests give no warning at 15 but do
    // at 16. Quest progress warns already at level 12. The older level with a held step warns here
    // but not on quitting.
    const MenuCase cases[] = {
        {"level 15, trophy and quests: no warning", 15, 15, true, 1, 0, false, false, D::POPUP_LEVELINFO, true},
        {"level 12, quest progress: the quest warning", 12, 12, false, 2, 0, false, false, D::POPUP_QUESTCONINUE, false},
        {"level 16, trophy and quests", 16, 16, true, 1, 0, false, false, D::POPUP_QUESTCONINUE, false},
        {"level 16, quests, nothing at stake", 16, 16, false, 1, 0, false, false, D::POPUP_LEVELINFO, true},
        {"level 16, no quests, trophy", 16, 16, true, 0, 0, false, false, D::POPUP_QUESTCONINUE, false},
        {"level 16, no quests, nothing", 16, 16, false, 0, 0, false, false, D::POPUP_LEVELINFO, true},
        {"level 12, no quests, trophy", 12, 12, true, 0, 0, false, false, D::POPUP_LEVELINFO, true},
        {"a running streak", 45, 45, false, 0, 2, false, false, D::POPUP_PARTYTIME_CONTINUE, false},
        {"an older level at 20 with a held step", 10, 20, false, 1, 2, false, false, D::POPUP_QUESTCONINUE, false},
        {"a crown-league level", 12, 12, false, 0, 0, false, true, D::POPUP_QUESTCONINUE, false},
        {"a treasure level sends nothing", 12, 12, true, 2, 0, true, false, D::POPUP_TREASURELEVELINFO, false},
    };
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The stakes live in static data, so each case starts from a reset scene; otherwise a
        // streak or quest would carry over to the next row.
        testing_support::ResetPlayScene();
        testing_support::PreparePlayer();
        IngameStateManager& state = Play(c.level, c.reached);
        // The score is written to the field directly, enough for a trophy without playing for it.
        if (c.trophy) state.score = 600;
        // A value of 1 adds the quest without progress, 2 with progress, and 0 leaves the list
        // alone.
        if (c.quests) Quests(c.quests == 2);
        if (c.streakStep) Streak(c.streakStep);
        // The level's kind is set after Play and before the menu opens, so that the menu finds it
        // when it decides.
        G::isTreauseLevel = c.treasure;
        G::NowPlayTreasureLevel = c.treasure ? 3 : 0;
        G::isChampLeagueLevel = c.crown;
        InGameOptionPopup* menu = OpenMenu();
        ASSERT_EQ(D::GetNowPopupState(), D::POPUP_INGAMEOPTION);

        menu->ReStart();
        // Restarting leaves 2 here, quitting leaves 1.
        EXPECT_EQ(G::QuitIdx, 2);
        EXPECT_EQ(G::crystalAccess, G::CrystalAccess::RETRY_OPTION);
        // The whole list is compared, so a warning and the pre-level popup can never be queued
        // together.
        EXPECT_EQ(D::listPopup, std::vector<int>{c.queued});
        if (IsWarning(c.queued)) {
            EXPECT_EQ(WarningMode(c.queued), ContinueType::RESTART);
        }
        // A warning sends no result yet, since the player can still turn back. Giving up sends
        // exactly one.
        EXPECT_EQ(AbandonReasons(), c.sendsResult ? std::vector<int>{3} : std::vector<int>{});
        EXPECT_EQ(engine::Time::timeScale(), 1.f);
        // The menu closes; the pump then opens what was queued.
        h.RunSeconds(1.0);
        EXPECT_NE(D::GetNowPopupState(), D::POPUP_INGAMEOPTION);
    }
}

TEST_F(InGameOptionPopupTest, QuitWarnsWhenSomethingIsAtStakeElseLeavesForTheLobby) {
    // Without a warning, quitting leads to the loading popup where restarting led to the pre-level
    // popup. The older level with a held step leaves straight away, and a treasure level leads to
    // its own continue popup.
    const MenuCase cases[] = {
        {"a running streak on the frontier level", 45, 45, true, 2, 2, false, false, D::POPUP_PARTYTIME_CONTINUE, false},
        {"a crown-league level, whatever is at stake", 12, 12, false, 0, 0, false, true, D::POPUP_QUESTCONINUE, false},
        {"level 16, trophy and quests", 16, 16, true, 1, 0, false, false, D::POPUP_QUESTCONINUE, false},
        {"level 15, trophy and quests: no warning", 15, 15, true, 1, 0, false, false, D::POPUP_LOADING, true},
        {"level 12, quest progress", 12, 12, false, 2, 0, false, false, D::POPUP_QUESTCONINUE, false},
        {"level 16, no quests, trophy", 16, 16, true, 0, 0, false, false, D::POPUP_QUESTCONINUE, false},
        {"level 16, no quests, nothing", 16, 16, false, 0, 0, false, false, D::POPUP_LOADING, true},
        {"an older level with a held step", 10, 20, false, 1, 2, false, false, D::POPUP_LOADING, true},
        {"a treasure level: the treasure continue", 12, 12, true, 2, 0, true, false, D::POPUP_TREASURECONTINUE, false},
    };
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ResetPlayScene();
        testing_support::PreparePlayer();
        IngameStateManager& state = Play(c.level, c.reached);
        if (c.trophy) state.score = 600;
        if (c.quests) Quests(c.quests == 2);
        if (c.streakStep) Streak(c.streakStep);
        G::isTreauseLevel = c.treasure;
        G::NowPlayTreasureLevel = c.treasure ? 3 : 0;
        G::isChampLeagueLevel = c.crown;
        // Two failures in a row are planted so that the reset can be seen. Quitting sets the level
        // to -1 and the count to 0, even where a warning comes first.
        G::lastFailedLevel = c.level;
        G::lastFailedCount = 2;
        InGameOptionPopup* menu = OpenMenu();

        menu->GameQuit();
        EXPECT_EQ(G::QuitIdx, 1);
        // A treasure level makes no claim about the failure count, so it is left out.
        if (!c.treasure) {
            EXPECT_EQ(G::lastFailedLevel, -1) << "the failures in a row on this level are forgotten";
            EXPECT_EQ(G::lastFailedCount, 0);
        }
        EXPECT_EQ(AbandonReasons(), c.sendsResult ? std::vector<int>{3} : std::vector<int>{});
        // Leaving takes a different path: the loading popup becomes the current one at once and
        // does not wait in the queue.
        if (c.queued == D::POPUP_LOADING) {
            EXPECT_TRUE(D::IsEmpty());
            EXPECT_EQ(D::GetNowPopupState(), D::POPUP_LOADING) << "the loading popup takes the player out";
        } else {
            EXPECT_EQ(D::listPopup, std::vector<int>{c.queued});
            if (IsWarning(c.queued)) {
                // The warning must know that it came from quitting, as the same popups also serve
                // the restart.
                EXPECT_EQ(WarningMode(c.queued), ContinueType::QUIT);
            }
        }
    }
}

TEST_F(InGameOptionPopupTest, TheTreasureLevelShowsItsBallsInsteadOfTheRestart) {
    Play(12, 12);
    G::isTreauseLevel = true;
    // Level 3 is the one in play, so two levels are behind the player and two ahead.
    G::NowPlayTreasureLevel = 3;
    InGameOptionPopup* menu = OpenMenu();
    EXPECT_FALSE(menu->RestartObject->activeSelf());
    EXPECT_TRUE(menu->TreasureObject->activeSelf());
    // Balls 1 to 3 are lit, 1 and 2 also carry a check, and 4 and 5 show the unlit picture. Ball 3
    // is therefore lit but unchecked.
    for (int ball = 1; ball <= 5; ++ball) {
        SCOPED_TRACE(ball);
        const auto k = static_cast<std::size_t>(ball - 1);
        EXPECT_EQ(menu->balls.ClearBallObject[k]->activeSelf(), ball <= 3);
        EXPECT_EQ(menu->balls.ClearCheckObject[k]->activeSelf(), ball <= 2);
        EXPECT_EQ(menu->balls.NoneClearBallObject[k]->activeSelf(), ball >= 4);
    }
    // Only the digit is looked for, so the wording around it may change.
    EXPECT_NE(menu->levelText->text.find('3'), std::string::npos);
}

TEST_F(InGameOptionPopupTest, TheSwitchesTurnMusicAndEffectsAndRememberThem) {
    Play(12, 12);
    InGameOptionPopup* menu = OpenMenu();
    LocalDataManager* local = LocalDataManager::Instance();
    EXPECT_TRUE(menu->SoundOffObject->activeSelf()) << "music plays: the switch turns it off";
    // The names run against the effect: SoundOnButton is pressed while music is on and turns it
    // off; SoundOffButton turns it on again.
    menu->SoundOnButton();
    EXPECT_FALSE(G::isBGM);
    // The stored value is the reverse of the flag: 1 for off, 0 for on. Effects follow the same
    // scheme.
    EXPECT_EQ(local->GetBgmData(), 1);
    EXPECT_TRUE(menu->SoundOnObject->activeSelf());
    EXPECT_FALSE(menu->SoundOffObject->activeSelf());
    menu->SoundOffButton();
    EXPECT_TRUE(G::isBGM);
    EXPECT_EQ(local->GetBgmData(), 0);
    menu->EffectOnButton();
    EXPECT_FALSE(G::isEffect);
    EXPECT_EQ(local->GetEffectData(), 1);
    EXPECT_TRUE(menu->EffectOnObject->activeSelf());
    menu->EffectOffButton();
    EXPECT_TRUE(G::isEffect);
    EXPECT_EQ(local->GetEffectData(), 0);
}

TEST_F(InGameOptionPopupTest, TheOptionsButtonOpensTheMenuAndKeepGoingReturnsToPlay) {
    IngameStateManager& state = Play(12, 12);
    // Opens the menu through the button in the scene, so the button's link to the menu is tested
    // too.
    ASSERT_TRUE(h.PressButton(PathOf(IngameUIManager::Instance()->uiOption.get())));
    InGameOptionPopup* menu = InGameOptionPopup::Instance();
    EXPECT_EQ(D::GetNowPopupState(), D::POPUP_INGAMEOPTION);
    EXPECT_TRUE(state.popUpBlocker->activeSelf());
    // The menu is left only once it has finished opening.
    for (int frames = 0; menu->isTween && frames < 120; ++frames) h.StepFrame();
    D::Add(D::POPUP_LEVELINFO); // whatever waited is dropped
    menu->KeepGoing();
    EXPECT_TRUE(D::IsEmpty());
    // Gives the closing animation time to end; the popup state and the blocker are released by
    // then.
    h.RunSeconds(1.0);
    EXPECT_EQ(D::GetNowPopupState(), 0);
    EXPECT_FALSE(state.popUpBlocker->activeSelf());
    EXPECT_EQ(state.GetGameState(), GAME_STATE::PLAY);
}

TEST_F(InGameOptionPopupTest, LosingFocusInPlayOpensTheMenuAtOnceAndStandsTheLevelStill) {
    IngameStateManager& state = Play(12, 12);
    LocalPushManager::Create();
    struct Case {
        const char* name;
        bool itemSelected;
        int popup;
        bool opens;
    };
    // The opening case comes last because the checks after the loop go on with its menu. The other
    // two show what holds the menu back.
    const Case cases[] = {
        {"an item waits for its cell", true, 0, false},
        {"a popup is on screen", false, D::POPUP_INGAMEITEMSHOP, false},
        {"in play", false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state.selectedItem = c.itemSelected ? ITEM_TYPE::PUNCH_GUN : ITEM_TYPE::NONE;
        D::POPUP_STATE(c.popup);
        h.engine().NotifyFocus(false);
        // One frame is all the menu gets, so it has to be up without waiting for an animation.
        h.StepFrame();
        EXPECT_EQ(D::GetNowPopupState(), c.opens ? D::POPUP_INGAMEOPTION : c.popup);
        // Time stops only when the menu opens. In the refused cases the level keeps running at 1.
        EXPECT_EQ(engine::Time::timeScale(), c.opens ? 0.f : 1.f);
        h.engine().NotifyFocus(true);
        // Clears the planted popup after a refused case but leaves the menu in place after the
        // last one.
        D::POPUP_STATE(c.opens ? D::POPUP_INGAMEOPTION : 0);
    }
    // The level stands still until the menu is left.
    const int moves = state.GetMoveCount();
    // Focus is already back here, so this shows that regaining it does not restart the level on
    // its own.
    h.RunSeconds(2.0);
    EXPECT_EQ(engine::Time::timeScale(), 0.f);
    InGameOptionPopup::Instance()->KeepGoing();
    EXPECT_EQ(engine::Time::timeScale(), 1.f);
    h.RunSeconds(1.0);
    EXPECT_EQ(D::GetNowPopupState(), 0);
    // Neither the pause nor the return may cost a move.
    EXPECT_EQ(state.GetMoveCount(), moves);
    EXPECT_EQ(state.GetGameState(), GAME_STATE::PLAY);
}

} // namespace

namespace {

TEST_F(InGameOptionPopupTest, BackAfterALongAbsenceTheCoinSaleIsAskedForAgainOutsideTheTitle) {
    Play(12, 12);
    LocalPushManager* push = LocalPushManager::Create();
    struct Case {
        const char* name;
        int scene;
        float awaySeconds;
        bool askedAgain;
    };
    // Six hours are 21600 seconds. 21601 is just past that and 21000 is ten minutes short. The
    // title row is away long enough too, so only its scene holds the request back.
    const Case cases[] = {
        {"six hours and a second in a level", G::INGAME_SCENE, 21601.f, true},
        {"just under six hours", G::INGAME_SCENE, 21000.f, false},
        {"from the title", G::MAIN_SCENE, 21601.f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The scene is static, so it is saved here and put back at the end of each pass.
        const int scene = G::CURRENT_SCENE;
        G::CURRENT_SCENE = c.scene;
        // True means already shown. Clearing it is what makes the sale be asked for again, hence
        // the negated check below.
        G::isShowCoinSaleInfo = true;
        // The pause is dated back by the time away, so no hours need to pass in the test.
        push->pausedTime = engine::Time::realtimeSinceStartup() - c.awaySeconds;
        h.engine().NotifyFocus(true);
        EXPECT_EQ(G::isShowCoinSaleInfo, !c.askedAgain);
        G::CURRENT_SCENE = scene;
    }
}

} // namespace
