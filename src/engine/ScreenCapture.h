#pragma once
// The picture of the screen as drawn, for the game's own screenshots (the developer level
// capture): ask for it while the frame is made, take it at the end of the frame.
//
//   ScreenCapture::Request();
//   co_await WaitForEndOfFrame();
//   std::optional<RgbaImage> shot = ScreenCapture::Take();
//
// The backend that draws installs a reader and answers the request at its present phase,
// once the frame is drawn and before it is shown. Without one (headless) nothing is drawn:
// the picture is a black frame the size of the screen. Main thread only.
#include <functional>
#include <optional>

#include "engine/RuntimeSprites.h"

namespace engine {

class ScreenCapture {
public:
    using Reader = std::function<std::optional<RgbaImage>()>;

    // The drawing backend's reader of the frame it has just drawn; null: none (headless).
    static void SetReader(Reader reader);
    static bool HasReader();
    // Asks for the picture of the frame being made.
    static void Request();
    static bool Requested();
    // The backend, after drawing: reads the picture when one was asked for.
    static void OnFrameDrawn();
    // The picture asked for, once its frame was drawn; none when nothing was asked for, the
    // frame was not drawn yet or could not be read. Clears the request.
    static std::optional<RgbaImage> Take();
    static void ResetForTest();
};

} // namespace engine
