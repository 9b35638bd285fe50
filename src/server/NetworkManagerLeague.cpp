// The league commands of the server facade. The lobby's league button and its start-up check
// call them already; the requests and their readers land with "Leagues and the one-clear
// streak's popups".
#include "server/NetworkManager.h"

#include "engine/Debug.h"

void NetworkManager::CheckLeagueJoinableLogin() {
    // league_check (login form) lands with "Leagues and the one-clear streak's popups".
    engine::Debug::Log("[NetworkManager] CheckLeagueJoinableLogin : league_check is not in this build yet");
}

void NetworkManager::LeagueAvailableCheck() {
    // league_check (refresh form) lands with "Leagues and the one-clear streak's popups".
    engine::Debug::Log("[NetworkManager] LeagueAvailableCheck : league_check is not in this build yet");
}

void NetworkManager::CheckLeagueReward() {
    // league_check_reward lands with "Leagues and the one-clear streak's popups".
    engine::Debug::Log("[NetworkManager] CheckLeagueReward : league_check_reward is not in this build yet");
}

void NetworkManager::RequestLeagueRank() {
    // league_rank lands with "Leagues and the one-clear streak's popups".
    engine::Debug::Log("[NetworkManager] RequestLeagueRank : league_rank is not in this build yet");
}

// The rest of the league commands; their bodies follow.
void NetworkManager::CheckLeagueJoinable() {
    engine::Debug::Log("[NetworkManager] CheckLeagueJoinable : league_check is not in this build yet");
}
void NetworkManager::RequestLeagueJoin() {
    engine::Debug::Log("[NetworkManager] RequestLeagueJoin : league_join is not in this build yet");
}
void NetworkManager::RequestLeagueRankDataOnly() {
    engine::Debug::Log("[NetworkManager] RequestLeagueRankDataOnly : league_rank is not in this build yet");
}
void NetworkManager::ReadLeagueCheck(std::string_view, LeagueCheckVariant, const std::string&, int) {}
void NetworkManager::ReadLeagueJoin(std::string_view, const std::string&, int) {}
void NetworkManager::ReadLeagueReward(std::string_view, const std::string&, int) {}
void NetworkManager::LoadLeagueRankDataToShow(std::string_view, const std::string&, int) {}
void NetworkManager::LeagueRankDataSave(std::string_view, const std::string&, int) {}
engine::Routine NetworkManager::KeepWaitFBPopupClosed() { co_return; }
