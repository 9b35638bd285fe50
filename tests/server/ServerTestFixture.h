#pragma once
// The server tests' frame: the engine harness, the game-server double on loopback, a
// scripted reachability flag, and every SERVER_CALL report collected in order.
//
// Real sockets: the pumps step whole frames of the manual clock with a short breather,
// so a timeout of 0.2 s under test is 12 frames of game clock and a few ms of real time.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/GameGlobalData.h"
#include "core/Singleton.h"
#include "engine/Debug.h"
#include "engine/Settings.h"
#include "server/NetworkManager.h"
#include "server/ServerCallReport.h"
#include "support/EngineHarness.h"
#include "support/GameServerDouble.h"
#include "support/ScriptedNetworkReachability.h"

namespace server_tests {

using namespace std::chrono_literals;

struct ServerCall {
    std::string state;
    float value = 0;
};

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
        engine::Settings::ResetForTest();
        ServerCallReport::ResetForTest();
        ASSERT_TRUE(server.Start());
        engine::Settings::Set(NetworkManager::kDevUrlSetting, server.Url());
        engine::Settings::Set(NetworkManager::kLiveUrlSetting, server.Url());
        ServerCallReport::Reported().Add([this](const std::string& state, float value) {
            calls.push_back(ServerCall{state, value});
        });
        network = NetworkManager::Instance();
        ASSERT_NE(network, nullptr);
        h.StepFrame();   // its Start reads the stored timeouts; the tests set their own after
        network->connectionTimeout = 2.0;
        network->timeout = 2.0;
        // The start's own version check is answered before a test begins, and not counted.
        ASSERT_TRUE(PumpUntil([this] { return network->InitialVersionCheckSuccessed; }));
        server.ClearRecord();
    }

    void TearDown() override {
        ServerCallReport::ResetForTest();
        engine::Settings::ResetForTest();
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
    }

    // The limit is wall time for the double's thread, so it allows for a loaded machine.
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 20000ms) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            h.StepFrame();
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }
    void PumpFrames(int frames) {
        for (int i = 0; i < frames; ++i) {
            h.StepFrame();
            std::this_thread::sleep_for(2ms);
        }
    }

    std::vector<std::string> States() const {
        std::vector<std::string> states;
        for (const ServerCall& call : calls) states.push_back(call.state);
        return states;
    }

    testing_support::GameServerDouble server;   // outlives the engine's HTTP client
    testing_support::ScopedNetworkReachability reachability;
    testing_support::EngineHarness h;
    NetworkManager* network = nullptr;
    std::vector<ServerCall> calls;
};

} // namespace server_tests
