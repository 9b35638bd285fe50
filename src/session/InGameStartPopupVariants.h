#pragma once
// The start popups of the other game modes: artwork only, no goal layouts. The play scene
// always runs in collect mode, so only the close of the start sequence names two of them
// (Paper in tile mode, Pogo in pogo mode) and nothing opens any.
#include <string>

#include "core/popup/PopupBase.h"

namespace engine {
class GameObject;
}

template <class T>
class InGameStartPopupVariant : public PopupBase<T> {
public:
    engine::Ref<engine::GameObject> pivotBoosterAD;

    void ShowPopup();
    void TweenComp() { this->isTween = false; }
    void Close();
    void TweenCompClose();

protected:
    // The shared frame with the variant's own artwork.
    static void BuildVariant(engine::GameObject& root, std::string artwork);
};

#define DORVANE_START_POPUP_VARIANT(Name)                                                       \
    class Name final : public InGameStartPopupVariant<Name> {                                   \
    public:                                                                                     \
        static void BuildTemplate(engine::GameObject& root) { BuildVariant(root, #Name); }       \
    }

DORVANE_START_POPUP_VARIANT(InGameStartPopup_Block);
DORVANE_START_POPUP_VARIANT(InGameStartPopup_Jack);
DORVANE_START_POPUP_VARIANT(InGameStartPopup_Paper);
DORVANE_START_POPUP_VARIANT(InGameStartPopup_PocketBall);
DORVANE_START_POPUP_VARIANT(InGameStartPopup_Pogo);
DORVANE_START_POPUP_VARIANT(InGameStartPopup_Slime);
DORVANE_START_POPUP_VARIANT(InGameStartPopup_TopSpin);

#undef DORVANE_START_POPUP_VARIANT
