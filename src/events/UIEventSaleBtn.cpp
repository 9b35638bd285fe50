#include "events/UIEventSaleBtn.h"

#include <utility>

#include "engine/GameObject.h"

void UIEventSaleBtn::SetActive(bool isActive) {
    if (gameObject()->activeSelf() != isActive) gameObject()->SetActive(isActive);
}

bool UIEventSaleBtn::IsShown() const { return gameObject()->activeSelf(); }

void UIEventSaleBtn::SetRemainTime(std::string text) {
    if (engine::Text* label = txtRemainTime.get()) label->text = std::move(text);
}
