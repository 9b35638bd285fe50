#pragma once
// The cross-promotion popups: 42 shows the promotion list's banner with a store button
// (lobby only), 95 the studio promotion's picture after the life shops (lobby and level).
// Both log their steps to analytics; 42 also to the promotion service's log.
#include "core/popup/PopupBase.h"
#include "engine/Renderers.h"

class CrossPromotionPopup final : public PopupBase<CrossPromotionPopup> {
public:
    engine::Ref<engine::Image> MainImage;

    static void BuildTemplate(engine::GameObject& root);

    void ShowPopup();
    void Close();
    // The store button: "hit" to the log, then the store link; the popup stays open.
    void ClickAppStore();

private:
    void TweenComp() { isTween = false; }
    void TweenCompClose();
};

class GreyfenCrossPromotionPopup final : public PopupBase<GreyfenCrossPromotionPopup> {
public:
    engine::Ref<engine::Image> MainImage;

    static void BuildTemplate(engine::GameObject& root);

    // Shows nothing unless the studio promotion is on, has its picture and link, and the
    // player has reached its level.
    void ShowPopup();
    void Close();
    // Online: the store link, the popup stays open. Offline: the connection popup instead.
    void ClickAppStore();

private:
    void TweenComp() { isTween = false; }
    void TweenCompClose();
};
