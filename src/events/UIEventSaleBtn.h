#pragma once
// The view of the lobby's event-sale button: the lobby shows or hides it, writes its countdown and
// hands its click to the sale.
#include <string>

#include "engine/Component.h"
#include "engine/Renderers.h"
#include "engine/UIControls.h"

class UIEventSaleBtn : public engine::Component {
public:
    engine::Ref<engine::Button> btn;
    engine::Ref<engine::Image> imgBG;
    engine::Ref<engine::Text> txtRemainTime;

    // Shows or hides the button's whole object.
    void SetActive(bool isActive);
    bool IsShown() const;
    void SetRemainTime(std::string text);
    // The sale's own button picture; the image takes the picture's own size.
    void SetBGImage(const std::string& sprite);
    engine::Button* Btn() const { return btn.get(); }
};
