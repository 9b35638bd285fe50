#pragma once
// Runs one test of this same test binary as a child process, for tests that kill a run
// half-way (SIGKILL at a random frame) and check what it left behind.
#include <sys/types.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

struct ChildProcess {
    pid_t pid = -1;         // -1: the child could not be started
    FILE* out = nullptr;    // the child's standard output; its errors go to /dev/null
};

// Starts this binary with `--gtest_filter=<testName>` and the parent's environment plus `extraEnv`
// (name, value pairs). A `launcher` (a program found on the PATH and its arguments) runs the
// binary under it, as `dbus-run-session --` does for a test that needs its own session bus.
ChildProcess SpawnTestChild(const std::string& testName,
                            const std::vector<std::pair<std::string, std::string>>& extraEnv,
                            const std::vector<std::string>& launcher = {});

} // namespace testing_support

namespace testing_support {

class EngineHarness;

// After a killed run, in a game started again over its data folder: the device store and the
// state cache read back whole.
void ExpectSavedStateReadable();
// Sends what the offline queue holds and waits (up to 10 s of real time) until it is empty.
void ReplayOfflineQueue(EngineHarness& h);

} // namespace testing_support
