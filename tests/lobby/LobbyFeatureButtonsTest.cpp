// The lobby's feature buttons: the quest lock, the gacha press over its tutorial, the closet,
// the event-sale countdown, the fan page and its address setting, the cross-promotion guard and
// the gift-card challenge's goals.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/Singleton.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/records/QuestRecords.h"
#include "economy/LifeManager.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/KeyValueStore.h"
#include "engine/Settings.h"
#include "engine/UIControls.h"
#include "events/UIEventSaleBtn.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "lobby/StageManager.h"
#include "progression/GachaPopup.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"
#include "support/EngineHarness.h"
#include "title/ForceUpdatePopup.h"
#include "support/ScriptedNetworkReachability.h"
#include "support/ScriptedSocialNetwork.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;

class LobbyFeatureButtonsTest : public ::testing::Test {
protected:
    // The level and user id are written after the new container is in place. The launcher records
    // each address instead of opening it and reports success, as a browser that opened would.
    void SetUp() override {
        Reset();
        G::GameMaxLevel = 60;
        GameDataManager::Instance()->gameDataContainer = UserGameDataContainer{};
        User().game_level = 40;
        User().hv_uid = "u-1";
        engine::Application::SetUrlLauncher([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    // The launcher holds a pointer to this fixture, so it is taken out before the fixture goes
    // away.
    void TearDown() override {
        engine::Application::SetUrlLauncher(nullptr);
        Reset();
    }
    // Runs before and after a test. The social manager's statics and the engine settings have
    // resets of their own, so clearing the singletons is not relied on for them.
    static void Reset() {
        ResetSingletonsForTest();
        G::ResetForTest();
        D::ResetForTest();
        FacebookManager::ResetStaticsForTest();
        engine::Settings::ResetForTest();
    }

    static UserInfo_Jons& User() { return *NetworkManager::Instance()->userInfo(); }

    // The lobby scene through its start, with the social SDK up so that events are seen.
    Lobby& SceneLobby() {
        // The manager is created and given a frame before the lobby loads, so that it is there
        // when the lobby starts.
        FacebookManager::Instance();
        h.StepFrame();
        engine::Prefs::SetInt("EverShowShareIntroPopup", 1);   // the share intro was shown on an earlier run
        h.LoadScene(Lobby::kSceneName, &LobbyScene::Build);
        Lobby* lobby = Lobby::Existing();
        // A fatal assertion cannot be used in a function that returns a value, hence EXPECT here.
        EXPECT_NE(lobby, nullptr);
        // Drops what the lobby's start sent, so a test counts from its own first action.
        sdk->events.clear();
        return *lobby;
    }

    static bool Shown(const engine::Ref<engine::GameObject>& object) { return object && object->activeSelf(); }
    // An absent object, or one without a button component, counts as not pressable.
    static bool Pressable(const engine::Ref<engine::GameObject>& object) {
        const engine::Button* button = object ? object->GetComponent<engine::Button>() : nullptr;
        return button && button->interactable;
    }
    int Events(std::string_view name) const {
        int n = 0;
        for (const auto& event : sdk->events) n += event.name == name ? 1 : 0;
        return n;
    }

    testing_support::EngineHarness h;
    testing_support::ScopedNetworkReachability reachability;
    testing_support::ScopedSocialNetwork sdk;
    std::vector<std::string> opened;
};

// The rows share one lobby and run in order. The loop resets the popup state and the events
// between them but not the player, the flags or the buttons, so a row has to set whatever else it
// depends on.
TEST_F(LobbyFeatureButtonsTest, FeatureButtonsAsOneTable) {
    Lobby& lobby = SceneLobby();
    engine::Settings::Set(Lobby::kFanPageUrlSetting, "https://social.example.com/dorvane");

    struct Case {
        const char* name;
        // May be empty, as in the quest rows, which do their work inside the check.
        std::function<void()> act;
        std::function<void()> check;
    };
    // Makes the check for one quest row. The three arguments are captured by value because the
    // returned function outlives this call. A level just cleared counts as one more: 6 after a
    // clear is treated as 7 and unlocked, 6 without a clear stays locked.
    const auto quest = [&](int level, bool clear, bool unlocked) {
        return [&, level, clear, unlocked] {
            User().game_level = level;
            G::isClearLevel = clear;
            G::isShowBunnyQuest = false;
            EXPECT_EQ(lobby.IsQuestActive(), unlocked);
            // Fed with the lobby's own answer, so the button's look is tested together with the
            // rule that drives it.
            lobby.SetQuestButton(lobby.IsQuestActive());
            EXPECT_TRUE(Shown(lobby.questButton));
            EXPECT_EQ(Pressable(lobby.questButton), unlocked);
            EXPECT_EQ(Shown(lobby.questUnlockLVObject), !unlocked);
            EXPECT_EQ(Shown(lobby.questTextObject), unlocked);
            if (!unlocked) {
                // The badge names the option's level, not the fixed unlock level.
                EXPECT_EQ(lobby.questUnlockText->text, "Level 7");
                EXPECT_FALSE(Shown(lobby.questButtonAni));
            }
        };
    };
    const std::vector<Case> cases = {
        {"quest: level 6 after a clear is unlocked", {}, quest(6, true, true)},
        {"quest: level 6 without a clear is locked", {}, quest(6, false, false)},
        {"quest: level 7 is unlocked", {}, quest(7, false, true)},
        {"gacha over its tutorial overlay: 71 next frame, whatever else is queued",
         [&] {
             // Two popups are queued ahead, so the gacha can be next in line only if the press
             // puts it at the front.
             D::Add(36);
             D::Add(D::POPUP_LOBBYOPTION);
             lobby.SetActiveGachaTutorial(true);
             ASSERT_EQ(D::POPUP_STATE(), D::POPUP_GACHA_TUTORIAL);
             // The press ends the overlay's state, leaving 0, and with nothing on screen the very
             // next frame may hand the gacha out.
             lobby.ClickGachButton();
             EXPECT_EQ(D::POPUP_STATE(), 0);
             EXPECT_EQ(D::PeekPopup(), D::POPUP_GACHA);
             h.StepFrame();
         },
         [&] {
             EXPECT_FALSE(D::IsContain(D::POPUP_GACHA)) << "handed out first";
             EXPECT_EQ(D::listPopup, (std::vector<int>{36, D::POPUP_LOBBYOPTION})) << "the others wait";
             lobby.SetActiveGachaTutorial(false);
             // The gacha opened into its tutorial's info panel: both step aside for the cases
             // after this one.
             D::ResetForTest();
             // Time is run before and after the closing, and the assertion makes sure that the
             // gacha is gone; an open popup would disturb the rows that follow.
             h.RunSeconds(1.0);
             GachaPopup::Instance()->CloseInfo();
             GachaPopup::Instance()->Close();
             h.RunSeconds(1.0);
             ASSERT_FALSE(GachaPopup::Instance()->IsOpen());
         }},
        {"gacha without the overlay: queued behind the rest, the start-up mark cleared",
         [&] {
             D::POPUP_STATE(22); // something on screen holds the pump
             D::Add(D::POPUP_REVIEW);
             G::isFirstSessionShowGachaPopup = true;
             lobby.ClickGachButton();
         },
         [&] {
             EXPECT_FALSE(G::isFirstSessionShowGachaPopup);
             EXPECT_EQ(D::listPopup, (std::vector<int>{D::POPUP_REVIEW, D::POPUP_GACHA}));
         }},
        {"closet queues 72", [&] { D::POPUP_STATE(22); lobby.ClickCostumeButton(); },
         [&] { EXPECT_EQ(D::listPopup, (std::vector<int>{D::POPUP_COSTUME})); }},
        {"closet's new mark follows the new-costume flag",
         [&] {
             // Both directions are tried, since a mark that could be switched on but not off would
             // pass with one.
             G::isNewCloseGet = true;
             lobby.CheckClosetStatus();
         },
         [&] {
             ASSERT_TRUE(lobby.costumeNewMark);
             EXPECT_TRUE(lobby.costumeNewMark->activeSelf());
             G::isNewCloseGet = false;
             lobby.CheckClosetStatus();
             EXPECT_FALSE(lobby.costumeNewMark->activeSelf());
         }},
        {"event sale: the time left is shown, and 0 s left hides the button",
         [&] {
             lobby.uiSaleBtn->SetActive(true);
             // 90061 s is one day (86400) plus 3661 s, which is 1 hour, 1 minute and 1 second: "1D
             // 01:01:01".
             lobby.OnEventSaleRemainTimeChange(90061);
         },
         [&] {
             EXPECT_TRUE(lobby.uiSaleBtn->IsShown());
             EXPECT_EQ(lobby.uiSaleBtn->txtRemainTime->text, "1D 01:01:01");
             lobby.OnEventSaleRemainTimeChange(0);
             EXPECT_FALSE(lobby.uiSaleBtn->IsShown());
         }},
        {"event sale: -1 hides the button", [&] { lobby.OnEventSaleRemainTimeChange(-1); },
         [&] { EXPECT_FALSE(lobby.uiSaleBtn->IsShown()); }},
        {"fan page: opened once, then hidden for good",
         [&] {
             // The quest rows left the player at level 7, so the level is raised again for the fan
             // page.
             User().game_level = 40;
             lobby.CheckFanPage();
             ASSERT_TRUE(Shown(lobby.fanPageButton));
             // Pressed through the scene's button rather than by calling the handler, so the
             // wiring between the two is covered as well.
             ASSERT_TRUE(h.PressButton("LobbyCanvas/FanPageButton"));
         },
         [&] {
             EXPECT_EQ(opened, (std::vector<std::string>{"https://social.example.com/dorvane"}));
             EXPECT_FALSE(Shown(lobby.fanPageButton));
             EXPECT_EQ(LocalDataManager::Instance()->GetFanPageClickInfo(), 1);
             // Showing the button and pressing it send an event of the same name, so the count of
             // 2 stands for one of each.
             EXPECT_EQ(Events("LIKE_BUTTON_CLICK_M"), 2) << "shown, then pressed";
             lobby.CheckFanPage(); // the next lobby start
             EXPECT_FALSE(Shown(lobby.fanPageButton));
             EXPECT_EQ(opened.size(), 1u);
         }},
        {"cross promotion refused while the map walks",
         [&] {
             // Raised by hand and lowered again in the same step, because the loop does not reset
             // it and the later promotion rows need the map at rest.
             StageManager::Existing()->isPicMove = true;
             lobby.ClickCrossPromotion();
             StageManager::Existing()->isPicMove = false;
         },
         [&] { EXPECT_TRUE(D::IsEmpty()); }},
        {"cross promotion refused while a popup shows",
         [&] {
             // The number only has to be something other than 0, which stands for no popup. The
             // loop's reset clears it before the last row, where the same press does queue the
             // popup.
             D::POPUP_STATE(22);
             lobby.ClickCrossPromotion();
         },
         [&] { EXPECT_TRUE(D::IsEmpty()); }},
        {"cross promotion with nothing moving or showing queues 42", [&] { lobby.ClickCrossPromotion(); },
         [&] { EXPECT_EQ(D::listPopup, (std::vector<int>{D::POPUP_CROSSPROMOTION})); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the queue and the popup on show, so that a row can compare the whole list with
        // what it queued itself.
        D::ResetForTest();
        sdk->events.clear();
        if (c.act) c.act();
        c.check();
    }
}

TEST_F(LobbyFeatureButtonsTest, TheSaleTimerHidesAndTheQuestMarkShowsWhenTheirCountdownsEnd) {
    UserGameDataContainer& data = *GameDataManager::Instance()->gameDataContainer;
    // The two countdowns and the finished quest (3 of 3) are put in place before the lobby loads,
    // so its start already sees them.
    data.coinSaleInfo.remain_time = 2;
    QuestBasicInfo_Json board;
    board.newQuestRemainTime = 2;
    data.questBasicInfo = board;
    QuestInfo_Json done;
    done.qid = "q-1";
    done.q_goal_num = 3;
    done.process_value = 3;
    data.questProcessList = std::vector<QuestInfo_Json>{done};
    Lobby& lobby = SceneLobby();
    LifeManager::Instance()->StartLifeManager(); // the app clock, as the title starts it
    lobby.CheckCoinSaleForLobby();
    lobby.SetQuestButton(lobby.IsQuestActive());
    // Hidden by hand: the mark seen at the end must then come from the quest countdown and not
    // from setting up the button.
    lobby.questButtonAni->SetActive(false);
    ASSERT_TRUE(Shown(lobby.SaleTimeObj));

    // Twice the 2 s of the countdowns, which leaves room for the clock's ticks to fall late.
    h.RunSeconds(4.0);
    EXPECT_LE(data.coinSaleInfo.remain_time, 0);
    EXPECT_FALSE(Shown(lobby.SaleTimeObj)) << "the sale ended: its timer goes";
    EXPECT_TRUE(Shown(lobby.questButtonAni)) << "new quests are due: the button's mark shows";
}

TEST_F(LobbyFeatureButtonsTest, TheVersionUpdatePopupShowsInTheLobbyAndOnlyAChoiceCloses) {
    Lobby& lobby = SceneLobby();
    // With 0 the update is optional and the popup has a close button; with 1 it is forced and has
    // none. The forced round comes last because its popup stays open until the test ends.
    for (const int force : {0, 1}) {
        SCOPED_TRACE(force);
        NetworkManager::Instance()->forceUpdate = ForceUpdate{99, force, "Update title", "Update text", ""};
        D::Add(D::POPUP_FORCEUPDATE);
        // Gives the lobby time to take the popup from the queue and open it.
        h.RunSeconds(1.0);
        ForceUpdatePopup* popup = ForceUpdatePopup::Instance();
        ASSERT_NE(popup, nullptr);
        ASSERT_EQ(D::POPUP_STATE(), D::POPUP_FORCEUPDATE);
        EXPECT_TRUE(popup->IsOpen());
        EXPECT_EQ(popup->titleText->text, "Update title");
        EXPECT_TRUE(Shown(lobby.PopupBlocker));
        EXPECT_EQ(popup->CloseObject->activeSelf(), force == 0);
        if (force == 0) {
            popup->Close();
            h.RunSeconds(1.0);
            EXPECT_FALSE(popup->IsOpen());
            // Closing has to free the popup state and lower the blocker too, or the lobby would
            // stay covered and the next popup would not come.
            EXPECT_EQ(D::POPUP_STATE(), 0);
            EXPECT_FALSE(Shown(lobby.PopupBlocker));
        }
    }
}

TEST_F(LobbyFeatureButtonsTest, TheFanPageButtonNeedsAnHttpsAddress) {
    struct Case {
        const char* setting;
        bool shown;
    };
    // An empty address, plain http and another scheme all keep the button hidden; https alone
    // shows it.
    const std::vector<Case> cases = {
        {"", false},
        {"http://social.example.com/dorvane", false},
        {"javascript:alert(1)", false},
        {"https://social.example.com/dorvane", true},
    };
    Lobby& lobby = SceneLobby();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        engine::Settings::Set(Lobby::kFanPageUrlSetting, c.setting);
        lobby.CheckFanPage();
        EXPECT_EQ(Shown(lobby.fanPageButton), c.shown);
        // Even a press that reaches the handler opens nothing but an https page.
        lobby.OnClickFanPageButton();
        EXPECT_EQ(opened.size(), c.shown ? 1u : 0u);
        opened.clear();
        // The press on the https row marks the page as visited, which hides the button by itself.
        // With the mark removed, the checks after the loop cannot pass for that reason.
        engine::Prefs::DeleteKey("FanPageClickInfo");
    }
    // Below the option's level, offline or already visited: hidden whatever the address.
    engine::Settings::Set(Lobby::kFanPageUrlSetting, "https://social.example.com/dorvane");
    // One level below the limit, then exactly on it but offline, so that a single condition fails
    // at a time.
    User().game_level = G::fanPageButtonLevel - 1;
    lobby.CheckFanPage();
    EXPECT_FALSE(Shown(lobby.fanPageButton));
    User().game_level = G::fanPageButtonLevel;
    reachability->SetOnline(false);
    lobby.CheckFanPage();
    EXPECT_FALSE(Shown(lobby.fanPageButton));
}

TEST_F(LobbyFeatureButtonsTest, TheGiftCardChallengeClaimsOneGoalWithTheClearBonus) {
    struct Case {
        const char* name;
        int level;
        bool clear;
        int newMember;
        int rewarded30;
        int tboxLevel;
        int claimed; // -1: none
    };
    // Goals are numbered from 0. Level 50 right after a clear counts as 51 and claims goal 0,
    // while plain 50 claims nothing. With goal 0 already rewarded, 151 claims goal 1. The last
    // player is also at 151 but not a new member, so the level goals are out and the treasure
    // level of 6 claims goal 2.
    const std::vector<Case> cases = {
        {"level 50 right after a clear: L = 51", 50, true, 1, 0, 0, 0},
        {"level 50 without a clear: nothing", 50, false, 1, 0, 0, -1},
        {"the first goal rewarded: the second at 151", 151, false, 1, 1, 0, 1},
        {"not a new member: only the treasure goal", 151, false, 0, 0, 6, 2},
    };
    Lobby& lobby = SceneLobby();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Debug::ClearCapturedLines();
        G::NeedToRewardPopup = false;
        // A new record for each row, so its initalized flag is down again. The reference below
        // names the same static object and sees the values the lobby reads.
        G::awsChallengeInfo = AWSChallengeInfo{};
        AWSChallengeInfo& info = G::awsChallengeInfo;
        info.remain_time.SetValue(3600);
        info.is_new_member = c.newMember;
        info.is_reward_level30.SetValue(c.rewarded30);
        User().game_level = c.level;
        User().game_level_tbox = c.tboxLevel;
        G::isClearLevel = c.clear;
        lobby.CheckAWSChallenge();
        EXPECT_FALSE(G::NeedToRewardPopup) << "waits for the server's record";
        // The waiting check runs inside this call: no frame is stepped before the result is read.
        // The fields must therefore be filled in before the flag goes up.
        info.initalized.SetValue(true);
        EXPECT_EQ(G::NeedToRewardPopup, c.claimed >= 0);
        if (c.claimed >= 0) {
            // The popup flag says only that something was claimed; the log line tells which goal
            // it was.
            EXPECT_TRUE(engine::Debug::HasLine("[Lobby] gift-card reward " + std::to_string(c.claimed)));
        }
    }
}

TEST_F(LobbyFeatureButtonsTest, TheChallengeButtonFollowsItsCountdownUntilTheFirstNegative) {
    Lobby& lobby = SceneLobby();
    G::awsChallengeInfo = AWSChallengeInfo{};
    G::awsChallengeReamin = AWSChallengeRemainInfo{};
    // 90 s is one minute and a half, the "00:01:30" expected below.
    G::awsChallengeInfo.remain_time.SetValue(90);
    lobby.AwsChallengeOnStart();
    EXPECT_FALSE(Shown(lobby.challengeButton));
    G::awsChallengeInfo.initalized.SetValue(true);
    EXPECT_FALSE(Shown(lobby.challengeButton)) << "both records first";
    // The second of the two records completes the pair, and within this call the button appears
    // and the info popup is queued.
    G::awsChallengeReamin.initalized.SetValue(true);
    EXPECT_TRUE(Shown(lobby.challengeButton));
    EXPECT_EQ(D::listPopup, (std::vector<int>{D::POPUP_AWS_CHALLENGE_INFO}));
    EXPECT_EQ(lobby.txtChallengeReaminTime->text, "00:01:30");
    // Zero still updates the text; it is the -1 after it that must take the button away.
    G::awsChallengeInfo.remain_time.SetValue(0);
    EXPECT_EQ(lobby.txtChallengeReaminTime->text, "00:00:00");
    G::awsChallengeInfo.remain_time.SetValue(-1);
    EXPECT_FALSE(Shown(lobby.challengeButton));

    // Its press queues the progress popup once.
    D::ResetForTest();
    lobby.OnAWSChallengeClick();
    lobby.OnAWSChallengeClick();
    EXPECT_EQ(D::listPopup, (std::vector<int>{D::POPUP_AWS_CHALLENGE_PROGRESS}));
}

TEST_F(LobbyFeatureButtonsTest, TheIconAndGachaEventsCarryTheirKeys) {
    // The social SDK is brought up directly, with empty callbacks, since this test loads no lobby.
    sdk->Init([] {}, [](bool) {});
    FacebookManager& social = *FacebookManager::Instance();
    social.SendAppEventLeagueIconClick();
    social.SendAppEventQuestIconClick();
    ASSERT_EQ(sdk->events.size(), 2u);
    EXPECT_EQ(sdk->events[0].name, "LEAGUE_ICON_CLICKED_M");
    EXPECT_EQ(sdk->events[1].name, "QUEST_ICON_CLICKED_M");
    // Both icon events must carry the same eight keys and add nothing to a sum. The keys are
    // checked for presence, not for their values.
    for (const auto& event : sdk->events) {
        EXPECT_EQ(event.valueToSum, 0.0f);
        for (const char* key : {"PLAYER_UID", "PLAYER_VIP_TIER", "PLAYER_LOGGED_IN_AS", "PLATFORM",
                                "PLAYER_WHICH_LEAGUE", "PLAYER_LEVEL_HIGHEST_PLAYABLE",
                                "PLAYER_STAGE_HIGHEST_PLAYABLE", "PLAYER_DAYS_SINCE_INSTALL"})
            EXPECT_TRUE(event.parameters.Contains(key)) << event.name << " " << key;
    }

    // The gacha popup's steps need the costume information first.
    sdk->events.clear();
    // Sent before there is any costume information, so it must be dropped; the same call further
    // down goes through.
    social.SendAppEventGachaPopup("0. Popup Opened", 1, true);
    EXPECT_TRUE(sdk->events.empty());
    CostumeInfo info;
    CostuemSpec spec;
    // Costume 31 needs 10 cards and the player has 4 of them, which the event reports as "31:4 /
    // ", the id and the cards held.
    spec.iid = 31;
    spec.require_card = 10;
    spec.reward_1 = 17;
    spec.reward_1_num = 3600;
    info.specCostume = {spec};
    info.myCostumeList = {{31, 4, 0}};
    NetworkManager::Instance()->costumeInfo = info;
    social.SendAppEventGachaPopup("0. Popup Opened", 1, true);
    ASSERT_EQ(sdk->events.size(), 1u);
    const auto& event = sdk->events.back();
    EXPECT_EQ(event.name, "GACHA_POPUP_M");
    EXPECT_EQ(event.valueToSum, 1.0f);
    // std::get throws if the parameter holds another type, so these lines check the type along
    // with the value.
    EXPECT_EQ(std::get<std::string>(*event.parameters.Find("STEP")), "0. Popup Opened");
    EXPECT_EQ(std::get<std::string>(*event.parameters.Find("PLAYER_HOW_MANY_CARD")), "31:4 / ");
    EXPECT_EQ(std::get<bool>(*event.parameters.Find("IS_FREE_GACHA_ON")), true);
    // The level that SetUp gave the player.
    EXPECT_EQ(std::get<int>(*event.parameters.Find("PLAYER_LEVEL_HIGHEST_PLAYABLE")), 40);
}

} // namespace
