#pragma once
// Timed inputs for unattended runs (--script FILE), fed through the engine's input path.
// One step a line, "#" starts a comment:
//
//   1.0 type 20           keys typed one by one (digits and letters)
//   1.5 press AcceptButton  a press and release at the centre of the named button
//   9.0 back              the back key
//   12 await NextButton 60  from 12 s on, a press as soon as the button can be pressed
//   13 expect QuestButton 60  from 13 s on, waits until the button can be pressed, without pressing it
//   13 maybe OKButton 5     an await that goes on without the press when the button never comes
//   14 shot tour-quests     once the screen has stood still for two seconds with no network wait
//                           showing, a picture named tour-quests.png
//   15 calm 30              each popup shown closed (the back key, then its OK button) until none is
//                           shown or queued, up to 30 s; it stops early at a popup neither closes
//                           (a league notice, a tutorial), which the next steps answer
//   16 quit                 the game ends
//
// Times are seconds since the script started, in order. A step whose button is not on
// screen and pressable at its time fails the run: it is logged and the game quits. An
// awaited button may come later, up to its seconds (120 when not given) from when the step is
// reached; the steps after it
// wait for it, as they wait for a see, a shot and a calm.
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Input.h"
#include "engine/Math.h"

class InputScript : public engine::Component {
public:
    struct Step {
        double at = 0.0;
        enum class Kind { Press, Type, Back, Await, Expect, Maybe, Shot, Calm, Quit } kind = Kind::Press;
        std::string argument;
        double within = 120.0; // an awaited button's or a calm's longest wait
    };

    // The steps of a script text; none (and the line reported in `error`) when a line is unreadable.
    static std::optional<std::vector<Step>> Parse(const std::string& text, std::string* error);
    static std::optional<std::vector<Step>> Load(const std::filesystem::path& file, std::string* error);

    // Starts a runner that lives across scene changes.
    static InputScript* Run(std::vector<Step> steps);

    static inline bool failed = false;   // a step missed its target
    // Takes the picture a shot step asks for ("tour-quests.png"); without one the step only logs.
    static inline std::function<void(const std::string& file)> onShot;
    bool finished() const { return steps_.empty() && events_.empty(); }

protected:
    void Update() override;

private:
    struct Event {
        bool key = false;
        engine::KeyCode code = engine::KeyCode::None;
        bool down = false;
        engine::Vector2 point;
    };
    bool Begin(const Step& step);
    // A press at the centre of the named button; false when it is not on screen and pressable.
    bool Press(const Step& step);
    bool Seen(const Step& step); // logs the expected button's arrival
    void Fail(const std::string& why);
    // The steps that wait for the screen: true once done.
    bool Shoot(const Step& step, double now);
    bool Calm(const Step& step, double now);

    std::deque<Step> steps_;
    std::deque<Event> events_;   // one fed per frame, so presses and releases land apart
    double started_ = -1.0;
    double awaitSeen_ = -1.0; // when the awaited button was first seen
    double frontSince_ = -1.0; // when the waiting step in front began: its seconds count from there
    int stillPopup_ = -1;     // the popup on screen while the shot waits, and since when
    double stillSince_ = -1.0;
    double lastBack_ = -1.0; // the calm's last back key
    double quietSince_ = -1.0;
    int calmPopup_ = -1; // the popup the calm works on, and its presses so far
    int calmTries_ = 0;
    static constexpr int kCalmTries = 6;
    static constexpr double kAwaitSettle = 1.0;
    static constexpr double kShotSettle = 2.0;
    static constexpr double kShotWaitLimit = 60.0; // a shot behind a network wait longer than this fails the run
    static constexpr double kBackSpacing = 0.75; // a popup's close animation between two back keys
};
