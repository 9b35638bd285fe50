#pragma once
// The view of the welcome-back popup (65), also the body of the seasonal welcome popup: the
// claim button and the artwork of one reward or of two.
#include <string>
#include <string_view>

#include "core/popup/PopupTween.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Renderers.h"
#include "engine/UIControls.h"

class UIWelcomebackPopup : public engine::Component {
public:
    // The asset the popup loads its view from.
    static constexpr std::string_view kAssetName = "Popup_WelcomBack";
    static void BuildTemplate(engine::GameObject& root);

    engine::Ref<PopupTween> tween;        // the view's open and close animation
    engine::Ref<engine::Button> btnClaim;
    engine::Ref<engine::GameObject> trRewardPos;   // where the reward artwork sits
    engine::Ref<engine::Text> txtReward;
    engine::Ref<engine::GameObject> goReward1;     // artwork for one reward
    engine::Ref<engine::GameObject> goReward2;     // artwork for two rewards

    PopupTween* Tween() const { return tween.get(); }
    engine::Button* BtnClaim() const { return btnClaim.get(); }
    engine::GameObject* RewardPosTrasnform() const { return trRewardPos.get(); }
    // World position of the reward artwork; the origin without it.
    engine::Vector3 RewardPosition() const;
    void SetRewardText(std::string text);
    void SetActiveReward1(bool active);
    void SetActiveReward2(bool active);
};
