#pragma once
// A developer aid of the test scene: its "Capture" button uploads one screenshot of the screen
// as level 2, through the same form as the level capture walk, and nothing follows.
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"

class ScreenCaptureAndSend : public engine::Component {
public:
    static constexpr int kLevel = 2;
    // The button's screen rectangle, from the top left of the screen.
    static constexpr float kButtonX = 300.f;
    static constexpr float kButtonY = 100.f;
    static constexpr float kButtonSize = 100.f;

    // The component and its "Capture" button on `canvas`.
    static ScreenCaptureAndSend* Build(engine::GameObject& canvas);

    void OnClickCapture();
    // Captures at the end of the frame and posts; logs how the upload ended.
    engine::Routine RecordFrame(std::string uri, int level, bool isDev, std::string appName);
};
