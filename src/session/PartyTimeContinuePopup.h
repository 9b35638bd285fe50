#pragma once
// Popup 97: the streak's loss warning. Leaving the level now loses the running one-clear
// streak; it comes before the quest warning (37), with the same modes, buttons and closes,
// and only the streak's steps as content.
#include "core/popup/PopupBase.h"
#include "session/QuestContinuePopup.h"

namespace engine {
class GameObject;
}

class PartyTimeContinuePopup final : public PopupBase<PartyTimeContinuePopup>, public LossWarningParts {
public:
    static void BuildTemplate(engine::GameObject& root);

    // Builds the content (the price, the step markers) and reports Show_Slide; always true.
    bool IsNeedToShow();
    void initPopup();
    void ShowPopup();
    void TweenComp();
    void ContinueGamePlay();
    void ContinueButton();
    void Close();
    void Close1();
    void OnItemBuyFailed();
    void Close2();

    void TweenCompKeep();
    void TweenCompClose();
    void TweenCompClose1();
    void TweenCompClose2();

protected:
    void OnPopupAwake() override;
};
