// The mascot's daily mission in a headless run against the game-server double: a returning
// player at level 26 plays from the lobby with the bot; two clears start the mission (three
// gift levels above the player's), the third clear reaches the first gift level, and back in
// the lobby popup 93 claims it, plays its sequence and the box is opened.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "analytics/consent/GoogleFamilyPolicyManager.h"
#include "analytics/events/PerformanceChecker.h"
#include "app/LoopRun.h"
#include "core/GameGlobalData.h"
#include "core/Singleton.h"
#include "core/popup/POPUP_DEFINE.h"
#include "engine/Debug.h"
#include "engine/KeyValueStore.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "progression/DailyMissionPopup.h"
#include "progression/STMManger.h"
#include "server/NetworkManager.h"
#include "session/GamePlayScene.h"
#include "social/FacebookManager.h"
#include "support/EngineHarness.h"
#include "support/GameServerDouble.h"
#include "support/PlaySceneSetup.h"
#include "support/ScriptedNetworkReachability.h"
#include "support/ScriptedSocialNetwork.h"
#include "support/TempFolder.h"
#include "title/GameStart.h"
#include "title/InputScript.h"

namespace {

using namespace std::chrono_literals;
using G = GameGlobalData;
using D = POPUP_DEFINE;
using S = STMManger::eState;
using Step = InputScript::Step;
using testing_support::GameServerDouble;

void ResetAll() {
    ResetSingletonsForTest();
    G::ResetForTest();
    D::ResetForTest();
    PerformanceChecker::ResetForTest();
    FacebookManager::ResetStaticsForTest();
    engine::Settings::ResetForTest();
    STMManger::ResetForTest();
    GamePlayScene::ClearLevelRecord();
    InputScript::failed = false;
}

std::string PathOf(const engine::GameObject* object) {
    std::string path;
    for (; object; object = object->parent()) path = object->name() + (path.empty() ? "" : "/" + path);
    return path;
}

bool Shown(const engine::Ref<engine::GameObject>& object) { return object && object->activeInHierarchy(); }

class DailyMissionRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAll();
        ASSERT_TRUE(server.Start());
        engine::Settings::Set(NetworkManager::kDevUrlSetting, server.Url());
        engine::Settings::Set(NetworkManager::kLiveUrlSetting, server.Url());
        server.Handle("game_start", [](const GameServerDouble::Command&, GameServerDouble::Account*) {
            return engine::Json{{"success", true}};
        });
        // The returning player's record: the pre-level popup first at start-up, 135 levels.
        server.Handle("game_init_v2", [](const GameServerDouble::Command&,
                                         GameServerDouble::Account* account) -> engine::Json {
            engine::Json user = engine::Json::object();
            user["hv_uid"] = account ? account->hv_uid : std::string("none");
            user["game_level"] = account ? account->game_level : 1;
            engine::Json items = engine::Json::array({{{"iid", 2}, {"item_cnt", 0}}});
            user["myItemList"] = items;
            engine::Json result = engine::Json::object();
            result["userInfo"] = std::move(user);
            result["myItemList"] = items;
            result["optionList"] =
                engine::Json::array({{{"oid", 1}, {"option_id", "popup_order_num"}, {"option_value", "1"}},
                                     {{"oid", 2}, {"option_id", "MAX_LEVEL"}, {"option_value", "135"}}});
            return result;
        });
    }
    void TearDown() override { ResetAll(); }

    bool Pump(const std::function<bool()>& done, double seconds = 120.0) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i) {
            if (done()) return true;
            // Each level plays the easy layout placed for it before its scene is built.
            if (engine::SceneManager::GetActiveSceneName() == "Lobby")
                if (const UserInfo_Jons* user = NetworkManager::Instance()->userInfo())
                    if (placedFor_ != user->game_level) {
                        placedFor_ = user->game_level;
                        GamePlayScene::UseLevelRecord(testing_support::RandomThreeColourLevel("b1_2/", 20, placedFor_));
                    }
            h->StepFrame();
            if (i % 4 == 0) std::this_thread::sleep_for(1ms);
        }
        return done();
    }

    GameServerDouble server; // outlives the engine's HTTP client
    testing_support::ScopedNetworkReachability reachability;
    testing_support::ScopedSocialNetwork sdk;
    testing_support::TempFolder data;
    testing_support::EngineHarness* h = nullptr;
    int placedFor_ = 0;
};

TEST_F(DailyMissionRunTest, TwoClearsStartTheMissionAndTheFirstGiftLevelOpensTheGiftBox) {
    const std::string id = server.CreateAccount();
    server.EditAccount(id, [](GameServerDouble::Account& a) { a.game_level = 26; });
    testing_support::EngineHarness harness(data.path());
    h = &harness;
    engine::Prefs::SetInt(GoogleFamilyPolicyManager::kAgeKey, 20);
    engine::Prefs::SetString("hv_uid", id);
    engine::Prefs::SetInt("firstSessionLogin", 1);   // the login offer was made on an earlier run
    engine::Debug::CaptureLines(true);
    GameStart::RegisterScenes();
    GamePlayScene::Register();
    sdk->Init([] {}, [](bool) {});
    autoplay::LoopRun* run = autoplay::LoopRun::Launch(1);
    run->stallSeconds = 120.0;
    run->sceneStallSeconds = 120.0;
    run->endAt = "level 30";   // the bot plays on past the lobby; the test ends before
    engine::SceneManager::LoadScene(GameStart::kSceneName);
    InputScript::Run({{6.0, Step::Kind::Press, "GuestButton"},
                      {8.0, Step::Kind::Await, "PlayButton", 60.0},
                      {9.0, Step::Kind::Await, "NextButton", 600.0},
                      {10.0, Step::Kind::Await, "PlayButton", 660.0},
                      {11.0, Step::Kind::Await, "NextButton", 600.0},
                      {12.0, Step::Kind::Await, "PlayButton", 660.0},
                      {13.0, Step::Kind::Await, "NextButton", 600.0}});

    // The first lobby asks for the mission: none runs, the player is a target.
    ASSERT_TRUE(Pump([] { return STMManger::Existing() && STMManger::Existing()->currentStateName == S::READY; }));
    STMManger* stm = STMManger::Existing();

    // Two clears: the next lobby starts the mission with three gift levels above the player's.
    ASSERT_TRUE(Pump([stm] { return stm->currentStateName == S::IN_PROGRESS; }, 900.0))
        << STMManger::ToString(stm->currentStateName);
    EXPECT_EQ(stm->data.listGID, (std::vector<int>{29, 30, 31}));
    bool started = false;
    for (const auto& event : sdk->events) started |= event.name == "BOX_MISSION_STARTED_M";
    EXPECT_TRUE(started);

    // The third clear reaches level 29: back in the lobby the gift waits for the pre-level popup.
    ASSERT_TRUE(Pump([] { return G::NowPlayLevel == 29 && D::POPUP_STATE() == D::POPUP_LEVELINFO; }, 900.0));
    EXPECT_EQ(stm->currentStateName, S::GIVE_REWARD);
    EXPECT_FALSE(InputScript::failed);
    Pump([] { return false; }, 1.5);   // the pre-level popup has opened
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_LEVELINFO) << "no gift over another popup";
    h->PressBack();
    ASSERT_TRUE(Pump([] { return D::POPUP_STATE() == D::POPUP_DAILYMISSION; }, 10.0)) << D::POPUP_STATE();

    // Popup 93: the claim, the sequence, the box opened and continued.
    DailyMissionPopup* popup = DailyMissionPopup::Instance();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(Pump([popup] { return Shown(popup->goBtnRewardOpen); }, 20.0));
    EXPECT_EQ(stm->MirelFeeling(), STMManger::MirelStatus::BORING);
    EXPECT_EQ(server.AccountOf(id)->mirelRewarded, (std::vector<int>{29}));
    ASSERT_TRUE(h->PressButton(PathOf(popup->goBtnRewardOpen.get())));
    ASSERT_TRUE(Pump([popup] { return Shown(popup->goBtnRewardContinue); }, 5.0));
    ASSERT_TRUE(h->PressButton(PathOf(popup->goBtnRewardContinue.get())));
    ASSERT_TRUE(Pump([popup] { return Shown(popup->goCloseBtn); }, 5.0));
    bool opened = false;
    for (const auto& event : sdk->events) opened |= event.name == "FIRST_BOX_COMPLETED_M";
    EXPECT_TRUE(opened);
    ASSERT_TRUE(h->PressButton(PathOf(popup->goCloseBtn.get())));
    ASSERT_TRUE(Pump([] { return D::POPUP_STATE() != D::POPUP_DAILYMISSION; }, 5.0));
    EXPECT_EQ(stm->currentStateName, S::IN_PROGRESS);

    // The double saw the mission asked for once, started once and one gift claimed.
    int asked = 0, starts = 0, claims = 0;
    for (const std::string& name : server.CommandNames()) {
        asked += name == "get_mirel_happiness";
        starts += name == "set_mirel_happiness_start";
        claims += name == "set_mirel_happiness_reward";
    }
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(claims, 1);
}

} // namespace
