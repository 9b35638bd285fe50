#pragma once
// The quest board: quest_process, quest_claim, quest_cancel, quest_view_ad, quest_extra_claim,
// honor_double_view_ad and quest_test; the board in the saved state, and the progress that
// level results bring.
#include <cstdint>

#include "gameserver/Command.h"
#include "gameserver/modules/FeatureData.h"

namespace gameserver {

class QuestModule : public Module {
public:
    std::string_view Name() const override { return "quests"; }
    void Register(CommandTable& table) override;
    void AddToGameInit(CommandContext& context, engine::Json& result);
    void CountLevelResult(CommandContext& context, const LevelResult& result);

    feature::DataFile& data() { return data_; }
    feature::Dice& dice() { return dice_; }

private:
    // The caller's board, made when the player reaches the board's level, with the day's
    // allowances renewed and empty slots refilled when their time has come.
    engine::Json Board(CommandContext& context, const std::string& hvUid);
    engine::Json QuestState(const CommandContext& context, const engine::Json& board) const;
    void AddQuest(const CommandContext& context, engine::Json& board, const engine::Json& definition,
                  std::int64_t levelReached) const;
    void Refill(const CommandContext& context, engine::Json& board, std::int64_t levelReached) const;
    void SlotFreed(const CommandContext& context, engine::Json& board) const;

    feature::DataFile data_{"quests.json"};
    feature::Dice dice_;
};

} // namespace gameserver
