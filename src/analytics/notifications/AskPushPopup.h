#pragma once
// Popup 70: asks whether the game may send notifications, after a level clear, after the last
// level's clear, or when the lives have run out. Yes sets the notifications up; Yes, Later,
// Close and the back key each report the answer ("IOS_PUSH_PERMISSION") and close, after which
// the caller's action runs once.
#include <functional>

#include "analytics/notifications/UIAskPush.h"
#include "core/popup/PopupBase.h"

namespace engine {
class GameObject;
}

class AskPushPopup final : public PopupBase<AskPushPopup> {
public:
    enum class Type : int { LEVEL_CLEAR = 0, LAST_LEVEL_CLEAR = 1, NO_MORE_LIFE = 2 };

    engine::Ref<UIAskPush> ui;
    std::function<void()> OnCloseCallBack; // run once after closing; may be empty
    Type popupType = Type::LEVEL_CLEAR;

    static void BuildTemplate(engine::GameObject& root);

    // Shows the content of `popupType`; `onClose` runs after the popup has closed.
    void ShowPopup(std::function<void()> onClose = {});
    // The same, with the variant set first.
    void ShowPopup(Type type, std::function<void()> onClose);
    // The back key: answered "not now", then closed.
    void OnClose();

    void OnClickYes();
    void OnClickLater();
    void OnClickClose();

private:
    void SendPermission(bool allowed);
    void Close();
    void TweenComp() { isTween = false; }
    void TweenCompClose();
    // Takes out the bindings of this showing that no press used up.
    void UnbindButtons();

    int yesBinding_ = 0;
    int laterBinding_ = 0;
    int closeBinding_ = 0;
};
