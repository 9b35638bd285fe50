/*
 * Steps the image's alpha once a frame in a coroutine started by OnEnable, or by a caller that may
 * chain a scene load behind it.
 */
#include "session/AutoFade.h"

#include "engine/Scene.h"
#include "engine/Time.h"

void AutoFade::OnEnable() { StartCoroutine(Fade(FadeDirection::Out)); }

void AutoFade::SetAlpha(float alpha) {
    if (engine::Image* image = fadeOutUIImage.get()) image->color.a = alpha;
}

engine::Routine AutoFade::Fade(FadeDirection direction) {
    // A fade of no length (or a speed left at 0 in a layout) ends on its first step.
    const auto step = [this] { return fadeSpeed > 0.f ? engine::Time::deltaTime() / fadeSpeed : 2.f; };
    if (direction == FadeDirection::Out) {
        // With fadeSpeed 0.8 and frames of 0.2 s each step is 0.25, so 1, 0.75, 0.5, 0.25 and 0
        // are applied.
        float alpha = 1.f;
        while (alpha >= 0.f) {
            SetAlpha(alpha);
            alpha -= step();
            co_await engine::NextFrame{};
        }
        // The loop may stop above 0 (steps of 0.3 end at 0.1), so disabling clears the remainder.
        if (engine::Image* image = fadeOutUIImage.get()) image->setEnabled(false);
    } else {
        if (engine::Image* image = fadeOutUIImage.get()) image->setEnabled(true);
        float alpha = 0.f;
        while (alpha <= 1.f) {
            SetAlpha(alpha);
            alpha += step();
            co_await engine::NextFrame{};
        }
    }
}

engine::Routine AutoFade::FadeAndLoadScene(FadeDirection direction, std::string sceneName) {
    co_await Fade(direction);
    engine::SceneManager::LoadScene(sceneName);
}
