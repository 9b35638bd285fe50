#pragma once
// Popup 44: no advertisement can be shown now. Every watch button shows it when the ad
// manager reports rewarded advertisements as blocked, queued in front of its own popup.
#include <functional>
#include <string>
#include <string_view>

#include "core/popup/PopupBase.h"
#include "engine/Renderers.h"

namespace engine {
class GameObject;
}

class AdExhaustedPopup final : public PopupBase<AdExhaustedPopup> {
public:
    static constexpr std::string_view kDescKey = "Popup_Description_AD_Exhausted";

    engine::Ref<engine::Text> desc;
    std::string strID_desc{kDescKey};
    std::function<void()> OnCloseHandler;

    static void BuildTemplate(engine::GameObject& root);

    // `onClose` runs once after the popup has closed; the popup pumps pass none.
    void ShowPopup(std::function<void()> onClose);
    void InitPopup();
    void Close();
    void TweenComp();
    void TweenCompClose();
};
