#pragma once
// The icon-and-count view of a reward row: a picture and its amount. Shown by Init, hidden
// with its root; nothing else.
#include <string>

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Renderers.h"

struct UIImageTextPair {
    engine::Ref<engine::GameObject> root;
    engine::Ref<engine::Image> image;   // imgIcon
    engine::Ref<engine::Text> text;     // txtCount
    // Sets the picture and the text and shows the view.
    void Init(std::string sprite, std::string label);
    void SetActive(bool active);
};
