/*
 * Runs a two-layout popup over a treasure level, where index_ picks the layout on opening and the
 * outcome on closing. Each way out has its own completion step: giving up leads to the loading
 * popup or the fail effect, going back only closes, and a paid continue adds moves. The buy path
 * either queues this popup behind another one and closes, or sends a purchase and holds isTween
 * until the reply calls Close3. The opener has to set index_ before ShowPopup and leave it alone
 * until the close has finished.
 */
#include "events/TreasureContinuePopup.h"

#include <string>

#include "core/GameGlobalData.h"
#include "core/GameUtils.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "economy/PackageCoinShop.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "server/NetworkManager.h"
#include "session/ComtinuePopup.h"
#include "session/InGameLoadingPopup.h"
#include "session/IngameStateManager.h"
#include "session/QuestContinuePopup.h"
#include "session/SlideManager.h"
#include "social/FacebookManager.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;

// Null both without a network manager and without loaded user info, so callers test the one
// result.
const UserInfo_Jons* Player() {
    const NetworkManager* network = NetworkManager::Instance();
    return network ? network->userInfo() : nullptr;
}

} // namespace

void TreasureContinuePopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<TreasureContinuePopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {620.f, 700.f});
    engine::GameObject& body = *frame.MainBG;
    PopupLayout::AddLocaleText(body, "Title", "Popup_Title_Treasure_Continue", {0.f, 270.f}, {520.f, 70.f}, 46);
    popup->balls = TreasureBallRow::Build(body, {0.f, 60.f});

    // The quit layout: keep playing, or give up the treasure run.
    popup->continuObj = PopupLayout::Place(body, "ContinueLayout", {0.f, -150.f}, {560.f, 300.f});
    PopupLayout::AddLocaleText(*popup->continuObj, "Description", "Popup_Description_Treasure_Quit", {0.f, 100.f},
                               {540.f, 90.f}, 30);
    engine::Button* keep = PopupLayout::AddButton(*popup->continuObj, "ContinueButton", "btn_option_keep",
                                                  {0.f, -5.f}, {360.f, 96.f}, *popup,
                                                  &TreasureContinuePopup::ContinueButton);
    PopupLayout::AddLocaleText(*keep->gameObject(), "Label", "Popup_Button_Option_Keep_Going", {}, {340.f, 80.f},
                               34);
    engine::Button* quit = PopupLayout::AddButton(*popup->continuObj, "GiveUpButton", "btn_option_quit",
                                                  {0.f, -115.f}, {360.f, 96.f}, *popup, &TreasureContinuePopup::Close);
    PopupLayout::AddLocaleText(*quit->gameObject(), "Label", "Popup_Button_Option_Quit", {}, {340.f, 80.f}, 34);

    // The coin-continue layout: one continue for coins.
    popup->continuCoinObj = PopupLayout::Place(body, "CoinContinueLayout", {0.f, -150.f}, {560.f, 300.f});
    PopupLayout::AddLocaleText(*popup->continuCoinObj, "Description", "Popup_Description_Treasure_Continue",
                               {0.f, 90.f}, {540.f, 90.f}, 30);
    engine::Button* buy = PopupLayout::AddButton(*popup->continuCoinObj, "BuyContinueButton", "btn_coin",
                                                 {0.f, -40.f}, {360.f, 96.f}, *popup,
                                                 &TreasureContinuePopup::BuyContinueButton);
    // The price stays empty here because the catalogue is read on each opening.
    popup->txtContinueCoin = PopupLayout::AddText(*buy->gameObject(), "Price", "", {40.f, 0.f}, {200.f, 80.f}, 40);

    frame.tween->Button1 = keep->gameObject();
    frame.tween->Button2 = buy->gameObject();
    // This button sits on the body, outside both layouts, so it shows with either one. In the coin
    // layout it is the way to give up, as the GiveUpButton belongs to the quit layout.
    frame.tween->CloseButton = PopupLayout::AddButton(body, "CloseButton", "btn_close", {280.f, 320.f}, {80.f, 80.f},
                                                      *popup, &TreasureContinuePopup::Close)
                                   ->gameObject();
}

// ---- opening ----

void TreasureContinuePopup::ShowPopup() {
    if (isTween) return;
    // Exactly one layout is switched on at each opening, since the same popup object may have
    // shown the other one before. Any index_ other than 0 counts as the coin layout.
    SetActive(continuObj, index_ == 0);
    SetActive(continuCoinObj, index_ != 0);
    // A negative price means there is no catalogue row, and the label then keeps its earlier text.
    // A price of 0 is valid and is shown as "0".
    if (const int price = ContinueOfferParts::Move5Price(); price >= 0)
        if (engine::Text* text = txtContinueCoin.get()) text->text = std::to_string(price);
    balls.SetReached(G::NowPlayTreasureLevel);
    BeginShow(D::POPUP_TREASURECONTINUE, PopupBlocker::Scene, &TreasureContinuePopup::TweenComp);
}

// The ball icons wait for the end of the opening animation, while the reached state was already
// set before it began.
void TreasureContinuePopup::TweenComp() {
    isTween = false;
    balls.ShowIcons(G::NowPlayTreasureLevel);
}

// ---- give up ----

void TreasureContinuePopup::Close() {
    if (isTween) return;
    BeginClose(&TreasureContinuePopup::TweenCompClose);
}

void TreasureContinuePopup::TweenCompClose() {
    FinishClose();
    HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
    // index_ is read again here, after the animation, to choose between leaving the level through
    // the loading popup and letting the level play its failure.
    if (index_ == 0) {
        if (InGameLoadingPopup* loading = InGameLoadingPopup::Instance()) loading->ShowPopup(false, true, false);
        return;
    }
    if (SlideManager* slide = SlideManager::Instance()) slide->ShowFailEffect();
}

// ---- back to the level ----

void TreasureContinuePopup::ContinueButton() {
    if (isTween) return;
    CloseToLevel();
}

// Has no isTween check of its own, so ContinueButton and BuyContinueButton test it before they
// call this.
void TreasureContinuePopup::CloseToLevel() { BeginClose(&TreasureContinuePopup::TweenCompCloseToLevel); }

void TreasureContinuePopup::TweenCompCloseToLevel() {
    FinishClose();
    HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
}

// ---- a continue for coins ----

void TreasureContinuePopup::BuyContinueButton() {
    if (isTween) return;
    AudioManager::PlayEffect(SoundCommon::BUTTON_CLICK, false);
    if (NetworkManager::IsOffLine()) {
        // The connection popup shows first; this popup comes back after it.
        CloseToLevel();
        D::Add(D::POPUP_TREASURECONTINUE);
        D::Add(D::POPUP_CONNECTION);
        return;
    }
    // The price is read afresh instead of being taken from the label, which may hold an older
    // value.
    const int price = ContinueOfferParts::Move5Price();
    if (price < 0) {
        // No price to charge: nothing is bought without a catalogue row.
        engine::Debug::LogWarning("[TreasureContinuePopup] no catalogue row for item 1: the continue is not bought");
        return;
    }
    const UserInfo_Jons* user = Player();
    // Having exactly the price is enough: at a price of 900, 899 coins lead to the shop and 900 go
    // on to the purchase. The shop's id is added last because the queue hands out the last id
    // first, so this popup returns once the shop is done.
    if (user && user->coin < price) {
        CloseToLevel();
        D::Add(D::POPUP_TREASURECONTINUE);
        if (PackageCoinShop* shop = PackageCoinShop::Instance()) shop->setAppEventPayload(LossWarningParts::CoinShopPayload("Treausure Continue Popup"));
        D::Add(D::POPUP_COINSHOP);
        return;
    }
    NetworkManager* network = NetworkManager::Instance();
    // This exit has to come before isTween is raised. With no request sent, no reply would come to
    // release the popup.
    if (!network) return;
    // Held until the purchase's reply closes the popup (Close3).
    isTween = true;
    // Asks for one unit of item 1. The coins and moves are not touched here; the moves follow in
    // TweenCompClose3 after the reply.
    network->ItemBuy(kContinueItem, 1, "normal");
}

// Reached through the handler registered in OnPopupAwake, not from a button of this popup.
void TreasureContinuePopup::Close3() {
    // The purchase held the popup: its close does not wait for isTween.
    isTween = false;
    BeginClose(&TreasureContinuePopup::TweenCompClose3);
}

void TreasureContinuePopup::TweenCompClose3() {
    FinishClose();
    // Switches the blocker off directly, without asking whether other popups are queued, unlike
    // the other two completions in this class.
    GameUtils::ShowPopupBlocker(false);
    if (FacebookManager* social = FacebookManager::Instance())
        social->SendAppEventQuestProcessSlide_B(ComtinuePopup::CLICK_INFO::Success_Use_Coin);
    // Paid for: the player gets the continue's moves, as the level's own continue grants them.
    if (IngameStateManager* session = IngameStateManager::Instance()) {
        // Both calls belong to one paid continue and run only on this path, so neither
        // ContinueButton nor giving up can grant moves.
        session->AddMoveCnt();
        session->Add5MoveCountUsingCoin();
    }
}

// A refused purchase leaves the popup held: the reply's failure popup covers it.
void TreasureContinuePopup::OnPopupAwake() {
    // Registered once on waking and tied to the in-game scene and this popup's id. Close3 is the
    // one handler given; the two null arguments leave the other outcomes without a reaction here.
    NetworkManager::ConnectItemBuy(this, GameGlobalData::INGAME_SCENE, POPUP_DEFINE::POPUP_TREASURECONTINUE,
                                   &TreasureContinuePopup::Close3, nullptr, nullptr);
}
