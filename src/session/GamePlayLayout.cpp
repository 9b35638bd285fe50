#include "session/GamePlayLayout.h"

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"

namespace {

float PixelsPerUnit(engine::Vector2 design) {
    return design.x / (GamePlayLayout::kBoardUnits + 2.f * GamePlayLayout::kMarginUnits);
}

} // namespace

float GamePlayLayout::OrthographicSize(engine::Vector2 design) {
    if (design.x <= 0.f || design.y <= 0.f) return 8.f;
    return design.y * 0.5f / PixelsPerUnit(design);
}

engine::Vector3 GamePlayLayout::CameraPosition(engine::Vector2 design) {
    if (design.x <= 0.f || design.y <= 0.f) return {0.f, 0.f, -10.f};
    // The band's middle lies below the screen's when the top bar is the taller one; the
    // camera moves up by the difference so the board moves down into the band.
    const float bandMiddle = kBottomBarPixels + (design.y - kTopBarPixels - kBottomBarPixels) * 0.5f;
    const float shift = (design.y * 0.5f - bandMiddle) / PixelsPerUnit(design);
    return {0.f, shift, -10.f};
}

engine::Camera* GamePlayLayout::AddCamera() {
    if (engine::Camera* existing = engine::Camera::main()) return existing;
    const engine::Vector2 design = engine::Canvas::referenceResolution();
    engine::GameObject* object = engine::GameObject::Create("Main Camera");
    object->transform().localPosition = CameraPosition(design);
    auto* camera = object->AddComponent<engine::Camera>();
    camera->orthographicSize = OrthographicSize(design);
    return camera;
}
