// The engine commits the device store at the end of a frame, at focus loss and at quit.
#include <gtest/gtest.h>

#include "engine/KeyValueStore.h"
#include "support/EngineHarness.h"

using testing_support::EngineHarness;

namespace {

int ReadBack(const std::filesystem::path& folder, const char* key) {
    engine::KeyValueStore other(folder);
    return other.GetInt(key, -1);
}

TEST(EngineStoreTest, ChangesReachTheDatabaseAtFrameEndFocusLossAndQuit) {
    EngineHarness h;
    engine::Prefs::SetInt("frame", 1);
    EXPECT_EQ(ReadBack(h.dataDir(), "frame"), -1) << "not before the frame ends";
    h.StepFrame();
    EXPECT_EQ(ReadBack(h.dataDir(), "frame"), 1);

    engine::Prefs::SetInt("focus", 2);
    h.engine().NotifyFocus(false);
    EXPECT_EQ(ReadBack(h.dataDir(), "focus"), 2);

    engine::Prefs::SetInt("quit", 3);
    h.engine().Quit();
    EXPECT_EQ(ReadBack(h.dataDir(), "quit"), 3);
    EXPECT_FALSE(h.engine().deviceStore()->HasPendingChanges());
}

} // namespace
