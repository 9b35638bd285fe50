#pragma once
// Small helpers the whole game calls.

class GameUtils {
public:
    // Shows or hides the popup blocker of the running scene: the lobby's in the lobby, the
    // play scene's in the play scene, the title scene's anywhere else.
    static void ShowPopupBlocker(bool bShow);
};
