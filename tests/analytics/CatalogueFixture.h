#pragma once
// One game state for the catalogue's events and a way to send an event through the real
// pipeline: the builder calls the sink, the sink the analytics facade, the facade the
// social SDK's log and the in-house uploader, whose pool is flushed into the failed-batch
// cache (no endpoint is set in tests). What the uploader wrote there is what a test reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Json.h"
#include "support/EngineHarness.h"
#include "support/ScriptedDeviceBridge.h"
#include "support/ScriptedNetworkReachability.h"
#include "support/ScriptedSocialNetwork.h"

struct UserInfo_Jons;
class FacebookManager;

namespace AppEvents {
class HalvindEvent;
}

namespace testing_support {

// One record as the uploader wrote it.
struct UploadedEvent {
    std::string name;       // lower-cased, as uploaded
    // The event's own parameters in their order, lower-cased keys. The uploader's fixed
    // attributes replace an event key of the same name in place: an event's "PLATFORM" is
    // uploaded as the device's platform ("Android" here).
    engine::Json params;
    engine::Json typeHints; // "float" for each floating parameter of the event
    engine::Json valueToSum;  // as uploaded: 0 when the event has none
    bool hasValueToSum = false; // the social SDK's view: none and 0 differ there
    engine::Json record;    // the whole record, uploader fields included

    // The event's own parameter keys in order.
    std::vector<std::string> Keys() const;
    // One parameter; null when the event does not carry it.
    engine::Json At(std::string_view key) const;
    bool IsFloat(std::string_view key) const;
};

class CatalogueFixture : public ::testing::Test {
public:
    // Wednesday 4 March 2026, 23:47:12 UTC (the harness's local clock is UTC).
    static constexpr std::int64_t kNowSeconds = 1'772'668'032;
    static constexpr int kCoins = 1200;
    static constexpr int kLives = 4;
    static constexpr int kTopLevel = 77;
    static constexpr int kPlayLevel = 42;

protected:
    // The fixture player: user "4321" with 1200 coins, 4 lives, top level 77, playing
    // level 42, 3 purchases worth 10 dollars, VIP grade 2; owned items 1..8 and 15 with
    // counts 1..9; a catalogue row for each with bundle prices iid x 10, x 20, x 30;
    // costume specs 30..33 (10 cards each) and owned costumes 30 (10), 31 (5), 32 (12).
    void SetUp() override;
    void TearDown() override;
    static void ResetAll();

    // Everything `send` makes the uploader record, in order, lifecycle records left out.
    std::vector<UploadedEvent> SendThrough(const std::function<void()>& send);
    // The one record `send` makes; a failure and an empty record when there is not exactly one.
    UploadedEvent SendOne(const std::function<void()>& send);
    // Pumps the pool into the cache and returns every new record (lifecycle ones left out).
    std::vector<UploadedEvent> Flush();
    // A catalogue row's check of one record: its name, its parameters (JSON object text, keys
    // in order), its floating keys in order and its value to sum (none: the event has none).
    static void ExpectUploaded(const UploadedEvent& event, std::string_view name, std::string_view params,
                               const std::vector<std::string>& floats, std::optional<double> value);

    static UserInfo_Jons& user();
    static FacebookManager& social();

    testing_support::ScopedSocialNetwork sdk;
    testing_support::ScopedNetworkReachability reachability;
    testing_support::ScopedDeviceBridge device;
    testing_support::EngineHarness h;
    AppEvents::HalvindEvent* uploader = nullptr;
};

} // namespace testing_support
