/*
 * Counts starts and flips the shown state, ignoring toggles and send-log presses until Start has
 * run.
 */
#include "support/ScriptedDebugConsole.h"

namespace testing_support {

void ScriptedDebugConsole::Start() { ++starts; }

void ScriptedDebugConsole::Toggle() {
    if (!IsStarted()) return;
    ++toggles;
    shown_ = !shown_;
}

void ScriptedDebugConsole::PressSendLog() {
    if (IsStarted()) SendLogPressed.Invoke();
}

} // namespace testing_support
