// A fixed level, seed and list of taps give one recorded board after every turn. Every later
// change to tap matching, the pang pass, gravity, refill or the end of turn runs against it;
// a difference means the game plays differently, so record anew only on purpose.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "board/TurnFixture.h"
#include "core/LevelRecords.h"

namespace {

class ReplayTest : public TurnFixture {
protected:
    static GameInfo_Json Level() {
        GameInfo_Json record;
        record.gid = 1;
        std::string blocks;
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y) {
                const bool hole = (x == 0 || x == 8) && y == 8;
                unsigned mix = static_cast<unsigned>(x * 31 + y * 17 + x * y * 13 + 7);
                mix ^= mix >> 3;
                mix *= 2654435761u;
                blocks += hole ? "0/" : "b" + std::to_string((mix >> 16) % 4 + 1) + "/";
            }
        record.block_data = blocks;
        record.goal_data = "b1_500/";
        std::string rates;
        for (int x = 0; x < 9; ++x) rates += std::string(x ? "|" : "") + "b1_25/b2_25/b3_30/b4_20/";
        record.drop_rate = rates;
        record.block_cover_data = "4_2_oic/6_6_oic/";
        record.drop_block_data = "____b1/b1/b2/b2/";
        record.star_point_1 = 1000;
        record.star_point_2 = 2000;
        record.star_point_3 = 3000;
        record.move = 30;
        return record;
    }

    // The board after a turn: its rows from the top, the score and whether the tap was a move.
    std::string Turn(int x, int y) {
        const bool moved = Tap(x, y);
        Settle();
        h.RunSeconds(1.0); // a shuffle, when the turn left no move
        Settle();
        std::string text = moved ? "move " : "none ";
        for (const std::string& row : BoardText()) text += row + "/";
        return text + " " + std::to_string(state->GetScore());
    }
};

TEST_F(ReplayTest, AFixedLevelSeedAndTapsGiveTheRecordedBoards) {
    map->random = engine::SystemRandom(20261226);
    ASSERT_TRUE(map->StartLevel(Level()));
    state->gameState = IngameStateManager::GAME_STATE::PLAY;
    map->UpdateBlockImage(false);

    const struct {
        int x, y;
    } taps[] = {{0, 5}, {2, 5}, {5, 2}, {7, 7}, {1, 4}, {3, 8}, {6, 3}, {0, 4}, {2, 4}, {5, 1}, {7, 5}, {1, 2}};
    // Rows from the top, then the score; the ice at (6, 6) keeps the tiles below it empty.
    const std::vector<std::string> recorded = {
        "move #YYOYORO/ORGRORGOY/RYOOYYoYO/OGGYRYYOR/OYROGRGOG/GRGYYGOOY/RYRGyGGYO/ORORYOGRR/RYGOYRYGY/ 160",
        "move #ROOYORO/OYYRORGOY/RRGOYYoYO/OYOYRYYOR/OYROGRGOG/GRGYYGOOY/RYRGyGGYO/ORORYOGRR/RYGOYRYGY/ 200",
        "move #ROOYYRO/OYYROGGOY/RRGOYOoYO/OYOYRR.OR/OYROGY.OG/GRGYYYYOY/RYRGYRGYO/ORORYOORR/RYGOYRYGY/ 480",
        "move #ROOYYRY/OYYROGGGY/RRGOYOoYO/OYOYRR.OR/OYROGY.OG/GRGYYYYOY/RYRGYRGYO/ORORYOORR/RYGOYRYGY/ 520",
        "move #YOOYYRY/OGYROGGGY/RRGOYOoYO/OYOYRR.OR/ORROGY.OG/GRGYYYYOY/RYRGYRGYO/ORORYOORR/RYGOYRYGY/ 560",
        "move #YYYYYRY/OGYROGGGY/RRGOYOoYO/OYOYRR.OR/ORROGY.OG/GRGYYYYOY/RYRGYRGYO/ORORYOORR/RYGOYRYGY/ 600",
        "move #YYROGRY/OGYYOGGGY/RRGRRYoYO/OYOORG.OR/ORRYYO.OG/GRGOOR.OY/RYRGYRGYO/ORORROORR/RYGOGRYGY/ 760",
        "move #YYROGRY/YGYYOGGGY/ORGRRYoYO/OYOORG.OR/RRRYYO.OG/GRGOOR.OY/RYRGYRGYO/ORORROORR/RYGOGRYGY/ 800",
        "move #YGROGRY/ORYYOGGGY/YYYRRYoYO/OGGORG.OR/OROYYO.OG/GYGOOR.OY/RYRGYRGYO/ORORROORR/RYGOGRYGY/ 880",
        "move #YGROORY/ORYYOGGGY/YYYRRGoYO/OGGORY.OR/OROYYG.OG/GYGOOO.OY/RYRGYR.YO/ORORRRGRR/RYGOGRYGY/ 920",
        "move #YGROORY/ORYYOGGRY/YYYRRGoOO/OGGORY.YR/OROYYG.GG/GYGOOO.YY/RYRGYR.YO/ORORRRGRR/RYGOGRYGY/ 980",
        "move #YGROORY/OOYYOGGRY/YYYRRGoOO/ORGORY.YR/OYOYYG.GG/GGGOOO.YY/RRRGYR.YO/ORORRRGRR/RYGOGRYGY/ 1020",
    };
    std::vector<std::string> played;
    for (const auto& tap : taps) played.push_back(Turn(tap.x, tap.y));
    EXPECT_EQ(played, recorded);
}

// The same board with specials placed on it: a lone rocket, a lone TNT (two blasts) whose
// chain reaches a TNT with a rocket, a lone UFO, a rocket pair and what is left, each tapped
// in turn; '?' marks a special. The taps run the blasts, their chains and the combinations
// through their pang passes and the end of turn; then the board, the score and the count.
TEST_F(ReplayTest, AFixedLevelWithSpecialsGivesTheRecordedBoards) {
    map->random = engine::SystemRandom(20261226);
    match->random_ = engine::SystemRandom(4242);
    GameInfo_Json record = Level();
    std::vector<std::string> cells;
    for (std::size_t start = 0, end; (end = record.block_data.find('/', start)) != std::string::npos; start = end + 1)
        cells.push_back(record.block_data.substr(start, end - start));
    const auto set = [&cells](int x, int y, const char* code) { cells[static_cast<std::size_t>(x * 9 + y)] = code; };
    set(1, 1, "srh");
    set(7, 2, "st");
    set(4, 6, "su2");
    set(2, 4, "srh");
    set(2, 5, "srv");
    set(6, 5, "st");
    set(7, 5, "srv");
    set(5, 0, "su3");
    set(5, 1, "st");
    record.block_data.clear();
    for (const std::string& cell : cells) record.block_data += cell + "/";
    ASSERT_TRUE(map->StartLevel(record));
    state->gameState = IngameStateManager::GAME_STATE::PLAY;
    map->UpdateBlockImage(false);
    h.RunSeconds(1.0); // past the specials' creation effects

    std::vector<std::string> played;
    const auto turn = [&](int x, int y) {
        std::string text = Tap(x, y) ? "move " : "none ";
        h.RunSeconds(6.0); // the longest blast and its chains
        Settle();
        h.RunSeconds(1.0); // a shuffle, when the turn left no move
        Settle();
        for (const std::string& row : BoardText()) text += row + "/";
        played.push_back(text + " " + std::to_string(state->GetScore()) + " " + std::to_string(match->getRemainingPang()));
    };
    // The first special left on the board, wherever the falls have carried it.
    const auto anySpecial = [this] {
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y)
                if (BlockBase* bb = map->GetBlock(x, y); bb && bb->GetSpecial() != SPECIAL_BLOCK_TYPE::NONE)
                    return std::pair{x, y};
        return std::pair{0, 0};
    };
    turn(1, 1); // the lone rocket
    turn(7, 2); // the lone TNT
    turn(4, 6); // the UFO
    turn(2, 4); // the rocket pair
    for (int k = 0; k < 2; ++k) {
        const auto [x, y] = anySpecial();
        turn(x, y);
    }

    const std::vector<std::string> recorded = {
        "move #YGYYYRG/OYYOOGGYO/RYOROOoRO/OYGORR.OY/YY?YRR.YY/OY?OYO.OG/GRGYOR.GG/RYRG?Y.GY/RYGOR?.RO/ 880 0",
        "move #YGYYYRY/OYYOOGGRY/RYOROOoGO/OYGORR.YO/YY?YRR.RO/OY?OYO.OY/GRGYOR.YY/RYRG?Y.OY/RYGOR?.RO/ 960 0",
        "move #YGOROGY/OYYYYYORY/RYORYGOGO/OYGORRYYO/YY?YRRGRO/OY?OYOOOY/GRGYORRYY/RYRG?YGOY/RYGOR?ORO/ 1240 0",
        "move #RYROYRR/YYGOROGYO/OYGYYYORY/RYYRYGOGO/OYGORRYYO/OYROYOOOY/GRGYORRYY/RYOG?YGOY/RYROR?ORO/ 1840 0",
        "move #RRYOOGY/OYYOYYOGR/RYGOGYYRG/OYGRRYYYY/YYYRYGRRY/RYGYYRGGY/GRRRRRYYY/RYGYYYRYY/RYRGR?GRY/ 2280 0",
        "move #OOOOYOO/YOGOOYOYG/OGRGGYYYO/RRGORGGYY/OOGOOROGY/RYGRGORRR/GORRRGGRY/RRGRRRRGR/RRRGRRGRG/ 2960 0",
    };
    EXPECT_EQ(played, recorded);
}

} // namespace
