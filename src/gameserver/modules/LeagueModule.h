#pragma once
// Leagues: league_check, league_join, league_rank and league_check_reward; the league tables in
// the saved state, and the honour points of level results. A week's league groups the real
// accounts of a tier, filled up with named bots whose points grow over the week; the Beginner
// league (tier 0) runs against nine rivals until a level is reached.
#include <cstdint>
#include <optional>

#include "gameserver/Command.h"
#include "gameserver/modules/FeatureData.h"

namespace gameserver {

class LeagueModule : public Module {
public:
    std::string_view Name() const override { return "leagues"; }
    void Register(CommandTable& table) override;
    void AddToGameInit(CommandContext& context, engine::Json& result);
    void CountLevelResult(CommandContext& context, const LevelResult& result);

    feature::DataFile& data() { return data_; }

    // One membership: a league the account joined.
    struct Membership {
        std::int64_t week = 0; // the week's number; -1 for the Beginner league
        std::int64_t tier = 0;
        std::int64_t group = 0;
        std::int64_t joinedAt = 0;
        std::int64_t joinLevel = 0;
        std::int64_t endLevel = 0;
        bool rewarded = false;
    };

private:
    std::int64_t WeekOf(const CommandContext& context, std::int64_t time) const;
    std::int64_t WeekStart(const CommandContext& context, std::int64_t week) const;
    std::optional<Membership> Latest(CommandContext& context, const std::string& hvUid) const;
    bool Ended(CommandContext& context, const std::string& hvUid, const Membership& league) const;
    // The league's rows by points, the account's own among them, as "league_rank" answers them.
    engine::Json Ranking(CommandContext& context, const std::string& hvUid, const Membership& league) const;
    engine::Json CheckReply(CommandContext& context, const std::string& hvUid) const;

    feature::DataFile data_{"league.json"};
};

} // namespace gameserver
