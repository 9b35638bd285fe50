#pragma once
// Popup 58: all five treasure balls are cleared. Closing it (button or back) leaves the
// treasure map for the level map.
#include "core/popup/PopupBase.h"

class TreasureEndPopup final : public PopupBase<TreasureEndPopup> {
public:
    static void BuildTemplate(engine::GameObject& root);

    void InitPopup() {}
    void ShowPopup();
    void Close();

private:
    void TweenComp();
    void TweenCompClose();
};
