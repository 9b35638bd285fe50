/*
 * Builds and runs the lobby's booster shop, which sells CurrentItem in bundles. Opening resets the
 * pressed bundle, shows the booster's picture and fills the bundle texts before the show animation
 * begins. A bundle press goes out through PressBundle, and the outcome comes back through the
 * handlers registered in OnPopupAwake. The isTween flag gates opening, buying and closing, so
 * input during an animation is dropped.
 */
#include "economy/LobbyItemShopPopup.h"

#include <string>

#include "core/LocalDataManager.h"
#include "core/locale/LocaleManager.h"
#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "lobby/LevelInfoPopup.h"
#include "lobby/Lobby.h"
#include "server/NetworkManager.h"

namespace {

using D = POPUP_DEFINE;

// The level the pre-level popup shows; 0 without one.
int PreLevelPopupLevel() {
    const auto shown = engine::FindObjectsOfType<LevelInfoPopup>();
    return shown.empty() ? 0 : shown.front()->GetCurrentLevel();
}

} // namespace

void LobbyItemShopPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<LobbyItemShopPopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {620.f, 780.f});
    engine::GameObject& body = *frame.MainBG;
    // itemObj5..7 decorate the boosters; the first four stay for the in-level items' places.
    const char* pictures[kItemObjects] = {"item_punch_gun", "item_dart_hor", "item_dart_ver", "item_shuffle",
                                          "EarnItem_3",     "EarnItem_4",    "EarnItem_5"};
    for (int i = 0; i < kItemObjects; ++i) {
        engine::GameObject* object =
            PopupLayout::Place(body, "itemObj" + std::to_string(i + 1), {-230.f, 300.f}, {80.f, 80.f});
        auto* image = object->AddComponent<engine::Image>();
        image->raycastTarget = false;
        image->sprite = pictures[i];
        object->SetActive(false);
        // Slot i holds the object named itemObj(i+1), so the fifth picture, EarnItem_3, sits in
        // itemObj[4].
        popup->itemObj[static_cast<std::size_t>(i)] = object;
    }
    // The button callback holds a Ref and looks the popup up at press time, so a press that finds
    // it gone does nothing.
    popup->BuildBody(body, false, [ref = engine::Ref<LobbyItemShopPopup>(popup)](int bundle) {
        if (LobbyItemShopPopup* live = ref.get()) live->BuyItem(bundle);
    });
    frame.tween->Button1 = popup->fromPositions[0].get();
    frame.tween->Button2 = popup->fromPositions[1].get();
    frame.tween->Button3 = popup->fromPositions[2].get();
    frame.tween->CloseButton = PopupLayout::AddButton(body, "CloseButton", "btn_close", {280.f, 360.f}, {80.f, 80.f},
                                                      *popup, &LobbyItemShopPopup::Close)
                                   ->gameObject();
}

void LobbyItemShopPopup::ShowPopup() {
    if (isTween) return;
    if (Lobby* lobby = Lobby::Existing()) lobby->SetTopUIDepth(0);
    isItem = true;
    InitPopup();
    BeginShow(D::POPUP_LOBBYITEMSHOP, PopupBlocker::Lobby, &LobbyItemShopPopup::TweenComp);
}

void LobbyItemShopPopup::InitPopup() {
    // -1 means no bundle is chosen; OnItemBuySuccessed flies no goods while it still holds.
    buyItemIndex = -1;
    for (const auto& object : itemObj) SetActive(object, false);
    const ItemRow* row = RowOf(CurrentItem);
    // The lobby sells the start boosters only.
    if (!row || CurrentItem < 6 || CurrentItem > 8) return;
    if (const LocaleManager* locale = LocaleManager::Instance()) locale->SetString(ItemNameText.get(), this->*row->nameKey);
    // row->object counts from 1 and the array from 0: a row with object 5 shows itemObj[4].
    SetActive(itemObj[static_cast<std::size_t>(row->object - 1)], true);
    FillBundleTexts();
}

// Runs when the show animation ends; until isTween is cleared here, BuyItem and Close return at
// once.
void LobbyItemShopPopup::TweenComp() { isTween = false; }

void LobbyItemShopPopup::BuyItem(int bundle) {
    if (!isItem || isTween) return;
    PressBundle(bundle, false, PreLevelPopupLevel(), D::POPUP_LOBBYITEMSHOP, [this] { Close(); });
}

void LobbyItemShopPopup::OnItemBuySuccessed() {
    const ItemRow* row = RowOf(CurrentItem);
    if (row && CurrentItem >= 6 && CurrentItem <= 8 && buyItemIndex != -1) {
        // Each booster flies to its own target: 6 to ufoPos, 7 to turtlePos and 8, the only value
        // left after the range check, to move3Pos.
        const engine::Vector3 to = CurrentItem == 6 ? ufoPos : CurrentItem == 7 ? turtlePos : move3Pos;
        const LocalDataManager* local = LocalDataManager::Instance();
        FlyBoughtGoods(gameObject(), row->goods, to, local ? local->var.ItemShopScaleLobby : 1.f);
    }
    // The popup closes even when nothing was flown.
    Close();
}

void LobbyItemShopPopup::OnItemBuyFailed() { ReplyMissing(D::POPUP_LOBBYITEMSHOP, [this] { Close(); }); }

void LobbyItemShopPopup::Close() {
    if (isTween) return;
    BeginClose(&LobbyItemShopPopup::TweenCompClose);
}

// Second half of closing, run after the close animation: the top UI depth that ShowPopup set to 0
// returns to 1 only here, not when Close is called.
void LobbyItemShopPopup::TweenCompClose() {
    FinishClose();
    isItem = true;
    if (Lobby* lobby = Lobby::Existing()) lobby->SetTopUIDepth(1);
    HideBlockerWhenQueueEmpty(PopupBlocker::Lobby);
}

void LobbyItemShopPopup::OnPopupAwake() {
    // Results are registered under the lobby scene and this popup's id; the middle handler is
    // plain Close, so that outcome shows no reply and flies no goods.
    NetworkManager::ConnectItemBuy(this, GameGlobalData::LOBBY_SCENE, POPUP_DEFINE::POPUP_LOBBYITEMSHOP,
                                   &LobbyItemShopPopup::OnItemBuySuccessed, &LobbyItemShopPopup::Close,
                                   &LobbyItemShopPopup::OnItemBuyFailed);
}
