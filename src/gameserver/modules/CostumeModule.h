#pragma once
// The closet: get_costume_info, set_wear_costume and set_claim_costume. The costumes and their
// items come from data; the cards an account holds come from gacha draws (GachaModule).
#include <cstdint>

#include "gameserver/Command.h"
#include "gameserver/modules/FeatureData.h"

namespace gameserver {

class CostumeModule : public Module {
public:
    std::string_view Name() const override { return "costumes"; }
    void Register(CommandTable& table) override;

    feature::DataFile& data() { return data_; }

    // The account's whole costume record, as "get_costume_info" answers it.
    static engine::Json Record(CommandContext& context, const engine::Json& data, const std::string& hvUid);
    // Cards of a costume won in a draw.
    static void AddCards(CommandContext& context, const std::string& hvUid, std::int64_t iid, std::int64_t cards);

private:
    feature::DataFile data_{"costumes.json"};
};

} // namespace gameserver
