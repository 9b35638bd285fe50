#include "core/GameDataManager.h"

#include <charconv>
#include <cstdint>
#include <utility>

#include "core/GameGlobalData.h"
#include "core/Version_PL.h"
#include "core/ZipUtil.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/StringFormat.h"
#include "engine/Time.h"

namespace {

template <class T>
engine::FileResult<T> Fail(std::string message) {
    message.insert(0, "[GameDataManager] ");
    engine::Debug::LogError(message);
    return engine::FileResult<T>::Fail(std::move(message));
}

// A level count as decimal text; surrounding whitespace (a trailing newline) is allowed.
engine::FileResult<int> ParseCount(std::string_view text, std::string_view source) {
    constexpr std::string_view kSpace = " \t\r\n";
    const std::size_t first = text.find_first_not_of(kSpace);
    const std::string_view digits = first == std::string_view::npos
                                        ? std::string_view{}
                                        : text.substr(first, text.find_last_not_of(kSpace) + 1 - first);
    int count = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
    if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size() || count < 0)
        return Fail<int>("malformed level count in " + std::string(source) + ": \"" +
                         engine::FileSystem::PrintableName(text.substr(0, 32)) + "\"");
    return engine::FileResult<int>::Ok(count);
}

// gids run last + 1, last + 2, ... with no gap, so the list stays indexable by level - 1.
bool FollowsOn(const std::vector<GameInfo_Json>& batch, int last) {
    std::int64_t expected = std::int64_t{last} + 1;
    for (const GameInfo_Json& level : batch)
        if (level.gid != expected++) return false;
    return true;
}

template <class T>
void AppendAll(std::vector<T>& to, const std::vector<T>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

} // namespace

void GameDataManager::Awake() {
    engine::DontDestroyOnLoad(gameObject());
    const std::string folder = engine::FileSystem::persistentDataPath().string();
    PATH_PREVIOUS_GAME_INIT = folder + "/gameinit.z";
    PATH_UPDATED_LEVEL_DATA = folder + "/GameLevelData.txt";
    PATH_UPDATED_LEVEL_DATA_COUNT = folder + "/GameLevelData_Count.txt";
}

UserGameDataContainer* GameDataManager::GameData() {
    GameDataManager* manager = Instance();
    return manager && manager->gameDataContainer ? &*manager->gameDataContainer : nullptr;
}

GameLevelDataContainer* GameDataManager::LevelData() {
    GameDataManager* manager = Instance();
    return manager && manager->gameLevelInfo ? &*manager->gameLevelInfo : nullptr;
}

void GameDataManager::SetLevelData(GameLevelDataContainer levels) {
    if (GameDataManager* manager = Instance()) manager->gameLevelInfo = std::move(levels);
}

std::string GameDataManager::AssetName(std::string_view name) {
    std::string asset(name);
    const Version_PL* version = Version_PL::Instance();
    if (version && version->isDevVersion) asset += kDeveloperAssetSuffix;
    return asset;
}

void GameDataManager::SetGameLevelDataFromFile() {
    engine::Debug::Log("Start SetGameLevelDataFromFile start" +
                       engine::FormatValue(engine::Time::realtimeSinceStartup()));
    const std::string asset = AssetName(kLevelAssetName);
    if (!engine::Resources::Exists(asset)) {
        engine::Debug::LogError(engine::Format("Failed to load {0} file", asset));
        return;
    }
    engine::BytesResult bytes = engine::Resources::LoadBytes(asset);
    if (!bytes) {
        engine::Debug::LogError(engine::Format("Failed to load {0} file", asset));
        return;
    }
    if (ZipUtil* zip = ZipUtil::Instance()) zip->AsyncLoadFileData(std::move(bytes).value());
}

engine::FileResult<int> GameDataManager::LoadFirstInitDataCount() const {
    const std::string asset = AssetName(kLevelCountAssetName);
    engine::TextResult text = engine::Resources::LoadText(asset);
    if (!text) return engine::FileResult<int>::Fail(text.error());
    return ParseCount(text.value(), asset);
}

engine::FileResult<NewGameLevelDataContainer> GameDataManager::LoadCachedLevelData() const {
    using Result = engine::FileResult<NewGameLevelDataContainer>;
    if (!engine::FileSystem::Exists(PATH_UPDATED_LEVEL_DATA_COUNT)) return Result::Ok({});
    engine::TextResult countText = engine::FileSystem::ReadAllText(PATH_UPDATED_LEVEL_DATA_COUNT);
    if (!countText) return Result::Fail(countText.error());
    engine::FileResult<int> count = ParseCount(countText.value(), "GameLevelData_Count.txt");
    if (!count) return Result::Fail(count.error());
    if (count.value() == 0) return Result::Ok({});

    engine::TextResult dataText = engine::FileSystem::ReadAllText(PATH_UPDATED_LEVEL_DATA);
    if (!dataText) return Result::Fail(dataText.error());
    engine::JsonResult<NewGameLevelDataContainer> batch = engine::FromJson<NewGameLevelDataContainer>(dataText.value());
    if (!batch) return Fail<NewGameLevelDataContainer>("GameLevelData.txt: " + batch.error());

    // A write cut between the two files leaves them disagreeing: forget both, and the
    // server sends those levels again.
    if (batch.value().game.size() != static_cast<std::size_t>(count.value())) {
        engine::Debug::LogWarning(engine::Format(
            "[GameDataManager] GameLevelData_Count.txt says {0} levels but GameLevelData.txt holds {1}; "
            "the level-update files are ignored",
            count.value(), batch.value().game.size()));
        return Result::Ok({});
    }
    return Result::Ok(std::move(batch).value());
}

engine::FileResult<int> GameDataManager::LoadCachedLevelDataCount() const {
    engine::FileResult<NewGameLevelDataContainer> cached = LoadCachedLevelData();
    if (!cached) return engine::FileResult<int>::Fail(cached.error());
    return engine::FileResult<int>::Ok(static_cast<int>(cached.value().game.size()));
}

engine::FileResult<int> GameDataManager::GetCachedLevelDataCount() const {
    engine::FileResult<int> builtIn = LoadFirstInitDataCount();
    if (!builtIn) return builtIn;
    engine::FileResult<int> cached = LoadCachedLevelDataCount();
    if (!cached) return cached;
    return engine::FileResult<int>::Ok(builtIn.value() + cached.value());
}

engine::FileStatus GameDataManager::SaveUpdatedLevelDataToFile(const NewGameLevelDataContainer& dataToSave) const {
    // Data before count: a failure between the two leaves a count that no longer matches,
    // which the next read notices.
    if (engine::FileStatus data = engine::FileSystem::WriteAllText(PATH_UPDATED_LEVEL_DATA, engine::ToJson(dataToSave));
        !data)
        return data;
    return engine::FileSystem::WriteAllText(PATH_UPDATED_LEVEL_DATA_COUNT, std::to_string(dataToSave.game.size()));
}

engine::FileStatus GameDataManager::CompareAndUpdateCachedLevelDataFile(
    NewGameLevelDataContainer& newUpdatedLevelData) {
    if (!gameLevelInfo)
        return Fail<void>("level list is not loaded yet; the received levels are not merged");
    engine::FileResult<NewGameLevelDataContainer> cached = LoadCachedLevelData();
    if (!cached) return engine::FileStatus::Fail(cached.error());

    NewGameLevelDataContainer batch = std::move(cached).value();
    AppendAll(batch.game_sub, newUpdatedLevelData.game_sub);
    if (!newUpdatedLevelData.game.empty()) {
        AppendAll(batch.game, newUpdatedLevelData.game);
        if (engine::FileStatus saved = SaveUpdatedLevelDataToFile(batch); !saved) return saved;
    }
    engine::FileStatus updated = UpdateNewLevelData(batch);
    // The state cache saved later then carries an empty batch.
    newUpdatedLevelData.ClearAllData();
    return updated;
}

engine::FileStatus GameDataManager::UpdateNewLevelData(NewGameLevelDataContainer& newLevelInfo) {
    if (!gameLevelInfo) return Fail<void>("level list is not loaded yet; new levels are not appended");
    if (newLevelInfo.game.empty()) return engine::FileStatus::Ok();

    GameLevelDataContainer& levels = *gameLevelInfo;
    const int last = levels.gameRankList.empty() ? 0 : levels.gameRankList.back().gid;
    if (!FollowsOn(newLevelInfo.game, last)) {
        engine::Debug::LogWarning(engine::Format(
            "[GameDataManager] new levels from {0} do not run on from level {1}; dropped until the next start",
            newLevelInfo.game.front().gid, last));
        SetOffLineMaxLevel(last);
        newLevelInfo.ClearAllData();
        return SaveUpdatedLevelDataToFile(newLevelInfo);
    }
    AppendAll(levels.gameRankList, newLevelInfo.game);
    AppendAll(levels.subGameList, newLevelInfo.game_sub);
    return engine::FileStatus::Ok();
}

void GameDataManager::SetOffLineMaxLevel(int maxLevel) {
    GameGlobalData::GameMaxLevel = maxLevel;
    GameGlobalData::GameMaxStage = (GameGlobalData::GameMaxLevel - 1) / kLevelsPerStage + 1;
    const std::string text = std::to_string(maxLevel);
    // The "MAX_LEVEL" row of the game-init record's optionList lands with the game-init record.
    OptionList["MAX_LEVEL"] = text;
}
