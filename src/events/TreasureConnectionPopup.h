#pragma once
// Popup 57: the box result of the last treasure level has not arrived. Opened with index 1
// by the box reward popup; while the device is offline its close shows it again.
#include <functional>

#include "core/popup/PopupBase.h"

class TreasureConnectionPopup final : public PopupBase<TreasureConnectionPopup> {
public:
    static constexpr int kWaitingForBoxResult = 1;

    int idx = 0;
    // Runs once after the popup has closed (not when it shows itself again); set by the opener.
    std::function<void()> OnCloseHandler;

    static void BuildTemplate(engine::GameObject& root);

    void ShowPopup(int index);
    // The OK button and the back key.
    void Close();

private:
    void TweenComp();
    void TweenCompClose();
};
