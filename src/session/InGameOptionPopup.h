#pragma once
// Popup 17: the pause menu of a level. It shows the level (or the treasure level and its
// progress balls), switches music and effects, and leads on: keep going, restart or quit.
// Restarting or quitting abandons the level; when quest progress, league medals, crown points
// or a one-clear streak are at stake the loss warnings (37, 97) come first, and their
// keep-going button opens this menu again.
//
// Opened directly (button, back key, the warnings, focus loss): queuing 17 opens nothing.
#include <string>

#include "core/popup/PopupBase.h"
#include "engine/Renderers.h"
#include "events/TreasureBallRow.h"

namespace engine {
class GameObject;
}

class InGameOptionPopup final : public PopupBase<InGameOptionPopup> {
public:
    engine::Ref<engine::Text> levelText;
    std::string strID_Level = "Popup_Title_Level_Info"; // a format with one placeholder: the level
    engine::Ref<engine::GameObject> RestartObject;    // normal levels
    engine::Ref<engine::GameObject> TreasureObject;   // treasure levels
    // Per treasure level 1 to 5: the reached ball, the ball not reached, the check mark (the
    // treasure icons stay hidden here).
    TreasureBallRow balls;
    // SoundOffObject shows while music plays (a press turns it off), SoundOnObject while it
    // is off; the same for the effects.
    engine::Ref<engine::GameObject> SoundOnObject;
    engine::Ref<engine::GameObject> SoundOffObject;
    engine::Ref<engine::GameObject> EffectOnObject;
    engine::Ref<engine::GameObject> EffectOffObject;

    static void BuildTemplate(engine::GameObject& root);

    // Opens the menu with its animation; ignored while one runs.
    void ShowPopup();
    // Focus loss: opens at once and stands the level still (time scale 0) until the menu
    // closes, restarts or quits.
    void ShowPopupImmediate();
    void TweenComp();
    void TweenCompImmediate();
    // Closes the menu and empties the popup queue: back to play.
    void KeepGoing();
    // Closes the menu (also the back key); time scale 1, touch unlocked.
    void Close();
    void TweenCompClose();

    // Music on, music off, effects on, effects off.
    void SoundOffButton();
    void SoundOnButton();
    void EffectOffButton();
    void EffectOnButton();

    // Restart and quit, through a loss warning when something is at stake.
    void ReStart();
    void GameQuit();

    // Fills the level label, the restart or treasure group and the switches.
    void InitPopup();
    // The treasure balls for treasure level `level`: those before it checked, it reached,
    // those after it not reached.
    void SetCheckUI(int level);

    // ---- the ends of an abandoned level, shared with the loss warnings' give-up ----
    // The plain level-end command: failed, result reason 3 (restart or quit). A treasure
    // level sends its treasure result; a crown-league level the plain command.
    static void SendAbandonResult();
    // The result, then the pre-level popup of the same level, from which it starts again.
    static void PlainRestart();
    // The result, then the loading popup towards the lobby (the crown-league picture when
    // `isChampLeague`).
    static void PlainQuit(bool isChampLeague = false);

    // The button events of the menu, with the standard level parameters.
    static void SendButtonClickAppEvent(const std::string& name);

private:
    void Open(bool immediate);
};
