/*
 * Shows points won as a short-lived label on the canvas. Show projects the world position to the
 * screen, builds one parent holding a dark and a bright copy of the text, then runs scale, rise
 * and fade on that parent, so both copies move as one. The fade ends last together with the rise,
 * and its completion destroys the parent.
 */
#include "session/FloatingScore.h"

#include <string>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "engine/Tween.h"

namespace {

constexpr engine::Color kScoreColor = engine::Color::FromBytes(255, 213, 74);
constexpr engine::Color kShadeColor = engine::Color::FromBytes(40, 24, 8);
constexpr float kRise = 110.f; // canvas units
constexpr float kSeconds = 0.9f;

engine::Text* AddLabel(engine::GameObject& parent, const char* name, const std::string& text, engine::Vector2 at,
                       engine::Color color) {
    engine::GameObject* object = engine::GameObject::CreateUI(name, &parent);
    engine::RectData& rect = object->transform().rectData();
    rect.anchoredPosition = at;
    rect.sizeDelta = {240.f, 80.f};
    auto* label = object->AddComponent<engine::Text>();
    label->text = text;
    label->fontSize = 52;
    label->color = color;
    // The label must not catch presses meant for the board beneath it.
    label->raycastTarget = false;
    return label;
}

} // namespace

void FloatingScore::Show(int points, engine::Vector3 world) {
    const engine::Camera* camera = engine::Camera::main();
    // Without a main camera there is no screen position, and zero or negative points show nothing.
    if (!camera || points <= 0) return;
    // Screen points count from the bottom left, as the canvas's lower-left anchor does.
    const engine::Vector2 at = camera->WorldToScreenPoint(world).xy();
    engine::GameObject* score = engine::GameObject::CreateUI("FloatingScore", gameObject());
    engine::RectData& rect = score->transform().rectData();
    rect.anchorMin = rect.anchorMax = {0.f, 0.f};
    rect.sizeDelta = {240.f, 80.f};
    rect.anchoredPosition = at;
    auto* group = score->AddComponent<engine::CanvasGroup>();
    group->blocksRaycasts = false;
    group->interactable = false;
    const std::string text = "+" + std::to_string(points);
    // Added before the bright copy so that it draws behind it, offset by 3 units right and down as
    // a drop shadow.
    AddLabel(*score, "Shade", text, {3.f, -3.f}, kShadeColor);
    AddLabel(*score, "Points", text, {0.f, 0.f}, kScoreColor);

    engine::Transform& t = score->transform();
    t.localScale = {0.5f, 0.5f, 1.f};
    engine::tween::DOScale(t, 1.f, 0.25f).SetEase(engine::Ease::OutBack).SetTarget(score);
    engine::tween::DOAnchorPosY(t, at.y + kRise, kSeconds).SetEase(engine::Ease::OutCubic).SetTarget(score);
    // The label stays opaque for 0.54 s and fades over the remaining 0.36 s, which ends at 0.9 s
    // with the rise.
    engine::tween::DOFade(group, 0.f, kSeconds * 0.4f)
        .SetDelay(kSeconds * 0.6f)
        .SetTarget(score)
        .OnComplete([score = engine::Ref<engine::GameObject>(score)] {
            // The weak reference covers the object having been destroyed before the fade
            // completes.
            if (score) engine::Destroy(score.get());
        });
}
