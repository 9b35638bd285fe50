// Catalogue builders of the popups, ads, level extras, quests, sharing and identity that
// nothing in the game sends yet, or that only the rating popups send.
#include "social/FacebookManager.h"

#include <string>

#include "platform/EventParameters.h"
#include "server/NetworkManager.h"

namespace {

using platform::EventParameters;

const UserInfo_Jons* CurrentUser() {
    const NetworkManager* network = NetworkManager::Instance();
    return network ? network->userInfo() : nullptr;
}

} // namespace

void FacebookManager::SendAppEventReviewPopup(std::string_view inpressionStr) {
    const UserInfo_Jons* user = CurrentUser();
    EventParameters parameters;
    parameters.Set("PLAYER_UID", user ? user->hv_uid : std::string(GameConstant::EMPTY_HV_UID));
    parameters.Set("LEVEL_INFO", user ? user->game_level : 0);
    parameters.Set("POPUP_INFO", std::string(inpressionStr));
    SendAppEvent("REVIEW_POPUP_2_M", 0.0f, parameters);
}
