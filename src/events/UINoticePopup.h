#pragma once
// The views of the notice popup (68): its texts, the picture with its loading mark, the OK
// button and the three reward slots.
#include <array>
#include <string>

#include "core/records/NoticeInfo_Json.h"
#include "engine/Component.h"
#include "engine/Renderers.h"
#include "engine/UIControls.h"

// One reward of a notice: its icon and its amount.
class UINoticeSlot : public engine::Component {
public:
    engine::Ref<engine::Image> imgIcon;
    engine::Ref<engine::Text> txtCount;

    // Hidden for id 0; otherwise the package picture of the id and its amount.
    void Setup(int pid, int count);
    // Unlimited lives (11) and the medal buff (13) show hours and minutes, "01:00"; every
    // other id, 10 included, "x" and the amount.
    static std::string CountText(int pid, int count);
    // Icon index of an id: 0..8 the id itself, 15 is 9, anything else 0.
    static int pidToImageIndex(int pid);
};

class UINoticePopup : public engine::Component {
public:
    engine::Ref<engine::Text> txtTitle;
    engine::Ref<engine::Text> txtSubTitle;
    engine::Ref<engine::Text> txtDesc;
    engine::Ref<engine::Image> rawImage;
    engine::Ref<engine::Button> btnOK;
    engine::Ref<engine::GameObject> goLoading;
    std::array<engine::Ref<UINoticeSlot>, 3> listSlots;

    // The texts of the notice's keys in the current language's font, then its three rewards.
    void SetupUI(const NoticeInfo_Json& notice);
    engine::Button* BtnOK() const { return btnOK.get(); }
    void SetTexture(const std::string& sprite);
    void RefreshTexture();
    void SetActiveLoading(bool active);
};
