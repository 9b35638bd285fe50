#pragma once
// Presentation model: plain data that any backend reads. The headless backend draws
// nothing; the windowed one draws sprites, images and text from these fields.
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

// Draw order of the sorting layers: "Default" first, then the game's own, bottom to top.
// A name that is not in the table sorts as "Default".
class SortingLayers {
public:
    static void SetLayers(std::vector<std::string> bottomToTop); // "Default" is kept first
    static const std::vector<std::string>& layers();
    static int IndexOf(std::string_view name);
    static void ResetForTest();
};

// Pixel sizes of the sprites by name, for SetNativeSize; unknown sprites are 100 x 100.
class SpriteSizes {
public:
    static void Set(std::string name, Vector2 size);
    static Vector2 Get(std::string_view name);
    static void Clear();
};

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

    // The rect takes the sprite's pixel size.
    void SetNativeSize();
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
    bool ignoreParentGroups = false; // groups above this one have no say below it
};

// World mesh (spine, 3D effects): only its place in the draw order.
class MeshRenderer : public Component {
public:
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
};

// A particle effect: sorting, and whether it plays. A non-looping effect stops by itself
// once its duration has run (scaled time).
class ParticleSystem : public Component {
public:
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
    float duration = 1.f;
    bool loop = false;
    bool playOnAwake = true;

    void Play();
    void Stop();
    void Clear() {}
    bool isPlaying() const { return playing_; }
    float time() const { return time_; }

protected:
    void Awake() override;
    void Update() override;

private:
    bool playing_ = false;
    float time_ = 0.f;
};

} // namespace engine
