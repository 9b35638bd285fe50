/*
 * Holds what both engines share: reading row values leniently, taking a single row, and choosing
 * the engine from the database setting. The readers convert between numbers and text and answer a
 * default instead of throwing, so callers need not know which form an engine returned.
 */
#include "gameserver/Store.h"

#include <charconv>

#include "engine/HttpRedaction.h"
#include "gameserver/PgStore.h"
#include "gameserver/SqliteStore.h"

namespace gameserver {

bool StoreRow::IsNull(std::size_t column) const {
    // A column past the end counts as null, in line with the defaults of Int and Text.
    return column >= values_.size() || std::holds_alternative<std::nullptr_t>(values_[column]);
}

std::int64_t StoreRow::Int(std::size_t column) const {
    if (column >= values_.size()) return 0;
    if (const auto* number = std::get_if<std::int64_t>(&values_[column])) return *number;
    if (const auto* text = std::get_if<std::string>(&values_[column])) {
        std::int64_t value = 0;
        // Reads the leading digits and stops at the first other character: "42.5" gives 42. Text
        // with no number in front, or one too large for 64 bits, leaves 0.
        std::from_chars(text->data(), text->data() + text->size(), value);
        return value;
    }
    return 0;
}

std::string StoreRow::Text(std::size_t column) const {
    if (column >= values_.size()) return {};
    if (const auto* text = std::get_if<std::string>(&values_[column])) return *text;
    if (const auto* number = std::get_if<std::int64_t>(&values_[column])) return std::to_string(*number);
    return {};
}

std::optional<StoreRow> Transaction::QueryOne(std::string_view sql, const std::vector<StoreValue>& params) {
    // The whole answer is fetched before the first row is picked, so a LIMIT in the SQL saves work
    // on large tables.
    std::vector<StoreRow> rows = Query(sql, params);
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

namespace {

bool IsPostgresAddress(std::string_view database) {
    return database.starts_with("postgresql://") || database.starts_with("postgres://");
}

} // namespace

std::unique_ptr<Store> OpenStore(const std::string& database, int connections) {
    // The prefix match is case-sensitive, and libpq's "host=..." form does not match it, so that
    // would be taken as a file name.
    if (IsPostgresAddress(database)) return std::make_unique<PgStore>(database, connections);
    return std::make_unique<SqliteStore>(database);
}

std::string RedactedDatabase(std::string_view database) {
    // A file name holds no secret; an address may hold a password in its user part or its query.
    return IsPostgresAddress(database) ? engine::HttpRedaction::Url(database) : std::string(database);
}

} // namespace gameserver
