#pragma once
// The device's local notifications, and what the game does when it loses or regains focus:
// inside a level the pause menu opens at once; back after a long absence, the coin-sale offer
// is asked for again. One instance lives for the whole run, across scenes.
#include "core/Singleton.h"

class LocalPushManager : public Singleton<LocalPushManager> {
public:
    // Away this long (seconds), the coin-sale offer is requested again on return.
    static constexpr float kSaleRecheckSeconds = 21600.f;

    float pausedTime = 0.f;  // the real-time clock at the last loss of focus; 0 before the first
    float resumedTime = 0.f; // the same clock at the last regain

    // Made once at start-up and kept across scene changes.
    static LocalPushManager* Create();

    void OnApplicationFocus(bool hasFocus) override;

    // Inside a level, with no popup on screen and the session allowing it: the pause menu,
    // opened at once with the level stood still.
    static void OpenOptionsForFocusLoss();

protected:
    void Awake() override;
};
