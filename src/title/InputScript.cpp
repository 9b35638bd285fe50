#include "title/InputScript.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/StringFormat.h"
#include "engine/Time.h"
#include "engine/UIControls.h"

namespace {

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
    for (const engine::GameObject* at = top; at; at = at->parent())
        if (at == button.gameObject()) return true;
    return false;
}

// The pressable button of that name on screen.
engine::Button* FindButton(const std::string& name) {
    for (engine::Button* button : engine::FindObjectsOfType<engine::Button>())
        if (button->gameObject()->name() == name && button->IsInteractable() && Uncovered(*button)) return button;
    return nullptr;
}

} // namespace

std::optional<std::vector<InputScript::Step>> InputScript::Parse(const std::string& text, std::string* error) {
    std::vector<Step> steps;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    double last = 0.0;
    while (std::getline(lines, line)) {
        ++number;
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        Step step;
        std::string kind;
        if (!(words >> step.at)) {
            std::string rest;
            if (std::istringstream(line) >> rest) {
                if (error) *error = engine::Format("line {0}: no time", number);
                return std::nullopt;
            }
            continue; // empty
        }
        words >> kind >> step.argument;
        if (kind == "await" || kind == "expect" || kind == "maybe") {
            step.kind = kind == "await" ? Step::Kind::Await : kind == "expect" ? Step::Kind::Expect : Step::Kind::Maybe;
            double within = 0.0;
            if (words >> within) {
                step.within = within;
            } else if (!words.eof()) {
                if (error) *error = engine::Format("line {0}: the wait is not a number of seconds", number);
                return std::nullopt;
            }
        } else if (kind == "press") step.kind = Step::Kind::Press;
        else if (kind == "type") step.kind = Step::Kind::Type;
        else if (kind == "back") step.kind = Step::Kind::Back;
        else {
            if (error) *error = engine::Format("line {0}: unknown step '{1}'", number, kind);
            return std::nullopt;
        }
        const bool needsArgument = step.kind != Step::Kind::Back;
        if (step.at < last || (needsArgument && step.argument.empty())) {
            if (error) *error = engine::Format("line {0}: out of order or without its argument", number);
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
    failed = false;
    engine::GameObject* object = engine::GameObject::Create("InputScript");
    engine::DontDestroyOnLoad(object);
    auto* script = object->AddComponent<InputScript>();
    script->steps_.assign(steps.begin(), steps.end());
    return script;
}

void InputScript::Update() {
    const double now = engine::Time::realtimeSinceStartup();
    if (started_ < 0.0) started_ = now;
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
    if (steps_.empty() || now - started_ < steps_.front().at) return;
    if (const Step::Kind kind = steps_.front().kind;
        kind == Step::Kind::Await || kind == Step::Kind::Expect || kind == Step::Kind::Maybe) {
        const Step& step = steps_.front();
        // A popup's button shows while the popup still opens, and the popup ignores presses until
        // it is open: the press comes once the button has stood for a second.
        const bool standing = FindButton(step.argument) != nullptr;
        if (!standing) awaitSeen_ = -1.0;
        else if (awaitSeen_ < 0.0) awaitSeen_ = now;
        const bool done = standing && now - awaitSeen_ >= kAwaitSettle &&
                          (step.kind == Step::Kind::Expect ? Seen(step) : Press(step));
        if (!done) {
            if (now - started_ < step.at + step.within) return;
            if (step.kind != Step::Kind::Maybe) {
                Fail(engine::Format("{0:F1} s: the button {1} did not come within {2:F0} s", step.at, step.argument,
                                    step.within));
                return;
            }
            engine::Debug::Log(engine::Format("[Script] {0:F1} s: no {1}; going on", step.at, step.argument));
        }
        awaitSeen_ = -1.0;
        steps_.pop_front();
        return;
    }
    const Step step = steps_.front();
    steps_.pop_front();
    if (!Begin(step)) return;
}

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
            if (!key) {
                Fail(engine::Format("no key for '{0}'", std::string(1, c)));
                return false;
            }
            events_.push_back({true, *key, true, {}});
            events_.push_back({true, *key, false, {}});
        }
        return true;
    case Step::Kind::Press:
        if (!Press(step)) {
            Fail(engine::Format("{0:F1} s: the button {1} is not on screen", step.at, step.argument));
            return false;
        }
        return true;
    case Step::Kind::Await:
    case Step::Kind::Maybe: return Press(step);
    case Step::Kind::Expect: return Seen(step);
    }
    return false;
}

bool InputScript::Seen(const Step& step) {
    engine::Debug::Log(engine::Format("[Script] {0:F1} s: {1} is on screen", step.at, step.argument));
    return true;
}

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
    steps_.clear();
    events_.clear();
    engine::Application::Quit();
}
