// The lobby's loading popup: the tip picture it chooses for the level, the hard-level art, the
// start boosters a level start takes and sends, the level start into the play scene, and the
// cover over the switch between the level map and the treasure map.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/Singleton.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupSceneRegistry.h"
#include "economy/LifeManager.h"
#include "engine/Debug.h"
#include "engine/Json.h"
#include "engine/KeyValueStore.h"
#include "engine/Scene.h"
#include "lobby/LoadingPopup.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "server/NetworkManager.h"
#include "server/OfflineDataManager.h"
#include "session/GamePlayScene.h"
#include "session/InGameLoadingPopup.h"
#include "support/EngineHarness.h"
#include "support/ScriptedNetworkReachability.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;
using HL = HardLevelLoaderType;

// Builds one row of the tip table. With the defaults both range bounds are 0, so the row can match
// a level through its list alone; the type defaults to 1 because a listed tip of type 2 is passed
// over.
ToolTipInfo_Json Tip(int tid, std::string levels, int more = 0, int less = 0, int type = 1) {
    ToolTipInfo_Json tip;
    tip.tid = tid;
    tip.type = type;
    tip.target_level = std::move(levels);
    tip.more_level = more;
    tip.less_level = less;
    return tip;
}

class LoadingPopupLobbyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSingletonsForTest();
        G::ResetForTest();
        D::ResetForTest();
        G::GameMaxLevel = 60;
        // Data() dereferences this container, so a new one has to be in place before the level is
        // written and before the lobby scene starts on it.
        GameDataManager::Instance()->gameDataContainer = UserGameDataContainer{};
        Data().userInfo.game_level = 12;
        h.LoadScene(Lobby::kSceneName, &LobbyScene::Build);
        // The play scene itself is not needed: only that it is loaded.
        engine::SceneManager::RegisterScene(std::string(GamePlayScene::kSceneName), [](engine::Scene&) {});
        // The lobby has been through its load by now. The popup state is reset a second time and
        // the log emptied, so that a test sees what its own calls queue and print.
        G::NowPlayLevel = 12;
        D::ResetForTest();
        engine::Debug::ClearCapturedLines();
    }
    void TearDown() override {
        ResetSingletonsForTest();
        G::ResetForTest();
        D::ResetForTest();
    }

    static UserGameDataContainer& Data() { return *GameDataManager::GameData(); }
    static LoadingPopup& Popup() { return *LoadingPopup::Instance(); }
    // A blocker that does not exist counts as not shown.
    static bool BlockerShown() {
        const engine::GameObject* blocker = PopupSceneRegistry::PopupBlocker(G::LOBBY_SCENE);
        return blocker && blocker->activeSelf();
    }
    static int Lines(std::string_view fragment) {
        const auto& lines = engine::Debug::CapturedLines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [fragment](const engine::LogLine& line) {
            return line.text.find(fragment) != std::string::npos;
        }));
    }
    // Reads the offline store back and returns the records queued under one request type. The list
    // may sit under "params" or at the top level, so both shapes are accepted; a missing store or
    // type gives an empty array.
    static engine::Json Queued(const char* type) {
        const std::string text = engine::Prefs::GetString(OfflineDataManager::kStoreKey, "none");
        if (text == "none") return engine::Json::array();
        const engine::Json stored = engine::ParseJson(text).value();
        const engine::Json& params = stored.contains("params") ? stored["params"] : stored;
        return params.contains(type) ? params[type] : engine::Json::array();
    }

    testing_support::EngineHarness h;
    testing_support::ScopedNetworkReachability reachability;
};

TEST_F(LoadingPopupLobbyTest, TheTipOfTheLevelChoosesThePicture) {
    struct Case {
        const char* name;
        std::vector<ToolTipInfo_Json> tips;
        int shown; // -1: any picture, drawn at random
        int warnings;
    };
    const int last = InGameLoadingPopup::kTipPictures;
    // The level is 12 throughout. Tip ids count from 1 and pictures from 0, so tip 3 shows picture
    // 2. In the last row " x" and "12.5" are dropped with one warning apiece, and the 12 after
    // them still matches.
    const Case cases[] = {
        {"listed: tip 3", {Tip(3, "5,12")}, 2, 0},
        {"the list wins over a range", {Tip(2, "", 10, 20), Tip(4, "12")}, 3, 0},
        {"in a range: tip 2", {Tip(2, "", 10, 20)}, 1, 0},
        {"a range starting at 0 is no range", {Tip(2, "", 0, 20)}, -1, 0},
        {"the last picture", {Tip(last, "12")}, last - 1, 0},
        {"a tip id past the pictures", {Tip(last + 1, "12")}, -1, 0},
        {"a tip of another type", {Tip(3, "12", 0, 0, 2)}, -1, 0},
        // A server list with a bad piece still finds the level and starts it.
        {"a piece that is no number", {Tip(3, "5, x,12.5,12")}, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Data().tooltipList = c.tips;
        engine::Debug::ClearCapturedLines();
        // One popup object serves the whole table, so isTween is put back by hand before it is set
        // up again.
        Popup().isTween = false;
        Popup().InitPopup(false, false);
        const int shown = Popup().ShownTip();
        if (c.shown >= 0) {
            EXPECT_EQ(shown, c.shown);
        }
        EXPECT_GE(shown, 0) << "always one picture";
        // Counting the active pictures catches one left on from the row before, which ShownTip
        // alone would not reveal.
        const auto on = std::count_if(Popup().roading.begin(), Popup().roading.end(),
                                      [](const auto& picture) { return picture->activeSelf(); });
        EXPECT_EQ(on, 1);
        EXPECT_EQ(Lines("is not a whole number"), c.warnings);
    }
    // The parser by itself: the bad piece is dropped, the rest keep their order.
    EXPECT_EQ(LoadingPopup::ChecktartGetLevel("5, x,12"), (std::vector<int>{5, 12}));
}

TEST_F(LoadingPopupLobbyTest, ALevelStartTakesTheBoostersSendsTheStartAndLoadsThePlayScene) {
    reachability->SetOnline(false);
    G::use3Moves = true; // free under its buff: not taken, not sent
    G::useUFO = true;
    G::useTurtles = true; // none owned: not sent, nothing lowered
    LifeManager::Instance()->isRocketBuff = 1;
    // Pairs of item id and number owned. After the start 8 is still at 3, 6 has gone from 2 to 1
    // and 7 stays at 0.
    Data().userInfo.myItemList = {{8, 3}, {6, 2}, {7, 0}};
    // Something has to be waiting, or the empty queue checked at the end would prove nothing.
    D::Add(D::POPUP_QUEST);

    Popup().ShowPopup(false, false, false);
    EXPECT_TRUE(Popup().Switch->activeSelf());
    EXPECT_TRUE(Popup().goBGNormal->activeSelf());
    EXPECT_FALSE(Popup().TreausreLoading->activeSelf());
    const auto& items = Data().userInfo.myItemList;
    EXPECT_EQ(items[0].item_cnt, 3);
    EXPECT_EQ(items[1].item_cnt, 1);
    EXPECT_EQ(items[2].item_cnt, 0) << "never below what is owned";
    const engine::Json starts = Queued("game_start");
    ASSERT_EQ(starts.size(), 1u);
    // The default of -1 tells a field that is absent from one sent as 0, which is what a booster
    // that is not taken sends.
    EXPECT_EQ(starts[0].value("gid", -1), 12);
    EXPECT_EQ(starts[0].value("special_ball_1", -1), 0);
    EXPECT_EQ(starts[0].value("special_ball_2", -1), 6);
    EXPECT_EQ(starts[0].value("special_ball_3", -1), 0);

    // Offline the start is queued and done at once: the queue is emptied, the scene changes.
    EXPECT_TRUE(D::IsEmpty());
    EXPECT_EQ(D::GetNowPopupState(), 0);
    h.StepFrames(2);
    EXPECT_EQ(engine::SceneManager::GetActiveSceneName(), GamePlayScene::kSceneName);
}

TEST_F(LoadingPopupLobbyTest, AHardLevelShowsItsArtAndLeavesTheLookAtFailed) {
    reachability->SetOnline(false);
    // ENTERING picks the first of the three hard-level arts; the loop below also checks that the
    // other two are off. No tip picture goes with them, hence -1.
    G::SetHardLevelLoaderType(HL::ENTERING);
    Popup().ShowPopup(false, false, false);
    EXPECT_TRUE(Popup().goBGHard->activeSelf());
    EXPECT_FALSE(Popup().goBGNormal->activeSelf());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Popup().hardLevelLoadings[static_cast<std::size_t>(i)]->activeSelf(), i == 0);
    EXPECT_EQ(Popup().ShownTip(), -1);
    EXPECT_EQ(G::hardLevelLoaderType, HL::FAILED);
}

TEST_F(LoadingPopupLobbyTest, TheMapSwitchChangesTheMapAfterHalfASecondAndClosesAfterOneAndAHalf) {
    Lobby& lobby = *Lobby::Existing();
    // Starts from the level map, so the first switch has to lead to the treasure map.
    lobby.ActiveTreasureMap(false);
    // An owned and chosen booster: had the switch gone through the level start, the count would
    // drop to 1 and a start would be queued.
    Data().userInfo.myItemList = {{6, 2}};
    G::useUFO = true;

    Popup().ShowPopup(false, true, false);
    EXPECT_EQ(D::GetNowPopupState(), D::POPUP_LOADING);
    EXPECT_TRUE(BlockerShown());
    EXPECT_TRUE(Popup().TreausreLoading->activeSelf());
    EXPECT_EQ(Popup().ShownTip(), -1);
    EXPECT_EQ(Data().userInfo.myItemList[0].item_cnt, 2) << "no level starts";
    EXPECT_TRUE(Queued("game_start").empty());

    // The times add up: at 0.45 s the old map is still there, at 0.55 s the new one, which
    // brackets the half second. Then 1.45 s and 1.55 s bracket the close at one and a half.
    h.RunSeconds(0.45);
    EXPECT_FALSE(lobby.treasureMap->activeSelf());
    h.RunSeconds(0.1);
    EXPECT_TRUE(lobby.treasureMap->activeSelf());
    EXPECT_FALSE(lobby.levelMap->activeSelf());
    h.RunSeconds(0.9);
    EXPECT_TRUE(Popup().Switch->activeSelf());
    h.RunSeconds(0.1);
    EXPECT_FALSE(Popup().Switch->activeSelf());
    EXPECT_EQ(D::GetNowPopupState(), 0);
    EXPECT_FALSE(BlockerShown());

    // And back: the level map again.
    Popup().ShowPopup(false, true, false);
    h.RunSeconds(0.55);
    EXPECT_TRUE(lobby.levelMap->activeSelf());
    EXPECT_FALSE(lobby.treasureMap->activeSelf());
    EXPECT_EQ(engine::SceneManager::GetActiveSceneName(), Lobby::kSceneName);
}

TEST_F(LoadingPopupLobbyTest, ThePreviewShowsItsPictureFor5sAndSpendsNothing) {
    Data().userInfo.myItemList = {{6, 2}};
    G::useUFO = true;
    Popup().isTest = true;
    // This is a picture index, not a tip id, so 4 comes back unchanged from ShownTip. Showing the
    // popup clears isTest, so the preview holds for one show and the next is an ordinary one.
    Popup().testnum = 4;
    Popup().ShowPopup(false, false, false);
    EXPECT_EQ(Popup().ShownTip(), 4);
    EXPECT_FALSE(Popup().isTest);
    EXPECT_EQ(Data().userInfo.myItemList[0].item_cnt, 2);
    EXPECT_TRUE(Queued("game_start").empty());
    // 4.95 s and then 5.05 s bracket the five seconds. The scene check at the end shows that
    // closing the preview starts no level.
    h.RunSeconds(4.95);
    EXPECT_TRUE(Popup().Switch->activeSelf());
    h.RunSeconds(0.1);
    EXPECT_FALSE(Popup().Switch->activeSelf());
    EXPECT_EQ(engine::SceneManager::GetActiveSceneName(), Lobby::kSceneName);
}

} // namespace
