/*
 * Points the network manager at a server double on loopback before creating it, then pumps frames
 * until the start-up version check has passed and clears the recorded commands, so a test sees
 * only its own traffic. Static state is reset both before and after a test, because singletons and
 * settings would carry over to the next one. Requests are answered in real time while the engine
 * moves only when stepped, so tests wait through the pump helpers. The scripted doubles and the
 * harness are members that live as long as the test.
 */
#pragma once
// The social tests' frame: the engine harness, the game-server double on loopback (also the
// graph host for pictures), scripted reachability and a scripted social SDK.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/Singleton.h"
#include "core/popup/POPUP_DEFINE.h"
#include "engine/Debug.h"
#include "engine/RuntimeSprites.h"
#include "engine/Settings.h"
#include "engine/image/ImageCodec.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"
#include "social/SocialId.h"
#include "support/EngineHarness.h"
#include "support/GameServerDouble.h"
#include "support/ScriptedNetworkReachability.h"
#include "support/ScriptedSocialNetwork.h"

namespace social_tests {

using namespace std::chrono_literals;
using SdkResult = platform::SocialNetwork::Result;

class SocialTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAll();
        ASSERT_TRUE(server.Start());
        // The addresses have to be in place before the manager is created below, so that its first
        // request already goes to the double.
        engine::Settings::Set(NetworkManager::kDevUrlSetting, server.Url());
        engine::Settings::Set(NetworkManager::kLiveUrlSetting, server.Url());
        engine::Settings::Set(SocialId::kGraphUrlSetting, server.GraphUrl());
        network = NetworkManager::Instance();
        ASSERT_NE(network, nullptr);
        h.StepFrame();
        // Shorter than the 5 s that PumpUntil waits by default, so a single request that times out
        // can still be seen to fail.
        network->connectionTimeout = 2.0;
        network->timeout = 2.0;
        ASSERT_TRUE(PumpUntil([this] { return network->InitialVersionCheckSuccessed; }));
        server.ClearRecord();
    }
    // Runs before the members are destroyed, so the singletons go while the harness and the
    // doubles still exist.
    void TearDown() override { ResetAll(); }

    static void ResetAll() {
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
        POPUP_DEFINE::ResetForTest();
        FacebookManager::ResetStaticsForTest();
        engine::Settings::ResetForTest();
    }

    // The manager after its first frame (the SDK's start has ended by then).
    FacebookManager& StartManager() {
        FacebookManager* manager = FacebookManager::Instance();
        h.StepFrame();
        return *manager;
    }

    // The condition is tested before the clock and before a frame, so one that already holds costs
    // nothing. Returns false once the limit has passed in real time, and the caller must check
    // that.
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            h.StepFrame();
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }
    // For cases with no condition to wait for: 30 frames give at least 60 ms of real time for a
    // reply to arrive.
    void PumpFrames(int frames) {
        for (int i = 0; i < frames; ++i) {
            h.StepFrame();
            std::this_thread::sleep_for(2ms);
        }
    }

    // The commands that reached the double, without the analytics counts ("appevent…") that
    // the reports send on their own schedule.
    std::vector<std::string> Commands() const {
        std::vector<std::string> names;
        // Searching backwards from position 0 matches only at the start of the name, so a name
        // with "appevent" further inside is kept.
        for (std::string& name : server.CommandNames())
            if (name.rfind("appevent", 0) != 0) names.push_back(std::move(name));
        return names;
    }

    // Counts lines, not matches: a line that contains the text twice counts once.
    static int CountLog(std::string_view containing) {
        int count = 0;
        for (const auto& line : engine::Debug::CapturedLinesSnapshot())
            if (line.text.find(containing) != std::string::npos) ++count;
        return count;
    }

    // An encoded picture well over 100 bytes.
    static std::string PictureBytes(std::uint8_t shade, int size = 16) {
        engine::RgbaImage image;
        image.width = size;
        image.height = size;
        for (int i = 0; i < size * size; ++i) {
            // The values wrap at 256, for example shade 0 at i = 40 gives 280 - 256 = 24. The
            // changing bytes keep the PNG from shrinking to almost nothing.
            image.pixels.push_back(static_cast<std::uint8_t>(shade + i * 7));
            image.pixels.push_back(static_cast<std::uint8_t>(i * 13));
            image.pixels.push_back(shade);
            image.pixels.push_back(255);
        }
        const std::vector<std::uint8_t> png = engine::EncodePng(image);
        return std::string(png.begin(), png.end());
    }

    // The error text comes first in the result and the raw reply second; an empty error marks
    // success.
    static SdkResult Ok(std::string raw) { return SdkResult{"", std::move(raw)}; }
    static SdkResult Error(std::string error) { return SdkResult{std::move(error), ""}; }

    testing_support::GameServerDouble server;   // outlives the engine's HTTP client
    testing_support::ScopedNetworkReachability reachability;
    testing_support::ScopedSocialNetwork sdk;
    testing_support::EngineHarness h;
    // Not owned: it points to the singleton and is no longer valid once TearDown has reset it.
    NetworkManager* network = nullptr;
};

} // namespace social_tests
