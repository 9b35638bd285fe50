// The lobby's league and treasure buttons.
#include "lobby/Lobby.h"

#include <algorithm>

#include "core/GameGlobalData.h"

void Lobby::RemainLeagueTimeCal(int) {}
void Lobby::SetLeagueButton(bool) {}
void Lobby::LeagueButton() {}
int Lobby::LeagueShowLevel() { return std::max(16, GameGlobalData::leagueStartLevel); }
