/*
 * Simulates advertisements on the desktop with timers and an overlay drawn by the engine. A load
 * decides at once whether it will fail, then a timer held in the shared State delivers the answer;
 * success sets a loaded flag, which Show spends to open an AdOverlay. The overlay reports its
 * start and end through two callbacks that the video or interstitial turn into listener calls.
 * Timers and overlays can outlast the object that began them, so their callbacks hold weak handles
 * and check them first. With no current engine, loads get no answer and Show opens nothing.
 */
#include "platform/AdSdk.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>

#include "engine/Canvas.h"
#include "engine/Component.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Observable.h"
#include "engine/Renderers.h"
#include "engine/Settings.h"
#include "engine/Subscription.h"
#include "engine/Time.h"
#include "engine/UIControls.h"

namespace platform {

// Searches in the order the extras were added, so the first of two equal keys wins: after adding
// a=1 and then a=2, the answer for a is 1. An extra stored with an empty value looks the same as a
// missing one.
std::string AdRequest::Extra(std::string_view key) const {
    for (const auto& [k, v] : extras)
        if (k == key) return v;
    return {};
}

// Placeholders: the ad network's test ids are not ours to ship, and the desktop needs none.
std::string AdSdk::AppId() { return engine::Settings::Get(kAppIdSetting, "dorvane-desktop-app"); }
std::string AdSdk::RewardedUnitId() { return engine::Settings::Get(kRewardedUnitSetting, "dorvane-desktop-rewarded"); }
std::string AdSdk::InterstitialUnitId() {
    return engine::Settings::Get(kInterstitialUnitSetting, "dorvane-desktop-interstitial");
}

std::unique_ptr<AdSdk> AdSdk::CreateDesktop() { return std::make_unique<DesktopAdSdk>(); }

namespace {

// Above the popups (and the consent prompts, 900).
constexpr int kOverlaySortingOrder = 1000;

// A missing setting gives the fallback silently, a malformed one gives it with a warning. The
// whole text must be the number: "2.5" gives 2.5, while "2.5s" and "-1" give the fallback. Zero is
// accepted.
double SettingSeconds(std::string_view key, double fallback) {
    const std::string text = engine::Settings::Get(key);
    if (text.empty()) return fallback;
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it can't use and still reports success, hence the
    // check of the end pointer. It also parses "inf" and "nan", which the finite check turns away.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value < 0.0) {
        engine::Debug::LogWarning("[AdSdk] " + std::string(key) + " is not a number of seconds; using the default");
        return fallback;
    }
    return value;
}

// Same strict parsing as SettingSeconds, but for whole numbers and with 0 as the fallback: "3"
// gives 3, while "3.5" warns and gives 0.
int SettingCount(std::string_view key) {
    const std::string text = engine::Settings::Get(key);
    if (text.empty()) return 0;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) {
        engine::Debug::LogWarning("[AdSdk] " + std::string(key) + " is not a count; no load fails");
        return 0;
    }
    return value;
}

// The simulated advertisement on screen. It counts down on unscaled time and owns the back
// key while it lives.
class AdOverlay final : public engine::Component {
public:
    // Both callbacks are set by the caller after OpenOverlay has returned the overlay; each is
    // moved out before it runs, so it is called at most once.
    std::function<void()> onStart;             // the advertisement has opened and started
    std::function<void(bool completed)> onEnd; // ran out (true) or was closed early (false)
    engine::Ref<engine::Text> countdown;
    float remaining = 5.f;

    void Close() { End(false); }

protected:
    void Start() override {
        engine::Input::SetKeyCaptured(engine::KeyCode::Escape, true);
        ShowRemaining();
        // The callback is moved into a local first, so it and its captures stay alive for the
        // whole call whatever the listener does to this overlay.
        if (auto started = std::move(onStart)) started();
    }
    void Update() override {
        if (ended_) return;
        // The key is checked before the countdown, so a press in the very frame the time runs out
        // still counts as closing early.
        if (engine::Input::GetCapturedKeyDown(engine::KeyCode::Escape)) {
            End(false);
            return;
        }
        // Unscaled time keeps the countdown going while the game has its time scale at zero.
        remaining -= engine::Time::unscaledDeltaTime();
        if (remaining <= 0.f) {
            End(true);
            return;
        }
        ShowRemaining();
    }
    void OnDestroy() override {
        engine::Input::SetKeyCaptured(engine::KeyCode::Escape, false);
        // Destroyed from outside (the engine going away): the advertisement counts as closed.
        End(false);
    }

private:
    // Rounds up, so 4.2 seconds shows as 5 and 0.3 as 1; Update ends a running countdown before it
    // would draw zero.
    void ShowRemaining() {
        if (engine::Text* text = countdown.get()) text->text = std::to_string(static_cast<int>(std::ceil(remaining)));
    }
    // The one way out for the countdown, the close button, the back key and destruction. The flag
    // is set before anything else, so a listener that closes the overlay again, or the OnDestroy
    // that follows the Destroy below, returns at once and onEnd isn't repeated.
    void End(bool completed) {
        if (ended_) return;
        ended_ = true;
        // Given back before onEnd runs, so a listener that reacts to the end already finds the key
        // released.
        engine::Input::SetKeyCaptured(engine::KeyCode::Escape, false);
        if (auto ended = std::move(onEnd)) ended(completed);
        engine::Destroy(gameObject());
    }
    bool ended_ = false;
};

// Fills the parent: the anchors sit on its opposite corners and a zero sizeDelta adds nothing to
// that area.
engine::GameObject* Stretched(std::string name, engine::GameObject* parent) {
    engine::GameObject* object = engine::GameObject::CreateUI(std::move(name), parent);
    engine::RectData& rect = object->transform().rectData();
    rect.anchorMin = {0.f, 0.f};
    rect.anchorMax = {1.f, 1.f};
    rect.sizeDelta = {0.f, 0.f};
    return object;
}

engine::Text* Label(engine::GameObject& parent, std::string name, std::string text, engine::Vector2 position,
                    int size) {
    engine::GameObject* object = engine::GameObject::CreateUI(std::move(name), &parent);
    object->transform().rectData().anchoredPosition = position;
    object->transform().rectData().sizeDelta = {640.f, 100.f};
    auto* label = object->AddComponent<engine::Text>();
    label->text = std::move(text);
    label->fontSize = size;
    label->color = engine::Color(1.f, 1.f, 1.f);
    // Text takes no presses, so a label can't get in the way of the controls around it.
    label->raycastTarget = false;
    return label;
}

// Builds the whole overlay and returns it with its callbacks still unset; the caller must set them
// before the component's Start runs. Returns null when there is no current engine, which each
// caller has to handle.
AdOverlay* OpenOverlay(std::string_view kind, float seconds) {
    if (!engine::Engine::HasCurrent()) return nullptr;
    engine::GameObject* root = engine::GameObject::CreateUI(std::string(DesktopAdSdk::kOverlayName));
    engine::RectData& rect = root->transform().rectData();
    rect.anchorMin = {0.f, 0.f};
    rect.anchorMax = {1.f, 1.f};
    rect.sizeDelta = {0.f, 0.f};
    root->AddComponent<engine::Canvas>()->sortingOrder = kOverlaySortingOrder;
    engine::GameObject* shade = Stretched("Screen", root);
    // A plain opaque screen (no sprite), and a press target: it takes every press meant for
    // what lies below.
    shade->AddComponent<engine::Image>()->color = engine::Color(0.05f, 0.05f, 0.08f);
    Label(*root, "Title", "Advertisement", {0.f, 220.f}, 64);
    Label(*root, "Kind", std::string(kind), {0.f, 120.f}, 40);
    auto* overlay = root->AddComponent<AdOverlay>();
    overlay->countdown = Label(*root, "Countdown", "", {0.f, -40.f}, 96);
    overlay->remaining = seconds;
    engine::GameObject* close = engine::GameObject::CreateUI("CloseButton", root);
    // Both anchors are the top right corner, so the negative offsets move the button inwards from
    // it on any screen size.
    close->transform().rectData().anchorMin = {1.f, 1.f};
    close->transform().rectData().anchorMax = {1.f, 1.f};
    close->transform().rectData().anchoredPosition = {-70.f, -70.f};
    close->transform().rectData().sizeDelta = {90.f, 90.f};
    auto* closeImage = close->AddComponent<engine::Image>();
    closeImage->sprite = "btn_close";
    auto* button = close->AddComponent<engine::Button>();
    button->targetGraphic = closeImage;
    // Holds a Ref and looks it up at the press, so a press that arrives after the overlay has gone
    // does nothing.
    button->onClick.AddListener([ref = engine::Ref<AdOverlay>(overlay)] {
        if (AdOverlay* live = ref.get()) live->Close();
    });
    // A scene change while the advertisement shows would otherwise destroy the overlay, and
    // OnDestroy would report it as closed early.
    engine::DontDestroyOnLoad(root);
    return overlay;
}

} // namespace

// What the desktop objects share: the settings read once, the load count of each kind and
// the timers still pending, which end with the SDK.
struct DesktopAdSdk::State {
    // Counts attempts, failed ones included, and isn't reset. A kind not seen before starts at 0,
    // so with a setting of 2 its loads 1 and 2 fail and load 3 succeeds.
    std::map<std::string, int> loadsMade; // by kind
    engine::CompositeSubscription timers;

    // True when this load is one of the first "ads.fail-loads" of its kind.
    bool NextLoadFails(const std::string& kind) { return ++loadsMade[kind] <= SettingCount(kFailLoadsSetting); }

    // Runs `answer` after the load time, on unscaled time, unless the SDK has gone.
    void After(double seconds, std::function<void()> answer) {
        // The answer is dropped here rather than run at once, so the load then reports neither
        // success nor failure.
        if (!engine::Engine::HasCurrent()) return;
        engine::Observable<>::Timer(seconds, engine::TimerClock::Unscaled)
            .Subscribe([answer = std::move(answer)](std::int64_t) { answer(); })
            .AddTo(timers);
    }
};

namespace {

// Holds at most one loaded video. A load sets loaded_, Show trades it for showing_, and the
// overlay's end clears showing_; each further showing needs another load.
class DesktopRewardedVideo final : public RewardedVideo {
public:
    explicit DesktopRewardedVideo(std::shared_ptr<DesktopAdSdk::State> state) : state_(std::move(state)) {}

    void LoadAd(const AdRequest&, std::string_view unitId) override {
        engine::Debug::LogDebug("[AdSdk] rewarded video load for " + std::string(unitId));
        // Decided at the call and not when the timer fires, so overlapping loads fail in the order
        // they were asked for.
        const bool fails = state_->NextLoadFails("rewarded");
        state_->After(SettingSeconds(AdSdk::kLoadSecondsSetting, 1.0), [this, alive = Alive(), fails] {
            // An expired handle means `this` is gone, so the check must come before any member is
            // touched.
            if (alive.expired()) return;
            if (fails) {
                // loaded_ is left as it was: a video from an earlier successful load can still be
                // shown.
                if (listener.onFailedToLoad) listener.onFailedToLoad("No fill (simulated)");
                return;
            }
            loaded_ = true;
            if (listener.onLoaded) listener.onLoaded();
        });
    }
    // A load that finishes while a video is on screen sets loaded_, but the answer stays false
    // until that overlay ends.
    bool IsLoaded() const override { return loaded_ && !showing_; }
    void Show() override {
        if (!IsLoaded()) return;
        loaded_ = false;
        showing_ = true;
        AdOverlay* overlay =
            OpenOverlay("Rewarded video", static_cast<float>(SettingSeconds(AdSdk::kShowSecondsSetting, 5.0)));
        if (!overlay) {
            // Without this reset IsLoaded would stay false for good, since no overlay exists to
            // clear the flag. The loaded video is spent all the same, and no listener is called.
            showing_ = false;
            return;
        }
        overlay->onStart = [this, alive = Alive()] {
            if (alive.expired()) return;
            if (listener.onOpening) listener.onOpening();
            if (listener.onStarted) listener.onStarted();
        };
        overlay->onEnd = [this, alive = Alive()](bool completed) {
            if (alive.expired()) return;
            // Cleared before the listeners run, so a call to IsLoaded or Show from inside them
            // already sees this video as finished.
            showing_ = false;
            if (completed && listener.onRewarded) listener.onRewarded(AdReward{"coins", 1.0});
            if (listener.onClosed) listener.onClosed();
        };
    }

private:
    // Read by callbacks that may come after this video has gone with its SDK.
    std::weak_ptr<const bool> Alive() const { return alive_; }

    std::shared_ptr<DesktopAdSdk::State> state_;
    // The value is never read; only its lifetime counts. This member is the sole owner, so
    // destroying the video expires each handle given out by Alive.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
    bool loaded_ = false;
    bool showing_ = false;
};

// The caller shares ownership, and callbacks stop when the last owner lets go or Destroy is
// called. weak_from_this works only on an object held by a shared_ptr, so instances must be made
// as CreateInterstitial makes them.
class DesktopInterstitial final : public Interstitial, public std::enable_shared_from_this<DesktopInterstitial> {
public:
    DesktopInterstitial(std::shared_ptr<DesktopAdSdk::State> state, std::string unitId)
        : state_(std::move(state)), unitId_(std::move(unitId)) {}

    void LoadAd(const AdRequest&) override {
        if (destroyed_) return;
        engine::Debug::LogDebug("[AdSdk] interstitial load for " + unitId_);
        const bool fails = state_->NextLoadFails("interstitial");
        state_->After(SettingSeconds(AdSdk::kLoadSecondsSetting, 1.0), [weak = weak_from_this(), fails] {
            // The lock also keeps the object alive during the listener call, even if the listener
            // drops the last outside reference.
            auto self = weak.lock();
            if (!self || self->destroyed_) return;
            if (fails) {
                if (self->listener.onFailedToLoad) self->listener.onFailedToLoad("No fill (simulated)");
                return;
            }
            self->loaded_ = true;
            if (self->listener.onLoaded) self->listener.onLoaded();
        });
    }
    bool IsLoaded() const override { return loaded_ && !destroyed_; }
    void Show() override {
        if (!IsLoaded()) return;
        loaded_ = false;
        AdOverlay* overlay =
            OpenOverlay("Interstitial", static_cast<float>(SettingSeconds(AdSdk::kShowSecondsSetting, 5.0)));
        if (!overlay) return;
        overlay->onStart = [weak = weak_from_this()] {
            auto self = weak.lock();
            if (self && !self->destroyed_ && self->listener.onOpening) self->listener.onOpening();
        };
        // The completed flag is ignored: running out and closing early both end in onClosed.
        overlay->onEnd = [weak = weak_from_this()](bool) {
            auto self = weak.lock();
            if (self && !self->destroyed_ && self->listener.onClosed) self->listener.onClosed();
        };
    }
    // Final: later LoadAd and Show calls return at once. An overlay already on screen runs on, but
    // its callbacks no longer reach the listener.
    void Destroy() override {
        destroyed_ = true;
        loaded_ = false;
    }

private:
    std::shared_ptr<DesktopAdSdk::State> state_;
    std::string unitId_;
    bool loaded_ = false;
    bool destroyed_ = false;
};

} // namespace

// The video's constructor copies state_, which works because the header declares state_ before
// video_ and members are initialised in that order.
DesktopAdSdk::DesktopAdSdk()
    : state_(std::make_shared<State>()), video_(std::make_unique<DesktopRewardedVideo>(state_)) {}

// Interstitials handed out share State and can keep it alive after the SDK, so the pending timers
// are ended here rather than left to its destructor.
DesktopAdSdk::~DesktopAdSdk() {
    if (engine::Engine::HasCurrent()) state_->timers.Dispose();
}

void DesktopAdSdk::SetAppPauseOnBackground(bool) {}

void DesktopAdSdk::Initialize(std::string_view) {
    // The app id names the developer's account with the ad network: never logged.
    engine::Debug::LogDebug("[AdSdk] initialised (simulated advertisements)");
}

RewardedVideo& DesktopAdSdk::RewardBasedVideo() { return *video_; }

// Each call makes a separate object with its own loaded flag, but all share the "interstitial"
// load count: with two simulated failures, one failed load on each of two objects uses them up.
std::shared_ptr<Interstitial> DesktopAdSdk::CreateInterstitial(std::string_view unitId) {
    return std::make_shared<DesktopInterstitial>(state_, std::string(unitId));
}

} // namespace platform
