/*
 * Shows a coin reward in the welcome-back view and pays it only after the server has accepted the
 * claim. A press runs from OnClickClaim through WelcomeBackPopup::SendClaim to OnClaimResult,
 * which either closes with the connection popup queued or starts the coin flight and a delayed
 * payout. isTween is the shared lock: it covers the wait for the server and the payout delay, and
 * it is released just before Close. The callbacks hold an engine::Ref and look the popup up again,
 * since it may be gone when they run.
 */
#include "events/MothersDayWelcomePopup.h"

#include <algorithm>
#include <string>

#include "core/LocalDataManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "economy/Goods.h"
#include "economy/GoodsEarnManager.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Observable.h"
#include "events/UIWelcomebackPopup.h"
#include "events/WelcomeBackPopup.h"
#include "lobby/Lobby.h"
#include "server/NetworkManager.h"

namespace {

using D = POPUP_DEFINE;

// One flying coin per coin of the reward, up to this many: the count is the server's.
constexpr int kMaxFlyingCoins = 30;
constexpr float kCoinEmissionTime = 0.1f;

} // namespace

void MothersDayWelcomePopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<MothersDayWelcomePopup>();
    engine::GameObject* switchObject = PopupLayout::BuildSwitchOnly(root, *popup);
    engine::GameObject* body = engine::GameObject::CreateUI("UIWelcomebackPopup", switchObject);
    UIWelcomebackPopup::BuildTemplate(*body);
    popup->ui = body->GetComponent<UIWelcomebackPopup>();
    // One reward, the coins: the single-gift artwork only.
    popup->ui->SetActiveReward1(true);
    popup->ui->SetActiveReward2(false);
    // Both fields name the view's own animation, so they can be set only after the view's template
    // has filled its tween.
    popup->tween = popup->ui->tween;
    popup->popupTween = popup->tween;
}

void MothersDayWelcomePopup::ShowPopup() {
    if (isTween) return;
    if (UIWelcomebackPopup* view = ui.get())
        if (engine::Button* claim = view->BtnClaim()) {
            engine::Ref<MothersDayWelcomePopup> self(this);
            // A show that ended without a press leaves its binding behind; without this a later
            // press would run once per earlier show.
            claim->onClick.RemoveAllListeners();
            PopupLayout::BindNextClick(*claim, {}, [self] {
                if (MothersDayWelcomePopup* live = self.get()) live->OnClickClaim();
            });
        }
    // The seasonal popup stands in the welcome-back popup's place.
    BeginShow(D::POPUP_WELCOMEBACK, PopupBlocker::Scene, &MothersDayWelcomePopup::OnOpened);
}

void MothersDayWelcomePopup::OnOpened() { isTween = false; }

void MothersDayWelcomePopup::OnClickClaim() {
    if (isTween) return;
    // Locked before the request goes out, so further presses are dropped until the result has been
    // dealt with.
    isTween = true;
    engine::Ref<MothersDayWelcomePopup> self(this);
    claim_ = WelcomeBackPopup::SendClaim([self](bool ok) {
        if (MothersDayWelcomePopup* live = self.get()) live->OnClaimResult(ok);
    });
}

void MothersDayWelcomePopup::OnClaimResult(bool ok) {
    const NetworkManager* network = NetworkManager::Instance();
    const Network::contents::Respnse_Welcomeback* offer = network ? network->welcomeback() : nullptr;
    // A yes without a stored offer is handled as a failure, because the reward's amount is read
    // from that offer.
    if (!ok || !offer) {
        // Nothing granted: the coins stay on offer.
        isTween = false;
        D::Add(D::POPUP_CONNECTION);
        Close();
        return;
    }
    // Copied now, so the delayed payout adds this claim's amount even if the offer record changes
    // meanwhile.
    const int coins = offer->reward_1_num;
    Lobby* lobby = Lobby::Existing();
    GoodsEarnManager* goods = GoodsEarnManager::Instance();
    const UIWelcomebackPopup* view = ui.get();
    // The flight is decoration: a missing lobby, view or manager skips the animation, and the
    // payout below is still scheduled.
    if (goods && lobby && lobby->CoinPos && view && coins > 0) {
        const LocalDataManager* local = LocalDataManager::Instance();
        const GameVariables tuning = local ? local->var : GameVariables{};
        // The cap limits only the picture: a reward of 500 flies 30 coins and later adds 500.
        goods->ShowEarnEffect(gameObject(), Goods::Type::COIN, std::min(coins, kMaxFlyingCoins), 1.f,
                              view->RewardPosition(), lobby->CoinPos->transform().position(), kCoinEmissionTime,
                              tuning.EarnAroundTime, tuning.EarnMoveToTime);
    }
    engine::Ref<MothersDayWelcomePopup> self(this);
    delay_ = engine::Observable<>::Timer(closeDelay).Subscribe([self, coins](std::int64_t) {
        MothersDayWelcomePopup* live = self.get();
        if (!live) return;
        if (NetworkManager* net = NetworkManager::Instance())
            if (UserInfo_Jons* user = net->userInfo()) user->coin += coins;
        live->isTween = false;
        live->Close();
    });
    delay_.AddTo(this);
}

void MothersDayWelcomePopup::Close() { BeginClose(&MothersDayWelcomePopup::OnCloseTweenCompleted); }

void MothersDayWelcomePopup::OnCloseTweenCompleted() {
    FinishClose();
    HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
}
