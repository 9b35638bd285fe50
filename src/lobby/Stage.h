#pragma once
// One page of the lobby's level map: the 15 level balls of a stage on their fixed path, the
// two background halves, friends standing at their levels, the idle effect on the player's
// current ball, and on the page after the last playable stage the coming-soon cloud and text.
// Pooled as "Stage"; the map binds it to a stage and calls Refresh.
#include <array>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class Image;
class Text;
} // namespace engine

class Stage : public engine::Component {
public:
    static constexpr const char* kTemplateName = "Stage";

    int currentStageNumber = -1; // -1 until bound
    engine::Ref<engine::GameObject> myPicture;
    engine::Ref<engine::GameObject> pivotLevelBalls; // the child "LevelBalls"
    std::vector<engine::Ref<engine::GameObject>> listLevelBallPosition;
    std::vector<engine::Ref<engine::GameObject>> listLevelBalls; // by ball index 0..14
    engine::Ref<engine::Image> BackFroundImage;
    engine::Ref<engine::Image> BackFroundImage_1;
    engine::Ref<engine::GameObject> secondBackGroundImageRect;
    engine::Ref<engine::GameObject> canvasForLevelBallText;
    engine::Ref<engine::GameObject> stageText;
    std::vector<engine::Ref<engine::GameObject>> friendPicture;
    engine::Ref<engine::GameObject> idleFX;
    engine::Ref<engine::GameObject> CloudCommingFx;
    engine::Ref<engine::GameObject> CommingSoonText;
    std::array<engine::Ref<engine::GameObject>, 2> arySpawnedLandmarks;

    // Anchored positions of balls 1..15 inside the ball holder, the same on every page.
    static constexpr std::array<float, 15> levelBallX{29, -86, -163, -167, -158, -51, 31, 47,
                                                      -30, -104, -95, -79, 9, 115, 221};
    static constexpr std::array<float, 15> levelBallY{-334, -271, -183, -65, 66, 145, 211, 315,
                                                      386, 469, 574, 685, 768, 829, 886};

    void Refresh();
    engine::GameObject* GetLevelBall(int indexLevel);
    // Prepare the ball of a 0-based level index; return its object.
    engine::GameObject* SpawnLevelball(int indexCurrentLevel);
    engine::GameObject* SpawnLevelball_Soon(int indexLevel);

    static void BuildTemplate(engine::GameObject& root);
    // Re-parents a UI object so that it stays where it is drawn.
    static void MoveKeepingPlace(engine::GameObject& child, engine::GameObject& parent);

protected:
    void Awake() override;
};
