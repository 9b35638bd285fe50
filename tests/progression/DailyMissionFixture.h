#pragma once
// The daily mission against the game-server double: a logged-in player with game data in the
// lobby, the run's mission manager, and helpers to run the machine's requests to their end.
#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "engine/Debug.h"
#include "economy/LifeManager.h"
#include "progression/STMManger.h"
#include "server/ServerTestFixture.h"
#include "support/ScriptedSocialNetwork.h"

namespace mission_tests {

using G = GameGlobalData;
using D = POPUP_DEFINE;
using S = STMManger::eState;
using testing_support::GameServerDouble;
using testing_support::Reply;

class DailyMissionFixture : public server_tests::ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        STMManger::ResetForTest();
        D::ResetForTest();
        network->retry = 0;
        account = server.CreateAccount();
        LocalDataManager::Instance()->SetHVUID(account);
        UserGameDataContainer record;
        record.userInfo.hv_uid = account;
        GameDataManager::Instance()->gameDataContainer = std::move(record);
        G::GameMaxLevel = 200;
        G::CURRENT_SCENE = G::LOBBY_SCENE;
        SetLevel(30);
        LifeManager::Instance();
        social->Init([] {}, [](bool) {});
        stm = STMManger::Instance();
    }
    void TearDown() override {
        STMManger::ResetForTest();
        D::ResetForTest();
        ServerTest::TearDown();
    }

    void SetLevel(int level) {
        network->userInfo()->game_level = level;
        server.EditAccount(account, [level](GameServerDouble::Account& a) { a.game_level = level; });
    }
    void Script(engine::Json happiness) {
        server.EditAccount(account, [&](GameServerDouble::Account& a) { a.mirelHappiness = std::move(happiness); });
    }
    static engine::Json Happiness(std::string gids, std::string rewarded, int remain = 86400,
                                  engine::Json rewards = engine::Json::array()) {
        return {{"code", 200},
                {"happinessGids", std::move(gids)},
                {"happinessRewardedGids", std::move(rewarded)},
                {"happinessRemainTime", remain},
                {"happinessRewardInfo", std::move(rewards)}};
    }
    int Sent(const std::string& cmd) const {
        int n = 0;
        for (const std::string& name : server.CommandNames()) n += name == cmd ? 1 : 0;
        return n;
    }
    // Runs a change or a check whose request answers later, until the machine has moved on.
    bool Settle(S from) {
        return PumpUntil([this, from] { return stm->currentStateName != from; });
    }
    // From scratch: the state asked for, as at the run's first lobby.
    bool Ask() {
        stm->ChangeState(S::NOT_INIT);
        return Settle(S::NOT_INIT);
    }
    std::vector<std::string> EventNames() const {
        std::vector<std::string> names;
        for (const auto& event : social->events) names.push_back(event.name);
        return names;
    }

    std::vector<testing_support::ScriptedSocialNetwork::LoggedEvent> EventsNamed(std::string_view part) const {
        std::vector<testing_support::ScriptedSocialNetwork::LoggedEvent> found;
        for (const auto& event : social->events)
            if (event.name.find(part) != std::string::npos) found.push_back(event);
        return found;
    }
    static bool HasLine(const std::string& text) {
        for (const engine::LogLine& line : engine::Debug::CapturedLinesSnapshot())
            if (line.text == text) return true;
        return false;
    }
    static std::string ParamText(const testing_support::ScriptedSocialNetwork::LoggedEvent& event,
                                 std::string_view key) {
        const platform::EventValue* value = event.parameters.Find(key);
        return value ? platform::EventValueText(*value) : std::string("<absent>");
    }

    testing_support::ScopedSocialNetwork social;
    std::string account;
    STMManger* stm = nullptr;
};

} // namespace mission_tests
