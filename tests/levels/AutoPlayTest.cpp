// The autoplayer: one seed gives one play through the play scene, a play always comes to the
// session's end decision, the bot goes for the level's goals rather than the biggest cluster
// and fires the specials it finds.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/AutoPlayer.h"
#include "core/records/LevelRecords.h"
#include "tools/levelpack/LevelSource.h"

namespace fs = std::filesystem;
using autoplay::AutoPlayer;
using autoplay::Outcome;
using autoplay::PlayResult;

namespace {

GameInfo_Json SourceLevel(int gid) {
    const levelpack::LevelSourceReader reader(levelpack::LevelSourceReader::GameGoalCodes());
    const levelpack::LevelSet set = reader.ReadFiles({fs::path(DORVANE_LEVEL_SOURCE_DIR) / "stage01.txt"});
    for (const auto& error : set.errors) ADD_FAILURE() << error.Text();
    for (const GameInfo_Json& level : set.Records())
        if (level.gid == gid) return level;
    ADD_FAILURE() << "no level " << gid;
    return {};
}

// A record laid out by columns from the bottom: `columns[x]` holds rows y = 0..8 as letters
// R O Y G B P, '-' for no tile.
GameInfo_Json HandLevel(const std::vector<std::string>& columns, const std::string& goals, int moves) {
    GameInfo_Json record;
    record.gid = 1;
    for (const std::string& column : columns)
        for (char c : column) {
            const std::string letters = "ROYGBP";
            record.block_data += c == '-' ? "0/" : "b" + std::to_string(letters.find(c) + 1) + "/";
        }
    for (int x = 0; x < 9; ++x) record.drop_rate += std::string(x ? "|" : "") + "b3_1/b4_1/";
    record.goal_data = goals;
    record.star_point_1 = 100;
    record.star_point_2 = 200;
    record.star_point_3 = 300;
    record.move = moves;
    return record;
}

void ExpectSamePlay(const PlayResult& a, const PlayResult& b) {
    EXPECT_EQ(a.outcome, b.outcome);
    EXPECT_EQ(a.taps, b.taps);
    EXPECT_EQ(a.score, b.score);
    EXPECT_EQ(a.movesLeft, b.movesLeft);
    EXPECT_EQ(a.frames, b.frames);
}

TEST(AutoPlayTest, AFixedSeedPlaysALevelToTheSameEndEveryTime) {
    const GameInfo_Json level = SourceLevel(5);
    const AutoPlayer bot;
    const PlayResult first = bot.Play(level, 42);
    const PlayResult again = bot.Play(level, 42);
    ExpectSamePlay(first, again);

    // Won or out of moves, whatever the balance of the day: a play always comes to an end.
    ASSERT_TRUE(first.outcome == Outcome::Won || first.outcome == Outcome::OutOfMoves) << first.note;
    EXPECT_EQ(first.movesUsed + first.movesLeft, level.move);
    EXPECT_EQ(static_cast<int>(first.taps.size()), first.movesUsed);
    EXPECT_GT(first.score, 0);

    // Another play in between changes nothing: each play has a board of its own.
    (void)bot.Play(SourceLevel(6), 7);
    ExpectSamePlay(first, bot.Play(level, 42));
}

TEST(AutoPlayTest, ALevelThatCannotBeWonEndsOutOfMovesNotStuck) {
    // Green and yellow refill a board of reds and blues; the goal asks for purple that never comes.
    const GameInfo_Json level = HandLevel(std::vector<std::string>(9, "RRBBRRBBR"), "b6_5/", 4);
    const PlayResult play = AutoPlayer().Play(level, 3);
    EXPECT_EQ(play.outcome, Outcome::OutOfMoves) << play.note;
    EXPECT_EQ(play.movesUsed, 4);
    EXPECT_EQ(play.movesLeft, 0);
}

TEST(AutoPlayTest, TheBotTakesTheGoalsColourOverABiggerCluster) {
    // Column 0 is all blue (nine), column 1 holds the only reds, a pair at the bottom.
    std::vector<std::string> columns(9, "GYGYGYGYG");
    columns[0] = "BBBBBBBBB";
    columns[1] = "RRYGYGYGY";
    autoplay::Options calm;
    calm.noise = 0.0;
    const PlayResult play = AutoPlayer(calm).Play(HandLevel(columns, "b1_2/", 5), 1);
    ASSERT_FALSE(play.taps.empty());
    EXPECT_EQ(play.taps.front() / 10, 1) << "first tap at cell key " << play.taps.front();
    EXPECT_TRUE(play.won()) << play.note;
    EXPECT_EQ(play.movesUsed, 1);
}

// A rocket laid on a board without a single pair: the only move there is, and it counts for
// the rocket goal once it has been fired through the touch handler.
TEST(AutoPlayTest, ARocketOnTheBoardIsFiredForTheRocketGoal) {
    std::vector<std::string> columns;
    for (int x = 0; x < 9; ++x) columns.push_back(x % 2 ? "RGRGRGRGR" : "BYBYBYBYB");
    GameInfo_Json level = HandLevel(columns, "srr_1/", 3);
    level.block_data.replace(level.block_data.find("b1/"), 3, "srh/"); // cell (1, 0)
    const PlayResult play = AutoPlayer().Play(level, 5);
    EXPECT_TRUE(play.won()) << play.note << play.openGoals;
    ASSERT_EQ(play.taps.size(), 1u);
    EXPECT_EQ(play.taps.front(), 10);
}

// The balance rests on this: the bot never looks at the moves it has left, so a play with
// fewer moves is the same play cut short, won exactly when it met the goals in time.
TEST(AutoPlayTest, FewerMovesCutTheSamePlayShort) {
    GameInfo_Json level = SourceLevel(5);
    level.move = 40;
    const PlayResult generous = AutoPlayer().Play(level, 11);
    ASSERT_TRUE(generous.won()) << generous.note;

    level.move = generous.movesUsed;
    const PlayResult justEnough = AutoPlayer().Play(level, 11);
    EXPECT_TRUE(justEnough.won()) << justEnough.note;
    EXPECT_EQ(justEnough.taps, generous.taps);
    EXPECT_EQ(justEnough.score, generous.score);
    EXPECT_EQ(justEnough.movesLeft, 0);

    level.move = generous.movesUsed - 1;
    const PlayResult shortOne = AutoPlayer().Play(level, 11);
    EXPECT_EQ(shortOne.outcome, Outcome::OutOfMoves) << shortOne.note;
    EXPECT_EQ(shortOne.taps, std::vector<int>(generous.taps.begin(), generous.taps.end() - 1));
}

} // namespace
