/*
 * Runs level records through the board's decoder, sorts each into playable, not playable yet or
 * refused, and counts which map and goal codes the records name. Check first lists the built block
 * classes, then switches on line capture in engine::Debug, because Decode learns why a level was
 * refused from the log lines that appear during its own call. That captured log is shared state,
 * so the levels are decoded one after another. The two Read functions supply the record list from
 * a packed file or from the game's resources, and CheckReport turns the results into the printed
 * text.
 */
#include "tools/levelcheck/LevelChecker.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string_view>
#include <utility>

#include "board/BoardTemplates.h"
#include "board/DataParsingManager.h"
#include "board/LevelDecoder.h"
#include "core/GameDataManager.h"
#include "core/NumberText.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/StringFormat.h"
#include "engine/Templates.h"
#include "engine/Time.h"

namespace levelcheck {

namespace {

using LevelsResult = engine::FileResult<std::vector<GameInfo_Json>>;

// The decoder's refusal lines: "[MAP] level N not started: <why>".
constexpr std::string_view kRefusalMark = " not started: ";
// Looked for right after kRefusalMark. Both strings must match the decoder's wording to the
// letter, spaces included; if either drifts, levels that are only waiting for a class are reported
// as Refused.
constexpr std::string_view kUnbuiltClass = "block class not built: ";

constexpr std::string_view kRule =
    "a level refused only because its block class is not built yet is not playable yet: "
    "it does not fail the check, the class lands later";

// Appends `code` once, in order of first appearance.
void AddOnce(std::vector<std::string>& codes, std::string_view code) {
    if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.emplace_back(code);
}

// Walks the table, not the used set, so both lists keep the table's order and a used code the
// table lacks lands in neither. With table a, b, c and used codes c, x, the result is used c,
// unused a and b, total 3.
CodeUsage UsageOf(const std::vector<std::string>& table, const std::set<std::string, std::less<>>& used) {
    CodeUsage usage;
    for (const std::string& code : table) (used.contains(code) ? usage.used : usage.unused).push_back(code);
    return usage;
}

// With 3 used and 2 unused codes the first line ends in "3/5", and a second line names the two
// unused ones; that line is left out when none remain.
void AppendCodes(std::string& text, std::string_view what, const CodeUsage& usage) {
    text += engine::Format("{0} codes used: {1}/{2}\n", what, usage.used.size(), usage.total());
    if (usage.unused.empty()) return;
    text += engine::Format("{0} codes unused:", what);
    for (const std::string& code : usage.unused) text += " " + code;
    text += "\n";
}

// The pool objects whose block class has a board template. The templates are the one thing
// the check asks an engine for: a scratch one, for as long as it takes to list them.
std::set<std::string, std::less<>> BuiltClasses() {
    // Declared first so that the engine is alive while the templates are registered and queried.
    // The names are copied into the set, so the result outlives the engine, which ends with this
    // function.
    const engine::Engine scratch(std::make_unique<engine::ManualClock>());
    BoardTemplates::Register();
    std::set<std::string, std::less<>> built;
    for (const auto& [code, entry] : LevelDecoder::CodeTable())
        if (engine::Templates::Has(entry.name)) built.insert(entry.name);
    return built;
}

LevelVerdict Decode(const GameInfo_Json& record, const LevelDecoder::ClassCheck& isBuilt) {
    // The capture is not cleared between levels, so the line count before the call marks where
    // this level's lines begin. With 12 lines before and 15 after, indexes 12 to 14 belong to this
    // record.
    const std::size_t before = engine::Debug::CapturedLinesSnapshot().size();
    const bool built = LevelDecoder::Decode(record, isBuilt).plan.has_value();
    const std::vector<engine::LogLine> lines = engine::Debug::CapturedLinesSnapshot();

    LevelVerdict verdict{record.gid, built ? Verdict::Playable : Verdict::Refused, {}, {}};
    for (std::size_t i = std::min(before, lines.size()); i < lines.size(); ++i) {
        const engine::LogLine& line = lines[i];
        if (line.level != engine::LogLevel::Warning && line.level != engine::LogLevel::Error) continue;
        const bool refusal = line.level == engine::LogLevel::Error && line.text.starts_with("[MAP] level ") &&
                             line.text.find(kRefusalMark) != std::string::npos;
        // The first refusal line becomes the verdict's line; later refusals and other warnings or
        // errors become notes. For a level that was built everything goes to the notes, which
        // keeps its line empty.
        if (!built && refusal && verdict.line.empty())
            verdict.line = line.text;
        else
            verdict.notes.push_back(line.text);
    }
    if (built) return verdict;
    // Without a matching log line the level stays Refused and gets a made-up line, so the report
    // can still name it. Returning here also means the search for kRefusalMark below always finds
    // it.
    if (verdict.line.empty()) {
        verdict.line = engine::Format("[MAP] level {0} not started (the decoder logged no reason)", record.gid);
        return verdict;
    }

    const std::size_t why = verdict.line.find(kRefusalMark) + kRefusalMark.size();
    if (std::string_view(verdict.line).substr(why).starts_with(kUnbuiltClass)) {
        verdict.verdict = Verdict::NotPlayableYet;
        // A drop rate with an unbuilt class stops the decoder before the cells; the cells'
        // own faults must not hide behind it.
        const LevelDecoder::BlockCodes cells = LevelDecoder::ReadBlockCodes(record.block_data);
        // A cell error turns the verdict back to Refused, which makes ok() false, and the line
        // then carries both reasons.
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

// Notes come first and are printed for a level of any verdict, so a playable level can appear here
// too. Refusals follow, then the levels waiting for a class, and the totals and code usage close
// the report.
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
    // An empty list is a fault in itself; otherwise a run that decoded nothing would pass ok().
    if (levels.empty()) report.listErrors.emplace_back("no levels");
    // Index i must hold gid i + 1. Gids 1, 3, 2 give two faults, for positions 2 and 3. The levels
    // are still decoded afterwards, so one run shows list faults and level faults together.
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (levels[i].gid != static_cast<int>(i) + 1)
            report.listErrors.push_back(engine::Format("position {0} holds gid {1}; the game finds level N at position N",
                                                       i + 1, levels[i].gid));

    const std::set<std::string, std::less<>> builtClasses = BuiltClasses();
    const LevelDecoder::ClassCheck isBuilt = [&builtClasses](const std::string& objectName) {
        return builtClasses.contains(objectName);
    };

    // Capture must be on before the first Decode; without the captured lines a refusal has no
    // reason, and a missing class could not be told from a real fault.
    engine::Debug::CaptureLines(true);
    std::set<std::string, std::less<>> usedMap;
    std::set<std::string, std::less<>> usedGoals;
    for (const GameInfo_Json& record : levels) {
        report.levels.push_back(Decode(record, isBuilt));
        // Codes are collected whatever the verdict, so a refused level's codes count as used too.
        for (std::string& code : MapCodesOf(record)) usedMap.insert(std::move(code));
        for (std::string& code : GoalCodesOf(record)) usedGoals.insert(std::move(code));
    }
    report.goalCodes = UsageOf(DataParsingManager::GoalCodes(), usedGoals);
    std::vector<std::string> mapCodes;
    for (const auto& row : LevelDecoder::CodeTable()) mapCodes.push_back(row.first);
    report.mapCodes = UsageOf(mapCodes, usedMap);
    return report;
}

LevelsResult LevelChecker::ReadPackedAsset(const std::filesystem::path& file) {
    engine::BytesResult bytes = engine::FileSystem::ReadAllBytes(file);
    // The path goes in front of read and parse errors alike, so the message tells which file
    // failed.
    if (!bytes) return LevelsResult::Fail(file.string() + ": " + bytes.error());
    engine::FileResult<GameLevelDataContainer> levels = GameDataManager::ReadLevelAsset(bytes.value());
    if (!levels) return LevelsResult::Fail(file.string() + ": " + levels.error());
    return LevelsResult::Ok(std::move(levels).value().gameRankList);
}

LevelsResult LevelChecker::ReadBuiltInAsset() {
    // Tested before loading so that a missing asset gets the hint to build the game first, while
    // other load errors keep their own text.
    if (!engine::Resources::Exists(GameDataManager::kLevelAssetName))
        return LevelsResult::Fail(engine::Format("resource not found: {0} (build the game first: the build packs it)",
                                                 GameDataManager::kLevelAssetName));
    engine::FileResult<GameLevelDataContainer> levels = GameDataManager::LoadBuiltInLevels();
    if (!levels) return LevelsResult::Fail(std::string(GameDataManager::kLevelAssetName) + ": " + levels.error());
    return LevelsResult::Ok(std::move(levels).value().gameRankList);
}

std::vector<std::string> LevelChecker::MapCodesOf(const GameInfo_Json& record) {
    const auto& table = LevelDecoder::CodeTable();
    std::vector<std::string> codes;
    // Filters through the decoder's table, so empty parts and unknown codes drop out here and the
    // loops below need no checks of their own.
    const auto add = [&](std::string_view code) {
        if (table.find(std::string(code)) != table.end()) AddOnce(codes, code);
    };

    // The cells as the decoder lays them, 2x2 quarters written in; a board that does not
    // read whole still counts what its cells name.
    const LevelDecoder::BlockCodes cells = LevelDecoder::ReadBlockCodes(record.block_data);
    if (cells.error.empty()) {
        for (const auto& column : cells.codes)
            for (const std::string& code : column) add(code);
    } else {
        for (std::string_view code : NumberText::Split(record.block_data, '/')) add(code);
    }
    // A cover item carries its code in the third '_' field: "2_5_k" offers k. Items with fewer
    // fields are passed over.
    for (std::string_view item : NumberText::Split(record.block_cover_data, '/'))
        if (const auto parts = NumberText::Split(item, '_'); parts.size() >= 3) add(parts[2]);
    // Columns are split by '|', entries by '/', and the code is what stands before the first '_':
    // "b1_30/b2_70|b3_100" offers b1, b2 and b3.
    for (std::string_view column : NumberText::Split(record.drop_rate, '|'))
        for (std::string_view entry : NumberText::Split(column, '/')) add(NumberText::Split(entry, '_').front());
    // Here '_' separates the columns and '/' the codes, so "b1/b2_b3" offers b1, b2 and b3.
    for (std::string_view column : NumberText::Split(record.drop_block_data, '_'))
        for (std::string_view code : NumberText::Split(column, '/')) add(code);
    return codes;
}

// A goal item counts when it has a non-empty code and at least one more '_' field, so "b1_20"
// gives b1 and a bare "b1" gives nothing. The goal table is not consulted here; UsageOf leaves out
// codes that are not in it.
std::vector<std::string> LevelChecker::GoalCodesOf(const GameInfo_Json& record) {
    std::vector<std::string> codes;
    for (std::string_view item : NumberText::Split(record.goal_data, '/'))
        if (const auto parts = NumberText::Split(item, '_'); parts.size() >= 2 && !parts[0].empty()) AddOnce(codes, parts[0]);
    return codes;
}

} // namespace levelcheck
