#pragma once
// The game's input face: one pointer (mouse button 0 or the first touch) and keys.
//
// Backends feed raw events with Input::Feed / Input::FeedKey as they arrive; the engine's
// Input phase turns the queue into this frame's state before Update. A press and its
// release never land in the same frame: the second change of a pointer or key waits for
// the next frame, so "went down" and "went up" are each seen once.
#include "engine/Math.h"

namespace engine {

enum class KeyCode {
    None,
    Escape, // the device's back key
    Return,
    Space,
    Backspace,
    Tab,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    COUNT
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Stationary;
    int tapCount = 1;
};

// Raw pointer event from a backend, in screen pixels (origin bottom left).
struct PointerEvent {
    enum class Kind { Down, Move, Up };
    Kind kind = Kind::Move;
    Vector2 position;
};

class Input {
public:
    // Backend side.
    static void Feed(PointerEvent event);
    static void FeedKey(KeyCode key, bool down);
    static void FeedScroll(Vector2 notches); // mouse wheel; +y turned away from the player

    // Mouse-style queries; only button 0 exists.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector3 mousePosition();
    static Vector2 pointerPosition();
    static Vector2 pointerDelta(); // movement this frame
    static Vector2 mouseScrollDelta(); // wheel notches turned this frame

    // Touch-style queries: one touch while the pointer is held and in the frame it ends.
    static int touchCount();
    static Touch GetTouch(int index); // index 0 only; others read as an ended touch

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);

    // A full-screen layer above the game (a video advertisement) takes a key from everyone
    // else: while captured, GetKey, GetKeyDown and GetKeyUp read false for it, and only the
    // holder reads it, through GetCapturedKeyDown. A new engine starts with nothing captured.
    static void SetKeyCaptured(KeyCode key, bool captured);
    static bool IsKeyCaptured(KeyCode key);
    static bool GetCapturedKeyDown(KeyCode key);

    // Drops queued events and held state.
    static void ResetForTest();
};

} // namespace engine
