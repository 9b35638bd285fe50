#pragma once
// The pre-level popup in the lobby scene over a player with records for levels 1 to 60, the
// three start boosters in the catalogue (unlocked at levels 1, 10 and 15) and the social
// SDK's event log.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/Singleton.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "economy/LifeManager.h"
#include "engine/GameObject.h"
#include "engine/UIControls.h"
#include "lobby/LevelInfoPopup.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "lobby/UILevelInfoBooster.h"
#include "server/NetworkManager.h"
#include "session/HardLevelManager.h"
#include "social/FacebookManager.h"
#include "support/EngineHarness.h"
#include "support/ScriptedSocialNetwork.h"

namespace lobby_test {

class LevelInfoPopupFixture : public ::testing::Test {
protected:
    using G = GameGlobalData;
    using D = POPUP_DEFINE;

    void SetUp() override {
        ResetAll();
        G::GameMaxLevel = 60;
        GameDataManager::Instance()->gameDataContainer = UserGameDataContainer{};
        GameLevelDataContainer levels;
        for (int gid = 1; gid <= 60; ++gid) {
            GameInfo_Json level;
            level.gid = gid;
            level.goal_data = "b1_20/b2_" + std::to_string(gid) + "/";
            levels.gameRankList.push_back(level);
        }
        GameDataManager::SetLevelData(std::move(levels));
        FillPlayer();
    }
    void TearDown() override { ResetAll(); }

    // Level 20 reached, the catalogue's three boosters, two of each owned, three lives.
    static void FillPlayer() {
        User().game_level = 20;
        NetworkManager::Instance()->itemList()->clear();
        for (auto [iid, unlock] : {std::pair{8, 1}, std::pair{6, 10}, std::pair{7, 15}}) {
            ItemList_Json row;
            row.iid = iid;
            row.item_type = 1;
            row.unlock_level = unlock;
            NetworkManager::Instance()->itemList()->push_back(row);
        }
        SetOwned(8, 2);
        SetOwned(6, 2);
        SetOwned(7, 2);
        LifeManager::Instance()->life = 3;
    }

    static void ResetAll() {
        ResetSingletonsForTest();
        G::ResetForTest();
        D::ResetForTest();
        FacebookManager::ResetStaticsForTest();
    }

    static UserInfo_Jons& User() { return *NetworkManager::Instance()->userInfo(); }

    static void SetOwned(int iid, int count) {
        std::vector<MyItem_Json>& items = User().myItemList;
        for (MyItem_Json& row : items)
            if (row.iid == iid) {
                row.item_cnt = count;
                return;
            }
        MyItem_Json row;
        row.iid = iid;
        row.item_cnt = count;
        items.push_back(row);
    }
    // The buff of a start booster on for `seconds`, as a grant starts it; 0 ends it.
    static void SetBuff(int iid, int seconds) {
        LifeManager& life = *LifeManager::Instance();
        int LifeManager::*flag = iid == 8 ? &LifeManager::isRocketBuff
                                 : iid == 6 ? &LifeManager::isUFOBuff
                                            : &LifeManager::isTurtleBuff;
        int LifeManager::*time = iid == 8 ? &LifeManager::RocketBuffTime
                                 : iid == 6 ? &LifeManager::UFOBuffTime
                                            : &LifeManager::TurtleBuffTime;
        if (seconds > 0) {
            if (iid == 8) life.InitRocketTick();
            if (iid == 6) life.InitUFOTick();
            if (iid == 7) life.InitTurtleTick();
        }
        life.*flag = seconds > 0 ? 1 : 0;
        life.*time = seconds;
    }
    static int Owned(int iid) {
        for (const MyItem_Json& row : User().myItemList)
            if (row.iid == iid) return row.item_cnt;
        return -1;
    }

    void StartLobby() {
        sdk->Init([] {}, [](bool) {});
        h.LoadScene(Lobby::kSceneName, &LobbyScene::Build);
        D::ResetForTest(); // the scene start's own popups are not looked at here
        h.StepFrame();
    }

    // Opens the popup for `level` through the popup route, as the lobby's pump does, and lets
    // the open animation finish.
    LevelInfoPopup& Open(int level) {
        G::NowPlayLevel = level;
        PopupManager::Instance()->Showpopup(D::POPUP_LEVELINFO);
        h.RunSeconds(1.0);
        LevelInfoPopup* popup = LevelInfoPopup::Instance();
        EXPECT_NE(popup, nullptr);
        return *popup;
    }

    static UILevelInfo& View(LevelInfoPopup& popup) { return *popup.uiLevelInfo; }
    static UILevelInfoBooster& Slot(LevelInfoPopup& popup, int iid) {
        UILevelInfo& view = View(popup);
        return iid == 8 ? *view.uiBoosterMove3 : iid == 6 ? *view.uiBoosterUFO : *view.uiBoosterTurtle;
    }
    static bool Active(const engine::Ref<engine::GameObject>& object) { return object && object->activeSelf(); }

    // Clicks a booster slot's button as a press would.
    static void Press(LevelInfoPopup& popup, int iid) { Slot(popup, iid).ItemButton()->onClick.Invoke(); }

    // The queue as it will be shown: its last entry first.
    static std::vector<int> ShownOrder() { return {D::listPopup.rbegin(), D::listPopup.rend()}; }

    // The events of one name the social SDK received, oldest first.
    std::vector<platform::EventParameters> Events(std::string_view name) const {
        std::vector<platform::EventParameters> found;
        for (const auto& e : sdk->events)
            if (e.name == name) found.push_back(e.parameters);
        return found;
    }
    static std::string TextOf(const platform::EventParameters& p, const char* key) {
        const platform::EventValue* v = p.Find(key);
        return v ? std::get<std::string>(*v) : std::string("(absent)");
    }

    testing_support::ScopedSocialNetwork sdk;
    testing_support::EngineHarness h;
};

} // namespace lobby_test
