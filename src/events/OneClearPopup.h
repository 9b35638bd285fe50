#pragma once
// Popup 67: the one-clear streak's three steps with their boosters, a progress slider, the
// time left and an OK that goes to the pre-level popup of the player's frontier level. After
// a step-up it plays the slide to the new step once (with the step's effect and a sound);
// afterwards it shows the step at rest. It never changes the streak itself.
#include <array>
#include <vector>

#include "core/popup/PopupBase.h"
#include "engine/Routine.h"
#include "engine/Subscription.h"
#include "events/UIOneClearPopup.h"

class OneClearPopup final : public PopupBase<OneClearPopup> {
public:
    engine::Ref<UIOneClearPopup> ui;
    std::array<float, 4> aryStepSliderValues{0.f, 0.3f, 0.65f, 1.f}; // slider at steps 0..3
    std::vector<engine::Subscription> listDisposable;                 // ended on close

    static constexpr float kStepUpSeconds = 0.5f;

    static void BuildTemplate(engine::GameObject& root);

    void ShowPopup();
    void Close();
    // OK: the pre-level popup of the player's level reached, after this one has closed.
    void MoveToFrontierLevel();

    // The slider's resting value for a step (0 below 1, 3 from 3 on).
    float SliderValueFor(int step) const;

private:
    void Prepare();
    void SetupStepDisplay();
    engine::Routine StepUpSlide(int targetStep);
    void TweenComp();
    void TweenCompClose();
    void DisposeAll();

    engine::RoutineHandle slide_;
    int closeBinding_ = 0; // the buttons' next-press bindings while open
    int okBinding_ = 0;
};
