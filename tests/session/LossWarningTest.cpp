// The loss warnings of a level (quest warning 37, streak warning 97) in the play scene on the
// manual clock: what each shows, giving up in each mode (the streak, the level result by
// level kind, what follows), keeping going back to the offer, the coin continue making way,
// the coin counter over them, the quest slide's analytics, and the purchase's outcomes
// against the game-server double.
#include "session/LevelEndTestFixture.h"

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "core/LocalDataManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/ui/ImageManager.h"
#include "economy/LifeManager.h"
#include "economy/PackageCoinShop.h"
#include "engine/Scene.h"
#include "server/ServerTestFixture.h"
#include "session/ComtinuePopup.h"
#include "session/InGameConnectionLostPopup.h"
#include "session/InGameLoadingPopup.h"
#include "session/LevelFailPopup.h"
#include "session/PartyTimeContinuePopup.h"
#include "session/QuestContinuePopup.h"
#include "support/PlaySceneSetup.h"
#include "support/ScriptedNetworkReachability.h"
#include "support/ScriptedSocialNetwork.h"

namespace {

using D = POPUP_DEFINE;
using CLICK_INFO = ComtinuePopup::CLICK_INFO;
// The same price goes into the client's item list and onto the server double, so what the button
// shows and what the account is charged agree. One coin less, 89, is the largest balance that
// cannot pay.
constexpr int kLossWarningPrice = 90;

// The id is built from the goal kind, so quests of different kinds in one list stay distinct. The
// target of 50 lies well above the progress the tests set (2 to 5 blocks), so these quests are
// under way and not finished.
QuestInfo_Json Quest(int goal) {
    QuestInfo_Json quest;
    quest.qid = "q" + std::to_string(goal);
    quest.q_goal = goal;
    quest.q_goal_num = 50;
    return quest;
}

// Sprite tables long enough for every entry the quest icons use.
void FillImages() {
    // A sprite's name ends in its index in the table, so an expected name also pins the index:
    // "normal_block_1" is the second entry. An icon looked up past the end of a table would need
    // that table lengthened here.
    ImageManager* images = ImageManager::Instance();
    const auto table = [](const char* name, int n) {
        ImageManager::SpriteTable sprites;
        for (int i = 0; i < n; ++i) sprites.push_back(name + std::to_string(i));
        return sprites;
    };
    images->questIconImage = table("quest_icon_", 40);
    images->NormalBlock = table("normal_block_", 8);
    images->questRewardImage = table("quest_reward_", 10);
    images->TreasureRewardIconImage = table("treasure_reward_", 12);
    images->JandiImage = table("jandi_", 1);
    images->BunnyImage = "bunny";
}

// A running streak at `step` that counts on the level being played.
void RunStreak(int step) {
    // All three fields are set together: time left, a start level of 1, which lies below the
    // levels played here, and the step. A test that wants a step without a running streak writes
    // the step itself and skips this call.
    GameGlobalData::oneClearInfo.remainTime = 600;
    GameGlobalData::oneClearInfo.startLevel = 1;
    GameGlobalData::oneClearInfo.step = step;
}

// The tests here put the level straight into its lost state and then drive the popups, either
// through the popup queue and button paths or by calling their methods. Much of the state lives in
// singletons and globals, so loops over cases reset the play scene and prepare the player again
// before a case builds on it.
class LossWarningTest : public LevelEndFixture {
protected:
    void SetUp() override {
        LevelEndFixture::SetUp();
        // Tests start online because an offline coin continue is diverted to the connection popup.
        // The offline case switches this off once its warning is open.
        reachability->SetOnline(true);
        // An empty scene under the lobby's name is enough for the quit path: the test checks the
        // name of the active scene and nothing inside it.
        engine::SceneManager::RegisterScene("Lobby", [](engine::Scene&) {});
    }

    // Level `level` played at `reached`, out of moves, with `coins` and the five moves at kLossWarningPrice.
    IngameStateManager& OutOfMoves(int level, int reached, int coins = 500) {
        // The level is started first and its state overwritten afterwards, so no last move has to
        // be played. The item list is replaced as a whole, leaving the five moves as the one item
        // on sale. The reference belongs to the current play scene and must be fetched again after
        // a reset.
        IngameStateManager& state = Play(level, reached);
        UserGameDataContainer& record = *GameDataManager::GameData();
        record.userInfo.coin = coins;
        ItemList_Json moves;
        moves.iid = 1;
        moves.bundle_1_price = kLossWarningPrice;
        record.itemList = {moves};
        state.moveCount = 0;
        state.gameState = GAME_STATE::FAIL;
        return state;
    }

    // Queues the warning in `type` as its callers do; back once the pump has opened it.
    template <class Popup>
    Popup* Warn(ContinueType type) {
        // The mode is set before the popup is queued, because it decides which buttons the popup
        // shows when it opens. A popup type other than QuestContinuePopup is taken as the streak
        // warning, so a third warning would need its own id here.
        Popup* popup = Popup::Instance();
        popup->SetQuestContinueType(type);
        const int id = std::is_same_v<Popup, QuestContinuePopup> ? D::POPUP_QUESTCONINUE : D::POPUP_PARTYTIME_CONTINUE;
        D::Add(id);
        OpenAndSettle(id);
        return popup;
    }
    void OpenAndSettle(int popupID) {
        // The wait is capped at 120 frames so that a popup that does not open fails the assertion
        // instead of hanging the run. The extra 0.6 seconds let the opening finish before a button
        // is pressed. A failed ASSERT leaves this helper alone; the calling test goes on with the
        // failure recorded.
        for (int frames = 0; D::GetNowPopupState() != popupID && frames < 120; ++frames) h.StepFrame();
        ASSERT_EQ(D::GetNowPopupState(), popupID);
        h.RunSeconds(0.6);
    }
    void Settle() { h.RunSeconds(0.8); }

    // A null reference counts as not shown, and a hidden parent hides the object too. The tests
    // that read a popup without opening it check activeSelf instead, which gives the object's own
    // flag whatever its parents do.
    static bool Shown(const engine::Ref<engine::GameObject>& object) { return object && object->activeInHierarchy(); }
    // The full path of the group is put in front of the button, so a button of the same name in
    // another popup cannot be pressed by mistake.
    bool Press(const engine::Ref<engine::GameObject>& group, const char* button) {
        return h.PressButton(PathOf(group.get()) + "/" + button);
    }

    // The quest slide's steps sent so far, in order.
    std::vector<std::string> SlideSteps() const {
        // An event of the slide without its step is kept as "?" rather than dropped, so the
        // comparison with the expected list fails visibly and the order of the others is
        // preserved.
        std::vector<std::string> steps;
        for (const auto& event : sdk->events) {
            if (event.name != "QUEST_PROCESS_SLIDE_A_M") continue;
            const platform::EventValue* step = event.parameters.Find("CLICK_INFO");
            steps.push_back(step ? platform::EventValueText(*step) : "?");
        }
        return steps;
    }
    void StartAnalytics() {
        // Events are cleared after the start, so that whatever the start itself sends does not
        // count. It has to run before the popup is shown, or the slide's first step would be wiped
        // as well.
        sdk->Init([] {}, [](bool) {});
        sdk->events.clear();
    }

    // GoogleTest builds a new fixture object for each test, so the network state and the recorded
    // events of one test do not reach the next.
    testing_support::ScopedNetworkReachability reachability;
    testing_support::ScopedSocialNetwork sdk;
};

// ---- what the quest warning shows ----

TEST_F(LossWarningTest, TheQuestWarningShowsWhatIsAtStake) {
    struct Case {
        const char* name;
        int level, reached;
        int score;                 // 500, 1000, 1500 reach trophies 1, 2, 3
        bool medalBuff;
        bool crown;
        std::vector<int> quests;   // goal kinds of the quest list
        int reds, oranges;         // this play's progress on kinds 2 and 3
        int streakStep;
        bool need;
        const char* reward;        // txtQuestReard
        const char* buff;          // the buff text, empty while hidden
        int slots;                 // quest slots filled
        // In this table need is true exactly where at least one row is expected. Row 0 goes with a
        // reward or a first quest, row 1 with a second quest, and row 2 with the streak.
        bool row0, row1, row2;
    };
    const Case cases[] = {
        {"frontier, trophy 2, medal buff: the sum of rows 1 and 2", 30, 30, 1000, true, false, {}, 0, 0, 0, true, "8",
         "(+4)", 0, true, false, false},
        {"frontier, trophy 2, no buff", 30, 30, 1000, false, false, {}, 0, 0, 0, true, "8", "", 0, true, false, false},
        {"an older level, trophy 1, medal buff", 20, 30, 500, true, false, {}, 0, 0, 0, true, "1", "(+1)", 0, true,
         false, false},
        {"a quest without progress takes no slot", 30, 30, 0, false, false, {2, 3, 4}, 0, 3, 0, true, "0", "", 1,
         true, false, false},
        {"two quests with progress fill slots 0 and 1", 30, 30, 0, false, false, {2, 3}, 5, 3, 0, true, "0", "", 2,
         true, true, false},
        {"nothing at stake", 30, 30, 0, false, false, {2}, 0, 0, 0, false, "0", "", 0, false, false, false},
        {"only the streak, step 2", 30, 30, 0, false, false, {}, 0, 0, 2, true, "0", "", 0, false, false, true},
        {"a crown-league level shows its points", 30, 30, 0, false, true, {}, 0, 0, 0, true, "2", "", 0, true, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases depend on this reset. The crown-league case follows the one with a streak at
        // step 2 and sets no streak of its own, yet expects row 2 to be hidden.
        testing_support::ResetPlayScene();
        testing_support::PreparePlayer();
        IngameStateManager& state = OutOfMoves(c.level, c.reached);
        UserGameDataContainer& record = *GameDataManager::GameData();
        LeagueHonorInfo_Json bronze, silver, gold;
        bronze.clear_type = 1;
        bronze.honor_point = 3;
        silver.clear_type = 2;
        silver.honor_point = 5;
        gold.clear_type = 3;
        gold.honor_point = 9;
        // The rows are stored out of order on purpose of the check: the sum must go by clear_type
        // and not by position. Trophy 2 takes bronze 3 plus silver 5, which is 8, whereas the
        // first two entries as stored would give 9 + 3 = 12.
        record.leagueHonorPointInfo = {gold, bronze, silver};
        std::vector<QuestInfo_Json> quests;
        for (int goal : c.quests) quests.push_back(Quest(goal));
        record.questProcessList = quests;
        LifeManager::Instance()->isMedalBuff = c.medalBuff ? 1 : 0;
        G::isChampLeagueLevel = c.crown;
        // This is set in every case but may show in the crown-league one alone, where the reward
        // reads "2". The case with nothing at stake still expects "0".
        G::champLeagueExceptPoint = 2;
        if (c.streakStep > 0) RunStreak(c.streakStep);
        state.score = c.score;
        G::quest_red_block_remove = c.reds;
        G::quest_orange_block_remove = c.oranges;

        FillImages();
        QuestContinuePopup* popup = QuestContinuePopup::Instance();
        // The popup is not opened here. The call that decides whether there is something to show
        // comes before the texts and rows are read, and the scores, quests and streak have to be
        // in place before it.
        EXPECT_EQ(popup->IsNeedToShow(), c.need);
        EXPECT_EQ(popup->txtQuestReard->text, c.reward);
        EXPECT_EQ(popup->goQuestNumBuff->activeSelf(), *c.buff != '\0');
        EXPECT_EQ(popup->goQuestMedalTag->activeSelf(), *c.buff != '\0');
        EXPECT_EQ(popup->txtQuestNumBuff->text, c.buff);
        EXPECT_EQ(popup->ChampIcon->activeSelf(), c.crown);
        EXPECT_EQ(popup->MedalIcon->activeSelf(), !c.crown);
        // Filled slots are packed from the left. With quests 2, 3 and 4 and progress on 3 alone,
        // the first quest in the list is skipped and the second one takes slot 0, so there is no
        // gap.
        for (int i = 0; i < QuestContinuePopup::kQuestSlots; ++i)
            EXPECT_EQ(popup->aryQuestSlot[i]->activeSelf(), i < c.slots) << "slot " << i;
        EXPECT_EQ(popup->aryHorizontalLayout[0]->activeSelf(), c.row0);
        EXPECT_EQ(popup->aryHorizontalLayout[1]->activeSelf(), c.row1);
        EXPECT_EQ(popup->aryHorizontalLayout[2]->activeSelf(), c.row2);
        if (c.slots == 2) {
            EXPECT_EQ(popup->aryTxtQuestNum[0]->text, "5");
            EXPECT_EQ(popup->aryTxtQuestNum[1]->text, "3");
            // Comparing with the lookup alone would also pass if both sides were empty, which is
            // why the sprite is checked for being non-empty as well. The image tables must
            // therefore be filled before the popup is read.
            EXPECT_EQ(popup->aryImgQuestIcon[1]->sprite, QuestContinuePopup::CheckGoalImage(3));
            EXPECT_FALSE(popup->aryImgQuestIcon[1]->sprite.empty());
        }
        if (c.row2) {
            // Markers count from 0 and steps from 1, so the streak at step 2 lights marker 1 and
            // leaves its two neighbours dark.
            for (int k = 0; k < 3; ++k) EXPECT_EQ(popup->aryBoosterStep[k]->activeSelf(), k == 1) << "marker " << k;
        }
        EXPECT_EQ(popup->txtContinueCoin->text, std::to_string(kLossWarningPrice));
    }
}

TEST_F(LossWarningTest, TheStreakWarningMarksTheStepAtStake) {
    struct Case {
        const char* name;
        int level, reached;
        bool crown, available;
        int step;
        int marker; // the one marker shown, -1 none
    };
    // A counted step lights marker step - 1, so step 3 gives marker 2. The crown-league case shows
    // its marker although the level lies below the frontier (30 of 40) and no streak was started,
    // while an ordinary older level (20 of 30) shows none even with the streak running.
    const Case cases[] = {
        {"step 3 on the frontier", 30, 30, false, true, 3, 2},
        {"step 1 on the frontier", 30, 30, false, true, 1, 0},
        {"a crown-league level, without the streak running", 30, 40, true, false, 2, 1},
        {"an older level: not counted", 20, 30, false, true, 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ResetPlayScene();
        testing_support::PreparePlayer();
        OutOfMoves(c.level, c.reached);
        G::isChampLeagueLevel = c.crown;
        if (c.available) RunStreak(c.step);
        // The step is written apart from RunStreak because the crown-league case needs step 2
        // without the remaining time and start level that a running streak has.
        G::oneClearInfo.step = c.step;
        PartyTimeContinuePopup* popup = PartyTimeContinuePopup::Instance();
        // The streak warning asks to be shown even in the case without a marker, so a true result
        // here says nothing about the marker. The loop below checks that separately.
        EXPECT_TRUE(popup->IsNeedToShow());
        for (int k = 0; k < 3; ++k) EXPECT_EQ(popup->aryBoosterStep[k]->activeSelf(), k == c.marker) << k;
    }
}

// Goal codes outside the table, and the fifth obstacle kind, show no icon; the rest follow
// the quest board's pictures.
TEST_F(LossWarningTest, QuestIconsOutsideTheTableAreEmpty) {
    Play(30, 30);
    FillImages();
    EXPECT_EQ(QuestContinuePopup::CheckGoalImage(2), "normal_block_1");
    EXPECT_EQ(QuestContinuePopup::CheckGoalImage(38), "quest_reward_8");
    EXPECT_EQ(QuestContinuePopup::CheckGoalImage(47), "quest_icon_32");
    // Both ends and the gaps are covered: 0 and -3 lie below the first code, 62 lies just past 61,
    // which still has an icon, and 45, 46 and 50 sit between codes that have one. The lookup must
    // answer these with an empty name and not read a table out of range.
    for (int code : {0, 45, 46, 50, 62, -3}) EXPECT_TRUE(QuestContinuePopup::CheckGoalImage(code).empty()) << code;
    for (int code : {1, 2, 7, 8, 38, 47, 53, 61}) EXPECT_FALSE(QuestContinuePopup::CheckGoalImage(code).empty()) << code;
}

// ---- giving up ----

TEST_F(LossWarningTest, GivingUpCarriesOutTheModeAndReportsTheLevel) {
    struct Case {
        const char* name;
        bool streakWarning; // 97, else 37
        ContinueType type;
        bool treasure, crown;
        int reason;          // of the level result; -1 none
        const char* command; // "game_end" or "game_end_tbox"
        // The streak falls to 0 in the cases that report "game_end", whatever the mode. The
        // treasure level, with its own command, leaves it at 2.
        int streakStep;      // after giving up (the streak ran at step 2)
        int hatFall;         // the lost step whose hat falls in the fail popup; 0: no fail popup
        // A value of 0 skips the check of the screen altogether; it does not assert that no popup
        // is shown.
        int shown;           // the popup on screen afterwards, or queued
    };
    const Case cases[] = {
        // Out of moves the step is kept for the fail popup's hat; the failed result then ends the streak.
        {"37 out of moves", false, ContinueType::GAME_FAIL, false, false, 1, "game_end", 0, 2, D::POPUP_LEVELFAIL},
        {"37 restart", false, ContinueType::RESTART, false, false, 3, "game_end", 0, 0, D::POPUP_LEVELINFO},
        {"37 quit", false, ContinueType::QUIT, false, false, 3, "game_end", 0, 0, D::POPUP_LOADING},
        {"97 out of moves", true, ContinueType::GAME_FAIL, false, false, 1, "game_end", 0, 2, D::POPUP_LEVELFAIL},
        {"97 restart", true, ContinueType::RESTART, false, false, 3, "game_end", 0, 0, D::POPUP_LEVELINFO},
        {"97 quit", true, ContinueType::QUIT, false, false, 3, "game_end", 0, 0, D::POPUP_LOADING},
        {"37 out of moves on a treasure level: its own command", false, ContinueType::GAME_FAIL, true, false, 1,
         "game_end_tbox", 2, 0, 0},
        {"37 out of moves on a crown-league level: the plain command", false, ContinueType::GAME_FAIL, false, true, 1,
         "game_end", 0, 2, D::POPUP_LEVELFAIL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ResetPlayScene();
        testing_support::PreparePlayer();
        IngameStateManager& state = OutOfMoves(30, 30);
        state.score = 320;
        RunStreak(2);
        GameDataManager::GameData()->questProcessList = std::vector<QuestInfo_Json>{Quest(2)};
        G::quest_red_block_remove = 4; // quest progress: the quest warning has something to show
        G::isTreauseLevel = c.treasure;
        // The treasure level's own number, 3, replaces the play level 30 as the gid of the result,
        // so the two differ and a mix-up would show.
        G::NowPlayTreasureLevel = c.treasure ? 3 : 0;
        G::isChampLeagueLevel = c.crown;
        PopupParts* popup = nullptr;
        if (c.streakWarning)
            popup = Warn<PartyTimeContinuePopup>(c.type);
        else
            popup = Warn<QuestContinuePopup>(c.type);
        ASSERT_TRUE(Press(popup->Main, "MainBG/GiveUpButton"));
        // The closing state has to be sampled this early. After the longer wait below, the popup
        // may already be gone with its scene, so the pointer is not used again from there on.
        h.RunSeconds(0.1);
        EXPECT_TRUE(popup->isTween) << "closing";
        Settle(); // the quit's lobby has replaced the play scene and its popups by now
        // Both warnings write the same "QuestContinue" tag, so the log line tells the mode but not
        // which popup was closed. A count of one also shows that giving up ran a single time.
        EXPECT_EQ(Lines(std::string("[OUTAD] QuestContinue fail - ") + std::string(ContinueTypeName(c.type))), 1);
        const engine::Json results = Queued(c.command);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].value("resultreason", -1), c.reason);
        EXPECT_EQ(results[0].value("score", -1), 320);
        EXPECT_EQ(results[0].value("gid", -1), c.treasure ? 3 : 30);
        if (c.treasure) {
            EXPECT_EQ(Queued("game_end").size(), 0u) << "no numbered level to report";
        }
        EXPECT_EQ(G::oneClearInfo.step.Value(), c.streakStep);
        // The running step is already 0 here, so the fail popup must have received the lost step 2
        // by another way. The value kept for it has to be back at 0 afterwards, or a later fail
        // popup could drop the same hat again.
        if (c.hatFall > 0) {
            EXPECT_EQ(LevelFailPopup::Instance()->fallHatStep, c.hatFall);
        }
        EXPECT_EQ(G::oneClearInfo.boosterFailedStep, 0) << "shown once";
        if (c.shown == D::POPUP_LEVELINFO) {
            EXPECT_TRUE(D::IsContain(D::POPUP_LEVELINFO) || D::GetNowPopupState() == D::POPUP_LEVELINFO)
                << "the pre-level popup of the same level";
        } else if (c.shown == D::POPUP_LOADING) {
            // For quitting, the popup to look for has already done its work and gone, so the scene
            // it led to is checked in its place.
            EXPECT_EQ(engine::SceneManager::GetActiveSceneName(), "Lobby") << "through the loading popup";
        } else if (c.shown != 0) {
            EXPECT_EQ(D::GetNowPopupState(), c.shown);
        }
    }
}

// ---- keeping going and the coin continue ----

TEST_F(LossWarningTest, KeepingGoingOutOfMovesReopensTheOfferWhoseCoinContinueEndsTheSlide) {
    OutOfMoves(30, 30);
    RunStreak(1);
    StartAnalytics();
    PartyTimeContinuePopup* popup = PartyTimeContinuePopup::Instance();
    popup->SetQuestContinueType(ContinueType::GAME_FAIL);
    ASSERT_TRUE(popup->IsNeedToShow());
    // This test shows the popup directly instead of queueing it, after setting the mode and asking
    // whether it is needed. Analytics are already running, so the first step, "Show_Slide", is
    // recorded.
    popup->ShowPopup();
    h.RunSeconds(0.6);
    EXPECT_TRUE(Shown(popup->goContinueButton));
    EXPECT_FALSE(Shown(popup->goKeepButton));
    h.PressBack();
    EXPECT_EQ(D::GetNowPopupState(), D::POPUP_PARTYTIME_CONTINUE) << "the back key leaves the warning open";

    // Keeping going sets a flag on the warning and brings the offer back. The flag outlives the
    // warning's time on screen and tells that the player came to the offer through it.
    popup->ContinueButton();
    EXPECT_TRUE(popup->isContinueButtonClick);
    OpenAndSettle(D::POPUP_CONTINUE);
    ComtinuePopup* offer = ComtinuePopup::Instance();
    offer->ContinueButton(); // enough coins: the purchase goes out
    // The offer's own coin button clears the warning's flag and sends the slide's last step. With
    // 500 coins against a price of 90 the purchase can go out, so that step is the success one.
    EXPECT_FALSE(popup->isContinueButtonClick);
    EXPECT_EQ(SlideSteps(), (std::vector<std::string>{"Show_Slide", "Click_Continue_Button", "Success_Use_Coin"}));
    const platform::EventValue* level = sdk->events.back().parameters.Find("QUEST_PROCESS_LEVEL_INFO");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(platform::EventValueText(*level), "30");
}

TEST_F(LossWarningTest, RestartAndQuitOfferKeepGoingBackToTheMenuInsteadOfTheCoinContinue) {
    for (ContinueType type : {ContinueType::RESTART, ContinueType::QUIT}) {
        SCOPED_TRACE(std::string(ContinueTypeName(type)));
        testing_support::ResetPlayScene();
        testing_support::PreparePlayer();
        OutOfMoves(30, 30);
        RunStreak(1);
        PartyTimeContinuePopup* popup = Warn<PartyTimeContinuePopup>(type);
        // Out of moves the warning offers the coin continue; after a restart or quit from the menu
        // there are still moves to go back to in normal play, so the keep button takes its place.
        // The two are expected to exclude each other.
        EXPECT_FALSE(Shown(popup->goContinueButton));
        EXPECT_TRUE(Shown(popup->goKeepButton));
        ASSERT_TRUE(Press(popup->goKeepButton, "KeepButton"));
        Settle();
        EXPECT_TRUE(popup->isContinueButtonClick);
        EXPECT_FALSE(popup->IsOpen());
        EXPECT_EQ(D::GetNowPopupState(), D::POPUP_INGAMEOPTION) << "back to the options menu";
        EXPECT_EQ(G::oneClearInfo.step.Value(), 1) << "keeping going loses nothing";
        EXPECT_EQ(Queued("game_end").size(), 0u);
    }
}

TEST_F(LossWarningTest, TheCoinCounterSitsOverTheBlockerWhileAWarningIsUp) {
    // The balance of 420 differs from the helper's default of 500, so the text check below proves
    // that the counter was filled from this player's record.
    IngameStateManager& state = OutOfMoves(30, 30, 420);
    RunStreak(1);
    GameDataManager::GameData()->questProcessList = std::vector<QuestInfo_Json>{Quest(2)};
    G::quest_red_block_remove = 2;
    // The second warning opens in the same scene without a reset. The first one must therefore
    // hide the counter when it closes, and the second must be able to raise it over the blocker
    // again.
    for (bool streak : {true, false}) {
        SCOPED_TRACE(streak ? "97" : "37");
        PopupParts* popup = nullptr;
        if (streak)
            popup = Warn<PartyTimeContinuePopup>(ContinueType::GAME_FAIL);
        else
            popup = Warn<QuestContinuePopup>(ContinueType::GAME_FAIL);
        engine::GameObject* coins = state.CoinUI.get();
        engine::GameObject* blocker = state.popUpBlocker.get();
        ASSERT_TRUE(coins && blocker);
        EXPECT_TRUE(coins->activeInHierarchy());
        EXPECT_TRUE(blocker->activeInHierarchy());
        // Sibling positions can be compared only under one parent, so that is checked first. The
        // later sibling is the one that lies on top.
        EXPECT_EQ(coins->transform().parent(), blocker->transform().parent());
        EXPECT_GT(coins->transform().GetSiblingIndex(), blocker->transform().GetSiblingIndex());
        EXPECT_EQ(state.textCoin->text, "420");
        // Close2 closes a warning without giving up: no popup follows it, which the state of 0
        // below confirms.
        if (streak)
            PartyTimeContinuePopup::Instance()->Close2();
        else
            QuestContinuePopup::Instance()->Close2();
        Settle();
        EXPECT_FALSE(popup->IsOpen());
        EXPECT_FALSE(coins->activeSelf());
        EXPECT_EQ(D::GetNowPopupState(), 0);
    }
}

TEST_F(LossWarningTest, ACoinContinueThatCannotBuyMakesWayAndComesBack) {
    struct Case {
        const char* name;
        bool online;
        int coins;
        std::vector<int> queued; // bottom to top
    };
    for (bool streak : {true, false}) {
        const int id = streak ? D::POPUP_PARTYTIME_CONTINUE : D::POPUP_QUESTCONINUE;
        // Each case has a single obstacle. Offline there are 500 coins, more than enough, and
        // online there are 89 against a price of 90. The warning's own id is expected at the
        // bottom of the queue, so it comes back once the popup above it closes.
        const Case cases[] = {
            {"offline", false, 500, {id, D::POPUP_CONNECTION}},
            {"coins short", true, kLossWarningPrice - 1, {id, D::POPUP_COINSHOP}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(streak ? "97 " : "37 ") + c.name);
            testing_support::ResetPlayScene();
            testing_support::PreparePlayer();
            OutOfMoves(30, 30, c.coins);
            // Both the streak and the quest progress are set up, so whichever of the two warnings
            // is opened has something to show.
            RunStreak(1);
            GameDataManager::GameData()->questProcessList = std::vector<QuestInfo_Json>{Quest(2)};
            G::quest_red_block_remove = 2;
            LossWarningParts* parts = streak ? static_cast<LossWarningParts*>(Warn<PartyTimeContinuePopup>(
                                                   ContinueType::GAME_FAIL))
                                             : Warn<QuestContinuePopup>(ContinueType::GAME_FAIL);
            reachability->SetOnline(c.online);
            ASSERT_TRUE(Press(parts->goContinueButton, "ContinueButton"));
            EXPECT_FALSE(parts->IsBuying());
            for (int frames = 0; D::GetNowPopupState() == id && frames < 120; ++frames) h.StepFrame();
            EXPECT_EQ(D::listPopup, c.queued);
            if (c.online) {
                OpenAndSettle(D::POPUP_COINSHOP);
                // Both warnings open the coin shop under the same origin text, so the shop's
                // analytics do not tell the streak warning from the quest one.
                const auto* from = PackageCoinShop::Instance()->appEventPayload.Find("FROM_WHERE");
                ASSERT_NE(from, nullptr);
                EXPECT_EQ(platform::EventValueText(*from), "Quest Continue Popup");
                PackageCoinShop::Instance()->Close();
            } else {
                OpenAndSettle(D::POPUP_CONNECTION);
                InGameConnectionLostPopup::Instance()->Close();
            }
            OpenAndSettle(id);
            EXPECT_TRUE(Shown(parts->goContinueButton));
            // Reopening the warning has used up its queue entry. An entry left over would open it
            // a second time.
            EXPECT_TRUE(D::IsEmpty());
        }
    }
}

// ---- the five-move purchase against the game-server double ----

// Level 30 out of moves with a streak at stake, its player with an account on the double;
// the five moves cost 90 coins there.
class LossWarningPurchaseTest : public server_tests::ServerTest {
protected:
    using GAME_STATE = IngameStateManager::GAME_STATE;

    void SetUp() override {
        ServerTest::SetUp();
        testing_support::ResetPlayScene();
        network = NetworkManager::Instance();
        network->retry = 0;
        id = server.CreateAccount();
        // The item and bundle numbers match the item the client record gets below, so the client
        // asks for something the double sells at the same price.
        server.SetBundle(1, 1, kLossWarningPrice, 1);
        LocalDataManager::Instance()->SetHVUID(id);
        testing_support::PreparePlayer();
        UserGameDataContainer& record = *GameDataManager::GameData();
        record.userInfo.hv_uid = id;
        record.userInfo.game_level = 30;
        record.userInfo.coin = 500;
        ItemList_Json moves;
        moves.iid = 1;
        moves.bundle_1_price = kLossWarningPrice;
        record.itemList = {moves};
        record.questProcessList = std::vector<QuestInfo_Json>{Quest(2)};
        // The level record has to be handed over before the scene is loaded, since the scene is
        // built from it.
        GamePlayScene::UseLevelRecord(testing_support::RandomThreeColourLevel("b1_25/", 20, 30));
        GameGlobalData::NowPlayLevel = 30;
        h.LoadScene(GamePlayScene::kSceneName, GamePlayScene::Build);
        state = IngameStateManager::Instance();
        // The level must have reached play before it is forced out of moves, or its start-up could
        // overwrite the values set below.
        ASSERT_TRUE(PumpUntil([this] { return state->GetGameState() == GAME_STATE::PLAY; }));
        state->moveCount = 0;
        state->gameState = GAME_STATE::FAIL;
        RunStreak(1);
        GameGlobalData::quest_red_block_remove = 3;
        server.ClearRecord();
    }
    void TearDown() override {
        testing_support::ResetPlayScene();
        ServerTest::TearDown();
    }

    void Open(LossWarningParts& parts, int popupID) {
        parts.SetQuestContinueType(ContinueType::GAME_FAIL);
        D::Add(popupID);
        ASSERT_TRUE(PumpUntil([popupID] { return D::GetNowPopupState() == popupID; }));
        PumpFrames(40);
    }
    // An envelope can carry several commands, so the commands are counted and not the envelopes.
    // The count runs on over the cases, so callers compare it with the value taken before their
    // own purchase.
    int Purchases() const {
        int n = 0;
        for (const auto& envelope : server.Envelopes())
            for (const auto& command : envelope)
                if (command.cmd == "item_buy") ++n;
        return n;
    }

    IngameStateManager* state = nullptr;
    std::string id;
};

TEST_F(LossWarningPurchaseTest, AFailedPurchaseGivesTheButtonsBackAndAGrantedOneTheFiveMoves) {
    struct Case {
        const char* name;
        int serverCoins;
        std::optional<testing_support::Reply> reply; // none: the double answers
        bool offlineAfterSending;
        bool granted;
    };
    // The granted case comes last because it charges the account and puts the level back in play.
    // The short-coins case lowers the balance on the server alone, after the warning has opened,
    // so the refusal comes from the server and not from the client's own check.
    const Case cases[] = {
        {"refused for short coins", kLossWarningPrice - 1, std::nullopt, false, false},
        {"an unreadable reply", 500, testing_support::Reply::Json("{\"success\":"), false, false},
        {"failed in transport, offline", 500, testing_support::Reply::Status(500), true, false},
        {"granted", 500, std::nullopt, false, true},
    };
    for (bool streak : {true, false}) {
        const int popupID = streak ? D::POPUP_PARTYTIME_CONTINUE : D::POPUP_QUESTCONINUE;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(streak ? "97 " : "37 ") + c.name);
            LossWarningParts* parts = streak ? static_cast<LossWarningParts*>(PartyTimeContinuePopup::Instance())
                                             : QuestContinuePopup::Instance();
            // This is the same popup seen through its other base: LossWarningParts knows about the
            // purchase, PopupParts about opening and tweening.
            PopupParts* popup = streak ? static_cast<PopupParts*>(PartyTimeContinuePopup::Instance())
                                       : QuestContinuePopup::Instance();
            Open(*parts, popupID);
            server.EditAccount(id, [&c](auto& account) { account.coin = c.serverCoins; });
            const int purchases = Purchases();
            // A scripted reply has to be queued before the button is pressed so that the purchase
            // is the request that receives it.
            if (c.reply) server.QueueRaw(*c.reply);
            const auto press = [streak] {
                if (streak)
                    PartyTimeContinuePopup::Instance()->ContinueGamePlay();
                else
                    QuestContinuePopup::Instance()->ContinueGamePlay();
            };
            const auto giveUp = [streak] {
                if (streak)
                    PartyTimeContinuePopup::Instance()->Close();
                else
                    QuestContinuePopup::Instance()->Close();
            };
            press();
            ASSERT_TRUE(parts->IsBuying());
            // Were giving up accepted now, the level could be lost while the coins for continuing
            // it are still being charged.
            giveUp(); // ignored while the purchase is pending
            EXPECT_EQ(D::GetNowPopupState(), popupID);
            // The network goes down after the request has left, so the purchase still reaches the
            // double and is counted below, while its failure is handled offline.
            if (c.offlineAfterSending) reachability->SetOnline(false);
            ASSERT_TRUE(PumpUntil([parts] { return !parts->IsBuying(); }));
            EXPECT_EQ(Purchases(), purchases + 1);
            if (c.granted) {
                PumpFrames(50);
                EXPECT_EQ(state->GetGameState(), GAME_STATE::PLAY);
                EXPECT_EQ(state->GetMoveCount(), 5);
                EXPECT_EQ(server.AccountOf(id)->coin, 500 - kLossWarningPrice);
                EXPECT_FALSE(popup->IsOpen());
                // The grant has put five moves on the board and the game back in play. The level
                // is set out of moves again for the other warning's round, and the checks below,
                // which expect the warning to be still open, are skipped.
                state->moveCount = 0;
                state->gameState = GAME_STATE::FAIL;
                continue;
            }
            if (c.offlineAfterSending) {
                // The connection popup first, then the warning again.
                ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == D::POPUP_CONNECTION; }));
                PumpFrames(40);
                // The network returns before the connection popup is closed, so the warning can
                // come back and the next case starts online.
                reachability->SetOnline(true);
                InGameConnectionLostPopup::Instance()->Close();
                ASSERT_TRUE(PumpUntil([popupID] { return D::GetNowPopupState() == popupID; }));
                PumpFrames(40);
            }
            if (streak)
                PartyTimeContinuePopup::Instance()->Close1();
            else
                QuestContinuePopup::Instance()->Close1(); // a late grant after the outcome gives nothing
            PumpFrames(50);
            EXPECT_EQ(server.AccountOf(id)->coin, c.serverCoins) << "nothing charged";
            EXPECT_FALSE(network->isNetWorking);
            EXPECT_EQ(D::GetNowPopupState(), popupID) << "the warning is on screen";
            EXPECT_FALSE(popup->isTween) << "and takes its buttons again";
            EXPECT_EQ(state->GetGameState(), GAME_STATE::FAIL);
            // Out of the way for the next case.
            if (streak)
                PartyTimeContinuePopup::Instance()->Close2();
            else
                QuestContinuePopup::Instance()->Close2();
            ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == 0; }));
            D::Clear();
        }
        // The last case left the level in play with the warning closed; the next popup opens afresh.
        D::Clear();
    }
}

} // namespace
