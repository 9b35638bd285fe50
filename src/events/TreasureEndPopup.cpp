/*
 * Shows a closing notice for the treasure run and, once dismissed, flips the lobby back from the
 * treasure map. The OK button and the close button share one path, Close, and the map switch waits
 * in TweenCompClose until the closing animation is over.
 */
#include "events/TreasureEndPopup.h"

#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "lobby/Lobby.h"

void TreasureEndPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<TreasureEndPopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {600.f, 540.f});
    engine::GameObject& body = *frame.MainBG;
    PopupLayout::AddLocaleText(body, "Title", "Popup_Title_Treasure_End", {0.f, 200.f}, {520.f, 70.f}, 44);
    PopupLayout::Place(body, "Box", {0.f, 60.f}, {200.f, 170.f})->AddComponent<engine::Image>()->sprite =
        "treasure_complete";
    PopupLayout::AddLocaleText(body, "Description", "Popup_Description_Treasure_End", {0.f, -80.f}, {520.f, 110.f},
                               28);
    frame.tween->Button1 =
        PopupLayout::AddOKButton(body, {0.f, -190.f}, {240.f, 90.f}, *popup, &TreasureEndPopup::Close)->gameObject();
    frame.tween->CloseButton = PopupLayout::AddButton(body, "CloseButton", "btn_close", {270.f, 240.f}, {80.f, 80.f},
                                                      *popup, &TreasureEndPopup::Close)
                                   ->gameObject();
}

void TreasureEndPopup::ShowPopup() {
    BeginShow(POPUP_DEFINE::POPUP_TREASUREEND, PopupBlocker::Lobby, &TreasureEndPopup::TweenComp);
}

void TreasureEndPopup::TweenComp() { isTween = false; }

void TreasureEndPopup::Close() { BeginClose(&TreasureEndPopup::TweenCompClose); }

// The lobby call is a toggle that goes by isTreasureMap, so the flag is tested first: pressed
// while the level map is showing, it would open the treasure map instead of leaving it.
// Lobby::Existing may give null, and then the popup just closes.
void TreasureEndPopup::TweenCompClose() {
    FinishClose();
    HideBlockerWhenQueueEmpty(PopupBlocker::Lobby);
    // Back from the treasure map to the level map.
    if (GameGlobalData::isTreasureMap)
        if (Lobby* lobby = Lobby::Existing()) lobby->CilckTreasureBoxButton();
}
