#pragma once
// The view of popup 63: the offer line, the watch button and the spinner shown while no
// video is loaded. Its controls raise the two notifications the popup listens to.
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Renderers.h"
#include "engine/Routine.h"
#include "engine/UIControls.h"

namespace engine {
class GameObject;
}

class UICoinShopAD final : public engine::Component {
public:
    engine::Event<> NotificationShowADClicked;
    engine::Event<> NotificationCloseClicked;
    engine::Ref<engine::Button> btnAD;
    engine::Ref<engine::GameObject> goText;
    engine::Ref<engine::GameObject> loadingImage;
    float rotateSpeed = 90.f; // degrees per second
    engine::Ref<engine::Text> txtDesc;

    void Init();
    void OnShowADButtonClick();
    void OnCloseButtonClicked();
    void SetADButtonActive(bool active);
    void ShowLoadingImage();
    void StopLoadingImage();
    bool IsSpinning() const { return spinning_; }

private:
    engine::Routine Spin();
    engine::RoutineHandle spinner_;
    bool spinning_ = false;
};
