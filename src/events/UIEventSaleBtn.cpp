/*
 * Applies the lobby's changes to the event-sale button, skipping a label or image whose reference
 * is no longer live.
 */
#include "events/UIEventSaleBtn.h"

#include <utility>

#include "engine/GameObject.h"
#include "engine/RuntimeSprites.h"

void UIEventSaleBtn::SetActive(bool isActive) {
    if (gameObject()->activeSelf() != isActive) gameObject()->SetActive(isActive);
}

bool UIEventSaleBtn::IsShown() const { return gameObject()->activeSelf(); }

void UIEventSaleBtn::SetRemainTime(std::string text) {
    if (engine::Text* label = txtRemainTime.get()) label->text = std::move(text);
}

void UIEventSaleBtn::SetBGImage(const std::string& sprite) {
    engine::Image* image = imgBG.get();
    if (!image) return;
    image->sprite = sprite;
    // Only a picture found among the runtime sprites gives a size; with another name the sprite
    // changes but the rect keeps its former size.
    if (const engine::RgbaImage* picture = engine::RuntimeSprites::Find(sprite))
        image->gameObject()->transform().rectData().sizeDelta = {static_cast<float>(picture->width),
                                                                 static_cast<float>(picture->height)};
}
