#pragma once
// A run through the real scenes against the game-server double (SceneRunTest), drawn
// offscreen at the default window size so that a test can keep pictures of what it passes.
//
//     class QuestRunShot : public sdl_test::SceneRunShot {};
//     TEST_F(QuestRunShot, ...) {
//         ASSERT_TRUE(EnterLobbyAs(20));
//         EXPECT_TRUE(Capture("quest-run-board.png"));
//     }
#include <memory>
#include <string>

#include "engine/sdl/SdlBackend.h"
#include "support/SceneRun.h"

namespace sdl_test {

class SceneRunShot : public testing_support::SceneRunTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Draws one frame into the data folder and keeps a copy as `name` in the working folder.
    bool Capture(const std::string& name);

    std::unique_ptr<engine::SdlBackend> backend;
};

} // namespace sdl_test
