/*
 * Builds the popup's object tree in code and keeps references to the parts that change later: the
 * artwork groups, the reward text and the claim button. BuildTemplate has to run before the
 * setters have any effect on text or position, because they work through the references it stores.
 * An empty reference makes SetRewardText do nothing.
 */
#include "events/UIWelcomebackPopup.h"

#include <utility>

#include "core/popup/PopupLayout.h"
#include "engine/GameObject.h"

void UIWelcomebackPopup::BuildTemplate(engine::GameObject& root) {
    auto* view = root.AddComponent<UIWelcomebackPopup>();
    PopupLayout::Stretch(root);
    engine::GameObject* body = PopupLayout::Place(root, "MainBG", {0.f, 0.f}, {620.f, 700.f});
    body->AddComponent<engine::Image>()->sprite = "popup_bg";
    view->tween = root.AddComponent<PopupTween>();
    view->tween->MainBG = body;

    PopupLayout::AddLocaleText(*body, "Title", "Popup_Title_WelcomeBack", {0.f, 280.f}, {540.f, 70.f}, 44);
    PopupLayout::AddLocaleText(*body, "Description", "Popup_Description_WelcomeBack", {0.f, 190.f}, {540.f, 100.f},
                               28);
    view->trRewardPos = PopupLayout::Place(*body, "RewardPos", {0.f, 20.f}, {420.f, 220.f});
    // Reward1 and Reward2 get the same position and size under RewardPos, so showing both would
    // draw one over the other. The caller picks one through SetActiveReward1 and SetActiveReward2.
    view->goReward1 = PopupLayout::Place(*view->trRewardPos, "Reward1", {0.f, 0.f}, {420.f, 220.f});
    PopupLayout::AddImage(*view->goReward1, "Gift", "welcomeback_gift_1", {0.f, 0.f}, {200.f, 200.f});
    view->goReward2 = PopupLayout::Place(*view->trRewardPos, "Reward2", {0.f, 0.f}, {420.f, 220.f});
    PopupLayout::AddImage(*view->goReward2, "GiftA", "welcomeback_gift_1", {-100.f, 0.f}, {180.f, 180.f});
    PopupLayout::AddImage(*view->goReward2, "GiftB", "welcomeback_gift_2", {100.f, 0.f}, {180.f, 180.f});
    // Starts empty; SetRewardText fills it in.
    view->txtReward = PopupLayout::AddText(*body, "RewardText", "", {0.f, -130.f}, {540.f, 50.f}, 30);
    view->btnClaim = PopupLayout::AddButton(*body, "ClaimButton", "btn_ok", {0.f, -250.f}, {260.f, 96.f}, {});
    PopupLayout::AddLocaleText(*view->btnClaim->gameObject(), "Label", "Popup_Button_Claim", {0.f, 0.f},
                               {240.f, 80.f});
    // The tween can only take the button here, once AddButton has made it.
    view->tween->Button1 = view->btnClaim->gameObject();
}

// Reads the RewardPos holder rather than Reward1 or Reward2, so the result is the same whichever
// artwork is shown.
engine::Vector3 UIWelcomebackPopup::RewardPosition() const {
    const engine::GameObject* at = trRewardPos.get();
    return at ? at->transform().position() : engine::Vector3{};
}

void UIWelcomebackPopup::SetRewardText(std::string text) {
    if (engine::Text* label = txtReward.get()) label->text = std::move(text);
}

void UIWelcomebackPopup::SetActiveReward1(bool active) { engine::SetActive(goReward1, active); }

void UIWelcomebackPopup::SetActiveReward2(bool active) { engine::SetActive(goReward2, active); }
