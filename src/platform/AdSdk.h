#pragma once
// The mobile advertising SDK as the game uses it: one shared rewarded video, interstitials
// made per ad unit, and age-graded ad requests.
//
// Every callback comes on the main thread, later than the call that caused it (never from
// inside LoadAd or Show).
//
// Desktop: both kinds are simulated. A load answers after "ads.load-seconds" (default 1 s)
// of unscaled time; "ads.fail-loads" N fails the first N loads of each kind with a message.
// Show puts a full-screen overlay above every popup (the word "Advertisement", the kind and
// a countdown) for "ads.show-seconds" (default 5 s); when it runs out a video rewards and
// then closes, an interstitial just closes. The overlay's close control or the back key end
// it early, without a reward, and while it shows the back key reaches nobody else.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/PlatformService.h"

namespace platform {

// One ad request: plain, tagged for child-directed treatment, or with extras.
struct AdRequest {
    bool childDirected = false;
    std::vector<std::pair<std::string, std::string>> extras;

    AdRequest& TagForChildDirectedTreatment(bool tag) {
        childDirected = tag;
        return *this;
    }
    AdRequest& AddExtra(std::string key, std::string value) {
        extras.emplace_back(std::move(key), std::move(value));
        return *this;
    }
    // The extra's value; empty when not set.
    std::string Extra(std::string_view key) const;
};

struct AdReward {
    std::string type;
    double amount = 0.0;
};

// The callbacks of the shared rewarded video; the game sets them once.
struct RewardedVideoListener {
    std::function<void()> onLoaded;
    std::function<void(const std::string& message)> onFailedToLoad;
    std::function<void()> onOpening;
    std::function<void()> onStarted;
    std::function<void(const AdReward& reward)> onRewarded;
    std::function<void()> onClosed;
    std::function<void()> onLeavingApplication;
};

struct InterstitialListener {
    std::function<void()> onLoaded;
    std::function<void(const std::string& message)> onFailedToLoad;
    std::function<void()> onOpening;
    std::function<void()> onClosed;
    std::function<void()> onLeavingApplication;
};

class RewardedVideo {
public:
    virtual ~RewardedVideo() = default;
    RewardedVideoListener listener;
    virtual void LoadAd(const AdRequest& request, std::string_view unitId) = 0;
    virtual bool IsLoaded() const = 0;
    // Shows the loaded video; nothing happens without one.
    virtual void Show() = 0;
};

class Interstitial {
public:
    virtual ~Interstitial() = default;
    InterstitialListener listener;
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    // No callback comes after this.
    virtual void Destroy() = 0;
};

class AdSdk : public PlatformService<AdSdk> {
public:
    // Build settings: the ad network's ids, with placeholder values.
    static constexpr std::string_view kAppIdSetting = "ads.app-id";
    static constexpr std::string_view kRewardedUnitSetting = "ads.rewarded-unit";
    static constexpr std::string_view kInterstitialUnitSetting = "ads.interstitial-unit";
    // The desktop simulation's timing and faults.
    static constexpr std::string_view kLoadSecondsSetting = "ads.load-seconds";
    static constexpr std::string_view kFailLoadsSetting = "ads.fail-loads";
    static constexpr std::string_view kShowSecondsSetting = "ads.show-seconds";

    static std::string AppId();
    static std::string RewardedUnitId();
    static std::string InterstitialUnitId();

    virtual ~AdSdk() = default;

    // The app pauses while an advertisement covers it in the background (one platform's option).
    virtual void SetAppPauseOnBackground(bool pause) = 0;
    virtual void Initialize(std::string_view appId) = 0;
    // The one shared rewarded-video object, alive as long as the SDK.
    virtual RewardedVideo& RewardBasedVideo() = 0;
    virtual std::shared_ptr<Interstitial> CreateInterstitial(std::string_view unitId) = 0;

    static std::unique_ptr<AdSdk> CreateDesktop();
};

// The desktop simulation, public so that tests can install a fresh one.
class DesktopAdSdk final : public AdSdk {
public:
    DesktopAdSdk();
    ~DesktopAdSdk() override;
    void SetAppPauseOnBackground(bool pause) override;
    void Initialize(std::string_view appId) override;
    RewardedVideo& RewardBasedVideo() override;
    std::shared_ptr<Interstitial> CreateInterstitial(std::string_view unitId) override;

    // The overlay's root object name while an advertisement shows.
    static constexpr std::string_view kOverlayName = "AdOverlay";

    struct State;

private:
    std::shared_ptr<State> state_;
    std::unique_ptr<RewardedVideo> video_;
};

} // namespace platform
