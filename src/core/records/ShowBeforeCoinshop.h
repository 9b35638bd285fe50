#pragma once
// The offers shown in front of the coin shop each time it is asked for, with the scenes
// each may appear in. One registry for the whole run, held in the global state.
#include <vector>

class ShowBeforeCoinshop {
public:
    enum class USE_POPUP_TYPE : int { ALL = 0, LOBBY_ONLY = 1, INGAME_ONLY = 2 };

    struct PopupInfo {
        PopupInfo(int popupID_, USE_POPUP_TYPE type_) : popupID(popupID_), type(type_) {}
        int popupID;
        USE_POPUP_TYPE type;
    };

    std::vector<PopupInfo> listPopupID;   // registration order, one entry per popup id
    bool isPushBeforePopups = false;      // offers queued for a coin-shop request not yet back

    // Registering, withdrawing and pushing the offers land with the coin-shop flow.
};
