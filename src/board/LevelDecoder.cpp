/*
 * Turns the text fields of one level record into a LevelPlan, or into the reason why the level
 * cannot start. Decode runs five readers in a fixed order over one shared plan and stops at the
 * first that returns a reason; the cover reader looks at the cells the block reader has filled, so
 * it must come later. Faults come in two weights: a bad drop or cover item is logged and skipped,
 * while a bad goal or board, or a block class that is not built, refuses the whole level.
 * CodeTable is the vocabulary that the readers check codes against, and the 2×2 pieces are
 * completed and verified while the board is read.
 */
#include "board/LevelDecoder.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "board/DataParsingManager.h"
#include "core/NumberText.h"
#include "core/records/LevelRecords.h"
#include "engine/Debug.h"
#include "engine/FileSystem.h"
#include "engine/StringFormat.h"

namespace LevelDecoder {

namespace {

using NumberText::ParseInt;
using NumberText::Split;

constexpr int kCells = kBoardSize * kBoardSize;
constexpr int kLastCell = kBoardSize - 1;
constexpr std::size_t kShownChars = 48; // how much of a faulty item a log line quotes

// Must pass before a parsed or computed coordinate goes through At, which would turn a negative
// one into a huge index.
bool IsOnBoard(int x, int y) { return x >= 0 && x < kBoardSize && y >= 0 && y < kBoardSize; }

// The cut comes before PrintableName, so the limit counts bytes of the raw text; text of exactly
// 48 bytes is shown whole, without dots.
std::string Shown(std::string_view text) {
    if (text.size() <= kShownChars) return engine::FileSystem::PrintableName(text);
    return engine::FileSystem::PrintableName(text.substr(0, kShownChars)) + "...";
}

std::size_t At(int i) { return static_cast<std::size_t>(i); }

// The 2×2 pieces: the anchor (left-bottom) code, and how far up its object stands from the
// anchor cell's centre.
struct Anchor {
    std::string_view code;
    float yOffset;
};
constexpr Anchor kAnchors[] = {{"bd2", 0.6f}, {"oca", 0.5f}, {"opu2", 0.5f}};

// The three other quarters: the suffix of their code and their offset from the anchor.
struct Companion {
    std::string_view suffix;
    int dx;
    int dy;
};
// CodeTable numbers the quarters' levels in this order, so reordering the entries would change the
// level each quarter is built with.
constexpr Companion kCompanions[] = {{"lt", 0, 1}, {"rb", 1, 0}, {"rt", 1, 1}};

// Compares the whole code, so "opu" and "bd2lt" give null although they share letters with an
// anchor. The pointer goes into a constant array and stays valid.
const Anchor* FindAnchor(std::string_view code) {
    for (const Anchor& anchor : kAnchors)
        if (anchor.code == code) return &anchor;
    return nullptr;
}

// The anchor and quarter a companion code names, or none.
std::optional<std::pair<const Anchor*, const Companion*>> FindCompanion(std::string_view code) {
    // The size test makes prefix and suffix meet with nothing between or shared: "bd2lt" is 3 + 2
    // = 5 characters and matches, a six-character "bd2xlt" does not.
    for (const Anchor& anchor : kAnchors)
        for (const Companion& companion : kCompanions)
            if (code.size() == anchor.code.size() + companion.suffix.size() && code.starts_with(anchor.code) &&
                code.ends_with(companion.suffix))
                return std::pair{&anchor, &companion};
    return std::nullopt;
}

// Neither code is in CodeTable, so the board reader has to let them through by name. They differ
// in one point: "0" is a cell without a tile, while "bn" counts as a tile.
bool IsCellCode(std::string_view code) { return code == "0" || code == "bn"; }
// Cover codes are in CodeTable as well, so a lookup alone would accept them as blocks; readers of
// blocks have to turn them away separately.
bool IsCoverCode(std::string_view code) { return code == "obu" || code == "oic"; }

// What one refilled cell may hold: a one-cell block of the code table.
std::string NotAOneCellBlock(std::string_view code) {
    // The table lookup comes first, so an empty code, "0" and "bn" all end as "unknown code": a
    // refill always has to name something to drop.
    const auto& table = CodeTable();
    if (table.find(std::string(code)) == table.end()) return "unknown code";
    if (IsCoverCode(code)) return "a cover, not a block";
    if (FindAnchor(code) || FindCompanion(code)) return "a 2x2 piece, not a one-cell block";
    return {};
}

// Log lines of one level's decode: a skipped item is a warning.
void LogSkip(int level, std::string_view what) {
    engine::Debug::LogWarning(engine::Format("[MAP] level {0}: {1}; skipped", level, what));
}

// One record's reading: each reader gives why the level is refused (empty when it is not)
// and logs the items it skips.
class Reader {
public:
    // isBuilt and plan are kept as references, so both must outlive the reader; in Decode all
    // three end with the same call.
    Reader(int level, const ClassCheck& isBuilt, LevelPlan& plan) : level_(level), isBuilt_(isBuilt), plan_(plan) {}

    std::string Goals(std::string_view data);
    std::string DropRates(std::string_view data);
    std::string Blocks(std::string_view data);
    std::string Covers(std::string_view data);
    std::string DropBlocks(std::string_view data);

private:
    // The refusal for a code whose block class is not built yet; empty when it is.
    std::string UnbuiltClass(const std::string& code) const {
        // Without a check function every class passes. Codes missing from the table pass too,
        // which "0" and "bn" on the board rely on; rejecting unknown codes is the callers' job.
        // The function is asked for the object name, so "b1" asks about "GenericBlock".
        if (!isBuilt_) return {};
        const auto& table = CodeTable();
        const auto entry = table.find(code);
        if (entry == table.end() || isBuilt_(entry->second.name)) return {};
        return "block class not built: " + code;
    }

    int level_;
    const ClassCheck& isBuilt_;
    LevelPlan& plan_;
};

// "<goal code>_<count>" items, each closed by "/", so there are items − 1 goals.
std::string Reader::Goals(std::string_view data) {
    std::optional<std::vector<CollectObject>> collect = DataParsingManager::ReadCollectObjects(data);
    if (!collect) return "goal_data '" + Shown(data) + "' does not read";
    plan_.collectList = std::move(*collect);

    const std::vector<std::string_view> items = Split(data, '/');
    plan_.goalNum = static_cast<int>(items.size()) - 1;
    if (plan_.goalNum > kGoalSlots)
        return engine::Format("goal_data has {0} goals for {1} slots", plan_.goalNum, kGoalSlots);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::vector<std::string_view> parts = Split(items[i], '_');
        // A piece without "_", such as the empty one after the closing slash, is no goal and is
        // passed over without a log line.
        if (parts.size() < 2) continue;
        const std::optional<int> count = ParseInt(parts[1]);
        if (!count) return "goal count '" + Shown(parts[1]) + "' is not a number";
        // goalNum is one less than the number of items, so text without a closing slash can pass
        // the test above and still have a goal at index kGoalSlots.
        if (i >= At(kGoalSlots)) return engine::Format("goal {0} is past the {1} slots", i, kGoalSlots);
        // The slot is the item's position in the text, so a piece passed over leaves its slot
        // number unused instead of moving later goals down.
        plan_.goals.push_back({static_cast<int>(i), std::string(parts[0]), *count});
    }
    return {};
}

// "|" between columns, "/" between entries, "<code>_<weight>" an entry.
std::string Reader::DropRates(std::string_view data) {
    const std::vector<std::string_view> columns = Split(data, '|');
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i >= At(kBoardSize)) {
            if (!columns[i].empty()) LogSkip(level_, engine::Format("drop_rate column text {0} is past column 8", i));
            continue;
        }
        const std::vector<std::string_view> entries = Split(columns[i], '/');
        // A column without any "/" keeps its entry in dropRates unset, which is different from the
        // empty list it gets when all its entries are skipped.
        if (entries.size() < 2) continue;
        std::vector<IngameDropRate>& list = plan_.dropRates[i].emplace();
        int sum = 0;
        for (std::string_view entry : entries) {
            const std::vector<std::string_view> parts = Split(entry, '_');
            if (parts.size() < 2 || parts[0].empty() || parts[1].empty()) continue;
            const std::string code(parts[0]);
            const std::optional<int> weight = ParseInt(parts[1]);
            std::string fault = NotAOneCellBlock(code);
            if (fault.empty() && (!weight || *weight < 0)) fault = "weight not a whole number of 0 or more";
            // Subtracting from the maximum cannot overflow because sum is never negative, whereas
            // testing sum + weight could. The weight is read only while fault is empty, which
            // proves it was parsed.
            if (fault.empty() && *weight > std::numeric_limits<int>::max() - sum)
                fault = "weight past the largest total";
            if (!fault.empty()) {
                LogSkip(level_, engine::Format("drop_rate entry '{0}' of column {1}: {2}", Shown(entry), i, fault));
                continue;
            }
            if (std::string why = UnbuiltClass(code); !why.empty()) return why;
            sum += *weight;
            // Each entry stores the running total, not its own weight: weights 30, 50 and 20 are
            // stored as 30, 80 and 100. A skipped entry adds nothing to the total, and a weight of
            // 0 repeats the total before it.
            list.emplace_back(code, sum);
        }
    }
    return {};
}

std::string Reader::Blocks(std::string_view data) {
    // The result goes into the plan even when it holds an error; that is harmless because Decode
    // then discards the plan.
    plan_.blocks = ReadBlockCodes(data);
    if (!plan_.blocks.error.empty()) return plan_.blocks.error;
    for (const auto& column : plan_.blocks.codes)
        for (const std::string& code : column)
            if (std::string why = UnbuiltClass(code); !why.empty()) return why;
    return {};
}

// "<x>_<y>_<cover code>" items separated by "/", over cells that have a tile.
std::string Reader::Covers(std::string_view data) {
    // Remembers accepted covers, so that a cell gets one at most and the first item in the text
    // wins.
    Grid<bool> covered{};
    const std::vector<std::string_view> items = Split(data, '/');
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::vector<std::string_view> parts = Split(items[i], '_');
        if (parts.size() < 2) continue;
        const std::optional<int> x = ParseInt(parts[0]);
        const std::optional<int> y = ParseInt(parts[1]);
        std::string fault;
        // The order of the tests matters: the last two index the grids with x and y, which the
        // first has proved to be numbers on the board.
        if (!x || !y || !IsOnBoard(*x, *y))
            fault = "no cell of the board";
        else if (parts.size() < 3 || !IsCoverCode(parts[2]))
            fault = "no cover code";
        else if (plan_.blocks.codes[At(*x)][At(*y)] == "0")
            fault = "a cell without a tile";
        else if (covered[At(*x)][At(*y)])
            fault = "a cell covered already";
        if (!fault.empty()) {
            LogSkip(level_, engine::Format("cover item {0} ('{1}') names {2}", i, Shown(items[i]), fault));
            continue;
        }
        const std::string code(parts[2]);
        if (std::string why = UnbuiltClass(code); !why.empty()) return why;
        // Marked only once the item is accepted, so a faulty item does not block a later good one
        // for the same cell.
        covered[At(*x)][At(*y)] = true;
        plan_.covers.push_back({*x, *y, code});
    }
    return {};
}

// "_" between columns, "/" between the codes a column drops first to last.
std::string Reader::DropBlocks(std::string_view data) {
    const std::vector<std::string_view> columns = Split(data, '_');
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i >= At(kBoardSize)) {
            if (!columns[i].empty())
                LogSkip(level_, engine::Format("drop_block_data column text {0} is past column 8", i));
            continue;
        }
        const std::vector<std::string_view> codes = Split(columns[i], '/');
        // As with the drop rates, a column needs at least one "/" to count; a lone code without it
        // is ignored.
        if (codes.size() < 2) continue;
        for (std::string_view code : codes) {
            if (std::string fault = NotAOneCellBlock(code); !fault.empty()) {
                LogSkip(level_, engine::Format("scripted drop '{0}' of column {1}: {2}", Shown(code), i, fault));
                continue;
            }
            if (std::string why = UnbuiltClass(std::string(code)); !why.empty()) return why;
            // Accepted codes close up in their order: "b1/obu/b3" leaves b1, then b3, with no gap
            // for the cover.
            plan_.dropBlocks[i].emplace_back(code);
        }
    }
    return {};
}

} // namespace

const std::map<std::string, IngameMapCode>& CodeTable() {
    // Built once, on the first call, and constant afterwards, so references into it stay valid for
    // the rest of the run.
    static const std::map<std::string, IngameMapCode> table = [] {
        using COLOR = BLOCK_COLOR_TYPE;
        std::map<std::string, IngameMapCode> codes;
        // emplace keeps the first entry of a code, so adding the same code again would change
        // nothing and give no sign of it.
        const auto add = [&codes](std::string code, const char* object, COLOR color, int level) {
            codes.emplace(std::move(code), IngameMapCode(object, color, level));
        };
        // Relies on the first six values of the enum being the numbered colours in order; the
        // codes count from 1, so "b1" gets value 0.
        const auto colour = [](int c) { return static_cast<COLOR>(c); };
        const auto digit = [](int n) { return std::to_string(n); };

        for (int c = 0; c < 6; ++c) add("b" + digit(c + 1), "GenericBlock", colour(c), 1);
        add("br", "GenericBlock", COLOR::RANDOM, 1);
        add("rand", "GenericBlock", COLOR::RANDOM, 1);
        // The level of -1 is all that separates this code from "br" and "rand", which are equal to
        // each other.
        add("bcr", "GenericBlock", COLOR::RANDOM, -1);
        add("bd1", "BringDownBlock", COLOR::NONE, 1);
        add("ot", "ToasterBlock", COLOR::NONE, 1);
        for (int c = 0; c < 6; ++c) add("ojb" + digit(c + 1), "SaltJamBlock", colour(c), 1);
        add("os", "SaltJamBlock", COLOR::NONE, 1);
        for (int layers = 1; layers <= 4; ++layers) add("opc" + digit(layers), "PopcornBlock", COLOR::NONE, layers);
        for (int layers = 1; layers <= 5; ++layers) add("oc" + digit(layers), "ChocolateBlock", COLOR::NONE, layers);
        // The digit after "oc" is the level and the one after "b" the colour: "oc3b2" has level 3
        // and colour value 1.
        for (int c = 0; c < 6; ++c)
            for (int layers = 1; layers <= 5; ++layers)
                add("oc" + digit(layers) + "b" + digit(c + 1), "ChocolateBlock", colour(c), layers);
        // Level 0 matters here: JellyBlock::SetData shows such a jelly at once and keeps one of
        // any other level hidden until it has grown in.
        add("ojl", "JellyBlock", COLOR::NONE, 0);
        add("srh", "RocketBlock", COLOR::NONE, 1);
        add("srv", "RocketBlock", COLOR::NONE, 2);
        add("srr", "RocketBlock", COLOR::NONE, 0);
        add("st", "TNTBlock", COLOR::NONE, 1);
        for (int c = 0; c < 6; ++c) add("su" + digit(c + 1), "UFOBlock", colour(c), 1);
        add("sur", "UFOBlock", COLOR::RANDOM, 1);
        add("obu", "Bubble", COLOR::NONE, 1);
        add("oic", "IceCube", COLOR::NONE, 1);
        add("odp", "DomePlateBlock", COLOR::NONE, 1);
        add("opu", "PumpkinBlock", COLOR::NONE, 0);
        // The 2×2 pieces: the anchor at level 0, then the quarters lt, rb, rt at 1, 2, 3.
        for (const auto& [anchor, object] : {std::pair{"bd2", "BringDownBlock2x2"}, std::pair{"oca", "CanBlock"},
                                             std::pair{"opu2", "Pumpkin2x2Block"}}) {
            // An anchor listed here needs its entry in kAnchors too; without it the code would be
            // read as a one-cell block and its quarters never written.
            add(anchor, object, COLOR::NONE, 0);
            int quarter = 0;
            for (const Companion& companion : kCompanions)
                add(anchor + std::string(companion.suffix), object, COLOR::NONE, ++quarter);
        }
        return codes;
    }();
    return table;
}

BlockCodes ReadBlockCodes(std::string_view data) {
    BlockCodes result;
    const std::vector<std::string_view> items = Split(data, '/');
    // Only too few items are an error; whatever follows the last cell, such as the empty piece
    // after a closing slash, is not read.
    if (items.size() < At(kCells)) {
        result.error = engine::Format("block_data has {0} of the {1} cells", items.size(), kCells);
        return result;
    }

    // The bounds start crossed over, so the first tile sets both ends. They mean nothing until a
    // tile is found, hence the anyTile test before they are used.
    int minX = kLastCell, minY = kLastCell, maxX = 0, maxY = 0;
    bool anyTile = false;
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y) {
            // The text runs column by column, y fastest: on a board 9 cells wide, cell (2, 3) is
            // item 2 × 9 + 3 = 21.
            const std::string_view code = items[At(x * kBoardSize + y)];
            if (!IsCellCode(code) && (IsCoverCode(code) || !CodeTable().contains(std::string(code)))) {
                result.error = engine::Format("cell ({0}, {1}) holds '{2}', not a block code", x, y, Shown(code));
                return result;
            }
            result.codes[At(x)][At(y)] = std::string(code);
            if (code == "0") continue;
            anyTile = true;
            minX = std::min(minX, x);
            minY = std::min(minY, y);
            maxX = std::max(maxX, x);
            maxY = std::max(maxY, y);
        }
    if (!anyTile) {
        result.error = "block_data has no tile";
        return result;
    }
    // The shift in cells that centres the used columns. With a last index of 8 and tiles in
    // columns 2 to 5 it is (8 - 3) × 0.5 - 2 = 0.5, which moves their middle from 3.5 to 4.
    result.widthGap = static_cast<float>(kLastCell - (maxX - minX)) * 0.5f - static_cast<float>(minX);
    result.heightGap = static_cast<float>(kLastCell - (maxY - minY)) * 0.5f - static_cast<float>(minY);

    // In visiting order: a companion cell always comes after its anchor, so an anchor that a
    // piece before it has overwritten is gone by the time the visit would reach it.
    Grid<std::string>& codes = result.codes;
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y) {
            // A reference into the grid being written; it stays intact because no companion has
            // the offset (0, 0).
            const std::string& code = codes[At(x)][At(y)];
            if (!FindAnchor(code)) continue;
            // Has to come before the writes below, which would otherwise index past the grid.
            if (x == kLastCell || y == kLastCell) {
                result.error = engine::Format("2x2 piece '{0}' at ({1}, {2}) reaches off the board", code, x, y);
                return result;
            }
            // Replaces whatever the record held there, "0" included. An "oca" at (4, 4) puts
            // "ocalt" at (4, 5), "ocarb" at (5, 4) and "ocart" at (5, 5).
            for (const Companion& companion : kCompanions)
                codes[At(x + companion.dx)][At(y + companion.dy)] = code + std::string(companion.suffix);
        }

    // Every piece whole: each quarter belongs to the anchor beside it, each anchor keeps its
    // three quarters (a later piece written over an earlier one breaks both).
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y) {
            const std::string& code = codes[At(x)][At(y)];
            bool whole = true;
            // An anchor still in the grid has passed the edge test above, so its quarters can be
            // indexed without another check. With anchors at (2, 3) and (3, 2), the second
            // overwrites (3, 3), and the piece at (2, 3) is found broken here.
            if (const Anchor* anchor = FindAnchor(code)) {
                for (const Companion& companion : kCompanions)
                    whole = whole && codes[At(x + companion.dx)][At(y + companion.dy)] ==
                                         std::string(anchor->code) + std::string(companion.suffix);
            } else if (const auto quarter = FindCompanion(code)) {
                const int ax = x - quarter->second->dx;
                const int ay = y - quarter->second->dy;
                // A record may name a quarter directly, so its anchor can lie off the board: an
                // "rt" quarter at (0, 0) points to (-1, -1). IsOnBoard stops the lookup then.
                whole = IsOnBoard(ax, ay) && codes[At(ax)][At(ay)] == quarter->first->code;
            }
            if (!whole) {
                result.error = engine::Format("2x2 piece at ({0}, {1}) is not whole", x, y);
                return result;
            }
        }
    return result;
}

std::optional<float> AnchorYOffset(std::string_view code) {
    const Anchor* anchor = FindAnchor(code);
    // Quarters get no offset either, which lets a caller tell the cell that carries the piece's
    // object from the other three.
    if (!anchor) return std::nullopt;
    return anchor->yOffset;
}

void LogRefusal(int level, std::string_view why) {
    engine::Debug::LogError(engine::Format("[MAP] level {0} not started: {1}", level, why));
}

Result Decode(const GameInfo_Json& record, const ClassCheck& isBuilt) {
    Result result;
    LevelPlan& plan = result.plan.emplace();
    plan.gid = record.gid;
    Reader reader(record.gid, isBuilt, plan);
    std::string why = reader.Goals(record.goal_data);
    if (why.empty()) why = reader.DropRates(record.drop_rate);
    if (why.empty()) why = reader.Blocks(record.block_data);
    if (why.empty()) why = reader.Covers(record.block_cover_data);
    if (why.empty()) why = reader.DropBlocks(record.drop_block_data);
    if (!why.empty()) {
        LogRefusal(record.gid, why);
        // Drops the half-filled plan, so a result carries either a plan or a refusal, never both.
        // The reference plan is dead from here on.
        result.plan.reset();
        result.refusal = std::move(why);
        return result;
    }
    plan.goalScore = {record.star_point_1, record.star_point_2, record.star_point_3};
    plan.move = record.move;
    plan.movesCrystal = record.moves_crystal;
    return result;
}

} // namespace LevelDecoder
