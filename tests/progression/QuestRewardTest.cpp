// The quest board's reward side on the manual clock against the game-server double: the
// double-reward offer (popup state 64) over the scripted ads SDK.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/LocalDataManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "core/popup/PopupSceneRegistry.h"
#include "economy/AdManager.h"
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

constexpr const char* kWatch64 = "Canvas/Popups/QeustMoreRewardPopup/Switch/Main/MainBG/WatchButton";
constexpr const char* kClose64 = "Canvas/Popups/QeustMoreRewardPopup/Switch/Main/MainBG/CloseButton";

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
    void SetUp() override {
        ServerTest::SetUp();
        network->retry = 0;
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
        record.ad_honor_double_available_cnt = 1;
        GameDataManager::Instance()->gameDataContainer = std::move(record);
        social->Init([] {}, [](bool) {});
        sdk->answerAtOnce = true;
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
        ASSERT_TRUE(PumpUntil([this] { return ads->IsAdLoaded(); }));
        server.ClearRecord();
    }
    void TearDown() override {
        D::ResetForTest();
        AdManager::ResetForTest();
        ServerTest::TearDown();
    }

    int Stats(int act) const {
        int n = 0;
        for (const auto& envelope : server.Envelopes())
            for (const auto& command : envelope)
                if (command.cmd == "action_ad" && command.params.value("action_act", 0) == act &&
                    command.params.value("action_type", 0) == 10)
                    ++n;
        return n;
    }
    int Events(std::string_view name) const {
        int n = 0;
        for (const auto& event : social->events) n += event.name == name ? 1 : 0;
        return n;
    }
    QeustMoreRewardPopup* OpenOffer(int medals) {
        QeustMoreRewardPopup* popup = QeustMoreRewardPopup::Instance();
        popup->ShowPopup(MedalQuest("m1", medals));
        h.RunSeconds(1.0);
        return popup;
    }

    testing_support::ScopedAdSdk sdk;
    testing_support::ScopedSocialNetwork social;
    AdManager* ads = nullptr;
    std::string id;
};

TEST_F(QuestRewardTest, TheOfferShowsTheRewardAndItsDoubleInState64) {
    QeustMoreRewardPopup* popup = QeustMoreRewardPopup::Instance();
    popup->ShowPopup(MedalQuest("m1", 30));
    EXPECT_EQ(D::GetNowPopupState(), D::POPUP_QUESTREWARDMORE);
    EXPECT_FALSE(popup->BlockerObject->activeSelf()) << "not before the open animation ends";
    h.RunSeconds(1.0);
    EXPECT_EQ(popup->originMedalText->text, "30");
    EXPECT_EQ(popup->afterMedalText->text, "60");
    EXPECT_TRUE(popup->BlockerObject->activeSelf());
    EXPECT_FALSE(popup->isTween);
    ASSERT_TRUE(PumpUntil([&] { return Stats(1) == 1; })) << "one impression";
    // The back key has no close for 64.
    PopupManager::Instance()->ClosePopup(D::GetNowPopupState());
    h.RunSeconds(1.0);
    EXPECT_TRUE(popup->IsOpen());
}

TEST_F(QuestRewardTest, ARewardedVideoClosesTheOfferDoubledAndUsesTheLastOffer) {
    QeustMoreRewardPopup* popup = OpenOffer(30);
    ASSERT_TRUE(h.PressButton(kWatch64));
    ASSERT_TRUE(PumpUntil([&] { return !popup->IsOpen(); }));
    EXPECT_TRUE(popup->isShowR);
    EXPECT_FALSE(popup->boostQuestInfo);
    EXPECT_EQ(GameDataManager::GameData()->ad_honor_double_available_cnt, 0);
    EXPECT_EQ(D::GetNowPopupState(), D::POPUP_QUEST) << "the board beneath";
    EXPECT_FALSE(popup->IsWaitingForResult());
    EXPECT_EQ(Events("QUEST_AD_STARTED_M"), 1);
    EXPECT_EQ(Events("QUEST_AD_FINISHED_M"), 1);
    ASSERT_TRUE(PumpUntil([&] { return Stats(2) == 1; })) << "the ad start";
}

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
    sdk->rewardedShow = {ScriptedAdSdk::Step::Opening, ScriptedAdSdk::Step::Started, ScriptedAdSdk::Step::Closed};
    QeustMoreRewardPopup* popup = OpenOffer(30);
    ASSERT_TRUE(h.PressButton(kWatch64));
    h.RunSeconds(0.5);
    EXPECT_TRUE(popup->IsOpen());
    EXPECT_FALSE(popup->isShowR);
    EXPECT_TRUE(popup->isShowAd);
    ASSERT_TRUE(PumpUntil([&] { return ads->IsAdLoaded(); }));
    h.PressButton(kWatch64);   // within the 2 s
    EXPECT_EQ(sdk->rewardedShows, 1);
    h.RunSeconds(1.6);
    EXPECT_FALSE(popup->isShowAd);
    ASSERT_TRUE(h.PressButton(kWatch64));
    EXPECT_EQ(sdk->rewardedShows, 2);
    ASSERT_TRUE(PumpUntil([&] { return Stats(3) == 2; })) << "both reported as failed";
    EXPECT_EQ(GameDataManager::GameData()->ad_honor_double_available_cnt, 1);
}

} // namespace
