#pragma once
// Popup 63: free coins for watching a rewarded advertisement, offered by the coin shops
// when they close. Once the server has granted the coins it hands over to popup 43, which
// shows them arriving, together with its own close action.
//
// Its handlers on the run-long ad manager are scoped subscriptions: a close (or the
// scene's end) ends them, so a popup closed while waiting for a video leaves none behind.
#include <functional>

#include "core/popup/PopupBase.h"
#include "engine/Subscription.h"

namespace engine {
class GameObject;
}
class UICoinShopAD;

class CoinShopADPopup final : public PopupBase<CoinShopADPopup> {
public:
    engine::Ref<UICoinShopAD> uiCoinShopAD;
    // Set by the coin shop that queues the popup; runs after the close unless handed to 43.
    std::function<void()> OnCloseHandler;

    static void BuildTemplate(engine::GameObject& root);

    void ShowPopup();
    void Close();
    void InitPopup();
    void ShowBlocker(bool show);
    void TweenComp();
    void TweenCompClose();

    // Handlers still on the ad manager (for tests: none once closed).
    bool IsWaitingForVideo() const { return loadedSubscription_.IsLive(); }
    bool IsWaitingForResult() const { return resultSubscription_.IsLive(); }

private:
    void OnShowAdClicked();
    void OnCloseClicked();
    void OnAdLoaded();
    void OnAdResult(bool result);
    void OnCoinGranted();

    engine::Subscription loadedSubscription_;
    engine::Subscription resultSubscription_;
    bool listening_ = false; // on the view's two notifications
};
