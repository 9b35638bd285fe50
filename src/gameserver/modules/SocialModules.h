#pragma once
// The commands between accounts of this server: the inbox (message_get, message_receipt,
// message_send, message_invite, social_life), the rankings of its accounts and bots
// (get_world_rank, game_level_rank), the share reward (set_claim_hwshare, paid once), and the
// mascot's daily mission (get_mirel_happiness and its start and reward).
#include "gameserver/Command.h"
#include "gameserver/modules/FeatureData.h"

namespace gameserver {

class MessageModule : public Module {
public:
    std::string_view Name() const override { return "messages"; }
    void Register(CommandTable& table) override;
};

class RankingModule : public Module {
public:
    std::string_view Name() const override { return "rankings"; }
    void Register(CommandTable& table) override;
};

class ShareModule : public Module {
public:
    std::string_view Name() const override { return "share"; }
    void Register(CommandTable& table) override;
    void AddToGameInit(CommandContext& context, engine::Json& result);
};

class DailyMissionModule : public Module {
public:
    std::string_view Name() const override { return "daily mission"; }
    void Register(CommandTable& table) override;
};

} // namespace gameserver
