#include "tools/levelcheck/LevelChecker.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string_view>
#include <utility>

#include "board/BoardTemplates.h"
#include "board/DataParsingManager.h"
#include "board/IngameImageManager.h"
#include "board/IngameMapManager.h"
#include "core/GameDataManager.h"
#include "core/Singleton.h"
#include "core/ZipUtil.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/StringFormat.h"
#include "engine/Time.h"

namespace levelcheck {

namespace {

using LevelsResult = engine::FileResult<std::vector<GameInfo_Json>>;

// The decoder's refusal lines: "[MAP] level N not started: <why>".
constexpr std::string_view kRefusalMark = " not started: ";
constexpr std::string_view kUnbuiltClass = "block class not built: ";

constexpr std::string_view kRule =
    "a level refused only because its block class is not built yet is not playable yet: "
    "it does not fail the check, the class lands later";

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (;;) {
        const std::size_t at = text.find(separator);
        pieces.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return pieces;
        text.remove_prefix(at + 1);
    }
}

// Appends `code` once, in order of first appearance.
void AddOnce(std::vector<std::string>& codes, std::string_view code) {
    if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.emplace_back(code);
}

template <class Table>
CodeUsage UsageOf(const Table& table, const std::set<std::string, std::less<>>& used) {
    CodeUsage usage;
    for (const auto& row : table) (used.contains(row.first) ? usage.used : usage.unused).push_back(row.first);
    return usage;
}

void AppendCodes(std::string& text, std::string_view what, const CodeUsage& usage) {
    text += engine::Format("{0} codes used: {1}/{2}\n", what, usage.used.size(), usage.total());
    if (usage.unused.empty()) return;
    text += engine::Format("{0} codes unused:", what);
    for (const std::string& code : usage.unused) text += " " + code;
    text += "\n";
}

// The play scene's board pieces on a scratch engine: templates, sprites and the goal table.
class ScratchBoard {
public:
    ScratchBoard() : engine_(std::make_unique<engine::ManualClock>()) {
        ResetSingletonsForTest();   // none of an outer engine's instances may stand in for ours
        BoardTemplates::Register();
        BoardTemplates::FillSprites(*IngameImageManager::Instance());
        DataParsingManager::Instance()->SetGoalImageDic();
    }
    ~ScratchBoard() { ResetSingletonsForTest(); }
    ScratchBoard(const ScratchBoard&) = delete;
    ScratchBoard& operator=(const ScratchBoard&) = delete;

    IngameMapManager& map() { return *IngameMapManager::Instance(); }
    const auto& goalTable() { return DataParsingManager::Instance()->goalImageDic(); }

private:
    engine::Engine engine_;
};

LevelVerdict Decode(IngameMapManager& map, const GameInfo_Json& record) {
    const std::size_t before = engine::Debug::CapturedLinesSnapshot().size();
    const bool built = map.StartLevel(record);
    const std::vector<engine::LogLine> lines = engine::Debug::CapturedLinesSnapshot();

    LevelVerdict verdict{record.gid, built ? Verdict::Playable : Verdict::Refused, {}, {}};
    for (std::size_t i = std::min(before, lines.size()); i < lines.size(); ++i) {
        const engine::LogLine& line = lines[i];
        if (line.level != engine::LogLevel::Warning && line.level != engine::LogLevel::Error) continue;
        const bool refusal = line.level == engine::LogLevel::Error && line.text.starts_with("[MAP] level ") &&
                             line.text.find(kRefusalMark) != std::string::npos;
        if (!built && refusal && verdict.line.empty())
            verdict.line = line.text;
        else
            verdict.notes.push_back(line.text);
    }
    if (built) return verdict;
    if (verdict.line.empty()) {
        verdict.line = engine::Format("[MAP] level {0} not started (the decoder logged no reason)", record.gid);
        return verdict;
    }

    const std::size_t why = verdict.line.find(kRefusalMark) + kRefusalMark.size();
    if (std::string_view(verdict.line).substr(why).starts_with(kUnbuiltClass)) {
        verdict.verdict = Verdict::NotPlayableYet;
        // A drop rate with an unbuilt class stops the decoder before the cells; the cells'
        // own faults must not hide behind it.
        const IngameMapManager::BlockCodes cells = IngameMapManager::ReadBlockCodes(record.block_data);
        if (!cells.error.empty()) {
            verdict.verdict = Verdict::Refused;
            verdict.line += "; and behind it, block_data: " + cells.error;
        }
    }
    return verdict;
}

} // namespace

int CheckReport::Count(Verdict verdict) const {
    return static_cast<int>(
        std::count_if(levels.begin(), levels.end(), [verdict](const LevelVerdict& v) { return v.verdict == verdict; }));
}

std::string CheckReport::Text() const {
    std::string text;
    for (const std::string& error : listErrors) text += "level list: " + error + "\n";
    for (const LevelVerdict& level : levels)
        for (const std::string& note : level.notes) text += engine::Format("level {0}: note: {1}\n", level.gid, note);
    for (const LevelVerdict& level : levels)
        if (level.verdict == Verdict::Refused) text += engine::Format("level {0}: {1}\n", level.gid, level.line);

    const int notYet = Count(Verdict::NotPlayableYet);
    if (notYet > 0) {
        text += engine::Format("not playable yet ({0}):\n", kRule);
        for (const LevelVerdict& level : levels)
            if (level.verdict == Verdict::NotPlayableYet)
                text += engine::Format("  level {0}: {1}\n", level.gid, level.line);
    }
    text += engine::Format("{0} levels: {1} playable, {2} not playable yet, {3} refused\n", levels.size(),
                           Count(Verdict::Playable), notYet, Count(Verdict::Refused));
    AppendCodes(text, "map", mapCodes);
    AppendCodes(text, "goal", goalCodes);
    return text;
}

CheckReport LevelChecker::Check(const std::vector<GameInfo_Json>& levels) {
    CheckReport report;
    if (levels.empty()) report.listErrors.emplace_back("no levels");
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (levels[i].gid != static_cast<int>(i) + 1)
            report.listErrors.push_back(engine::Format("position {0} holds gid {1}; the game finds level N at position N",
                                                       i + 1, levels[i].gid));

    engine::Debug::CaptureLines(true);
    std::set<std::string, std::less<>> usedMap;
    std::set<std::string, std::less<>> usedGoals;
    {
        ScratchBoard board;
        for (const GameInfo_Json& record : levels) {
            report.levels.push_back(Decode(board.map(), record));
            for (std::string& code : MapCodesOf(record)) usedMap.insert(std::move(code));
            for (std::string& code : GoalCodesOf(record)) usedGoals.insert(std::move(code));
        }
        report.goalCodes = UsageOf(board.goalTable(), usedGoals);
    }
    report.mapCodes = UsageOf(IngameMapManager::CodeTable(), usedMap);
    return report;
}

LevelsResult LevelChecker::ReadPackedAsset(const std::filesystem::path& file) {
    engine::BytesResult bytes = engine::FileSystem::ReadAllBytes(file);
    if (!bytes) return LevelsResult::Fail(file.string() + ": " + bytes.error());
    const std::size_t cap = ZipUtil::MaxDecompressedBytes(ZipUtil::Content::LevelData);
    const engine::BytesResult text = ZipUtil::DecompressBytes(bytes.value(), cap);
    if (!text) return LevelsResult::Fail(file.string() + ": " + text.error());
    const std::string_view json(reinterpret_cast<const char*>(text.value().data()), text.value().size());
    engine::JsonResult<GameLevelDataContainer> container =
        GameLevelDataContainer::FromArrayText(json, engine::JsonBudget::ForBytes(cap));
    if (!container) return LevelsResult::Fail(file.string() + ": " + container.error());
    return LevelsResult::Ok(std::move(container).value().gameRankList);
}

LevelsResult LevelChecker::ReadBuiltInAsset() {
    const std::optional<std::filesystem::path> file = engine::Resources::Find(GameDataManager::kLevelAssetName);
    if (!file)
        return LevelsResult::Fail(engine::Format("resource not found: {0} (build the game first: the build packs it)",
                                                 GameDataManager::kLevelAssetName));
    return ReadPackedAsset(*file);
}

std::vector<std::string> LevelChecker::MapCodesOf(const GameInfo_Json& record) {
    const auto& table = IngameMapManager::CodeTable();
    std::vector<std::string> codes;
    const auto add = [&](std::string_view code) {
        if (table.find(std::string(code)) != table.end()) AddOnce(codes, code);
    };

    // The cells as the decoder lays them, 2x2 quarters written in; a board that does not
    // read whole still counts what its cells name.
    const IngameMapManager::BlockCodes cells = IngameMapManager::ReadBlockCodes(record.block_data);
    if (cells.error.empty()) {
        for (const auto& column : cells.codes)
            for (const std::string& code : column) add(code);
    } else {
        for (std::string_view code : Split(record.block_data, '/')) add(code);
    }
    for (std::string_view item : Split(record.block_cover_data, '/'))
        if (const auto parts = Split(item, '_'); parts.size() >= 3) add(parts[2]);
    for (std::string_view column : Split(record.drop_rate, '|'))
        for (std::string_view entry : Split(column, '/')) add(Split(entry, '_').front());
    for (std::string_view column : Split(record.drop_block_data, '_'))
        for (std::string_view code : Split(column, '/')) add(code);
    return codes;
}

std::vector<std::string> LevelChecker::GoalCodesOf(const GameInfo_Json& record) {
    std::vector<std::string> codes;
    for (std::string_view item : Split(record.goal_data, '/'))
        if (const auto parts = Split(item, '_'); parts.size() >= 2 && !parts[0].empty()) AddOnce(codes, parts[0]);
    return codes;
}

} // namespace levelcheck
