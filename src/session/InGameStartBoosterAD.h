#pragma once
// The start-booster offer inside the goal slide: one random start booster for a rewarded
// video or a few coins. Spawned by SlideManager from the popup pool (template
// "InGameStartBooster") when the run's InGameBoosterAdManager allows it; it loads the video,
// takes the player's choice, tells the server ("game_booster_view_ad") and closes the slide.
// The booster earned waits in the manager for this level's start boosters.
#include <string_view>

#include "engine/Component.h"
#include "engine/Renderers.h"
#include "engine/Subscription.h"

class InGameBoosterAdManager;

namespace engine {
class GameObject;
class Transform;
}

class InGameStartBoosterAD : public engine::Component {
public:
    static constexpr std::string_view kTemplateName = "InGameStartBooster";
    static constexpr std::string_view kAccessPoint = "Ingame slide";
    static constexpr std::string_view kCoinCategory = "Level AD Booster";

    enum class EarnBoosterBy { NONE = -1, AD = 0, COIN = 1 };

    engine::Ref<engine::GameObject> goADButton;     // watch the video
    engine::Ref<engine::GameObject> goViewFrame;    // shown when a video is ready
    engine::Ref<engine::GameObject> goLoadingFrame; // shown while one loads
    engine::Ref<engine::GameObject> trLoadingIcon;  // the spinning icon
    float rotateSpeed = 360.f;                      // degrees a second
    engine::Ref<engine::Text> txtCoinPrice;
    engine::Ref<engine::Text> txtRemainCount;
    InGameBoosterAdManager* manager = nullptr;      // the run's, held by MetaContentsManager
    EarnBoosterBy earnBoosterBy = EarnBoosterBy::NONE;
    bool isNetworking = false;   // the command is under way: buttons do nothing
    bool otherPopupShow = false; // a popup opened from the offer is up: no skip

    // Registers the template once.
    static void RegisterTemplate();
    static void BuildTemplate(engine::GameObject& root);

    // Once, when spawned into the slide.
    void Initialize();
    // When the slide closes.
    void Terminate();

    void OnClickCoin();
    void OnClickWactchAD();
    void OnClickSkip();
    // The server's answer, and the end of the offer.
    void OnSendResult(bool ok);

    bool IsSpinning() const { return spinning_; }

protected:
    void Update() override;

private:
    void ShowReady(bool ready);
    void OnAdLoaded();
    void OnAdFailedToLoad();
    void OnAdResult(bool earned);
    void SendEarnBooster();
    void ConnectionLost();
    void RefreshRemainCount();

    bool spinning_ = false;
    bool terminated_ = false;
    engine::Subscription loaded_;
    engine::Subscription failed_;
    engine::Subscription result_;
};
