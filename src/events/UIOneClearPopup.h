#pragma once
// The views of the one-clear popup (67): the popup's body with its progress slider, the three
// step slots (steps 1, 2, 3) and their three booster rewards each.
#include <array>

#include "core/records/OneClearBoosterRewardInfo.h"
#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/Ease.h"
#include "engine/Renderers.h"
#include "engine/UIControls.h"

// One booster reward of a step: its icon, its count and the glow that marks a reached step.
class UIOneClearRewardItem : public engine::Component {
public:
    engine::Ref<engine::Animator> animatorGlowFX;
    engine::Ref<engine::Image> imgIcon;
    engine::Ref<engine::Text> txtCount;

    void SetActiveGlow(bool active);
    // The glow on, settling into its idle loop from the next frame.
    void SetActiveGlowIdle();
    // The booster's icon: item ids 6, 7 and 8 have icons; any other id hides the item.
    void SetIcon(int itemID);
    void SetCount(int count);

    static constexpr int kFirstBoosterID = 6;
    static constexpr int kBoosterIconCount = 3;
};

// One step of the streak: its two effects and its rewards.
class UIOneClearSlot : public engine::Component {
public:
    engine::Ref<engine::Animator> animFXBg;
    engine::Ref<engine::Animator> AnimFXHat;
    std::array<engine::Ref<UIOneClearRewardItem>, 3> rewardItems;

    // Both effects off; each reward shown when its id and count are both set, else hidden.
    void Initialize(const OneClearBoosterRewardInfo& info);
    void ActivateStepUpFX();
    void ActiveStayFX();
    void SetActiveFX(bool active);
};

class UIOneClearPopup : public engine::Component {
public:
    engine::Ref<engine::Button> btnOK;
    engine::Ref<engine::Button> btnClose;
    engine::Ref<engine::Slider> slider;
    engine::Ease curveSlider = engine::Ease::OutCubic; // the step-up slide's curve
    std::array<engine::Ref<UIOneClearSlot>, 3> stepSlots;
    engine::Ref<engine::Text> txtRemain;

    engine::Button* BtnOK() const { return btnOK.get(); }
    engine::Button* BtnClose() const { return btnClose.get(); }
    engine::Ease CurveSilder() const { return curveSlider; }

    void SetSliderValue(float value);
    void ActiveStepUpFX(int step);
    void ActiveStayFX(int step);
    void SetRemainTime(int seconds);
    // Fills the three slots from the streak's rewards (the first row of each step).
    void Initialize();

private:
    UIOneClearSlot* Slot(int step) const;
};
