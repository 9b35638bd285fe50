#include "session/GamePlayLayout.h"

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"

namespace {

// Covers the parent's rect.
void Stretch(engine::GameObject& object) {
    engine::RectData& rect = object.transform().rectData();
    rect.anchorMin = {0.f, 0.f};
    rect.anchorMax = {1.f, 1.f};
    rect.sizeDelta = {0.f, 0.f};
    rect.anchoredPosition = {0.f, 0.f};
}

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

PopupLayer GamePlayLayout::AddPopupLayer() {
    engine::GameObject* canvasObject = engine::GameObject::CreateUI("PopupCanvas");
    Stretch(*canvasObject);
    canvasObject->AddComponent<engine::Canvas>()->sortingOrder = kPopupSortingOrder;

    PopupLayer layer;
    layer.blocker = engine::GameObject::CreateUI("popUpBlocker", canvasObject);
    Stretch(*layer.blocker);
    // Its own canvas tells the render-order helpers where the popups begin.
    auto* blockerCanvas = layer.blocker->AddComponent<engine::Canvas>();
    blockerCanvas->overrideSorting = true;
    blockerCanvas->sortingOrder = kPopupSortingOrder;
    auto* shade = layer.blocker->AddComponent<engine::Image>();
    shade->sprite = "popup_blocker";
    shade->raycastTarget = true; // the board and the HUD get no press while a popup is up
    layer.blocker->SetActive(false);

    // After the blocker, so popups draw over it at the same order.
    layer.root = engine::GameObject::CreateUI("PopupTr", canvasObject);
    Stretch(*layer.root);
    layer.root->transform().localScale = {kPopupUnitPixels, kPopupUnitPixels, 1.f};
    return layer;
}
