#pragma once
// One level ball of a map page: the ball image (locked, open, or the trophy of its record),
// the level number drawn on the page's number canvas, and the tap that starts the level.
// Pooled as "Levelball"; a page keeps its 15 balls across re-bindings.
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class Animator;
class Button;
class Image;
class Outline;
class Text;
} // namespace engine

class LevelBall : public engine::Component {
public:
    static constexpr const char* kTemplateName = "Levelball";

    engine::Ref<engine::Button> btnLevelBall;
    engine::Ref<engine::GameObject> rectTransform; // the ball's own placement
    engine::Ref<engine::Image> img;
    engine::Ref<engine::Text> txt;
    engine::Ref<engine::Outline> outline;
    engine::Ref<engine::GameObject> animator; // the crystal ball's animation
    engine::Vector3 textLocalPosition;        // the number's place on the ball at creation

    int gid = 0;          // the level shown
    bool tappable = false; // whether a tap starts the level

    void SetLevelBallImage(const std::string& newSprite, engine::Vector2 newPos);
    void SetActiveLevelBallImage(bool bActive);
    void OnDespawn();
    void SetActiveHardLevelBottom(bool bActive);

    // The looks of the ball table.
    void SetLockedLook();
    void SetOpenLook();
    void SetRecordLook(int grade);

    // The tap: the level road of the lobby.
    void OnTap();

    static void BuildTemplate(engine::GameObject& root);

protected:
    void Awake() override;
};
