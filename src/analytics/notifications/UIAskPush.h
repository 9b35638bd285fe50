#pragma once
// The body of the notification-permission popup (70): one content object per occasion, of
// which exactly one is shown, and the Yes, Later and Close buttons.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/UIControls.h"

class UIAskPush : public engine::Component {
public:
    engine::Ref<engine::GameObject> goLevelClear;
    engine::Ref<engine::GameObject> goLastLevelClear;
    engine::Ref<engine::GameObject> goNoMoreLife;
    engine::Ref<engine::Button> btnYes;
    engine::Ref<engine::Button> btnLater;
    engine::Ref<engine::Button> btnClose;

    // Shows the content of the variant (AskPushPopup::Type) and hides the other two.
    void ShowContent(int type);
};
