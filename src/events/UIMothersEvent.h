#pragma once
// The seasonal event's views: a reward popup body of its own (not used by the welcome
// popup, which shows the welcome-back view) and the lobby button with its tier picture and
// countdown. Nothing places the button yet.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Renderers.h"
#include "engine/UIControls.h"

class UIMothersDayPopup : public engine::Component {
public:
    engine::Ref<engine::Text> txtRewardCount;
    engine::Ref<engine::Button> btnClose;
    engine::Ref<engine::Button> btnClaim;
    engine::Ref<engine::GameObject> trRewardPos;

    engine::Button* BtnClose() const { return btnClose.get(); }
    engine::Button* BtnClaim() const { return btnClaim.get(); }
    engine::Vector3 RewardPosition() const;
    void SetRewardCount(int count);
};

class UIMothersEventBtn : public engine::Component {
public:
    static void BuildTemplate(engine::GameObject& root, int tiers);

    engine::Ref<engine::Button> btnMothersEvent;
    std::vector<engine::Ref<engine::Image>> aryTierImage;   // tier i + 1 shows picture i
    engine::Ref<engine::Text> txtRemainTime;

    engine::Button* BtnMothersEvent() const { return btnMothersEvent.get(); }
    // Shows the picture of `tier` (from 1) alone; 0 or a tier beyond the pictures hides them all.
    void SetTier(int tier);
    void SetRemainTime(int sec);   // MM:SS
};
