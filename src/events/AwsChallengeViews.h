#pragma once
// The views of the gift-card challenge's popups: the information page (79), the progress
// page (80) with one row per goal, and the reward page (81).
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "engine/UIControls.h"

class UIAwsChallengeInfo : public engine::Component {
public:
    engine::Ref<engine::GameObject> goDesc30Lv, goDesc100Lv, goDescTreasure;
    engine::Ref<engine::GameObject> goSoldoutLv30, goSoldoutLv100, goSoldoutLvTreasure;
    engine::Ref<engine::Button> btnOK;

    engine::Button* uiBtnOK() const { return btnOK.get(); }
    void SetActiveDescLv30(bool active);
    void SetActiveDescLv100(bool active);
    void SetActiveDescTreasure(bool active);
    void SetActiveSoldoutLv30(bool active);
    void SetActiveSoldoutLv100(bool active);
    void SetActiveSoldoutTreasure(bool active);
    static void SetActiveGO(const engine::Ref<engine::GameObject>& object, bool active);
};

class UIAwsChallengeProgressRow : public engine::Component {
public:
    engine::Ref<engine::Slider> slider;
    engine::Ref<engine::Text> txtProgress;
    engine::Ref<engine::GameObject> goRewardIcon;
    engine::Ref<engine::GameObject> goSoldOutIcon;
    engine::Ref<engine::Image> imgGiftCard;
    engine::Ref<engine::Button> btnGo;

    static constexpr const char* kTextSoldOut = "Challenge ended";

    engine::Button* ButtonGo() const { return btnGo.get(); }
    void SetActiveRow(bool active);
    void SetActiveSliderValue(float value);
    void SetProgressText(std::string text);
    void SetActiveRewardIcon(bool active);
    void SetActiveSoldOutIcon(bool active);
    // The go button stays visible; this says whether it can be pressed.
    void SetActiveGoButton(bool usable);
    // Ended: "Challenge ended", an empty slider, the ended mark and a faded gift card.
    void SetSoldOut(bool soldOut);
};

class UIAwsChallengeProgress : public engine::Component {
public:
    engine::Ref<engine::Button> btnOK;
    engine::Ref<UIAwsChallengeProgressRow> rowLv30, rowLv100, rowTreasure;
    engine::Ref<engine::Text> txtRemainTime;

    engine::Button* uiBtnOK() const { return btnOK.get(); }
    void SetRemainTime(std::string text);
};

class UIAwsChallengeReward : public engine::Component {
public:
    engine::Ref<engine::Button> btnEarnReward;
    engine::Ref<engine::Text> txtRewardPrice, txtRewardDesc, txtRewardButton;

    engine::Button* uiBtnEarnReward() const { return btnEarnReward.get(); }
    // "$<price>", the description with the goal, "Accept your $<price> gift card".
    void SetRewardInfo(int level, int price, const std::string& desc);
};
