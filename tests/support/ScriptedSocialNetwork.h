#pragma once
// Social-network SDK fake: the test decides when and how initialisation ends, and reads
// back every event logged to it.
//
//     testing_support::ScopedSocialNetwork sdk;   // installed for this test
//     sdk->completeInitAtOnce = false;
//     ... game calls Init ...
//     sdk->CompleteInit(true);
#include <optional>
#include <string>
#include <vector>

#include "platform/SocialNetwork.h"

namespace testing_support {

class ScriptedSocialNetwork final : public platform::SocialNetwork {
public:
    struct LoggedEvent {
        std::string name;
        std::optional<float> valueToSum;
        platform::EventParameters parameters;
    };

    // Script.
    bool completeInitAtOnce = true;  // Init completes inside the call, with initSucceeds
    bool initSucceeds = true;

    // Ends a pending Init; false when none is pending.
    bool CompleteInit(bool success);
    // The SDK's screens cover (false) or uncover (true) the game.
    void ReportGameShown(bool isGameShown);

    // Record.
    int initCalls = 0;
    int activateCalls = 0;
    std::vector<LoggedEvent> events;  // only those logged while initialised

    void Init(InitCompleteCallback onInitComplete, HideCallback onHideUnity) override;
    bool IsInitialized() const override { return initialized_; }
    void ActivateApp() override { ++activateCalls; }
    void LogAppEvent(std::string_view eventName, std::optional<float> valueToSum,
                     const platform::EventParameters& parameters) override;

private:
    bool initialized_ = false;
    InitCompleteCallback pendingInit_;
    HideCallback onHide_;
};

using ScopedSocialNetwork = platform::ScopedPlatformService<platform::SocialNetwork, ScriptedSocialNetwork>;

} // namespace testing_support
