/*
 * Holds the player's game-init record and the level list, and moves both between memory, the
 * device's files and the built-in assets. SetAllGameData parses a record, replaces the held one
 * and spreads its parts over GameGlobalData; SetOfflineGameData feeds it from the saved cache,
 * then the first-run asset, then an empty record. Levels start from a built-in asset; downloaded
 * ones are merged into a batch file and appended only when their gids run on from the list.
 */
#include "core/GameDataManager.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "core/GameGlobalData.h"
#include "core/GameHooks.h"
#include "core/LocalDataManager.h"
#include "core/NumberText.h"
#include "core/Version_PL.h"
#include "core/ZipUtil.h"
#include "core/popup/POPUP_DEFINE.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/KeyValueStore.h"
#include "engine/Resources.h"
#include "engine/StringFormat.h"
#include "engine/Time.h"

namespace {

// Logs the message and returns the same text, so a caller that passes this failure on need not log
// it again.
template <class T>
engine::FileResult<T> Fail(std::string message) {
    message.insert(0, "[GameDataManager] ");
    engine::Debug::LogError(message);
    return engine::FileResult<T>::Fail(std::move(message));
}

// A level count as decimal text; surrounding whitespace (a trailing newline) is allowed.
engine::FileResult<int> ParseCount(std::string_view text, std::string_view source) {
    // The text "120" with a newline gives 120; a negative number or other text fails. The message
    // quotes 32 characters at most, so a damaged file cannot flood the log.
    const std::optional<int> count = NumberText::ParseInt(text, {NumberText::IntRules::Blanks::Line, false});
    if (!count || *count < 0)
        return Fail<int>("malformed level count in " + std::string(source) + ": \"" +
                         engine::FileSystem::PrintableName(text.substr(0, 32)) + "\"");
    return engine::FileResult<int>::Ok(*count);
}

// gids run last + 1, last + 2, ... with no gap, so the list stays indexable by level - 1.
bool FollowsOn(const std::vector<GameInfo_Json>& batch, int last) {
    // With last 100, gids 101 and 102 pass, while 101 and 103 do not. The 64-bit counter can step
    // past the largest int, and an empty batch passes.
    std::int64_t expected = std::int64_t{last} + 1;
    for (const GameInfo_Json& level : batch)
        if (level.gid != expected++) return false;
    return true;
}

template <class T>
void AppendAll(std::vector<T>& to, const std::vector<T>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

// A count file left a batch behind by a cut write is brought in line with the data.
void RepairCountFile(const std::string& file, std::size_t levels) {
    const bool there = engine::FileSystem::Exists(file);
    // No count file and no levels agree already, so a device that has downloaded nothing gets no
    // file.
    if (!there && levels == 0) return;
    if (there) {
        const engine::TextResult text = engine::FileSystem::ReadAllText(file);
        const engine::FileResult<int> count = text ? ParseCount(text.value(), "GameLevelData_Count.txt")
                                                   : engine::FileResult<int>::Fail(text.error());
        // ParseCount has refused negative numbers, so the cast keeps the value. An unreadable or
        // malformed count falls through to the rewrite.
        if (count && static_cast<std::size_t>(count.value()) == levels) return;
    }
    engine::Debug::LogWarning(engine::Format(
        "[GameDataManager] GameLevelData_Count.txt does not say the {0} levels of GameLevelData.txt; rewritten",
        levels));
    engine::FileSystem::WriteAllText(file, std::to_string(levels));
}

} // namespace

engine::JsonResult<NewItems> GameDataManager::ReadGameInitText(std::string_view text) {
    using Result = engine::JsonResult<NewItems>;
    // The cached copy, the first-run asset and the server's reply alike: within the state
    // cache's cap. Member order is part of this record, so it is read as a value.
    const engine::JsonBudget budget =
        engine::JsonBudget::ForBytes(ZipUtil::MaxDecompressedBytes(ZipUtil::Content::StateCache));
    engine::JsonResult<engine::Json> parsed = engine::ParseJson(text, budget);
    if (!parsed) return Result::Fail(parsed.error());
    const engine::Json& items = parsed.value();
    if (!items.is_array()) return Result::Fail("not a JSON array");
    if (items.empty()) return Result::Fail("an empty array");
    // Only the first item of the array is read; further ones are ignored.
    const engine::Json& first = items.front();
    // The conditional keeps find away from an item that is not an object; the next check tests
    // is_object again before it dereferences the iterator.
    const auto result = first.is_object() ? first.find("result") : first.end();
    if (!first.is_object() || result == first.end() || !result->is_object())
        return Result::Fail("item 0 holds no result");
    engine::JsonResult<NewItems> item = engine::FromJsonValue<NewItems>(first);
    if (!item) return Result::Fail("item 0: " + item.error());
    return item;
}

namespace {

// The result points into rows, so it lasts only while that vector is left unchanged.
template <class T, class Match>
const T* FirstWhere(const std::vector<T>& rows, Match match) {
    const auto found = std::find_if(rows.begin(), rows.end(), match);
    return found == rows.end() ? nullptr : &*found;
}

// Keeps the order of the list, which InitADInfo relies on when it reads rows[0] of a pair.
std::vector<ADList_Json> RowsOfType(const std::vector<ADList_Json>& rows, GameConstant::ADType type) {
    std::vector<ADList_Json> selected;
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(selected),
                 [type](const ADList_Json& row) { return row.ad_type == static_cast<int>(type); });
    return selected;
}

// The device keeps timeouts as whole seconds.
int WholeSeconds(double seconds) {
    constexpr double kMax = std::numeric_limits<int>::max();
    // The fraction is cut off, so 7.9 gives 7. Clamping comes first because converting a double
    // outside the int range is undefined.
    return static_cast<int>(std::clamp(seconds, 0.0, kMax));
}

// The hook is optional, and it can be handed a null record, as when SetOfflineGameData ends
// without one.
void GameDataStep(GameHooks::GameDataStep step, UserGameDataContainer* record) {
    if (GameHooks::gameDataStep) GameHooks::gameDataStep(step, record);
}

void ServerOptionStep(GameHooks::ServerOptionStep step, const OptionValues& options) {
    if (GameHooks::serverOptionStep) GameHooks::serverOptionStep(step, options);
}

// Far beyond any level count: an index past it is bad data, not a level.
constexpr int kMaxStarPointIndex = 1 << 16;

} // namespace

// Sets the three paths that the file methods use, so it must run before any load or save of the
// caches. The object stays across scene changes, and the record and levels with it.
void GameDataManager::Awake() {
    engine::DontDestroyOnLoad(gameObject());
    const std::string folder = engine::FileSystem::persistentDataPath().string();
    PATH_PREVIOUS_GAME_INIT = folder + "/gameinit.z";
    PATH_UPDATED_LEVEL_DATA = folder + "/GameLevelData.txt";
    PATH_UPDATED_LEVEL_DATA_COUNT = folder + "/GameLevelData_Count.txt";
}

// Null without a manager or before a record has been applied. The pointer leads into the manager's
// own storage, so a caller must not delete it or keep it beyond the manager.
UserGameDataContainer* GameDataManager::GameData() {
    GameDataManager* manager = Instance();
    return manager && manager->gameDataContainer ? &*manager->gameDataContainer : nullptr;
}

GameLevelDataContainer* GameDataManager::LevelData() {
    GameDataManager* manager = Instance();
    return manager && manager->gameLevelInfo ? &*manager->gameLevelInfo : nullptr;
}

LevelRankingInfo* GameDataManager::LevelRnakingManager() {
    GameDataManager* manager = Instance();
    return manager && manager->levelRnakingManager ? &*manager->levelRnakingManager : nullptr;
}

// Returns a reference: the static covers the case without a manager; otherwise it is the manager's
// own string, which changes when SetAllGameData applies another record. The sentinel ids are
// returned as they are, with a debug line.
const std::string& GameDataManager::MyHVUID() {
    static const std::string kUnknown(GameConstant::EMPTY_HV_UID);
    const GameDataManager* manager = Instance();
    const std::string& id = manager ? manager->myHVUID : kUnknown;
    if (!manager || id == GameConstant::EMPTY_HV_UID || id == "off") engine::Debug::LogDebug("HVUID is not initialized");
    return id;
}

bool GameDataManager::IsDataInitialized() { return GameData() != nullptr && LevelData() != nullptr; }

// Replaces the whole list, appended levels included. Without a manager the levels are dropped
// silently, which is why EnsureLevelData asks LevelData again afterwards.
void GameDataManager::SetLevelData(GameLevelDataContainer levels) {
    if (GameDataManager* manager = Instance()) manager->gameLevelInfo = std::move(levels);
}

// A developer version gets the suffixed asset; without a Version_PL instance the plain name is
// used.
std::string GameDataManager::AssetName(std::string_view name) {
    std::string asset(name);
    const Version_PL* version = Version_PL::Instance();
    if (version && version->isDevVersion) asset += kDeveloperAssetSuffix;
    return asset;
}

// Reads the compressed asset and hands its bytes to ZipUtil. There is no result: a failure here
// shows only in the log, and a caller must not take the level list as filled on return.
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

engine::FileResult<GameLevelDataContainer> GameDataManager::ReadLevelAsset(std::span<const std::uint8_t> bytes) {
    using Result = engine::FileResult<GameLevelDataContainer>;
    // One cap bounds both the decompression and the JSON budget, so an oversized asset fails
    // instead of taking memory without limit.
    const std::size_t cap = ZipUtil::MaxDecompressedBytes(ZipUtil::Content::LevelData);
    const engine::BytesResult text = ZipUtil::DecompressBytes(bytes, cap);
    if (!text) return Result::Fail(text.error());
    // A view into the buffer of text, which therefore has to stay alive until FromArrayText has
    // returned.
    const std::string_view json(reinterpret_cast<const char*>(text.value().data()), text.value().size());
    engine::JsonResult<GameLevelDataContainer> levels =
        GameLevelDataContainer::FromArrayText(json, engine::JsonBudget::ForBytes(cap));
    if (!levels) return Result::Fail(levels.error());
    return Result::Ok(std::move(levels).value());
}

engine::FileResult<GameLevelDataContainer> GameDataManager::LoadBuiltInLevels(std::string_view asset) {
    const engine::BytesResult bytes = engine::Resources::LoadBytes(asset);
    if (!bytes) return engine::FileResult<GameLevelDataContainer>::Fail(bytes.error());
    return ReadLevelAsset(bytes.value());
}

// Loads and parses the built-in levels before it returns. A list already held is left alone, so
// repeated calls keep the levels appended since.
bool GameDataManager::EnsureLevelData() {
    if (LevelData()) return true;
    const std::string asset = AssetName(kLevelAssetName);
    engine::FileResult<GameLevelDataContainer> levels = LoadBuiltInLevels(asset);
    if (!levels) {
        engine::Debug::LogError("[GameDataManager] built-in levels " + asset + " not loaded: " + levels.error());
        return false;
    }
    SetLevelData(std::move(levels).value());
    return LevelData() != nullptr;
}

// Reads the separate count asset, so the built-in count is known without decompressing the levels.
engine::FileResult<int> GameDataManager::LoadFirstInitDataCount() const {
    const std::string asset = AssetName(kLevelCountAssetName);
    engine::TextResult text = engine::Resources::LoadText(asset);
    if (!text) return engine::FileResult<int>::Fail(text.error());
    return ParseCount(text.value(), asset);
}

// The data file alone says which levels are kept: each write of it is whole, so a kill
// leaves the old batch or the new one. The count file is written after it for what reads
// counts, and a kill between the two writes leaves that one a batch behind; it is never
// what decides.
engine::FileResult<NewGameLevelDataContainer> GameDataManager::LoadCachedLevelData() const {
    using Result = engine::FileResult<NewGameLevelDataContainer>;
    // No file means that no downloaded levels are kept, which is an empty batch and not an error.
    if (!engine::FileSystem::Exists(PATH_UPDATED_LEVEL_DATA)) return Result::Ok({});

    // Downloaded levels: no larger than the level data may decompress to.
    const std::size_t cap = ZipUtil::MaxDecompressedBytes(ZipUtil::Content::LevelData);
    // The length is tested before the file is read into memory. If the length itself cannot be
    // had, this test is passed over and the read below decides.
    if (engine::FileResult<std::uintmax_t> length = engine::FileSystem::Length(PATH_UPDATED_LEVEL_DATA);
        length && length.value() > cap)
        return Fail<NewGameLevelDataContainer>(engine::Format("GameLevelData.txt: {0} bytes is above the limit of {1}",
                                                              length.value(), cap));
    engine::TextResult dataText = engine::FileSystem::ReadAllText(PATH_UPDATED_LEVEL_DATA);
    if (!dataText) return Result::Fail(dataText.error());
    engine::JsonResult<NewGameLevelDataContainer> batch =
        engine::FromJson<NewGameLevelDataContainer>(dataText.value(), engine::JsonBudget::ForBytes(cap));
    if (!batch) return Fail<NewGameLevelDataContainer>("GameLevelData.txt: " + batch.error());
    return Result::Ok(std::move(batch).value());
}

// Parses the whole data file just to count its levels, so it is costly for frequent calls.
engine::FileResult<int> GameDataManager::LoadCachedLevelDataCount() const {
    engine::FileResult<NewGameLevelDataContainer> cached = LoadCachedLevelData();
    if (!cached) return engine::FileResult<int>::Fail(cached.error());
    return engine::FileResult<int>::Ok(static_cast<int>(cached.value().game.size()));
}

// With 100 built-in levels and 20 cached ones this gives 120. If either count fails the result
// fails, so a caller cannot mistake a partial sum for the total.
engine::FileResult<int> GameDataManager::GetCachedLevelDataCount() const {
    engine::FileResult<int> builtIn = LoadFirstInitDataCount();
    if (!builtIn) return builtIn;
    engine::FileResult<int> cached = LoadCachedLevelDataCount();
    if (!cached) return cached;
    return engine::FileResult<int>::Ok(builtIn.value() + cached.value());
}

// Overwrites both files, so the caller passes the levels kept so far together with the new ones.
// An empty container empties the cache.
engine::FileStatus GameDataManager::SaveUpdatedLevelDataToFile(const NewGameLevelDataContainer& dataToSave) const {
    // Data before count: the data file is the record, the count follows it. Once the data
    // is written the levels are kept; a count that could not follow is only logged.
    if (engine::FileStatus data = engine::FileSystem::WriteAllText(PATH_UPDATED_LEVEL_DATA, engine::ToJson(dataToSave));
        !data)
        return data;
    engine::FileSystem::WriteAllText(PATH_UPDATED_LEVEL_DATA_COUNT, std::to_string(dataToSave.game.size()));
    return engine::FileStatus::Ok();
}

// Puts the received levels behind the cached ones, saves the merged batch and appends it to the
// list in memory. The batch carries the cached levels too, so the list must not hold them yet, or
// the gid check rejects the batch. The received container is emptied at the end, but left as it is
// when a step before the append fails.
engine::FileStatus GameDataManager::CompareAndUpdateCachedLevelDataFile(
    NewGameLevelDataContainer& newUpdatedLevelData) {
    if (!gameLevelInfo)
        return Fail<void>("level list is not loaded yet; the received levels are not merged");
    engine::FileResult<NewGameLevelDataContainer> cached = LoadCachedLevelData();
    if (!cached) return engine::FileStatus::Fail(cached.error());

    NewGameLevelDataContainer batch = std::move(cached).value();
    // New levels lead to a rewrite of the count file below, so the repair is needed only when none
    // came.
    if (newUpdatedLevelData.game.empty()) RepairCountFile(PATH_UPDATED_LEVEL_DATA_COUNT, batch.game.size());
    AppendAll(batch.game_sub, newUpdatedLevelData.game_sub);
    if (!newUpdatedLevelData.game.empty()) {
        AppendAll(batch.game, newUpdatedLevelData.game);
        // Saved before memory changes: a failed write returns here, and the list gains no levels
        // that the file lacks.
        if (engine::FileStatus saved = SaveUpdatedLevelDataToFile(batch); !saved) return saved;
    }
    engine::FileStatus updated = UpdateNewLevelData(batch);
    // The state cache saved later then carries an empty batch.
    newUpdatedLevelData.ClearAllData();
    return updated;
}

// Appends the batch, or drops it whole when its gids leave a gap or overlap. A drop can still
// return Ok, since the status then tells only whether the emptied batch was written.
engine::FileStatus GameDataManager::UpdateNewLevelData(NewGameLevelDataContainer& newLevelInfo) {
    if (!gameLevelInfo) return Fail<void>("level list is not loaded yet; new levels are not appended");
    if (newLevelInfo.game.empty()) return engine::FileStatus::Ok();

    GameLevelDataContainer& levels = *gameLevelInfo;
    // An empty list counts as level 0, so a batch must then begin at gid 1.
    const int last = levels.gameRankList.empty() ? 0 : levels.gameRankList.back().gid;
    if (!FollowsOn(newLevelInfo.game, last)) {
        engine::Debug::LogWarning(engine::Format(
            "[GameDataManager] new levels from {0} do not run on from level {1}; dropped until the next start",
            newLevelInfo.game.front().gid, last));
        // The maximum goes back to the last level held, so that it does not count the dropped
        // ones.
        SetOffLineMaxLevel(last);
        newLevelInfo.ClearAllData();
        // The emptied batch replaces the saved one; otherwise the same levels would be merged and
        // rejected again.
        return SaveUpdatedLevelDataToFile(newLevelInfo);
    }
    AppendAll(levels.gameRankList, newLevelInfo.game);
    AppendAll(levels.subGameList, newLevelInfo.game_sub);
    return engine::FileStatus::Ok();
}

void GameDataManager::SetOffLineMaxLevel(int maxLevel) {
    GameGlobalData::GameMaxLevel = maxLevel;
    // Integer division: levels 1 to kLevelsPerStage are stage 1, and the level after them opens
    // stage 2. Taking 1 off first keeps the last level of a stage inside it.
    GameGlobalData::GameMaxStage = (GameGlobalData::GameMaxLevel - 1) / kLevelsPerStage + 1;
    const std::string text = std::to_string(maxLevel);
    // The cache then keeps the fixed maximum too.
    if (gameDataContainer) {
        auto& rows = gameDataContainer->optionList;
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [](const OptionInfo_List& option) { return option.option_id == "MAX_LEVEL"; });
        // Only an existing row is changed; a record without one does not gain it.
        if (row != rows.end()) row->option_value = text;
    }
    // PostParseOptionList reads the maximum from this map, so running it again on the same map
    // keeps this value.
    OptionList["MAX_LEVEL"] = text;
}

// ---- the game-init record ----

engine::FileStatus GameDataManager::SetAllGameData(std::string_view data) {
    engine::Debug::Log(engine::Format("Start SetAllGameData : {0}", engine::Time::realtimeSinceStartup()));
    engine::JsonResult<NewItems> item = ReadGameInitText(data);
    // Text that does not parse returns before anything is replaced, so an earlier record and its
    // settings stay in use.
    if (!item) return Fail<void>("game-init text not applied: " + item.error());
    // In place: the managers below keep pointing into this storage.
    gameDataContainer = std::move(item).value().result;
    UserGameDataContainer& record = *gameDataContainer;

    myHVUID = record.userInfo.hv_uid;
    // Built once the record is in place, from its ranking list and the player's level.
    // GetStarPoint asks this object before it turns to the star list.
    levelRnakingManager.emplace(record.gameLevelRankingList, record.userInfo.game_level);
    GameDataStep(GameHooks::GameDataStep::ListsRead, &record);
    record.ParseFlag();
    GameGlobalData::oneClearInfo.UpdateRewards(record.oneClearRewardInfo);
    GameGlobalData::oneClearInfo.UpdateValues(record.oneClearInfo);
    GameGlobalData::noticeInfo.UpdateInfo(record.notice);
    GameDataStep(GameHooks::GameDataStep::NoticesRead, &record);
    InitADInfo(record.ADList);
    // Has to come before PostParseOptionList, which takes its values from the map filled here.
    FillOptionList(record.optionList);
    record.ShareItemList();
    record.UpdateAfterInitialization();
    PostParseOptionList();
    GameDataStep(GameHooks::GameDataStep::OptionsApplied, &record);

    // The first row of type 0 is taken; without one the reward table keeps its earlier contents.
    if (const AdRewardTable_Json* table =
            FirstWhere(record.adRewardTable, [](const AdRewardTable_Json& row) { return row.type == 0; }))
        GameGlobalData::adRewardTableForContinueFail.Initialize(*table);
    GameDataStep(GameHooks::GameDataStep::AdsRead, &record);
    engine::Debug::Log(engine::Format("Start SetAllGameData End: {0}", engine::Time::realtimeSinceStartup()));
    return engine::FileStatus::Ok();
}

void GameDataManager::FillOptionList(const std::vector<OptionInfo_List>& rows) {
    // Cleared first, so an option that the new record no longer carries falls away. try_emplace
    // leaves a value already there, so rows A=1 and A=2 give 1.
    OptionList.clear();
    std::vector<std::string_view> repeated;
    for (const OptionInfo_List& row : rows)
        if (!OptionList.try_emplace(row.option_id, row.option_value).second) repeated.push_back(row.option_id);
    if (repeated.empty()) return;
    std::string keys;
    for (std::string_view key : repeated) keys += (keys.empty() ? "" : ", ") + engine::FileSystem::PrintableName(key);
    engine::Debug::LogWarning("[GameDataManager] optionList repeats " + keys + "; the first row of each is used");
}

void GameDataManager::SetOfflineGameData() {
    engine::TextResult text = LoadTextFileFromLocalCache();
    // Text that loads but does not parse counts as a failure too: applied turns true only once
    // SetAllGameData has taken it.
    bool applied = text && SetAllGameData(text.value());
    // Without a cache file the first attempt already used the first-run asset, so trying that
    // again would gain nothing.
    if (!applied && engine::FileSystem::Exists(PATH_PREVIOUS_GAME_INIT)) {
        engine::Debug::LogWarning(
            "[GameDataManager] the state cache gameinit.z cannot be read; starting from the first-run state");
        engine::TextResult first = LoadFirstInitData();
        applied = first && SetAllGameData(first.value());
    }
    // A record held from an earlier load is kept; the empty one serves only when there is none. It
    // carries a result object because ReadGameInitText requires one.
    if (!applied && !gameDataContainer) {
        engine::Debug::LogError("[GameDataManager] no game state could be read; starting from an empty one");
        SetAllGameData(R"([{"success":true,"result":{}}])");
    }
    POPUP_DEFINE::POPUP_STATE(0);
    POPUP_DEFINE::Clear();
    GameDataStep(GameHooks::GameDataStep::OfflineApplied, gameDataContainer ? &*gameDataContainer : nullptr);
}

// The presence of the file alone decides. A damaged cache is reported as a failure here, and the
// change to the first-run asset is left to SetOfflineGameData.
engine::TextResult GameDataManager::LoadTextFileFromLocalCache() const {
    if (engine::FileSystem::Exists(PATH_PREVIOUS_GAME_INIT)) return LoadSavedGameInitFileData();
    return LoadFirstInitData();
}

engine::TextResult GameDataManager::LoadSavedGameInitFileData() const {
    engine::BytesResult bytes = ZipUtil::DecompressBytesFromFile(PATH_PREVIOUS_GAME_INIT, ZipUtil::Content::StateCache);
    if (!bytes) return Fail<std::string>("gameinit.z: " + bytes.error());
    const std::vector<std::uint8_t>& raw = bytes.value();
    return engine::TextResult::Ok(std::string(raw.begin(), raw.end()));
}

engine::TextResult GameDataManager::LoadFirstInitData() { return engine::Resources::LoadText(kFirstInitAssetName); }

engine::FileStatus GameDataManager::SaveTextFileFromJsonData() const {
    // Without a record this fails and leaves the saved cache as it is.
    if (!gameDataContainer) {
        engine::Debug::LogError("failed to SaveTextFileFromJsonData. gameDataContainer is null");
        return engine::FileStatus::Fail("no game-init record");
    }
    // The device store first: a result queued this frame is on disk before the state that counts on it,
    // so a kill between the two never leaves a level open whose clear the server will not hear of.
    engine::Prefs::Save();
    engine::FileStatus saved = gameDataContainer->SaveToTextFile(PATH_PREVIOUS_GAME_INIT);
    if (!saved) engine::Debug::LogError("[GameDataManager] gameinit.z not saved: " + saved.error());
    return saved;
}

// Levels count from 1 and the lists from 0, so level 5 reads index 4. A ranking row wins over the
// star list, and -1 means that neither holds the level.
int GameDataManager::GetStarPoint(int nLevel) const {
    if (levelRnakingManager)
        if (const GameRank_Json* own = levelRnakingManager->GetLevelRankingData(nLevel - 1)) return own->star_point;
    // The nLevel test also makes the casts below valid, since a negative number would wrap to a
    // huge size_t.
    if (!gameDataContainer || nLevel < 1) return -1;
    const std::vector<int>& stars = gameDataContainer->starPointList;
    if (stars.size() < static_cast<std::size_t>(nLevel)) return -1;
    return stars[static_cast<std::size_t>(nLevel - 1)];
}

// Takes an index, not a level: what is stored at index 4 is read back by GetStarPoint(5), unless a
// ranking row answers first.
void GameDataManager::ADdStarPointToList(int nIdx, int nStartPoint) {
    if (!gameDataContainer) return;
    // Indexes 0 to 65536 pass; the bound keeps a bad one from making the resize below allocate a
    // huge list.
    if (nIdx < 0 || nIdx > kMaxStarPointIndex) {
        engine::Debug::LogWarning(engine::Format("[GameDataManager] no level index {0}; trophies not recorded", nIdx));
        return;
    }
    std::vector<int>& stars = gameDataContainer->starPointList;
    const auto index = static_cast<std::size_t>(nIdx);
    // Gaps are filled with 0: a list of 3 given index 5 grows to 6, and indexes 3 and 4 then read
    // as 0, not as -1.
    if (index >= stars.size()) stars.resize(index + 1, 0);
    stars[index] = nStartPoint;
}

// Saves when focus is lost, because a mobile system may end an app in the background without a
// quit call.
void GameDataManager::OnApplicationFocus(bool hasFocus) {
    if (!hasFocus) SaveUnlessOnTitle();
}

void GameDataManager::MarkApplicationQuitting() {
    Singleton<GameDataManager>::MarkApplicationQuitting();
    // No status comes back from this save, so a failed write on quitting shows only in the log.
    SaveUnlessOnTitle();
}

void GameDataManager::SaveUnlessOnTitle() const {
    // Leaving the game from the main scene keeps the saved file as it is.
    if (GameGlobalData::CURRENT_SCENE == GameGlobalData::MAIN_SCENE) return;
    // A run without a game-init record (straight into a level) has nothing to keep.
    if (!gameDataContainer) return;
    SaveTextFileFromJsonData();
}

// ---- server options into settings ----

void GameDataManager::PostParseOptionList() {
    // Two styles are used below. A setting behind an if stays untouched when the option yields no
    // value, so one from an earlier load survives; value_or puts a fixed default there instead.
    const OptionValues options(OptionList, "[GameDataManager] option");
    using G = GameGlobalData;
    using C = GameConstant;

    // Levels and progression.
    if (auto v = options.Strict("one_clear_start_level")) G::oneClearInfo.startLevel = *v;
    // Without a usable value kDefaultMaxLevel applies, and the record's MaxLevelData is left
    // alone.
    if (auto v = options.Strict("MAX_LEVEL")) {
        G::GameMaxLevel = *v;
        if (gameDataContainer) gameDataContainer->MaxLevelData = *v;
    } else {
        G::GameMaxLevel = kDefaultMaxLevel;
    }
    // The stage rule of SetOffLineMaxLevel; it has to follow both branches above, which set
    // GameMaxLevel.
    G::GameMaxStage = (G::GameMaxLevel - 1) / kLevelsPerStage + 1;
    G::quest_low_level_limit = options.Strict("quest_low_level_limit").value_or(30);
    G::ad_coin_reward = options.Strict("ad_coin_reward").value_or(1);
    G::quest_min_level = options.Strict("quest_min_level").value_or(7);
    G::quest_max_level = options.Strict("quest_max_level").value_or(225);
    G::league_rank_refresh_time = options.Strict("league_rank_refresh_time").value_or(180);
    G::start_game_connection_time = options.Strict("start_game_connection_time").value_or(3);
    G::ad_coin_feed_time = options.Strict("ad_coin_feed_time").value_or(14400);
    // Lists replace what an earlier load put there.
    if (auto list = options.List("starterpack_show_level", ',')) G::listStarterPackShowLevel = std::move(*list);
    if (auto v = options.Lenient("ad_interstitial_country_se", C::AD_INTERSTITIAL_COUNTRY_REFRESH_5MIN))
        G::ad_interstitial_country_sec = *v;
    if (auto v = options.Strict(C::OPTION_ID_REVIEW_FIRST_LEVEL)) G::review_first_level = *v;
    if (auto v = options.Strict(C::OPTION_ID_REVIEW_PLAYCOUNT)) G::review_playcount = *v;
    if (auto v = options.Strict(C::OPTION_ID_IS_ON_CROSSPROMOTION)) G::isShowCrossPromotion = *v;
    if (auto v = options.Strict(C::OPTION_ID_IS_ON_QUESTTUTORIAL)) G::isOnQuestTutorial = *v;
    if (auto v = options.Strict(C::OPTION_ID_CONTINUE_FAIL_REWARD_COUNT)) G::continueFailRewardCount = *v;
    if (auto on = options.FlagNonZero(C::OPTION_ID_LIFE_SHOP_FRAME2)) G::useLifeShopFrame2 = *on;
    if (auto v = options.Strict(C::OPTION_ID_CHALLENGE_LEVEL)) G::challengeLevel = *v;
    if (const std::string* text = options.Text("randombox_default")) G::randombox_default_string = *text;
    if (auto v = options.Strict("treasure_start_level")) G::treasure_start_level = *v;
    if (auto v = options.Strict("treasure_check_time")) G::treasure_check_time = *v;
    // Without the league both levels keep what they had; with it, missing options give 16 and 30.
    if (GameHooks::LeagueIncluded()) {
        G::leagueStartLevel = options.Strict("league_start_level").value_or(16);
        G::beginnerEndLevel = options.Strict("beginner_end_level").value_or(30);
    }

    // Network settings; a timeout given here is also kept on the device for the next start.
    LocalDataManager* device = LocalDataManager::Instance();
    // With no hook, or a hook that returns nothing, the block is skipped, and the timeouts kept on
    // the device stay unchanged too.
    if (std::optional<GameHooks::RequestSettings> network =
            GameHooks::requestSettings ? GameHooks::requestSettings() : std::nullopt) {
        if (auto v = options.Strict(C::OPTION_ID_RETRY)) network->retry = *v;
        if (auto v = options.Number(C::OPTION_ID_CONNECTION_TIMEOUT)) {
            network->connectionTimeout = *v;
            // A timeout of 7.5 is set as 7.5 here but kept as 7 on the device, and a later load
            // without the option reads back the 7.
            if (device) device->SetConnectionTimeout(WholeSeconds(*v));
        } else if (device) {
            network->connectionTimeout = device->GetConnectionTimeout();
        }
        if (auto v = options.Number(C::OPTION_ID_TIMEOUT)) {
            network->timeout = *v;
            if (device) device->SetTimeout(WholeSeconds(*v));
        } else if (device) {
            network->timeout = device->GetTimeout();
        }
    }

    // Social, notification and shop switches.
    if (auto v = options.Strict("invite_level")) G::invite_level = *v;
    if (auto v = options.Strict("life_send_level")) G::send_life_level = *v;
    if (auto v = options.Strict("localpush_life")) G::localpush_life = *v;
    if (auto v = options.Strict("localpush_exit")) G::localpush_exit = *v;
    if (auto v = options.Strict("localpush_league")) G::localpush_league = *v;
    if (auto v = options.Strict("invite_button_enable")) G::invite_button_enable = *v;
    // Only the exact text 1 turns this on; another text, such as 01, turns it off, and a missing
    // option changes nothing.
    if (const std::string* text = options.Text(C::OPTION_ID_IS_ON_EMAILPERMISSION))
        G::isOnEmailPermission = *text == "1";
    if (auto v = options.Strict("new_coin_shop")) G::showNewCoinShop = *v;
    if (auto v = options.Strict("autoLevelPopupLevel")) G::autoLevelStartPopupLevel = *v;
    if (auto v = options.Strict("gacha_start_level")) G::gacha_start_level = *v;
    if (auto v = options.Strict("fb_fanpage_button_level")) G::fanPageButtonLevel = *v;
    if (auto v = options.Strict("share_function_popup_level")) G::share_function_popup_level = *v;
    if (auto v = options.Strict("share_function_coin_reward")) G::share_function_coin_reward = *v;
    if (auto v = options.Strict("gacha_popup_exposure")) G::gacha_popup_exposure = *v;

    // Event-sale images.
    ServerOptionStep(GameHooks::ServerOptionStep::SaleImages, options);

    // Popup order and level-end lists.
    if (auto list = options.List("popup_order_num", '_')) G::listGameStartUpPopupIDs = std::move(*list);
    // The popup lists are split at underscores, while the starter-pack list above is split at
    // commas.
    if (auto list = options.List("end_popup_order_num", '_')) G::listLevelEndPopupIDs = std::move(*list);

    // Champion league, share prompts, the start-booster offer, goal hints, daily mission.
    if (auto v = options.Strict("champ_league_check_lv_gap")) G::champLeagueLevelGap = *v;
    if (auto v = options.Strict("champ_league_start_level")) G::champ_league_start_level = *v;
    if (auto v = options.Strict("champ_league_use_level")) G::champ_league_use_level = *v;
    // The hook gets the same options object, so code outside this class can read its own options
    // at this point.
    ServerOptionStep(GameHooks::ServerOptionStep::ShareAndStartBooster, options);
    if (auto v = options.Strict("goalhint_wait_time")) G::GOALHINT_WAIT_TIME = *v;
    if (auto v = options.Strict("goalhint_move_cnt")) G::GOALHINT_MOVE_COUNT = *v;
    if (auto v = options.Strict("goalhint_tile_cnt")) G::GOALHINT_TILE_COUNT = *v;
    if (auto v = options.Strict("goalhint_others_cnt")) G::GOALHINT_OTHERS_COUNT = *v;
    ServerOptionStep(GameHooks::ServerOptionStep::LevelSkipOffer, options);
    if (auto on = options.Flag1("stm_use_localpush")) G::stm_use_localpush = *on;

    // Gacha, studio cross-promotion, the out-of-moves ad and special blocks.
    if (auto v = options.Lenient("coin_gacha_free_available", 5)) G::coin_gacha_free_available = *v;
    if (auto v = options.Lenient("coin_gacha_price", 59)) G::coin_gacha_price = *v;
    if (auto v = options.Lenient("from_free_to_coin_rate", 50)) G::from_free_to_coin_rate = *v;
    if (auto v = options.Lenient("from_free_to_coin_price", 30)) G::from_free_to_coin_price = *v;
    ServerOptionStep(GameHooks::ServerOptionStep::StudioCrossPromotion, options);
    if (auto v = options.Lenient("outofmoveAD_reg_since_ago", 100)) G::outofmoveAD_reg_since_ago = *v;
    if (auto v = options.Lenient("outofmoveAD_view_per_level", 2)) G::outofmoveAD_view_per_level = *v;
    // A switch that was not sent keeps its current value, so a missing option does not turn a
    // special block off.
    if (auto v = options.Strict("can_make_rocket")) G::can_make_rocket = *v;
    if (auto v = options.Strict("can_make_tnt")) G::can_make_tnt = *v;
    if (auto v = options.Strict("can_make_ufo")) G::can_make_ufo = *v;
}

void GameDataManager::InitADInfo(const std::vector<ADList_Json>& paramADList) {
    using Type = GameConstant::ADType;
    // The info member is a reference, so Init and Print work on the global object and not on a
    // copy.
    struct Rule {
        Type type;
        InterstitialInfo& info;
        std::string_view label;
    };
    for (const Rule& rule : {Rule{Type::I_PLAY_2, GameGlobalData::interstitialInfoPlay, "[PL_AD] PLAY INFO"},
                             Rule{Type::I_QUIT, GameGlobalData::interstitialInfoQuit, "[PL_AD] QUIT INFO"},
                             Rule{Type::I_CONTINUE_SUCCESS, GameGlobalData::interstitialInfoContinueSuccess,
                                  "[PL_AD] SUCCESS INFO"},
                             Rule{Type::I_CONTINUE_FAIL, GameGlobalData::interstitialInfoContinueFail,
                                  "[PL_AD] FAIL INFO"}}) {
        const std::vector<ADList_Json> rows = RowsOfType(paramADList, rule.type);
        // An interstitial needs exactly two rows; with another number its earlier settings stay in
        // force and nothing is logged.
        if (rows.size() != 2) continue;
        rule.info.Init(rows);
        engine::Debug::Log(rule.label);
        rule.info.Print();
    }

    // The first row of the pair gives both the unlock level and the unlimited flag; the second
    // only has to be there.
    if (const std::vector<ADList_Json> rows = RowsOfType(paramADList, Type::R_BOOSTER); rows.size() == 2) {
        GameGlobalData::ad_failBoost_unlockLevel = rows[0].unlock_level;
        GameGlobalData::ad_failBoost_unlimit = rows[0].play_count == 1;
    }
    // Being a compile-time constant, it can be used in the lambda below without a capture.
    constexpr int kCoinAd = static_cast<int>(Type::R_COIN_ADD_1);
    // One row is enough for the coin ad; further rows of the type are ignored, and with none the
    // earlier values stay.
    if (const ADList_Json* row = FirstWhere(paramADList, [](const ADList_Json& r) { return r.ad_type == kCoinAd; })) {
        GameGlobalData::AD_For_Coin_SinceAgo = row->reg_since_ago;
        GameGlobalData::AD_For_Coin_UnlockLV = row->unlock_level;
    }
}
