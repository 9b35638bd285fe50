/*
 * Shows a granted reward and, for coins, holds the displayed balance back until the coins land.
 * GrantCoinReward must come before the popup is filled: it records the coins as in flight, and
 * FillCoinReward then uses up that grant, starts the flying coin and sets the landing timer.
 * ReleaseCoins ends the hold, from the timer or from OnDestroy. The watch-again button leads
 * through AdManager's result and a server report back to a new grant, which refills the popup
 * while it is open.
 */
#include "economy/AdRewardPopup.h"

#include <algorithm>
#include <utility>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "economy/AdManager.h"
#include "economy/GoodsEarnManager.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Observable.h"
#include "engine/StringFormat.h"
#include "lobby/Lobby.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"

namespace {

using G = GameGlobalData;

bool InLobby() { return G::CURRENT_SCENE == G::LOBBY_SCENE; }
bool InLevel() { return G::CURRENT_SCENE == G::INGAME_SCENE; }

// Without a LocaleManager the key itself is shown.
std::string Text(std::string_view key) {
    const LocaleManager* locale = LocaleManager::Instance();
    return locale ? locale->GetStr(key) : std::string(key);
}

// The analytics event is sent from the lobby and the play scene only.
void SendRewardEvent(std::string_view lobbyAccess, std::string_view levelAccess, std::string_view rewardType,
                     int amount, std::string_view location) {
    if (!InLobby() && !InLevel()) return;
    if (FacebookManager* social = FacebookManager::Instance())
        social->SendAppEventADRewardComplete(InLobby() ? lobbyAccess : levelAccess, rewardType, amount, location);
}

std::string_view LocationName(int location) {
    switch (location) {
    case AdRewardPopup::Store: return "Store";
    case AdRewardPopup::Popup: return "Popup";
    default: return "NONE";
    }
}

void Statistics(GameConstant::ADActionType act) {
    if (NetworkManager* network = NetworkManager::Instance())
        network->Statistics_WatchingAD(GameConstant::ADType::R_COIN_ADD_1, act, G::NowPlayLevel);
}

// Falls back to default-constructed values, so the flight and the landing timer have timings even
// without a LocalDataManager.
const GameVariables& Tuning() {
    static const GameVariables defaults;
    const LocalDataManager* local = LocalDataManager::Instance();
    return local ? local->var : defaults;
}

} // namespace

void AdRewardPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<AdRewardPopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {600.f, 560.f});
    engine::GameObject& body = *frame.MainBG;
    static constexpr const char* kIconSprites[] = {"icon_heart", "icon_boomerang", "icon_rocket", "icon_tnt",
                                                   "icon_coin"};
    static constexpr const char* kIconNames[] = {"IconHeart", "IconBoomerang", "IconRocket", "IconTNT", "IconCoin"};
    // The icons share one spot, since InitPopup() shows just the one whose index equals `reward`.
    // The order of both arrays must therefore match the reward constants.
    for (int i = 0; i < 5; ++i) {
        engine::GameObject* icon = engine::GameObject::CreateUI(kIconNames[i], &body);
        icon->transform().rectData().anchoredPosition = {0.f, 130.f};
        icon->transform().rectData().sizeDelta = {150.f, 150.f};
        icon->AddComponent<engine::Image>()->sprite = kIconSprites[i];
        popup->rewardIcons.emplace_back(icon);
    }
    popup->desc = PopupLayout::AddText(body, "Desc", "", {0.f, -10.f}, {540.f, 90.f}, 32);
    popup->AdCoinRewardText = PopupLayout::AddText(body, "AdCoinRewardText", "", {0.f, -80.f}, {300.f, 60.f}, 40);

    // Two button groups lie over each other: OneObj with OK alone, ReShowObj with OK and watch
    // again. ShowFrame() shows one and hides the other.
    engine::GameObject* one = engine::GameObject::CreateUI("OneObj", &body);
    PopupLayout::Stretch(*one);
    PopupLayout::AddOKButton(*one, {0.f, -200.f}, {240.f, 90.f}, *popup, &AdRewardPopup::Close);
    popup->OneObj = one;

    engine::GameObject* again = engine::GameObject::CreateUI("ReShowObj", &body);
    PopupLayout::Stretch(*again);
    PopupLayout::AddOKButton(*again, {-140.f, -200.f}, {240.f, 90.f}, *popup, &AdRewardPopup::Close);
    engine::Button* watch = PopupLayout::AddButton(*again, "WatchAgainButton", "btn_ad", {140.f, -200.f}, {240.f, 90.f},
                                                   *popup, &AdRewardPopup::ShowAdRe);
    PopupLayout::AddLocaleText(*watch->gameObject(), "Label", "Popup_Button_Watch", {0.f, 0.f}, {220.f, 80.f}, 30);
    popup->ReShowObj = again;
    frame.tween->Button1 = one;
    frame.tween->CloseButton = PopupLayout::AddButton(body, "CloseButton", "btn_close", {270.f, 250.f}, {80.f, 80.f},
                                                      *popup, &AdRewardPopup::Close)
                                   ->gameObject();
    popup->effectStartPos = {0.f, 130.f, 0.f};
}

void AdRewardPopup::OnDestroy() {
    // The scene ends before the coin has landed: the record holds the coins, show them.
    landTimers_.Dispose();
    resultSubscription_.Dispose();
    // Passing the full amount in flight takes this popup's whole share off the shared offset,
    // which outlives the popup.
    ReleaseCoins(coinsInFlight_);
}

// Takes off no more than this popup still has in flight, so a share held by something else stays.
// With 50 in flight and an offset of 70, a call for 80 is cut to 50 and leaves 0 and 20.
void AdRewardPopup::ReleaseCoins(int coins) {
    coins = std::clamp(coins, 0, coinsInFlight_);
    coinsInFlight_ -= coins;
    AdManager::pendingCoinDisplayOffset = std::max(0, AdManager::pendingCoinDisplayOffset - coins);
}

// Holds back coins that the user record already contains. With a record of 150 and a reward of 50,
// DisplayedCoins() gives 100 until ReleaseCoins() brings it back to 150.
void AdRewardPopup::GrantCoinReward(ADLocation location) {
    reward = COIN;
    coinADLocation = location;
    // Tells FillCoinReward() that there are new coins to count and animate, not just a line to
    // show again.
    coinGrantPending_ = true;
    const int coins = std::max(0, G::ad_coin_reward);
    coinsInFlight_ += coins;
    AdManager::pendingCoinDisplayOffset += coins;
}

void AdRewardPopup::ShowPopup() {
    if (isTween) return;
    InitPopup();
    BeginShow(POPUP_DEFINE::POPUP_AD_REWARD, PopupBlocker::Lobby, &AdRewardPopup::TweenComp);
}

void AdRewardPopup::TweenComp() { isTween = false; }

void AdRewardPopup::ShowFrame(bool reShow) {
    if (engine::GameObject* one = OneObj.get()) one->SetActive(!reShow);
    if (engine::GameObject* again = ReShowObj.get()) again->SetActive(reShow);
}

// Also runs on an open popup after a further advertisement, so it sets every icon, the amount line
// and the button group anew.
void AdRewardPopup::InitPopup() {
    AudioManager::PlayEffect(SoundCommon::NEW_ITEM, false);
    for (std::size_t i = 0; i < rewardIcons.size(); ++i)
        if (engine::GameObject* icon = rewardIcons[i].get()) icon->SetActive(static_cast<int>(i) == reward);
    engine::Text* line = desc.get();
    const LocaleManager* locale = LocaleManager::Instance();
    const auto setLine = [line](std::string text) {
        if (line) line->text = std::move(text);
    };
    if (engine::Text* amount = AdCoinRewardText.get()) amount->gameObject()->SetActive(reward == COIN);
    // Starts from the single OK button; FillCoinReward() may switch to the watch-again group
    // afterwards.
    ShowFrame(false);

    // Captures by reference, which holds because it is called only within this function.
    const auto booster = [&](std::string_view nameKey, std::string_view eventName) {
        if (line && locale) locale->UpdateFont(line);
        setLine(engine::Format(Text(strID_Reward_Item), Text(nameKey)));
        SendRewardEvent("Level Start from Lobby", "Level Start from InGame", eventName, 1, "");
    };
    switch (reward) {
    case HEART:
        setLine(Text(strID_Reward_Heart));
        SendRewardEvent("Life Store from Lobby", "Life Store from InGame", "Life", 1, "");
        break;
    case BOOMERANG: booster("Popup_Description_CM_Reward_Boomerang", "Boomerang"); break;
    case ROCKET: booster("Popup_Description_CM_Reward_Rocket", "rocket"); break;
    case TNT: booster("Popup_Description_CM_Reward_TNT", "TNT"); break;
    case COIN: FillCoinReward(); break;
    // A value without a case of its own gets the item line with an empty name.
    default: setLine(engine::Format(Text(strID_Reward_Item), std::string())); break;
    }
}

void AdRewardPopup::FillCoinReward() {
    const int coins = G::ad_coin_reward;
    if (engine::Text* line = desc.get()) line->text = Text(strID_Reward_Coin);
    if (engine::Text* amount = AdCoinRewardText.get()) amount->text = "+" + std::to_string(coins);
    if (!coinGrantPending_) {
        // Back after the exhausted or connection popup: nothing new was granted to count.
        engine::Debug::Log("[PL_AD] AdRewardPopup: no new coins granted; the reward line only");
        return;
    }
    // Used up here, so filling the popup again neither sends the event nor flies the coin a second
    // time for one grant.
    coinGrantPending_ = false;

    // Coins from a further advertisement get their own event name and no new offer, so the single
    // OK button stays.
    if (isAdditionalAdForCoin) {
        SendRewardEvent("Coin Store from Lobby", "Coin Store from InGame", "Again Coin", coins, "");
    } else {
        SendRewardEvent("Coin Store from Lobby", "Coin Store from InGame", "Coin", coins, LocationName(coinADLocation));
        const NetworkManager* network = NetworkManager::Instance();
        const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
        const UserGameDataContainer* data = GameDataManager::GameData();
        // Both limits are strict: with AD_For_Coin_UnlockLV at 10, level 10 gets no offer and
        // level 11 does. Without user or game data there is no offer.
        const bool offerAgain = user && data && G::AD_For_Coin_SinceAgo < user->reg_since_ago &&
                                G::AD_For_Coin_UnlockLV < user->game_level && data->ad_coin_available_cnt > 0;
        if (offerAgain) {
            ShowFrame(true);
            Statistics(GameConstant::ADActionType::IMPRESSION);
        }
    }

    const GameVariables& tuning = Tuning();
    const float emission = GoodsEarnManager::GetTotalEmmisionTime(1);
    if (InLobby()) {
        Lobby* lobby = Lobby::Existing();
        GoodsEarnManager* goods = GoodsEarnManager::Instance();
        engine::GameObject* target = lobby ? lobby->CoinPos.get() : nullptr;
        // Undone by TweenCompClose(), which sets the depth back to 1.
        if (lobby) lobby->SetTopUIDepth(0);
        if (engine::GameObject* icon = COIN < static_cast<int>(rewardIcons.size()) ? rewardIcons[COIN].get() : nullptr)
            effectStartPos = icon->transform().position();
        // `target` is set only when there is a lobby, so `lobby` needs no test of its own here.
        if (goods && target)
            goods->ShowEarnEffect(lobby->EarnParent.get(), Goods::Type::COIN, 1, tuning.EarnCoinScaleLobby,
                                  effectStartPos, target->transform().position(), emission, tuning.EarnAroundTime,
                                  tuning.EarnMoveToTime);
        engine::Debug::Log("[PL_AD] AdRewardPopup: coin flies to the lobby's counter");
    }
    // Runs outside the lobby too, where no coin flies, so the balance is not held back for good.
    // `coins` is captured by value: a later change of the configured reward does not alter what
    // this timer releases.
    landTimers_.Add(engine::Observable<>::Timer(tuning.EarnMoveToTime + kCoinLandExtraSeconds)
                        .Subscribe([self = engine::Ref<AdRewardPopup>(this), coins](std::int64_t) {
                            AdRewardPopup* live = self.get();
                            if (!live) return;
                            live->ReleaseCoins(coins);
                            // The scene is tested again because it may have changed during the
                            // wait.
                            if (InLobby())
                                if (Lobby* lobby = Lobby::Existing()) lobby->UpdateCoinUI();
                        }));
}

// Ends the whole reward: clearing both fields makes the next coin reward count as a first one.
// isTween also keeps the popup open while an advertisement runs.
void AdRewardPopup::Close() {
    if (isTween || !IsOpen()) return;
    isAdditionalAdForCoin = false;
    reward = NONE;
    BeginClose(&AdRewardPopup::TweenCompClose);
}

// Unlike Close(), keeps `reward`, so the popup can come back from the queue and still show its
// coin line.
void AdRewardPopup::Close1() { BeginClose(&AdRewardPopup::TweenCompClose); }

void AdRewardPopup::TweenCompClose() {
    FinishClose();
    if (InLobby())
        if (Lobby* lobby = Lobby::Existing()) lobby->SetTopUIDepth(1);
    HideBlockerWhenQueueEmpty(PopupBlocker::Lobby);
    // Cleared before it runs: a handed-over close action runs once.
    if (auto onClose = std::exchange(OnCloseHandler, nullptr)) onClose();
}

void AdRewardPopup::ShowAdRe() {
    if (isTween) return;
    // Set before the click is handled, so that FillCoinReward() takes the coming grant as a
    // further one.
    isAdditionalAdForCoin = true;
    OnShowAdButtonClick();
}

void AdRewardPopup::OnShowAdButtonClick() {
    AdManager* ads = AdManager::Instance();
    if (!ads) return;
    if (ads->IsAdBlocked()) {
        // This popup is queued again together with the exhausted popup, which is to be seen before
        // it. Both are added before Close1(), because the end of the close hides the blocker when
        // the queue is empty.
        POPUP_DEFINE::Add(POPUP_DEFINE::POPUP_AD_REWARD);
        POPUP_DEFINE::Add(POPUP_DEFINE::POPUP_AD_EXHAUSTED);
        Close1();
        return;
    }
    // With no video ready nothing is subscribed, counted as started or locked; the popup stays as
    // it is.
    if (!ads->IsAdLoaded()) return;
    Statistics(GameConstant::ADActionType::START);
    isTween = true; // not closable while the advertisement runs
    // Drops a subscription left from an earlier click, so one result is not handled twice.
    resultSubscription_.Dispose();
    resultSubscription_ =
        ads->Subscribe<bool>(&AdManager::OnAdResult, this, [this](bool result) { RewardVideoResult(result); });
    // Must follow the subscription: AdManager tells only the handlers present at the close, or
    // when it finds no loaded video.
    ads->ShowAd();
}

void AdRewardPopup::RewardVideoResult(bool result) {
    // Unsubscribes first, because the manager is shared and the next result may belong to another
    // watch button.
    resultSubscription_.Dispose();
    isTween = false;
    engine::Debug::Log(std::string("[PL_AD] RewardVideoResult ingame ") + (result ? "True" : "False"));
    if (!result) {
        Statistics(GameConstant::ADActionType::FAILED);
        return;
    }
    reward = COIN;
    NetworkManager* network = NetworkManager::Instance();
    if (!network) return;
    const engine::Ref<AdRewardPopup> self(this);
    // Nothing is granted until the server confirms. The replies hold a Ref, and if the popup has
    // gone by then no coins are held back, so the record is shown in full.
    network->WatchingAdForCOIN(
        [self] {
            if (AdRewardPopup* live = self.get()) live->CompleteCoinReward();
        },
        [self] {
            if (AdRewardPopup* live = self.get()) live->OnReportToServerFail();
        });
}

void AdRewardPopup::CompleteCoinReward() {
    // Keeps the location of the first grant, then refills the popup in place without opening it
    // again.
    GrantCoinReward(static_cast<ADLocation>(coinADLocation));
    InitPopup();
}

// `reward` is still COIN but no grant was made, so after the connection popup this one returns
// with its coin line and no flight.
void AdRewardPopup::OnReportToServerFail() {
    POPUP_DEFINE::Add(POPUP_DEFINE::POPUP_AD_REWARD);
    POPUP_DEFINE::Add(POPUP_DEFINE::POPUP_CONNECTION);
    Close1();
}
