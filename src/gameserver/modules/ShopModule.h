#pragma once
// Spending and buying: item bundles and lives for coins, the one-time gifts, the coin video,
// and store purchases credited on a signed receipt.
#include "gameserver/Command.h"

namespace gameserver {

class ShopModule : public Module {
public:
    std::string_view Name() const override { return "shop"; }
    void Register(CommandTable& table) override;

    // The payload of a receipt "<payload hex>.<HMAC-SHA-256 hex>" whose signature holds under `key`.
    static std::optional<std::string> VerifyReceipt(std::string_view key, std::string_view receipt);
};

} // namespace gameserver
