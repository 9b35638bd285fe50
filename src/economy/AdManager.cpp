/*
 * Takes a rewarded video and an interstitial from load to outcome, driven by the SDK's callbacks.
 * InitAdMediation hooks the callbacks and asks for the first loads; each close asks for the next
 * one. A show may first wait for the consent prompt, then hands over to the SDK, and the matching
 * close handler carries on from there. For the video the close starts a short delay before
 * OnAdResult; for the interstitial it runs the stored completion action.
 */
#include "economy/AdManager.h"

#include <utility>

#include "analytics/consent/CoppaGDPRChecker.h"
#include "analytics/consent/GoogleFamilyPolicyManager.h"
#include "analytics/pipeline/AppEventManager.h"
#include "engine/Audio.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "social/FacebookManager.h"

namespace {

constexpr double kResultDelaySeconds = 0.1;

// Sends an event with a single parameter; without an AppEventManager the event is dropped.
void TrackAdEvent(std::string_view name, std::string_view key, std::string value) {
    AppEventManager* facade = AppEventManager::Instance();
    if (!facade) return;
    platform::TextParameters parameters;
    parameters.Set(key, std::move(value));
    facade->LogAdTrackerEvent(name, std::move(parameters), true, true);
}

// The consent prompt that must be answered before any advertisement; none when not pending.
CoppaGDPRChecker* PendingConsent() {
    CoppaGDPRChecker* gate = CoppaGDPRChecker::Instance();
    return gate && gate->NeedToAgreeCoppaPolicy() ? gate : nullptr;
}

} // namespace

void AdManager::Awake() { engine::DontDestroyOnLoad(gameObject()); }

void AdManager::OnDestroy() {
    // The SDK's callbacks find `alive_` gone and stop there; the shared video may already be
    // gone with its SDK, so it is not touched. The interstitial is this manager's own.
    if (interstitial) {
        // The listener is emptied first, so nothing the SDK raises from Destroy() onwards reaches
        // this manager.
        interstitial->listener = {};
        interstitial->Destroy();
    }
    // The pause is global, and once `alive_` is gone the close callback can no longer undo it.
    if (pausedSound_) ResumeSound();
}

// ---- start-up ----

void AdManager::InitAdMediation() {
    if (started_) {
        engine::Debug::LogWarning("[PL_AD] InitAdMediation: advertising is already started");
        return;
    }
    started_ = true;
    platform::AdSdk& sdk = platform::AdSdk::Current();
    sdk.SetAppPauseOnBackground(true);
    sdk.Initialize(platform::AdSdk::AppId());
    // The pointer must be set before the next two calls: HookRewardedVideo() dereferences it and
    // RequestRewardBasedVideo() gives up on null. Hooking comes before the request so that the
    // first load's answer is heard.
    rewardBasedVideo = &sdk.RewardBasedVideo();
    HookRewardedVideo();
    RequestInterstitial();
    RequestRewardBasedVideo();
}

void AdManager::HookRewardedVideo() {
    // The SDK may call back after this manager has gone (tests, quit): `alive_` says whether.
    const auto bind = [alive = std::weak_ptr<const bool>(alive_), this](auto method) {
        // The generic lambda lets one helper serve callbacks with different parameters. It holds
        // `alive_` weakly, because a shared copy would keep the flag alive and the test would
        // never fail.
        return [alive, this, method](auto&&... args) {
            if (!alive.expired()) (this->*method)(std::forward<decltype(args)>(args)...);
        };
    };
    platform::RewardedVideoListener& listener = rewardBasedVideo->listener;
    listener.onLoaded = bind(&AdManager::HandleRewardLoaded);
    listener.onFailedToLoad = bind(&AdManager::HandleRewardFailedToLoad);
    listener.onOpening = bind(&AdManager::HandleRewardOpening);
    listener.onStarted = bind(&AdManager::HandleRewardStarted);
    listener.onRewarded = bind(&AdManager::HandleRewarded);
    listener.onClosed = bind(&AdManager::HandleRewardClosed);
    listener.onLeavingApplication = bind(&AdManager::HandleRewardLeaving);
}

platform::AdRequest AdManager::CreateAdRequest() {
    platform::AdRequest request;
    // Read again for each request, so a newly saved age grade takes effect from the next load.
    // None adds no tag or rating.
    switch (GoogleFamilyPolicyManager::GetSavedAgeGrade()) {
    case Enum_AgeGrade::None: break;
    case Enum_AgeGrade::Unter13: request.TagForChildDirectedTreatment(true); break;
    case Enum_AgeGrade::Teen: request.AddExtra("max_ad_content_rating", "T"); break;
    case Enum_AgeGrade::MaturAudience: request.AddExtra("max_ad_content_rating", "MA"); break;
    }
    return request;
}

// ---- rewarded video ----

void AdManager::RequestRewardBasedVideo() {
    engine::Debug::Log("[PL_AD] RequestRewardBasedVideo");
    if (!rewardBasedVideo) {
        engine::Debug::LogWarning("[PL_AD] RequestRewardBasedVideo before advertising was started; ignored");
        return;
    }
    // One load at a time: the flag stays set until the loaded or the failed callback clears it.
    if (isLoadingRewardAD) {
        engine::Debug::Log("[PL_AD] RequestRewardBasedVideo - canceled by isLoadingRewardAD");
        return;
    }
    // Set before LoadAd(), so that a callback made from inside that call clears the flag instead
    // of being overwritten by it.
    isLoadingRewardAD = true;
    engine::Debug::Log("[PL_AD] AD Request - RewardVideo");
    const std::string unitId = platform::AdSdk::RewardedUnitId();
    rewardBasedVideo->LoadAd(CreateAdRequest(), unitId);
    TrackAdEvent("hv_ad_rv_requested", "hv_placementID", unitId);
}

bool AdManager::IsAdLoaded() const { return rewardBasedVideo && rewardBasedVideo->IsLoaded(); }

// If AD_RETRY_COUNT were 3, failures one to three would raise retryCount to 1, 2 and 3 and each
// would request again. Blocking begins at the third failure, while the last retry is still
// running. A fourth failure requests nothing more; a successful load or ResetRetryCount() lifts
// the block.
bool AdManager::IsAdBlocked() const {
    const bool blocked = retryCount >= GameConstant::AD_RETRY_COUNT;
    if (blocked) engine::Debug::Log("[PL_AD] AD BLOCKED");
    return blocked;
}

void AdManager::ShowAd() {
    if (CoppaGDPRChecker* gate = PendingConsent()) {
        // The prompt may be answered after this manager has gone, so the callback holds a Ref and
        // looks it up again.
        engine::Ref<AdManager> self(this);
        gate->ShowReservedCoppaPopup([self](bool accepted) {
            AdManager* live = self.get();
            if (!live) return;
            if (accepted) {
                live->ShowAdAfterConsent();
                return;
            }
            // Refused: nothing is shown and nothing was paused; the watch button hears "no".
            live->adResult = false;
            live->RaiseResultLater();
        });
        return;
    }
    ShowAdAfterConsent();
}

void AdManager::ShowAdAfterConsent() {
    if (!rewardBasedVideo) {
        engine::Debug::LogWarning("[PL_AD] ShowAd before advertising was started; ignored");
        return;
    }
    if (!rewardBasedVideo->IsLoaded()) {
        // Nothing would close, resume the sound or answer the watch button: answer "no".
        engine::Debug::LogWarning("[PL_AD] ShowAd without a loaded video; the result is false");
        adResult = false;
        RaiseResultLater();
        return;
    }
    // The sound and the flags are set before Show(), in case the SDK calls back from inside it.
    // ResumeSound() acts only when pausedSound_ is set, and HandleRewarded() accepts a reward
    // while videoOnScreen_ is set.
    engine::AudioListener::PauseAll();
    pausedSound_ = true;
    // Cleared for each show, so the reward of an earlier video cannot count for this one.
    adResult = false;
    videoOnScreen_ = true;
    resultPending_ = false;
    rewardBasedVideo->Show();
    TrackAdEvent("af_ad_impression", "af_ad_type", "Rewarded");
}

void AdManager::ShowRewarded(std::string_view tag) {
    engine::Debug::Log("[PL_AD] ShowRewarded " + std::string(tag));
    if (IsAdLoaded()) ShowAdAfterConsent();
}

void AdManager::HandleRewardLoaded() {
    engine::Debug::Log("[PL_AD] OnAdLoaded");
    // Cleared before the event, so a handler may request a load without being turned away.
    isLoadingRewardAD = false;
    retryCount = 0;
    OnAdLoaded.Invoke();
}

void AdManager::HandleRewardFailedToLoad(const std::string& message) {
    engine::Debug::Log("[PL_AD] OnAdFailedToLoad : " + message);
    // Must be cleared before the retry below, or RequestRewardBasedVideo() would cancel it as a
    // load still running.
    isLoadingRewardAD = false;
    // Raised before the failure is counted: a handler that asks IsAdBlocked() here still gets the
    // answer from before this failure.
    OnAdFailedToLoad.Invoke(message);
    if (retryCount < GameConstant::AD_RETRY_COUNT) {
        ++retryCount;
        engine::Debug::Log("[PL_AD] Load retrying... " + std::to_string(retryCount));
        RequestRewardBasedVideo();
    }
}

void AdManager::HandleRewardOpening() {
    engine::Debug::Log("[PL_AD] OnAdOpening");
    OnAdOpening.Invoke();
}

void AdManager::HandleRewardStarted() {
    engine::Debug::Log("[PL_AD] OnAdStarted");
    OnAdStarted.Invoke();
}

void AdManager::HandleRewarded(const platform::AdReward& reward) {
    engine::Debug::Log("[PL_AD] OnAdRewarded");
    if (!videoOnScreen_ && !resultPending_) {
        // Its result has been raised already: the reward came too late to be granted.
        engine::Debug::LogWarning("[PL_AD] OnAdRewarded after the result was raised; not granted");
        return;
    }
    // Only noted here; OnAdResult carries it to the watch button after the close.
    adResult = true;
    OnAdRewarded.Invoke(reward);
}

void AdManager::HandleRewardLeaving() { OnAdLeavingApplication.Invoke(); }

// OnAdClosed comes before the result is scheduled, so a handler that subscribes to OnAdResult
// during it is still among those told. The next video is requested last.
void AdManager::HandleRewardClosed() {
    engine::Debug::Log("[PL_AD] OnAdClosed");
    videoOnScreen_ = false;
    ResumeSound();
    OnAdClosed.Invoke();
    RaiseResultLater();
    RequestRewardBasedVideo();
}

void AdManager::RaiseResultLater() {
    // Only the handlers there at the close hear of it; one subscribing later hears nothing.
    if (OnAdResult.IsEmpty()) return;
    // Keeps HandleRewarded() accepting a reward after videoOnScreen_ has been cleared. With no
    // handler at the close it stays false, and a late reward is refused.
    resultPending_ = true;
    StartCoroutine(RaiseResult(OnAdResult.HandlerIds()));
}

// The ids are taken by value, so the coroutine keeps its own list across the wait.
engine::Routine AdManager::RaiseResult(std::vector<engine::EventHandlerId> handlers) {
    co_await engine::WaitForSeconds(kResultDelaySeconds);
    // Read now, not at the close: a reward that arrives just after the close still counts.
    const bool result = adResult;
    // Cleared before the handlers run, because one of them may call ShowAd() and set it again. The
    // local `result` likewise gives the handlers one value even if such a call resets adResult.
    resultPending_ = false;
    OnAdResult.InvokeOnly(handlers, result);
}

void AdManager::ResumeSound() {
    // Leaves alone a pause that this manager did not make, and makes a second call harmless.
    if (!pausedSound_) return;
    pausedSound_ = false;
    engine::AudioListener::ResumeAll();
}

// ---- interstitial ----

void AdManager::RequestInterstitial() {
    // An earlier interstitial is unhooked before it is destroyed, so its callbacks cannot be taken
    // for those of its successor.
    if (interstitial) {
        interstitial->listener = {};
        interstitial->Destroy();
    }
    interstitial = platform::AdSdk::Current().CreateInterstitial(platform::AdSdk::InterstitialUnitId());
    // Without one, IsInterstitialReady() stays false and ShowInterstitial() completes at once.
    if (!interstitial) return;
    const auto bind = [alive = std::weak_ptr<const bool>(alive_), this](auto method) {
        return [alive, this, method](auto&&... args) {
            if (!alive.expired()) (this->*method)(std::forward<decltype(args)>(args)...);
        };
    };
    platform::InterstitialListener& listener = interstitial->listener;
    listener.onLoaded = bind(&AdManager::HandleInterstitialLoaded);
    listener.onFailedToLoad = bind(&AdManager::HandleInterstitialFailedToLoad);
    listener.onOpening = bind(&AdManager::HandleInterstitialOpened);
    listener.onClosed = bind(&AdManager::HandleInterstitialClosed);
    listener.onLeavingApplication = bind(&AdManager::HandleInterstitialLeftApplication);
    interstitial->LoadAd(CreateAdRequest());
}

bool AdManager::IsInterstitialReady() const { return interstitial && interstitial->IsLoaded(); }

void AdManager::ShowInterstitial(GameConstant::ADType type, std::string_view sceneDesc,
                                 std::function<void()> onComplete) {
    engine::Debug::Log("[PL_AD] ShowInterstitial " + std::string(sceneDesc));
    if (CoppaGDPRChecker* gate = PendingConsent()) {
        engine::Ref<AdManager> self(this);
        gate->ShowReservedCoppaPopup([self, type, onComplete = std::move(onComplete)](bool accepted) mutable {
            AdManager* live = self.get();
            // Refusal, or a manager gone by now, still runs the caller's action, so a flow waiting
            // on the advertisement goes on.
            if (!accepted || !live) {
                if (onComplete) onComplete();
                return;
            }
            live->OnInterstitialComplete = std::move(onComplete);
            live->StartInterstitial(type);
        });
        return;
    }
    OnInterstitialComplete = std::move(onComplete);
    StartInterstitial(type);
}

void AdManager::StartInterstitial(GameConstant::ADType type) {
    // Kept in a field because the SDK's callbacks do not bring the type, and the analytics steps
    // need it.
    currentInterstitialType = static_cast<int>(type);
    if (IsInterstitialReady()) {
        TrackAdEvent("af_ad_impression", "af_ad_type", "Interstitial");
        // The completion action stays stored until HandleInterstitialClosed() takes it.
        interstitial->Show();
        return;
    }
    engine::Debug::Log("Interstitial is not ready yet - call onComplete()");
    // Taken before it runs: the action may start another show.
    if (auto complete = std::exchange(OnInterstitialComplete, nullptr)) complete();
}

void AdManager::HandleInterstitialLoaded() { engine::Debug::Log("HandleInterstitialLoaded event received"); }

void AdManager::HandleInterstitialFailedToLoad(const std::string& message) {
    engine::Debug::Log("HandleInterstitialFailedToLoad event received with message: " + message);
}

void AdManager::HandleInterstitialOpened() {
    if (FacebookManager* social = FacebookManager::Instance()) {
        // The steps sent are 1 for opening, 2 for leaving the application and 3 for closing.
        social->SendAppEventInterstitialStep(currentInterstitialType, 1);
        social->SendAppEventInterstitialStarted(currentInterstitialType);
    }
    engine::Debug::Log("HandleInterstitialOpened event received");
}

void AdManager::HandleInterstitialLeftApplication() {
    if (FacebookManager* social = FacebookManager::Instance())
        social->SendAppEventInterstitialStep(currentInterstitialType, 2);
    engine::Debug::Log("HandleInterstitialLeftApplication event received");
}

void AdManager::HandleInterstitialClosed() {
    if (FacebookManager* social = FacebookManager::Instance())
        social->SendAppEventInterstitialStep(currentInterstitialType, 3);
    // Taken out before it runs, so it runs once and may store a new action of its own.
    if (auto complete = std::exchange(OnInterstitialComplete, nullptr)) complete();
    // Loads again on the same object, whose listener is still hooked. The test is made here
    // because the action above may have changed the field.
    if (interstitial) interstitial->LoadAd(CreateAdRequest());
    engine::Debug::Log("HandleInterstitialClosed event received");
}
