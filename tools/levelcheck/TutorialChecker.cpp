/*
 * Checks tutorial rows against the boards of the levels they teach, and reads those rows and the
 * English texts from their sources. Check works in two passes: the first ties each row to a level,
 * reads that level's board once and reports bad cells; the second takes each level's steps in
 * order and tests whether the taught tap does what the highlight and the text promise. RowChecker
 * holds the tests for a single row and appends its findings to a list owned by the caller. The
 * second pass relies on the boards and step lists gathered by the first.
 */
#include "tools/levelcheck/TutorialChecker.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "board/LevelDecoder.h"
#include "core/GameDataManager.h"
#include "core/NumberText.h"
#include "core/locale/LanguageTable.h"
#include "engine/Resources.h"
#include "engine/StringFormat.h"
#include "session/IngameTutorialManager.h"

namespace levelcheck {

namespace {

using Cell = IngameTutorialManager::Cell;
using RowsResult = engine::FileResult<std::vector<TutorialInfo_Json>>;

// Rows at these locations form a level's ordered steps. Check also tests the cells of location 2
// rows, but their order and action are not looked at.
bool IsStep(const TutorialInfo_Json& row) { return row.location == 0 || row.location == 4 || row.location == 5; }

// The fixed plain colours b1..b6; a random block ("br", "bcr") is no fixed colour.
bool IsFixedColour(const std::string& code) {
    // The length is tested first, so both indexes exist and longer codes such as "bcr" are ruled
    // out; "bn" fails on its second character.
    return code.size() == 2 && code[0] == 'b' && code[1] >= '1' && code[1] <= '6';
}

// A block that takes a random colour when the level starts ("br", "bcr").
bool IsRandomColour(const std::string& code) { return code == "br" || code == "bcr"; }

// A tile without a block: "bn"; no tile: "0".
bool HasTile(const std::string& code) { return code != "0" && !code.empty(); }
bool HasBlock(const std::string& code) { return HasTile(code) && code != "bn"; }

// The result may hold cells outside the board, for example -1_0 for the cell 0_0, so a caller must
// test OnBoard before reading a code.
std::array<Cell, 4> Sides(const Cell& at) {
    return {Cell{at.first + 1, at.second}, Cell{at.first - 1, at.second}, Cell{at.first, at.second + 1},
            Cell{at.first, at.second - 1}};
}

// What a step text says of the group to pop: "Tap the three red blocks" names 3 and "b1".
struct NamedGroup {
    int count = 0;      // 0: no count named
    std::string colour; // a plain colour code; empty: none named
    std::string word;   // the colour as the text writes it
};

// Splits the text into lower-case words and looks each up whole. "Tap the three red blocks" gives
// count 3, colour "b1" and word "red". A digit is no letter, so "3" leaves the count at 0, and
// "reds" names no colour.
NamedGroup NamedIn(std::string_view text) {
    static const std::map<std::string, int, std::less<>> kCounts = {{"two", 2},   {"three", 3}, {"four", 4},
                                                                    {"five", 5},  {"six", 6},   {"seven", 7},
                                                                    {"eight", 8}, {"nine", 9},  {"ten", 10}};
    static const std::map<std::string, std::string, std::less<>> kColours = {
        {"red", "b1"}, {"orange", "b2"}, {"yellow", "b3"}, {"green", "b4"}, {"blue", "b5"}, {"purple", "b6"}};
    NamedGroup named;
    std::string word;
    const auto take = [&] {
        // The first count and the first colour win; later ones in the same text are ignored.
        if (const auto count = kCounts.find(word); count != kCounts.end() && named.count == 0)
            named.count = count->second;
        if (const auto colour = kColours.find(word); colour != kColours.end() && named.colour.empty()) {
            named.colour = colour->second;
            named.word = word;
        }
        word.clear();
    };
    for (const char c : text) {
        // The casts to unsigned char are needed because isalpha and tolower are undefined for
        // negative values, which bytes of non-ASCII text can have as plain char.
        if (std::isalpha(static_cast<unsigned char>(c)) != 0)
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        else
            take();
    }
    // Takes the last word when the text ends in a letter; otherwise "Tap the blocks in red" would
    // lose its colour.
    take();
    return named;
}

class RowChecker {
public:
    // Keeps references only, so the row, the board and the error list must outlive the checker.
    // The methods can be const and still report, since errors_ refers to the caller's list.
    RowChecker(const TutorialInfo_Json& row, const LevelDecoder::BlockCodes& board, std::vector<std::string>& errors)
        : row_(row), board_(board), errors_(errors) {}

    // A step is named by its order and another row by its location, so a message starts like
    // "level 3 step 2:" or "level 3 row 2:".
    void Fault(const std::string& what) const {
        errors_.push_back(engine::Format("level {0} {1} {2}: {3}", row_.gid, IsStep(row_) ? "step" : "row",
                                         IsStep(row_) ? row_.order : row_.location, what));
    }

    // Indexes the board without a range test, column first. The cell must already have passed
    // OnBoard, as cells returned by Cells and OneCell have.
    const std::string& Code(const Cell& cell) const {
        return board_.codes[static_cast<std::size_t>(cell.first)][static_cast<std::size_t>(cell.second)];
    }

    // The cells of a list field; every part must be a cell with a tile.
    std::vector<Cell> Cells(const std::string& text, const char* field) const {
        std::vector<Cell> cells;
        // An empty field is valid and names no cells; callers that need one report that
        // themselves.
        if (text.empty()) return cells;
        for (std::string_view part : NumberText::Split(text, '^')) {
            const std::optional<Cell> cell = IngameTutorialManager::ParseCell(part);
            if (!cell) {
                Fault(engine::Format("{0} part \"{1}\" is not a cell x_y", field, part));
                continue;
            }
            // A bad part is reported and left out while the rest are still read, so one pass finds
            // the faults of the whole field and the result holds only cells with a tile.
            if (Exists(*cell, field)) cells.push_back(*cell);
        }
        return cells;
    }

    std::optional<Cell> OneCell(const std::string& text, const char* field, bool arrowForm) const {
        if (text.empty()) return std::nullopt;
        std::optional<Cell> cell = IngameTutorialManager::ParseCell(text);
        if (!cell) {
            Fault(engine::Format("{0} \"{1}\" is not a cell x_y", field, text));
            return std::nullopt;
        }
        // In arrow form a first coordinate above 9 means that both numbers carry an extra 10: 13
        // and 14 become the cell 3_4. Only the first is tested, so this form needs real columns to
        // stay at 9 or below. The shift must come before Exists, which would otherwise judge the
        // unshifted cell.
        if (arrowForm && cell->first > 9) cell = Cell{cell->first - 10, cell->second - 10};
        if (!Exists(*cell, field)) return std::nullopt;
        return cell;
    }

    bool Exists(const Cell& cell, const char* field) const {
        // The board test has to come before the tile test, because Code indexes straight into the
        // columns.
        if (!IngameTutorialManager::OnBoard(cell)) {
            Fault(engine::Format("{0} cell {1}_{2} is off the board", field, cell.first, cell.second));
            return false;
        }
        if (!HasTile(Code(cell))) {
            Fault(engine::Format("{0} cell {1}_{2} has no tile on the level's board", field, cell.first, cell.second));
            return false;
        }
        return true;
    }

    // The highlighted cells are one group of one fixed colour, two blocks or more.
    bool OneGroup(const std::vector<Cell>& cells) const {
        if (cells.size() < 2) {
            Fault("an action step highlights fewer than two cells: a tap on a lone block makes no move");
            return false;
        }
        // The loop starts with this same cell, so the reference colour is itself proved to be a
        // fixed one before others are compared with it.
        const std::string& colour = Code(cells.front());
        for (const Cell& cell : cells) {
            const std::string& code = Code(cell);
            if (!IsFixedColour(code)) {
                Fault(engine::Format("highlighted cell {0}_{1} holds \"{2}\", not a block of a fixed colour", cell.first,
                                     cell.second, code));
                return false;
            }
            if (code != colour) {
                Fault(engine::Format("highlighted cells mix colours: {0}_{1} holds \"{2}\", {3}_{4} holds \"{5}\"",
                                     cells.front().first, cells.front().second, colour, cell.first, cell.second, code));
                return false;
            }
        }
        // Connected through side neighbours.
        std::set<Cell> left(cells.begin(), cells.end());
        std::vector<Cell> open{cells.front()};
        left.erase(cells.front());
        while (!open.empty()) {
            const Cell at = open.back();
            open.pop_back();
            for (const Cell& next : Sides(at))
                if (left.erase(next) > 0) open.push_back(next);
        }
        if (left.empty()) return true;
        Fault(engine::Format("highlighted cell {0}_{1} is not joined to the others", left.begin()->first,
                             left.begin()->second));
        return false;
    }

    // A tap pops the tapped block's whole group: every side neighbour of its colour joins it, and a
    // block of random colour beside it may. That group must be the highlighted one the text names.
    void PopsExactly(const std::vector<Cell>& highlighted, const Cell& tapped, const NamedGroup& named) const {
        // Must be a fixed colour, or equal codes would not mean one group. Check sees to that by
        // calling this only after OneGroup has passed and the tapped cell was found among the
        // highlighted ones.
        const std::string& colour = Code(tapped);
        std::set<Cell> group{tapped};
        std::set<Cell> randomBeside;
        std::vector<Cell> open{tapped};
        while (!open.empty()) {
            const Cell at = open.back();
            open.pop_back();
            for (const Cell& next : Sides(at)) {
                if (!IngameTutorialManager::OnBoard(next)) continue;
                const std::string& code = Code(next);
                // insert tells whether the cell is new, so each cell is opened once and the loop
                // ends.
                if (code == colour && group.insert(next).second) open.push_back(next);
                // Random blocks are noted but the fill does not continue through them, as their
                // colour is not known before the level starts. The set reports each once, even
                // when it touches several cells of the group.
                if (IsRandomColour(code)) randomBeside.insert(next);
            }
        }
        for (const Cell& cell : randomBeside)
            Fault(engine::Format("cell {0}_{1} beside the taught group is of a random colour and may join it",
                                 cell.first, cell.second));
        // Comparing sizes is enough when no cell is listed twice: the highlighted cells are
        // joined, share the colour and include the tapped one, so the fill has reached them all. A
        // larger group means neighbours of the same colour were left out of the highlight.
        if (group.size() != highlighted.size())
            Fault(engine::Format("the taught tap pops {0} blocks, not the {1} highlighted", group.size(),
                                 highlighted.size()));
        // A count of 0 or an empty colour means that the text named none, and the comparison is
        // skipped.
        if (named.count != 0 && named.count != static_cast<int>(group.size()))
            Fault(engine::Format("the text names {0} blocks, the taught tap pops {1}", named.count, group.size()));
        if (!named.colour.empty() && named.colour != colour)
            Fault(engine::Format("the text names {0} blocks, the taught group holds \"{1}\"", named.word, colour));
    }

    void Holds(const std::vector<Cell>& group, const Cell& cell, const char* field) const {
        if (std::find(group.begin(), group.end(), cell) == group.end())
            Fault(engine::Format("{0} cell {1}_{2} is not among the highlighted cells", field, cell.first, cell.second));
    }

private:
    const TutorialInfo_Json& row_;
    const LevelDecoder::BlockCodes& board_;
    std::vector<std::string>& errors_;
};

} // namespace

std::string TutorialCheckReport::Text() const {
    std::string text;
    for (const std::string& error : errors) text += "tutorial: " + error + "\n";
    text += engine::Format("tutorial rows: {0} checked, {1} fault(s)\n", rows, errors.size());
    return text;
}

TutorialCheckReport TutorialChecker::Check(const std::vector<TutorialInfo_Json>& rows,
                                           const std::vector<GameInfo_Json>& levels, const Texts& texts) {
    TutorialCheckReport report;
    std::map<int, LevelDecoder::BlockCodes> boards;
    std::map<int, std::vector<const TutorialInfo_Json*>> steps;
    for (const TutorialInfo_Json& row : rows) {
        ++report.rows;
        // The range is tested before the index is used; gid N must sit at index N - 1 and carry
        // that gid itself.
        if (row.gid < 1 || row.gid > static_cast<int>(levels.size()) ||
            levels[static_cast<std::size_t>(row.gid - 1)].gid != row.gid) {
            report.errors.push_back(engine::Format("level {0}: a tutorial row names a level that is not built in",
                                                   row.gid));
            continue;
        }
        // Rows of one level share a single decoded board. A board that failed to read is kept too,
        // so it is not decoded again, but each of its rows reports the error.
        auto board = boards.find(row.gid);
        if (board == boards.end())
            board = boards.emplace(row.gid, LevelDecoder::ReadBlockCodes(levels[static_cast<std::size_t>(row.gid - 1)].block_data))
                        .first;
        if (!board->second.error.empty()) {
            report.errors.push_back(engine::Format("level {0}: its board does not read: {1}", row.gid, board->second.error));
            continue;
        }
        // Stores pointers into the caller's rows, which stay valid because that vector is not
        // changed during the check. Only rows with a readable board get this far, so the second
        // pass finds a board for every gid in steps.
        if (IsStep(row)) steps[row.gid].push_back(&row);
        if (!IsStep(row) && row.location != 2) continue;

        // Every cell the row names, each fault once.
        const RowChecker check(row, board->second, report.errors);
        // The results are dropped; the calls are made for the faults they report. Only
        // finger_position is read in arrow form.
        static_cast<void>(check.Cells(row.coordination, "coordination"));
        static_cast<void>(check.Cells(row.touch_position, "touch_position"));
        static_cast<void>(check.OneCell(row.finger_position, "finger_position", true));
        static_cast<void>(check.OneCell(row.booster_position, "booster_position", false));
    }

    // Per level: the orders 1..N, then the action steps, knowing which one uses the free item.
    for (auto& [gid, list] : steps) {
        // Rows may arrive in any order; the order test and the look back at the previous step both
        // need them sorted.
        std::sort(list.begin(), list.end(),
                  [](const TutorialInfo_Json* a, const TutorialInfo_Json* b) { return a->order < b->order; });
        // Only the first mismatch is reported, since one gap shifts those after it. Orders 1, 2,
        // 2, 4 fail at index 2 and name step 3. The action steps are still checked afterwards.
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i]->order != static_cast<int>(i) + 1) {
                report.errors.push_back(engine::Format(
                    "level {0}: its {1} steps must carry the orders 1..{1}; step {2} is missing or doubled", gid,
                    list.size(), i + 1));
                break;
            }
        const LevelDecoder::BlockCodes& board = boards.at(gid);
        for (std::size_t i = 0; i < list.size(); ++i) {
            const TutorialInfo_Json& row = *list[i];
            if (row.is_action != 1) continue;
            // Two checkers serve the same row: this list swallows the cell faults when the fields
            // are parsed again, while new findings go through the other checker to the report.
            std::vector<std::string> quiet; // cell faults were reported above
            const RowChecker cells(row, board, quiet);
            const RowChecker check(row, board, report.errors);
            const std::vector<Cell> highlighted = cells.Cells(row.coordination, "coordination");
            const std::vector<Cell> allowed = cells.Cells(row.touch_position, "touch_position");
            // Looks at the step before in sorted order: an item_id from 2 to 5 there means that
            // this step spends the item. Its allowed cells then need a block but no colour group,
            // so the group tests are skipped. This is decided before the row's own item_id is
            // looked at.
            const bool itemStep = i > 0 && list[i - 1]->item_id >= 2 && list[i - 1]->item_id <= 5;
            if (itemStep) {
                if (allowed.empty()) check.Fault("the free item's step allows no cell to use it on");
                for (const Cell& cell : allowed)
                    if (!HasBlock(check.Code(cell)))
                        check.Fault(engine::Format("the free item's cell {0}_{1} holds no block", cell.first, cell.second));
                continue;
            }
            if (row.item_id >= 2 && row.item_id <= 5) continue; // passed by the item's button
            if (allowed.empty()) {
                check.Fault("an action step allows no cell: it can never be passed");
                continue;
            }
            const bool group = check.OneGroup(highlighted);
            for (const Cell& cell : allowed) check.Holds(highlighted, cell, "touch_position");
            const auto text = texts.find(row.text_key);
            // A text key that is not found gives an empty NamedGroup, so the count and colour
            // tests are skipped while the group size is still checked.
            const NamedGroup named = text != texts.end() ? NamedIn(text->second) : NamedGroup{};
            // The first allowed cell stands for the taught tap; the others were only tested for
            // being highlighted. If it lies outside the highlight, Holds has already reported it
            // and the pop test would add nothing useful.
            if (group && std::find(highlighted.begin(), highlighted.end(), allowed.front()) != highlighted.end())
                check.PopsExactly(highlighted, allowed.front(), named);
            if (const std::optional<Cell> booster = cells.OneCell(row.booster_position, "booster_position", false))
                check.Holds(highlighted, *booster, "booster_position");
        }
    }
    return report;
}

engine::FileResult<TutorialChecker::Texts> TutorialChecker::ReadBuiltInTexts() {
    constexpr std::string_view kTable = "Locale/en";
    engine::TextResult text = engine::Resources::LoadText(kTable);
    if (!text) return engine::FileResult<Texts>::Fail(text.error());
    const auto rows = LanguageTable::Parse(text.value());
    if (!rows) return engine::FileResult<Texts>::Fail(std::string(kTable) + ": not a language table");
    Texts texts;
    // emplace keeps the first text when a key occurs twice.
    for (const LanguageRow& row : *rows) texts.emplace(row.key, row.text);
    return engine::FileResult<Texts>::Ok(std::move(texts));
}

// Shared by the two readers below, which add the name of their source to a parse error.
RowsResult TutorialChecker::ReadGameDataText(std::string_view text) {
    auto items = GameDataManager::ReadGameInitText(text);
    if (!items) return RowsResult::Fail(items.error());
    return RowsResult::Ok(std::move(items).value().result.tutorialList);
}

RowsResult TutorialChecker::ReadGameData(const std::filesystem::path& file) {
    engine::TextResult text = engine::FileSystem::ReadAllText(file);
    // The path is put before both the read error and the parse error, so either message names the
    // file.
    if (!text) return RowsResult::Fail(file.string() + ": " + text.error());
    RowsResult rows = ReadGameDataText(text.value());
    if (!rows) return RowsResult::Fail(file.string() + ": " + rows.error());
    return rows;
}

RowsResult TutorialChecker::ReadFirstRunData() {
    engine::TextResult text = engine::Resources::LoadText(GameDataManager::kFirstInitAssetName);
    // A load error is passed on as it stands; only a parse error gets the asset name in front.
    if (!text) return RowsResult::Fail(text.error());
    RowsResult rows = ReadGameDataText(text.value());
    if (!rows) return RowsResult::Fail(std::string(GameDataManager::kFirstInitAssetName) + ": " + rows.error());
    return rows;
}

} // namespace levelcheck
