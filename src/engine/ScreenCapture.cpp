/*
 * Carries one screen capture request through shared state, from Request over OnFrameDrawn to Take.
 * Request discards what an earlier one left, OnFrameDrawn fills the picture through the installed
 * reader, and Take hands it over and ends the request. With no reader, Take makes a black picture
 * itself.
 */
#include "engine/ScreenCapture.h"

#include <cstddef>
#include <utility>

#include "engine/Camera.h"
#include "engine/Debug.h"

namespace engine {

namespace {

struct CaptureState {
    ScreenCapture::Reader reader;
    bool requested = false;
    bool drawn = false;
    std::optional<RgbaImage> picture;
};

CaptureState& State() {
    static CaptureState state;
    return state;
}

RgbaImage BlackScreen() {
    RgbaImage image;
    image.width = Screen::width();
    image.height = Screen::height();
    image.pixels.assign(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4, 0);
    // Alpha is each fourth byte from index 3; 255 there makes the zeroed pixels opaque black.
    for (std::size_t alpha = 3; alpha < image.pixels.size(); alpha += 4) image.pixels[alpha] = 255;
    return image;
}

} // namespace

void ScreenCapture::SetReader(Reader reader) { State().reader = std::move(reader); }

bool ScreenCapture::HasReader() { return static_cast<bool>(State().reader); }

void ScreenCapture::Request() {
    CaptureState& state = State();
    state.requested = true;
    state.drawn = false;
    state.picture.reset();
}

bool ScreenCapture::Requested() { return State().requested; }

void ScreenCapture::OnFrameDrawn() {
    CaptureState& state = State();
    if (!state.requested || state.drawn || !state.reader) return;
    // Set before the read, so a failed read is not repeated on the next frame.
    state.drawn = true;
    state.picture = state.reader();
    if (!state.picture) Debug::LogWarning("[Render] the screen could not be read for a capture");
}

std::optional<RgbaImage> ScreenCapture::Take() {
    CaptureState& state = State();
    if (!state.requested) return std::nullopt;
    // Cleared even when no picture is ready, so taking too early drops the request.
    state.requested = false;
    if (!state.reader) return BlackScreen();
    state.drawn = false;
    return std::exchange(state.picture, std::nullopt);
}

void ScreenCapture::ResetForTest() { State() = CaptureState{}; }

} // namespace engine
