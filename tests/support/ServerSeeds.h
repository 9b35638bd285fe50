#pragma once
// Account state a run against our game server starts from, written straight into the server's
// store the way play would have left it: an absence since the last start, a place on the
// treasure road, a league joined.
#include <string>

namespace testing_support {

struct LoopbackGameServer;

// The account's last start of the game was `days` before the server's now, so that its next
// start is a return after that absence (four days: the welcome-back offer; seven: the path).
void SeedAbsence(LoopbackGameServer& server, const std::string& hvUid, int days);

// The account stands on ball `ball` (1-5, 6 once the road is cleared) of the treasure road's
// running run, as if it had cleared the balls before.
void SeedTreasureBall(LoopbackGameServer& server, const std::string& hvUid, int ball);

// The account joined the tier league (1 Bronze .. 4) of the week `weeksAgo` weeks before the
// server's now (0: the running week; 1: last week's, ended and its reward not yet taken), with
// the bots of its group, at the level it has reached now.
void SeedLeague(LoopbackGameServer& server, const std::string& hvUid, int tier, int weeksAgo = 0);

} // namespace testing_support
