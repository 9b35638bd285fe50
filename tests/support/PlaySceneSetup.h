#pragma once
// What tests that open the play scene share: a level record of random blocks, the player
// state a level start expects, and the reset of what a play scene leaves behind.
#include <string>

#include "core/records/LevelRecords.h"

namespace testing_support {

class GameServerDouble;

// Level `gid` of 81 random blocks of three colours (codes b1–b3), refilled with the same
// three; `goals` in the record's own form ("b1_25/"), trophies at 500, 1000 and 1500.
GameInfo_Json RandomThreeColourLevel(const std::string& goals, int moves, int gid = 1);

// The double answers every level start without a layout of its own, so that the level the
// device holds (a built-in one, or one placed with GamePlayScene::UseLevelRecord) is played.
void StartsSendNoLayout(GameServerDouble& server);

// The player's data record and three lives, as a level start finds them.
void PreparePlayer();

// The singletons and the game's statics back to their defaults, and no test level placed.
void ResetPlayScene();

} // namespace testing_support
