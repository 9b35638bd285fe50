/*
 * Shows a picture and a text about sharing, with share, login and close buttons. BuildTemplate
 * creates the parts and calls InitPopup last, because that step needs the share button and the
 * text already stored. A share result, the close button and an offline login press all leave
 * through Close, which ends in TweenCompClose. isTween keeps ShowPopup and LoginButton from acting
 * during an animation.
 */
#include "social/ShareIntroPopup.h"

#include <string>

#include "core/GameGlobalData.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"
#include "social/SuccessSharePopup.h"

void ShareIntroPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<ShareIntroPopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {620.f, 560.f});
    PopupLayout::AddImage(*frame.MainBG, "Image", "img_share_intro", {0.f, 150.f}, {300.f, 160.f});
    popup->txtDesc = PopupLayout::AddText(*frame.MainBG, "Desc", "", {0.f, 0.f}, {540.f, 130.f}, 30);
    UIShareButton* share = UIShareButton::Build(*frame.MainBG, {-125.f, -170.f}, {230.f, 84.f});
    popup->shareButtonScript = share;
    engine::Button* login = PopupLayout::AddButton(*frame.MainBG, "LoginButton", "btn_login", {125.f, -170.f},
                                                   {230.f, 84.f}, *popup, &ShareIntroPopup::LoginButton);
    PopupLayout::AddLocaleText(*login->gameObject(), "Label", "Popup_Button_FB_Login", {0.f, 0.f}, {210.f, 74.f});
    frame.tween->Button1 = share->gameObject();
    frame.tween->Button2 = login->gameObject();
    frame.tween->CloseButton = PopupLayout::AddButton(*frame.MainBG, "CloseButton", "btn_close", {280.f, 250.f},
                                                      {80.f, 80.f}, *popup, &ShareIntroPopup::Close)
                                   ->gameObject();
    popup->InitPopup();
}

void ShareIntroPopup::InitPopup() {
    // Whatever the sheet answers, the intro has done its work.
    if (UIShareButton* share = shareButtonScript.get())
        share->SetAfterSharingAction([self = engine::Ref<ShareIntroPopup>(this)](SharingResult) {
            if (ShareIntroPopup* live = self.get()) live->Close();
        });
    const LocaleManager* locale = LocaleManager::Instance();
    // Without a LocaleManager the key itself is shown as the text.
    SetShareText(txtDesc.get(), locale ? locale->GetStr(kDescKey) : std::string(kDescKey));
}

void ShareIntroPopup::ShowPopup() {
    if (isTween) return;
    if (FacebookManager* social = FacebookManager::Instance())
        social->HardwareShareAppEvent(FacebookManager::kShareIntroOpenedStep);
    BeginShow(POPUP_DEFINE::POPUP_SHAREINTRO, PopupBlocker::Scene, &ShareIntroPopup::TweenComp);
}

void ShareIntroPopup::Close() { BeginClose(&ShareIntroPopup::TweenCompClose); }

void ShareIntroPopup::TweenCompClose() {
    FinishClose();
    HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
}

void ShareIntroPopup::LoginButton() {
    if (isTween) return;
    // This test comes before the login event, so an offline press is neither reported nor starts a
    // login.
    if (NetworkManager::IsOffLine()) {
        Close();
        POPUP_DEFINE::Add(POPUP_DEFINE::POPUP_CONNECTION);
        return;
    }
    if (FacebookManager* social = FacebookManager::Instance()) {
        // Sent before the login starts, so the event counts attempts and not successful logins.
        // Nothing in this branch closes the popup.
        social->SendAppEventFBLOGIN(GameGlobalData::FBLoginAppEventString, 1);
        social->CallFBLogin();
    }
}
