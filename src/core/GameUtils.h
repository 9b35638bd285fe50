#pragma once
// Small helpers the whole game calls.
#include <string>

class GameUtils {
public:
    // One shared scratch text for building log and analytics texts; users clear it first.
    static inline std::string tempStringBuilder;

    // Shows or hides the popup blocker of the running scene: the lobby's in the lobby, the
    // play scene's in the play scene, the title scene's anywhere else.
    static void ShowPopupBlocker(bool bShow);

    // CURRENT_SCENE is the lobby.
    static bool IsLobbyScene();

    // ---- analytics values ----
    // Local time of day with the minutes rounded down to 0 or 30: "09:00", "09:30".
    static std::string GetAppEventNowLocalTime();
    // The stored country code is one of GameConstant::listMainCountries, case ignored.
    static bool IsUserMainCountry();

    // ---- items ----
    // The owned count of an item in the user record's inventory; 0 without a record or entry.
    static int GetItemCountByIID(int iid);
    static int GetPunchGunCount() { return GetItemCountByIID(2); }
    static int GetSandShovelCount() { return GetItemCountByIID(3); }
    static int GetDartCount() { return GetItemCountByIID(4); }
    static int GetNetGunCount() { return GetItemCountByIID(5); }
    static int GetUFOCount() { return GetItemCountByIID(6); }
    static int GetTurtleCount() { return GetItemCountByIID(7); }
    static int GetMove3Count() { return GetItemCountByIID(8); }
    static int GetScissorsCount() { return GetItemCountByIID(15); }
};
