#pragma once
// The game's two advertisement placements over the ads SDK: one rewarded video shared by
// every watch button, and one interstitial. Created on first use, alive for the run.
//
// It grants nothing. A watch button asks IsAdBlocked() and IsAdLoaded(), subscribes to
// OnAdResult, calls ShowAd() and, in its handler, unsubscribes first and grants on true.
// The result comes 0.1 s (game time) after the video closed, to the handlers subscribed at
// the close; a reward callback that comes inside those 0.1 s still counts.
//
// Popups and other scene objects subscribe through Subscribe(), whose handle ends with
// them, so no handler of a closed popup stays behind on this run-long manager.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/GameConstant.h"
#include "core/Singleton.h"
#include "engine/Event.h"
#include "engine/Routine.h"
#include "engine/Subscription.h"
#include "platform/AdSdk.h"

class AdManager : public Singleton<AdManager> {
public:
    // ---- state ----
    platform::RewardedVideo* rewardBasedVideo = nullptr; // the SDK's shared video; none before start-up
    std::shared_ptr<platform::Interstitial> interstitial;
    bool isLoadingRewardAD = false;
    int retryCount = 0;    // failed loads since the last good one, up to GameConstant::AD_RETRY_COUNT
    bool adResult = false; // the video now shown has earned its reward
    std::function<void()> OnInterstitialComplete;
    int currentInterstitialType = 0; // a GameConstant::ADType

    // ---- events ----
    engine::Event<> OnAdLoaded;
    engine::Event<std::string> OnAdFailedToLoad; // the SDK's message
    engine::Event<> OnAdOpening;
    engine::Event<> OnAdStarted;
    engine::Event<platform::AdReward> OnAdRewarded;
    engine::Event<> OnAdClosed;
    engine::Event<> OnAdLeavingApplication;
    engine::Event<bool> OnAdResult; // reward earned

    // A handler on one of the events above, ended by the handle, by `owner`'s destruction
    // (when given) or by this manager's; disposing it after the manager has gone is safe.
    template <class... Args>
    engine::Subscription Subscribe(engine::Event<Args...> AdManager::*event, const engine::Object* owner,
                                   std::type_identity_t<std::function<void(Args...)>> handler) {
        const engine::EventHandlerId id = (this->*event).Add(owner, std::move(handler));
        engine::Subscription subscription =
            engine::Subscription::Create([self = engine::Ref<AdManager>(this), event, id] {
                if (AdManager* live = self.get()) (live->*event).Remove(id);
            });
        return owner ? subscription.AddTo(owner) : subscription;
    }

    // ---- operations ----
    // Once per run, when the title's consent and age checks are done.
    void InitAdMediation();
    bool IsMediationStarted() const { return started_; }
    void RequestRewardBasedVideo();
    bool IsAdLoaded() const;
    bool IsRewardedAdsAvailable() const { return IsAdLoaded(); }
    bool IsAdBlocked() const;
    // Shows the loaded video (a pending consent prompt first); the outcome is OnAdResult.
    void ShowAd();
    // Shows the interstitial when loaded (consent first); `onComplete` runs when it has
    // closed, or at once when nothing is shown.
    void ShowInterstitial(GameConstant::ADType type, std::string_view sceneDesc, std::function<void()> onComplete);
    bool IsInterstitialReady() const;
    static platform::AdRequest CreateAdRequest();
    void RequestInterstitial();
    void ResetRetryCount() { retryCount = 0; }
    void ShowRewarded(std::string_view tag);

    // The coins a granted reward (a coin advertisement, a quest) has added to the user record
    // but that the player has not seen land yet: the coin texts show the record's coins less
    // this. Set from the server's reply, taken off when the flying coins land or stop.
    static inline int pendingCoinDisplayOffset = 0;
    static int DisplayedCoins(int recordCoins) { return recordCoins - pendingCoinDisplayOffset; }
    static void ResetForTest() { pendingCoinDisplayOffset = 0; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void HookRewardedVideo();
    void ShowAdAfterConsent();
    void RaiseResultLater();
    engine::Routine RaiseResult(std::vector<engine::EventHandlerId> handlers);
    void StartInterstitial(GameConstant::ADType type);
    void ResumeSound();

    // Rewarded-video callbacks.
    void HandleRewardLoaded();
    void HandleRewardFailedToLoad(const std::string& message);
    void HandleRewardOpening();
    void HandleRewardStarted();
    void HandleRewarded(const platform::AdReward& reward);
    void HandleRewardClosed();
    void HandleRewardLeaving();

    // Interstitial callbacks.
    void HandleInterstitialLoaded();
    void HandleInterstitialFailedToLoad(const std::string& message);
    void HandleInterstitialOpened();
    void HandleInterstitialLeftApplication();
    void HandleInterstitialClosed();

    bool started_ = false;
    bool videoOnScreen_ = false; // shown and not closed yet
    bool resultPending_ = false; // closed, the delayed result not raised yet
    bool pausedSound_ = false;   // ShowAd paused the sound; the close resumes it
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};
