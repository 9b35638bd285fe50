#pragma once
// The full-screen fade: fades its image out whenever it is enabled (the scene comes in
// from black). The speed is the length of a full fade in seconds.
#include <string>

#include "core/Singleton.h"
#include "engine/Object.h"
#include "engine/Renderers.h"
#include "engine/Routine.h"

class AutoFade : public Singleton<AutoFade> {
public:
    enum class FadeDirection : int { In = 0, Out = 1 }; // In: to opaque; Out: to transparent

    engine::Ref<engine::Image> fadeOutUIImage;
    float fadeSpeed = 0.8f;

    // Steps once a frame. Out ends with the image disabled; In enables it first and leaves it on.
    engine::Routine Fade(FadeDirection direction);
    engine::Routine FadeAndLoadScene(FadeDirection direction, std::string sceneName);

protected:
    void OnEnable() override;

private:
    void SetAlpha(float alpha);
};
