#pragma once
// Ads SDK fake: every request is recorded; each load answers as scripted (ok, a failure
// with a message, or never) when the test says so or at once; each show plays a scripted
// order of callbacks, and the test can raise any callback itself later.
//
//     testing_support::ScopedAdSdk sdk;
//     sdk->rewardedLoads = {Load::Fail("no fill"), Load::Ok()};
//     ... the game loads ...
//     sdk->AnswerRewardedLoads();
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/AdSdk.h"

namespace testing_support {

class ScriptedAdSdk final : public platform::AdSdk {
public:
    struct Load {
        enum class Kind { Ok, Fail, Never } kind = Kind::Ok;
        std::string message;
        static Load Ok() { return {}; }
        static Load Fail(std::string message) { return {Kind::Fail, std::move(message)}; }
        static Load Never() { return {Kind::Never, {}}; }
    };
    enum class Step { Opening, Started, Rewarded, Closed, Leaving };

    struct LoadRecord {
        std::string kind; // "rewarded" or "interstitial"
        platform::AdRequest request;
        std::string unitId;
    };

    class Video;
    class ScriptedInterstitial;

    ScriptedAdSdk();
    ~ScriptedAdSdk() override;

    // ---- script ----
    // Outcomes of the next loads of each kind, in order; Ok once the list is used up.
    std::deque<Load> rewardedLoads;
    std::deque<Load> interstitialLoads;
    // Loads answer inside LoadAd when set; otherwise they wait for Answer…Loads.
    bool answerAtOnce = false;
    // The callbacks a rewarded show plays inside Show, in order (the default: a watched video).
    std::vector<Step> rewardedShow{Step::Opening, Step::Started, Step::Rewarded, Step::Closed};
    std::vector<Step> interstitialShow{Step::Opening, Step::Closed};

    // Answers every pending load of the kind by its script; returns how many answered.
    int AnswerRewardedLoads();
    int AnswerInterstitialLoads();
    // A callback of the shared video, raised now.
    void RaiseRewarded(Step step);
    // A callback of the newest interstitial, raised now.
    void RaiseInterstitial(Step step);

    // ---- record ----
    bool pauseOnBackground = false;
    int initializeCalls = 0;
    std::string appId;
    std::vector<LoadRecord> loads;
    int rewardedShows = 0;
    int interstitialShows = 0;
    std::vector<std::string> interstitialUnits; // one per CreateInterstitial
    int interstitialsDestroyed = 0;
    bool RewardedLoaded() const;
    int PendingRewardedLoads() const;

    void SetAppPauseOnBackground(bool pause) override { pauseOnBackground = pause; }
    void Initialize(std::string_view id) override;
    platform::RewardedVideo& RewardBasedVideo() override;
    std::shared_ptr<platform::Interstitial> CreateInterstitial(std::string_view unitId) override;

private:
    std::unique_ptr<Video> video_;
    std::shared_ptr<ScriptedInterstitial> interstitial_; // the newest
};

using ScopedAdSdk = platform::ScopedPlatformService<platform::AdSdk, ScriptedAdSdk>;

} // namespace testing_support
