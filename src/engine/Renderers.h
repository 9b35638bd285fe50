#pragma once
// Presentation model: plain data that any backend reads. The headless backend draws
// nothing; the windowed one draws sprites, images and text from these fields.
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

// World sprite, drawn by sorting layer then order in layer.
class SpriteRenderer : public Component {
public:
    std::string sprite;
    Color color = Color::white();
    bool flipX = false;
    bool flipY = false;
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
};

// Base of the UI elements that have a colour and can take a press.
class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;
};

class Image : public Graphic {
public:
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    std::string sprite;
    float fillAmount = 1.f; // 0..1, for filled images (gauges, timers)
    FillMethod fillMethod = FillMethod::Horizontal;
    bool filled = false;
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

class Text : public Graphic {
public:
    std::string text;
    int fontIndex = 0;
    int fontSize = 28;
    float lineSpacing = 1.f;
    TextAnchor alignment = TextAnchor::MiddleCenter;
};

// Fades and blocks a whole UI subtree at once.
class CanvasGroup : public Component {
public:
    float alpha = 1.f;
    bool interactable = true;
    bool blocksRaycasts = true;
};

} // namespace engine
