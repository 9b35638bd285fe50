#pragma once
// The share button that several popups carry (options, invite friends, the inbox of both
// scenes, the ranking, the share intro). A press opens the share sheet with a text; a share
// that ends well while the one-time share reward is unclaimed becomes SuccessWithReward:
// the host popup is queued again and the reward popup (78) after it, and the host, which
// closes on that result, comes back from the queue.
//
// The host sets its result callback once, when it is built:
//
//     UIShareButton* share = UIShareButton::Build(*frame.MainBG, {0.f, -200.f});
//     share->SetAfterSharingAction([ref](SharingResult r) { ... close on 4 or 5 ... });
#include <functional>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "social/NativeShareManager.h"

class UIShareButton : public engine::Component {
public:
    static constexpr float kTextShift = 25.f;   // the text moves right when the coin icon is off

    std::function<void(SharingResult)> afterSharingAction;
    engine::Ref<engine::GameObject> iconCoin;    // "Icon_coin"
    engine::Ref<engine::GameObject> textShare;   // "Text_share"
    engine::Vector2 v3TextPosOrigin{};           // the text's position when the button was made
    bool isMoved = false;                         // the text was shifted (once per button)

    // A share button "ShareButton" under `parent` with its icons and label.
    static UIShareButton* Build(engine::GameObject& parent, engine::Vector2 position,
                                engine::Vector2 size = {260.f, 90.f});

    void SetAfterSharingAction(std::function<void(SharingResult)> action) { afterSharingAction = std::move(action); }
    void OnClickShareButton();
    // The sheet's answer to a press.
    void OnShareCompleted(SharingResult result);

protected:
    void Awake() override;
    void OnEnable() override;

private:
    bool wired_ = false;
    void Wire();
};
