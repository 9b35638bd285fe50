#include "session/LevelClearText.h"

#include "engine/GameObject.h"
#include "engine/Renderers.h"

namespace {

engine::GameObject* Centred(const char* name, engine::GameObject& parent, engine::Vector2 size) {
    engine::GameObject* object = engine::GameObject::CreateUI(name, &parent);
    engine::RectData& rect = object->transform().rectData();
    rect.anchorMin = rect.anchorMax = {0.5f, 0.5f};
    rect.sizeDelta = size;
    return object;
}

engine::GameObject* Label(const char* name, engine::GameObject& parent, const char* text, engine::Color colour) {
    engine::GameObject* object = Centred(name, parent, {640.f, 150.f});
    auto* label = object->AddComponent<engine::Text>();
    label->text = text;
    label->fontSize = 88;
    label->color = colour;
    label->alignment = engine::TextAnchor::MiddleCenter;
    return object;
}

} // namespace

void LevelClearText::SetActive(bool bActive) { gameObject()->SetActive(bActive); }

void LevelClearText::SetSuperClear(bool isSuperClear) {
    if (SuperClear) SuperClear->SetActive(isSuperClear);
    if (NormalClear) NormalClear->SetActive(!isSuperClear);
}

LevelClearText* LevelClearText::Build(engine::GameObject& parent) {
    engine::GameObject* root = Centred("levelClearObject", parent, {720.f, 240.f});
    auto* ribbon = root->AddComponent<engine::Image>();
    ribbon->sprite = "level_clear_ribbon";
    auto* banner = root->AddComponent<LevelClearText>();
    banner->NormalClear = Label("NormalClear", *root, "Level Clear!", {1.f, 1.f, 1.f, 1.f});
    banner->SuperClear = Label("SuperClear", *root, "Super Clear!", {1.f, 0.92f, 0.3f, 1.f});
    banner->SuperClear->SetActive(false);
    root->SetActive(false);
    return banner;
}
