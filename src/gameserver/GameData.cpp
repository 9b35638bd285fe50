/*
 * Loads three JSON files into memory once and answers lookups from them. Load fills the catalogue,
 * the store products and the level thresholds; the other methods only read. Missing or mistyped
 * values turn into 0, a null pointer or an empty optional, so a gap in the data makes an item
 * unavailable instead of raising an error. A store product is resolved in two steps: its id leads
 * to a list and a record id, and that record holds the price and contents.
 */
#include "gameserver/GameData.h"

#include "engine/Debug.h"
#include "engine/FileSystem.h"

namespace gameserver {
namespace {

// Failure gives a JSON null, which is neither array nor object, so the type tests in Load skip it
// and the defaults stay.
engine::Json ReadJson(const std::filesystem::path& file) {
    const engine::TextResult text = engine::FileSystem::ReadAllText(file);
    if (!text) {
        engine::Debug::LogWarning("[GameServer] cannot read " + file.filename().string() + ": " + text.error());
        return {};
    }
    engine::JsonResult<engine::Json> parsed = engine::ParseJson(text.value());
    if (!parsed.ok()) {
        engine::Debug::LogWarning("[GameServer] " + file.filename().string() + " is not JSON: " + parsed.error());
        return {};
    }
    return std::move(parsed).value();
}

// Accepts integers and numeric text: 42 and "42" both give 42. Text is read up to the first
// character that does not fit, so "12abc" gives 12. Fractions, text without a leading number and
// values too large for 64 bits give 0.
std::int64_t IntOf(const engine::Json& object, const std::string& key) {
    if (!object.is_object()) return 0;
    const auto found = object.find(key);
    if (found == object.end()) return 0;
    if (found->is_number_integer()) return found->get<std::int64_t>();
    if (found->is_string()) {
        try {
            return std::stoll(found->get<std::string>());
        } catch (const std::exception&) {
            return 0;
        }
    }
    return 0;
}

// The first match wins. The pointer leads into the list, so it is valid only while that list lives
// unchanged.
const engine::Json* FindRecord(const engine::Json& list, const char* idKey, std::int64_t id) {
    if (!list.is_array()) return nullptr;
    for (const engine::Json& record : list)
        if (IntOf(record, idKey) == id) return &record;
    return nullptr;
}

} // namespace

GameData GameData::Load(const std::filesystem::path& assets, const std::filesystem::path& generatedAssets) {
    GameData data;
    const engine::Json first = ReadJson(assets / "InitData" / "QuarnGameInit_first.json");
    // The file holds an array of replies, and the first one's "result" is taken. If the shape
    // differs, the catalogue stays an empty object, which later lookups can still search.
    if (first.is_array() && !first.empty() && first[0].is_object() && first[0].contains("result") &&
        first[0]["result"].is_object())
        data.initial_ = first[0]["result"];
    const engine::Json store = ReadJson(assets / "GameServer" / "store.json");
    if (store.is_object()) {
        if (store.contains("packageList") && store["packageList"].is_array()) data.packages_ = store["packageList"];
        if (store.contains("products") && store["products"].is_array())
            for (const engine::Json& product : store["products"]) {
                if (!product.is_object() || !product.contains("id") || !product["id"].is_string()) continue;
                // Having a "pid" is what makes a product a package: {"id": "a", "pid": 5} is kept
                // as a -> (packageList, 5). Without it the product is a coin pack known by its
                // "cid".
                const bool package = product.contains("pid");
                data.products_[product["id"].get<std::string>()] = {package ? "packageList" : "coinList",
                                                                    IntOf(product, package ? "pid" : "cid")};
            }
    }
    const engine::Json levels = ReadJson(generatedAssets / "InitData" / "GameServerLevels.json");
    if (levels.is_array())
        for (const engine::Json& row : levels) {
            Level level;
            level.gid = IntOf(row, "gid");
            for (int i = 0; i < 3; ++i) level.stars[i] = IntOf(row, "star_point_" + std::to_string(i + 1));
            // Rows without a positive gid are dropped, and a later row with the same gid replaces
            // the earlier one.
            if (level.gid > 0) data.levels_[level.gid] = level;
        }
    return data;
}

// The option can lower the maximum but not raise it past the loaded levels. With 320 as the
// highest level, an option of 200 gives 200 and one of 500 gives 320. An absent, unreadable or
// non-positive option gives the highest level, or 1 when none are loaded.
std::int64_t GameData::MaxLevel() const {
    if (const std::optional<std::string> option = Option("MAX_LEVEL")) {
        try {
            const std::int64_t max = std::stoll(*option);
            if (max > 0) return levels_.empty() ? max : std::min<std::int64_t>(max, levels_.rbegin()->first);
        } catch (const std::exception&) {
        }
    }
    return levels_.empty() ? 1 : levels_.rbegin()->first;
}

const GameData::Level* GameData::FindLevel(std::int64_t gid) const {
    const auto found = levels_.find(gid);
    return found == levels_.end() ? nullptr : &found->second;
}

std::optional<GameData::Bundle> GameData::ItemBundle(std::int64_t iid, std::int64_t bundleId) const {
    if (bundleId < 1 || bundleId > 3 || !initial_.contains("itemList")) return std::nullopt;
    const engine::Json* item = FindRecord(initial_["itemList"], "iid", iid);
    if (!item) return std::nullopt;
    const std::string prefix = "bundle_" + std::to_string(bundleId);
    Bundle bundle{IntOf(*item, prefix + "_price"), IntOf(*item, prefix + "_cnt")};
    // Absent keys read as 0, so this also covers a bundle the item does not have, which would
    // otherwise come out as free or empty.
    if (bundle.price <= 0 || bundle.count <= 0) return std::nullopt;
    return bundle;
}

// Only the first record of the list counts; 0 means that no price is known.
std::int64_t GameData::LifePrice() const {
    if (initial_.contains("lifeList") && initial_["lifeList"].is_array() && !initial_["lifeList"].empty())
        return IntOf(initial_["lifeList"][0], "price");
    return 0;
}

std::optional<std::string> GameData::Option(std::string_view id) const {
    if (!initial_.contains("optionList") || !initial_["optionList"].is_array()) return std::nullopt;
    for (const engine::Json& row : initial_["optionList"])
        if (row.is_object() && row.value("option_id", std::string()) == id) {
            const auto value = row.find("option_value");
            if (value == row.end()) return std::nullopt;
            // A value that is not text is returned as its JSON text, so 320 and "320" read alike
            // to MaxLevel.
            return value->is_string() ? value->get<std::string>() : engine::DumpJson(*value);
        }
    return std::nullopt;
}

std::optional<GameData::Product> GameData::StoreProduct(std::string_view productId, std::int64_t itemId) const {
    const auto found = products_.find(productId);
    // The item id named by the caller must be the one the product is registered for; a product
    // kept with 5 and asked for as 6 gives nothing.
    if (found == products_.end() || found->second.second != itemId) return std::nullopt;
    const bool package = found->second.first == "packageList";
    // Package records come from the store file, coin packs from the first-run catalogue, so a
    // product can be listed and still have no record.
    const engine::Json* record =
        package ? FindRecord(packages_, "pid", itemId)
                : (initial_.contains("coinList") ? FindRecord(initial_["coinList"], "cid", itemId) : nullptr);
    if (!record) return std::nullopt;
    if (package) return PackageContents(*record);
    Product product;
    product.cents = IntOf(*record, "price");
    product.coins = IntOf(*record, "coin");
    return product;
}

GameData::Product GameData::PackageContents(const engine::Json& record) {
    Product product;
    product.cents = IntOf(record, "price");
    product.coins = IntOf(record, "coin");
    for (int k = 1; k <= 8; ++k) {
        // A slot without an id reads as 0 and is skipped. Slots naming the same item add up:
        // counts of 2 and 3 for one id credit 5.
        const std::int64_t id = IntOf(record, "bundle_" + std::to_string(k) + "_id");
        // Unlimited lives (id 10) are timed on the device, not held as items.
        if (id != 0 && id != 10) product.items[id] += IntOf(record, "bundle_" + std::to_string(k) + "_cnt");
    }
    return product;
}

} // namespace gameserver
