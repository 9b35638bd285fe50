#pragma once
// The lobby's notice button: shown while a notice is held.
#include "engine/Component.h"
#include "engine/UIControls.h"

class UINoticeBtn : public engine::Component {
public:
    engine::Ref<engine::Button> btnNotice;

    engine::Button* BtnNotice() const { return btnNotice.get(); }
    void SetActiveButton(bool active) { gameObject()->SetActive(active); }
};
