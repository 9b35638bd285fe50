#pragma once
// Two empty shells: they open and close and show nothing; no popup id leads to them.
#include "core/popup/PopupBase.h"
#include "engine/GameObject.h"

class SendMovePopup final : public PopupBase<SendMovePopup> {
public:
    static void BuildTemplate(engine::GameObject& root);
    void ShowPopup();
    void TweenComp();
    void Close();
    void TweenCompClose();
};

class AskMovePopup final : public PopupBase<AskMovePopup> {
public:
    static void BuildTemplate(engine::GameObject& root);
    void ShowPopup();
    void TweenComp();
    void Close();
    void TweenCompClose();
};
