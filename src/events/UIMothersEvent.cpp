/*
 * Builds the event's lobby button in code and fills in the views of the event. BuildTemplate adds
 * the view component first and then stores each child it creates in that view, which is how
 * SetTier and SetRemainTime find them later.
 */
#include "events/UIMothersEvent.h"

#include <string>

#include "core/GameUtils.h"
#include "core/popup/PopupLayout.h"
#include "engine/GameObject.h"

engine::Vector3 UIMothersDayPopup::RewardPosition() const {
    const engine::GameObject* at = trRewardPos.get();
    // Without an anchor the result is the zero vector, which a caller cannot tell from an anchor
    // at the origin.
    return at ? at->transform().position() : engine::Vector3{};
}

void UIMothersDayPopup::SetRewardCount(int count) {
    if (engine::Text* label = txtRewardCount.get()) label->text = std::to_string(count);
}

void UIMothersEventBtn::BuildTemplate(engine::GameObject& root, int tiers) {
    auto* view = root.AddComponent<UIMothersEventBtn>();
    root.transform().rectData().sizeDelta = {140.f, 160.f};
    view->btnMothersEvent = PopupLayout::AddButton(root, "MothersEventButton", "btn_event", {0.f, 10.f},
                                                   {130.f, 130.f}, {});
    // The pictures are stacked at one spot and none is hidden here, so SetTier has to run before a
    // single tier shows.
    for (int i = 0; i < tiers; ++i)
        view->aryTierImage.push_back(PopupLayout::AddImage(*view->btnMothersEvent->gameObject(),
                                                           "Tier" + std::to_string(i + 1),
                                                           "mothers_tier_" + std::to_string(i + 1), {0.f, 0.f},
                                                           {110.f, 110.f}));
    view->txtRemainTime = PopupLayout::AddText(root, "RemainTime", "", {0.f, -65.f}, {140.f, 34.f}, 24);
}

void UIMothersEventBtn::SetTier(int tier) {
    // Tiers count from 1 and pictures from 0: tier 2 turns on picture 1 and turns the others off.
    for (std::size_t i = 0; i < aryTierImage.size(); ++i)
        if (engine::Image* picture = aryTierImage[i].get())
            picture->gameObject()->SetActive(tier == static_cast<int>(i) + 1);
}

void UIMothersEventBtn::SetRemainTime(int sec) {
    if (engine::Text* label = txtRemainTime.get()) label->text = GameUtils::SecToMinSec(sec);
}
