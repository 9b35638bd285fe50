/*
 * Runs the popup in which a player short of lives refills them for coins or earns one with a
 * video, as one template built for the lobby and for a running level. Opening picks a frame from
 * the server's rules and the player's state, and Update then redraws the count and the timer. A
 * refill is only sent here and its answer comes back through a NetworkManager event; a video's
 * result comes back through AdManager. effectStartPos, nolifeAction and isShowAd carry state
 * across those waits. Popups that should follow are put in the POPUP_DEFINE queue, and
 * TweenCompClose finishes the closing after its tween.
 */
#include "economy/LifeShopPopup.h"

#include <string>
#include <utility>
#include <vector>

#include "analytics/consent/GoogleFamilyPolicyManager.h"
#include "analytics/notifications/AskPushPopup.h"
#include "analytics/notifications/IosPushManager.h"
#include "analytics/pipeline/AppEventManager.h"
#include "core/GameConstant.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/Version_PL.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "economy/AdManager.h"
#include "economy/AdRewardPopup.h"
#include "economy/GoodsEarnManager.h"
#include "economy/LifeManager.h"
#include "economy/StartItemAdvice.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/StringFormat.h"
#include "lobby/Lobby.h"
#include "server/NetworkManager.h"
#include "session/IngameStateManager.h"
#include "social/FacebookManager.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;
using ADType = GameConstant::ADType;
using ADAct = GameConstant::ADActionType;

// Both defaults hold when the server's list is missing or has no rule for this ad; see ReadAdRule.
constexpr int kDefaultUnlockLevel = 1;
constexpr int kDefaultRegSinceAgo = 28; // days
constexpr const char* kTrackerScene = "Life Popup";

// Opening and closing both ask here, so that the blocker put up by ShowPopup is the one
// TweenCompClose takes down.
constexpr PopupBlocker BlockerOf(bool inLevel) { return inLevel ? PopupBlocker::Scene : PopupBlocker::Lobby; }

const UserInfo_Jons* User() {
    const NetworkManager* network = NetworkManager::Instance();
    return network ? network->userInfo() : nullptr;
}

const UserGameDataContainer* GameData() {
    const GameDataManager* data = GameDataManager::Instance();
    // Turns the held container into a plain pointer, null while no game data is loaded. It is
    // fetched again for each use rather than kept, since the container may be replaced.
    return data && data->gameDataContainer ? &*data->gameDataContainer : nullptr;
}

bool Online() { return !NetworkManager::IsOffLine(); }

bool LoggedIn() {
    const FacebookManager* social = FacebookManager::Instance();
    return social && social->isFBLogin;
}

int Lives() {
    const LifeManager* lives = LifeManager::Instance();
    // Without a LifeManager the count is 0, which the rest of the popup treats as being out of
    // lives.
    return lives ? lives->GetCurrentHeartCount() : 0;
}

bool UnlimitedLives() {
    const LifeManager* lives = LifeManager::Instance();
    return lives && lives->isFreeLife == 1;
}

void Track(int step) {
    // The steps sent from this popup are 1 for a refill press with a known price, 2 for a granted
    // refill, 3 for a video started, 4 for a video watched to its reward and 50 for closing.
    if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventLifeShopTracking(step);
}

void TrackerEvent(std::string_view name) {
    AppEventManager* events = AppEventManager::Instance();
    if (!events) return;
    platform::TextParameters parameters;
    parameters.Set("hv_scene", std::string(kTrackerScene));
    events->LogAdTrackerEvent(name, std::move(parameters), false, true);
}

void Statistics(ADAct act, int level) {
    if (NetworkManager* network = NetworkManager::Instance())
        network->Statistics_WatchingAD(ADType::R_LIFE_ADD_1, act, level);
}

void SetText(const engine::Ref<engine::Text>& label, std::string text) {
    if (engine::Text* live = label.get()) live->text = std::move(text);
}

void SetTextShown(const engine::Ref<engine::Text>& label, bool shown) {
    if (engine::Text* live = label.get()) {
        engine::GameObject* object = live->gameObject();
        // Update calls this each frame, so the state is compared first and set only on a change.
        if (object->activeSelf() != shown) object->SetActive(shown);
    }
}

void SetLocaleText(const engine::Ref<engine::Text>& label, std::string_view key) {
    if (const LocaleManager* locale = LocaleManager::Instance(); locale && label) locale->SetString(label.get(), key);
}

const GameVariables& Tuning() {
    // The function returns a reference, so the fallback has to outlive the call; hence the static.
    static const GameVariables defaults;
    const LocalDataManager* local = LocalDataManager::Instance();
    return local ? local->var : defaults;
}

// The level's life and coin bars come up with the in-level shop.
// The session is looked up, never made: a shop shown outside a running level has no bars.
void ShowIngameBars(bool show) {
    const auto sessions = engine::FindObjectsOfType<IngameStateManager>();
    const IngameStateManager* session = sessions.empty() ? nullptr : sessions.front();
    if (!session) return;
    SetActive(session->LifeUI, show);
    SetActive(session->CoinUI, show);
}

// Hearts from the pressed button to the lobby's heart counter.
void FlyHearts(engine::Vector3 from, const CountValuePair& tuning) {
    Lobby* lobby = Lobby::Existing();
    GoodsEarnManager* goods = GoodsEarnManager::Instance();
    engine::GameObject* target = lobby ? lobby->HeartPos.get() : nullptr;
    // Only the effect is lost by returning here: the life count does not depend on it.
    if (!goods || !target) return;
    const GameVariables& var = Tuning();
    goods->ShowEarnEffect(lobby->EarnParent.get(), Goods::Type::HEART, tuning.count, var.EarnHeartScaleLobby, from,
                          target->transform().position(), tuning.time, var.EarnAroundTime, var.EarnMoveToTime);
}

engine::Vector3 PositionOf(const engine::Ref<engine::GameObject>& object) {
    const engine::GameObject* live = object.get();
    // A missing button gives the origin, and the hearts then start from there.
    return live ? live->transform().position() : engine::Vector3{};
}

} // namespace

// ---- opening ----

template <class T>
void LifeShopBase<T>::ShowPopup() {
    // A press during a running tween is ignored, so the popup cannot be opened twice over.
    if (this->isTween) return;
    if constexpr (!InLevel()) {
        // Undone in TweenCompClose, which sets the depth back to 1.
        if (Lobby* lobby = Lobby::Existing()) lobby->SetTopUIDepth(0);
    }
    // The tween flag is set by the show; InitPopup runs with the popup already on screen.
    if (!this->BeginShow(D::POPUP_LIFESHOP, BlockerOf(InLevel()), &T::TweenComp)) return;
    InitPopup();
    if constexpr (InLevel()) ShowIngameBars(true);
}

template <class T>
void LifeShopBase<T>::TweenComp() {
    // Runs when the opening tween ends. Until then buying, the video, the inbox, asking friends
    // and Close all return at their isTween check.
    this->isTween = false;
}

template <class T>
void LifeShopBase<T>::ReadAdRule(int& unlockLevel, int& regSinceAgo) {
    // The defaults go in first, so each early return below leaves usable values. The first
    // matching rule wins.
    unlockLevel = kDefaultUnlockLevel;
    regSinceAgo = kDefaultRegSinceAgo;
    const NetworkManager* network = NetworkManager::Instance();
    const std::vector<ADList_Json>* rules = network ? network->adList() : nullptr;
    if (!rules) return;
    for (const ADList_Json& rule : *rules)
        if (rule.ad_type == static_cast<int>(ADType::R_LIFE_ADD_1)) {
            unlockLevel = rule.unlock_level;
            regSinceAgo = rule.reg_since_ago;
            return;
        }
}

template <class T>
LifeShopFrame LifeShopBase<T>::ChooseFrame() {
    int unlockLevel = 0;
    int regSinceAgo = 0;
    ReadAdRule(unlockLevel, regSinceAgo);
    const UserInfo_Jons* user = User();
    const UserGameDataContainer* data = GameData();
    const AdManager* ads = AdManager::Instance();
    // One true condition is enough to rule out the video: the player has paid before, is below the
    // unlock level, has unlimited lives, has no rewarded views left, has ads blocked or still has
    // a life. Missing data counts against the video as well: without a user the level is 0, which
    // is below the default unlock level of 1. Only the lobby also wants an ad loaded at this
    // point; in a level, ShowAD checks that at the press.
    const bool refillOnly = (user && user->pay_count > 0) || (user ? user->game_level : 0) < unlockLevel ||
                            UnlimitedLives() || (data ? data->ad_life_available_cnt : 0) <= 0 ||
                            (ads && ads->IsAdBlocked()) || Lives() >= 1 ||
                            (!InLevel() && !(ads && ads->IsAdLoaded()));
    if (refillOnly) return LifeShopFrame::Refill;
    const LocalDataManager* local = LocalDataManager::Instance();
    // With the default of 28 days, a player on day 27 gets Ad and one on day 28 gets Ad2, provided
    // useLifeShopFrame2 is on.
    const int daysSinceRegistration = local ? local->GetRegSinceAgo() : 0;
    return G::useLifeShopFrame2 && daysSinceRegistration >= regSinceAgo ? LifeShopFrame::Ad2 : LifeShopFrame::Ad;
}

template <class T>
void LifeShopBase<T>::InitPopup() {
    // Cleared for each opening; a granted refill or a started video sets it again, and
    // TweenCompClose reads it.
    nolifeAction = false;
    if (const LocaleManager* locale = LocaleManager::Instance(); locale && lifeTimeText)
        locale->UpdateFont(lifeTimeText.get());
    RegisterAdEvent();
    // Kept for the ad statistics, so that impression, start and failure are reported for the same
    // level even if NowPlayLevel changes in between.
    level = G::NowPlayLevel;

    LifeShopFrame chosen = ChooseFrame();
    if constexpr (!InLevel()) {
        const Version_PL* version = Version_PL::Instance();
        if (version && version->isDevVersion && G::isShowLifeRV) {
            // The flag works once: it is cleared here, and the next opening goes back to the
            // chosen frame.
            G::isShowLifeRV = false;
            chosen = LifeShopFrame::Ad2;
        }
    }
    ApplyRefillPrice();
    ShowFrame(chosen);

    if (LoggedIn()) {
        SetLocaleText(AskText, strID_ASK);
        SetActive(presentObj, false);
        // Has to be switched back on, because an earlier opening while logged out may have
        // disabled this same button.
        if (engine::Button* button = FBButton.get()) button->interactable = true;
    } else {
        SetLocaleText(AskText, strID_FBLogin);
        // Value 0 marks that the login was shown; AskLifeButton sends 1 when it is pressed.
        if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventFBLOGIN("Life_Store", 0);
        SetActive(presentObj, true);
        if (engine::Button* button = FBButton.get()) button->interactable = GoogleFamilyPolicyManager::IsOver13Age();
    }
}

// The refill's price is row 1's; the last such row wins. Without one no price is known, and the
// refill is not offered at all: a price of 0 would let any balance through the coin check.
template <class T>
void LifeShopBase<T>::ApplyRefillPrice() {
    // Reset on each opening, so a price from earlier game data does not survive a list that no
    // longer has the row.
    hasRefillPrice = false;
    if (const UserGameDataContainer* data = GameData())
        for (const LifList_json& row : data->lifeList)
            if (row.iid == kRefillRowIid) {
                lifePrice = row.price;
                hasRefillPrice = true;
            }
    if (hasRefillPrice) {
        SetText(lifePriceText, std::to_string(lifePrice));
        SetText(lifePriceText1, std::to_string(lifePrice));
    } else {
        engine::Debug::LogWarning("[LIFESHOP] the life-shop list has no refill row: the refill is not offered");
    }
    // Both buttons are set whichever frame is chosen; a button is visible only if the frame around
    // it is active too.
    SetActive(buyButton0, hasRefillPrice);
    SetActive(buyButton1, hasRefillPrice);
}

template <class T>
void LifeShopBase<T>::ShowFrame(LifeShopFrame shown) {
    switch (shown) {
    case LifeShopFrame::Refill: InitShopFrame0(); break;
    case LifeShopFrame::Ad: InitShopFrame1(); break;
    case LifeShopFrame::Ad2: InitShopFrame2(); break;
    }
}

template <class T>
void LifeShopBase<T>::InitShopFrame0() {
    frame = LifeShopFrame::Refill;
    // The offer appears only at 0 lives. OnPurchaseSuccessed comes back to this method, and the
    // higher count then hides it.
    SetActive(goButtonBuy, Lives() <= 0);
    const LifeManager* lives = LifeManager::Instance();
    // Unlimited lives are tested first because the count may be full at the same time, and the
    // text about the running period has to win.
    if (UnlimitedLives())
        SetLocaleText(timeDescritionText, "Popup_Description_Expire_Life_Shop");
    else if (lives && Lives() >= lives->maxLifeCount)
        SetLocaleText(timeDescritionText, "Popup_Description_Lives_Full_Shop"); // no next life to wait for
    else
        SetLocaleText(timeDescritionText, strID_NextLife);
    SetActive(goShopFrame1, false);
    SetActive(goShopFrame2, false);
}

template <class T>
void LifeShopBase<T>::InitShopFrame1() {
    frame = LifeShopFrame::Ad;
    // The refill box of frame 0 is hidden because this frame has a refill button of its own,
    // buyButton1.
    SetActive(goButtonBuy, false);
    SetActive(goShopFrame1, true);
    SetActive(goShopFrame2, false);
    SetText(lifeCountFrame1, std::to_string(Lives()));
    // Counts one impression per showing of a video frame; the refill frame sends none.
    Statistics(ADAct::IMPRESSION, level);
}

template <class T>
void LifeShopBase<T>::InitShopFrame2() {
    frame = LifeShopFrame::Ad2;
    // This frame holds the video button alone, so hiding the box leaves no refill on offer.
    SetActive(goButtonBuy, false);
    SetActive(goShopFrame1, false);
    SetActive(goShopFrame2, true);
    SetText(lifeCountFrame2, std::to_string(Lives()));
    Statistics(ADAct::IMPRESSION, level);
}

// ---- the frame update ----

template <class T>
void LifeShopBase<T>::Update() {
    // Nothing is redrawn while the popup is hidden.
    if (!this->Switch || !this->Switch->activeSelf()) return;
    if (const UserGameDataContainer* data = GameData()) {
        // Messages count only for a logged-in player; otherwise the badge stays hidden even if the
        // data holds some.
        const std::size_t waiting = LoggedIn() ? data->messageInfo.size() : 0;
        SetText(messageCountText, std::to_string(waiting));
        // An empty inbox shows no badge rather than a "0".
        if (engine::Text* count = messageCountText.get())
            if (engine::GameObject* badge = count->gameObject()->parent(); badge && badge->activeSelf() != (waiting > 0))
                badge->SetActive(waiting > 0);
    }
    LifeManager* lives = LifeManager::Instance();
    if (UnlimitedLives()) {
        SetTextShown(lifeText, false);
        SetActive(infiniteLifeObj, true);
    } else {
        SetTextShown(lifeText, true);
        SetText(lifeText, std::to_string(Lives()));
        SetActive(infiniteLifeObj, false);
        // At 0 lives the method stops here, so the refill offer stays as the frame set it.
        if (Lives() <= 0) {
            // The call does more than format a text: it also adds lives that have come due. The
            // count drawn just above can therefore be one frame behind.
            if (lives) SetText(lifeTimeText, lives->RefreshLifeTime());
            return;
        }
    }
    // Reached with a life in hand or with unlimited lives. The refill offer goes away even when
    // the shop was opened at 0 and a life came back while it was showing.
    SetActive(goButtonBuy, false);
    // Full, the description says so and no time follows it.
    if (lives) SetText(lifeTimeText, Lives() >= lives->maxLifeCount ? std::string() : lives->RefreshLifeTime());
}

// ---- the coin refill ----

template <class T>
void LifeShopBase<T>::OnClickBuyLife_0() {
    // Stored now because the hearts fly only after the server's answer, long after the press.
    effectStartPos = PositionOf(EarnPos_0);
    BuyLife();
}

template <class T>
void LifeShopBase<T>::OnClickBuyLife_1() {
    effectStartPos = PositionOf(EarnPos_1);
    BuyLife();
}

template <class T>
void LifeShopBase<T>::BuyLife() {
    if (this->isTween) return;
    AudioManager::PlayEffect(SoundCommon::BUTTON_CLICK, false);
    if (!hasRefillPrice) {
        engine::Debug::LogWarning("[LIFESHOP] no refill price is known: nothing is bought");
        return;
    }
    Track(1);
    // The queue shows its latest entry first, so the connection notice comes up and the shop
    // returns after it.
    const auto offline = [this] {
        Close();
        D::Add(D::POPUP_LIFESHOP);
        D::Add(D::POPUP_CONNECTION);
    };
    // Returns true when the player was sent to the coin shop, which ends the purchase. Missing
    // user data counts as too few coins.
    const auto coinsShort = [this] {
        const UserInfo_Jons* user = User();
        if (user && user->coin >= lifePrice) return false;
        Close();
        D::Add(D::POPUP_LIFESHOP);
        G::CoinShopLocation = 4;
        D::Add(D::POPUP_COINSHOP);
        // The starter-pack check gets 3 when the pre-level popup is waiting, or in a level also
        // the failed-level popup, and 2 otherwise.
        bool beforeLevel = D::IsContain(D::POPUP_LEVELINFO);
        if constexpr (InLevel()) beforeLevel = beforeLevel || D::IsContain(D::POPUP_LEVELFAIL);
        if (NetworkManager* network = NetworkManager::Instance()) network->CheckStarterPack(beforeLevel ? 3 : 2);
        return true;
    };
    // The two variants test in opposite order. A player who is offline and short of coins gets the
    // connection notice in a level but the coin shop in the lobby.
    if constexpr (InLevel()) {
        if (!Online()) {
            offline();
            return;
        }
        if (coinsShort()) return;
    } else {
        if (coinsShort()) return;
        if (!Online()) {
            offline();
            return;
        }
    }
    // Only the request goes out; neither coins nor lives change here. The answer arrives at the
    // listener set up in OnPopupAwake, which calls OnPurchaseSuccessed or OnPurchaseFailed.
    if (NetworkManager* network = NetworkManager::Instance()) network->SendLifeBuy();
}

template <class T>
void LifeShopBase<T>::OnPurchaseSuccessed() {
    if constexpr (!InLevel()) FlyHearts(effectStartPos, Tuning().EarnHeartShop);
    // The count is read again rather than raised: this method adds no life itself.
    const std::string lives = std::to_string(Lives());
    SetText(lifeText, lives);
    SetText(lifeCountFrame1, lives);
    SetText(lifeCountFrame2, lives);
    // Counts as having acted on the lack of lives, so closing does not queue the cross promotion.
    if (G::lifeshopBecauseNoLife) nolifeAction = true;
    Track(2);
    InitShopFrame0();
    if (D::IsEmpty()) return; // nothing waits: the shop stays open
    if constexpr (InLevel()) {
        // After a failed level the player can retry at once.
        if (D::IsContain(D::POPUP_LEVELFAIL)) {
            D::Remove(D::POPUP_LEVELFAIL);
            D::Add(D::POPUP_LEVELINFO);
        }
    }
    Close();
}

template <class T>
void LifeShopBase<T>::OnPurchaseFailed() {
    // Online, the shop simply stays open; only a lost connection closes it and queues the notice.
    if (Online()) return; // the player may press again
    Close();
    D::Add(D::POPUP_LIFESHOP);
    D::Add(D::POPUP_CONNECTION);
}

// ---- the life for an advertisement ----

template <class T>
void LifeShopBase<T>::OnClickAdForLife_1() {
    effectStartPos = PositionOf(EarnPos_1_AD);
    ShowAD();
}

template <class T>
void LifeShopBase<T>::OnClickAdForLife_2() {
    effectStartPos = PositionOf(EarnPos_2_AD);
    ShowAD();
}

template <class T>
void LifeShopBase<T>::ShowAD() {
    // isShowAd blocks a second press while the first video is coming up; TweenComple clears it.
    if (this->isTween || isShowAd) return;
    AdManager* ads = AdManager::Instance();
    if (!ads) return;
    if (ads->IsAdBlocked()) {
        OnAdBlocked();
        return;
    }
    // An ad that is not loaded yet ends the press without a notice, and the shop stays open.
    if (!ads->IsAdLoaded()) return;
    if constexpr (!InLevel()) TrackerEvent("hv_ad_rv_initiated");
    // Drops a subscription left from a video whose result never came; with two, one result would
    // give two lives.
    adResult_.Dispose();
    // Subscribed before ShowAd, so that a result delivered early is not missed.
    adResult_ = ads->Subscribe<bool>(&AdManager::OnAdResult, this, [this](bool result) { RewardVideoResult(result); });
    Statistics(ADAct::START, level);
    isShowAd = true;
    // Starting the video is enough to count as an action, even if it fails later.
    if (G::lifeshopBecauseNoLife) nolifeAction = true;
    Track(3);
    ads->ShowAd();
    if constexpr (InLevel()) TrackerEvent("hv_ad_rv_initiated");
    this->StartCoroutine(TweenComple());
}

template <class T>
engine::Routine LifeShopBase<T>::TweenComple() {
    // The guard goes by time alone, so the button comes free again even if no result ever arrives.
    co_await engine::WaitForSeconds(kShowAdGuardSeconds);
    isShowAd = false;
}

template <class T>
void LifeShopBase<T>::RewardVideoResult(bool result) {
    // One result per video: the subscription ends before anything else happens. After a failure
    // the shop stays open, and ShowAD subscribes anew on the next press.
    adResult_.Dispose();
    if (!result) {
        Statistics(ADAct::FAILED, level);
        return;
    }
    Track(4);
    TrackerEvent("hv_ad_rv_completed");
    // Tells the reward popup what to show before QueueFollowUps puts it in the queue.
    if (AdRewardPopup* reward = AdRewardPopup::Instance()) reward->reward = AdRewardPopup::HEART;
    // The life is given on the device before the server hears of it, so a failed report does not
    // take it back. AddLife1 changes nothing while unlimited lives run.
    if (LifeManager* lives = LifeManager::Instance()) lives->AddLife1();
    SetText(lifeCountFrame1, std::to_string(Lives()));
    SetText(lifeCountFrame2, std::to_string(Lives()));

    NetworkManager* network = NetworkManager::Instance();
    // The report can be answered after this popup is gone, so the callbacks hold a Ref and test it
    // instead of capturing `this`.
    const engine::Ref<T> self(static_cast<T*>(this));
    const auto onFail = [self] {
        if (T* live = self.get()) live->OnReportToServerFail();
    };
    if constexpr (!InLevel()) {
        QueueFollowUps();
        FlyHearts(effectStartPos, Tuning().EarnHeartAD);
        Close();
        // No success handler is needed because the follow-ups are already queued. A late failure
        // still queues the shop and the notice; its Close then returns at once if the popup is
        // closing or closed.
        if (network) network->WatchingAdForLife(nullptr, onFail);
    } else {
        // The shop stays open until the server has the report.
        if (network)
            network->WatchingAdForLife(
                [self] {
                    if (T* live = self.get()) live->OnReportToServerSuccess();
                },
                onFail);
    }
}

// The reward popup shows first, then the start-item advice, then the pre-level popup.
template <class T>
void LifeShopBase<T>::QueueFollowUps() {
    // Entries are added in the reverse of the order in which they show. The pre-level popup is
    // left out when NowPlayLevel is 0.
    if (G::NowPlayLevel != 0) D::Add(D::POPUP_LEVELINFO);
    if (StartItemAdvice::IsDue(Lives())) D::Add(D::POPUP_ITEMRECOMMEND);
    D::Add(D::POPUP_AD_REWARD);
}

template <class T>
void LifeShopBase<T>::OnReportToServerSuccess() {
    QueueFollowUps();
    Close();
}

// The life already given stays; the shop comes back after the connection notice.
template <class T>
void LifeShopBase<T>::OnReportToServerFail() {
    D::Add(D::POPUP_LIFESHOP);
    D::Add(D::POPUP_CONNECTION);
    Close();
}

template <class T>
void LifeShopBase<T>::RegisterAdEvent() {
    AdManager* ads = AdManager::Instance();
    if (!ads) return;
    // InitPopup runs on each opening, so the old listener is dropped first; Close removes the last
    // one.
    adLoadFailed_.Dispose();
    adLoadFailed_ = ads->Subscribe<std::string>(&AdManager::OnAdFailedToLoad, this,
                                                [this](const std::string& message) { AdLoadFailed(message); });
}

template <class T>
void LifeShopBase<T>::UnregisterAdEvent() {
    adLoadFailed_.Dispose();
}

template <class T>
void LifeShopBase<T>::AdLoadFailed(const std::string& /*message*/) {
    const AdManager* ads = AdManager::Instance();
    // Other load failures are ignored here, since the ad may still load later; only a block ends
    // the offer.
    if (ads && ads->IsAdBlocked()) OnAdBlocked();
}

// The exhausted notice shows first; the shop comes back after it.
template <class T>
void LifeShopBase<T>::OnAdBlocked() {
    D::Add(D::POPUP_LIFESHOP);
    D::Add(D::POPUP_AD_EXHAUSTED);
    Close();
}

// ---- inbox and friends ----

template <class T>
void LifeShopBase<T>::MessageButton() {
    if (this->isTween) return;
    AudioManager::PlayEffect(SoundCommon::BUTTON_CLICK, false);
    Close();
    D::Add(D::POPUP_LIFESHOP);
    D::Add(D::POPUP_MESSAGE);
}

template <class T>
void LifeShopBase<T>::AskLifeButton() {
    if (this->isTween) return;
    AudioManager::PlayEffect(SoundCommon::BUTTON_CLICK, false);
    // The connection is tested before the login, so an offline player gets the notice and not a
    // login attempt.
    if (!Online()) {
        Close();
        D::Add(D::POPUP_LIFESHOP);
        D::Add(D::POPUP_CONNECTION);
        return;
    }
    FacebookManager* social = FacebookManager::Instance();
    // The shop stays open during the login. Its label and present icon are set in InitPopup, so
    // they change on the next opening.
    if (!LoggedIn()) {
        if (social) {
            social->SendAppEventFBLOGIN("Life_Store", 1);
            social->CallFBLogin();
        }
        return;
    }
    Close();
    D::Add(D::POPUP_LIFESHOP);
    D::Add(D::POPUP_ASKLIFE);
}

// ---- closing ----

template <class T>
void LifeShopBase<T>::Close() {
    // Several paths may call Close for one showing; this check lets the first through, so step 50
    // is tracked once per closing.
    if (this->isTween || !this->IsOpen()) return;
    Track(50);
    AskLocalPushWhenNoLife();
    // Only the load-failure listener goes. adResult_ is kept, so the result of a video still under
    // way is handled after closing.
    UnregisterAdEvent();
    this->BeginClose(&T::TweenCompClose);
}

template <class T>
void LifeShopBase<T>::AskLocalPushWhenNoLife() {
    bool noLife = Lives() <= 0;
    // The lobby also requires that no unlimited lives are running; in a level the count alone
    // decides.
    if constexpr (!InLevel()) noLife = noLife && !UnlimitedLives();
    if (!noLife) return;
    const IosPushManager* push = IosPushManager::Instance();
    if (!push || !push->CheckNoMoreHeartPushAsking()) return;
    // The type is set before the popup is queued, so it is in place when the question shows.
    if (AskPushPopup* popup = AskPushPopup::Instance()) popup->popupType = AskPushPopup::Type::NO_MORE_LIFE;
    D::Add(D::POPUP_IOS_PUSH_ASK);
}

template <class T>
void LifeShopBase<T>::TweenCompClose() {
    engine::Debug::Log(engine::Format(InLevel() ? "[X_PROMO] InGameLifeShop Close  lifeshopBecauseNoLife:{0} "
                                                  "nolifeAction:{1}"
                                                : "[X_PROMO] LifeShop Close  lifeshopBecauseNoLife:{0} nolifeAction:{1}",
                                      G::lifeshopBecauseNoLife, nolifeAction));
    // Queued only if the shop came up for lack of lives and the player neither got a refill nor
    // started a video.
    if (G::lifeshopBecauseNoLife && !nolifeAction) D::Add(D::POPUP_STUDIO_CROSSPROMOTION);
    // Cleared on each closing, so the next opening counts as caused by a lack of lives only if it
    // is marked again.
    G::lifeshopBecauseNoLife = false;
    this->FinishClose();
    if constexpr (InLevel()) {
        ShowIngameBars(false);
    } else {
        if (Lobby* lobby = Lobby::Existing()) lobby->SetTopUIDepth(1);
    }
    // Comes after the queueing above, so a cross promotion just added counts as still waiting.
    PopupParts::HideBlockerWhenQueueEmpty(BlockerOf(InLevel()));
}

// The twin of the running scene sent the refill: it hears the outcome, and steps aside for
// the connection popup.
template <class T>
void LifeShopBase<T>::OnPopupAwake() {
    T* shop = static_cast<T*>(this);
    const int scene = InLevel() ? GameGlobalData::INGAME_SCENE : GameGlobalData::LOBBY_SCENE;
    NetworkManager::OnLifeBuyAnswered.Add(shop, [shop, scene](int atScene, bool granted) {
        // Both variants can be listening to this one event; the scene in which the refill was sent
        // picks the one that reacts.
        if (atScene != scene) return;
        if (granted)
            shop->OnPurchaseSuccessed();
        else
            shop->OnPurchaseFailed();
    });
    NetworkManager::ConnectStepAside(shop, scene, POPUP_DEFINE::POPUP_LIFESHOP, &T::Close);
}

// The member bodies live in this source file, so both variants have to be instantiated here;
// otherwise code elsewhere would compile but fail to link.
template class LifeShopBase<LifeShopPopup>;
template class LifeShopBase<InGameLifeShopPopup>;

// ---- the template ----

namespace {

engine::GameObject* AddIcon(engine::GameObject& parent, std::string name, std::string sprite,
                            engine::Vector2 position, engine::Vector2 size) {
    engine::GameObject* icon = PopupLayout::Place(parent, std::move(name), position, size);
    icon->AddComponent<engine::Image>()->sprite = std::move(sprite);
    return icon;
}

// A refill button: the coin price, with the shop's "Refill" label.
template <class T>
engine::GameObject* AddRefillButton(engine::GameObject& parent, std::string name, engine::Vector2 position, T& popup,
                                    void (T::*onClick)(), engine::Ref<engine::Text>& priceText) {
    engine::GameObject* button =
        PopupLayout::AddButton<T>(parent, std::move(name), "btn_play", position, {340.f, 90.f}, popup, onClick)
            ->gameObject();
    PopupLayout::AddLocaleText(*button, "Label", "Popup_Button_Life_Refill", {-80.f, 0.f}, {160.f, 70.f}, 30);
    AddIcon(*button, "Coin", "icon_coin", {25.f, 0.f}, {44.f, 44.f});
    // Left empty until ApplyRefillPrice fills it. The reference parameter lets each button hand
    // its label to its own popup field.
    priceText = PopupLayout::AddText(*button, "Price", "", {90.f, 0.f}, {100.f, 60.f}, 30);
    return button;
}

template <class T>
engine::GameObject* AddAdButton(engine::GameObject& parent, std::string name, engine::Vector2 position, T& popup,
                                void (T::*onClick)()) {
    engine::GameObject* button =
        PopupLayout::AddButton<T>(parent, std::move(name), "btn_watch_ad", position, {340.f, 90.f}, popup, onClick)
            ->gameObject();
    AddIcon(*button, "Video", "icon_video", {-115.f, 0.f}, {50.f, 50.f});
    PopupLayout::AddLocaleText(*button, "Label", "Popup_Button_Life_AD", {30.f, 0.f}, {220.f, 70.f}, 28);
    return button;
}

template <class T>
void BuildLifeShopTemplate(engine::GameObject& root) {
    // Builds the same layout for both variants and fills the references that the methods above
    // work through. A reference left unset here makes its part of the popup silently do nothing.
    auto* popup = root.AddComponent<T>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {640.f, 820.f});
    engine::GameObject& body = *frame.MainBG;
    PopupLayout::AddLocaleText(body, "Title", "Popup_Title_Life_Shop", {0.f, 350.f}, {520.f, 70.f}, 42);
    frame.tween->CloseButton =
        PopupLayout::AddButton<T>(body, "CloseButton", "btn_close", {290.f, 380.f}, {80.f, 80.f}, *popup, &T::Close)
            ->gameObject();

    // The lives and the time to the next life, over every frame.
    AddIcon(body, "Heart", "icon_heart", {-60.f, 230.f}, {130.f, 130.f});
    popup->lifeText = PopupLayout::AddText(body, "LifeCount", "", {60.f, 230.f}, {110.f, 100.f}, 64);
    // Takes the same place and size as the life count; Update shows one of the two and hides the
    // other.
    engine::GameObject* infinite = PopupLayout::Place(body, "InfiniteLife", {60.f, 230.f}, {110.f, 100.f});
    PopupLayout::AddText(*infinite, "Sign", "∞", {0.f, 0.f}, {110.f, 100.f}, 72);
    popup->infiniteLifeObj = infinite;
    popup->timeDescritionText = PopupLayout::AddText(body, "TimeDescription", "", {0.f, 120.f}, {520.f, 50.f}, 28);
    popup->lifeTimeText = PopupLayout::AddText(body, "LifeTime", "", {0.f, 70.f}, {300.f, 60.f}, 40);

    // Frame 0: the refill, only while out of lives.
    engine::GameObject* buy = PopupLayout::Place(body, "BuyLife", {0.f, -60.f}, {560.f, 200.f});
    popup->goButtonBuy = buy;
    PopupLayout::AddLocaleText(*buy, "Desc", "Popup_Description_Life_Refill", {0.f, 55.f}, {520.f, 60.f}, 28);
    popup->buyButton0 = AddRefillButton<T>(*buy, "BuyButton", {0.f, -40.f}, *popup, &T::OnClickBuyLife_0,
                                        popup->lifePriceText);
    // The button doubles as the starting point of the hearts.
    popup->EarnPos_0 = popup->buyButton0;

    // Frames 1 and 2: a life for a video, with the refill beside it in frame 1.
    engine::GameObject* frame1 = PopupLayout::Place(body, "ShopFrame1", {0.f, -90.f}, {600.f, 300.f});
    popup->goShopFrame1 = frame1;
    AddIcon(*frame1, "Heart", "icon_heart", {-230.f, 100.f}, {56.f, 56.f});
    popup->lifeCountFrame1 = PopupLayout::AddText(*frame1, "LifeCount", "", {-170.f, 100.f}, {60.f, 56.f}, 34);
    PopupLayout::AddLocaleText(*frame1, "Desc", "Popup_Description_Life_AD", {50.f, 100.f}, {380.f, 60.f}, 26);
    engine::GameObject* ad1 = AddAdButton<T>(*frame1, "AdButton", {0.f, 10.f}, *popup, &T::OnClickAdForLife_1);
    popup->EarnPos_1_AD = ad1;
    popup->buyButton1 = AddRefillButton<T>(*frame1, "BuyButton", {0.f, -100.f}, *popup, &T::OnClickBuyLife_1,
                                        popup->lifePriceText1);
    popup->EarnPos_1 = popup->buyButton1;

    engine::GameObject* frame2 = PopupLayout::Place(body, "ShopFrame2", {0.f, -90.f}, {600.f, 300.f});
    popup->goShopFrame2 = frame2;
    AddIcon(*frame2, "Heart", "icon_heart", {-230.f, 100.f}, {56.f, 56.f});
    popup->lifeCountFrame2 = PopupLayout::AddText(*frame2, "LifeCount", "", {-170.f, 100.f}, {60.f, 56.f}, 34);
    PopupLayout::AddLocaleText(*frame2, "Desc", "Popup_Description_Life_AD_2", {50.f, 100.f}, {380.f, 60.f}, 26);
    engine::GameObject* ad2 = AddAdButton<T>(*frame2, "AdButton", {0.f, -20.f}, *popup, &T::OnClickAdForLife_2);
    popup->EarnPos_2_AD = ad2;
    // Both video frames start hidden; ShowFrame turns on at most one of them at each opening.
    frame1->SetActive(false);
    frame2->SetActive(false);

    // The inbox and the friends.
    engine::GameObject* message =
        PopupLayout::AddButton<T>(body, "MessageButton", "btn_link", {-150.f, -320.f}, {260.f, 90.f}, *popup,
                               &T::MessageButton)
            ->gameObject();
    PopupLayout::AddLocaleText(*message, "Label", "Popup_Button_Message", {-20.f, 0.f}, {180.f, 70.f}, 28);
    engine::GameObject* badge = AddIcon(*message, "Badge", "badge", {110.f, 35.f}, {50.f, 50.f});
    // The count has to stay a direct child of the badge, because Update shows and hides the badge
    // as the parent of this text.
    popup->messageCountText = PopupLayout::AddText(*badge, "MessageCount", "0", {0.f, 0.f}, {50.f, 50.f}, 24);
    // One button serves both uses: it logs in while logged out and asks friends afterwards.
    // InitPopup sets its label and shows the present icon only in the logged-out case.
    engine::Button* ask = PopupLayout::AddButton<T>(body, "FBButton", "btn_login", {150.f, -320.f}, {260.f, 90.f}, *popup,
                                                 &T::AskLifeButton);
    popup->FBButton = ask;
    popup->AskText = PopupLayout::AddText(*ask->gameObject(), "Label", "", {0.f, 0.f}, {230.f, 70.f}, 26);
    popup->presentObj = AddIcon(*ask->gameObject(), "Present", "badge_free", {110.f, 35.f}, {50.f, 50.f});
}

} // namespace

void LifeShopPopup::BuildTemplate(engine::GameObject& root) { BuildLifeShopTemplate<LifeShopPopup>(root); }

void InGameLifeShopPopup::BuildTemplate(engine::GameObject& root) { BuildLifeShopTemplate<InGameLifeShopPopup>(root); }
