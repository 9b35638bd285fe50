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

    // An offer's entry; a popup id already registered keeps its first entry and type.
    void AddPopup(int popupID, USE_POPUP_TYPE type);
    // Takes out the first entry of that popup id, if any.
    void RemovePopup(int popupID);
    bool IsExist(int popupID) const;
    bool IsBeforePopupExist() const { return !listPopupID.empty(); }
    // Queues the coin shop, then the offers of the running scene above it, and sets the flag.
    void PushBeforePopups();
    void ResetPushBeforePopupFlag() { isPushBeforePopups = false; }
    bool IsBeforePopupsPushed() const { return isPushBeforePopups; }

    // The turn of popup 3 coming from the queue (lobby and level alike, with network): true
    // when the shop opens now; false when the offers were queued in front of it instead, the
    // shop coming back behind them.
    bool ShouldOpenCoinShop();
};
