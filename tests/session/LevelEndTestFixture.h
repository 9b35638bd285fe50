#pragma once
// The play scene on the manual clock for the end of a level: a level record of three random
// colours at the level asked for, the player at a given level reached, the goal slide run,
// and helpers for the log lines the session writes and the results it queued offline.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "economy/LifeManager.h"
#include "engine/Debug.h"
#include "engine/Json.h"
#include "engine/KeyValueStore.h"
#include "server/NetworkManager.h"
#include "server/OfflineDataManager.h"
#include "session/GamePlayScene.h"
#include "session/IngameStateManager.h"
#include "support/EngineHarness.h"
#include "support/PlaySceneSetup.h"

class LevelEndFixture : public ::testing::Test {
protected:
    using GAME_STATE = IngameStateManager::GAME_STATE;
    using G = GameGlobalData;

    void SetUp() override {
        testing_support::ResetPlayScene();
        testing_support::PreparePlayer();
        h.StepFrame();
    }
    void TearDown() override { testing_support::ResetPlayScene(); }

    // Level `level` (25 reds in 20 moves) with the player at `reached`; back once it is in play.
    IngameStateManager& Play(int level, int reached, int storedStars = 0) {
        GameDataManager* data = GameDataManager::Instance();
        data->gameDataContainer->userInfo.game_level = reached;
        data->levelRnakingManager.emplace(data->gameDataContainer->gameLevelRankingList, reached);
        if (storedStars > 0) data->ADdStarPointToList(level - 1, storedStars);
        GamePlayScene::UseLevelRecord(testing_support::RandomThreeColourLevel("b1_25/", 20, level));
        G::NowPlayLevel = level;
        // A numbered level: a treasure level would build its ball's record instead.
        G::isTreauseLevel = false;
        if (OfflineDataManager* queue = OfflineDataManager::Instance()) queue->ClearOfflineData();
        engine::Prefs::SetString(OfflineDataManager::kStoreKey, "none");
        h.LoadScene(GamePlayScene::kSceneName, GamePlayScene::Build);
        IngameStateManager* state = IngameStateManager::Instance();
        for (int frames = 0; state->GetGameState() != GAME_STATE::PLAY && frames < 600; ++frames) h.StepFrame();
        EXPECT_EQ(state->GetGameState(), GAME_STATE::PLAY);
        engine::Debug::ClearCapturedLines();
        return *state;
    }

    // The object's path from its root, for the harness's presses.
    static std::string PathOf(const engine::GameObject* object) {
        std::string path;
        for (; object; object = object->parent()) path = object->name() + (path.empty() ? "" : "/" + path);
        return path;
    }

    static int Lines(std::string_view fragment) {
        const auto& lines = engine::Debug::CapturedLines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [fragment](const engine::LogLine& line) {
            return line.text.find(fragment) != std::string::npos;
        }));
    }

    // The entries of one list of the offline queue ("game_end", "game_start").
    static engine::Json Queued(const char* type) {
        const std::string text = engine::Prefs::GetString(OfflineDataManager::kStoreKey, "none");
        if (text == "none") return engine::Json::array();
        const engine::Json stored = engine::ParseJson(text).value();
        const engine::Json& params = stored.contains("params") ? stored["params"] : stored;
        return params.contains(type) ? params[type] : engine::Json::array();
    }

    // Frames until a log line holding `fragment` appears, at most `limit`; -1 when none did.
    int FramesUntilLine(std::string_view fragment, int limit = 600) {
        for (int frames = 0; frames <= limit; ++frames) {
            if (Lines(fragment) > 0) return frames;
            h.StepFrame();
        }
        return -1;
    }

    testing_support::EngineHarness h;
};
