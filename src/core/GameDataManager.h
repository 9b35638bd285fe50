#pragma once
// Owner of the run's server state: the game-init record with the hand-overs to the
// managers that need its parts, the server options, the friend-score cache, the state
// cache "gameinit.z" that lets the game start offline, and the level data (the built-in
// levels decoded at the title scene, the levels the server sends on top, and the
// level-update files that keep those for the next start).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/LevelRankingInfo.h"
#include "core/OptionValues.h"
#include "core/Singleton.h"
#include "core/UserGameDataContainer.h"
#include "core/records/AdRecords.h"
#include "core/records/LevelRecords.h"
#include "engine/FileSystem.h"

class GameDataManager : public Singleton<GameDataManager> {
public:
    static constexpr std::string_view kLevelAssetName = "InitData/GameLevelData";
    static constexpr std::string_view kLevelCountAssetName = "InitData/GameLevelData_Count";
    static constexpr std::string_view kDeveloperAssetSuffix = "_TS";
    static constexpr std::string_view kFirstInitAssetName = "InitData/QuarnGameInit_first";
    static constexpr int kLevelsPerStage = 15;
    static constexpr int kDefaultMaxLevel = 60;

    // Built when the object wakes, under the data folder.
    std::string PATH_PREVIOUS_GAME_INIT;          // "/gameinit.z"
    std::string PATH_UPDATED_LEVEL_DATA;          // "/GameLevelData.txt"
    std::string PATH_UPDATED_LEVEL_DATA_COUNT;    // "/GameLevelData_Count.txt"

    // Replaced in place by each load, so the managers that keep parts of it keep pointing
    // at the current record.
    std::optional<UserGameDataContainer> gameDataContainer;   // none until the first load
    std::optional<GameLevelDataContainer> gameLevelInfo;   // none until decoded
    std::optional<LevelRankingInfo> levelRnakingManager;   // rebuilt at each load
    OptionValues::Dictionary OptionList;                   // server options by option_id
    std::string myHVUID{GameConstant::EMPTY_HV_UID};

    // The game-init record, or null before the first load (or once quitting).
    static UserGameDataContainer* GameData();
    static LevelRankingInfo* LevelRnakingManager();
    // The player's server id; logs when it is not known yet ("none" or "off").
    static const std::string& MyHVUID();
    // Both the game-init record and the level list are there.
    static bool IsDataInitialized();
    // The level list, or null before the built-in asset is decoded (or once quitting).
    static GameLevelDataContainer* LevelData();
    // For the timed decoding only.
    static void SetLevelData(GameLevelDataContainer levels);

    // Loads the built-in level asset and starts its decoding; returns at once.
    void SetGameLevelDataFromFile();
    // The one place the built-in levels are read at once, for the play scene, the title and
    // the tools: the level list of packed level bytes (compressed JSON), of the built-in
    // asset `asset`, and the run's level list made sure of (the developer asset in developer
    // builds), false with an error line when it cannot be had.
    static engine::FileResult<GameLevelDataContainer> ReadLevelAsset(std::span<const std::uint8_t> bytes);
    static engine::FileResult<GameLevelDataContainer> LoadBuiltInLevels(std::string_view asset = kLevelAssetName);
    static bool EnsureLevelData();

    engine::FileResult<int> LoadFirstInitDataCount() const;
    // Levels in the update data file; 0 without one. The count file is not consulted: a
    // kill between the two writes leaves it behind, never the data.
    engine::FileResult<int> LoadCachedLevelDataCount() const;
    // Built-in plus cached: the "MAX_LEVEL" the game-init command reports.
    engine::FileResult<int> GetCachedLevelDataCount() const;

    // Data file first, then the count file, each written atomically; the data file alone
    // decides what is read back, so only a failure to write it fails the save.
    engine::FileStatus SaveUpdatedLevelDataToFile(const NewGameLevelDataContainer& dataToSave) const;

    // Merges the game-init record's newLevelsInfo into the update file and the level
    // list, then empties it. Fails before changing anything when the level list is not
    // loaded or the update file cannot be read.
    engine::FileStatus CompareAndUpdateCachedLevelDataFile(NewGameLevelDataContainer& newUpdatedLevelData);

    // Appends the batch when its levels run on from the last one held without a gap;
    // otherwise drops it, empties the update file and fixes the maximum at the last level.
    engine::FileStatus UpdateNewLevelData(NewGameLevelDataContainer& newLevelInfo);

    void SetOffLineMaxLevel(int maxLevel);

    // ---- the game-init record ----

    // Applies a game-init text (a reply body or the cache text): reads it, then hands its
    // parts to their managers and applies the options. A text that is not a readable
    // array whose first item holds a result changes nothing and is reported.
    engine::FileStatus SetAllGameData(std::string_view data);
    // The reading step alone: item 0 of the array, which must hold a result object.
    static engine::JsonResult<NewItems> ReadGameInitText(std::string_view text);

    // Starts from the state cache, or from the first-run state when there is none or it
    // cannot be read; always leaves a record, so the title scene can go on.
    void SetOfflineGameData();
    // The cache text when "gameinit.z" exists, else the first-run text.
    engine::TextResult LoadTextFileFromLocalCache() const;
    engine::TextResult LoadSavedGameInitFileData() const;
    static engine::TextResult LoadFirstInitData();
    engine::FileStatus SaveTextFileFromJsonData() const;

    // Trophies of a level from 1: the player's ranking entry, else the saved list; -1 when
    // neither has it.
    int GetStarPoint(int nLevel) const;
    // Records the trophies of level index nIdx; levels skipped on the way get 0.
    void ADdStarPointToList(int nIdx, int nStartPoint);

    // ---- server options into settings ----

    // Applies OptionList. A value that does not read as its kind is warned about and
    // treated as absent; the pass always runs to the end.
    void PostParseOptionList();
    // The interstitial rules and ad settings from the ad list.
    static void InitADInfo(const std::vector<ADList_Json>& paramADList);

    void MarkApplicationQuitting() override;

protected:
    void Awake() override;
    void OnApplicationFocus(bool hasFocus) override;

private:
    void FillOptionList(const std::vector<OptionInfo_List>& rows);
    void SaveUnlessOnTitle() const;
    engine::FileResult<NewGameLevelDataContainer> LoadCachedLevelData() const;
    static std::string AssetName(std::string_view name);
};
