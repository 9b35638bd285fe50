/*
 * Builds and runs the popup that hands over the event sale's reward. An opening arms the OK
 * button; a click disarms it and asks the server for the free capsule. A successful draw ends the
 * sale in EventSaleManager and passes on to GachaPopup. A failed draw or a missing account only
 * closes the popup, so the stored reward flag stays set for another offer.
 */
#include "events/EventSaleCompletePopup.h"

#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "events/EventSaleManager.h"
#include "progression/GachaPopup.h"
#include "server/NetworkManager.h"

void EventSaleCompletePopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<EventSaleCompletePopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {640.f, 560.f});
    engine::GameObject& body = *frame.MainBG;
    PopupLayout::AddLocaleText(body, "Title", "Popup_Title_EventSale_Complete", {0.f, 200.f}, {560.f, 70.f}, 44);
    PopupLayout::AddImage(body, "Capsule", "gacha_capsule_premium", {0.f, 40.f}, {200.f, 200.f});
    PopupLayout::AddLocaleText(body, "Description", "Popup_Description_EventSale_Complete", {0.f, -110.f},
                               {560.f, 90.f}, 28);
    engine::Button* ok =
        PopupLayout::AddOKButton(body, {0.f, -200.f}, {240.f, 90.f}, *popup, &EventSaleCompletePopup::OnClickOK);
    popup->btnOK = ok;
    frame.tween->Button1 = ok->gameObject();
}

void EventSaleCompletePopup::ShowPopup() {
    if (isTween) return;
    if (!BeginShow(popupID, PopupBlocker::Scene, &EventSaleCompletePopup::TweenComp)) return;
    // Armed only once BeginShow has accepted the opening. OnClickOK clears it, so a second click
    // in the same opening cannot ask for a second draw.
    okBound_ = true;
    waitingForDraw_ = false;
}

void EventSaleCompletePopup::OnClickOK() {
    if (isTween || !okBound_) return;
    okBound_ = false;
    // Without a server account the draw request never answers: the popup closes, and the
    // reward waits for a later lobby start.
    if (!NetworkManager::HasAccount()) {
        engine::Debug::Log("[EventSaleCompletePopup] no server account; the reward waits");
        Close();
        return;
    }
    NetworkManager* network = NetworkManager::Instance();
    if (!network) {
        Close();
        return;
    }
    waitingForDraw_ = true;
    // The answer may come after the popup is gone, so both callbacks hold a Ref and do nothing
    // when get() returns null.
    const engine::Ref<EventSaleCompletePopup> self(this);
    network->SetGatchStatus(
        GachaType::REWARD_FREE_PREMIUM, 0,
        [self] {
            if (EventSaleCompletePopup* live = self.get()) live->OnDrawSuccess();
        },
        [self] {
            if (EventSaleCompletePopup* live = self.get()) live->OnDrawFail();
        });
}

void EventSaleCompletePopup::OnDrawSuccess() {
    waitingForDraw_ = false;
    // The sale ends once the capsule is drawn, not before: a failed draw keeps the reward.
    if (EventSaleManager* sale = EventSaleManager::Instance()) sale->RewardComplete();
    // Finishes at once instead of through Close, so no closing tween runs while the capsule
    // machine opens, and the blocker check in TweenCompClose is skipped.
    FinishClose();
    if (GachaPopup* gacha = GachaPopup::Instance()) {
        gacha->ShowPopup();
        gacha->InitFreePremiumGachaPage();
    }
}

void EventSaleCompletePopup::OnDrawFail() {
    waitingForDraw_ = false;
    engine::Debug::LogWarning("[EventSaleCompletePopup] the reward draw failed; it is offered again");
    Close();
}

void EventSaleCompletePopup::Close() {
    if (isTween) return;
    BeginClose(&EventSaleCompletePopup::TweenCompClose);
}

void EventSaleCompletePopup::TweenCompClose() {
    FinishClose();
    HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
}
