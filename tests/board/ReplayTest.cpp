// A fixed level, seed and list of taps give one recorded board after every turn. Every later
// change to tap matching, the pang pass, gravity, refill or the end of turn runs against it;
// a difference means the game plays differently, so record anew only on purpose.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "board/TurnFixture.h"
#include "core/LevelRecords.h"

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
