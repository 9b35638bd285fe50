#pragma once
// A debug console for tests: records starts and toggles, shows the log text it is given, and
// presses its send-log button on request.
//
//     testing_support::ScopedDebugConsole console;
//     ... the staff path runs ...
//     EXPECT_EQ(console->starts, 1);
#include <string>

#include "platform/DebugConsole.h"
#include "platform/PlatformService.h"

namespace testing_support {

class ScriptedDebugConsole final : public platform::DebugConsole {
public:
    // Script.
    std::string logText; // what the log label reads

    // Record.
    int starts = 0;
    int toggles = 0;

    // The send-log button pressed; nothing before Start, like the real one's hidden button.
    void PressSendLog();

    void Start() override;
    bool IsStarted() const override { return starts > 0; }
    void Toggle() override;
    bool IsShown() const override { return shown_; }
    std::string LogText() override { return logText; }

private:
    bool shown_ = false;
};

using ScopedDebugConsole = platform::ScopedPlatformService<platform::DebugConsole, ScriptedDebugConsole>;

} // namespace testing_support
