#pragma once
// The lobby's one-clear button: the streak's hats, the time left, and while the streak is
// locked a lock icon with the level that unlocks it. The lobby drives it (Lobby::InitOneClear,
// Lobby::SetOncClearButtonLock); the button follows language changes itself.
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Renderers.h"
#include "engine/UIControls.h"

class UIOneTryBtn : public engine::Component {
public:
    engine::Ref<engine::Button> btnOneClear;
    engine::Ref<engine::GameObject> goLockIcon;
    engine::Ref<engine::Text> txtUnlockLevel;
    engine::Ref<engine::Text> txtRemain;
    std::vector<engine::Ref<engine::Image>> imgHats; // one per step

    engine::Button* BtnOneClear() const { return btnOneClear.get(); }
    void SetUnlockLevelText(int level);
    void SetActiveLockIcon(bool active);
    void SetActiveUnlockText(bool active);
    void SetActiveRemainText(bool active);
    void SetRemainTime(int seconds);
    // Shows only the hat of that step (none for 0). Nothing switches hats by step.
    void SetHatStep(int step);
    void SetHatColor(float r, float g, float b, float a);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnLocaleChange();
    engine::EventHandlerId localeSubscription_ = 0;
};
