#pragma once
// The bot in the running game: a component of the play scene that waits for the board to
// settle, thinks a moment, and taps through the same pointer input a player's finger feeds.
// `make run` on a machine without a display uses it to show a level being played.
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <string>

#include "engine/Component.h"

namespace autoplay {

class AutoPlayDriver : public engine::Component {
public:
    int thinkFrames = 45;   // 0.75 s between a settled board and the next tap
    double noise = 0.35;
    // After each counted move, with the moves used so far.
    std::function<void(int movesUsed)> onMove;
    // Once the session has decided the level ("clear", "continue offer", "game over"), 1.5 s later.
    std::function<void(const std::string& decision)> onFinished;

    void Seed(std::uint32_t seed) { nudge_.seed(seed); }

protected:
    void Update() override;

private:
    void Press(int x, int y);
    // While a tutorial step is up the bot passes it as a new player is shown: a tap anywhere,
    // the allowed cell, or the highlighted item. False when no tutorial runs.
    bool PassTutorialStep();
    static bool BoardTakesTutorialTap();
    std::mt19937 nudge_{1};
    int stillFrames_ = 0;
    int sinceTap_ = 0;
    int movesUsed_ = 0;
    int movesBefore_ = 0;
    int movesAtPress_ = 0;
    bool released_ = true;
    int pressX_ = -1, pressY_ = -1;
    std::set<int> refused_;
    int afterDecision_ = -1;
};

} // namespace autoplay
