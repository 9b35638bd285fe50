#pragma once
// The capsule machines: get_gacha_info, get_spec_gacha and set_gacha. Prices, the free wait and
// the odds of every capsule come from data; a draw charges the coins itself and keeps the
// costume cards it gives.
#include "gameserver/Command.h"
#include "gameserver/modules/FeatureData.h"

namespace gameserver {

class GachaModule : public Module {
public:
    std::string_view Name() const override { return "gacha"; }
    void Register(CommandTable& table) override;
    void AddToGameInit(CommandContext& context, engine::Json& result);

    feature::DataFile& data() { return data_; }
    feature::Dice& dice() { return dice_; }

private:
    feature::DataFile data_{"gacha.json"};
    feature::Dice dice_;
};

} // namespace gameserver
