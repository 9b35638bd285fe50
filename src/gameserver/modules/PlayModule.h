#pragma once
// Play: level starts and results (normal and treasure-map levels), item uses in a level, and
// the offline queue's replay of them.
#include "gameserver/Command.h"

namespace gameserver {

// The account's per-level records as the game data carries them.
struct LevelRecords {
    engine::Json starPointList = engine::Json::array(); // trophies by level, index level - 1
    engine::Json rankingList = engine::Json::array();   // {gid, ranking: [the player's own row]}
};

class PlayModule : public Module {
public:
    std::string_view Name() const override { return "play"; }
    void Register(CommandTable& table) override;

    static LevelRecords Records(Transaction& tx, const std::string& hvUid);
    // Trophies of a score on a level: 1..3 by its thresholds, 4 for a crystal-mode clear; 0 below bronze.
    static std::int64_t Trophies(std::int64_t score, const std::int64_t (&stars)[3], bool crystal);
};

} // namespace gameserver
