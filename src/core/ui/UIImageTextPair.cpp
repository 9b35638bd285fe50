/*
 * Fills and shows an icon with its amount; a root, picture or text that is not there is skipped.
 */
#include "core/ui/UIImageTextPair.h"

#include <utility>

void UIImageTextPair::Init(std::string sprite, std::string label) {
    if (engine::Image* icon = image.get()) icon->sprite = std::move(sprite);
    if (engine::Text* amount = text.get()) amount->text = std::move(label);
    SetActive(true);
}

void UIImageTextPair::SetActive(bool active) {
    if (engine::GameObject* live = root.get()) live->SetActive(active);
}
