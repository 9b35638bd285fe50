/*
 * Builds the frame of the explanation popup and picks the locale keys for a machine's title, pink
 * label and blue label.
 */
#include "progression/GachaInfoPopup.h"

#include "core/popup/PopupLayout.h"

void GachaInfoPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<GachaInfoPopup>();
    PopupLayout::BuildFrame(root, *popup, {600.f, 800.f});
}

// COIN has its own keys and any other value falls through to the free machine's, so a new TYPE
// needs a branch here.
GachaInfoPopup::Keys GachaInfoPopup::KeysOf(TYPE type) {
    if (type == TYPE::COIN)
        return {"Popup_Title_Coin_Capsule_Explain", "Popup_Description_Capsule_Explain_04",
                "Popup_Description_Capsule_Explain_05"};
    return {"Popup_Title_Free_Capsule_Explain", "Popup_Description_Capsule_Explain_07",
            "Popup_Description_Capsule_Explain_08"};
}

void GachaInfoPopup::ShowPopup(TYPE type) { shownType = type; }
void GachaInfoPopup::OnCloseClick() {}
void GachaInfoPopup::TweenComp() {}
void GachaInfoPopup::TweenCompClose() {}
