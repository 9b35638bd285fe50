/*
 * Pushes made-up SDL events into the real event queue and checks what the engine's input, physics
 * and window state make of them. A test pushes events and then calls Frame(), which pumps the
 * queue into the backend and steps the engine. Positions are mapped from world to window for the
 * push, and Hit() maps the resulting pointer back to the world, so both directions are exercised.
 * The last test checks the letterbox arithmetic alone, without a scene.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "SdlTestScene.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Physics2D.h"
#include "engine/sdl/Letterbox.h"

using namespace engine;
using namespace sdl_test;

namespace {

// SDL_PushEvent returns 1 when the event is queued, 0 when a filter drops it and a negative number
// on error, so only 1 passes. A failed ASSERT leaves this helper but not the test that called it.
void SdlInputPush(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

// SDL_Event is a union, so the member that is filled must match the type. Zeroing it first leaves
// the remaining fields at 0, including the left-out ones such as the window id.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.which = which;
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.which = which;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

// SDL reports touches as fractions of the window, not pixels, so a point halfway across is sent as
// 0.5.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x / static_cast<float>(kWindowWidth);
    e.tfinger.y = y / static_cast<float>(kWindowHeight);
    return e;
}

// Only the keycode is filled in and the scancode stays 0, so these tests rely on the backend
// reading keysym.sym.
SDL_Event Key(Uint32 type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    return e;
}

SDL_Event Window(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    return e;
}

class SdlInput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(s.backend().ok());
        s.AddCamera();
        // The two boxes are not mirror images of each other, so a pointer with its x or y flipped
        // would land on neither.
        s.AddSprite("GenericBlock_0", {-3.f, 4.f})->AddComponent<BoxCollider2D>();
        s.AddSprite("GenericBlock_16", {3.f, -2.f})->AddComponent<BoxCollider2D>();
    }

    // Delivers what was pushed and runs the frame that reads it.
    void Frame() {
        s.backend().PumpEvents();
        s.harness().StepFrame();
    }

    // Converts the pointer to world space through the main camera, which SetUp adds, and names the
    // collider at that point. An empty string means the ray met nothing.
    std::string Hit() const {
        const Vector3 world = Camera::main()->ScreenToWorldPoint(Input::mousePosition());
        const RaycastHit2D hit = Physics2D::Raycast(world.xy());
        return hit ? hit.collider->gameObject()->name() : "";
    }

    SdlTestScene s;
};

TEST_F(SdlInput, MousePressLandsOnTheDesignPointAndHitsTheColliderDrawnThere) {
    // One world unit is 80 design units around the centre (360, 640): 360 - 3 * 80 = 120 and 640 +
    // 4 * 80 = 960. In a 540 by 960 window that is pixel (90, 240), so the cast to int loses
    // nothing that matters.
    const Vector2 red = WorldToWindow({-3.f, 4.f}); // design (120, 960)
    SdlInputPush(Mouse(SDL_MOUSEBUTTONDOWN, static_cast<int>(red.x), static_cast<int>(red.y)));
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_NEAR(Input::mousePosition().x, 120.f, 0.01f);
    EXPECT_NEAR(Input::mousePosition().y, 960.f, 0.01f);
    EXPECT_EQ(Hit(), "GenericBlock_0");

    const Vector2 blue = WorldToWindow({3.f, -2.f});
    SdlInputPush(Mouse(SDL_MOUSEMOTION, static_cast<int>(blue.x), static_cast<int>(blue.y)));
    SdlInputPush(Mouse(SDL_MOUSEBUTTONUP, static_cast<int>(blue.x), static_cast<int>(blue.y)));
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Hit(), "GenericBlock_16");

    // Other buttons and the mouse copies of touches are not the pointer.
    SdlInputPush(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, 0, SDL_BUTTON_RIGHT));
    SdlInputPush(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID));
    Frame();
    EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(SdlInput, FirstFingerDrivesThePointerAndOthersAreIgnored) {
    const Vector2 blue = WorldToWindow({3.f, -2.f});
    const Vector2 red = WorldToWindow({-3.f, 4.f});
    // Finger 7 is queued first and owns the pointer until it lifts, even though finger 8 goes down
    // in the same frame.
    SdlInputPush(Finger(SDL_FINGERDOWN, 7, blue.x, blue.y));
    SdlInputPush(Finger(SDL_FINGERDOWN, 8, red.x, red.y));
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Hit(), "GenericBlock_16");
    SdlInputPush(Finger(SDL_FINGERUP, 8, red.x, red.y));
    Frame();
    EXPECT_TRUE(Input::GetMouseButton(0)) << "the second finger's release is not the pointer's";
    SdlInputPush(Finger(SDL_FINGERUP, 7, blue.x, blue.y));
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    // Finger 8 was ignored before and is accepted now that 7 has gone: ownership goes by which
    // finger is down first, not by its id.
    SdlInputPush(Finger(SDL_FINGERDOWN, 8, red.x, red.y)); // a new first finger
    Frame();
    EXPECT_EQ(Hit(), "GenericBlock_0");
}

TEST_F(SdlInput, BackKeysFocusMinimiseAndClose) {
    // Escape and Android's back key both have to arrive as Escape. Press and release get a frame
    // each, so that each change is checked in its own frame.
    for (SDL_Keycode back : {SDLK_ESCAPE, SDLK_AC_BACK}) {
        SdlInputPush(Key(SDL_KEYDOWN, back));
        Frame();
        EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape)) << back;
        SdlInputPush(Key(SDL_KEYUP, back));
        Frame();
        EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape)) << back;
    }
    SdlInputPush(Key(SDL_KEYDOWN, SDLK_q));
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Q));

    Engine& e = s.harness().engine();
    SdlInputPush(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    Frame();
    EXPECT_FALSE(e.focused());
    SdlInputPush(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
    Frame();
    EXPECT_TRUE(e.focused());
    SdlInputPush(Window(SDL_WINDOWEVENT_MINIMIZED));
    Frame();
    EXPECT_TRUE(e.paused());
    SdlInputPush(Window(SDL_WINDOWEVENT_RESTORED));
    Frame();
    EXPECT_FALSE(e.paused());
    // Checked just before the close event, so the quit request below can only come from that
    // event.
    EXPECT_FALSE(e.quitRequested());
    SdlInputPush(Window(SDL_WINDOWEVENT_CLOSE));
    Frame();
    EXPECT_TRUE(e.quitRequested());
}

TEST(Letterbox, UndoesTheBarsWhateverTheWindowShape) {
    struct Case {
        int w, h;
        Rect area;
    };
    const std::vector<Case> cases{
        {540, 960, {0.f, 0.f, 540.f, 960.f}},      // the default window: exact fit
        {600, 960, {30.f, 0.f, 540.f, 960.f}},     // too wide: bars left and right
        {540, 1200, {0.f, 120.f, 540.f, 960.f}},   // too tall: bars above and below
        {1920, 1080, {656.25f, 0.f, 607.5f, 1080.f}}, // landscape monitor
    };
    for (const auto& c : cases) {
        // The scale is the smaller of w / 720 and h / 1280. For 1920 by 1080 that is 0.84375, so
        // the area is 607.5 wide with bars of (1920 - 607.5) / 2 = 656.25.
        const Letterbox box({720.f, 1280.f}, c.w, c.h);
        EXPECT_EQ(box.area(), c.area) << c.w << "x" << c.h;
        // Corners of the design: origin bottom left.
        const Vector2 bottomLeft = box.ToWindow(Vector2{0.f, 0.f});
        EXPECT_FLOAT_EQ(bottomLeft.x, c.area.x);
        // Design y grows upwards and window y downwards, so design y = 0 is the lower edge of the
        // area: 120 + 960 = 1080 in the tall window.
        EXPECT_FLOAT_EQ(bottomLeft.y, c.area.y + c.area.height);
        const Vector2 back = box.ToDesign(box.ToWindow(Vector2{100.f, 1000.f}));
        EXPECT_NEAR(back.x, 100.f, 1e-3f);
        EXPECT_NEAR(back.y, 1000.f, 1e-3f);
    }
}

} // namespace
