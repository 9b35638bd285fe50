/*
 * Builds a one-button notice and runs its show and close cycle. ShowPopup stores the index that
 * Close later reads, and TweenComp lowers isTween once the opening ends, so a press before that is
 * ignored. A normal close ends in TweenCompClose, which hands control to the opener's handler.
 */
#include "events/TreasureConnectionPopup.h"

#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "server/NetworkManager.h"

void TreasureConnectionPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<TreasureConnectionPopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {600.f, 480.f});
    engine::GameObject& body = *frame.MainBG;
    PopupLayout::AddLocaleText(body, "Title", "Popup_Title_Treasure_Connection", {0.f, 160.f}, {520.f, 70.f}, 44);
    PopupLayout::AddLocaleText(body, "Description", "Popup_Description_Network_Fail", {0.f, 20.f}, {520.f, 180.f},
                               30);
    frame.tween->Button1 =
        PopupLayout::AddOKButton(body, {0.f, -150.f}, {240.f, 90.f}, *popup, &TreasureConnectionPopup::Close)
            ->gameObject();
}

void TreasureConnectionPopup::ShowPopup(int index) {
    if (isTween) return;
    idx = index;
    BeginShow(POPUP_DEFINE::POPUP_TREASURECONNECTION, PopupBlocker::Scene, &TreasureConnectionPopup::TweenComp);
}

void TreasureConnectionPopup::TweenComp() { isTween = false; }

void TreasureConnectionPopup::Close() {
    if (isTween) return;
    // isTween is known to be false here, so ShowPopup's own guard lets the repeat through.
    // OnCloseHandler stays set for the later, real close.
    if (idx == kWaitingForBoxResult && NetworkManager::IsOffLine()) {
        // The box result cannot come while offline: the popup stays and opens again.
        ShowPopup(kWaitingForBoxResult);
        return;
    }
    BeginClose(&TreasureConnectionPopup::TweenCompClose);
}

void TreasureConnectionPopup::TweenCompClose() {
    FinishClose();
    HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
    // The handler is moved out and the member cleared before the call, so a handler that installs
    // a new OnCloseHandler does not lose it.
    std::function<void()> handler = std::move(OnCloseHandler);
    OnCloseHandler = nullptr;
    if (handler) handler();
}
