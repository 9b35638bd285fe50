/*
 * Looks up sprite names by index, answering an index outside the table with an empty name and
 * logging an error only for the first miss under each table name.
 */
#include "board/IngameImageManager.h"

#include "engine/Debug.h"
#include "engine/StringFormat.h"

std::string IngameImageManager::SpriteAt(const SpriteTable& table, std::string_view tableName, int index) {
    if (index >= 0 && static_cast<std::size_t>(index) < table.size()) return table[static_cast<std::size_t>(index)];
    if (reportedShortTables_.emplace(tableName).second)
        engine::Debug::LogError(engine::Format("[IngameImageManager] {0} holds {1} sprites; entry {2} was asked for",
                                               tableName, table.size(), index));
    return {};
}
