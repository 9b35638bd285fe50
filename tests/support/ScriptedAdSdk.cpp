/*
 * Stands in for an ad SDK, recording what the game asks and answering from scripts the test fills
 * in. A load request is logged and counted as pending until it is answered, at once or when the
 * test says so, and each answer takes the next scripted outcome. A show plays its scripted steps
 * through the listener's callbacks. The rewarded video lives as long as the SDK object, while
 * interstitials are shared with the game and may outlast it.
 */
#include "support/ScriptedAdSdk.h"

namespace testing_support {

class ScriptedAdSdk::Video final : public platform::RewardedVideo {
public:
    explicit Video(ScriptedAdSdk& sdk) : sdk_(sdk) {}
    int pending = 0;
    bool loaded = false;

    void LoadAd(const platform::AdRequest& request, std::string_view unitId) override {
        sdk_.loads.push_back({"rewarded", request, std::string(unitId)});
        ++pending;
        // With answerAtOnce the callbacks run before LoadAd returns, so the listener must be set
        // before the load.
        if (sdk_.answerAtOnce) Answer();
    }
    bool IsLoaded() const override { return loaded; }
    void Show() override {
        // Counted before the loaded check, so attempts to show an ad that is not ready are counted
        // too.
        ++sdk_.rewardedShows;
        if (!loaded) return;
        // Cleared before the steps run, so a listener that loads the next ad from its closed
        // callback does not have that new ad wiped afterwards.
        loaded = false;
        for (Step step : sdk_.rewardedShow) Raise(step);
    }
    // Answers pending loads in turn and returns how many got a reply. A Never outcome uses up its
    // request silently: two pending loads scripted Never then Fail give 1 and leave none pending.
    // An exhausted script falls back to a default Load.
    int Answer() {
        int answered = 0;
        while (pending > 0) {
            // Lowered before the callback, so a load requested from inside it is counted afresh
            // and not lost.
            --pending;
            Load load;
            if (!sdk_.rewardedLoads.empty()) {
                load = sdk_.rewardedLoads.front();
                sdk_.rewardedLoads.pop_front();
            }
            if (load.kind == Load::Kind::Never) continue;
            ++answered;
            if (load.kind == Load::Kind::Fail) {
                if (listener.onFailedToLoad) listener.onFailedToLoad(load.message);
            } else {
                loaded = true;
                if (listener.onLoaded) listener.onLoaded();
            }
        }
        return answered;
    }
    void Raise(Step step) {
        switch (step) {
        case Step::Opening:
            if (listener.onOpening) listener.onOpening();
            break;
        case Step::Started:
            if (listener.onStarted) listener.onStarted();
            break;
        case Step::Rewarded:
            if (listener.onRewarded) listener.onRewarded({"coins", 1.0});
            break;
        case Step::Closed:
            if (listener.onClosed) listener.onClosed();
            break;
        case Step::Leaving:
            if (listener.onLeavingApplication) listener.onLeavingApplication();
            break;
        }
    }

private:
    ScriptedAdSdk& sdk_;
};

// Holds a pointer to the SDK, not a reference, because the game's shared_ptr can keep this object
// after the SDK is gone or has made a newer one. A null pointer marks it as detached, and loads
// and shows then do nothing.
class ScriptedAdSdk::ScriptedInterstitial final : public platform::Interstitial {
public:
    explicit ScriptedInterstitial(ScriptedAdSdk& sdk) : sdk_(&sdk) {}
    int pending = 0;
    bool loaded = false;
    bool destroyed = false;
    ScriptedAdSdk* sdk_;

    void LoadAd(const platform::AdRequest& request) override {
        if (!sdk_) return;
        sdk_->loads.push_back({"interstitial", request, {}});
        ++pending;
        if (sdk_->answerAtOnce) Answer();
    }
    bool IsLoaded() const override { return loaded && !destroyed; }
    void Show() override {
        if (!sdk_) return;
        ++sdk_->interstitialShows;
        if (!IsLoaded()) return;
        loaded = false;
        for (Step step : sdk_->interstitialShow) Raise(step);
    }
    void Destroy() override {
        // Repeated calls count once, and a detached interstitial is not counted at all.
        if (!destroyed && sdk_) ++sdk_->interstitialsDestroyed;
        destroyed = true;
    }
    int Answer() {
        int answered = 0;
        // The pointer and the destroyed flag are tested on every round because a callback may
        // destroy this ad or create a new one, which detaches it. Requests left over then stay
        // pending.
        while (pending > 0 && sdk_ && !destroyed) {
            --pending;
            Load load;
            if (!sdk_->interstitialLoads.empty()) {
                load = sdk_->interstitialLoads.front();
                sdk_->interstitialLoads.pop_front();
            }
            if (load.kind == Load::Kind::Never) continue;
            ++answered;
            if (load.kind == Load::Kind::Fail) {
                if (listener.onFailedToLoad) listener.onFailedToLoad(load.message);
            } else {
                loaded = true;
                if (listener.onLoaded) listener.onLoaded();
            }
        }
        return answered;
    }
    void Raise(Step step) {
        // Tested per step, so if a listener destroys the ad in one callback, the remaining
        // scripted steps stay silent.
        if (destroyed) return;
        switch (step) {
        case Step::Opening:
            if (listener.onOpening) listener.onOpening();
            break;
        case Step::Closed:
            if (listener.onClosed) listener.onClosed();
            break;
        case Step::Leaving:
            if (listener.onLeavingApplication) listener.onLeavingApplication();
            break;
        case Step::Started:
        case Step::Rewarded: break; // interstitials have neither
        }
    }
};

ScriptedAdSdk::ScriptedAdSdk() : video_(std::make_unique<Video>(*this)) {}

ScriptedAdSdk::~ScriptedAdSdk() {
    // The game may still hold the interstitial, so its way back to this object is cut before the
    // members go.
    if (interstitial_) interstitial_->sdk_ = nullptr;
}

void ScriptedAdSdk::Initialize(std::string_view id) {
    ++initializeCalls;
    appId = std::string(id);
}

platform::RewardedVideo& ScriptedAdSdk::RewardBasedVideo() { return *video_; }

std::shared_ptr<platform::Interstitial> ScriptedAdSdk::CreateInterstitial(std::string_view unitId) {
    if (interstitial_) interstitial_->sdk_ = nullptr; // an older one records nothing more
    interstitialUnits.emplace_back(unitId);
    interstitial_ = std::make_shared<ScriptedInterstitial>(*this);
    return interstitial_;
}

// These controls reach the newest interstitial alone; before the first is created, answering gives
// 0 and raising a step does nothing.
int ScriptedAdSdk::AnswerRewardedLoads() { return video_->Answer(); }
int ScriptedAdSdk::AnswerInterstitialLoads() { return interstitial_ ? interstitial_->Answer() : 0; }
void ScriptedAdSdk::RaiseRewarded(Step step) { video_->Raise(step); }
void ScriptedAdSdk::RaiseInterstitial(Step step) {
    if (interstitial_) interstitial_->Raise(step);
}
bool ScriptedAdSdk::RewardedLoaded() const { return video_->loaded; }
int ScriptedAdSdk::PendingRewardedLoads() const { return video_->pending; }

} // namespace testing_support
