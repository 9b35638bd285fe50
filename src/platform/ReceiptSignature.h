#pragma once
// Signs and checks the desktop store's receipts: HMAC-SHA-256 over the receipt's text, with the
// key of the setting "store.receipt-key". The key and the receipts are never logged.
//
// A receipt reads "<payload as hex>.<signature as hex>"; the payload is the JSON text
// {"transaction_id", "product_id", "purchase_time"}.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class ReceiptSignature {
public:
    static constexpr std::string_view kKeySetting = "store.receipt-key";
    // The key used while the setting is empty.
    static constexpr std::string_view kDefaultKey = "dorvane-desktop-store";

    static std::string Key(); // the setting, else the default

    static std::array<std::uint8_t, 32> Sha256(std::string_view data);
    static std::array<std::uint8_t, 32> HmacSha256(std::string_view key, std::string_view data);
    static std::string Hex(std::string_view bytes);
    static std::optional<std::string> FromHex(std::string_view hex);

    // A receipt over `payload`.
    static std::string Sign(std::string_view key, std::string_view payload);
    // The payload of a receipt whose signature holds under `key`; none otherwise.
    static std::optional<std::string> Verify(std::string_view key, std::string_view receipt);
};

} // namespace platform
