#pragma once
// Popup 52: the treasure hunt invitation, offered once a day while an event runs, with the
// time left (written by the lobby). OK opens the treasure map; close or back leaves it.
#include "core/popup/PopupBase.h"

namespace engine {
class Text;
}

class TreasureOpenPopup final : public PopupBase<TreasureOpenPopup> {
public:
    static void BuildTemplate(engine::GameObject& root);
    // The popup when one was made in this scene; never makes one.
    static TreasureOpenPopup* Existing();

    engine::Ref<engine::Text> timeText;

    void InitPopup() {}
    void ShowPopup();
    void Close();    // close button and back key
    void OKButton(); // Close1, then the treasure map
    void Close1();

private:
    void TweenComp();
    void TweenCompClose();
    void TweenCompClose1();
};
