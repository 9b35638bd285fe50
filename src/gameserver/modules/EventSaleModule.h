#pragma once
// The event sale: its three packages in the saved state while it runs, the free package's claim
// (buy_labor_package), the purchases of this run, and the completion gift (a free coin draw).
#include <cstdint>
#include <string>

#include "gameserver/Command.h"
#include "gameserver/GameData.h"
#include "gameserver/modules/FeatureData.h"

namespace gameserver {

class EventSaleModule : public Module {
public:
    std::string_view Name() const override { return "event sale"; }
    void Register(CommandTable& table) override;
    void AddToGameInit(CommandContext& context, engine::Json& result);

    // The sale's data, one for every reader (the purchase's credit and the gacha's gift know only the account).
    static feature::DataFile& Data();

    // What the sale's paid package `pid` credits; found whether or not the sale still runs, so a
    // receipt that arrives late still pays.
    static std::optional<GameData::Product> PaidPackage(CommandContext& context, std::int64_t pid);
    // A paid package of the running sale bought in the store (called by the purchase's credit).
    static void RecordPurchase(CommandContext& context, const std::string& hvUid, std::int64_t pid);
    // The completion gift: due once all three packages of a run are owned; taken once.
    static bool TakeGift(CommandContext& context, const std::string& hvUid);
};

} // namespace gameserver
