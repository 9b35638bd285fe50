/*
 * Shows an invitation with two different ways out. Close dismisses it and keeps the popup queue,
 * while OKButton goes through Close1, which empties the queue, raises isTreasureMap and opens the
 * treasure map when the animation ends.
 */
#include "events/TreasureOpenPopup.h"

#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "engine/Object.h"
#include "lobby/Lobby.h"

void TreasureOpenPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<TreasureOpenPopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {600.f, 620.f});
    engine::GameObject& body = *frame.MainBG;
    PopupLayout::AddLocaleText(body, "Title", "Popup_Title_Treasure_Open", {0.f, 240.f}, {520.f, 70.f}, 44);
    PopupLayout::Place(body, "Box", {0.f, 90.f}, {200.f, 170.f})->AddComponent<engine::Image>()->sprite =
        "treasure_box_idle";
    PopupLayout::AddLocaleText(body, "Description", "Popup_Description_Treasure_Open", {0.f, -50.f}, {520.f, 110.f},
                               28);
    // Left empty here; the text is written from outside through the public timeText.
    popup->timeText = PopupLayout::AddText(body, "TimeText", "", {0.f, -130.f}, {360.f, 44.f}, 32);
    frame.tween->Button1 =
        PopupLayout::AddOKButton(body, {0.f, -225.f}, {240.f, 90.f}, *popup, &TreasureOpenPopup::OKButton)
            ->gameObject();
    frame.tween->CloseButton = PopupLayout::AddButton(body, "CloseButton", "btn_close", {270.f, 280.f}, {80.f, 80.f},
                                                      *popup, &TreasureOpenPopup::Close)
                                   ->gameObject();
}

// Searches the scene's objects and takes the first match, so a caller can update the time without
// bringing a popup into being.
TreasureOpenPopup* TreasureOpenPopup::Existing() {
    const auto found = engine::FindObjectsOfType<TreasureOpenPopup>();
    return found.empty() ? nullptr : found.front();
}

void TreasureOpenPopup::ShowPopup() {
    BeginShow(POPUP_DEFINE::POPUP_TREASUREOPEN, PopupBlocker::Lobby, &TreasureOpenPopup::TweenComp);
}

void TreasureOpenPopup::TweenComp() { isTween = false; }

void TreasureOpenPopup::Close() { BeginClose(&TreasureOpenPopup::TweenCompClose); }

void TreasureOpenPopup::TweenCompClose() {
    FinishClose();
    HideBlockerWhenQueueEmpty(PopupBlocker::Lobby);
}

void TreasureOpenPopup::OKButton() {
    Close1();
    GameGlobalData::isTreasureMap = true;
}

void TreasureOpenPopup::Close1() {
    if (isTween) return;
    // Accepting drops whatever popups were waiting, so none of them opens over the treasure map.
    POPUP_DEFINE::Clear();
    BeginClose(&TreasureOpenPopup::TweenCompClose1);
}

void TreasureOpenPopup::TweenCompClose1() {
    FinishClose();
    // Cleared a second time because ids may have been queued while the closing animation ran. It
    // has to precede the blocker call, which keeps the blocker up while the queue holds something.
    POPUP_DEFINE::Clear();
    HideBlockerWhenQueueEmpty(PopupBlocker::Lobby);
    // The flag was raised by OK; the switch itself reads it as the map being shown, so it is
    // lowered for the one press that opens the map.
    GameGlobalData::isTreasureMap = false;
    if (Lobby* lobby = Lobby::Existing()) lobby->CilckTreasureBoxButton();
}
