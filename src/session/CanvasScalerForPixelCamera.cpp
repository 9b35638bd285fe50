/*
 * Sets the rect's size once, in Start, so a later change of screen size is not followed.
 */
#include "session/CanvasScalerForPixelCamera.h"

#include "engine/Debug.h"

void CanvasScalerForPixelCamera::Awake() { hasRect_ = transform().isRect(); }

void CanvasScalerForPixelCamera::Start() {
    const engine::Camera* camera = sourceCamera.get();
    const int screenWidth = engine::Screen::width();
    // The screen width is a divisor below, so zero must stop here.
    if (!hasRect_ || !camera || camera->nativeResolutionWidth <= 0 || screenWidth <= 0) {
        engine::Debug::LogWarning("[CanvasScalerForPixelCamera] " + gameObject()->name() +
                                  ": no rect, pixel camera or screen size to scale to; left as laid out");
        return;
    }
    const float width = static_cast<float>(camera->nativeResolutionWidth);
    engine::RectData& rect = transform().rectData();
    // A native width of 360 on a 1080 by 1920 screen gives a height of 360 / 1080 * 1920 = 640.
    rect.sizeDelta = {width, width / static_cast<float>(screenWidth) * static_cast<float>(engine::Screen::height())};
    rect.anchoredPosition = {0.f, 0.f};
}
