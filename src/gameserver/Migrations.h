#pragma once
// The schema as versioned SQL files in migrations/ ("0001_initial.sql"), built into the server and
// applied at start in version order, each once, with a row in "schema_versions". A version's file
// holds SQL both engines read; where they cannot agree, "NNNN_name.sqlite.sql" and
// "NNNN_name.postgresql.sql" hold one engine's part of that version. A server refuses a database
// whose version is newer than the newest it knows.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gameserver/Store.h"

namespace gameserver {

struct Migration {
    int version = 0;
    std::string_view name;
    std::string_view engine; // "" for both, else Store::Engine()
    std::string_view sql;
};

// The files of migrations/, by version (made by the build).
std::span<const Migration> BuiltInMigrations();

// Brings the store's schema to the newest version of `migrations`, in one transaction; answers that
// version. Throws StoreError when the database is newer than that. Servers starting together on one
// database apply each version once.
int Migrate(Store& store, std::span<const Migration> migrations = BuiltInMigrations());

// A file's statements, split at the semicolons that end them; comments and blank ones left out.
std::vector<std::string> Statements(std::string_view sql);

} // namespace gameserver
