#pragma once
// The game's data as the server reads it, loaded once at start: the catalogue of the first-run
// game data (items and their bundle prices, lives, coin packs, options), the trophy thresholds
// of every level, and what each store product credits.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "engine/Json.h"

namespace gameserver {

class GameData {
public:
    struct Level {
        std::int64_t gid = 0;
        std::int64_t stars[3] = {0, 0, 0}; // bronze, silver, gold thresholds
    };
    struct Bundle {
        std::int64_t price = 0; // coins
        std::int64_t count = 0;
    };
    struct Product {
        std::int64_t cents = 0;
        std::int64_t coins = 0;
        std::map<std::int64_t, std::int64_t> items; // iid to count
    };

    // Reads the data under the asset folders; what is missing or unreadable is logged and left empty.
    static GameData Load(const std::filesystem::path& assets, const std::filesystem::path& generatedAssets);

    // The first-run game data ("result" of a game-init reply) the server's answers start from.
    const engine::Json& InitialState() const { return initial_; }
    std::int64_t MaxLevel() const;
    const Level* FindLevel(std::int64_t gid) const;
    // Bundle 1..3 of an item, when it is sold.
    std::optional<Bundle> ItemBundle(std::int64_t iid, std::int64_t bundleId) const;
    std::int64_t LifePrice() const;
    std::optional<std::string> Option(std::string_view id) const;
    // The product `productId` sells as `itemId` (the coin pack or package id the client names).
    std::optional<Product> StoreProduct(std::string_view productId, std::int64_t itemId) const;
    // What a package record (pid, price, coin, bundle_1..8) credits when bought.
    static Product PackageContents(const engine::Json& record);
    const engine::Json& Packages() const { return packages_; }

private:
    engine::Json initial_ = engine::Json::object();
    engine::Json packages_ = engine::Json::array();
    std::map<std::int64_t, Level> levels_;
    std::map<std::string, std::pair<std::string, std::int64_t>, std::less<>> products_; // id to (list, record id)
};

} // namespace gameserver
