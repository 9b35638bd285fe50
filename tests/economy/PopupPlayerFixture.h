#pragma once
// The economy popups' tests: a player whose account at the game server and saved record agree, in
// a bare scene of the lobby or the play scene (support/PopupTestScene), with the popup queue and
// the advertisement manager reset around each test. `PopupPlayerRunTest` plays against our game
// server (normal play), `PopupPlayerTest` against the double (faults and odd replies).
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>

#include "core/GameDataManager.h"
#include "core/LocalDataManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "economy/AdManager.h"
#include "server/ServerTestFixture.h"
#include "support/PopupTestScene.h"
#include "support/SceneRun.h"

namespace economy_tests {

template <class ServerFixture>
class PopupPlayer : public ServerFixture {
protected:
    static constexpr bool kOurServer = std::is_base_of_v<testing_support::GameServerRunTest, ServerFixture>;

    void SetUp() override {
        ServerFixture::SetUp();
        POPUP_DEFINE::ResetForTest();
        AdManager::ResetForTest();
    }
    void TearDown() override {
        POPUP_DEFINE::ResetForTest();
        AdManager::ResetForTest();
        ServerFixture::TearDown();
    }

    // Makes the account with `coin` and `level` at the server and signs the device in to it; the
    // returned record holds the same, for the test to add what else it keeps before UseRecord.
    UserGameDataContainer NewPlayer(int coin, int level) {
        if constexpr (kOurServer) {
            EXPECT_TRUE(this->SignInAs(level, coin));
            id = this->accountId;
        } else {
            id = this->server.CreateAccount();
            this->server.EditAccount(id, [coin, level](testing_support::GameServerDouble::Account& a) {
                a.coin = coin;
                a.game_level = level;
            });
            LocalDataManager::Instance()->SetHVUID(id);
        }
        UserGameDataContainer record;
        record.userInfo.hv_uid = id;
        record.userInfo.coin = coin;
        record.userInfo.game_level = level;
        return record;
    }
    static void UseRecord(UserGameDataContainer record) {
        GameDataManager::Instance()->gameDataContainer = std::move(record);
    }

    // The lobby runs the popup pump; tests whose play-scene popups are opened directly turn off
    // playScenePump.
    void LoadPopupScene(int sceneID) {
        GameGlobalData::CURRENT_SCENE = sceneID;
        testing_support::LoadPopupScene(this->h, "Scene" + std::to_string(sceneID), {sceneID},
                                        playScenePump || sceneID == GameGlobalData::LOBBY_SCENE);
    }

    std::string id;
    bool playScenePump = true;
};

class PopupPlayerTest : public PopupPlayer<server_tests::ServerTest> {};
class PopupPlayerRunTest : public PopupPlayer<testing_support::GameServerRunTest> {};

} // namespace economy_tests
