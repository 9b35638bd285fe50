// The costume model and the capsule machine's rules: wearable costumes, the worn entry, the
// card order, the defaults; the free n-th coin draw, the draws left, the price, what each
// capsule grants and how it looks.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/GameGlobalData.h"
#include "core/Singleton.h"
#include "core/records/CostumeRecords.h"
#include "economy/LifeManager.h"
#include "engine/Debug.h"
#include "engine/KeyValueStore.h"
#include "progression/GachaRules.h"
#include "support/EngineHarness.h"

namespace {

using G = GameGlobalData;
using Look = GachaRules::BallImageType;

// Fills one catalogue row. GetItemInfo reads reward_1 and GetItemCountInfo reads reward_1_num, so
// Spec(33, "A", 8, 9, 1800) asks for 8 cards and answers 9 and 1800.
CostuemSpec Spec(int iid, const char* grade, int cards, int reward = 0, int seconds = 0) {
    CostuemSpec spec;
    spec.iid = iid;
    spec.card_grade = grade;
    spec.require_card = cards;
    spec.reward_1 = reward;
    spec.reward_1_num = seconds;
    return spec;
}

// Six costumes; the player holds the basic one (worn), 31 complete, 32 collecting, 34 with
// a catalogue entry needing no card.
CostumeInfo Model() {
    CostumeInfo info;
    // The catalogue runs in id order while the owned list below has 32 before 31, so the sorting
    // test can tell a real sort from a copy of the owned list.
    info.specCostume = {Spec(30, "B", 0), Spec(31, "A", 5, 16, 3600), Spec(32, "B", 5, 17, 3600),
                        Spec(33, "A", 8, 9, 1800), Spec(34, "S", 0, 10, 3600), Spec(35, "S", 10, 23, 3600)};
    info.myCostumeList = {{30, 1, 1}, {32, 4, 0}, {31, 5, 0}, {34, 0, 0}};
    return info;
}

class CostumeModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSingletonsForTest();
        G::ResetForTest();
    }
    void TearDown() override {
        ResetSingletonsForTest();
        G::ResetForTest();
    }
    // As a member, the harness is built before SetUp and destroyed after TearDown, so both resets
    // run while it is alive.
    testing_support::EngineHarness h;
};

TEST_F(CostumeModelTest, WearableLookupsAndDefaults) {
    const CostumeInfo info = Model();
    // Wearable means owned with at least the asked count: 31 has 5 of 5, 32 has 4 of 5, and 34
    // passes with 0 of 0.
    EXPECT_TRUE(info.IsWearable(31)) << "equal counts";
    EXPECT_FALSE(info.IsWearable(32)) << "one short";
    EXPECT_TRUE(info.IsWearable(34)) << "no card asked";
    EXPECT_FALSE(info.IsWearable(35)) << "not owned";
    EXPECT_EQ(info.GetGradeString(34), "S");
    // An id outside the catalogue falls back to grade "B" and item 0 instead of failing, and so
    // does an empty model.
    EXPECT_EQ(info.GetGradeString(99), "B");
    EXPECT_EQ(info.GetItemInfo(31), 16);
    EXPECT_EQ(info.GetItemCountInfo(33), 1800);
    EXPECT_EQ(info.GetItemInfo(99), 0);
    EXPECT_EQ(CostumeInfo().GetGradeString(31), "B");
    EXPECT_EQ(CostumeInfo::GetCurrentCostumeIID(), 30) << "nothing stored yet";
    // Wearable costumes come first (30, 31, 34), then the held but incomplete 32, then the unowned
    // 33 and 35, with ids rising inside a group.
    EXPECT_EQ(info.SortCardID(), (std::vector<int>{30, 31, 34, 32, 33, 35}));
}

TEST_F(CostumeModelTest, TheWornEntryIsTheFirstFlaggedUntilAWearReplacesIt) {
    CostumeInfo info = Model();
    // Index 2 is 31 in the owned list, so two entries are now flagged and the lookup has to settle
    // on the earlier one, 30 at index 0.
    info.myCostumeList[2].is_wear = 1; // 31 flagged too
    ASSERT_NE(info.GetWearingCostumeInfo(), nullptr);
    EXPECT_EQ(info.GetWearingCostumeInfo()->iid, 30);

    EXPECT_TRUE(info.WearingInfoUpdate(34));
    // After the wear both 31 and 34 are flagged, and 31 stands earlier in the list. Getting 34
    // back shows that the model holds on to the worn entry; a fresh search for the first flag
    // would give 31.
    EXPECT_EQ(info.GetWearingCostumeInfo()->iid, 34);
    EXPECT_EQ(info.Owned(30)->is_wear, 0);
    EXPECT_EQ(info.Owned(31)->is_wear, 1) << "only the held worn entry loses its flag";
    EXPECT_EQ(CostumeInfo::GetCurrentCostumeIID(), 34);

    engine::Debug::CaptureLines(true);
    // Wearing an unowned id must leave the worn entry as it was and report the id in the log.
    EXPECT_FALSE(info.WearingInfoUpdate(35));
    EXPECT_TRUE(engine::Debug::HasLine("costume wearing failed - iid : 35"));
    engine::Debug::CaptureLines(false);
    EXPECT_EQ(info.GetWearingCostumeInfo()->iid, 34);

    CostumeInfo none;
    EXPECT_FALSE(none.WearingInfoUpdate(31));
    EXPECT_EQ(none.GetWearingCostumeInfo(), nullptr);
}

TEST_F(CostumeModelTest, TheFreeNthDrawTheDrawsLeftAndThePrice) {
    // With a positive option, a draw is free when the paid count is a positive multiple of it, and
    // the draws left are 5 - paid % every: 6 paid of 5 gives 5 - 1 = 4, while 7 of 10 gives -2 and
    // so nothing. A negative count is taken as zero, since -1 % 5 is -1 and would give 6. An
    // option of 0 must be caught before the remainder is taken.
    const struct {
        int paid, every;
        bool free;
        std::optional<int> left;
    } cases[] = {
        {0, 5, false, 5},
        {4, 5, false, 1},
        {5, 5, true, 5},
        {6, 5, false, 4},
        {10, 5, true, 5},
        {15, 5, true, 5},
        {3, 0, false, std::nullopt},
        {-1, 5, false, 5},
        {0, 10, false, 5},
        {3, 10, false, 2},
        {7, 10, false, std::nullopt},
        {2, 3, false, 3},
    };
    // The draws left start from a fixed 5 whatever the option; a count below one is not shown.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.paid << " paid, every " << c.every);
        EXPECT_EQ(GachaRules::IsFreeNthDraw(c.paid, c.every), c.free);
        EXPECT_EQ(GachaRules::DrawsLeft(c.paid, c.every), c.left);
    }
}

TEST_F(CostumeModelTest, CapsulesLooksGrantsAndAmounts) {
    const CostumeInfo info = Model();
    // Costume ids take their look from the catalogue grade, so 31 (A) and 34 (S) differ and the
    // uncatalogued 36 has none. The lower ids here have a look without being in the catalogue.
    const struct {
        int id;
        std::optional<Look> look;
    } looks[] = {{12, Look::CARD_S}, {20, Look::CARD_S}, {21, Look::CARD_S}, {25, Look::CARD_S},
                 {16, Look::ITEM},   {29, Look::ITEM},   {31, Look::CARD_B_A}, {34, Look::CARD_S},
                 {36, std::nullopt}};
    for (const auto& c : looks) EXPECT_EQ(GachaRules::BallLook(c.id, &info), c.look) << c.id;
    EXPECT_EQ(GachaRules::BallLook(31, nullptr), std::nullopt) << "a card without a catalogue";

    EXPECT_EQ(GachaRules::AmountText(600), "x600");
    EXPECT_EQ(GachaRules::AmountText(1800), "30min");
    // Minutes are rounded down: 3599 / 60 gives 59.
    EXPECT_EQ(GachaRules::AmountText(3599), "59min");
    EXPECT_EQ(GachaRules::AmountText(7200), "2hr");

    LifeManager* lives = LifeManager::Instance();
    ASSERT_NE(lives, nullptr);
    // Both fields start from zero so that the total below comes from this draw alone.
    lives->isTurtleBuff = 0;
    lives->TurtleBuffTime = 0;
    // Ids 16 and 18 both feed the turtle time, 600 + 300 = 900. Card 31 comes twice, and the count
    // reported is 3, not the sum of 5. Capsule 29 grants nothing but still takes a place among the
    // five looks.
    const GachaRules::OpenedDraw opened =
        GachaRules::OpenDraw({{1, 16, 600}, {1, 31, 2}, {1, 18, 300}, {1, 31, 3}, {1, 29, 9}}, &info);
    EXPECT_EQ(lives->isTurtleBuff, 1) << "started when off";
    EXPECT_EQ(lives->TurtleBuffTime, 900) << "then added on";
    EXPECT_TRUE(opened.hasDuplicateCard);
    EXPECT_EQ(opened.duplicateCardId, 31);
    EXPECT_EQ(opened.duplicateCardCount, 3);
    EXPECT_EQ(opened.looks.size(), 5u);
    EXPECT_FALSE(GachaRules::GrantCapsule({1, 29, 9})) << "an unknown id grants nothing";
}

TEST_F(CostumeModelTest, TheFirstCompletedCostumeCountsTheBasicOne) {
    CostumeInfo info = Model();
    info.myCostumeList = {{30, 1, 1}, {31, 5, 0}};
    // Two complete costumes, the basic one and 31, make the first completion. The second argument
    // says whether it was reported before, and true suppresses it.
    EXPECT_TRUE(GachaRules::IsFirstCostumeMax(info, false));
    EXPECT_FALSE(GachaRules::IsFirstCostumeMax(info, true)) << "reported once per device";
    info.myCostumeList.push_back({34, 0, 0});
    EXPECT_FALSE(GachaRules::IsFirstCostumeMax(info, false)) << "a third complete costume is not the first";
}

} // namespace
