/*
 * Shows the privacy consent popup and calls back once the player has accepted. BuildTemplate makes
 * the controls and ties the tick box to OnToggleValueChange, which swaps the greyed and pressable
 * OK and moves the pulse to the control to press next. ShowPopup stores the callback, clears
 * accepted_, takes the server's texts through InitPopup and opens the popup. OnPressOK saves the
 * acceptance, reports it, runs the callback and hides the popup. UIGDPRPopup holds the controls,
 * GDPR_Popup the state.
 */
#include "analytics/consent/GDPR_Popup.h"

#include "analytics/consent/CoppaGDPRChecker.h"
#include "analytics/consent/PolicyPages.h"
#include "core/GameGlobalData.h"
#include "core/locale/LocaleSingle.h"
#include "core/popup/PopupLayout.h"
#include "core/popup/PopupTween.h"
#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "engine/Tween.h"
#include "engine/UIControls.h"
#include "social/FacebookManager.h"

namespace {

// The action is 0 when the popup is shown and 1 when the player accepts.
void ReportConsent(int actionType) {
    if (FacebookManager* social = FacebookManager::Instance())
        social->SendAppEventGDPR(GameGlobalData::gdprLocale, GameGlobalData::gdprNRU ? 1 : 0, actionType);
}

} // namespace

// ---- view ----

void UIGDPRPopup::SetActiveBtnOK(bool isOn) {
    if (goButtonOK_On) goButtonOK_On->SetActive(isOn);
    if (goButtonOK_Off) goButtonOK_Off->SetActive(!isOn);
}

namespace {
// The server's text in place of the label's own: its language table no longer writes it.
void Replace(engine::Text* label, const std::string& text) {
    // An empty text leaves the label tied to its language key. After a replacement the key is not
    // put back, so the server's text stays on this label.
    if (!label || text.empty()) return;
    if (auto* locale = label->gameObject()->GetComponent<LocaleSingle>()) locale->localeKey.clear();
    label->text = text;
}
} // namespace

void UIGDPRPopup::SetDesc(const std::string& descHeader, const std::string& descFooter) {
    Replace(txtHeaer, descHeader);
    Replace(txtFooter, descFooter);
}

void UIGDPRPopup::SetOrderInLayer(int order) {
    if (canvas) canvas->sortingOrder = order;
}

// ---- popup ----

void GDPR_Popup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<GDPR_Popup>();
    auto* view = root.AddComponent<UIGDPRPopup>();
    popup->ui = view;
    // Sorted on its own: over the scene's own canvases.
    view->canvas = root.AddComponent<engine::Canvas>();
    view->canvas->overrideSorting = true;
    view->canvas->sortingOrder = kOtherOrder;
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {640.f, 900.f});
    engine::GameObject* shade = engine::GameObject::CreateUI("Shade", frame.Switch);
    shade->transform().SetAsFirstSibling();
    PopupLayout::Stretch(*shade);
    shade->AddComponent<engine::Image>()->sprite = "popup_blocker";

    engine::GameObject& body = *frame.MainBG;
    PopupLayout::AddLocaleText(body, "Title", "Popup_Title_GDPR", {0.f, 345.f}, {560.f, 70.f}, 40);
    view->txtHeaer =
        PopupLayout::AddLocaleText(body, "Header", "Popup_Description_GDPR_Header", {0.f, 200.f}, {540.f, 200.f}, 26);
    view->btnPolicy = PopupLayout::AddButton(body, "PolicyButton", "btn_link", {0.f, 50.f}, {360.f, 64.f}, *popup,
                                             &GDPR_Popup::OnPressPolicy);
    PopupLayout::AddLocaleText(*view->btnPolicy->gameObject(), "Label", "Popup_Button_Privacy", {0.f, 0.f},
                               {340.f, 60.f}, 24);
    view->txtFooter =
        PopupLayout::AddLocaleText(body, "Footer", "Popup_Description_GDPR_Footer", {0.f, -60.f}, {540.f, 120.f}, 24);

    // The tick box and its label, one row; the label is the accept button.
    engine::GameObject* box = PopupLayout::Place(body, "AcceptToggle", {-205.f, -180.f}, {70.f, 70.f});
    auto* boxImage = box->AddComponent<engine::Image>();
    boxImage->sprite = "toggle_box";
    view->toggleAccept = box->AddComponent<engine::Toggle>();
    view->toggleAccept->targetGraphic = boxImage;
    engine::GameObject* check = PopupLayout::Place(*box, "Checkmark", {0.f, 0.f}, {56.f, 56.f});
    auto* checkImage = check->AddComponent<engine::Image>();
    checkImage->sprite = "icon_check";
    // The mark lies on top of the box and must let presses through to it.
    checkImage->raycastTarget = false;
    view->toggleAccept->graphic = checkImage;
    checkImage->color.a = 0.f; // the box starts unticked
    view->btnAccpet = PopupLayout::AddButton(body, "AcceptButton", "btn_link", {55.f, -180.f}, {410.f, 70.f}, *popup,
                                             &GDPR_Popup::OnPressAccept);
    PopupLayout::AddLocaleText(*view->btnAccpet->gameObject(), "Label", "Popup_Button_GDPR_Accept", {0.f, 0.f},
                               {390.f, 64.f}, 24);

    view->btnOK_On = PopupLayout::AddButton(body, "OKButton", "btn_ok", {0.f, -300.f}, {280.f, 90.f}, *popup,
                                            &GDPR_Popup::OnPressOK);
    view->goButtonOK_On = view->btnOK_On->gameObject();
    PopupLayout::AddLocaleText(*view->goButtonOK_On, "Label", "Popup_Button_OK", {0.f, 0.f}, {260.f, 80.f}, 32);
    view->goButtonOK_Off = PopupLayout::Place(body, "OKButtonOff", {0.f, -300.f}, {280.f, 90.f});
    view->goButtonOK_Off->AddComponent<engine::Image>()->sprite = "btn_ok_off";
    PopupLayout::AddLocaleText(*view->goButtonOK_Off, "Label", "Popup_Button_OK", {0.f, 0.f}, {260.f, 80.f}, 32);
    // The listener below hears only changes, so the greyed OK that goes with an unticked box is
    // set here.
    view->SetActiveBtnOK(false);

    const engine::Ref<GDPR_Popup> self(popup);
    view->toggleAccept->onValueChanged.AddListener([self](bool isOn) {
        if (GDPR_Popup* live = self.get()) live->OnToggleValueChange(isOn);
    });
}

void GDPR_Popup::ShowPopup(std::function<void()> OnAccept) {
    OnAcceptHandler = std::move(OnAccept);
    // OnPressOK does nothing while this is true, so each showing has to clear it.
    accepted_ = false;
    ReportConsent(0);
    InitPopup();
    if (ui)
        ui->SetOrderInLayer(GameGlobalData::CURRENT_SCENE == GameGlobalData::LOBBY_SCENE ? kLobbyOrder : kOtherOrder);
    if (Switch) Switch->SetActive(true);
    if (popupTween) popupTween->ShowPopup();
}

void GDPR_Popup::InitPopup() {
    // A status of -1 means the settings have not been read; the labels then keep their texts from
    // the language table.
    if (const CoppaGDPRChecker* gate = CoppaGDPRChecker::Instance();
        gate && gate->gdprData && gate->gdprData->gdpr_halvind.status != -1 && ui)
        ui->SetDesc(gate->gdprData->gdpr_halvind.text_1, gate->gdprData->gdpr_halvind.text_2);
    if (ui && ui->btnAccpet) StartTween(*ui->btnAccpet->gameObject());
}

void GDPR_Popup::OnPressAccept() {
    if (!ui || !ui->toggleAccept || !IsOpen()) return;
    // Only the toggle is flipped here; OK and the pulse follow through its onValueChanged
    // listener.
    ui->toggleAccept->setIsOn(!ui->toggleAccept->isOn());
}

void GDPR_Popup::OnToggleValueChange(bool isOn) {
    if (!ui) return;
    ui->SetActiveBtnOK(isOn);
    engine::GameObject* accept = ui->btnAccpet ? ui->btnAccpet->gameObject() : nullptr;
    engine::GameObject* ok = ui->btnOK_On ? ui->btnOK_On->gameObject() : nullptr;
    if (!accept || !ok) return;
    // Ticking stops the pulse on the accept button and starts it on OK; unticking does the
    // reverse.
    StopTween(isOn ? *accept : *ok);
    StartTween(isOn ? *ok : *accept);
}

void GDPR_Popup::OnPressOK() {
    // The tick is not tested here, because this button is shown only while the box is ticked. The
    // accepted_ test keeps a second press from saving and reporting again.
    if (accepted_ || !IsOpen()) return;
    accepted_ = true;
    CoppaGDPRChecker::SaveAcceptPP();
    ReportConsent(1);
    // Acceptance is saved before the callback runs, and the member is emptied first so that the
    // callback runs once. The popup is still open at that moment; it is hidden last.
    std::function<void()> handler = std::move(OnAcceptHandler);
    OnAcceptHandler = nullptr;
    if (handler) handler();
    if (ui) {
        // The pulses loop without end, so they are stopped here and not just hidden with the
        // popup.
        if (ui->btnAccpet) StopTween(*ui->btnAccpet->gameObject());
        if (ui->btnOK_On) StopTween(*ui->btnOK_On->gameObject());
    }
    if (Switch) Switch->SetActive(false);
}

void GDPR_Popup::OnPressPolicy() { PolicyPages::Open(PolicyPages::PrivacyPolicyUrl()); }

void GDPR_Popup::StartTween(engine::GameObject& target) {
    // A pulse already running is killed first, so two never work on one scale. The new one starts
    // at 0.975, grows to 1.025 in half a second and shrinks back in the next, with -1 meaning
    // endless loops.
    engine::tween::DOKill(target.transform());
    target.transform().localScale = {0.975f, 0.975f, 1.f};
    engine::tween::DOScale(target.transform(), 1.025f, 0.5f)
        .SetEase(engine::Ease::InOutQuad)
        .SetLoops(-1, engine::LoopType::Yoyo);
}

void GDPR_Popup::StopTween(engine::GameObject& target) {
    engine::tween::DOKill(target.transform());
    // A killed pulse leaves the scale somewhere between 0.975 and 1.025, so the normal size is put
    // back.
    target.transform().localScale = {1.f, 1.f, 1.f};
}

// Removes the whole popup, where OnPressOK only hides it; a callback still waiting is not run
// here.
void GDPR_Popup::DestroyPopup() { engine::Destroy(gameObject()); }
