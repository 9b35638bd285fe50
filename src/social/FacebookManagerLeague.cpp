// The league events of the analytics catalogue.
#include "social/FacebookManager.h"

#include <string>

#include "analytics/events/AppEventInfo.h"
#include "analytics/events/AppEventParameters.h"
#include "platform/EventParameters.h"
#include "server/NetworkManager.h"

// Sends two league events to analytics. Both methods fill a fresh parameter set and pass it to
// SendAppEvent: the first takes the player's id from the user record, the second takes the league
// result kept by AppEventInfo. An unknown id goes out as the text "N/A", so its key is present
// even without a record.
void FacebookManager::SendAppLeagueTimeFailed() {
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    const bool known = user && !user->hv_uid.empty() && user->hv_uid != "none" && user->hv_uid != "off";
    platform::EventParameters parameters;
    parameters.Set("PLAYER_UID", known ? user->hv_uid : std::string("N/A"));
    SendAppEvent("LEAGUE_TIME_FAILED", 0.0f, parameters);
}

void FacebookManager::SendAppeventLeagueFinished() {
    const LeagueFinished& finished = AppEventInfo::leagueFinished();
    platform::EventParameters parameters;
    AppEventParam::AppEventParameters::SetParam(parameters, AppEventParam::ParamType::PLAYER_VIP_TIER);
    const std::string league = finished.FinishedLeague();
    const std::string rank = finished.LeagueRank();
    parameters.Set("PLAYER_FINISHED_LEAGUE", league);
    parameters.Set("PLAYER_LEAGUE_RANK", rank);
    float valueToSum = 0.0f;
    // An unknown league or rank makes the taps unknown too: the key carries text and the value to
    // sum stays 0. With both known, 4 taps send 4 and 4.0.
    if (league == "N/A" || rank == "N/A") {
        parameters.Set("LEAGUE_ICON_CLICK_COUNT", std::string("N/A"));
    } else {
        const int taps = finished.IconClickCount();
        parameters.Set("LEAGUE_ICON_CLICK_COUNT", taps);
        valueToSum = static_cast<float>(taps);
    }
    parameters.Set("PLAYER_FINISHED_LEAGUE_MEDAL", finished.Medal());
    SendAppEvent("LEAGUE_FINISHED_M", valueToSum, parameters);
}
