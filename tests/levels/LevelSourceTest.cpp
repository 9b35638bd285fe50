// The level-source reader: what a designer writes becomes the board's strings, and every
// mistake comes back as "file:line: message".
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/levelpack/LevelSource.h"

using namespace std::string_literals;
using levelpack::LevelSet;
using levelpack::LevelSourceReader;
using levelpack::SourceError;

namespace {

// One reader serves the whole file: it is built on the first call and handed out by const
// reference, so the tests share it read-only. It knows the goal codes that GameGoalCodes()
// returns.
const LevelSourceReader& Reader() {
    static const LevelSourceReader reader(LevelSourceReader::GameGoalCodes());
    return reader;
}

// Comparing texts rather than SourceError objects checks file, line and message in one string, and
// a mismatch prints readably.
std::vector<std::string> ErrorTexts(const std::vector<SourceError>& errors) {
    std::vector<std::string> texts;
    for (const SourceError& error : errors) texts.push_back(error.Text());
    return texts;
}

// The separator goes in front of each item but the first, so none closes the text and an empty
// list gives an empty string. Expected values rely on that: 81 cells joined with '/' hold 80
// slashes.
std::string Join(const std::vector<std::string>& items, char separator) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) text += (i > 0 ? std::string(1, separator) : "") + items[i];
    return text;
}

// Nine '?' cells, the width a row must have. Each '?' comes out as "br" in the board's string.
constexpr const char* kFullRow = "? ? ? ? ? ? ? ? ?";

// A level that reads cleanly; each part can be swapped for a faulty one.
struct Parts {
    std::string moves = "moves 20";
    std::string stars = "stars 100 200 300";
    std::string goals = "goals R:5";
    std::string drop = "drop all R Y B";
    std::string extra;   // line 7
    std::map<int, std::string> rows;   // board rows by index from the top
    int rowCount = 9;
    std::vector<std::string> covers;   // the covers grid's rows, when given
};

// Lines: 1 stage, 2 level, 3 moves, 4 stars, 5 goals, 6 drop, 7 extra, 8 board, 9..17 rows,
// 18 covers, 19..27 its rows.
std::string Source(const Parts& p) {
    std::string text =
        "stage 1\nlevel 1\n" + p.moves + "\n" + p.stars + "\n" + p.goals + "\n" + p.drop + "\n" + p.extra + "\nboard\n";
    // The map is const here, so the row is fetched with count and at; operator[] would not
    // compile, as it may insert.
    for (int row = 0; row < p.rowCount; ++row) text += (p.rows.count(row) ? p.rows.at(row) : kFullRow) + "\n"s;
    if (!p.covers.empty()) text += "covers\n" + Join(p.covers, '\n') + "\n";
    return text;
}

// Starts from nine rows without covers and replaces those given. Keys count from the top and must
// lie in 0 to 8, since the index is not checked; key 8 is y 0.
std::vector<std::string> NoCoverRows(std::map<int, std::string> rows) {
    std::vector<std::string> grid(9, ". . . . . . . . .");
    for (const auto& [row, text] : rows) grid[static_cast<std::size_t>(row)] = text;
    return grid;
}

// Drops the level that was read and keeps only the messages, so an empty result means the text had
// no mistakes. The file name given here is the prefix each expected message carries.
std::vector<std::string> Read(const std::string& text) {
    std::vector<SourceError> errors;
    Reader().ReadStage("stage01.txt", text, errors);
    return ErrorTexts(errors);
}

// A small valid level for stage and gid checks: one stage file of the given gids.
std::string StageText(int stage, const std::vector<int>& gids) {
    std::string text = "stage " + std::to_string(stage) + "\n";
    for (int gid : gids) {
        text += "level " + std::to_string(gid) + "\nmoves 20\nstars 1 2 3\ngoals R:5\ndrop all R Y\nboard\n";
        for (int row = 0; row < 9; ++row) text += kFullRow + "\n"s;
    }
    return text;
}

// Both ends are included: Range(1, 15) gives the 15 gids of a full stage.
std::vector<int> Range(int first, int last) {
    std::vector<int> gids;
    for (int gid = first; gid <= last; ++gid) gids.push_back(gid);
    return gids;
}

} // namespace

TEST(LevelSourceTest, LevelBecomesTheBoardsStrings) {
    const std::string text = R"(# a comment line
stage 1

level 1
moves 25
crystal 20
stars 100 200 300   # comments may end any line
mode 3
goals R:20 bub:2 st:1
drop 0-3 R:3 Y
drop 4-8 B G:2 st
queue 2 srv R G
board
  R  -  -  -  -  -  -  -  B
  -  -  -  -  -  -  -  -  -
  -  -  -  -  -  -  -  -  -
  -  -  -  -  -  -  -  -  -
  -  -  -  -  -  -  -  -  -
  -  -  -  -  -  -  -  -  -
  -  -  -  -  -  -  -  -  -
  -  -  -  -  +  +  -  -  -
  Y  G  ?  .  oca +  -  -  -
covers
  ice .  .  .  .  .  .  .  .
  .   .  .  .  .  .  .  .  .
  .   .  .  .  .  .  .  .  .
  .   .  .  .  .  .  .  .  .
  .   .  .  .  .  .  .  .  .
  .   .  .  .  .  .  .  .  .
  .   .  .  .  .  .  .  .  .
  .   .  .  .  .  .  .  .  .
  bub bub . .  .  .  .  .  .

level 2
moves 20
stars 1 2 3
goals R:10
drop all R
board
)" + Join(std::vector<std::string>(9, kFullRow), '\n') +
                             "\n";

    std::vector<SourceError> errors;
    const levelpack::StageSource stage = Reader().ReadStage("stage01.txt", text, errors);
    EXPECT_TRUE(errors.empty()) << Join(ErrorTexts(errors), '\n');
    EXPECT_EQ(stage.stage, 1);
    // Stops the test on a wrong count, because the lines below index both levels.
    ASSERT_EQ(stage.levels.size(), 2u);
    EXPECT_EQ(stage.levels[0].line, 4);

    // Column-major from the bottom: item x * 9 + y is cell (x, y); rows were written from the top.
    std::vector<std::string> cells(81, "0");
    // The written return type makes this hand back a reference into cells; a deduced one would be
    // a copy, and the assignments below would be lost. Cell (4, 1) is item 37.
    const auto at = [&cells](int x, int y) -> std::string& { return cells[static_cast<std::size_t>(x * 9 + y)]; };
    // R opens the first written row, which is the top one, so it lands at y 8 and not at y 0.
    at(0, 8) = "b1";
    at(8, 8) = "b5";
    at(0, 0) = "b3";
    at(1, 0) = "b4";
    at(2, 0) = "br";
    at(3, 0) = "bn";
    // The source has one "oca" and three '+'. Each '+' gets its code from where it lies relative
    // to the left-bottom cell: ocalt above it, ocarb to its right, ocart diagonally.
    at(4, 0) = "oca";
    at(4, 1) = "ocalt";
    at(5, 0) = "ocarb";
    at(5, 1) = "ocart";

    const GameInfo_Json& first = stage.levels[0].record;
    EXPECT_EQ(first.gid, 1);
    EXPECT_EQ(first.block_data, Join(cells, '/'));
    // Covers are listed by x and then y, not in written order: the ice of the top row comes
    // between the two bubs of the bottom row. Each entry closes with "/".
    EXPECT_EQ(first.block_cover_data, "0_0_obu/0_8_oic/1_0_obu/");
    // Nine columns parted by '|'. A code without a number weighs 1, so "R:3 Y" becomes b1_3/b3_1/
    // in columns 0 to 3.
    EXPECT_EQ(first.drop_rate, "b1_3/b3_1/|b1_3/b3_1/|b1_3/b3_1/|b1_3/b3_1/|b5_1/b4_2/st_1/|b5_1/b4_2/st_1/|"
                               "b5_1/b4_2/st_1/|b5_1/b4_2/st_1/|b5_1/b4_2/st_1/");
    // Eight '_' part the nine columns. Two of them stand before the queue, which places it in
    // column 2, and the other columns stay empty.
    EXPECT_EQ(first.drop_block_data, "__srv/b1/b4______");
    EXPECT_EQ(first.goal_data, "b1_20/obu_2/st_1/");
    EXPECT_EQ(first.game_mode, 3);
    EXPECT_EQ(first.move, 25);
    EXPECT_EQ(first.moves_crystal, 20);
    EXPECT_EQ(first.star_point_1, 100);
    EXPECT_EQ(first.star_point_2, 200);
    EXPECT_EQ(first.star_point_3, 300);

    // Defaults, and a one-entry drop column that keeps its closing "/".
    const GameInfo_Json& second = stage.levels[1].record;
    EXPECT_EQ(second.block_data, Join(std::vector<std::string>(81, "br"), '/'));
    EXPECT_EQ(second.block_cover_data, "");
    EXPECT_EQ(second.drop_block_data, "");
    EXPECT_EQ(second.drop_rate, Join(std::vector<std::string>(9, "b1_1/"), '|'));
    EXPECT_EQ(second.game_mode, 0);
    EXPECT_EQ(second.moves_crystal, 0);
}

// Every case spoils an otherwise good level and expects exactly one message, so a mistake must not
// set off further ones.
TEST(LevelSourceTest, MistakesAreReportedWithFileAndLine) {
    struct Case {
        const char* what;
        std::function<void(Parts&)> change;
        std::string error;
    };
    const std::string hole = "- ? ? ? ? ? ? ? ?";
    const std::vector<Case> cases = {
        {"unknown line", [&](Parts& p) { p.extra = "speed 3"; },
         "stage01.txt:7: unknown line 'speed' (see levels/README.md)"},
        {"missing moves", [&](Parts& p) { p.moves = ""; }, "stage01.txt:2: level 1 needs 'moves'"},
        {"falling stars", [&](Parts& p) { p.stars = "stars 300 200 100"; },
         "stage01.txt:4: star scores must rise: 0 < first < second < third"},
        {"crystal above moves", [&](Parts& p) { p.extra = "crystal 25"; },
         "stage01.txt:7: the crystal variant is the hard one: its moves cannot exceed 'moves'"},
        {"short row",
         [&](Parts& p) {
             p.rows = {{0, "? ? ? ? ? ? ? ?"}};
         },
         "stage01.txt:9: a row holds 9 cells; it has 8"},
        {"short board", [&](Parts& p) { p.rowCount = 5; },
         "stage01.txt:8: board has 5 rows, it needs 9 (stopped at line 14)"},
        {"unknown cell",
         [&](Parts& p) {
             p.rows = {{2, "? ? zz ? ? ? ? ? ?"}};
         },
         "stage01.txt:11: unknown cell 'zz' at (2,6) (see levels/README.md)"},
        {"cover on the board",
         [&](Parts& p) {
             p.rows = {{8, "obu ? ? ? ? ? ? ? ?"}};
         },
         "stage01.txt:17: 'obu' at (0,0) is a cover: put it in the covers grid"},
        {"unknown goal", [&](Parts& p) { p.goals = "goals zz:5"; },
         "stage01.txt:5: unknown goal 'zz': not in the game's goal-code table"},
        {"goal without count", [&](Parts& p) { p.goals = "goals R"; },
         "stage01.txt:5: 'R' needs a count: write it as code:count"},
        {"goal twice", [&](Parts& p) { p.goals = "goals R:5 R:3"; },
         "stage01.txt:5: goal b1 twice: give it once with the whole count"},
        {"five goals", [&](Parts& p) { p.goals = "goals R:1 Y:1 B:1 srr:1 st:1"; },
         "stage01.txt:5: 5 goals; the level screen has 4 goal slots"},
        {"colour that never comes", [&](Parts& p) { p.goals = "goals P:5"; },
         "stage01.txt:5: goal b6:5 cannot be met: the board has 0 and none drop in"},
        {"more ice than the board has",
         [&](Parts& p) {
             // Both parts must change: two iced cells against a goal of three make the count fall
             // short by one.
             p.goals = "goals ice:3";
             p.covers = NoCoverRows({{0, "ice ice . . . . . . ."}});
         },
         "stage01.txt:5: goal oic:3 cannot be met: the board has 2 and none drop in"},
        {"column without drop rates", [&](Parts& p) { p.drop = "drop 0-7 R Y B"; },
         "stage01.txt:2: column 8 has tiles but no drop rates"},
        {"drop rates without a colour", [&](Parts& p) { p.drop = "drop all st"; },
         "stage01.txt:6: drop rates need at least one plain colour (R O Y G B P)"},
        {"column given twice", [&](Parts& p) { p.extra = "drop 3 R"; },
         "stage01.txt:7: column 3 already has drop rates (line 6)"},
        {"column out of range", [&](Parts& p) { p.drop = "drop 0-9 R"; },
         "stage01.txt:6: columns are 'all', a column 0..8, a range like 0-3, or a comma list of those; not '0-9'"},
        {"weight zero", [&](Parts& p) { p.drop = "drop all R:0"; },
         "stage01.txt:6: 'R:0': the number after ':' must be a whole number from 1"},
        {"queue of one", [&](Parts& p) { p.extra = "queue 4 st"; },
         "stage01.txt:7: a queue of one block is ignored by the game: queue two or more"},
        {"2x2 off the edge",
         [&](Parts& p) {
             // The block would need column 9 for its right half, and columns end at 8.
             p.rows = {{8, "? ? ? ? ? ? ? ? oca"}};
         },
         "stage01.txt:17: oca at (8,0) is the left-bottom of a 2x2 block: it does not fit"},
        {"2x2 quarter taken",
         [&](Parts& p) {
             p.rows = {{7, "+ ? ? ? ? ? ? ? ?"}, {8, "oca + ? ? ? ? ? ? ?"}};
         },
         "stage01.txt:16: '?' at (1,1) belongs to the 2x2 oca at (0,0): write '+' there"},
        {"stray quarter",
         [&](Parts& p) {
             p.rows = {{0, "+ ? ? ? ? ? ? ? ?"}};
         },
         "stage01.txt:9: '+' at (0,8) is not part of a 2x2 block"},
        {"cover over a hole",
         [&](Parts& p) {
             p.rows = {{8, hole}};
             p.covers = NoCoverRows({{8, "bub . . . . . . . ."}});
         },
         "stage01.txt:27: cover at (0,0) lies over a hole: covers need a tile"},
        {"ice over nothing",
         [&](Parts& p) {
             // Unlike '-', a '.' is a tile, only without a block, so this gets the ice message and
             // not the one about holes.
             p.rows = {{8, ". ? ? ? ? ? ? ? ?"}};
             p.covers = NoCoverRows({{8, "ice . . . . . . . ."}});
         },
         "stage01.txt:27: ice at (0,0) holds no block: ice locks the block under it"},
        {"unknown cover",
         [&](Parts& p) {
             p.covers = NoCoverRows({{3, ". . . R . . . . ."}});
         },
         "stage01.txt:22: unknown cover 'R' at (3,5): use bub, ice or ."},
    };
    // The unchanged parts must read cleanly first; otherwise each case below would carry a foreign
    // message as well.
    EXPECT_TRUE(Read(Source({})).empty()) << Join(Read(Source({})), '\n');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Parts parts;
        c.change(parts);
        // Comparing the whole list also fails on a second message, not just on a wrong one.
        EXPECT_EQ(Read(Source(parts)), std::vector<std::string>{c.error});
    }
}

TEST(LevelSourceTest, StagesAndGidsRunOnWithoutGaps) {
    // Given in any order, read in stage order.
    const LevelSet good =
        Reader().ReadStages({{"stage02.txt", StageText(2, {16, 17})}, {"stage01.txt", StageText(1, Range(1, 15))}});
    EXPECT_TRUE(good.ok()) << Join(ErrorTexts(good.errors), '\n');
    const std::vector<GameInfo_Json> records = good.Records();
    // 15 levels of stage 1 and 2 of stage 2.
    ASSERT_EQ(records.size(), 17u);
    // Stage 2 was handed over first, so gids rising from 1 show that the files were put in stage
    // order.
    for (std::size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].gid, static_cast<int>(i) + 1);

    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        std::vector<std::string> errors;
    };
    // A stage's first gid follows from its number, 15 * (stage - 1) + 1: stage 2 starting at 16
    // after only 14 levels, or stage 3 at 31 without a stage 2, brings no extra gid message. Only
    // the last stage may be short.
    const std::vector<Case> cases = {
        {"gap in the gids",
         {{"stage01.txt", StageText(1, {1, 2, 4})}},
         {"stage01.txt:32: level 4 should be level 3: stage 1 runs from 1 without gaps"}},
        {"short stage before another",
         {{"stage01.txt", StageText(1, Range(1, 14))}, {"stage02.txt", StageText(2, {16})}},
         {"stage01.txt:1: stage 1 holds 14 levels; a stage holds 15, the last one at least 1"}},
        {"sixteen levels",
         {{"stage01.txt", StageText(1, Range(1, 16))}},
         {"stage01.txt:1: stage 1 holds 16 levels; a stage holds 15, the last one at least 1"}},
        {"missing stage",
         {{"stage01.txt", StageText(1, Range(1, 15))}, {"stage03.txt", StageText(3, {31})}},
         {"stage03.txt:1: stage 2 is missing before stage 3"}},
        {"stage twice",
         {{"a.txt", StageText(1, {1})}, {"b.txt", StageText(1, {1})}},
         {"b.txt:1: stage 1 again (also in a.txt)"}},
        {"no stage line",
         {{"stage01.txt", "level 1\nmoves 20\n"}},
         {"stage01.txt:1: the file must begin with 'stage <number>'", "stage01.txt:1: level 1 needs 'stars'",
          "stage01.txt:1: level 1 needs 'goals'", "stage01.txt:1: level 1 needs a 'board'"}},
        {"no sources", {}, {"no level sources given"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The messages must match in number and order too; the file without a stage line yields
        // four.
        EXPECT_EQ(ErrorTexts(Reader().ReadStages(c.files).errors), c.errors);
    }
}
