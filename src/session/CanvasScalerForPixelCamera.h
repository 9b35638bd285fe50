#pragma once
// Sizes its rect to the pixel camera's native width and the screen's aspect, so the
// play scene's canvas lines up with what that camera renders.
#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Object.h"

class CanvasScalerForPixelCamera : public engine::Component {
public:
    engine::Ref<engine::Camera> sourceCamera;

protected:
    void Awake() override;
    void Start() override;

private:
    bool hasRect_ = false;
};
