/*
 * Plays a timed text script against the running game by feeding it pointer and key events. Parse
 * turns the text into steps, Run hands them to a component that outlives scene loads, and Update
 * works through them in order. A step queues its presses and keys in events_, and Update drains
 * that queue before it looks at the next step. Steps that wait stay at the front of steps_ until
 * they are done, while the others are taken off and run once. A failure empties both queues, sets
 * the failed flag and quits the application.
 */
#include "title/InputScript.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "core/popup/POPUP_DEFINE.h"
#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/StringFormat.h"
#include "engine/Time.h"
#include "engine/UIControls.h"
#include "server/NetworkManager.h"

namespace {

// Counts on the digit codes and the letter codes each being consecutive: '7' is Alpha0 + 7, and
// both 'c' and 'C' are A + 2. Case is therefore lost, and any other character has no key.
std::optional<engine::KeyCode> KeyOf(char c) {
    if (c >= '0' && c <= '9')
        return static_cast<engine::KeyCode>(static_cast<int>(engine::KeyCode::Alpha0) + (c - '0'));
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower >= 'a' && lower <= 'z')
        return static_cast<engine::KeyCode>(static_cast<int>(engine::KeyCode::A) + (lower - 'a'));
    return std::nullopt;
}

// Whether a press at the button's centre reaches it, rather than a popup or blocker over it.
bool Uncovered(const engine::Button& button) {
    const std::optional<engine::Rect> rect = engine::RectLayout::ScreenRect(*button.gameObject());
    if (!rect) return false;
    const engine::GameObject* top =
        engine::EventSystem::RaycastTop({rect->x + rect->width * 0.5f, rect->y + rect->height * 0.5f});
    // The topmost hit may be a child, such as the label on the button, so the search climbs the
    // parents. A popup lying over the button does not lead back to it.
    for (const engine::GameObject* at = top; at; at = at->parent())
        if (at == button.gameObject()) return true;
    return false;
}

// The pressable button of that name on screen.
engine::Button* FindButton(const std::string& name) {
    // Several popups may have a button of the same name; a covered or disabled one is skipped and
    // the search goes on to the next.
    for (engine::Button* button : engine::FindObjectsOfType<engine::Button>())
        if (button->gameObject()->name() == name && button->IsInteractable() && Uncovered(*button)) return button;
    return nullptr;
}

// A picture's file name stays inside the data folder.
bool PlainName(const std::string& name) {
    // Dots and slashes are refused, so "../a" cannot leave the folder. The cast is needed because
    // isalnum is undefined for negative char values.
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
    return !name.empty() && name.size() <= 64;
}

// The steps without a wait of their own.
std::optional<InputScript::Step::Kind> OtherKind(const std::string& word) {
    using Kind = InputScript::Step::Kind;
    if (word == "press") return Kind::Press;
    if (word == "type") return Kind::Type;
    if (word == "back") return Kind::Back;
    if (word == "shot") return Kind::Shot;
    if (word == "quit") return Kind::Quit;
    return std::nullopt;
}

} // namespace

// A line reads: seconds, step, argument, and for the waiting steps an optional limit, as in "5
// await OKButton 20". The first bad line ends the parse with no steps at all; error may be null. A
// text without steps gives an empty list, which is not an error.
std::optional<std::vector<InputScript::Step>> InputScript::Parse(const std::string& text, std::string* error) {
    std::vector<Step> steps;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    double last = 0.0;
    while (std::getline(lines, line)) {
        ++number;
        // Cut before anything is read, so a line holding only a remark counts as empty.
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        Step step;
        std::string kind;
        // No number at the start means either an empty line or a missing time; a second stream
        // over the same line tells them apart by looking for any word.
        if (!(words >> step.at)) {
            std::string rest;
            if (std::istringstream(line) >> rest) {
                if (error) *error = engine::Format("line {0}: no time", number);
                return std::nullopt;
            }
            continue; // empty
        }
        words >> kind >> step.argument;
        if (kind == "await" || kind == "expect" || kind == "maybe" || kind == "calm") {
            step.kind = kind == "await"    ? Step::Kind::Await
                        : kind == "expect" ? Step::Kind::Expect
                        : kind == "maybe"  ? Step::Kind::Maybe
                                           : Step::Kind::Calm;
            if (step.kind == Step::Kind::Calm && !step.argument.empty()) {
                // "calm 30": the seconds are its argument.
                words.clear();
                // The clear() above drops the end flag left by reading the argument. str()
                // replaces the text but not the flags, so without it the seconds would not be
                // read.
                words.str(step.argument);
                step.argument.clear();
            }
            double within = 0.0;
            // A line that ends here keeps the limit the step started with; a further word that is
            // not a number is an error.
            if (words >> within) {
                step.within = within;
            } else if (!words.eof()) {
                if (error) *error = engine::Format("line {0}: the wait is not a number of seconds", number);
                return std::nullopt;
            }
        } else if (const std::optional<Step::Kind> other = OtherKind(kind)) {
            step.kind = *other;
        } else {
            if (error) *error = engine::Format("line {0}: unknown step '{1}'", number, kind);
            return std::nullopt;
        }
        const bool needsArgument =
            step.kind != Step::Kind::Back && step.kind != Step::Kind::Quit && step.kind != Step::Kind::Calm;
        // Equal times are allowed and play in file order, but 3 after 5 is refused. As last starts
        // at 0, a negative time is refused too.
        if (step.at < last || (needsArgument && step.argument.empty())) {
            if (error) *error = engine::Format("line {0}: out of order or without its argument", number);
            return std::nullopt;
        }
        if (step.kind == Step::Kind::Shot && !PlainName(step.argument)) {
            if (error)
                *error = engine::Format("line {0}: a shot's name holds letters, digits, '-' and '_' only", number);
            return std::nullopt;
        }
        last = step.at;
        steps.push_back(std::move(step));
    }
    return steps;
}

std::optional<std::vector<InputScript::Step>> InputScript::Load(const std::filesystem::path& file,
                                                                std::string* error) {
    std::ifstream in(file);
    if (!in) {
        if (error) *error = "cannot read " + file.string();
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    return Parse(text.str(), error);
}

InputScript* InputScript::Run(std::vector<Step> steps) {
    // The flag is shared by all runs, so a failure of an earlier one must not carry over.
    failed = false;
    engine::GameObject* object = engine::GameObject::Create("InputScript");
    engine::DontDestroyOnLoad(object);
    auto* script = object->AddComponent<InputScript>();
    script->steps_.assign(steps.begin(), steps.end());
    return script;
}

void InputScript::Update() {
    const double now = engine::Time::realtimeSinceStartup();
    // Step times count from the first Update, not from the start of the program; a negative value
    // means not yet set.
    if (started_ < 0.0) started_ = now;
    // One event a frame, so a press and its release fall in different frames. Typing "ab" takes
    // four frames, and no step starts before they are through.
    if (!events_.empty()) {
        const Event event = events_.front();
        events_.pop_front();
        if (event.key)
            engine::Input::FeedKey(event.code, event.down);
        else
            engine::Input::Feed({event.down ? engine::PointerEvent::Kind::Down : engine::PointerEvent::Kind::Up,
                                 event.point});
        return;
    }
    // The time is the earliest moment, not an exact one: if a step due at 2 s lasts until 9 s, one
    // due at 5 s follows right after it.
    if (steps_.empty() || now - started_ < steps_.front().at) return;
    if (const Step::Kind kind = steps_.front().kind;
        kind == Step::Kind::Await || kind == Step::Kind::Expect || kind == Step::Kind::Maybe) {
        const Step& step = steps_.front();
        // A popup's button shows while the popup still opens, and the popup ignores presses until
        // it is open: the press comes once the button has stood for a second.
        const bool standing = FindButton(step.argument) != nullptr;
        // A single frame with the button missing or covered starts the settling time again.
        if (!standing) awaitSeen_ = -1.0;
        else if (awaitSeen_ < 0.0) awaitSeen_ = now;
        // The limit counts from when the step's turn came, not from its written time: due at 5 s
        // but reached at 9 s, a limit of 20 runs out at 29 s.
        if (frontSince_ < 0.0) frontSince_ = now;
        // The order of the tests matters: Press queues events, so it may run only once the button
        // has settled.
        const bool done = standing && now - awaitSeen_ >= kAwaitSettle &&
                          (step.kind == Step::Kind::Expect ? Seen(step) : Press(step));
        if (!done) {
            if (now - frontSince_ < step.within) return;
            // An absent button is no failure for Maybe; the step is dropped below like a finished
            // one.
            if (step.kind != Step::Kind::Maybe) {
                Fail(engine::Format("{0:F1} s: the button {1} did not come within {2:F0} s", step.at, step.argument,
                                    step.within));
                return;
            }
            engine::Debug::Log(engine::Format("[Script] {0:F1} s: no {1}; going on", step.at, step.argument));
        }
        awaitSeen_ = -1.0;
        frontSince_ = -1.0;
        steps_.pop_front();
        return;
    }
    if (steps_.front().kind == Step::Kind::Shot || steps_.front().kind == Step::Kind::Calm) {
        const Step& step = steps_.front();
        if (frontSince_ < 0.0) frontSince_ = now;
        // A failure inside either call has already emptied steps_. Both then return false, which
        // keeps pop_front off an empty queue.
        if (step.kind == Step::Kind::Shot ? Shoot(step, now) : Calm(step, now)) {
            frontSince_ = -1.0;
            steps_.pop_front();
        }
        return;
    }
    // A copy, because pop_front destroys the front element that Begin still needs.
    const Step step = steps_.front();
    steps_.pop_front();
    if (!Begin(step)) return;
}

// Returns true once the same popup state has held for kShotSettle with no network wait; until then
// it is called again each frame.
bool InputScript::Shoot(const Step& step, double now) {
    const int popup = POPUP_DEFINE::POPUP_STATE();
    // The network wait's circle over the screen is no still screen: the picture waits for the reply.
    // (Looked up without making one: a title shot has no network manager yet.)
    const auto networks = engine::FindObjectsOfType<NetworkManager>();
    const bool waiting = !networks.empty() && networks.front()->isNetWorking;
    // The limit is tested only while a network wait is up; a popup state that keeps changing just
    // delays the picture.
    if (waiting && now - frontSince_ >= kShotWaitLimit) {
        Fail(engine::Format("{0:F1} s: a network wait still covered the screen after {1:F0} s", step.at,
                            kShotWaitLimit));
        return false;
    }
    if (waiting || popup != stillPopup_ || stillSince_ < 0.0) {
        stillPopup_ = popup;
        stillSince_ = now;
    }
    if (now - stillSince_ < kShotSettle) return false;
    // Reset so that the next shot measures a still time of its own.
    stillSince_ = -1.0;
    engine::Debug::Log(engine::Format("[Script] {0:F1} s: shot {1}", step.at, step.argument));
    if (onShot) onShot(step.argument + ".png");
    return true;
}

// Closes popups one after another until none is shown or queued for kAwaitSettle. It also returns
// true when one popup resists every try, and fails only when the step's limit runs out.
bool InputScript::Calm(const Step& step, double now) {
    if (now - frontSince_ >= step.within) {
        Fail(engine::Format("{0:F1} s: the popups did not calm within {1:F0} s", step.at, step.within));
        return false;
    }
    if (POPUP_DEFINE::IsDisplayed()) {
        quietSince_ = -1.0;
        // Tries are spaced by kBackSpacing, which gives a popup time to close before it is counted
        // as still there.
        if (lastBack_ < 0.0 || now - lastBack_ >= kBackSpacing) {
            lastBack_ = now;
            const int popup = POPUP_DEFINE::POPUP_STATE();
            // The count is 0 at the first try on a popup and grows while the same one stays. It
            // therefore gets kCalmTries tries, and the turn after them gives up.
            calmTries_ = popup == calmPopup_ ? calmTries_ + 1 : 0;
            calmPopup_ = popup;
            if (calmTries_ >= kCalmTries) {
                // Neither OK nor the back key closes it (a league notice, a tutorial): the script's next steps do.
                engine::Debug::Log(engine::Format("[Script] {0:F1} s: calm stops at popup {1}", step.at, popup));
                calmTries_ = 0;
                calmPopup_ = -1;
                lastBack_ = -1.0;
                return true;
            }
            engine::Debug::Log(engine::Format("[Script] calm: popup {0}", popup));
            // The back key first; a popup that it only shows again (a notice) is taken with its OK.
            if (calmTries_ == 0 || !Press({step.at, Step::Kind::Press, "OKButton"})) {
                // Also the way out on later tries, when Press finds no OKButton it can reach.
                events_.push_back({true, engine::KeyCode::Escape, true, {}});
                events_.push_back({true, engine::KeyCode::Escape, false, {}});
            }
        }
        return false;
    }
    // A popup queued, or one a reply may still bring: quiet for a moment first.
    if (!POPUP_DEFINE::IsEmpty() || quietSince_ < 0.0) {
        quietSince_ = POPUP_DEFINE::IsEmpty() ? now : -1.0;
        return false;
    }
    if (now - quietSince_ < kAwaitSettle) return false;
    quietSince_ = -1.0;
    lastBack_ = -1.0;
    calmPopup_ = -1;
    calmTries_ = 0;
    engine::Debug::Log(engine::Format("[Script] {0:F1} s: calm", step.at));
    return true;
}

// Runs a step that needs no waiting. False means that it could not be done, and for Type and Press
// that Fail has already been called.
bool InputScript::Begin(const Step& step) {
    switch (step.kind) {
    case Step::Kind::Back:
        engine::Debug::Log(engine::Format("[Script] {0:F1} s: back", step.at));
        events_.push_back({true, engine::KeyCode::Escape, true, {}});
        events_.push_back({true, engine::KeyCode::Escape, false, {}});
        return true;
    case Step::Kind::Type:
        engine::Debug::Log(engine::Format("[Script] {0:F1} s: type {1}", step.at, step.argument));
        for (char c : step.argument) {
            const std::optional<engine::KeyCode> key = KeyOf(c);
            // Fail clears events_, so a text with one unknown character types nothing, not even
            // the letters before it.
            if (!key) {
                Fail(engine::Format("no key for '{0}'", std::string(1, c)));
                return false;
            }
            events_.push_back({true, *key, true, {}});
            events_.push_back({true, *key, false, {}});
        }
        return true;
    case Step::Kind::Press:
        // Unlike Await, this neither waits nor lets the button settle: if it is not reachable in
        // this very frame, the script fails.
        if (!Press(step)) {
            Fail(engine::Format("{0:F1} s: the button {1} is not on screen", step.at, step.argument));
            return false;
        }
        return true;
    case Step::Kind::Await:
    // Update handles the waiting kinds itself and returns before it gets here.
    case Step::Kind::Maybe: return Press(step);
    case Step::Kind::Expect: return Seen(step);
    case Step::Kind::Shot:
    case Step::Kind::Calm: return false; // waited for in Update
    case Step::Kind::Quit:
        engine::Debug::Log(engine::Format("[Script] {0:F1} s: quit", step.at));
        engine::Application::Quit();
        return true;
    }
    return false;
}

// Only logs; the caller has already found the button standing long enough.
bool InputScript::Seen(const Step& step) {
    engine::Debug::Log(engine::Format("[Script] {0:F1} s: {1} is on screen", step.at, step.argument));
    return true;
}

// Looks the button up afresh and queues a press and release at its centre; x 100 with width 280
// gives 240. If none is reachable it queues nothing and returns false, leaving it to the caller
// whether that is a failure.
bool InputScript::Press(const Step& step) {
    engine::Button* button = FindButton(step.argument);
    const std::optional<engine::Rect> rect =
        button ? engine::RectLayout::ScreenRect(*button->gameObject()) : std::nullopt;
    if (!rect) return false;
    engine::Debug::Log(engine::Format("[Script] {0:F1} s: press {1}", step.at, step.argument));
    const engine::Vector2 centre{rect->x + rect->width * 0.5f, rect->y + rect->height * 0.5f};
    events_.push_back({false, engine::KeyCode::None, true, centre});
    events_.push_back({false, engine::KeyCode::None, false, centre});
    return true;
}

void InputScript::Fail(const std::string& why) {
    engine::Debug::LogError("[Script] failed: " + why);
    failed = true;
    // References to the front step die here, so callers format their message first and return
    // without touching the step again.
    steps_.clear();
    events_.clear();
    engine::Application::Quit();
}
