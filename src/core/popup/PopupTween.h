#pragma once
// The open and close animation every popup shares: the body scales in, the buttons pop in
// one after another, a friends strip slides up and side panels slide in; closing runs it
// backwards and calls back once the body (or the slowest panel) is gone.
//
// Every part is optional: a popup wires the ones its layout has and the steps skip the rest.
// Starting an animation stops the one still running, whose callback then never runs; the
// popups' own `isTween` guard keeps that from happening in play.
#include <functional>
#include <vector>

#include "engine/Component.h"
#include "engine/Routine.h"
#include "engine/Tween.h"

class PopupTween : public engine::Component {
public:
    using Callback = std::function<void()>;

    engine::Ref<engine::GameObject> MainBG; // the body: scaled in and out
    engine::Ref<engine::GameObject> Button1;
    engine::Ref<engine::GameObject> Button2;
    engine::Ref<engine::GameObject> Button3;
    engine::Ref<engine::GameObject> Button4;
    engine::Ref<engine::GameObject> Button5;
    engine::Ref<engine::GameObject> FriendList; // slides up from below
    engine::Ref<engine::GameObject> slide1;     // side panels sliding in horizontally
    engine::Ref<engine::GameObject> slide2;
    engine::Ref<engine::GameObject> CloseButton; // pops in last

    // `OnComplete` (may be none) runs when the last step starts, about 0.2 s in,
    // while the last tweens still play.
    void ShowPopup(Callback OnComplete = {});
    // Close click sound, then the close animation; `OnComplete` runs 0.2 s in, or 0.5 s
    // in when the popup has a side panel.
    void ClosePopup(Callback OnComplete = {});
    // Every part in its open layout at once, then `OnComplete`.
    void ShowPopupimmediate(Callback OnComplete = {});

    // The timed routines behind ShowPopup and ClosePopup.
    engine::Routine ShowTweenStart(Callback OnComplete);
    engine::Routine ShowTweenClose(Callback OnComplete);

    static constexpr float kOpenedFriendListY = 129.f;

private:
    void StopAnimation();
    void PopIn(const engine::Ref<engine::GameObject>& part);
    void Keep(const engine::TweenHandle& tween) { tweens_.push_back(tween); }

    engine::RoutineHandle running_;
    std::vector<engine::TweenHandle> tweens_; // the running animation's own tweens
};
