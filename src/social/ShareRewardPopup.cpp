/*
 * Claims the coin reward for sharing and plays the coins into the lobby's coin bar. A press on the
 * claim button sends a request through NetworkManager, and the answer lands in OnClaimSuccess or
 * OnClaimFail. Both take down the loading animation and end in Close, the first after a delay. A
 * receiveHWShareReward above zero marks the reward as taken and stops further claims. With the
 * lobby on screen, opening and closing also switch the depth of its top bar.
 */
#include "social/ShareRewardPopup.h"

#include <string>

#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "economy/GoodsEarnManager.h"
#include "engine/Debug.h"
#include "engine/StringFormat.h"
#include "lobby/Lobby.h"
#include "server/NetworkManager.h"

namespace {

using G = GameGlobalData;

// Null in every scene but the lobby, so callers skip their lobby steps elsewhere by testing the
// pointer.
Lobby* LobbyOnScreen() { return G::CURRENT_SCENE == G::LOBBY_SCENE ? Lobby::Existing() : nullptr; }

} // namespace

void ShareRewardPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<ShareRewardPopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {600.f, 520.f});
    PopupLayout::AddLocaleText(*frame.MainBG, "Title", "Popup_Title_Share_Reward", {0.f, 190.f}, {520.f, 70.f}, 38);
    PopupLayout::AddImage(*frame.MainBG, "Icon_coin", "icon_coin", {-60.f, 40.f}, {90.f, 90.f});
    popup->textRewardCoinCount =
        PopupLayout::AddText(*frame.MainBG, "RewardCoinCount", std::to_string(G::share_function_coin_reward),
                             {60.f, 40.f}, {160.f, 90.f}, 44);
    engine::Button* claim = PopupLayout::AddButton(*frame.MainBG, "ClaimButton", "btn_ok", {0.f, -150.f},
                                                   {260.f, 90.f}, *popup, &ShareRewardPopup::OnClickClaimButton);
    PopupLayout::AddLocaleText(*claim->gameObject(), "Label", "Popup_Button_Claim", {0.f, 0.f}, {240.f, 80.f});
    frame.tween->Button1 = claim->gameObject();
    frame.tween->CloseButton = PopupLayout::AddButton(*frame.MainBG, "CloseButton", "btn_close", {270.f, 230.f},
                                                      {80.f, 80.f}, *popup, &ShareRewardPopup::Close)
                                   ->gameObject();
}

void ShareRewardPopup::ShowPopup() {
    if (isTween) return;
    // The template wrote the amount when it was built; it is written again at each opening in case
    // share_function_coin_reward has changed since.
    if (engine::Text* text = textRewardCoinCount.get()) text->text = std::to_string(G::share_function_coin_reward);
    // A refused opening must return before the bar's depth is changed, because TweenCompClose is
    // what puts it back to 1.
    if (!BeginShow(POPUP_DEFINE::POPUP_SHAREREWARD, PopupBlocker::Scene, &ShareRewardPopup::TweenComp)) return;
    if (Lobby* lobby = LobbyOnScreen()) lobby->SetTopUIDepth(0);   // the coin bar above the popup
}

void ShareRewardPopup::Close() { BeginClose(&ShareRewardPopup::TweenCompClose); }

void ShareRewardPopup::TweenCompClose() {
    FinishClose();
    HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
    if (Lobby* lobby = LobbyOnScreen()) {
        engine::SetActive(lobby->PopupBlocker, false);
        lobby->SetTopUIDepth(1);
    }
}

void ShareRewardPopup::OnClickClaimButton() {
    if (isTween) return;
    NetworkManager* network = NetworkManager::Instance();
    if (!network || network->receiveHWShareReward() > 0) return;
    // Put up before the request goes out, so that even an immediate answer finds it there to take
    // down.
    network->ShowLoadingAnimation(true, true);
    const engine::Ref<ShareRewardPopup> self(this);
    network->ClaimShareReward(
        [self](int status) {
            if (ShareRewardPopup* live = self.get()) live->OnClaimSuccess(status);
        },
        [self](int status) {
            if (ShareRewardPopup* live = self.get()) live->OnClaimFail(status);
        });
}

void ShareRewardPopup::OnClaimSuccess(int) {
    NetworkManager* network = NetworkManager::Instance();
    if (Lobby* lobby = LobbyOnScreen()) {
        GoodsEarnManager* goods = GoodsEarnManager::Instance();
        engine::GameObject* coinPos = lobby->CoinPos.get();
        const engine::GameObject* from = textRewardCoinCount ? textRewardCoinCount->gameObject() : nullptr;
        const LocalDataManager* local = LocalDataManager::Instance();
        // The effect gets a tenth of the reward, rounded down: a reward of 55 gives 5, and one
        // below 10 gives 0, which skips the effect.
        const int count = G::share_function_coin_reward / 10;
        // The effect is decoration only: if a part is missing it is left out, and the claim is
        // still recorded below.
        if (goods && coinPos && from && local && count > 0)
            goods->ShowEarnEffect(coinPos, Goods::Type::COIN, count, local->var.EarnCoinScaleLobby,
                                  from->transform().position(), coinPos->transform().position(),
                                  GoodsEarnManager::GetTotalEmmisionTime(count), local->var.EarnAroundTime,
                                  local->var.EarnMoveToTime);
    }
    if (network) {
        network->ShowLoadingAnimation(false, false);
        // Recorded at once, not when the popup closes, so a second press during the delay sends no
        // new request.
        network->set_receiveHWShareReward(1);
    }
    // Closing waits so that the popup stays up while the coins fly; the failure path has no coins
    // and closes directly.
    StartCoroutine(CloseLater());
}

void ShareRewardPopup::OnClaimFail(int statusCode) {
    engine::Debug::Log(engine::Format("[ShareRewardPopup] the claim failed : {0}", statusCode));
    // receiveHWShareReward is left as it was, so the reward can be claimed again at a later
    // opening.
    if (NetworkManager* network = NetworkManager::Instance()) network->ShowLoadingAnimation(false, false);
    Close();
}

engine::Routine ShareRewardPopup::CloseLater() {
    co_await engine::WaitForSeconds(kCloseAfterClaim);
    Close();
}
