#pragma once
// Owner of the run's server state: the game-init record, and the level data (the built-in
// levels decoded at the title scene, the levels the server sends on top, and the
// level-update files that keep those for the next start).
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/LevelRecords.h"
#include "core/Singleton.h"
#include "core/UserGameDataContainer.h"
#include "engine/FileSystem.h"

class GameDataManager : public Singleton<GameDataManager> {
public:
    static constexpr std::string_view kLevelAssetName = "InitData/GameLevelData";
    static constexpr std::string_view kLevelCountAssetName = "InitData/GameLevelData_Count";
    static constexpr std::string_view kDeveloperAssetSuffix = "_TS";
    static constexpr int kLevelsPerStage = 15;

    // Built when the object wakes, under the data folder.
    std::string PATH_PREVIOUS_GAME_INIT;          // "/gameinit.z"
    std::string PATH_UPDATED_LEVEL_DATA;          // "/GameLevelData.txt"
    std::string PATH_UPDATED_LEVEL_DATA_COUNT;    // "/GameLevelData_Count.txt"

    std::optional<UserGameDataContainer> gameDataContainer;   // none until the first load
    std::optional<GameLevelDataContainer> gameLevelInfo;   // none until decoded
    std::map<std::string, std::string> OptionList;         // server options by option_id

    // The game-init record, or null before the first load (or once quitting).
    static UserGameDataContainer* GameData();
    // The level list, or null before the built-in asset is decoded (or once quitting).
    static GameLevelDataContainer* LevelData();
    // For the timed decoding only.
    static void SetLevelData(GameLevelDataContainer levels);

    // Loads the built-in level asset and starts its decoding; returns at once.
    void SetGameLevelDataFromFile();

    engine::FileResult<int> LoadFirstInitDataCount() const;
    // Levels in the update file; 0 without one, and 0 (logged) when the count file and the
    // data file disagree, so the server sends those levels again.
    engine::FileResult<int> LoadCachedLevelDataCount() const;
    // Built-in plus cached: the "MAX_LEVEL" the game-init command reports.
    engine::FileResult<int> GetCachedLevelDataCount() const;

    // Data file first, then the count file, each written atomically.
    engine::FileStatus SaveUpdatedLevelDataToFile(const NewGameLevelDataContainer& dataToSave) const;

    // Merges the game-init record's newLevelsInfo into the update file and the level
    // list, then empties it. Fails before changing anything when the level list is not
    // loaded or the update file cannot be read.
    engine::FileStatus CompareAndUpdateCachedLevelDataFile(NewGameLevelDataContainer& newUpdatedLevelData);

    // Appends the batch when its levels run on from the last one held without a gap;
    // otherwise drops it, empties the update file and fixes the maximum at the last level.
    engine::FileStatus UpdateNewLevelData(NewGameLevelDataContainer& newLevelInfo);

    void SetOffLineMaxLevel(int maxLevel);

protected:
    void Awake() override;

private:
    engine::FileResult<NewGameLevelDataContainer> LoadCachedLevelData() const;
    static std::string AssetName(std::string_view name);
};
