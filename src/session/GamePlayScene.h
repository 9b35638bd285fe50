#pragma once
// The play scene "GamePlay_Dorvane": the board managers, the level session and the scene
// objects the session shows. The session builds NowPlayLevel when the scene starts, from
// the run's level list; the built-in levels are loaded first when no list is loaded yet
// (GameDataManager::EnsureLevelData).
#include <functional>
#include <optional>
#include <string_view>

#include "core/records/LevelRecords.h"

namespace engine {
class Scene;
}
class IngameMapManager;
class IngameStateManager;

class GamePlayScene {
public:
    static constexpr std::string_view kSceneName = "GamePlay_Dorvane";

    // Registers Build under kSceneName with the running engine.
    static void Register();
    // Assembles the scene's objects; the session's own start then builds the level.
    static void Build(engine::Scene& scene);
    // The developer variant: the session walks the levels after `capturedLevel` for the level
    // capture instead of playing NowPlayLevel; `onEnded` hears the walk end (it can end in the
    // scene's first frame).
    static void BuildCapture(engine::Scene& scene, int capturedLevel, std::function<void()> onEnded = {});

    // The board's signals to the level session, each handler ending with the session; then the
    // session hands the board its rules. Build runs it once the managers stand.
    static void ConnectBoard(IngameMapManager& map, IngameStateManager& state);

    // A record played in place of the level list's entry of its gid (tests, the developer
    // tool); the list grows to hold it. Kept until ClearLevelRecord.
    static void UseLevelRecord(GameInfo_Json record);
    static void ClearLevelRecord() { levelRecord.reset(); }

private:
    static inline std::optional<GameInfo_Json> levelRecord;
    static void PlaceLevelRecord();
};
