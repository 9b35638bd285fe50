/*
 * Splits SQL text into statements and applies the migrations a database still lacks. Migrate finds
 * the newest version on offer, reads the one recorded in the database, and works through those
 * between, running each part's statements before it records that version. It all happens in one
 * Store::Run, so a failure at any version leaves neither tables nor records of this call behind.
 */
#include "gameserver/Migrations.h"

#include <algorithm>
#include <chrono>

namespace gameserver {

std::vector<std::string> Statements(std::string_view sql) {
    std::vector<std::string> statements;
    std::string current;
    const auto finish = [&] {
        if (current.find_first_not_of(" \t\r\n") != std::string::npos) statements.push_back(current);
        current.clear();
    };
    char quote = 0;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        // A doubled quote inside a literal closes it and opens it again at once, so 'it''s; ok'
        // stays in one statement.
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            // Stops one short of the line's end, so that ++i lands on the newline and it is kept
            // as a separator: in "a--x\nb" the newline is at 4, i becomes 3, and the text reads
            // "a\nb". Without a newline the loop ends.
            i = std::min(sql.find('\n', i), sql.size()) - 1;
            continue;
        } else if (c == ';') {
            finish();
            continue;
        }
        current += c;
    }
    finish();
    return statements;
}

int Migrate(Store& store, std::span<const Migration> migrations) {
    int newest = 0;
    for (const Migration& migration : migrations) newest = std::max(newest, migration.version);
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    int version = 0;
    store.Run([&](Transaction& tx) {
        // Servers that start together on one PostgreSQL would race to make the same tables: one at a time.
        if (store.Engine() == "postgresql") tx.Query("SELECT pg_advisory_xact_lock(7046738501)");
        tx.Execute("CREATE TABLE IF NOT EXISTS schema_versions (version BIGINT PRIMARY KEY, name TEXT NOT NULL,"
                   " applied_at BIGINT NOT NULL)");
        const auto row = tx.QueryOne("SELECT MAX(version) FROM schema_versions");
        // MAX over an empty table answers one row holding null, which Int reads as 0, so a new
        // database starts at version 1. The body may run afresh, so version is read anew each
        // time.
        version = row ? static_cast<int>(row->Int(0)) : 0;
        if (version > newest)
            throw StoreError("the database has schema version " + std::to_string(version) +
                             ", newer than this server knows (" + std::to_string(newest) +
                             "): run a newer server on it");
        for (int next = version + 1; next <= newest; ++next) {
            std::string_view name;
            // The part both engines read first, then this engine's own.
            for (const bool own : {false, true})
                for (const Migration& migration : migrations) {
                    // With own false this passes only parts with an empty engine, with own true
                    // only those naming this store's engine.
                    if (migration.version != next || migration.engine.empty() == own ||
                        (own && migration.engine != store.Engine()))
                        continue;
                    if (name.empty()) name = migration.name;
                    for (const std::string& statement : Statements(migration.sql)) tx.Execute(statement);
                }
            tx.Execute("INSERT INTO schema_versions (version, name, applied_at) VALUES (?, ?, ?)",
                       {std::int64_t{next}, std::string(name), now});
        }
        version = newest;
    });
    return version;
}

} // namespace gameserver
