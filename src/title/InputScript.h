#pragma once
// Timed inputs for unattended runs (--script FILE), fed through the engine's input path.
// One step a line, "#" starts a comment:
//
//   1.0 type 20           keys typed one by one (digits and letters)
//   1.5 press AcceptButton  a press and release at the centre of the named button
//   9.0 back              the back key
//   12 await NextButton 60  from 12 s on, a press as soon as the button can be pressed
//   6 expect MiniMapButton 60  from 6 s on, waits for the button to stand on screen; no press
//   6 maybe OKButton 5     an await that goes on without the press when the button never comes
//
// Times are seconds since the script started, in order. A step whose button is not on
// screen and pressable at its time fails the run: it is logged and the game quits. An
// awaited button may come later, up to its seconds (120 when not given); the steps after it
// wait for it.
#include <deque>
#include <filesystem>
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
        enum class Kind { Press, Type, Back, Await, Expect, Maybe } kind = Kind::Press;
        std::string argument;
        double within = 120.0; // an awaited button's longest wait
    };

    // The steps of a script text; none (and the line reported in `error`) when a line is unreadable.
    static std::optional<std::vector<Step>> Parse(const std::string& text, std::string* error);
    static std::optional<std::vector<Step>> Load(const std::filesystem::path& file, std::string* error);

    // Starts a runner that lives across scene changes.
    static InputScript* Run(std::vector<Step> steps);

    static inline bool failed = false;   // a step missed its target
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

    std::deque<Step> steps_;
    std::deque<Event> events_;   // one fed per frame, so presses and releases land apart
    double started_ = -1.0;
    double awaitSeen_ = -1.0; // when the awaited button was first seen
    static constexpr double kAwaitSettle = 1.0;
};
