// The quest board's reward side on the manual clock against the game-server double: the
// double-reward offer (popup state 64) over the scripted ads SDK, the claim's reward sequence
// in the lobby, and the extra box's claim, reveal and collect.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/LocalDataManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "core/popup/PopupSceneRegistry.h"
#include "economy/AdManager.h"
#include "economy/GoodsEarnManager.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "progression/QuestPopup.h"
#include "core/ui/ImageManager.h"
#include "engine/Canvas.h"
#include "engine/Renderers.h"
#include "progression/QeustMoreRewardPopup.h"
#include "server/ServerTestFixture.h"
#include "social/FacebookManager.h"
#include "support/ScriptedAdSdk.h"
#include "support/ScriptedSocialNetwork.h"

namespace {

using D = POPUP_DEFINE;
using engine::GameObject;
using testing_support::GameServerDouble;
using testing_support::ScriptedAdSdk;

// Full hierarchy paths for PressButton. They start at the Canvas that the fixture's scene builds,
// so renaming an object there breaks the presses.
constexpr const char* kWatch64 = "Canvas/Popups/QeustMoreRewardPopup/Switch/Main/MainBG/WatchButton";
constexpr const char* kClose64 = "Canvas/Popups/QeustMoreRewardPopup/Switch/Main/MainBG/CloseButton";

// Progress equals the goal, 5 of 5, so the quest is ready to claim. Reward kind 1 is medals.
QuestInfo_Json MedalQuest(const std::string& qid, int medals) {
    QuestInfo_Json quest;
    quest.qid = qid;
    quest.q_goal = 2;
    quest.q_goal_num = 5;
    quest.process_value = 5;
    quest.q_reward_1 = 1;
    quest.q_reward_1_num = medals;
    quest.q_type = 4;
    return quest;
}

// A player at level 40 with an account in a lobby-like scene with a popup root, a loaded
// rewarded video and one double-reward offer left.
class QuestRewardTest : public server_tests::ServerTest {
protected:
    // The order matters: shared state is reset first, then account and local record are given the
    // same level and medals, then the scene supplies a popup root, and the ad is loaded last.
    void SetUp() override {
        ServerTest::SetUp();
        network->retry = 0;
        // Popup state and ad manager are shared by all tests in the process, so both are reset
        // here and again in TearDown.
        D::ResetForTest();
        AdManager::ResetForTest();
        id = server.CreateAccount();
        server.EditAccount(id, [](GameServerDouble::Account& a) {
            a.game_level = 40;
            a.league_honor_point = 100;
        });
        LocalDataManager::Instance()->SetHVUID(id);
        UserGameDataContainer record;
        record.userInfo.hv_uid = id;
        record.userInfo.game_level = 40;
        record.userInfo.league_honor_point = 100;
        // One offer left is enough for a single doubled claim. Tests read this count to see
        // whether an offer was used (0) or kept (1).
        record.ad_honor_double_available_cnt = 1;
        GameDataManager::Instance()->gameDataContainer = std::move(record);
        social->Init([] {}, [](bool) {});
        sdk->answerAtOnce = true;
        // The popup root below is registered under this same scene id, so the two have to match.
        GameGlobalData::CURRENT_SCENE = GameGlobalData::LOBBY_SCENE;
        h.LoadScene("QuestScene", [](engine::Scene&) {
            GameObject* canvas = GameObject::CreateUI("Canvas");
            canvas->AddComponent<engine::Canvas>();
            GameObject* blocker = GameObject::CreateUI("PopupBlocker", canvas);
            blocker->AddComponent<engine::Image>();
            blocker->SetActive(false);
            GameObject* popups = GameObject::CreateUI("Popups", canvas);
            PopupSceneRegistry::Register(GameGlobalData::LOBBY_SCENE, popups, blocker);
        });
        ads = AdManager::Instance();
        ads->InitAdMediation();
        // Waiting for the video here means a test's first press on the watch button is not turned
        // away for lack of an ad.
        ASSERT_TRUE(PumpUntil([this] { return ads->IsAdLoaded(); }));
        // Commands sent during the setup are forgotten, so the counts in a test cover its own
        // actions only.
        server.ClearRecord();
    }
    void TearDown() override {
        D::ResetForTest();
        AdManager::ResetForTest();
        ServerTest::TearDown();
    }

    // Counts ad reports of type 10 with the given act: the tests use 1 for an impression, 2 for a
    // start and 3 for a failure. One envelope can carry several commands, hence the inner loop. A
    // command without action_type reads as 0 and is not counted.
    int Stats(int act) const {
        int n = 0;
        for (const auto& envelope : server.Envelopes())
            for (const auto& command : envelope)
                if (command.cmd == "action_ad" && command.params.value("action_act", 0) == act &&
                    command.params.value("action_type", 0) == 10)
                    ++n;
        return n;
    }
    // Counts analytics events by exact name, as recorded by the scripted social network.
    int Events(std::string_view name) const {
        int n = 0;
        for (const auto& event : social->events) n += event.name == name ? 1 : 0;
        return n;
    }
    // Runs one second past ShowPopup so that the open animation has ended before a test presses
    // anything.
    QeustMoreRewardPopup* OpenOffer(int medals) {
        QeustMoreRewardPopup* popup = QeustMoreRewardPopup::Instance();
        popup->ShowPopup(MedalQuest("m1", medals));
        h.RunSeconds(1.0);
        return popup;
    }

    // As fixture members, both doubles exist before SetUp runs and are destroyed only after
    // TearDown, so they outlast the ad manager's last reset.
    testing_support::ScopedAdSdk sdk;
    testing_support::ScopedSocialNetwork social;
    AdManager* ads = nullptr;
    std::string id;
};

// The first two checks run before any time passes: the popup state changes at once, while the
// blocker waits for the animation.
TEST_F(QuestRewardTest, TheOfferShowsTheRewardAndItsDoubleInState64) {
    QeustMoreRewardPopup* popup = QeustMoreRewardPopup::Instance();
    popup->ShowPopup(MedalQuest("m1", 30));
    EXPECT_EQ(D::GetNowPopupState(), D::POPUP_QUESTREWARDMORE);
    EXPECT_FALSE(popup->BlockerObject->activeSelf()) << "not before the open animation ends";
    h.RunSeconds(1.0);
    EXPECT_EQ(popup->originMedalText->text, "30");
    // Twice the quest's reward: 30 becomes 60.
    EXPECT_EQ(popup->afterMedalText->text, "60");
    EXPECT_TRUE(popup->BlockerObject->activeSelf());
    EXPECT_FALSE(popup->isTween);
    // The report travels to the server, so it is waited for and not read at once.
    ASSERT_TRUE(PumpUntil([&] { return Stats(1) == 1; })) << "one impression";
    // The back key has no close for 64.
    PopupManager::Instance()->ClosePopup(D::GetNowPopupState());
    h.RunSeconds(1.0);
    EXPECT_TRUE(popup->IsOpen());
}

// The popup closes itself once the video is rewarded. isShowR then tells that the claim is to be
// doubled, and the offer count drops from 1 to 0.
TEST_F(QuestRewardTest, ARewardedVideoClosesTheOfferDoubledAndUsesTheLastOffer) {
    QeustMoreRewardPopup* popup = OpenOffer(30);
    ASSERT_TRUE(h.PressButton(kWatch64));
    ASSERT_TRUE(PumpUntil([&] { return !popup->IsOpen(); }));
    EXPECT_TRUE(popup->isShowR);
    EXPECT_FALSE(popup->boostQuestInfo);
    EXPECT_EQ(GameDataManager::GameData()->ad_honor_double_available_cnt, 0);
    // The state goes to the board's even though this test never opened the board.
    EXPECT_EQ(D::GetNowPopupState(), D::POPUP_QUEST) << "the board beneath";
    EXPECT_FALSE(popup->IsWaitingForResult());
    EXPECT_EQ(Events("QUEST_AD_STARTED_M"), 1);
    EXPECT_EQ(Events("QUEST_AD_FINISHED_M"), 1);
    ASSERT_TRUE(PumpUntil([&] { return Stats(2) == 1; })) << "the ad start";
}

// The counterpart of the watched video: isShowR stays false and the offer count stays at 1, so the
// offer can be used on a later quest.
TEST_F(QuestRewardTest, ClosingWithoutTheVideoClaimsPlainAndReturnsToTheBoard) {
    QeustMoreRewardPopup* popup = OpenOffer(30);
    ASSERT_TRUE(h.PressButton(kClose64));
    h.RunSeconds(1.0);
    EXPECT_FALSE(popup->IsOpen());
    EXPECT_FALSE(popup->isShowR);
    EXPECT_EQ(D::GetNowPopupState(), D::POPUP_QUEST);
    EXPECT_EQ(GameDataManager::GameData()->ad_honor_double_available_cnt, 1);
}

// A video without reward leaves the offer open; the watch button ignores taps for 2 s.
TEST_F(QuestRewardTest, AnUnrewardedVideoKeepsTheOfferAndTheButtonLocksForTwoSeconds) {
    // The script goes from started to closed with no reward step between, as when a player leaves
    // the video early.
    sdk->rewardedShow = {ScriptedAdSdk::Step::Opening, ScriptedAdSdk::Step::Started, ScriptedAdSdk::Step::Closed};
    QeustMoreRewardPopup* popup = OpenOffer(30);
    ASSERT_TRUE(h.PressButton(kWatch64));
    h.RunSeconds(0.5);
    EXPECT_TRUE(popup->IsOpen());
    EXPECT_FALSE(popup->isShowR);
    EXPECT_TRUE(popup->isShowAd);
    // The next video must be loaded before the second press. Otherwise a press that shows nothing
    // could be due to the lack of an ad and not to the lock.
    ASSERT_TRUE(PumpUntil([&] { return ads->IsAdLoaded(); }));
    // The result of the press is ignored on purpose; what counts is that the number of shows stays
    // at 1.
    h.PressButton(kWatch64);   // within the 2 s
    EXPECT_EQ(sdk->rewardedShows, 1);
    // With the 0.5 s above this makes at least 2.1 s since the first press, just past the lock.
    h.RunSeconds(1.6);
    EXPECT_FALSE(popup->isShowAd);
    ASSERT_TRUE(h.PressButton(kWatch64));
    EXPECT_EQ(sdk->rewardedShows, 2);
    ASSERT_TRUE(PumpUntil([&] { return Stats(3) == 2; })) << "both reported as failed";
    EXPECT_EQ(GameDataManager::GameData()->ad_honor_double_available_cnt, 1);
}

// A quest in the server's JSON form. The default progress of 5 meets the goal of 5, so a running
// quest needs a lower value. Reward kind 1 is medals and 9 is coins.
engine::Json BoardQuest(const std::string& qid, int rewardKind, int reward, int progress = 5) {
    return {{"qid", qid},           {"q_goal", 2},           {"q_goal_num", 5},          {"process_value", progress},
            {"q_reward_1", rewardKind}, {"q_reward_1_num", reward}, {"q_cancelable", 0}};
}

// The lobby of the same player, 100 medals and 500 coins, third of three in the league, with
// the board's complete quests on the double: medals 15 ("m15") and 45 ("m45"), coins 30
// ("c30"), and a running medal quest ("r"); no extra box, so no rebuild claims it.
class QuestClaimTest : public QuestRewardTest {
protected:
    // Extends the base setup: the account gets coins and a board, the local record is matched to
    // it, and only then is the real lobby loaded, so that its counters start from these amounts.
    void SetUp() override {
        QuestRewardTest::SetUp();
        server.EditAccount(id, [](GameServerDouble::Account& a) {
            a.coin = 500;
            a.questBoard = engine::Json{
                {"questProcessInfo", engine::Json::array({BoardQuest("m15", 1, 15), BoardQuest("m45", 1, 45),
                                                          BoardQuest("c30", 9, 30), BoardQuest("r", 1, 20, 1)})},
                {"questBasicInfo", {{"quest_cancel_able_cnt", 1}}}};
        });
        // Editing the account does not touch the local record, so coins and rank are set here as
        // well.
        UserInfo_Jons& me = *network->userInfo();
        me.coin = 500;
        me.leagueRank = 3;
        network->leagueMemberList = {Member("a", 110, 1), Member("b", 105, 2), Member(id, 100, 3)};
        h.LoadScene(Lobby::kSceneName, &LobbyScene::Build);
        lobby = Lobby::Existing();
        ASSERT_NE(lobby, nullptr);
        // The tests compare counter texts, so the lobby must have drawn its starting amount first.
        ASSERT_TRUE(PumpUntil([&] { return lobby->textHonor->text == "100"; }));
        board = QuestPopup::Instance();
        ASSERT_NE(board, nullptr);
        GiveViews();
        // The reward pictures by index, as the popup's assets would hold them.
        ImageManager::SpriteTable& rewards = ImageManager::Instance()->questRewardImage;
        rewards.clear();
        // Fills indices 0 to 8, each named after its index, so that a test can tell from the
        // sprite name which entry was used.
        for (int i = 0; i <= 8; ++i) rewards.push_back("quest_reward_" + std::to_string(i));
    }

    static UserInfo Member(const std::string& uid, int points, int rank) {
        UserInfo row;
        row.hv_uid = uid;
        row.honor_point = points;
        row.leagueRank = rank;
        return row;
    }
    // The views the sequences switch, where the board's layout has none.
    void GiveViews() {
        // Creates a view only where the board has none, but sets the active state either way, so
        // each test starts from the same picture: the button shown and the animations hidden.
        const auto give = [this](engine::Ref<GameObject>& view, const char* name, bool active) {
            if (!view) view = GameObject::CreateUI(name, board->gameObject());
            view->SetActive(active);
        };
        give(board->Complete3QuestGaugeAnimation, "Complete3QuestGaugeAnimation", false);
        give(board->Complete3QuestClaimAnimation, "Complete3QuestClaimAnimation", false);
        give(board->Complete3QuestButtonObj, "Complete3QuestButtonObj", true);
        give(board->ExtraRewardAni_A, "ExtraRewardAni_A", false);
        give(board->ExtraCaimButtonObj, "ExtraCaimButtonObj", false);
        if (!board->Complete3QuestRewardImage)
            board->Complete3QuestRewardImage = GameObject::CreateUI("RewardImage", board->gameObject())
                                                   ->AddComponent<engine::Image>();
        if (!board->Complete3QuestRewardText)
            board->Complete3QuestRewardText =
                GameObject::CreateUI("RewardText", board->gameObject())->AddComponent<engine::Text>();
    }
    // What the board's claim button does before the reply: the snapshots, then the claim with
    // the reward sequence as its completion. Steps until the reply has run it.
    void Claim(int slot, const std::string& qid, bool coins) {
        // The snapshots must be taken before the request, because the reply overwrites the record.
        // For "m15", honorPoint keeps 100 while the record moves to 115, and the difference of 15
        // is what the sequence shows.
        board->currentIdx = slot;
        board->isCoinReward = coins;
        board->honorPoint = network->userInfo()->league_honor_point;
        board->coinPoint = network->userInfo()->coin;
        board->isTween = true;
        bool replied = false;
        // The callback holds a Ref and checks it, so a board that is gone by the time of the reply
        // is skipped.
        network->ClaimQuestForNetwork(qid, [&replied, b = engine::Ref<QuestPopup>(board)] {
            replied = true;
            if (QuestPopup* live = b.get()) live->showClaimAnimation();
        }, false);
        ASSERT_TRUE(PumpUntil([&] { return replied; }));
    }
    // Counts the whole list of spawned goods, whichever claim they came from.
    std::size_t Flying() const { return GoodsEarnManager::Instance()->listSpawnedGoods.size(); }
    const UserInfo_Jons& me() const { return *network->userInfo(); }

    Lobby* lobby = nullptr;
    QuestPopup* board = nullptr;
};

// The counters keep the old amounts until 1.933 s after the reply; a tenth of the reward flies.
TEST_F(QuestClaimTest, AClaimFliesATenthOfTheRewardAndTheCountersCatchUpAt1933ms) {
    struct Case {
        const char* qid;
        bool coins;
        std::size_t flying;
        // Totals expected after the claim, not the gain from it.
        int medals, coinsAfter;
    };
    // The cases build on each other: 100 + 15 gives 115, then + 45 gives 160, and the coins go
    // from 500 to 530. The flying counts are whole tenths, so 15 gives 1 and 45 gives 4.
    const Case cases[] = {{"m15", false, 1, 115, 500}, {"m45", false, 4, 160, 500}, {"c30", true, 3, 160, 530}};
    int medalsBefore = 100;
    int coinsBefore = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.qid);
        Claim(0, c.qid, c.coins);
        // The record is already new at this point; only the texts on screen lag behind it.
        EXPECT_EQ(me().league_honor_point, c.medals) << "the record holds the server's amounts";
        EXPECT_EQ(me().coin, c.coinsAfter);
        EXPECT_TRUE(board->isTween);
        h.RunSeconds(1.0 / 60);
        EXPECT_EQ(lobby->textHonor->text, std::to_string(medalsBefore)) << "the counters wait for the goods";
        EXPECT_EQ(lobby->textCoin->text, std::to_string(coinsBefore));
        h.RunSeconds(0.12);   // the emission of up to ten goods is over in 0.1 s
        EXPECT_EQ(Flying(), c.flying);
        // Brings the time since the reply to about 1.917 s, just short of 1.933 s, so the old
        // amounts must still show.
        h.RunSeconds(1.9 - 0.12);
        EXPECT_EQ(lobby->textHonor->text, std::to_string(medalsBefore));
        EXPECT_EQ(lobby->textCoin->text, std::to_string(coinsBefore));
        // Now at about 1.987 s, just past the moment when the counters change.
        h.RunSeconds(0.07);
        EXPECT_EQ(me().league_honor_point, c.medals);
        EXPECT_EQ(me().coin, c.coinsAfter);
        EXPECT_EQ(lobby->textHonor->text, std::to_string(c.medals));
        EXPECT_EQ(lobby->textCoin->text, std::to_string(c.coinsAfter));
        EXPECT_FALSE(board->isTween);
        medalsBefore = c.medals;
        coinsBefore = c.coinsAfter;
        // Gives the goods time to finish. Any left over would be counted by the next case's
        // Flying() check.
        h.RunSeconds(2.0);
    }
    EXPECT_FLOAT_EQ(GoodsEarnManager::GetTotalEmmisionTime(4), 0.1f);
}

// Another lobby reply carrying the user record lands while the reward flies: the counters end on
// the record, never on the record plus the reward again; a flight stopped by the board closing
// shows the record at once.
TEST_F(QuestClaimTest, TheCountersEndOnTheRecordWhateverLandsOrStopsDuringTheFlight) {
    // closeBoard picks what disturbs the flight: the board being switched off, or a second reply
    // with the user record.
    struct Case {
        const char* qid;
        bool coins;
        bool closeBoard;
        int medals, coinsAfter;
    };
    // The closing case comes last because the loop does not switch the board on again. Totals
    // carry over from case to case here too.
    const Case cases[] = {{"m15", false, false, 115, 500},
                          {"c30", true, false, 115, 530},
                          {"m45", false, true, 160, 530}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.qid);
        Claim(0, c.qid, c.coins);
        // Half a second in, the reward is still on its way, well before the counters change at
        // 1.933 s.
        h.RunSeconds(0.5);
        if (c.closeBoard) {
            board->gameObject()->SetActive(false);
        } else {
            network->SendCheckTreasure(); // answered with the user record
            // No pending request means that the second reply has arrived, so the checks below see
            // the record after it.
            ASSERT_TRUE(PumpUntil([&] { return h.engine().http().Pending() == 0; }));
            EXPECT_EQ(me().league_honor_point, c.medals);
            EXPECT_EQ(me().coin, c.coinsAfter);
        }
        h.RunSeconds(2.0);
        EXPECT_EQ(me().league_honor_point, c.medals);
        EXPECT_EQ(me().coin, c.coinsAfter);
        EXPECT_EQ(lobby->textHonor->text, std::to_string(c.medals));
        EXPECT_EQ(lobby->textCoin->text, std::to_string(c.coinsAfter));
        // Both shared amounts must be back at zero after each case, also when the flight was cut
        // short.
        EXPECT_EQ(GoodsEarnManager::medalsInFlight, 0);
        EXPECT_EQ(AdManager::pendingCoinDisplayOffset, 0);
    }
}

// A claim of 15 takes the player from 100 to 115 medals. The table checks where the own row lands,
// and the own user id is written as an empty string there.
TEST_F(QuestClaimTest, TheClaimMovesTheOwnLeagueRowUp) {
    struct Case {
        const char* name;
        std::vector<UserInfo> rows;
        int rank;
        std::vector<std::string> order;
        int rankAfter;
    };
    // At 115 the own row passes 110 and 105 and becomes first. On a tie with 115 it goes ahead of
    // the other row but stays below 120, so it is second. With rank 0 the order and the rank stay
    // as they were.
    const Case cases[] = {
        {"past both", {Member("a", 110, 1), Member("b", 105, 2), Member("", 100, 3)}, 3, {"", "a", "b"}, 1},
        {"equal points", {Member("a", 120, 1), Member("b", 115, 2), Member("", 100, 3)}, 3, {"a", "", "b"}, 2},
        {"no rank: the row by id only", {Member("a", 200, 1), Member("", 100, 2)}, 0, {"a", ""}, 0},
    };
    // Has to stay a constant known at compile time, because the lambda below reads it without
    // capturing it.
    const int before = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the account back to 100 medals and adds a fresh complete quest, so each case gains
        // exactly 15.
        server.EditAccount(id, [](GameServerDouble::Account& a) {
            a.league_honor_point = before;
            (*a.questBoard)["questProcessInfo"].push_back(BoardQuest("again", 1, 15));
        });
        network->userInfo()->league_honor_point = before;
        network->userInfo()->leagueRank = c.rank;
        network->leagueMemberList = c.rows;
        // Puts the real id in place of the empty one. The order is turned back into the table's
        // form after the claim.
        for (UserInfo& row : network->leagueMemberList)
            if (row.hv_uid.empty()) row.hv_uid = id;
        Claim(0, "again", false);
        h.RunSeconds(2.0);
        std::vector<std::string> order;
        for (const UserInfo& row : network->leagueMemberList) order.push_back(row.hv_uid == id ? "" : row.hv_uid);
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(me().leagueRank, c.rankAfter);
        // The own row's points must be raised even where the row did not move.
        for (const UserInfo& row : network->leagueMemberList)
            if (row.hv_uid == id) {
                EXPECT_EQ(row.honor_point, before + 15);
            }
    }
}

// A claim the server refused leaves no difference: nothing flies, the amounts stay, and the
// board is rebuilt after the same waits; a claim hint on screen ends with the final hint.
TEST_F(QuestClaimTest, ARefusedClaimFliesNothingAndTheClaimHintEndsWithTheFinalHint) {
    board->isTutorial = true;
    Claim(0, "r", false);
    // Longer than the 0.1 s emission, so any goods would have appeared by now.
    h.RunSeconds(0.2);
    EXPECT_EQ(Flying(), 0u);
    EXPECT_TRUE(board->isTween);
    // Makes 2.0 s in all, past the 1.933 s at which a normal claim ends too.
    h.RunSeconds(1.8);
    EXPECT_FALSE(board->isTween);
    EXPECT_EQ(me().league_honor_point, 100);
    EXPECT_EQ(me().coin, 500);
    EXPECT_FALSE(board->isTutorial);
    EXPECT_EQ(board->questTutorialIdx, 1);
}

// The extra box: the claim at the board's call, the reveal at 0.72, 2, 3.5 + 0.683 s, the collect.
TEST_F(QuestClaimTest, TheExtraBoxIsClaimedRevealedAndCollected) {
    // The box is full at 3 of 3. The result the double will answer with is item 7, with an amount
    // of 1.
    server.EditAccount(id, [](GameServerDouble::Account& a) {
        (*a.questBoard)["questExtraInfo"] = {{"extraGoalNum", 3}, {"extraGoalProcess", 3}};
        a.questBoxResult = {{"q_box_id", 1}, {"q_box_reward_1", 7}, {"q_box_reward_4_num", 1}};
    });
    board->ExtraClaimButton();
    // Nothing moves until the server has answered; isTween turning true marks the start of the
    // reveal.
    EXPECT_FALSE(board->Complete3QuestGaugeAnimation->activeSelf());
    ASSERT_TRUE(PumpUntil([&] { return board->isTween; }));
    EXPECT_EQ(Events("QUEST_INDUCEMENT_M"), 1);
    EXPECT_EQ(board->Complete3QuestRewardImage->sprite, "quest_reward_7");
    EXPECT_TRUE(board->Complete3QuestGaugeAnimation->activeSelf());
    EXPECT_FALSE(board->Complete3QuestButtonObj->activeSelf());
    // Checked at 1.95 s and again at 2.02 s, on either side of the switch at 2 s.
    h.RunSeconds(1.95);
    EXPECT_FALSE(board->ExtraRewardAni_A->activeSelf());
    h.RunSeconds(0.07);
    EXPECT_TRUE(board->ExtraRewardAni_A->activeSelf());
    EXPECT_FALSE(board->Complete3QuestGaugeAnimation->activeSelf());
    EXPECT_TRUE(board->Complete3QuestClaimAnimation->activeSelf());
    h.RunSeconds(2.15);   // 4.17 s in
    EXPECT_FALSE(board->ExtraCaimButtonObj->activeSelf());
    EXPECT_TRUE(board->isTween);
    // The button is due at 3.5 + 0.683 = 4.183 s. The time was 4.17 s before this step and is 4.20
    // s after it.
    h.RunSeconds(0.03);
    EXPECT_TRUE(board->ExtraCaimButtonObj->activeSelf());
    EXPECT_FALSE(board->isTween);
    // Claiming the box sets its progress back from 3 to 0.
    EXPECT_EQ(network->questExtraInfo()->extraGoalProcess, 0);

    board->CloseExtraAni();
    EXPECT_TRUE(board->isAfterGotReward);
    EXPECT_FALSE(board->Complete3QuestClaimAnimation->activeSelf());
    h.RunSeconds(0.4);
    // The number of goods flying comes from the QuestReward setting, not from the amount won,
    // which is 1 here.
    EXPECT_EQ(Flying(), static_cast<std::size_t>(LocalDataManager::Instance()->var.QuestReward.count));
    // Stays 0 if the item has no row at all, so a reward that was not stored fails the check.
    int turtles = 0;
    for (const MyItem_Json& row : me().myItemList)
        if (row.iid == 7) turtles = row.item_cnt;
    EXPECT_EQ(turtles, 1);
}

// A reward this build has no picture for shows none, never an entry past the table.
TEST_F(QuestClaimTest, AnExtraRewardOutsideTwoToEightShowsNoPicture) {
    // Item 3 has a picture, which gives a known sprite to start from.
    board->SetExtraRewardView(3);
    const std::string shovel = board->Complete3QuestRewardImage->sprite;
    // 9 is the first index past the table. 0 and 1 do have entries but are not rewards with a
    // picture, so a plain bounds check would not be enough.
    for (int item : {9, 1, 0, -4, 1000}) {
        SCOPED_TRACE(item);
        // The picture is put back each time, so the empty sprite must come from the call just
        // made.
        board->Complete3QuestRewardImage->sprite = shovel;
        board->SetExtraRewardView(item);
        EXPECT_EQ(board->Complete3QuestRewardImage->sprite, "");
    }
    // One event for item 3 and one for each of the five others, so the event is sent even when no
    // picture is shown.
    EXPECT_EQ(Events("QUEST_INDUCEMENT_M"), 6);
}

// With no network the claim must not reach the server: the board closes and the connection popup
// takes over.
TEST_F(QuestClaimTest, OfflineTheExtraBoxClosesTheBoardForTheConnectionPopup) {
    board->ShowPopup();
    h.RunSeconds(1.0);
    server.ClearRecord();
    reachability->SetOnline(false);
    board->ExtraClaimButton();
    h.RunSeconds(1.0);
    EXPECT_FALSE(board->IsOpen());
    // Analytics posted before the network went may still land; no quest command does.
    for (const std::string& name : server.CommandNames()) EXPECT_NE(name.rfind("quest_", 0), 0u) << name;
    // The connection popup may be the current state or still be held among the others, and either
    // is accepted.
    EXPECT_TRUE(D::IsContain(D::POPUP_CONNECTION) || D::GetNowPopupState() == D::POPUP_CONNECTION);
    reachability->SetOnline(true);
}

// Through the board: a medal claim with an offer left opens 64; a watched video claims doubled
// (ad_watch and the doubling report), and the next medal claim goes straight to the plain claim.
TEST_F(QuestClaimTest, TheBoardsOfferClaimsDoubledAfterAVideoThenClaimsPlain) {
    ADList_Json row;
    // The offer depends on this ad row as well as on the count: it unlocks at level 10 and the
    // player is at 40.
    row.ad_type = static_cast<int>(GameConstant::ADType::R_QUEST_REWARD_MULTIPLE);
    row.unlock_level = 10;
    GameDataManager::GameData()->ADList = {row};
    std::vector<QuestInfo_Json> quests;
    for (const auto& [qid, reward] : {std::pair{"m15", 15}, std::pair{"m45", 45}}) {
        QuestInfo_Json q = MedalQuest(qid, reward);
        quests.push_back(q);
    }
    // The local list is cut to the two medal quests, whose ids and rewards match the server's, so
    // slot 0 is "m15".
    network->set_questInfoList(quests);
    board->ShowPopup();
    h.RunSeconds(1.0);
    // Everything up to here is dropped from the record, so the names collected below belong to the
    // claim.
    server.ClearRecord();
    board->GoButton(0);
    h.RunSeconds(1.0);
    ASSERT_EQ(D::GetNowPopupState(), D::POPUP_QUESTREWARDMORE);
    // The popup can hang under the lobby's canvas or under the fixture's, so the second path is
    // tried if the first press finds nothing.
    ASSERT_TRUE(h.PressButton("LobbyCanvas/PopupCanvas/PopupTr/QeustMoreRewardPopup/Switch/Main/MainBG/WatchButton") ||
                h.PressButton(kWatch64));
    // 100 + 2 × 15 = 130, which shows that the reward was doubled. isTween is checked too, so the
    // sequence is over before the next claim.
    ASSERT_TRUE(PumpUntil([&] { return me().league_honor_point == 130 && !board->isTween; }, std::chrono::seconds(10)));
    std::vector<std::string> names;
    for (const auto& envelope : server.Envelopes())
        for (const auto& command : envelope)
            if (command.cmd.rfind("quest", 0) == 0 || command.cmd == "honor_double_view_ad") names.push_back(command.cmd);
    // The order is part of the check: the quest is claimed first, and the doubling is reported
    // after it.
    EXPECT_EQ(names, (std::vector<std::string>{"quest_claim", "quest_process", "honor_double_view_ad"}));
    EXPECT_EQ(GameDataManager::GameData()->ad_honor_double_available_cnt, 0);

    board->GoButton(0);   // m45 moved up to slot 0
    // 130 + 45 = 175: with no offer left, the second quest pays its plain reward.
    ASSERT_TRUE(PumpUntil([&] { return me().league_honor_point == 175 && !board->isTween; }, std::chrono::seconds(10)));
    EXPECT_NE(D::GetNowPopupState(), D::POPUP_QUESTREWARDMORE);
}

} // namespace
