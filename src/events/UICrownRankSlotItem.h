#pragma once
// The views of a crown-contest ranking. Nothing opens a crown contest yet: only the ranking
// row has behaviour; the button and the popup are empty views of the layout.
#include "core/records/CrownRankSlotData.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Renderers.h"

class UIPortrait;

class UICrownContestBtn : public engine::Component {};
class UICrownRankPopup : public engine::Component {};

class UICrownRankSlotItem : public engine::Component {
public:
    engine::Ref<engine::GameObject> goBG;          // other rows' background
    engine::Ref<engine::GameObject> goBG_Player;   // the player's
    engine::Ref<engine::Text> txtRank;
    engine::Ref<UIPortrait> portrait;
    engine::Ref<engine::Text> txtName;
    engine::Ref<engine::Text> txtScore;
    // One reward.
    engine::Ref<engine::GameObject> goReward;
    engine::Ref<engine::Image> imgIcon;
    engine::Ref<engine::Text> txtCount;
    // Two rewards.
    engine::Ref<engine::GameObject> goReward2;
    engine::Ref<engine::Image> imgIcon01;
    engine::Ref<engine::Text> txtCount01;
    engine::Ref<engine::Image> imgIcon02;
    engine::Ref<engine::Text> txtCount02;
    CrownRankSlotData rawData;

    void Setup(const CrownRankSlotData& data);
    // Coins (item id 9) show package picture 8; any other id its item icon.
    static std::string RewardIcon(int iid);
};
