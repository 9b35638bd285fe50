/*
 * Loads the real lobby scene headless and checks its stage map: the trophy counts and marks on its
 * rows, where it scrolls, how it opens and closes, and the event each tap reports. A test first
 * writes the level limits, the player's level and the trophies into global and singleton state,
 * then calls Open, which builds the scene from that state. Time moves on only when the test steps
 * the harness, so slides are checked after a run of seconds. Reports are read back from the
 * scripted social network, which Open empties once the lobby has started.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/Singleton.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "lobby/MiniMap.h"
#include "lobby/MiniMapSlot.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"
#include "support/EngineHarness.h"
#include "support/ScriptedSocialNetwork.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;

class MiniMapTest : public ::testing::Test {
protected:
    // Reset has to come first, as it would wipe the values set after it. Level 60 gives four
    // stages and level 5 puts the player in stage 1; tests that need other values overwrite them
    // before Open.
    void SetUp() override {
        Reset();
        SetMaxLevel(60);
        GameDataManager::Instance()->gameDataContainer = UserGameDataContainer{};
        User().game_level = 5;
    }
    void TearDown() override { Reset(); }
    // All of this state outlives a test object, so it is cleared before and after each test, and
    // between cases where trophies would otherwise add up.
    static void Reset() {
        ResetSingletonsForTest();
        G::ResetForTest();
        D::ResetForTest();
        FacebookManager::ResetStaticsForTest();
    }

    // The playable maximum and its stages, as the options set them.
    static void SetMaxLevel(int level) {
        G::GameMaxLevel = level;
        // Stages hold 15 levels and a started stage counts in full: 60 gives 59 / 15 + 1 = 4, 61
        // would give 5, and 300 gives 20.
        G::GameMaxStage = (level - 1) / 15 + 1;
    }

    static UserInfo_Jons& User() { return *NetworkManager::Instance()->userInfo(); }

    // A ranked level with its trophy grade (1 bronze .. 4 crystal).
    static void Ranked(int gid, int grade, bool withRanking = true) {
        // The container must already be filled, as SetUp does, because it is dereferenced here.
        UserGameDataContainer& data = *GameDataManager::Instance()->gameDataContainer;
        GameRankList entry;
        entry.gid = gid;
        if (withRanking) entry.ranking.emplace_back();
        data.gameLevelRankingList.push_back(entry);
        // The ranking entry keeps the level number counted from 1, while the grade goes in under a
        // position counted from 0, so level 16 is passed as 15.
        GameDataManager::Instance()->ADdStarPointToList(gid - 1, grade);
    }

    // The lobby scene through its start, with the social SDK up so that events are seen.
    MiniMap& Open() {
        FacebookManager::Instance();
        h.StepFrame();
        h.LoadScene(Lobby::kSceneName, &LobbyScene::Build);
        h.RunSeconds(0.5);
        Lobby* lobby = Lobby::Existing();
        EXPECT_NE(lobby, nullptr);
        EXPECT_NE(lobby->map.get(), nullptr);
        // Drops what the start-up reported, so that LastEvent can only find events the test itself
        // caused.
        sdk->events.clear();
        return *lobby->map.get();
    }

    // The list runs from the highest stage down, so its offset is the row height times the number
    // of stages above the top row. With 20 stages and stage 8 on top that is 12 rows.
    static float RowsTop(const MiniMap& map) {
        return map.dynamicScrollRect->content->transform().rect->anchoredPosition.y;
    }
    // Reaches 0 when the panel has finished sliding in.
    static float PanelX(const MiniMap& map) { return map.map->transform().rect->anchoredPosition.x; }

    // The last mini-map event's click text and target.
    std::pair<std::string, std::string> LastEvent() const {
        // Searches from the newest event back and passes over events of other names. A missing
        // parameter reads as "-" and no matching event as "none", so neither can be mistaken for
        // an empty value.
        for (auto it = sdk->events.rbegin(); it != sdk->events.rend(); ++it) {
            if (it->name != "Minimap_Action_Tracking_M") continue;
            auto text = [&](const char* key) {
                const auto* value = it->parameters.Find(key);
                return value ? platform::EventValueText(*value) : std::string("-");
            };
            return {text("CLICK_INFO"), text("MAP_MOVE")};
        }
        return {"none", "none"};
    }

    // Declared before the harness, so it is in place before the harness is built and is destroyed
    // after it.
    testing_support::ScopedSocialNetwork sdk;
    testing_support::EngineHarness h;
};

TEST_F(MiniMapTest, RowsShowEachStagesGoldAndCrystalCounts) {
    for (int gid = 1; gid <= 15; ++gid) Ranked(gid, 4); // stage 1: all crystal
    Ranked(16, 3);                                      // stage 2: one gold
    Ranked(17, 2);                                      // silver counts nowhere
    Ranked(18, 4, false);                               // no ranking: skipped
    Ranked(61, 4);                                      // beyond the last level: skipped
    // Level 20 gives 19 / 15 + 1 = 2, which leaves stages 3 and 4 locked.
    User().game_level = 20;                             // stage 2
    MiniMap& map = Open();

    EXPECT_EQ(map.totalStage, 4);
    EXPECT_EQ(map.playerLastStage, 2);
    // A crystal counts as gold too: the 15 crystals of stage 1 appear in both lists, while the
    // single gold of stage 2 appears in this one only.
    EXPECT_EQ(map.arrayGoldTrophies, (std::vector<int>{15, 1, 0, 0}));
    EXPECT_EQ(map.arrayCrystalTrophies, (std::vector<int>{15, 0, 0, 0}));

    struct Row {
        int stage;
        std::string gold, crystal;
        bool current, locked, complete;
    };
    const std::vector<Row> rows = {
        {4, "0/15", "0/15", false, true, false},
        {3, "0/15", "0/15", false, true, false},
        {2, "1/15", "0/15", true, false, false},
        {1, "15/15", "15/15", false, false, true},
    };
    // Stops the test on a wrong count, since the loop below indexes the slots by the expected
    // rows.
    ASSERT_EQ(map.listSlots.size(), rows.size()) << "four stages, four rows, highest first";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].stage);
        const MiniMapSlot& slot = *map.listSlots[i];
        EXPECT_EQ(slot.stage, rows[i].stage);
        EXPECT_EQ(slot.txtStage->text, std::to_string(rows[i].stage));
        EXPECT_EQ(slot.txtGold->text, rows[i].gold);
        EXPECT_EQ(slot.txtCrystal->text, rows[i].crystal);
        EXPECT_EQ(slot.goCurrentFrame->activeSelf(), rows[i].current);
        EXPECT_EQ(slot.goLockFrame->activeSelf(), rows[i].locked);
        EXPECT_EQ(slot.goCompleteIcon->activeSelf(), rows[i].complete);
    }
    EXPECT_FALSE(map.switch_->activeSelf()) << "closed until opened";
}

TEST_F(MiniMapTest, JumpsBoundTheStageAndPutItInTheTopRow) {
    SetMaxLevel(300); // 20 stages
    MiniMap& map = Open();
    // Twenty stages share these nine row objects, which is why scrolling has to give them new
    // stage numbers.
    ASSERT_EQ(map.listSlots.size(), 9u) << "at most nine rows";
    EXPECT_FLOAT_EQ(RowsTop(map), map.height * 19) << "set up on stage 1";
    // Each pair is the stage asked for and the rows expected above it, 20 minus the stage after
    // bounding. Stage 8 gives 12; 0 and -3 are raised to stage 1 and give 19; 25 is lowered to 20
    // and gives 0.
    const std::vector<std::pair<int, int>> jumps = {{1, 19}, {20, 0}, {8, 12}, {0, 19}, {25, 0}, {-3, 19}};
    for (const auto& [stage, rowsAbove] : jumps) {
        map.JumpToStage(stage);
        EXPECT_FLOAT_EQ(RowsTop(map), map.height * static_cast<float>(rowsAbove)) << stage;
    }
    // While open, the list rebinds its rows to the stages in view.
    map.ShowMap(false);
    h.RunSeconds(1.0);
    map.JumpToStage(8);
    h.StepFrames(2);
    bool eightShown = false;
    // Looks through all rows, because the test does not fix which row object takes stage 8.
    for (const auto& slot : map.listSlots) eightShown = eightShown || slot->stage == 8;
    EXPECT_TRUE(eightShown);
}

TEST_F(MiniMapTest, TheFirstNormalOpeningScrollsNearThePlayerOnlyFromStageFive) {
    SetMaxLevel(300);
    struct Case {
        int levelReached;
        float rowsAboveAfter; // of the top row, after opening
    };
    // Level 40 is 39 / 15 + 1 = stage 3 and stays at the set-up offset of 19. Level 100 is stage
    // 7, and with stage 8 on top 20 - 8 = 12 rows lie above.
    for (const Case& c : std::vector<Case>{{40, 19.f}, {100, 12.f}}) { // stage 3: none; stage 7: stage 8 on top
        SCOPED_TRACE(c.levelReached);
        User().game_level = c.levelReached;
        // Loads the scene again for each case, so the openings of the earlier case do not keep the
        // later one from scrolling.
        MiniMap& map = Open();
        map.ShowMap(false);
        EXPECT_TRUE(map.isPlayingAnim);
        EXPECT_EQ(D::POPUP_STATE(), D::POPUP_MINIMAP);
        h.RunSeconds(1.0);
        EXPECT_FALSE(map.isPlayingAnim);
        EXPECT_FLOAT_EQ(PanelX(map), 0.f) << "slid in";
        EXPECT_TRUE(map.blocker->activeSelf());
        EXPECT_NEAR(RowsTop(map), map.height * c.rowsAboveAfter, 0.5f);

        map.HideMap();
        h.RunSeconds(1.0);
        EXPECT_FALSE(map.switch_->activeSelf());
        EXPECT_EQ(D::POPUP_STATE(), 0);
        // Puts the list back to 19 rows so that a second scroll would show: for stage 7 it would
        // end at 12 again.
        map.JumpToStage(1);
        map.ShowMap(false);
        h.RunSeconds(1.0);
        EXPECT_FLOAT_EQ(RowsTop(map), map.height * 19) << "a second opening does not scroll";
        map.HideMap();
        h.RunSeconds(1.0);
    }
}

TEST_F(MiniMapTest, ContestModeOpensAtTheFirstStageShortOfCrystals) {
    struct Case {
        const char* name;
        int maxLevel;
        int crystalStages; // stages from 1 up with all 15 crystal
        float rowsAbove;
    };
    // The row on top is the first stage short of crystals plus four, capped at the last stage.
    // With 20 stages, 1 + 4 = 5 leaves 15 rows above and 3 + 4 = 7 leaves 13; with four stages the
    // cap gives 0. When both of two stages are complete, the player's stage 1 leaves one row
    // above.
    const std::vector<Case> cases = {
        {"stage 1 short: stage 5 on top", 300, 0, 15.f},
        {"stage 3 short: stage 7 on top", 300, 2, 13.f},
        {"fewer stages: the last one on top", 60, 0, 0.f},
        {"all done: the player's stage on top", 30, 2, 1.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the crystals of the previous case, and with them the limits and user data, which
        // is why these are set again before Open.
        Reset();
        SetMaxLevel(c.maxLevel);
        GameDataManager::Instance()->gameDataContainer = UserGameDataContainer{};
        User().game_level = 5;
        for (int gid = 1; gid <= 15 * c.crystalStages; ++gid) Ranked(gid, 4);
        MiniMap& map = Open();
        // Opening through the popup manager is what selects contest mode; ShowMap(false) is the
        // normal opening.
        PopupManager::Instance()->Showpopup(D::POPUP_MINIMAP);
        h.RunSeconds(1.0);
        EXPECT_TRUE(map.bOpenByContest);
        EXPECT_FLOAT_EQ(RowsTop(map), map.height * c.rowsAbove);
        for (const auto& slot : map.listSlots)
            EXPECT_EQ(slot->goLockFrame->activeSelf(), slot->stage > 1) << "stages above the player's stay marked";
        PopupManager::Instance()->ClosePopup(D::POPUP_MINIMAP);
        h.RunSeconds(1.0);
        EXPECT_FALSE(map.switch_->activeSelf());
    }
}

TEST_F(MiniMapTest, TapsReportTheirActionAndClose) {
    SetMaxLevel(300);
    User().game_level = 20; // stage 2
    MiniMap& map = Open();

    // The lobby's map button opens it in normal mode and reports the opening.
    Lobby::Existing()->OnMapShowButtonClick();
    // The empty target means the parameter was sent without text; had it been left out, LastEvent
    // would give "-".
    EXPECT_EQ(LastEvent(), (std::pair<std::string, std::string>{"Null", ""}));
    map.HideMap(); // refused while it slides in
    h.RunSeconds(1.0);
    // Had the early HideMap been accepted, the map would be closed by now.
    EXPECT_TRUE(map.switch_->activeSelf());

    map.OnBlockerClick();
    EXPECT_EQ(LastEvent(), (std::pair<std::string, std::string>{"Click empty space", "HOME"}));
    h.RunSeconds(1.0);
    EXPECT_FALSE(map.switch_->activeSelf());
    EXPECT_FALSE(map.blocker->activeSelf());

    map.ShowMap(false);
    h.RunSeconds(1.0);
    map.OnCloseButtonClick();
    EXPECT_EQ(LastEvent().first, "Click exit button");
    h.RunSeconds(1.0);

    // In contest mode a row hands its stage to the pre-level popup; locked stages can be viewed.
    PopupManager::Instance()->Showpopup(D::POPUP_MINIMAP);
    h.RunSeconds(1.0);
    MiniMapSlot* locked = nullptr;
    for (const auto& slot : map.listSlots)
        if (slot->goLockFrame->activeSelf()) locked = slot.get();
    ASSERT_NE(locked, nullptr);
    // Kept before the click, so the later checks do not depend on what the row object shows by
    // then.
    const int stage = locked->stage;
    locked->OnMoveToClick();
    EXPECT_EQ(G::crystalMiniMapStage, stage);
    EXPECT_EQ(LastEvent(), (std::pair<std::string, std::string>{"Click move stage", std::to_string(stage)}));
    h.RunSeconds(1.0);
    EXPECT_FALSE(map.switch_->activeSelf());
    EXPECT_EQ(D::POPUP_STATE(), 0);

    // The home button: the player's own stage.
    map.ShowMap(false);
    h.RunSeconds(1.0);
    map.OnHomeButtonClick();
    EXPECT_EQ(LastEvent(), (std::pair<std::string, std::string>{"Click move stage", "HOME"}));
    EXPECT_EQ(G::crystalMiniMapStage, stage) << "only a contest opening hands the stage on";
}

} // namespace
