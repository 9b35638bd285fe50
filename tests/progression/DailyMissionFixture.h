/*
 * Gives two suites one set of helpers for driving the mission's state machine, with the server
 * behind it picked by a template's base class. Setup runs the base fixture, clears the manager and
 * popup state, gives the player an account and a fresh data record, and takes the manager's
 * instance last. A test then sets a level or a reply, asks for the state and reads where the
 * machine went. Events gathered by the social double are read back through the event helpers.
 */
#pragma once
// The daily mission against our game server or the double: a logged-in player with game data in
// the lobby, the run's mission manager, and helpers to run the machine's requests to their end.
#include <string>
#include <type_traits>
#include <vector>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "engine/Debug.h"
#include "economy/LifeManager.h"
#include "progression/STMManger.h"
#include "server/ServerTestFixture.h"
#include "support/SceneRun.h"
#include "support/ScriptedSocialNetwork.h"

namespace mission_tests {

using G = GameGlobalData;
using D = POPUP_DEFINE;
using S = STMManger::eState;
using testing_support::GameServerDouble;
using testing_support::Reply;

template <class ServerFixture>
class DailyMissionOn : public ServerFixture {
protected:
    // Decided at compile time: the branches on it sit in if constexpr, so the one not taken may
    // name members that the chosen base does not have.
    static constexpr bool kOurServer = std::is_base_of_v<testing_support::GameServerRunTest, ServerFixture>;

    void SetUp() override {
        ServerFixture::SetUp();
        STMManger::ResetForTest();
        D::ResetForTest();
        if constexpr (kOurServer) {
            ASSERT_TRUE(this->SignInAs(30));
            account = this->accountId;
        } else {
            account = this->server.CreateAccount();
            LocalDataManager::Instance()->SetHVUID(account);
        }
        // The base depends on the template parameter, so its members need this-> here; a bare name
        // would not be looked up in it.
        this->network->retry = 0;
        UserGameDataContainer record;
        record.userInfo.hv_uid = account;
        GameDataManager::Instance()->gameDataContainer = std::move(record);
        G::GameMaxLevel = 200;
        G::CURRENT_SCENE = G::LOBBY_SCENE;
        // Comes after account is filled in, because the double's branch of SetLevel finds the
        // account by that id.
        SetLevel(30);
        LifeManager::Instance();
        social->Init([] {}, [](bool) {});
        stm = STMManger::Instance();
    }
    void TearDown() override {
        // The manager and popups are reset while the base fixture they work with still stands.
        STMManger::ResetForTest();
        D::ResetForTest();
        ServerFixture::TearDown();
    }

    // Writes the level on both sides, the client's user info and the server's account, so that the
    // two agree when the machine asks.
    void SetLevel(int level) {
        this->network->userInfo()->game_level = level;
        if constexpr (kOurServer)
            this->SetAccount("game_level", level);
        else
            this->server.EditAccount(account, [level](GameServerDouble::Account& a) { a.game_level = level; });
    }
    // Runs a change or a check whose request answers later, until the machine has moved on.
    bool Settle(S from) {
        // True as soon as the machine has left the given state, wherever it went, so the caller
        // still has to check the new one.
        return this->PumpUntil([this, from] { return stm->currentStateName != from; });
    }
    // From scratch: the state asked for, as at the run's first lobby.
    bool Ask() {
        // Entering NOT_INIT sends the state request, whatever state the machine was in; its reply
        // moves it on.
        stm->ChangeState(S::NOT_INIT);
        return Settle(S::NOT_INIT);
    }
    std::vector<std::string> EventNames() const {
        std::vector<std::string> names;
        for (const auto& event : social->events) names.push_back(event.name);
        return names;
    }

    // Matches part of a name: "BOX_COMPLETED_M" also finds "FIRST_BOX_COMPLETED_M". The copies
    // keep the order in which the events were logged.
    std::vector<testing_support::ScriptedSocialNetwork::LoggedEvent> EventsNamed(std::string_view part) const {
        std::vector<testing_support::ScriptedSocialNetwork::LoggedEvent> found;
        for (const auto& event : social->events)
            if (event.name.find(part) != std::string::npos) found.push_back(event);
        return found;
    }
    // Compares the whole text, trailing spaces included.
    static bool HasLine(const std::string& text) {
        for (const engine::LogLine& line : engine::Debug::CapturedLinesSnapshot())
            if (line.text == text) return true;
        return false;
    }
    static std::string ParamText(const testing_support::ScriptedSocialNetwork::LoggedEvent& event,
                                 std::string_view key) {
        // A missing parameter gives "<absent>", which a failed comparison shows apart from an
        // empty value.
        const platform::EventValue* value = event.parameters.Find(key);
        return value ? platform::EventValueText(*value) : std::string("<absent>");
    }

    testing_support::ScopedSocialNetwork social;
    std::string account;
    STMManger* stm = nullptr;
};

// Against the double: its scripted mission states, odd replies and failures.
class DailyMissionFixture : public DailyMissionOn<server_tests::ServerTest> {
protected:
    // Fixes the double's answer to the state request; a null value takes the script away again.
    void Script(engine::Json happiness) {
        server.EditAccount(account, [&](GameServerDouble::Account& a) { a.mirelHappiness = std::move(happiness); });
    }
    // Builds a state reply: gift levels and claimed levels as comma-separated text, and the time
    // left in seconds, one day unless given.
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
};

// Against our game server (normal play).
class DailyMissionRunFixture : public DailyMissionOn<testing_support::GameServerRunTest> {};

} // namespace mission_tests
