/*
 * Drives the two promotion popups, which share one body but differ in picture source, conditions
 * and reports. Both send a Facebook event with 0 when shown, 1 for the store button and 2 when
 * closed; the list promotion also sends "impression" and "hit" through NetworkManager. Pictures
 * and links come from CrossPromotionManager at the moment of use. Pressing the store button leaves
 * the popup open, except when the studio popup finds the game offline.
 */
#include "events/CrossPromotionPopup.h"

#include <optional>
#include <string>

#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "events/CrossPromotionManager.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"

namespace {

using D = POPUP_DEFINE;

// The banner, a store button and a close button: the look both popups share.
template <class T>
engine::Image* BuildPromotionBody(engine::GameObject& root, T& popup) {
    // T must offer ClickAppStore and Close, since the buttons are bound to its own methods. The
    // picture starts without a sprite and is returned so that ShowPopup can fill it through
    // MainImage.
    const PopupFrame frame = PopupLayout::BuildFrame(root, popup, {660.f, 900.f});
    engine::GameObject& body = *frame.MainBG;
    // Inside the frame's inner panel, clear of its border.
    engine::Image* picture = PopupLayout::AddImage(body, "MainImage", "", {0.f, 60.f}, {520.f, 555.f});
    engine::Button* store =
        PopupLayout::AddButton(body, "StoreButton", "btn_ok", {0.f, -360.f}, {320.f, 100.f}, popup, &T::ClickAppStore);
    PopupLayout::AddText(*store->gameObject(), "Label", "PLAY NOW", {0.f, 0.f}, {300.f, 90.f}, 34);
    engine::Button* close =
        PopupLayout::AddButton(body, "CloseButton", "btn_close", {290.f, 410.f}, {80.f, 80.f}, popup, &T::Close);
    frame.tween->CloseButton = close->gameObject();
    return picture;
}

// May be null, so callers check before reading from it.
CrossPromotionManager* Manager() { return CrossPromotionManager::Instance(); }

} // namespace

// ==== 42 ====

void CrossPromotionPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<CrossPromotionPopup>();
    popup->MainImage = BuildPromotionBody(root, *popup);
}

void CrossPromotionPopup::ShowPopup() {
    if (isTween) return;
    if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventCrossPromotionHalvind(0);
    if (NetworkManager* network = NetworkManager::Instance()) network->SendCrossPromotionImpression("impression");
    // Set at each show, because the banner may arrive long after the template was built.
    if (engine::Image* picture = MainImage.get())
        if (const CrossPromotionManager* manager = Manager()) picture->sprite = manager->CM_LageIconIcon;
    BeginShow(D::POPUP_CROSSPROMOTION, PopupBlocker::Lobby, &CrossPromotionPopup::TweenComp);
}

// Both reports go out before the link is opened, as opening it can put the game in the background.
// They are sent even if OpenServerLink then refuses the address.
void CrossPromotionPopup::ClickAppStore() {
    if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventCrossPromotionHalvind(1);
    if (NetworkManager* network = NetworkManager::Instance()) network->SendCrossPromotionImpression("hit");
    if (const CrossPromotionManager* manager = Manager())
        CrossPromotionManager::OpenServerLink(manager->TargetAppUrl, "the promotion's store_url");
}

void CrossPromotionPopup::Close() {
    // A press during an animation or on a closed popup returns here, so one closing sends one
    // event.
    if (isTween || !IsOpen()) return;
    if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventCrossPromotionHalvind(2);
    BeginClose(&CrossPromotionPopup::TweenCompClose);
}

void CrossPromotionPopup::TweenCompClose() {
    FinishClose();
    // Has to name the same blocker as BeginShow: Lobby here, Scene in the studio popup.
    HideBlockerWhenQueueEmpty(PopupBlocker::Lobby);
}

// ==== 95 ====

void GreyfenCrossPromotionPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<GreyfenCrossPromotionPopup>();
    popup->MainImage = BuildPromotionBody(root, *popup);
}

void GreyfenCrossPromotionPopup::ShowPopup() {
    if (isTween) return;
    const CrossPromotionManager* manager = Manager();
    // Checked before anything is reported, so a refused show sends no event and starts no
    // animation.
    if (!manager || !manager->CanShowStudioPromotion()) return;
    if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventCrossPromotionPellora(0);
    if (engine::Image* picture = MainImage.get()) picture->sprite = manager->texStudioCrossPromotionImage;
    BeginShow(D::POPUP_STUDIO_CROSSPROMOTION, PopupBlocker::Scene, &GreyfenCrossPromotionPopup::TweenComp);
}

void GreyfenCrossPromotionPopup::ClickAppStore() {
    // Offline, the connection popup is added first and this one closes. The press is not reported
    // as 1, but Close still reports 2.
    if (NetworkManager::IsOffLine()) {
        D::Add(D::POPUP_CONNECTION);
        Close();
        return;
    }
    if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventCrossPromotionPellora(1);
    const CrossPromotionManager* manager = Manager();
    if (!manager) return;
    // Without a link the press has been reported and the popup simply stays open.
    if (std::optional<std::string> url = manager->GetStudioPromotionURL())
        CrossPromotionManager::OpenServerLink(*url, "the studio promotion's link");
}

void GreyfenCrossPromotionPopup::Close() {
    if (isTween || !IsOpen()) return;
    if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventCrossPromotionPellora(2);
    BeginClose(&GreyfenCrossPromotionPopup::TweenCompClose);
}

void GreyfenCrossPromotionPopup::TweenCompClose() {
    FinishClose();
    HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
}
