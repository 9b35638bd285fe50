#pragma once
// Popup 84: all three packages of the event sale are owned; its OK asks the server for the
// free premium capsule that rewards the sale and opens the capsule machine on its result.
#include "core/popup/PopupBase.h"
#include "engine/UIControls.h"

class EventSaleCompletePopup final : public PopupBase<EventSaleCompletePopup> {
public:
    static constexpr int popupID = 84;
    static constexpr std::string_view kAssetName = "EventSaleCompletePopup";

    engine::Ref<engine::Button> btnOK;

    static void BuildTemplate(engine::GameObject& root);

    void ShowPopup();
    void Close();
    // OK: asks for the draw; bound for one click per opening.
    void OnClickOK();
    bool IsWaitingForDraw() const { return waitingForDraw_; }

private:
    void TweenComp() { isTween = false; }
    void TweenCompClose();
    void OnDrawSuccess();
    void OnDrawFail();

    bool okBound_ = false;
    bool waitingForDraw_ = false;
};
