#pragma once
// Popup 38: the first-quest intro. A full-screen card with the bunny; dismissing it plays a
// short lobby tutorial (the lobby's bunny runs for 5 s), unlocks the quest button and queues
// the quest board. The card has no open or close animation; `isTween` is set from the
// dismissal until the tutorial ends, and the lobby's buttons, level start and map walk wait
// meanwhile. Nothing queues 38 today: the lobby's first-quest check queues the board itself.
#include "core/popup/PopupBase.h"
#include "engine/Routine.h"

class BunnyQuestPopup final : public PopupBase<BunnyQuestPopup> {
public:
    static constexpr float kBunnyDelay = 0.5f;   // before the lobby's bunny starts
    static constexpr float kBunnySeconds = 5.f;  // the bunny's run

    static void BuildTemplate(engine::GameObject& root);

    // The intro standing in the scene is in its dismissal tutorial (never makes one).
    static bool IsBusy();

    void ShowPopup();
    // The card's close button and the back key.
    void Close();

private:
    engine::Routine TutorialRoutine();
    static void SetMapScroll(bool enabled);
};
