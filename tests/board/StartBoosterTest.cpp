// Start boosters on the board: placed on random plain cells at level start, the ones that do
// not fit waiting as icons above the board and landing after a later column pass, the
// tutorial's fixed booster, and the board never left refusing taps with nothing to place.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "board/FxOneTryBooster.h"
#include "board/RocketBlock.h"
#include "board/TNTBlock.h"
#include "board/TurnFixture.h"
#include "board/UFOBlock.h"
#include "core/ui/ImageManager.h"

namespace {

using SPECIAL = SPECIAL_BLOCK_TYPE;

class StartBoosterTest : public TurnFixture {
protected:
    void SetUp() override {
        TurnFixture::SetUp();
        ImageManager::Instance()->BoosterItemImage = {"Booster_UFO", "Booster_TNT", "Booster_Rocket"};
    }

    // The plain cells, recorded as the level build does once the covers are on.
    void RecordPlainCells() {
        map->genericPosList.clear();
        for (int x = 0; x < IngameMapManager::kBoardSize; ++x)
            for (int y = 0; y < IngameMapManager::kBoardSize; ++y)
                if (BlockBase* bb = map->GetBlock(x, y); bb && bb->GetSpecial() == SPECIAL::NONE &&
                                                          bb->GetObstacle() == OBSTACLE_BLOCK_TYPE::NONE &&
                                                          !bb->HasHardCover())
                    map->genericPosList.push_back(IngameMapManager::CellKey(x, y));
    }

    // Cell key → kind of every special on the board.
    std::map<int, SPECIAL> Specials() const {
        std::map<int, SPECIAL> found;
        for (int x = 0; x < IngameMapManager::kBoardSize; ++x)
            for (int y = 0; y < IngameMapManager::kBoardSize; ++y)
                if (BlockBase* bb = map->GetBlock(x, y); bb && bb->GetSpecial() != SPECIAL::NONE)
                    found[IngameMapManager::CellKey(x, y)] = bb->GetSpecial();
        return found;
    }

    static std::map<SPECIAL, int> Kinds(const std::map<int, SPECIAL>& specials) {
        std::map<SPECIAL, int> kinds;
        for (const auto& [key, kind] : specials) {
            // A start rocket may face either way; both count as rockets.
            ++kinds[kind == SPECIAL::ROCKET_VER ? SPECIAL::ROCKET_HOR : kind];
        }
        return kinds;
    }

    std::vector<engine::Ref<FxOneTryBooster>> WaitingIcons() const { return map->startBoosterStack; }

    static std::string IconSprite(const FxOneTryBooster* icon) { return icon->imgIcon->sprite; }

    void TakeOffIce(int x, int y) {
        BlockCoverBase* cover = map->PopBlockCover(x, y);
        ASSERT_NE(cover, nullptr);
        pool().Despawn(cover->gameObject());
    }

    // Frames until no icon is out of the pool, at most two seconds of them.
    int FramesUntilIconsLanded(const std::vector<engine::Ref<FxOneTryBooster>>& icons) {
        const auto flying = [&] {
            for (const auto& icon : icons)
                if (icon && pool().IsSpawned(icon->gameObject())) return true;
            return false;
        };
        int frames = 0;
        while (flying() && frames < 120) {
            h.StepFrame();
            ++frames;
        }
        return frames;
    }
};

class StartBoosterWithRoomTest : public StartBoosterTest, public ::testing::WithParamInterface<int> {};

TEST_P(StartBoosterWithRoomTest, EveryBoosterReplacesADifferentPlainCellAtOnceAndNoneAnIcedOne) {
    map->random = engine::SystemRandom(GetParam());
    Layout({"GGGGGG", "GGGGGG", "GGGGGG", "GGr"}); // 20 plain cells and one iced red
    RecordPlainCells();
    ASSERT_EQ(map->genericPosList.size(), 20u);

    map->SetStartItem(2, 1, 0);

    const auto specials = Specials();
    EXPECT_EQ(specials.size(), 3u);
    EXPECT_EQ(Kinds(specials), (std::map<SPECIAL, int>{{SPECIAL::ROCKET_HOR, 2}, {SPECIAL::UFO, 1}}));
    EXPECT_EQ(specials.count(IngameMapManager::CellKey(2, 0)), 0u) << "the iced cell stays as it is";
    EXPECT_TRUE(map->GetBlock(2, 0)->HasHardCover());
    EXPECT_TRUE(WaitingIcons().empty());
    EXPECT_FALSE(map->HasQueuedStartItem());
    EXPECT_FALSE(map->GetIsSettingStartItem());
    for (const auto& [key, kind] : specials) {
        BlockBase* bb = map->GetBlock(IngameMapManager::KeyX(key), IngameMapManager::KeyY(key));
        EXPECT_EQ(bb->GetBlockState(), STATE::IDLE);
        if (auto* rocket = dynamic_cast<RocketBlock*>(bb)) {
            EXPECT_TRUE(rocket->needChangeDirection) << "a start rocket turns at the first end of move";
        }
        if (kind == SPECIAL::UFO) {
            EXPECT_EQ(bb->GetColor(), COLOR::GREEN) << "the colour of the plain blocks around it, not the iced red";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, StartBoosterWithRoomTest, ::testing::Values(1, 2, 3, 4, 5, 6));

TEST_F(StartBoosterTest, OverflowIconsWaitAboveTheBoardAndLandUFOThenTNTThenRocketAfterALaterPass) {
    // No plain cell at level start: everything waits.
    Layout({"rgb", "gbr"});
    RecordPlainCells();
    map->SetStartItem(1, 1, 1);

    const auto icons = WaitingIcons();
    ASSERT_EQ(icons.size(), 3u);
    for (const auto& icon : icons) {
        EXPECT_EQ(icon->transform().position(), engine::Vector3(-4.f, 5.5f, 0.f));
        EXPECT_TRUE(pool().IsSpawned(icon->gameObject()));
    }
    // Last in, first out: the top of the stack is the UFO.
    EXPECT_EQ(IconSprite(icons[0].get()), "Booster_Rocket");
    EXPECT_EQ(IconSprite(icons[1].get()), "Booster_TNT");
    EXPECT_EQ(IconSprite(icons[2].get()), "Booster_UFO");
    EXPECT_TRUE(Specials().empty());
    EXPECT_EQ(map->remain_start_item_ufo + map->remain_start_item_tnt + map->remain_start_item_rocket, 3);

    // Two cells become plain: the UFO and the TNT fly there, the rocket keeps waiting.
    TakeOffIce(0, 0);
    TakeOffIce(2, 1);
    map->PangBlocks(false);
    EXPECT_TRUE(map->GetIsSettingStartItem()) << "taps are refused until the first icon lands";
    h.StepFrame();
    EXPECT_EQ(IconSprite(icons[2].get()), "Booster_UFO");
    EXPECT_EQ(icons[2]->specialType, ToInt(SPECIAL::UFO));
    EXPECT_EQ(icons[1]->specialType, ToInt(SPECIAL::TNT));
    EXPECT_GT(FramesUntilIconsLanded({icons[1], icons[2]}), 30) << "a flight of several cells at 10 a second";
    EXPECT_FALSE(map->GetIsSettingStartItem());
    EXPECT_EQ(Kinds(Specials()), (std::map<SPECIAL, int>{{SPECIAL::UFO, 1}, {SPECIAL::TNT, 1}}));
    EXPECT_EQ(map->remain_start_item_rocket, 1);
    EXPECT_EQ(icons[0]->transform().position(), engine::Vector3(-4.f, 5.5f, 0.f));

    // The next pass frees one more cell for the rocket.
    TakeOffIce(1, 0);
    map->PangBlocks(false);
    FramesUntilIconsLanded({icons[0]});
    EXPECT_EQ(Kinds(Specials()),
              (std::map<SPECIAL, int>{{SPECIAL::UFO, 1}, {SPECIAL::TNT, 1}, {SPECIAL::ROCKET_HOR, 1}}));
    EXPECT_FALSE(map->HasQueuedStartItem());
    EXPECT_TRUE(map->startBoosterStack.empty());
    EXPECT_EQ(Specials().count(IngameMapManager::CellKey(1, 0)), 1u);
}

TEST_F(StartBoosterTest, TooFewPlainCellsPlaceWhatFitsAtOnceAndTheRestWaits) {
    Layout({"Gbr", "rbG"});
    RecordPlainCells();
    map->SetStartItem(1, 1, 1);

    EXPECT_EQ(Kinds(Specials()), (std::map<SPECIAL, int>{{SPECIAL::UFO, 1}, {SPECIAL::TNT, 1}}));
    ASSERT_EQ(WaitingIcons().size(), 1u);
    EXPECT_EQ(IconSprite(WaitingIcons()[0].get()), "Booster_Rocket");
    EXPECT_EQ(map->remain_start_item_rocket, 1);
}

TEST_F(StartBoosterTest, APassWithNoPlainCellLeavesTapsOpenAndKeepsTheBoostersQueued) {
    Layout({"rg", "gr"});
    RecordPlainCells();
    map->SetStartItem(0, 1, 1);
    ASSERT_EQ(WaitingIcons().size(), 2u);

    map->PangBlocks(false);
    EXPECT_FALSE(map->GetIsSettingStartItem()) << "no icon left, so nothing else would clear it";
    EXPECT_TRUE(engine::Debug::HasLine("no plain cell for the waiting start boosters (1 UFO, 1 TNT, 0 rocket)"));
    EXPECT_EQ(map->remain_start_item_ufo, 1);
    EXPECT_EQ(map->remain_start_item_tnt, 1);
    for (const auto& icon : WaitingIcons()) EXPECT_TRUE(pool().IsSpawned(icon->gameObject()));

    // A later pass with a plain cell takes the first of them.
    TakeOffIce(0, 0);
    map->PangBlocks(false);
    FramesUntilIconsLanded(WaitingIcons());
    EXPECT_EQ(Kinds(Specials()), (std::map<SPECIAL, int>{{SPECIAL::UFO, 1}}));
    EXPECT_EQ(map->remain_start_item_tnt, 1);
}

TEST_F(StartBoosterTest, TheDeferredPlacementWaitsUntilNoBlastIsPending) {
    Layout({"rg", "gR"});
    RecordPlainCells();
    map->SetStartItem(0, 2, 0); // one fits, one waits
    ASSERT_EQ(WaitingIcons().size(), 1u);
    const auto icon = WaitingIcons()[0];

    match->remainingPang = 1;
    map->HoldAndSetStartItem();
    TakeOffIce(0, 0);
    h.RunSeconds(0.5);
    EXPECT_EQ(icon->transform().position(), engine::Vector3(-4.f, 5.5f, 0.f)) << "a blast is still running";
    match->remainingPang = 0;
    h.RunSeconds(0.15);
    EXPECT_NE(icon->transform().position(), engine::Vector3(-4.f, 5.5f, 0.f));
    FramesUntilIconsLanded({icon});
    EXPECT_EQ(Kinds(Specials()), (std::map<SPECIAL, int>{{SPECIAL::UFO, 2}}));
}

TEST_F(StartBoosterTest, TheTutorialBoosterIsAVerticalRocketThatSkipsItsTurnAndNoRandomRocketFollows) {
    Layout({"GGGG", "GGGG"});
    RecordPlainCells();
    map->SetStartItemPosition(2, 1, 8);
    map->SetStartItem(0, 0, 0);

    const auto specials = Specials();
    ASSERT_EQ(specials.size(), 1u);
    ASSERT_EQ(specials.begin()->first, IngameMapManager::CellKey(2, 1));
    auto* rocket = dynamic_cast<RocketBlock*>(map->GetBlock(2, 1));
    ASSERT_NE(rocket, nullptr);
    EXPECT_EQ(rocket->GetSpecial(), SPECIAL::ROCKET_VER);
    EXPECT_FALSE(rocket->needChangeDirection);
    EXPECT_EQ(map->remain_start_item_rocket, 0);
    EXPECT_EQ(map->startItemId, -1);
    EXPECT_EQ(map->startItemPosX, -1);
}

TEST_F(StartBoosterTest, ATutorialBoosterOnAFullBoardSendsTheChosenOneItDisplacedToWaitInsteadOfHanging) {
    Layout({"GGG"});
    RecordPlainCells();
    map->SetStartItemPosition(1, 0, 8); // the player chose three UFOs for three plain cells
    map->SetStartItem(0, 3, 0);

    EXPECT_EQ(Kinds(Specials()), (std::map<SPECIAL, int>{{SPECIAL::ROCKET_HOR, 1}, {SPECIAL::UFO, 2}}));
    ASSERT_EQ(WaitingIcons().size(), 1u);
    EXPECT_EQ(IconSprite(WaitingIcons()[0].get()), "Booster_UFO");
    EXPECT_EQ(map->remain_start_item_ufo, 1);
}

TEST_F(StartBoosterTest, AnIconWhoseCellChangedWhileItFlewTakesAnotherPlainCellOrWaitsAgain) {
    Layout({"Gr", "gr"});
    // The cell it was sent to now holds an iced block: the only plain cell takes it.
    map->SetNewStartItem(1, 0, SPECIAL::TNT);
    EXPECT_EQ(Specials(), (std::map<int, SPECIAL>{{IngameMapManager::CellKey(0, 1), SPECIAL::TNT}}));
    EXPECT_TRUE(map->GetBlock(1, 0)->HasHardCover());

    // Nothing plain left: it goes back to the queue with a fresh icon above the board.
    map->IsSettingStartItem = true;
    map->SetNewStartItem(0, 0, SPECIAL::UFO);
    EXPECT_EQ(map->remain_start_item_ufo, 1);
    ASSERT_EQ(WaitingIcons().size(), 1u);
    EXPECT_EQ(IconSprite(WaitingIcons()[0].get()), "Booster_UFO");
    EXPECT_FALSE(map->GetIsSettingStartItem());
    EXPECT_TRUE(engine::Debug::HasLine("found no plain cell; it waits for a later pass"));

    map->SetNewStartItem(0, 0, SPECIAL::NONE);
    EXPECT_TRUE(engine::Debug::HasLine("start booster kind 1 is not a rocket, TNT or UFO"));
}

} // namespace
