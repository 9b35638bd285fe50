#pragma once
// Popup 43: what a rewarded advertisement has just given (a life, a start booster or
// coins). For coins it flies a coin to the lobby's counter, the counter rising when the
// coin lands, and may offer a second advertisement for the same coins (watch again).
//
// The coins are the server's: its reply already holds the new total. A granted coin reward
// goes through GrantCoinReward, which keeps the coins out of the shown balance
// (AdManager::pendingCoinDisplayOffset) until the coin lands or the scene ends; the cached
// user record itself changes only from replies. A popup that comes back after the
// ads-exhausted or connection popup, with nothing granted, shows its reward line only.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/popup/PopupBase.h"
#include "engine/Renderers.h"
#include "engine/Subscription.h"

namespace engine {
class GameObject;
}

class AdRewardPopup final : public PopupBase<AdRewardPopup> {
public:
    enum RewardType : int { NONE = -1, HEART = 0, BOOMERANG = 1, ROCKET = 2, TNT = 3, COIN = 4 };
    enum ADLocation : int { LOCATION_NONE = -1, Store = 0, Popup = 1 };

    // Text keys of the reward lines.
    static constexpr std::string_view kRewardItemKey = "Popup_Description_AD_Reward_Item";
    static constexpr std::string_view kRewardHeartKey = "Popup_Description_AD_Reward_Heart";
    static constexpr std::string_view kRewardCoinKey = "Popup_Description_AD_Reward_Coin";
    // Seconds after the flight's arrival time at which the coins count as landed.
    static constexpr double kCoinLandExtraSeconds = 0.8;

    int reward = NONE;
    int coinADLocation = LOCATION_NONE;
    bool isAdditionalAdForCoin = false;
    std::function<void()> OnCloseHandler;
    std::vector<engine::Ref<engine::GameObject>> rewardIcons; // by RewardType 0..4
    engine::Ref<engine::Text> desc;
    engine::Ref<engine::Text> AdCoinRewardText;
    engine::Ref<engine::GameObject> OneObj;
    engine::Ref<engine::GameObject> ReShowObj;
    engine::Vector3 effectStartPos{0.f, 0.f, 0.f};
    std::string strID_Reward_Item{kRewardItemKey};
    std::string strID_Reward_Heart{kRewardHeartKey};
    std::string strID_Reward_Coin{kRewardCoinKey};

    static void BuildTemplate(engine::GameObject& root);

    // The coins of a coin advertisement the server has just granted: the reward to show
    // next, kept out of the shown balance until it lands.
    void GrantCoinReward(ADLocation location);

    void ShowPopup();
    void InitPopup();
    // Closes and forgets the reward (the close controls and the back key).
    void Close();
    // Closes and keeps the reward for the showing that follows.
    void Close1();
    // The watch-again control.
    void ShowAdRe();
    void OnShowAdButtonClick();
    void RewardVideoResult(bool result);
    void CompleteCoinReward();
    void OnReportToServerFail();
    void OnReportToServerSuccess() {}

    void TweenComp();
    void TweenCompClose();

protected:
    void OnDestroy() override;

private:
    void ShowFrame(bool reShow);
    void FillCoinReward();
    void ReleaseCoins(int coins);

    bool coinGrantPending_ = false; // granted coins not shown yet
    int coinsInFlight_ = 0;         // shown, not landed yet: part of the display offset
    engine::Subscription resultSubscription_;
    engine::CompositeSubscription landTimers_;
};
