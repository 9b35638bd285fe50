/*
 * Reads the designers' stage texts into level records and collects faults with their file and line
 * instead of stopping at the first. StageReader walks one text line by line, gathers a level in a
 * Draft, and at the next 'level' line or the end of the text checks the draft as a whole and
 * encodes it into the game's string fields. ReadStages then sorts the stages and checks the
 * numbering across files, and ReadFiles puts the disk access in front. They share one fault list,
 * and some steps compare its length before and after to learn whether a check failed.
 */
#include "tools/levelpack/LevelSource.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <utility>

#include "board/DataParsingManager.h"
#include "board/IngameImageManager.h"
#include "core/NumberText.h"
#include "engine/Engine.h"
#include "engine/FileSystem.h"
#include "engine/GameObject.h"
#include "engine/StringFormat.h"

namespace levelpack {
namespace {

constexpr int N = LevelSourceReader::kBoardSize;
// A limit for the goals line only; the encoded goal list itself has no fixed length.
constexpr std::size_t kGoalSlots = 4;

// ---- the board's map codes -----------------------------------------------------------------

enum class CodeKind {
    Block,   // one cell, may also drop in
    Anchor,   // left-bottom quarter of a 2 x 2 block
    Companion,   // the other three quarters, written by the board's decoder
    Cover,   // only in the covers grid
};

using CodeTable = std::map<std::string, CodeKind, std::less<>>;

// The 85 codes of the board's code table. "0" and "bn" are cell codes outside it.
const CodeTable& MapCodes() {
    // Built once on first use and then shared. The sum is 14 listed here, 18 coloured (3 for each
    // of 6 colours), 4 "opc", 35 "oc" (5 layers, each plain and in 6 colours), 12 for the 2 x 2
    // blocks and 2 covers, which makes 85.
    static const CodeTable table = [] {
        CodeTable codes;
        const auto add = [&codes](std::string code, CodeKind kind) { codes.emplace(std::move(code), kind); };
        for (const char* code :
             {"br", "rand", "bcr", "bd1", "ot", "os", "ojl", "srh", "srv", "srr", "st", "sur", "odp", "opu"})
            add(code, CodeKind::Block);
        for (int c = 1; c <= 6; ++c) {
            add("b" + std::to_string(c), CodeKind::Block);
            add("ojb" + std::to_string(c), CodeKind::Block);
            add("su" + std::to_string(c), CodeKind::Block);
        }
        for (int layers = 1; layers <= 4; ++layers) add("opc" + std::to_string(layers), CodeKind::Block);
        for (int layers = 1; layers <= 5; ++layers) {
            add("oc" + std::to_string(layers), CodeKind::Block);
            for (int c = 1; c <= 6; ++c) add("oc" + std::to_string(layers) + "b" + std::to_string(c), CodeKind::Block);
        }
        // One anchor gives four codes: "bd2" adds "bd2lt", "bd2rb" and "bd2rt". TwoByTwos builds
        // the same names from the same suffixes, so a change here has to be made there too.
        for (const char* anchor : {"bd2", "oca", "opu2"}) {
            add(anchor, CodeKind::Anchor);
            for (const char* quarter : {"lt", "rb", "rt"}) add(std::string(anchor) + quarter, CodeKind::Companion);
        }
        add("obu", CodeKind::Cover);
        add("oic", CodeKind::Cover);
        return codes;
    }();
    return table;
}

// Empty for "0", "bn" and "+" as well as for unknown text, so callers that accept those three test
// for them separately.
std::optional<CodeKind> KindOf(std::string_view code) {
    const auto found = MapCodes().find(code);
    if (found == MapCodes().end()) return std::nullopt;
    return found->second;
}

constexpr std::string_view kNoTile = "0";
constexpr std::string_view kEmptyTile = "bn";
constexpr std::string_view kQuarter = "+";   // a 2 x 2 block's other quarters in the source

// The designer's short names: one letter per colour, then the covers.
std::string_view Alias(std::string_view token) {
    static const std::map<std::string_view, std::string_view> aliases = {
        {"R", "b1"}, {"O", "b2"}, {"Y", "b3"}, {"G", "b4"}, {"B", "b5"}, {"P", "b6"},
        {"?", "br"}, {"-", kNoTile}, {".", kEmptyTile}, {"bub", "obu"}, {"ice", "oic"},
    };
    // A token without a short name comes back unchanged, so full map codes can be written too and
    // unknown words reach the caller's own check. The result views either a literal or the
    // caller's text and must not outlive the latter.
    const auto found = aliases.find(token);
    return found == aliases.end() ? token : found->second;
}

// Just "b1" to "b6": the codes "br" and "rand" do not count as a plain colour.
bool IsColour(std::string_view code) { return code.size() == 2 && code[0] == 'b' && code[1] >= '1' && code[1] <= '6'; }

// Codes that can enter the board from above: drop rates and scripted drops.
bool CanDrop(std::string_view code) { return KindOf(code) == CodeKind::Block; }

// ---- text ----------------------------------------------------------------------------------

std::vector<std::string_view> Words(std::string_view line) {
    // A '#' starts a comment anywhere, even inside a word. With no '#' the find gives npos and
    // substr keeps the whole line.
    line = line.substr(0, line.find('#'));
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        // '\r' counts as a blank, so files with Windows line ends give the same words.
        const std::size_t start = line.find_first_not_of(" \t\r", at);
        if (start == std::string_view::npos) break;
        // The last word has no blank after it; min turns that npos into the end of the line.
        const std::size_t end = std::min(line.find_first_of(" \t\r", start), line.size());
        words.push_back(line.substr(start, end - start));
        at = end;
    }
    return words;
}

std::optional<int> Number(std::string_view text) {
    // Callers rely on a value of 0 or more and add their own lower limit, such as 1 for a gid.
    const std::optional<int> value = NumberText::ParseInt(text, NumberText::kDigitsOnly);
    if (!value || *value < 0) return std::nullopt;
    return value;
}

std::string Quoted(std::string_view text) { return "'" + engine::FileSystem::PrintableName(text) + "'"; }

std::string Cell(int x, int y) { return engine::Format("({0},{1})", x, y); }

// "code:weight" or "code"; the weight is `fallback` when left out.
struct Entry {
    std::string code;
    // A weight in drop rates, a count in goals.
    int amount = 0;
};

// ---- one level -----------------------------------------------------------------------------

// One value per board cell, (x, y) with y = 0 the bottom row.
template <class T>
class Grid {
public:
    T& operator()(int x, int y) { return cells_[Index(x, y)]; }
    const T& operator()(int x, int y) const { return cells_[Index(x, y)]; }
    auto begin() const { return cells_.begin(); }
    auto end() const { return cells_.end(); }
    void Fill(const T& value) { cells_.fill(value); }

private:
    // Column-major, the order in which Encode writes the board: with N = 9 cell (2,3) is item 2 *
    // 9 + 3 = 21. There is no range check, so callers keep x and y within 0..N-1.
    static std::size_t Index(int x, int y) { return static_cast<std::size_t>(x * N + y); }
    std::array<T, N * N> cells_{};
};

// One value per column or per row.
template <class T>
T& At(std::array<T, N>& values, int i) { return values[static_cast<std::size_t>(i)]; }
template <class T>
const T& At(const std::array<T, N>& values, int i) { return values[static_cast<std::size_t>(i)]; }

// What has been read of one level so far. Line numbers start at 1, so 0 in a ...Line field means
// that no such line was seen. The fields for moves, crystal, mode, stars and goals are set before
// the values are checked, so a faulty line counts as given and is not also reported as missing.
struct Draft {
    int line = 0;
    int gid = 0;
    std::optional<int> moves, crystal, mode;
    int movesLine = 0, crystalLine = 0, modeLine = 0;
    std::optional<std::array<int, 3>> stars;
    int starsLine = 0;
    std::vector<Entry> goals;
    int goalsLine = 0;
    // Empty means no drop line named the column; a stored list holds at least one plain colour.
    std::array<std::optional<std::vector<Entry>>, N> rates;
    std::array<int, N> ratesLine{};
    // Set once any drop line of the level had a fault. Tiles and GoalsReachable then hold back
    // errors that would merely follow from it.
    bool dropLineFailed = false;
    std::array<std::vector<std::string>, N> queues;
    std::array<int, N> queueLine{};

    Grid<std::string> board;   // map codes, kQuarter kept until the 2 x 2 pass
    Grid<std::string> written;   // the board as the designer wrote it, for messages
    Grid<std::string> covers;   // "" for none
    std::array<int, N> boardRowLine{}, coverRowLine{};   // by y
    bool hasBoard = false, hasCovers = false;

    // Cells start as holes, so a row or cell that is refused leaves "0" behind instead of an empty
    // code.
    Draft() { board.Fill(std::string(kNoTile)); }
};

// Reads one stage text. The reader is used once: Read moves the stage out at the end, and the line
// handlers keep their place in the members between calls.
class StageReader {
public:
    // The goal codes and the fault list are held by reference, so both must outlive the reader;
    // the file name is copied.
    StageReader(std::string_view file, const GoalCodes& goalCodes, std::vector<SourceError>& errors)
        : file_(file), goalCodes_(goalCodes), errors_(errors) {}

    StageSource Read(std::string_view text) {
        stage_.file = file_;
        int lineNumber = 0;
        std::size_t at = 0;
        while (at <= text.size()) {
            const std::size_t end = std::min(text.find('\n', at), text.size());
            ++lineNumber;
            Line(lineNumber, Words(text.substr(at, end - at)));
            at = end + 1;
        }
        // The end of the text closes an open grid first and the level after it, as the level
        // checks look at the finished grids.
        EndGrid(lineNumber);
        FinishLevel();
        // Line sets the flag at its first keyword, so this is reached with the flag unset only
        // when the text holds nothing but blanks and comments.
        if (!sawStage_) Error(1, "the file must begin with 'stage <number>'");
        return std::move(stage_);
    }

private:
    enum class GridKind { None, Board, Covers };

    void Error(int line, std::string message) { errors_.push_back({file_, line, std::move(message)}); }

    void Line(int line, const std::vector<std::string_view>& words) {
        // Blank and comment lines are skipped before the grid test, so they may stand between the
        // rows of a grid without counting as rows.
        if (words.empty()) return;
        if (grid_ != GridKind::None) {
            // Inside a grid a line is a row unless its first word is a keyword, so a new cell code
            // must never be spelled like one. A keyword cuts the grid short and is then handled as
            // usual. After the ninth row the grid is closed already, and a tenth row ends up as an
            // unknown line.
            if (!IsKeyword(words[0])) {
                GridRow(line, words);
                return;
            }
            EndGrid(line);
        }
        const std::string_view keyword = words[0];
        const std::vector<std::string_view> args(words.begin() + 1, words.end());
        if (keyword == "stage") return Stage(line, args);
        if (!sawStage_) {
            // Said once; the levels are still read so their own errors show too.
            Error(line, "the file must begin with 'stage <number>'");
            sawStage_ = true;
        }
        if (keyword == "level") return Level(line, args);
        // The handlers below use draft_ without testing it; this line is what guarantees that a
        // level is open.
        if (!draft_) return Error(line, Quoted(keyword) + " outside a level: begin one with 'level <gid>'");
        if (keyword == "moves") return Count(line, args, "moves", draft_->moves, draft_->movesLine, 1);
        if (keyword == "crystal") return Count(line, args, "crystal", draft_->crystal, draft_->crystalLine, 0);
        if (keyword == "mode") return Count(line, args, "mode", draft_->mode, draft_->modeLine, 0);
        if (keyword == "stars") return Stars(line, args);
        if (keyword == "goals") return Goals(line, args);
        if (keyword == "drop") return Drop(line, args);
        if (keyword == "queue") return Queue(line, args);
        if (keyword == "board" || keyword == "covers") return BeginGrid(line, keyword, args);
        Error(line, "unknown line " + Quoted(keyword) + " (see levels/README.md)");
    }

    // Must list the same words that Line handles. A keyword left out here would be taken for a
    // grid row when it follows a short grid.
    static bool IsKeyword(std::string_view word) {
        for (std::string_view keyword :
             {"stage", "level", "moves", "crystal", "mode", "stars", "goals", "drop", "queue", "board", "covers"})
            if (word == keyword) return true;
        return false;
    }

    void Stage(int line, const std::vector<std::string_view>& args) {
        if (sawStage_) return Error(line, "a file holds one stage; 'stage' again");
        sawStage_ = true;
        stage_.line = line;
        const std::optional<int> number = args.size() == 1 ? Number(args[0]) : std::nullopt;
        // On a fault stage_.stage keeps its start value, and ReadStages leaves out a stage
        // numbered 0.
        if (!number || *number < 1) return Error(line, "write the stage as 'stage <number>', from 1");
        stage_.stage = *number;
    }

    void Level(int line, const std::vector<std::string_view>& args) {
        // A new level closes the one before it, so this must run before draft_ is replaced.
        FinishLevel();
        draft_.emplace();
        draft_->line = line;
        const std::optional<int> gid = args.size() == 1 ? Number(args[0]) : std::nullopt;
        if (!gid || *gid < 1) Error(line, "write the level as 'level <gid>', from 1");
        // A bad gid does not end the level: it goes on as gid 0, so its other lines are still
        // checked, and ReadStages does not report a 0 a second time.
        draft_->gid = gid.value_or(0);
    }

    // Shared by moves, crystal and mode. `field` and `fieldLine` are the draft's own members for
    // that keyword, and `least` is the smallest value accepted.
    void Count(int line, const std::vector<std::string_view>& args, std::string_view what, std::optional<int>& field,
               int& fieldLine, int least) {
        if (fieldLine != 0) return Error(line, std::string(what) + " given twice");
        fieldLine = line;
        const std::optional<int> value = args.size() == 1 ? Number(args[0]) : std::nullopt;
        if (!value || *value < least)
            return Error(line, engine::Format("write '{0} <number>' with a number from {1}", what, least));
        field = *value;
    }

    void Stars(int line, const std::vector<std::string_view>& args) {
        if (draft_->starsLine != 0) return Error(line, "stars given twice");
        draft_->starsLine = line;
        std::array<int, 3> points{};
        for (std::size_t i = 0; i < points.size(); ++i) {
            // A wrong number of words fails in the first round, so args[i] is read only when there
            // are exactly three.
            const std::optional<int> value = args.size() == 3 ? Number(args[i]) : std::nullopt;
            if (!value) return Error(line, "write 'stars <first> <second> <third>', three scores");
            points[i] = *value;
        }
        if (!(0 < points[0] && points[0] < points[1] && points[1] < points[2]))
            return Error(line, "star scores must rise: 0 < first < second < third");
        draft_->stars = points;
    }

    // "code:amount" or, when `fallback` is set, a bare code.
    std::optional<Entry> ReadEntry(int line, std::string_view word, std::optional<int> fallback, int least) {
        const std::size_t colon = word.find(':');
        // With no colon, substr takes the whole word. "R:20" gives b1 with 20; a bare "R" gives b1
        // with the fallback 1 on a drop line, but on a goals line, which has no fallback, it is
        // refused. The code itself is not checked here; that is left to the caller.
        Entry entry{std::string(Alias(word.substr(0, colon))), fallback.value_or(0)};
        if (colon == std::string_view::npos && !fallback) {
            Error(line, Quoted(word) + " needs a count: write it as code:count");
            return std::nullopt;
        }
        if (colon != std::string_view::npos) {
            const std::optional<int> amount = Number(word.substr(colon + 1));
            if (!amount || *amount < least) {
                Error(line,
                      engine::Format("{0}: the number after ':' must be a whole number from {1}", Quoted(word), least));
                return std::nullopt;
            }
            entry.amount = *amount;
        }
        return entry;
    }

    void Goals(int line, const std::vector<std::string_view>& args) {
        if (draft_->goalsLine != 0) return Error(line, "goals given twice");
        draft_->goalsLine = line;
        if (args.empty()) return Error(line, "a level needs at least one goal");
        for (std::string_view word : args) {
            std::optional<Entry> goal = ReadEntry(line, word, std::nullopt, 1);
            // Each faulty goal is reported and passed over, so one reading shows all the faults of
            // the line.
            if (!goal) continue;
            if (!goalCodes_.contains(goal->code)) {
                Error(line, "unknown goal " + Quoted(goal->code) + ": not in the game's goal-code table");
                continue;
            }
            if (goal->amount > 32767) {
                Error(line, "goal " + goal->code + ": counts go up to 32767");
                continue;
            }
            const auto same = [&](const Entry& e) { return e.code == goal->code; };
            // Compared after Alias, so "R:10 b1:5" counts as the same goal twice.
            if (std::any_of(draft_->goals.begin(), draft_->goals.end(), same)) {
                Error(line, "goal " + goal->code + " twice: give it once with the whole count");
                continue;
            }
            draft_->goals.push_back(std::move(*goal));
        }
        if (draft_->goals.size() > kGoalSlots)
            Error(line,
                  engine::Format("{0} goals; the level screen has {1} goal slots", draft_->goals.size(), kGoalSlots));
    }

    // "all", "4", "0-3" or a comma list of those.
    std::optional<std::vector<int>> Columns(int line, std::string_view text) {
        if (text == "all") {
            std::vector<int> every;
            for (int x = 0; x < N; ++x) every.push_back(x);
            return every;
        }
        std::vector<int> columns;
        // "0-2,5" gives 0, 1, 2, 5. A column named twice, as in "0-3,2", stays in the list twice,
        // and DropLine then reports it as already having rates.
        for (const std::string_view part : NumberText::Split(text, ',')) {
            const std::size_t dash = part.find('-');
            const std::optional<int> first = Number(part.substr(0, dash));
            const std::optional<int> last = dash == std::string_view::npos ? first : Number(part.substr(dash + 1));
            // Testing only `last` against N is enough, because `first` is not above it, and Number
            // lets no negative value through.
            if (!first || !last || *first > *last || *last >= N) {
                Error(line, "columns are 'all', a column 0..8, a range like 0-3, or a comma list of those; not " +
                                Quoted(text));
                return std::nullopt;
            }
            for (int x = *first; x <= *last; ++x) columns.push_back(x);
        }
        return columns;
    }

    void Drop(int line, const std::vector<std::string_view>& args) {
        // A faulty drop line says enough; the columns it meant are not reported as bare too.
        const std::size_t before = errors_.size();
        // DropLine has many ways out, so failure is read from the growth of the fault list instead
        // of a return value.
        DropLine(line, args);
        if (errors_.size() != before) draft_->dropLineFailed = true;
    }

    // The codes are all checked before any column is written. After that the columns are filled in
    // order: with "3-5" and column 4 taken, 3 keeps the new rates, 4 is reported and 5 is left as
    // it was.
    void DropLine(int line, const std::vector<std::string_view>& args) {
        if (args.size() < 2) return Error(line, "write 'drop <columns> <code:weight> ...'");
        const std::optional<std::vector<int>> columns = Columns(line, args[0]);
        if (!columns) return;
        std::vector<Entry> entries;
        bool colour = false;
        for (std::size_t i = 1; i < args.size(); ++i) {
            // A bare code weighs 1, and a written weight must be at least 1, so no entry can have
            // a chance of zero.
            std::optional<Entry> entry = ReadEntry(line, args[i], 1, 1);
            if (!entry) return;
            // Refuses covers, 2 x 2 blocks, the empty tile and unknown codes alike: what drops in
            // must be a single-cell block.
            if (!CanDrop(entry->code)) return Error(line, Quoted(args[i]) + " cannot drop in");
            const auto same = [&](const Entry& e) { return e.code == entry->code; };
            if (std::any_of(entries.begin(), entries.end(), same))
                return Error(line, entry->code + " twice in one drop line: add the weights");
            colour = colour || IsColour(entry->code);
            entries.push_back(std::move(*entry));
        }
        // The refill rolls until the caps take a code, and a random colour needs one listed.
        if (!colour) return Error(line, "drop rates need at least one plain colour (R O Y G B P)");
        for (int x : *columns) {
            const auto slot = static_cast<std::size_t>(x);
            if (draft_->rates[slot])
                return Error(
                    line, engine::Format("column {0} already has drop rates (line {1})", x, draft_->ratesLine[slot]));
            // Each column gets its own copy, since one line may serve several columns.
            draft_->rates[slot] = entries;
            draft_->ratesLine[slot] = line;
        }
    }

    void Queue(int line, const std::vector<std::string_view>& args) {
        const std::optional<int> column = args.empty() ? std::nullopt : Number(args[0]);
        // Number has ruled out negatives, so after this test the column is a valid index.
        if (!column || *column >= N) return Error(line, "write 'queue <column 0..8> <code> <code> ...'");
        const auto slot = static_cast<std::size_t>(*column);
        if (draft_->queueLine[slot] != 0)
            return Error(line,
                         engine::Format("column {0} already has a queue (line {1})", *column, draft_->queueLine[slot]));
        // The board ignores a column of one scripted drop, so one would silently vanish.
        if (args.size() < 3) return Error(line, "a queue of one block is ignored by the game: queue two or more");
        std::vector<std::string> codes;
        for (std::size_t i = 1; i < args.size(); ++i) {
            const std::string code(Alias(args[i]));
            if (!CanDrop(code)) return Error(line, Quoted(args[i]) + " cannot drop in");
            codes.push_back(code);
        }
        // Stored only once every code has passed. A refused queue line leaves the column free, and
        // a later queue for the same column is not reported as a second one.
        draft_->queues[slot] = std::move(codes);
        draft_->queueLine[slot] = line;
    }

    void BeginGrid(int line, std::string_view keyword, const std::vector<std::string_view>& args) {
        const bool board = keyword == "board";
        if (!args.empty()) return Error(line, "the rows of '" + std::string(keyword) + "' go on the lines below it");
        // The flag is set at the heading, not at the last row, so a board that turns out too short
        // is reported for its rows and not also as missing.
        if (board ? draft_->hasBoard : draft_->hasCovers) return Error(line, std::string(keyword) + " given twice");
        (board ? draft_->hasBoard : draft_->hasCovers) = true;
        grid_ = board ? GridKind::Board : GridKind::Covers;
        gridLine_ = line;
        gridRows_ = 0;
    }

    void GridRow(int line, const std::vector<std::string_view>& words) {
        // The first row written is the top one, y = 8, and the ninth is y = 0.
        const int y = N - 1 - gridRows_;   // written from the top
        // Counted before the width check, so a row with too few or too many cells still takes its
        // place and the rows below it keep the right y.
        ++gridRows_;
        const bool board = grid_ == GridKind::Board;
        // Closes the grid on its last row, ahead of the returns below. `board` was read just
        // before because grid_ no longer tells which grid this is.
        if (gridRows_ == N) grid_ = GridKind::None;
        At(board ? draft_->boardRowLine : draft_->coverRowLine, y) = line;
        if (words.size() != static_cast<std::size_t>(N))
            return Error(line, engine::Format("a row holds {0} cells; it has {1}", N, words.size()));
        for (int x = 0; x < N; ++x) {
            const std::string_view word = words[static_cast<std::size_t>(x)];
            std::string& cell =
                (board ? draft_->board : draft_->covers)(x, y);
            const std::string_view code = Alias(word);
            if (board) {
                // The word is kept as typed because the cell takes the aliased code, and TwoByTwos
                // may later replace '+' by a quarter's code; messages should show what the
                // designer wrote.
                draft_->written(x, y) = word;
                const std::optional<CodeKind> kind = KindOf(code);
                // The quarter codes of 2 x 2 blocks pass here too; whether they sit next to a
                // matching anchor can be told only when the whole board is in.
                if (code == kNoTile || code == kEmptyTile || code == kQuarter || (kind && kind != CodeKind::Cover))
                    cell = code;
                else if (kind == CodeKind::Cover)
                    Error(line, Quoted(word) + " at " + Cell(x, y) + " is a cover: put it in the covers grid");
                else
                    Error(line, "unknown cell " + Quoted(word) + " at " + Cell(x, y) + " (see levels/README.md)");
            } else {
                // Tested on the typed word, as Alias would turn these two into the board codes
                // "bn" and "0". The cover stays empty, which means none.
                if (word == "." || word == "-") continue;
                if (KindOf(code) == CodeKind::Cover)
                    cell = code;
                else
                    Error(line, "unknown cover " + Quoted(word) + " at " + Cell(x, y) + ": use bub, ice or .");
            }
        }
    }

    void EndGrid(int line) {
        // A full grid has closed itself in GridRow, so one still open here has fewer than nine
        // rows. The error goes to the heading's line and names the line where the rows stopped.
        if (grid_ == GridKind::None) return;
        Error(gridLine_, engine::Format("{0} has {1} rows, it needs {2} (stopped at line {3})",
                                        grid_ == GridKind::Board ? "board" : "covers", gridRows_, N, line));
        grid_ = GridKind::None;
    }

    // ---- the finished level ----

    void FinishLevel() {
        // Runs at each 'level' line and at the end of the text, so there may be no level to
        // finish.
        if (!draft_) return;
        Draft& d = *draft_;
        const std::size_t before = errors_.size();
        if (d.movesLine == 0) Error(d.line, "level " + std::to_string(d.gid) + " needs 'moves'");
        if (d.starsLine == 0) Error(d.line, "level " + std::to_string(d.gid) + " needs 'stars'");
        if (d.goalsLine == 0) Error(d.line, "level " + std::to_string(d.gid) + " needs 'goals'");
        if (!d.hasBoard) Error(d.line, "level " + std::to_string(d.gid) + " needs a 'board'");
        if (d.moves && d.crystal && *d.crystal > *d.moves)
            Error(d.crystalLine, "the crystal variant is the hard one: its moves cannot exceed 'moves'");
        if (d.hasBoard) {
            // Has to come before encoding: it replaces each matched '+' by the quarter's map code,
            // and '+' means nothing to the board.
            TwoByTwos(d);
            Tiles(d);
            CoversOnTiles(d);
            GoalsReachable(d);
        }

        LevelSource level{d.line, {}};
        if (errors_.size() == before) level.record = Encode(d);
        // Set for a refused level too. The level stays in the stage, so ReadStages counts it and
        // can check its gid and those after it.
        level.record.gid = d.gid;
        stage_.levels.push_back(std::move(level));
        draft_.reset();
    }

    // 2 x 2 blocks: the anchor at the left-bottom, '+' (or the quarter's own code) on the rest.
    void TwoByTwos(Draft& d) {
        // Marks the cells an anchor has taken as its quarters. The first pass fills it, and the
        // second uses it to find quarters that belong to no anchor.
        Grid<bool> claimed{};
        for (int x = 0; x < N; ++x)
            for (int y = 0; y < N; ++y) {
                const std::string anchor = d.board(x, y);
                if (KindOf(anchor) != CodeKind::Anchor) continue;
                const int line = At(d.boardRowLine, y);
                // The block reaches one column right and one row up, so an anchor in column 8 or
                // row 8 has no room. It claims nothing, and '+' cells written for it are reported
                // by the second pass.
                if (x == N - 1 || y == N - 1) {
                    Error(line, anchor + " at " + Cell(x, y) + " is the left-bottom of a 2x2 block: it does not fit");
                    continue;
                }
                const struct {
                    int dx, dy;
                    const char* suffix;
                } quarters[] = {{0, 1, "lt"}, {1, 0, "rb"}, {1, 1, "rt"}};
                for (const auto& q : quarters) {
                    const int qx = x + q.dx, qy = y + q.dy;
                    std::string& cell = d.board(qx, qy);
                    // An anchor "bd2" at (2,3) wants "bd2lt" at (2,4), "bd2rb" at (3,3) and
                    // "bd2rt" at (3,4). Each of these cells must hold '+' or exactly that code.
                    const std::string own = anchor + q.suffix;
                    auto& taken = claimed(qx, qy);
                    if ((cell != kQuarter && cell != own) || taken) {
                        Error(At(d.boardRowLine, qy),
                              engine::Format(
                                  "{0} at {1} belongs to the 2x2 {2} at {3}: write '+' there",
                                  Quoted(d.written(qx, qy)),
                                  Cell(qx, qy), anchor, Cell(x, y)));
                        continue;
                    }
                    cell = own;
                    taken = true;
                }
            }
        // Needs a pass of its own, as a quarter can be judged stray only after every anchor has
        // made its claims.
        for (int x = 0; x < N; ++x)
            for (int y = 0; y < N; ++y) {
                const std::string& cell = d.board(x, y);
                const bool quarter = cell == kQuarter || KindOf(cell) == CodeKind::Companion;
                if (quarter && !claimed(x, y))
                    Error(At(d.boardRowLine, y),
                          Quoted(cell) + " at " + Cell(x, y) + " is not part of a 2x2 block");
            }
    }

    void Tiles(const Draft& d) {
        bool any = false;
        for (int x = 0; x < N; ++x) {
            bool tiled = false;
            // An empty tile "bn" counts as a tile, so a column holding nothing else needs drop
            // rates as well; only a column of nothing but holes goes without.
            for (int y = 0; y < N; ++y) tiled = tiled || d.board(x, y) != kNoTile;
            any = any || tiled;
            // Every column that can lose blocks is refilled by a roll of its rates.
            if (tiled && !At(d.rates, x) && !d.dropLineFailed)
                Error(d.line, engine::Format("column {0} has tiles but no drop rates", x));
        }
        if (!any) Error(d.line, "the board has no tiles");
    }

    void CoversOnTiles(const Draft& d) {
        for (int x = 0; x < N; ++x)
            for (int y = 0; y < N; ++y) {
                const std::string& cover = d.covers(x, y);
                if (cover.empty()) continue;
                const std::string& cell = d.board(x, y);
                const int line = At(d.coverRowLine, y);
                // A hole takes no cover at all. An empty tile may lie under a bubble but not under
                // ice.
                if (cell == kNoTile)
                    Error(line, "cover at " + Cell(x, y) + " lies over a hole: covers need a tile");
                else if (cover == "oic" && cell == kEmptyTile)
                    Error(line, "ice at " + Cell(x, y) + " holds no block: ice locks the block under it");
            }
    }

    // Goals the board could never give: more covers than it has (covers never drop in), or
    // more of a colour than stands on it when that colour never drops.
    void GoalsReachable(const Draft& d) {
        for (const Entry& goal : d.goals) {
            // Cover codes live in their own grid, so counting them on the board would always give
            // 0.
            const Grid<std::string>& where = KindOf(goal.code) == CodeKind::Cover ? d.covers : d.board;
            const auto onBoard = std::count(where.begin(), where.end(), goal.code);
            bool drops = false;
            for (const auto& rates : d.rates)
                if (rates)
                    for (const Entry& rate : *rates) drops = drops || rate.code == goal.code;
            // After a faulty drop line what drops is unknown; that line is reported already.
            const bool limited =
                KindOf(goal.code) == CodeKind::Cover || (IsColour(goal.code) && !drops && !d.dropLineFailed);
            // A cover goal of 12 with 10 of that cover in the grid is refused, while 10 passes.
            // Goals that are neither covers nor plain colours are never limited here.
            if (limited && goal.amount > onBoard)
                Error(d.goalsLine, engine::Format("goal {0}:{1} cannot be met: the board has {2} and none drop in",
                                                  goal.code, goal.amount, onBoard));
        }
    }

    // Writes the grids and lists as the separated strings the board's decoder splits. Which
    // separators close an item and which only stand between items differs from field to field and
    // must be kept.
    static GameInfo_Json Encode(const Draft& d) {
        GameInfo_Json level;
        level.gid = d.gid;
        for (int x = 0; x < N; ++x)   // column-major: item x * 9 + y is cell (x, y)
            for (int y = 0; y < N; ++y) {
                // Here "/" stands between items only: 81 codes with 80 separators and none at the
                // end.
                if (!level.block_data.empty()) level.block_data += '/';
                level.block_data += d.board(x, y);
            }
        for (int x = 0; x < N; ++x)
            for (int y = 0; y < N; ++y) {
                const std::string& cover = d.covers(x, y);
                // Lists just the covered cells, each closed by "/": a bubble at (3,5) becomes
                // "3_5_obu/". Without covers the string stays empty.
                if (!cover.empty()) level.block_cover_data += engine::Format("{0}_{1}_{2}/", x, y, cover);
            }
        // Columns split by "_" and codes by "/"; a column of one code would be dropped, which the
        // reader refuses, so every listed column has two or more.
        if (std::any_of(d.queues.begin(), d.queues.end(), [](const auto& q) { return !q.empty(); }))
            for (int x = 0; x < N; ++x) {
                // Written for empty columns too, because a column is known by its position. With
                // only "queue 1 R B" the text is "_b1/b5" followed by seven more "_"; with no
                // queue at all it stays empty.
                if (x > 0) level.drop_block_data += '_';
                const auto& queue = At(d.queues, x);
                for (std::size_t i = 0; i < queue.size(); ++i) level.drop_block_data += (i > 0 ? "/" : "") + queue[i];
            }
        // Every entry closes with "/": a column of one entry without it would be dropped.
        for (int x = 0; x < N; ++x) {
            // The bar is written even when the column before it has no rates, which keeps the
            // columns in place. "drop 0 R:20 B:10" makes the first column "b1_20/b5_10/".
            if (x > 0) level.drop_rate += '|';
            if (const auto& rates = At(d.rates, x))
                for (const Entry& rate : *rates) level.drop_rate += engine::Format("{0}_{1}/", rate.code, rate.amount);
        }
        level.game_mode = d.mode.value_or(0);
        // The closing "/" matters: the goal count is the number of items minus one.
        for (const Entry& goal : d.goals) level.goal_data += engine::Format("{0}_{1}/", goal.code, goal.amount);
        level.star_point_1 = (*d.stars)[0];
        level.star_point_2 = (*d.stars)[1];
        level.star_point_3 = (*d.stars)[2];
        level.move = *d.moves;
        // A level without a crystal line stores the same 0 as one that says 'crystal 0'.
        level.moves_crystal = d.crystal.value_or(0);
        return level;
    }

    std::string file_;
    const GoalCodes& goalCodes_;
    std::vector<SourceError>& errors_;
    StageSource stage_;
    bool sawStage_ = false;
    std::optional<Draft> draft_;
    GridKind grid_ = GridKind::None;
    int gridLine_ = 0;
    int gridRows_ = 0;
};

} // namespace

std::string SourceError::Text() const {
    // Faults that belong to no file, such as an empty source list, have no place to name.
    if (file.empty()) return message;
    return engine::Format("{0}:{1}: {2}", file, line, message);
}

// Flattens the stages in their sorted order. A level refused in FinishLevel is in the list with
// just its gid set, so test ok() before using the records, as levelcheck does.
std::vector<GameInfo_Json> LevelSet::Records() const {
    std::vector<GameInfo_Json> records;
    for (const StageSource& stage : stages)
        for (const LevelSource& level : stage.levels) records.push_back(level.record);
    return records;
}

LevelSourceReader::LevelSourceReader(GoalCodes goalCodes) : goalCodes_(std::move(goalCodes)) {}

StageSource LevelSourceReader::ReadStage(std::string_view file, std::string_view text,
                                         std::vector<SourceError>& errors) const {
    // A fresh reader for each text, so no state passes from one file to the next; only the fault
    // list is shared.
    return StageReader(file, goalCodes_, errors).Read(text);
}

LevelSet LevelSourceReader::ReadStages(const std::vector<std::pair<std::string, std::string>>& texts) const {
    LevelSet set;
    for (const auto& [file, text] : texts) set.stages.push_back(ReadStage(file, text, set.errors));
    if (set.stages.empty()) {
        set.errors.push_back({"", 0, "no level sources given"});
        return set;
    }
    // A stable sort keeps files of the same stage in the order given, so the first of them is the
    // one kept below.
    std::stable_sort(set.stages.begin(), set.stages.end(),
                     [](const StageSource& a, const StageSource& b) { return a.stage < b.stage; });

    const auto error = [&set](const std::string& file, int line, std::string message) {
        set.errors.push_back({file, line, std::move(message)});
    };
    // A file without its stage line is reported already; a stage given twice keeps its first file.
    std::vector<StageSource> kept;
    for (StageSource& stage : set.stages) {
        // After sorting, these stand at the front. They are left out of the numbering checks, and
        // their levels are not in the result.
        if (stage.stage == 0) continue;
        // Equal stages are neighbours after the sort, so comparing with the last one kept finds
        // every repeat.
        if (!kept.empty() && kept.back().stage == stage.stage) {
            error(stage.file, stage.line,
                  engine::Format("stage {0} again (also in {1})", stage.stage, kept.back().file));
            continue;
        }
        kept.push_back(std::move(stage));
    }
    // From here the list has rising stage numbers without repeats, which the gap check relies on.
    set.stages = std::move(kept);

    int expectedStage = 1;
    for (std::size_t s = 0; s < set.stages.size(); ++s) {
        const StageSource& stage = set.stages[s];
        // Stages 1 and 3 give "stage 2 is missing", while 1 and 4 give "stages 2 to 3 are
        // missing".
        if (stage.stage > expectedStage)
            error(stage.file, stage.line,
                  expectedStage + 1 == stage.stage
                      ? engine::Format("stage {0} is missing before stage {1}", expectedStage, stage.stage)
                      : engine::Format("stages {0} to {1} are missing before stage {2}", expectedStage, stage.stage - 1,
                                       stage.stage));
        // Continues from the stage found, not the one expected, so one gap is reported once.
        expectedStage = stage.stage + 1;

        const bool last = s + 1 == set.stages.size();
        const int count = static_cast<int>(stage.levels.size());
        // Only the last stage may be short, since a short one in the middle would shift every
        // later level in the list.
        if (count == 0 || count > kLevelsPerStage || (!last && count != kLevelsPerStage))
            error(stage.file, stage.line,
                  engine::Format("stage {0} holds {1} levels; a stage holds {2}, the last one at least 1", stage.stage,
                                 count, kLevelsPerStage));
        // gid i + 1 at index i: the game reads the list by level - 1 and a stage is 15 levels.
        int gid = (stage.stage - 1) * kLevelsPerStage + 1;
        for (const LevelSource& level : stage.levels) {
            // Stage 3 starts at 2 * 15 + 1 = 31. A gid of 0 was reported when its line was read.
            if (level.record.gid != gid && level.record.gid != 0)
                error(stage.file, level.line,
                      engine::Format("level {0} should be level {1}: stage {2} runs from {3} without gaps",
                                     level.record.gid, gid, stage.stage, (stage.stage - 1) * kLevelsPerStage + 1));
            // Counts on by position whatever the level called itself, so a single mistyped gid
            // gives a single error.
            ++gid;
        }
    }
    return set;
}

LevelSet LevelSourceReader::ReadFiles(const std::vector<std::filesystem::path>& files) const {
    std::vector<std::pair<std::string, std::string>> texts;
    std::vector<SourceError> unreadable;
    for (const std::filesystem::path& file : files) {
        engine::TextResult text = engine::FileSystem::ReadAllText(file);
        if (!text) {
            // The other files are still read, so their faults show in the same run.
            unreadable.push_back({file.string(), 0, "cannot read: " + text.error()});
            continue;
        }
        texts.emplace_back(file.string(), std::move(text).value());
    }
    LevelSet set = ReadStages(texts);
    // Put in front because an unreadable file can also make its stage count as missing; the cause
    // then comes before what follows from it.
    set.errors.insert(set.errors.begin(), unreadable.begin(), unreadable.end());
    return set;
}

GoalCodes LevelSourceReader::GameGoalCodes() {
    // The table lives on a scene component; a scratch engine of our own holds it for the call.
    engine::Engine scratch;
    // Created while `scratch` exists, so the component belongs to that engine and not to one the
    // caller may be running.
    IngameImageManager* images = engine::GameObject::Create("IngameImageManager")->AddComponent<IngameImageManager>();
    // Icons do not matter here; full tables keep the image manager from reporting short ones.
    for (IngameImageManager::SpriteTable IngameImageManager::*table :
         {&IngameImageManager::GenericBlock, &IngameImageManager::UFOBlock, &IngameImageManager::TNTBlock,
          &IngameImageManager::RocketBlock, &IngameImageManager::SaltJamBlock, &IngameImageManager::PopcornBlock,
          &IngameImageManager::ChocolateBlock, &IngameImageManager::ToasterBlock, &IngameImageManager::BringDownBlock,
          &IngameImageManager::BubbleBlock, &IngameImageManager::IceCubeBlock, &IngameImageManager::JellyBlock,
          &IngameImageManager::CanBlock, &IngameImageManager::DomePlateBlock, &IngameImageManager::PumpkinBlock,
          &IngameImageManager::Pumpkin2x2Block})
        (images->*table).assign(64, "icon");
    DataParsingManager* parser = engine::GameObject::Create("DataParsingManager")->AddComponent<DataParsingManager>();
    parser->SetGoalImageDic();
    GoalCodes codes;
    // Only the keys are copied out. They have to be taken before returning, as the table goes away
    // with the scratch engine.
    for (const auto& row : parser->goalImageDic()) codes.insert(row.first);
    return codes;
}

} // namespace levelpack
