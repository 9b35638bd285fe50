/*
 * Puts registered offers ahead of the coin shop by way of the popup queue. ShouldOpenCoinShop
 * decides each request: with offers registered, the first request queues them and sets a flag, and
 * the request that comes back finds the flag, clears it and opens the shop. AddPopup and
 * RemovePopup maintain the list this walks.
 */
#include "core/records/ShowBeforeCoinshop.h"

#include <algorithm>

#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"

namespace {

bool SameID(const ShowBeforeCoinshop::PopupInfo& info, int popupID) { return info.popupID == popupID; }

} // namespace

void ShowBeforeCoinshop::AddPopup(int popupID, USE_POPUP_TYPE type) {
    if (IsExist(popupID)) return;
    listPopupID.emplace_back(popupID, type);
}

void ShowBeforeCoinshop::RemovePopup(int popupID) {
    const auto it = std::find_if(listPopupID.begin(), listPopupID.end(),
                                 [popupID](const PopupInfo& info) { return SameID(info, popupID); });
    if (it != listPopupID.end()) listPopupID.erase(it);
}

bool ShowBeforeCoinshop::IsExist(int popupID) const {
    return std::any_of(listPopupID.begin(), listPopupID.end(),
                       [popupID](const PopupInfo& info) { return SameID(info, popupID); });
}

void ShowBeforeCoinshop::PushBeforePopups() {
    using G = GameGlobalData;
    POPUP_DEFINE::Add(POPUP_DEFINE::POPUP_COINSHOP);
    const int scene = G::CURRENT_SCENE;
    // Only the two named scenes filter; in another scene every entry is queued, whatever its type.
    for (const PopupInfo& info : listPopupID) {
        if (scene == G::LOBBY_SCENE && info.type == USE_POPUP_TYPE::INGAME_ONLY) continue;
        if (scene == G::INGAME_SCENE && info.type == USE_POPUP_TYPE::LOBBY_ONLY) continue;
        POPUP_DEFINE::Add(info.popupID);
    }
    isPushBeforePopups = true;
}

bool ShowBeforeCoinshop::ShouldOpenCoinShop() {
    if (!IsBeforePopupExist()) return true;
    // With one offer registered, successive calls return false, true, false: the flag lasts for
    // one round trip.
    if (IsBeforePopupsPushed()) {
        ResetPushBeforePopupFlag();
        return true;
    }
    PushBeforePopups();
    GameGlobalData::specialPkgWhere = GameGlobalData::eSpecialPkgWhere::COIN_STORE;
    return false;
}
