#include "engine/Input.h"

#include <bitset>
#include <deque>

#include "engine/Engine.h"
#include "engine/EventSystem.h"

namespace engine {

namespace {

constexpr std::size_t kKeys = static_cast<std::size_t>(KeyCode::COUNT);

struct Queued {
    bool isKey = false;
    PointerEvent pointer;
    KeyCode key = KeyCode::None;
    bool keyDown = false;
};

struct InputState {
    Engine* engine = nullptr;
    PhaseHook hook;
    std::deque<Queued> queue;
    bool held = false, down = false, up = false;
    Vector2 position, delta;
    Vector2 scrollQueued, scroll; // wheel notches: waiting, and this frame's
    std::bitset<kKeys> keysHeld, keysDown, keysUp;
    std::bitset<kKeys> captured;
};

InputState& Raw() {
    static InputState state;
    return state;
}

void RunFrame(Engine* owner);

// State belongs to the running engine; a new engine starts from nothing.
InputState& State() {
    InputState& s = Raw();
    if (!Engine::HasCurrent()) return s;
    Engine* e = &Engine::Current();
    if (s.engine != e || !s.hook.IsActive()) {
        s = InputState{};
        s.engine = e;
        s.hook = e->AddPhaseHook(FramePhase::Input, [e] { RunFrame(e); });
    }
    return s;
}

std::size_t Index(KeyCode key) {
    const auto i = static_cast<std::size_t>(key);
    return i < kKeys ? i : 0;
}

void RunFrame(Engine* owner) {
    InputState& s = State();
    if (s.engine != owner) return;
    s.down = s.up = false;
    s.keysDown.reset();
    s.keysUp.reset();
    const Vector2 before = s.position;
    bool pointerChanged = false;
    std::bitset<kKeys> keysChanged;

    while (!s.queue.empty()) {
        const Queued q = s.queue.front();
        if (q.isKey) {
            const std::size_t k = Index(q.key);
            if (keysChanged[k]) break; // keep order: the rest waits for the next frame
            if (q.keyDown && !s.keysHeld[k]) {
                s.keysHeld[k] = s.keysDown[k] = keysChanged[k] = true;
            } else if (!q.keyDown && s.keysHeld[k]) {
                s.keysHeld[k] = false;
                s.keysUp[k] = keysChanged[k] = true;
            }
        } else {
            const auto kind = q.pointer.kind;
            if (kind != PointerEvent::Kind::Move && pointerChanged) break;
            if (kind == PointerEvent::Kind::Down && !s.held) {
                s.held = s.down = pointerChanged = true;
            } else if (kind == PointerEvent::Kind::Up && s.held) {
                s.held = false;
                s.up = pointerChanged = true;
            }
            s.position = q.pointer.position;
        }
        s.queue.pop_front();
    }
    s.delta = s.down ? Vector2{} : s.position - before;
    s.scroll = s.scrollQueued;
    s.scrollQueued = {};
    EventSystem::ProcessPointer();
}

} // namespace

void Input::Feed(PointerEvent event) {
    Queued q;
    q.pointer = event;
    State().queue.push_back(q);
}

void Input::FeedKey(KeyCode key, bool down) {
    Queued q;
    q.isKey = true;
    q.key = key;
    q.keyDown = down;
    State().queue.push_back(q);
}

void Input::FeedScroll(Vector2 notches) { State().scrollQueued += notches; }

bool Input::GetMouseButton(int button) { return button == 0 && State().held; }
bool Input::GetMouseButtonDown(int button) { return button == 0 && State().down; }
bool Input::GetMouseButtonUp(int button) { return button == 0 && State().up; }
Vector3 Input::mousePosition() { return State().position; }
Vector2 Input::pointerPosition() { return State().position; }
Vector2 Input::pointerDelta() { return State().delta; }
Vector2 Input::mouseScrollDelta() { return State().scroll; }

int Input::touchCount() {
    const InputState& s = State();
    return s.held || s.up ? 1 : 0;
}

Touch Input::GetTouch(int index) {
    const InputState& s = State();
    Touch t;
    t.position = s.position;
    t.deltaPosition = s.delta;
    if (index != 0 || (!s.held && !s.up)) {
        t.phase = TouchPhase::Ended;
        return t;
    }
    if (s.down)
        t.phase = TouchPhase::Began;
    else if (s.up)
        t.phase = TouchPhase::Ended;
    else
        t.phase = s.delta == Vector2{} ? TouchPhase::Stationary : TouchPhase::Moved;
    return t;
}

namespace {
bool Free(const InputState& s, KeyCode key) { return key != KeyCode::None && !s.captured[Index(key)]; }
} // namespace

bool Input::GetKey(KeyCode key) { return Free(State(), key) && State().keysHeld[Index(key)]; }
bool Input::GetKeyDown(KeyCode key) { return Free(State(), key) && State().keysDown[Index(key)]; }
bool Input::GetKeyUp(KeyCode key) { return Free(State(), key) && State().keysUp[Index(key)]; }

void Input::SetKeyCaptured(KeyCode key, bool captured) {
    if (key != KeyCode::None) State().captured[Index(key)] = captured;
}
bool Input::IsKeyCaptured(KeyCode key) { return key != KeyCode::None && State().captured[Index(key)]; }
bool Input::GetCapturedKeyDown(KeyCode key) {
    return key != KeyCode::None && State().captured[Index(key)] && State().keysDown[Index(key)];
}

void Input::ResetForTest() {
    InputState& s = State();
    Engine* e = s.engine;
    PhaseHook hook = s.hook;
    s = InputState{};
    s.engine = e;
    s.hook = hook;
}

} // namespace engine
