#pragma once
// The unattended loop `make run` shows without a display: the game from its boot scene, the
// title's prompts answered by a script, and the bot playing every level the game opens. The
// runner lives across scene changes, puts a bot into each play scene, asks for a picture of
// every scene it enters and of every level's end, and reports the loop's end: the lobby
// reached after a level, or a decided level or another scene that leads nowhere.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/AutoPlayDriver.h"
#include "engine/Component.h"

namespace autoplay {

class LoopRun : public engine::Component {
public:
    // The runner, kept across scene changes.
    static LoopRun* Launch(std::uint32_t seed);

    // A picture is due; the name says of what ("loop-03-level-2.png").
    std::function<void(const std::string& name)> onScreenshot;
    // The loop has ended, with why ("lobby after level 4", "stalled after level 4").
    std::function<void(const std::string& why)> onFinished;

    double sceneShotDelay = 3.0;     // past the title scroll and a level's goal slide
    double settleSeconds = 1.0;      // the scene's picture waits until nothing has moved this long
    double settleLatest = 12.0;      // ... or until this long after the scene began, when it never rests
    double stallSeconds = 90.0;      // a decided level after which no scene comes
    double sceneStallSeconds = 90.0; // a scene outside the levels where nothing moves on
    // Where the loop ends once its picture is taken ("level 6"); empty: the lobby after a level.
    std::string endAt;

    // The scenes entered, in order: "Login", "level 1", "Lobby", ...
    const std::vector<std::string>& visited() const { return visited_; }
    // Each level's end as the bot saw it: "1 clear", "5 game over".
    const std::vector<std::string>& decisions() const { return decisions_; }
    bool finished() const { return finished_; }

protected:
    void Update() override;

private:
    void Enter(const std::string& scene);
    void Finish(const std::string& why);
    std::string ShotName(const std::string& what);

    std::uint32_t seed_ = 1;
    engine::Ref<AutoPlayDriver> driver_;
    std::string scene_;
    std::vector<std::string> visited_;
    std::vector<std::string> decisions_;
    double enteredAt_ = 0.0;
    double movedAt_ = 0.0; // the last frame a tween ran (a popup opening, the marker walking)
    bool shotTaken_ = true;
    double decidedAt_ = -1.0;
    int shots_ = 0;
    int levelsPlayed_ = 0;
    int lastLevel_ = 0;
    bool endAtShot_ = false;
    bool finished_ = false;
};

} // namespace autoplay
