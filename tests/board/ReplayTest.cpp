// A fixed level, seed and list of taps give one recorded board after every turn. Every later
// change to tap matching, the pang pass, gravity, refill or the end of turn runs against it;
// a difference means the game plays differently, so record anew only on purpose.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "board/TurnFixture.h"
#include "core/records/LevelRecords.h"

namespace {

class ReplayTest : public TurnFixture {
protected:
    // `pieces`: map codes written over the mixed cells, by cell key; the decoder adds the
    // quarters of 2×2 pieces.
    static GameInfo_Json Level(const std::map<int, std::string>& pieces = {}, const std::string& goals = "b1_500/") {
        GameInfo_Json record;
        record.gid = 1;
        std::string blocks;
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y) {
                const bool hole = (x == 0 || x == 8) && y == 8;
                unsigned mix = static_cast<unsigned>(x * 31 + y * 17 + x * y * 13 + 7);
                mix ^= mix >> 3;
                mix *= 2654435761u;
                const auto piece = pieces.find(x * 10 + y);
                blocks += hole                   ? "0/"
                          : piece != pieces.end() ? piece->second + "/"
                                                  : "b" + std::to_string((mix >> 16) % 4 + 1) + "/";
            }
        record.block_data = blocks;
        record.goal_data = goals;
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

// The same on a jelly level: jelly is 'J' in the recorded boards; the tile under the jelly at
// (6, 6) starts empty and gets nothing from above, so the first spread goes there.
class JellyReplayTest : public ReplayTest {
protected:
    static GameInfo_Json JellyLevel() {
        GameInfo_Json record = Level();
        record.gid = 2;
        std::string blocks;
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y) {
                const unsigned mix = static_cast<unsigned>(x * 7 + y * 11 + x * y * 5 + 3) * 2654435761u;
                const bool jelly = (x == 2 && y == 2) || (x == 6 && y == 6) || (x == 4 && y == 7);
                blocks += jelly ? "ojl/" : (x == 6 && y == 5) ? "bn/" : "b" + std::to_string((mix >> 16) % 4 + 1) + "/";
            }
        record.block_data = blocks;
        record.goal_data = "ojl_3/";
        record.block_cover_data = "";
        record.drop_block_data = "";
        return record;
    }

    // Rows from the top with 'J' for jelly, the jelly goal left, the score.
    std::string JellyBoard() {
        std::string text;
        for (int y = 8; y >= 0; --y) {
            for (int x = 0; x < 9; ++x) {
                const BlockBase* bb = map->GetBlock(x, y);
                text += bb && bb->GetObstacle() == OBSTACLE_BLOCK_TYPE::JELLY ? 'J' : CellChar(x, y);
            }
            text += '/';
        }
        return text + " " + std::to_string(state->GetGoalCode(0)->count) + " " + std::to_string(state->GetScore());
    }
};

TEST_F(JellyReplayTest, AJellyLevelGivesTheRecordedBoards) {
    map->random = engine::SystemRandom(20261227);
    ASSERT_TRUE(map->StartLevel(JellyLevel()));
    state->gameState = IngameStateManager::GAME_STATE::PLAY;
    map->UpdateBlockImage(false);

    const struct {
        int x, y;
    } taps[] = {{0, 0}, {3, 3}, {5, 5}, {1, 7}, {7, 2}, {2, 3}, {6, 4}, {4, 6}, {8, 8}, {0, 4}};
    // Rows from the top, the jelly goal left, the score: the spread into the empty tile, three
    // jellies in one move, no spread after a removal or a tap that was no move.
    const std::vector<std::string> recorded = {
        "move YGYYORRGY/RROGJGOGO/YGROYYJGR/GGGGYOJRG/ORGRYRYRY/GRYYYGGRR/OOJRGYORG/YOROGOYRY/ROGGGRRRO/ 4 60",
        "move YGYOYYGGY/RRYYORRGO/YGYGGGOGR/GGOOROJRG/ORRGRRYRY/GRGROGGRR/OOGRGYORG/YOROGOYRY/ROGGGRRRO/ 1 800",
        "none YGYOYYGGY/RRYYORRGO/YGYGGGOGR/GGOOROJRG/ORRGRRYRY/GRGROGGRR/OOGRGYORG/YOROGOYRY/ROGGGRRRO/ 1 800",
        "move GRYOYYGGY/YGYYORRGO/YGYGGGOGR/GGOOROJJG/ORRGRRYRY/GRGROGGRR/OOGRGYORG/YOROGOYRY/ROGGGRRRO/ 2 840",
        "move GRYOYGGYY/YGYYOYRYY/YGYGGROYO/GGOORGJRR/ORRGRO.GG/GRGRORYOY/OOGRGGGGG/YOROGYOGY/ROGGGOYGO/ 1 1200",
        "move GROOYGGYY/YGGYOYRYY/YGYGGROYO/GGYORGJRR/ORYGROJGG/GRORORYOY/OORRGGGGG/YOROGYOGY/ROGGGOYGO/ 2 1240",
        "none GROOYGGYY/YGGYOYRYY/YGYGGROYO/GGYORGJRR/ORYGROJGG/GRORORYOY/OORRGGGGG/YOROGYOGY/ROGGGOYGO/ 2 1240",
        "move GRORRGGYY/YGGOYYRYY/YGYYOROYO/GGYORGJRR/ORYGROJJG/GRORORYOY/OORRGGGGG/YOROGYOGY/ROGGGOYGO/ 3 1280",
        "move GRORRGGOR/YGGOYYRRY/YGYYOROGO/GGYORGJRR/ORYGROJJG/GRORORJOY/OORRGGGGG/YOROGYOGY/ROGGGOYGO/ 4 1380",
        "none GRORRGGOR/YGGOYYRRY/YGYYOROGO/GGYORGJRR/ORYGROJJG/GRORORJOY/OORRGGGGG/YOROGYOGY/ROGGGOYGO/ 4 1380",
    };
    std::vector<std::string> played;
    for (const auto& tap : taps) {
        const bool moved = Tap(tap.x, tap.y);
        Settle();
        h.RunSeconds(1.0);
        Settle();
        played.push_back(std::string(moved ? "move " : "none ") + JellyBoard());
    }
    EXPECT_EQ(played, recorded);
}

TEST_F(ReplayTest, ALevelWithACanAndALargePumpkinGivesTheRecordedBoards) {
    map->random = engine::SystemRandom(20261227);
    ASSERT_TRUE(map->StartLevel(Level({{22, "oca"}, {55, "opu2"}}, "oca_9/opu_1/")));
    state->gameState = IngameStateManager::GAME_STATE::PLAY;
    map->UpdateBlockImage(false);

    const struct {
        int x, y;
    } taps[] = {{2, 4}, {1, 3}, {1, 3}, {1, 2}, {1, 2}, {0, 2}, {1, 2}, {1, 2}, {2, 1}, {2, 1}, {1, 2}, {1, 2}};
    // The can takes the pops beside it; the large pumpkin, hit by no special, holds.
    const std::vector<std::string> recorded = {
        "move #YROYORO/YYORORGOY/RGOOY??YO/OGGYR??OR/ORROGRGOG/GR??YGOOY/RY??yGGYO/ORORYOGRR/RYGOYRYGY/ 260",
        "move #GOOYORO/YRRRORGOY/RYOOY??YO/OYOYR??OR/OGGOGRGOG/GG??YGOOY/RY??yGGYO/ORORYOGRR/RYGOYRYGY/ 520",
        "move #GGOYORO/YYORORGOY/YGROY??YO/RROYR??OR/OYOOGRGOG/OY??YGOOY/RY??yGGYO/ORORYOGRR/RYGOYRYGY/ 800",
        "move #GGOYORO/YYORORGOY/YRROY??YO/RGOYR??OR/OYOOGRGOG/OG??YGOOY/RR??yGGYO/ORORYOGRR/RYGOYRYGY/ 1060",
        "move #RGOYORO/OGORORGOY/YGROY??YO/YYOYR??OR/RROOGRGOG/OG??YGOOY/OY??yGGYO/OGORYOGRR/RYGOYRYGY/ 1220",
        "move #RGOYORO/YGORORGOY/YGROY??YO/YYOYR??OR/OROOGRGOG/YG??YGOOY/YY??yGGYO/RGORYOGRR/RYGOYRYGY/ 1280",
        "move #ORRYORO/GRRRORGOY/YGGOY??YO/YGORR??OR/YYROGRGOG/YROYYGOOY/OGOOyGGYO/RGORYOGRR/RYGOYRYGY/ 1440",
        "move #RRRYORO/GGRRORGOY/YOGOY??YO/YRORR??OR/YGROGRGOG/YGOYYGOOY/OYOOyGGYO/RRORYOGRR/RYGOYRYGY/ 1480",
        "move #RRYYORO/GGYRORGOY/YOORY??YO/YRROR??OR/YGRRGRGOG/YGGOYGOOY/OYOYYGGYO/RRRRYOGRR/RYGOYRYGY/ 1760",
        "move #OOYYORO/YRRYORGOY/YGYRY??YO/GOORR??OR/YRROGRGOG/YGRRYGOOY/YGGOYGGYO/YYOYYOGRR/OYGOYRYGY/ 1860",
        "move #RGYYORO/YOOYORGOY/YORRY??YO/GRYRR??OR/YGOOGRGOG/YORRYGOOY/YRROYGGYO/YYOYYOGRR/OYGOYRYGY/ 1920",
        "move #RYYYORO/YRRYORGOY/YOGYY??YO/GOORR??OR/YRRRGRGOG/YGYOYGOOY/YOOOYGGYO/YYOYYOGRR/OYGOYRYGY/ 2000",
    };
    std::vector<std::string> played;
    for (const auto& tap : taps) played.push_back(Turn(tap.x, tap.y));
    EXPECT_EQ(played, recorded);
}

TEST_F(ReplayTest, ALevelWithBringDownsGivesTheRecordedBoards) {
    map->random = engine::SystemRandom(20261228);
    ASSERT_TRUE(map->StartLevel(Level({{42, "bd1"}, {62, "bd2"}}, "bd1_2/")));
    state->gameState = IngameStateManager::GAME_STATE::PLAY;
    map->UpdateBlockImage(false);

    const struct {
        int x, y;
    } taps[] = {{7, 1}, {4, 0}, {5, 2}, {4, 2}, {4, 2}, {4, 3}, {4, 3}, {4, 2}, {4, 2}, {4, 2}, {3, 1}, {3, 2}};
    // The bring-down under the ice at (4, 2) falls once the ice breaks and is collected in the
    // second move; the 2x2 piece stays, held by the blocks under its left column.
    const std::vector<std::string> recorded = {
        "move #YYOYORO/RYORORGOG/OYGOYYoYY/YYRYRYYOO/OYYOGRGOR/GRGYYG??G/RYRG?G??Y/ORORYOG.O/RYGOYRYGY/ 40",
        "move #YYOOORO/RYORRRGOG/OYGORYoYY/YYRYYYYOO/OYYOORGOR/GRGYYG??G/RYRGRG??Y/ORORGOG.O/RYGOYRYGY/ 780",
        "move #YYOOORO/RYORROGOG/OYGOROoYY/YYRYYRYOO/OYYOOYGOR/GRGYYY??G/RYRGRR??Y/ORORGOG.O/RYGOYRYGY/ 820",
        "move #YYOORRO/RYOROOGOG/OYGOROoYY/YYRYROYOO/OYYOYRGOR/GRGYOY??G/RYRGYY??Y/ORORGOG.O/RYGOYRYGY/ 860",
        "move #YYOOGRO/RYOROYGOG/OYGOORoYY/YYRYROYOO/OYYOROGOR/GRGYYO??G/RYRGOR??Y/ORORGOG.O/RYGOYRYGY/ 920",
        "move #YYORGRO/RYOOOYGOG/OYGRORoYY/YYROOOYOO/OYYYROGOR/GRGORO??G/RYRGOR??Y/ORORGOG.O/RYGOYRYGY/ 960",
        "move #YYORGRO/RYOOGYGOG/OYGRRRoYY/YYROOOYOO/OYYYOOGOR/GRGOOO??G/RYRGOR??Y/ORORGOG.O/RYGOYRYGY/ 1000",
        "move #YYGRYRO/RYOOORGOG/OYGOGGoYY/YYRORGYOO/OYYRRYGOR/GRGYGR??G/RYRGRR??Y/ORORGOG.O/RYGOYRYGY/ 1180",
        "move #YYGGORO/RYOORYGOG/OYGOOYoYY/YYROGRYOO/OYYRRGGOR/GRGYRG??G/RYRGGY??Y/ORORGOG.O/RYGOYRYGY/ 1240",
        "move #YYYRORO/RYOGOYGOG/OYGOGYoYY/YYRORRYOO/OYYOOGGOR/GRGRGG??G/RYRYRY??Y/ORORROG.O/RYGOYRYGY/ 1300",
        "move #YYOOORO/RYOYOYGOG/OYGGRYoYY/YYROORYOO/OYYOGGGOR/GRGORG??G/RYRROY??Y/OROYGOG.O/RYGOYRYGY/ 1360",
        "move #YYGOORO/RYYOOYGOG/OYOYRYoYY/YYGGORYOO/OYROGGGOR/GRYORG??G/RYGOOY??Y/OROYGOG.O/RYGOYRYGY/ 1400",
    };
    std::vector<std::string> played;
    for (const auto& tap : taps) played.push_back(Turn(tap.x, tap.y));
    EXPECT_EQ(played, recorded);
}

} // namespace
