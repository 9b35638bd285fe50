/*
 * Unwraps the level data from its enclosing JSON array and empties batches of new levels.
 */
#include "core/records/LevelRecords.h"

engine::JsonResult<GameLevelDataContainer> GameLevelDataContainer::FromArrayText(std::string_view text,
                                                                                const engine::JsonBudget& budget) {
    engine::JsonResult<std::vector<GameLevelDataContainer>> items =
        engine::FromJsonArray<GameLevelDataContainer>(text, budget);
    // A parse error is passed on unchanged, before the value is touched.
    if (!items) return engine::JsonResult<GameLevelDataContainer>::Fail(items.error());
    if (items.value().empty()) return engine::JsonResult<GameLevelDataContainer>::Fail("level data array is empty");
    // Elements after the first are parsed but dropped.
    return engine::JsonResult<GameLevelDataContainer>::Ok(std::move(items.value().front()));
}

void NewGameLevelDataContainer::ClearAllData() {
    game.clear();
    game_sub.clear();
}
