// The pre-level popup's lessons and costume effect: which tutorial row an opening teaches,
// the funnel texts, which worn costume shows its effect, what a claim grants, the time texts,
// the claim's analytics event, and the lessons and the claim in the popup itself.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <array>

#include "analytics/events/InitialLaunchFunnelManager.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/Singleton.h"
#include "economy/LifeManager.h"
#include "engine/Debug.h"
#include "engine/Settings.h"
#include "core/popup/POPUP_DEFINE.h"
#include "engine/Scene.h"
#include "lobby/LevelInfoPopup.h"
#include "lobby/LevelInfoTutorial.h"
#include "lobby/LoadingPopup.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "lobby/UILevelInfoBooster.h"
#include "session/GamePlayScene.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"
#include "support/EngineHarness.h"
#include "support/ScriptedNetworkReachability.h"
#include "support/ScriptedSocialNetwork.h"

namespace {

using G = GameGlobalData;
using T = LevelInfoTutorial;
using D = POPUP_DEFINE;
using platform::EventParameters;

// Builds a tutorial row. The gid holds the level, location 2 is the one the popup's lessons use,
// and item_id names the booster taught, with 0 for the play button.
TutorialInfo_Json Row(int location, int gid, int item, std::string key = "tuto") {
    TutorialInfo_Json row;
    row.location = location;
    row.gid = gid;
    row.item_id = item;
    row.text_key = std::move(key);
    return row;
}

// Builds a catalogue row: the cards needed to complete the costume, the item it gives and how many
// seconds that effect lasts.
CostuemSpec Spec(int iid, int cards, int reward, int seconds) {
    CostuemSpec spec;
    spec.iid = iid;
    spec.require_card = cards;
    spec.reward_1 = reward;
    spec.reward_1_num = seconds;
    return spec;
}

// Pairs the given owned costumes with a fixed catalogue. Costume 30 needs no cards and acts as the
// default one, 31 gives the UFO effect for an hour, and 34 gives item 99, which has no timed
// effect. Id 36 is left out on purpose, for the case without a catalogue row.
CostumeInfo Costumes(std::vector<MyCostuemInfo> mine, int charge = 0) {
    CostumeInfo info;
    info.specCostume = {Spec(30, 0, 0, 0), Spec(31, 10, 17, 3600), Spec(32, 10, 23, 1800), Spec(33, 8, 11, 600),
                        Spec(34, 5, 99, 60)};
    info.myCostumeList = std::move(mine);
    info.chargeRemainTime = charge;
    return info;
}

class LevelInfoTutorialTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears what an earlier test left in the singletons and globals. The data container goes
        // with them, so it is created anew right after and before Data() is used, which
        // dereferences it.
        ResetAll();
        GameDataManager::Instance()->gameDataContainer.emplace();
        // Level 9 is the level reached in these tests, so tutorial rows with gid 9 are the ones
        // that can teach.
        Data().userInfo.game_level = 9;
    }
    void TearDown() override { ResetAll(); }
    static void ResetAll() {
        ResetSingletonsForTest();
        G::ResetForTest();
        FacebookManager::ResetStaticsForTest();
        engine::Settings::ResetForTest();
    }
    // Needs the container made in SetUp. A reference taken before ResetSingletonsForTest must not
    // be used after it.
    static UserGameDataContainer& Data() { return *GameDataManager::GameData(); }

    testing_support::ScopedSocialNetwork sdk;
    testing_support::ScopedNetworkReachability reachability;
    testing_support::EngineHarness h;
};

TEST_F(LevelInfoTutorialTest, TheLessonIsTheLastRowOfTheLevelReachedShownOnlyOnThatLevel) {
    // Two rows fit level 9 at location 2, and the later one, "second", wins. The row between them
    // has location 0 and is passed over. The row for level 8 is not taught either, because 8 is
    // below the level reached.
    const std::vector<TutorialInfo_Json> rows = {Row(2, 9, 8, "first"), Row(0, 9, 0), Row(2, 9, 7, "second"),
                                                 Row(2, 8, 6)};
    struct Case {
        const char* name;
        int reached, now;
        std::optional<std::string> key;
    };
    const Case cases[] = {
        {"the later of two rows", 9, 9, "second"},
        {"another level than the one reached", 9, 8, std::nullopt},
        {"a row for a level below the one reached", 9, 8, std::nullopt},
        {"no row at location 2", 7, 7, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<TutorialInfo_Json> row = T::FindRow(rows, c.reached, c.now);
        // This has to stop the test on a mismatch, because the key is dereferenced next whenever a
        // row was found.
        ASSERT_EQ(row.has_value(), c.key.has_value());
        if (row) {
            EXPECT_EQ(row->text_key, *c.key);
        }
    }

    EXPECT_EQ(T::StartFunnelText(9, 9), "12. Tutorial: Level 9-1 Start");
    EXPECT_EQ(T::StartFunnelText(5, 5), "08. Tutorial: Level 5-1 Start");
    // The item id selects the text, and the level in it is fixed for that booster: 8 belongs to
    // level 7, 7 to level 9 and 6 to level 11. An id without a lesson gives an empty text.
    EXPECT_EQ(T::BoosterFunnelText(7), "12-0. Level 9 : Tutorial_Start Booster TNT");
    EXPECT_EQ(T::BoosterFunnelText(8), "10-1. Level 7 : Tutorial_Start Booster Rocket");
    EXPECT_EQ(T::BoosterFunnelText(6), "14-0. Level 11 : Tutorial_Start Booster UFO");
    EXPECT_EQ(T::BoosterFunnelText(2), "");
    // ArrowOf gives an optional, so its presence is asserted before the position is read. Item 0
    // is the play button's arrow, and item 3 has none.
    ASSERT_TRUE(T::ArrowOf(7));
    EXPECT_EQ(T::ArrowOf(7)->x, -7.f);
    EXPECT_EQ(T::ArrowOf(0)->y, -225.f);
    EXPECT_FALSE(T::ArrowOf(3));
}

TEST_F(LevelInfoTutorialTest, OnlyAWornCompleteCostumeShowsItsEffect) {
    // Each owned costume is listed as id, cards held and worn flag. The field wornItem is the
    // stored item of the last claimed effect, which matters while the charge runs.
    struct Case {
        const char* name;
        std::vector<MyCostuemInfo> mine;
        int charge, wornItem;
        int costume; // 0: nothing shown
        bool claimable;
    };
    // Costume 31 needs 10 cards, so 9 show nothing. The default costume shows nothing even with 99
    // cards. During a charge of 120 seconds costume 31 still shows if the stored item is its own
    // reward, 17, but cannot be claimed; with 23 stored it is hidden.
    const Case cases[] = {
        {"complete and worn", {{31, 3, 0}, {32, 10, 1}}, 0, 0, 32, true},
        {"the first worn counts", {{31, 10, 1}, {32, 10, 1}}, 0, 0, 31, true},
        {"not complete", {{31, 9, 1}}, 0, 0, 0, false},
        {"the default costume", {{30, 99, 1}}, 0, 0, 0, false},
        {"none worn", {{31, 10, 0}}, 0, 0, 0, false},
        {"no catalogue row", {{36, 10, 1}}, 0, 0, 0, false},
        {"charging, its effect running", {{31, 12, 1}}, 120, 17, 31, false},
        {"charging, another effect stored", {{31, 12, 1}}, 120, 23, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto effect = T::WornEffect(Costumes(c.mine, c.charge), c.charge, c.wornItem);
        ASSERT_EQ(effect.has_value(), c.costume != 0);
        if (!effect) continue;
        EXPECT_EQ(effect->costumeId, c.costume);
        EXPECT_EQ(effect->claimable, c.claimable);
    }
}

TEST_F(LevelInfoTutorialTest, AClaimStartsTheEffectsBuffOrAddsToIt) {
    LifeManager& lives = *LifeManager::Instance();
    // The buff's flag and its time are held as member pointers, so one loop body checks every kind
    // of effect.
    struct Case {
        const char* name;
        int reward, seconds;
        int LifeManager::*flag;
        int LifeManager::*time;
        int before; // seconds already running; -1: off
        int after;
    };
    // Items 17 and 19 both feed the UFO buff. A running buff is extended, so 100 seconds left plus
    // 600 gives 700, and 200 plus 1800 gives 2000; a buff that is off starts with exactly the
    // granted length.
    const Case cases[] = {
        {"UFO, off", 17, 3600, &LifeManager::isUFOBuff, &LifeManager::UFOBuffTime, -1, 3600},
        {"UFO, running", 19, 600, &LifeManager::isUFOBuff, &LifeManager::UFOBuffTime, 100, 700},
        {"turtle", 20, 60, &LifeManager::isTurtleBuff, &LifeManager::TurtleBuffTime, -1, 60},
        {"rocket", 24, 90, &LifeManager::isRocketBuff, &LifeManager::RocketBuffTime, -1, 90},
        {"one move", 22, 30, &LifeManager::isOneMoveBuff, &LifeManager::OneMoveBuffTime, -1, 30},
        {"unlimited lives", 11, 1800, &LifeManager::isFreeLife, &LifeManager::freeFeedTime, 200, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lives.*c.flag = c.before < 0 ? 0 : 1;
        lives.*c.time = c.before < 0 ? 12345 : c.before; // a stale length is dropped by the restart
        EXPECT_TRUE(T::GrantReward({31, c.reward, c.seconds}));
        EXPECT_EQ(lives.*c.flag, 1);
        EXPECT_EQ(lives.*c.time, c.after);
    }
    // The first two rows left the UFO buff on. It is switched off so that the refused grant can be
    // seen to turn nothing on.
    lives.isUFOBuff = 0;
    EXPECT_FALSE(T::GrantReward({34, 99, 60})) << "no timed effect";
    EXPECT_EQ(lives.isUFOBuff, 0);
}

TEST_F(LevelInfoTutorialTest, TimeTexts) {
    struct Case {
        int seconds;
        const char* text;
    };
    // Hours run on past 24, so 90,061 seconds is 25:01:01. From 100 hours, 360,000 seconds, days
    // are split off: 400,000 less four days of 86,400 leaves 54,400 seconds, which is 15:06:40.
    const Case cases[] = {
        {0, "00:00:00"},       {59, "00:00:59"},         {3661, "01:01:01"},       {90'061, "25:01:01"},
        {359'999, "99:59:59"}, {360'000, "4D 04:00:00"}, {400'000, "4D 15:06:40"},
    };
    for (const Case& c : cases) EXPECT_EQ(T::TimeText(c.seconds), c.text) << c.seconds;

    LocalDataManager::Instance();
    // Item 99 has no timed effect and so gives the zero text.
    EXPECT_EQ(T::RunningEffectTime(99), "00:00:00");
    LifeManager& lives = *LifeManager::Instance();
    lives.isUFOBuff = 1;
    lives.UFOBuffTime = 3600;
    lives.InitUFOTick();
    // The length is written again after InitUFOTick, so the comparison starts from 3600 whatever
    // the initialisation did to it.
    lives.UFOBuffTime = 3600;
    EXPECT_EQ(T::RunningEffectTime(17), lives.RefreshUFOTime());
}

TEST_F(LevelInfoTutorialTest, TheClaimEventReportsCardsHistoryAndCostumeChanges) {
    sdk->Init([] {}, [](bool) {});
    LocalDataManager* local = LocalDataManager::Instance();
    NetworkManager& network = *NetworkManager::Instance();
    Data().userInfo.game_level = 44;
    Data().userInfo.pay_count = 0;
    network.gacha_free_since_ago = 6;

    // Nothing before the costume information has arrived.
    FacebookManager::Instance()->SendAppEventCostumeEffect(31);
    EXPECT_TRUE(sdk->events.empty());

    // The worn costume is 31. It and 33 are complete, with 14 of 10 and 8 of 8 cards, while 32 has
    // 5 of 10; this is where the event's value of 2 comes from.
    network.costumeInfo = Costumes({{30, 1, 0}, {31, 14, 1}, {33, 8, 0}, {32, 5, 0}});
    network.history_claim_str = {{"31", "2"}, {"33", "1"}};
    local->SetExCostumeEffect("Duck");
    struct Step {
        int costume;
        std::string changed, everChanged;
    };
    // The first claim finds "Duck" stored, reports the change and stores the new name. The second
    // claim with the same costume then reports "No", while the record that a change once happened
    // stays at "Yes".
    const Step steps[] = {{31, "Yes-Duck", "Yes"}, {31, "No", "Yes"}};
    for (const Step& step : steps) {
        sdk->events.clear();
        FacebookManager::Instance()->SendAppEventCostumeEffect(step.costume);
        ASSERT_EQ(sdk->events.size(), 1u);
        const auto& event = sdk->events.back();
        EXPECT_EQ(event.name, "COSTUME_EFFECT_CLAIM_M");
        EXPECT_EQ(event.valueToSum, 2.0f) << "two complete costumes";
        const auto text = [&event](const char* key) {
            const platform::EventValue* value = event.parameters.Find(key);
            return value ? std::get<std::string>(*value) : std::string("<none>");
        };
        // The default costume 30 is left out, the order is that of the owned list, and the cards
        // are capped at the number needed: 14 held shows as 10.
        EXPECT_EQ(text("PLAYER_HOW_MANY_CARD"), "31:10 / 33:8 / 32:5 / ");
        EXPECT_EQ(text("EFFECT_CLAIM_RECORD"), "31:2/33:1/");
        EXPECT_EQ(text("WHICH_COSTUME"), "Alice");
        EXPECT_EQ(text("DID_PLAYER_EVER_PAY"), "NO");
        EXPECT_EQ(text("DID_PLAYER_CHANGE_COSTUME"), step.changed);
        EXPECT_EQ(text("DID_PLAYER_EVER_CHANGE_COSTUME"), step.everChanged);
        EXPECT_EQ(std::get<int>(*event.parameters.Find("DAYS_SINCE_FIRST_GACHA")), 6);
        EXPECT_EQ(std::get<int>(*event.parameters.Find("PLAYER_LEVEL_HIGHEST_PLAYABLE")), 44);
    }
    EXPECT_EQ(local->GetExCostumeEffect(), "Alice");

    // One complete costume and never a change: a change was not possible.
    ResetSingletonsForTest();
    // The reset dropped the data container along with the costume information, so both are set up
    // again; the recording sdk is a member of the fixture and stays.
    GameDataManager::Instance()->gameDataContainer.emplace();
    NetworkManager::Instance()->costumeInfo = Costumes({{31, 10, 1}});
    LocalDataManager::Instance()->SetExCostumeEffect("");
    sdk->events.clear();
    FacebookManager::Instance()->SendAppEventCostumeEffect(31);
    ASSERT_EQ(sdk->events.size(), 1u);
    EXPECT_EQ(std::get<std::string>(*sdk->events.back().parameters.Find("DID_PLAYER_EVER_CHANGE_COSTUME")),
              "Not Possible");
}

// ---- in the popup ----

class LevelInfoTutorialPopupTest : public LevelInfoTutorialTest {
protected:
    // The owned items, their unlocked rows and the maximum level are in place before the lobby is
    // loaded, so the popup finds them. The popup queue is reset after the load, which keeps
    // anything the lobby queued out of the tests.
    void SetUp() override {
        LevelInfoTutorialTest::SetUp();
        InitialLaunchFunnelManager::ResetForTest();
        // Each entry is an item id and the number owned. The turtle, item 7, stands at index 2,
        // which a later check relies on.
        Data().userInfo.myItemList = {{8, 2}, {6, 2}, {7, 2}};
        for (const int iid : {8, 6, 7}) {
            ItemList_Json row;
            row.iid = iid;
            row.item_type = 1;
            row.unlock_level = 1;
            Data().itemList.push_back(row);
        }
        G::GameMaxLevel = 60;
        h.LoadScene(Lobby::kSceneName, &LobbyScene::Build);
        // The play scene is registered with an empty builder, so a play press that gets that far
        // starts no level.
        engine::SceneManager::RegisterScene(std::string(GamePlayScene::kSceneName), [](engine::Scene&) {});
        D::ResetForTest();
        FacebookManager::Instance()->isFirstAppEvent = true;
    }
    void TearDown() override {
        InitialLaunchFunnelManager::ResetForTest();
        D::ResetForTest();
        LevelInfoTutorialTest::TearDown();
    }
    static LevelInfoPopup& Popup() { return *LevelInfoPopup::Instance(); }
    static UILevelInfo& View() { return *Popup().uiLevelInfo; }
    // Opens the popup directly, past the queue, and lets the opening animation end, because
    // presses during it are ignored.
    void Open(int level) {
        G::NowPlayLevel = level;
        Popup().ShowPopup(level);
        h.RunSeconds(1.0);
    }
};

TEST_F(LevelInfoTutorialPopupTest, TheTurtleLessonGrantsTheTurtleFreeEvenUnderItsBuff) {
    Data().tutorialList = {Row(2, 9, 7, "Tuto_Turtle")};
    LifeManager& lives = *LifeManager::Instance();
    // An hour of turtle buff is running, which would normally choose the turtle on opening. The
    // lesson must come first and leave the choice to the player's press.
    lives.isTurtleBuff = 1;
    lives.TurtleBuffTime = 3600;
    lives.InitTurtleTick();
    lives.TurtleBuffTime = 3600;
    Open(9);
    ASSERT_TRUE(Popup().IsTurtleTutorial());
    UILevelInfoBooster& turtle = *View().uiBoosterTurtle;
    EXPECT_TRUE(View().IsActiveTutorial());
    EXPECT_TRUE(turtle.goFree->activeSelf());
    EXPECT_FALSE(turtle.IsChecked()) << "the buff does not choose it during the lesson";
    EXPECT_FALSE(G::useTurtles);
    EXPECT_EQ(View().rtArrow->transform().rectData().anchoredPosition, (engine::Vector2{-7.f, 0.f}));
    EXPECT_EQ(InitialLaunchFunnelManager::listSentAppEventHash.count("12-0. Level 9 : Tutorial_Start Booster TNT"), 1u);
    // The slot is moved to the end of its siblings, since later siblings are drawn over earlier
    // ones.
    EXPECT_EQ(turtle.Pivot()->transform().GetSiblingIndex(), turtle.Pivot()->parent()->childCount() - 1)
        << "drawn last among the slots";

    // The first press chooses the turtle and ends the overlay. The second one, which would
    // normally take the choice back, has to leave it in place.
    Popup().AddTurtleButton();
    EXPECT_TRUE(G::useTurtles);
    EXPECT_TRUE(turtle.IsChecked());
    EXPECT_FALSE(View().IsActiveTutorial());
    Popup().AddTurtleButton();
    EXPECT_TRUE(G::useTurtles) << "the lesson's booster cannot be unchosen";

    // At play the loading popup takes no turtle.
    lives.isTurtleBuff = 0;
    EXPECT_EQ(LoadingPopup::TakeStartBoosters(), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(Data().userInfo.myItemList[2].item_cnt, 2);
}

TEST_F(LevelInfoTutorialPopupTest, NoLessonOffTheFrontierAndThePlayButtonLessonRaisesTheFrame) {
    // There is a row for level 8 as well, but the level reached is 9. Opening 8 therefore teaches
    // nothing, and opening 9 teaches the play button, item 0.
    Data().tutorialList = {Row(2, 8, 6), Row(2, 9, 0, "Tuto_Play")};
    Open(8);
    EXPECT_FALSE(Popup().isTuto);
    EXPECT_FALSE(View().IsActiveTutorial());
    Popup().Close();
    h.RunSeconds(1.0);
    Open(9);
    EXPECT_TRUE(Popup().IsPlayButtonTutorial());
    // The frame is moved under the tutorial object, so the play button is drawn with the overlay
    // and not beneath it.
    EXPECT_EQ(View().defaultButtonFrame->parent(), View().goTutorial.get()) << "the play button above the overlay";
    EXPECT_EQ(View().rtArrow->transform().rectData().anchoredPosition, (engine::Vector2{-166.f, -225.f}));
    EXPECT_EQ(Popup().currentTuto.text_key, "Tuto_Play");
}

TEST_F(LevelInfoTutorialPopupTest, AClaimedUFOEffectStartsTheBuffAndTheRefillShowsItFree) {
    NetworkManager& network = *NetworkManager::Instance();
    // Costume 31 is worn, has its 10 cards and no charge is running, so the popup offers the
    // claim.
    network.costumeInfo = Costumes({{31, 10, 1}});
    Open(9);
    ASSERT_TRUE(Popup().CostumeItemShowObjec->activeSelf());
    EXPECT_TRUE(Popup().CostumeClaimObject->activeSelf());
    EXPECT_EQ(Popup().nowCostumeId, 31);

    Popup().ClickCostumeClaimButton();
    EXPECT_TRUE(Popup().isClickItemClaim);
    // The click merely marks the claim as under way. The grant comes with the server's answer,
    // passed in here directly as costume, item and seconds.
    Popup().CompleteClaimItem({31, 17, 3600});
    LifeManager& lives = *LifeManager::Instance();
    EXPECT_EQ(lives.isUFOBuff, 1);
    EXPECT_EQ(lives.UFOBuffTime, 3600);
    // The item is stored so that, once the charge starts, the popup can tell that the running
    // effect belongs to this costume.
    EXPECT_EQ(LocalDataManager::Instance()->GetCostumeWearItem(), 17);
    EXPECT_FALSE(Popup().CostumeClaimObject->activeSelf());
    EXPECT_TRUE(View().uiBoosterUFO->IsChecked()) << "the refill chooses the buff's booster";
    EXPECT_TRUE(G::useUFO);
    // The countdown is switched on by the per-frame update, so a frame has to pass before it can
    // be seen.
    h.StepFrame();
    EXPECT_TRUE(View().UFOBuff()->activeSelf()) << "with its countdown";

    // While the charge runs the time of the running effect shows.
    network.costumeInfo->chargeRemainTime = 600;
    h.StepFrame();
    EXPECT_EQ(Popup().CostumeButtonTimeText->text, lives.RefreshUFOTime());

    // A refused claim: the notice first, then the popup again.
    Popup().FailedClaimItem(-1);
    h.RunSeconds(1.0);
    EXPECT_TRUE(D::IsContain(D::POPUP_LEVELINFO));
}

} // namespace
