/*
 * Raises the event system's drag threshold on dense screens.
 */
#include "session/DragThresholder.h"

#include <algorithm>

#include "engine/Camera.h"
#include "engine/EventSystem.h"

namespace {
constexpr float kReferenceDpi = 160.f;
}

void DragThresholder::Start() {
    const int threshold = engine::EventSystem::pixelDragThreshold();
    // At 320 dpi a threshold of 10 becomes 20; at 120 dpi it scales to 7 and 10 stays.
    const int scaled = static_cast<int>(engine::Screen::dpi() * static_cast<float>(threshold) / kReferenceDpi);
    engine::EventSystem::SetPixelDragThreshold(std::max(threshold, scaled));
}
