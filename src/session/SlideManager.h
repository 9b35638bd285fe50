#pragma once
// The timed opening of every level: a short pause, the goal slide (InGameStartPopup), the
// start-booster offer inside it when the offer's rules allow, the close, a last pause, the
// level music or the crystal intro, then the action the level session handed over. Without
// the offer that is 0.3 + 0.5 + 1.5 + 0.8 = 3.1 s. It also shows the fail popup for the
// continue offers that give up, and holds a finale banner and a fail animation that the
// level road does not start. One per play scene.
#include <functional>

#include "core/Singleton.h"
#include "engine/Routine.h"
#include "session/InGameStartBoosterAD.h"

class InGameStartBoosterAD;

namespace engine {
class Transform;
}

class SlideManager : public Singleton<SlideManager> {
public:
    static constexpr double kBeforeSlide = 0.3;
    static constexpr double kSlideOpening = 0.5;
    static constexpr double kSlideShown = 1.5;
    static constexpr double kSlideShownWithOffer = 5.0;
    static constexpr double kBeforePlay = 0.8;
    static constexpr double kFinaleBanner = 3.5;
    static constexpr double kFailAnimation = 4.5;
    static constexpr const char* kPopupPool = "PoolManager_Popup";
    static constexpr const char* kGameUIPool = "PoolManager_GameUI";

    engine::Ref<engine::GameObject> slide_Start;    // set up in the scene, not driven here
    engine::Ref<engine::GameObject> FailSkipObject; // skip button of the fail animation
    std::function<void()> onGameStartCompleted;
    engine::RoutineHandle SlideWaiting;             // the wait before the slide closes
    engine::Ref<engine::GameObject> boosterAD;      // the spawned start-booster offer, if any
    engine::Ref<InGameStartBoosterAD> boosterUI;    // its component
    engine::Ref<engine::GameObject> failSpawn;

    // Starts the opening; onCompleted runs when it ends.
    void ShowSlide_GameStart(std::function<void()> onCompleted);
    // Opens the goal slide and gives the offer's place in it (none when the popup cannot be made).
    engine::Transform* ShowSliderPopup();
    void CloseSliderPopup();
    // Ends the slide once; a later call (a late skip) does nothing.
    void ClosingSlider();
    void OnClickSkipBooster();
    void StopSlideWating();
    void SetReadyToPlay();
    engine::Routine Timer(double seconds, std::function<void()> action);
    void ShowFailEffect();
    void ShowFinaleEffect();
    // The 4.5 s fail animation, then the fail popup.
    void startFailAnimation();
    void SkipFailAnimation();

private:
    engine::Routine StartSequence();
    // Spawns the start-booster offer under `pivot` when its rules allow; true when it is up.
    bool OpenBoosterOffer(engine::Transform* pivot);
    engine::Routine FinaleEffect();
    engine::Routine FailAnimation();
    void EndFailAnimation();

    bool slideClosed_ = false;
    engine::RoutineHandle failAnimation_;
};
