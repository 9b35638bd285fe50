// The quest board's rules as tables: texts, progress and state (a goal of 0 included), new
// quests, cancels, the medal bonus, the extra box, availability, the tutorial hints and the
// goal icons of every kind band.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameGlobalData.h"
#include "core/Singleton.h"
#include "core/locale/LocaleManager.h"
#include "core/ui/ImageManager.h"
#include "engine/Debug.h"
#include "progression/QuestRules.h"
#include "support/EngineHarness.h"

namespace {

// The qid comes from the goal kind alone, so kind 2 gives "q2" and two quests built with the same
// kind share an id. That matters wherever a test marks one as shown. Progress defaults to 0, the
// state in which a quest can still count as new.
QuestInfo_Json QuestRulesQuest(int goal, int goalNum, int progress = 0) {
    QuestInfo_Json q;
    q.qid = "q" + std::to_string(goal);
    q.q_goal = goal;
    q.q_goal_num = goalNum;
    q.process_value = progress;
    return q;
}

class QuestRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests write static fields such as showedQuestList, quest_min_level and
        // isShowBunnyQuest. Resetting before and after each test keeps those values from deciding
        // the next one, whatever order they run in.
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
    }
    void TearDown() override {
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
    }
    // As a fixture member it is built before SetUp and destroyed after TearDown, so both resets
    // run while the harness is alive.
    testing_support::EngineHarness h;
};

TEST_F(QuestRulesTest, TheTextNamesTheLevelToReachForKindOneAndTheGoalCountOtherwise) {
    LocaleManager* locale = LocaleManager::Instance();
    ASSERT_NE(locale, nullptr);
    // In a raw string the two backslashes reach the JSON parser, which leaves one backslash
    // followed by the letter n in the table. The expected text has a real line break there, so
    // Text has to convert the pair itself.
    locale->ParsingLocaleJson(R"([[1, "Quest_Clear_Levels", "Clear up to level {0}"],
                                  [2, "Quest_Two_Lines", "Pop {0}\\nred blocks"]])");
    struct Case {
        int goal, from, goalNum;
        const char* script;
        const char* text;
    };
    // Kind 1 adds the starting level to the count, 40 + 3 = 43, while the other kinds ignore the
    // starting level. In the last row 2147483647 + 1 no longer fits in 32 bits, so the sum needs a
    // wider type.
    const Case cases[] = {
        {1, 40, 3, "Quest_Clear_Levels", "Clear up to level 43"},
        {1, 40, 3, "Reach {0}", "Reach 43"}, // not a key: the text itself
        {52, 40, 3, "Reach {0}", "Reach 3"}, // the first quest counts like kind 1 but names the count
        {2, 40, 3, "Quest_Two_Lines", "Pop 3\nred blocks"},
        {5, 0, 12, "Remove {0}\\nblue blocks", "Remove 12\nblue blocks"}, // the break made before the lookup
        {8, 0, 2, "No placeholder", "No placeholder"},
        {1, 2147483647, 1, "{0}", "2147483648"}, // no overflow on server values
    };
    for (const Case& c : cases) {
        QuestInfo_Json q = QuestRulesQuest(c.goal, c.goalNum);
        q.q_limit_level_s = c.from;
        q.q_script = c.script;
        EXPECT_EQ(QuestRules::Text(q, locale), c.text) << c.script;
    }
    QuestInfo_Json q = QuestRulesQuest(1, 3);
    q.q_limit_level_s = 40;
    q.q_script = "Quest_Clear_Levels";
    EXPECT_EQ(QuestRules::Text(q, nullptr), "Quest_Clear_Levels") << "without tables: the text itself";
}

TEST_F(QuestRulesTest, ProgressRatioStateAndGaugeWithAGoalOfZeroCountedAsMet) {
    struct Case {
        int goalNum, progress;
        const char* text;
        double ratio;
        bool complete;
    };
    // Only the ratio may pass 1: progress 7 of 5 gives 1.4, yet the text stops at "5/5". A goal of
    // zero or less never reaches a division; it reads "0/0" with ratio 1.0, whatever the progress.
    const Case cases[] = {
        {5, 3, "3/5", 0.6, false}, {5, 7, "5/5", 1.4, true}, {5, 5, "5/5", 1.0, true},  {5, 0, "0/5", 0.0, false},
        {0, 0, "0/0", 1.0, true},  {0, 4, "0/0", 1.0, true}, {-2, 0, "0/0", 1.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.progress) + " of " + std::to_string(c.goalNum));
        const QuestInfo_Json q = QuestRulesQuest(3, c.goalNum, c.progress);
        EXPECT_EQ(QuestRules::ProgressText(q), c.text);
        EXPECT_DOUBLE_EQ(QuestRules::Ratio(q), c.ratio);
        // The gauge is the ratio capped at a full bar, so 1.4 becomes 1.0 here while 0.6 stays as
        // it is.
        EXPECT_FLOAT_EQ(QuestRules::GaugeValue(q), static_cast<float>(std::min(c.ratio, 1.0)));
        EXPECT_EQ(QuestRules::IsComplete(q), c.complete);
    }
    // 5 of 5 and the goal of 0 count as complete and 4 of 5 does not, hence 2.
    const std::vector<QuestInfo_Json> board = {QuestRulesQuest(2, 5, 5), QuestRulesQuest(3, 5, 4), QuestRulesQuest(4, 0, 0)};
    EXPECT_EQ(QuestRules::CompleteCount(&board), 2);
    EXPECT_EQ(QuestRules::CompleteCount(nullptr), 0);
}

TEST_F(QuestRulesTest, AQuestIsNewWithoutProgressUntilPresentedAndCancelsNeedBothCounts) {
    QuestInfo_Json fresh = QuestRulesQuest(2, 5);
    const QuestInfo_Json started = QuestRulesQuest(3, 5, 1);
    EXPECT_TRUE(QuestRules::IsNew(fresh));
    EXPECT_FALSE(QuestRules::IsNew(started));
    // The board holds copies taken before anything is marked. When AnyNew turns false further
    // down, it is because the id is in showedQuestList, not because a flag changed on the quest
    // object.
    std::vector<QuestInfo_Json> board = {started, fresh};
    EXPECT_TRUE(QuestRules::AnyNew(&board));
    QuestRules::MarkShown(fresh);
    // The second call must not add the id again; the list is expected to hold "q2" once.
    QuestRules::MarkShown(fresh);
    EXPECT_EQ(GameGlobalData::showedQuestList, std::vector<std::string>{"q2"});
    EXPECT_FALSE(QuestRules::IsNew(fresh));
    EXPECT_FALSE(QuestRules::AnyNew(&board));
    EXPECT_FALSE(QuestRules::AnyNew(nullptr));

    struct Case {
        const char* name;
        int progress, cancelable, cancelsLeft;
        bool boardPresent, can;
    };
    // Cancelling needs an unfinished quest, its own cancelable flag and at least one cancel left
    // on the board. Each failing row breaks just one condition: progress 5 of 5, for instance,
    // blocks it although both counts are 1.
    const Case cases[] = {
        {"running, cancelable", 2, 1, 1, true, true}, {"complete", 5, 1, 1, true, false},
        {"no cancels left", 2, 1, 0, true, false},    {"not cancelable", 2, 0, 3, true, false},
        {"no board state", 2, 1, 1, false, false},
    };
    for (const Case& c : cases) {
        QuestInfo_Json q = QuestRulesQuest(2, 5, c.progress);
        q.q_cancelable = c.cancelable;
        QuestBasicInfo_Json basic;
        basic.quest_cancel_able_cnt = c.cancelsLeft;
        EXPECT_EQ(QuestRules::CanCancel(q, c.boardPresent ? &basic : nullptr), c.can) << c.name;
    }
    // An ad is asked for only when the first argument is 0 and an ad is loaded; changing either
    // one makes the cancel free.
    EXPECT_TRUE(QuestRules::CancelCostsAd(0, true));
    EXPECT_FALSE(QuestRules::CancelCostsAd(0, false)) << "no ad loaded: free";
    EXPECT_FALSE(QuestRules::CancelCostsAd(1, true)) << "a payer cancels free";
}

TEST_F(QuestRulesTest, TheMedalBonusIsHalfTheRewardDuringTheBuffAndNeverForCoins) {
    struct Case {
        int kind, amount, buff;
        QuestRules::MedalBonus bonus;
    };
    // Half is taken in whole numbers, so 25 gives 12. An amount of 1 gives 0 and the bonus is
    // still shown, as "(+0)". Kind 9 gets the empty bonus even with the buff on, while kind 5
    // shows that the bonus is not limited to kind 1.
    const Case cases[] = {
        {1, 25, 1, {true, "(+12)"}}, {1, 1, 1, {true, "(+0)"}}, {1, 25, 0, {}}, {9, 25, 1, {}}, {9, 25, 0, {}},
        {5, 40, 1, {true, "(+20)"}},
    };
    for (const Case& c : cases) {
        QuestInfo_Json q = QuestRulesQuest(2, 5);
        q.q_reward_1 = c.kind;
        q.q_reward_1_num = c.amount;
        EXPECT_EQ(QuestRules::MedalBonusOf(q, c.buff), c.bonus) << c.kind << " " << c.amount << " " << c.buff;
    }
}

TEST_F(QuestRulesTest, TheExtraBoxLightsAStepPerFinishedQuestAndOpensAfterThree) {
    QuestExtraInfo_Json extra;
    for (int process : {0, 1, 2, 3, 5}) {
        extra.extraGoalProcess = process;
        std::string lit;
        // Builds one character per step so that all steps compare at once. A step is lit when its
        // index is below the process: 2 lights steps 0 and 1 and gives "110". A process of 5
        // lights no more than the three steps there are.
        for (int step = 0; step < QuestRules::kExtraBoxSteps; ++step)
            lit += QuestRules::ExtraStepLit(&extra, step) ? '1' : '0';
        const std::string expected = process == 0 ? "000" : process == 1 ? "100" : process == 2 ? "110" : "111";
        EXPECT_EQ(lit, expected) << process;
        EXPECT_EQ(QuestRules::ExtraBoxClaimable(&extra), process > 2) << process;
    }
    EXPECT_FALSE(QuestRules::ExtraStepLit(nullptr, 0));
    EXPECT_FALSE(QuestRules::ExtraBoxClaimable(nullptr));
}

TEST_F(QuestRulesTest, AvailabilityAndTheCoinQuestHintsFollowTheLevelReached) {
    GameGlobalData::quest_min_level = 7;
    EXPECT_FALSE(QuestRules::IsBoardOpen(6));
    EXPECT_TRUE(QuestRules::IsBoardOpen(7));

    EXPECT_FALSE(QuestRules::IsFeatureActive(6, false));
    EXPECT_TRUE(QuestRules::IsFeatureActive(7, false));
    // A clear counts as one level more: 6 passes as 7, but 5 only gets to 6 and stays below the
    // minimum.
    EXPECT_TRUE(QuestRules::IsFeatureActive(6, true)) << "right after a clear";
    EXPECT_FALSE(QuestRules::IsFeatureActive(5, true));
    // This flag opens the feature at any level, even 1, so it is set only after the checks that
    // expect false.
    GameGlobalData::isShowBunnyQuest = true;
    EXPECT_TRUE(QuestRules::IsFeatureActive(1, false));

    QuestInfo_Json coin = QuestRulesQuest(2, 5);
    coin.q_reward_1 = QuestRules::kRewardCoin;
    // The copy keeps the qid "q2", so marking the coin quest as shown marks this one too. Its
    // start hint is therefore checked before MarkShown, where only the reward kind can turn it
    // off.
    QuestInfo_Json medal = coin;
    medal.q_reward_1 = QuestRules::kRewardMedal;
    EXPECT_TRUE(QuestRules::ShowsStartHint(coin, 7));
    EXPECT_FALSE(QuestRules::ShowsStartHint(coin, 8));
    EXPECT_FALSE(QuestRules::ShowsStartHint(medal, 7));
    QuestRules::MarkShown(coin);
    EXPECT_FALSE(QuestRules::ShowsStartHint(coin, 7)) << "presented already";

    // Both quests are now complete at 5 of 5. The claim hint still appears for the coin quest
    // although it was marked as shown, unlike the start hint.
    coin.process_value = 5;
    medal.process_value = 5;
    struct Case {
        int level;
        bool afterClear, hint;
    };
    // Level 17 is the last with a claim hint, and a clear again adds one: 16 after a clear counts
    // as 17 and passes, 17 counts as 18 and fails.
    for (const Case c : {Case{10, false, true}, Case{17, false, true}, Case{17, true, false}, Case{16, true, true},
                         Case{18, false, false}})
        EXPECT_EQ(QuestRules::ShowsClaimHint(coin, c.level, c.afterClear), c.hint) << c.level << " " << c.afterClear;
    EXPECT_FALSE(QuestRules::ShowsClaimHint(medal, 10, false));
    coin.process_value = 4;
    EXPECT_FALSE(QuestRules::ShowsClaimHint(coin, 10, false)) << "not complete";
}

TEST_F(QuestRulesTest, GoalIconsComeFromTheirTablesForEveryKindBand) {
    using T = QuestRules::IconTable;
    struct Case {
        int kind;
        QuestRules::IconEntry entry;
    };
    // Rows sit mostly at the edges of each band. Kinds 2 to 7 use block kind - 1, kinds 8 to 37
    // use icon kind - 7, so 27 gives 20, and 56 to 60 use kind - 55. The rest follow no single
    // offset: 47 and 48 map to 32 and 31, in reverse order, as do 49 and 50. Kinds without a
    // picture return the empty entry.
    const Case cases[] = {
        {1, {T::questIconImage, 0}},
        {52, {T::questIconImage, 0}},
        {2, {T::NormalBlock, 1}},
        {7, {T::NormalBlock, 6}},
        {8, {T::questIconImage, 1}},
        {12, {T::questIconImage, 5}},
        {13, {T::questIconImage, 6}},
        {27, {T::questIconImage, 20}},
        {28, {T::questIconImage, 21}},
        {30, {T::questIconImage, 23}},
        {31, {T::questIconImage, 24}},
        {32, {T::questIconImage, 25}},
        {37, {T::questIconImage, 30}},
        {38, {T::questRewardImage, 8}},
        {39, {T::questRewardImage, 6}},
        {40, {T::questRewardImage, 7}},
        {41, {T::questRewardImage, 2}},
        {44, {T::questRewardImage, 5}},
        {45, {}},
        {46, {}},
        {47, {T::questIconImage, 32}},
        {48, {T::questIconImage, 31}},
        {49, {T::questIconImage, 34}},
        {50, {T::questIconImage, 33}},
        {51, {T::questIconImage, 35}},
        {53, {T::TreasureRewardIconImage, 11}},
        {54, {T::BunnyImage, 0}},
        {55, {T::JandiImage, 0}},
        {56, {T::questIconImage, 1}},
        {60, {T::questIconImage, 5}},
        {61, {T::NormalBlock, 7}},
        {0, {}},
        {62, {}},
        {-1, {}},
    };
    ImageManager* images = ImageManager::Instance();
    ASSERT_NE(images, nullptr);
    const auto table = [](const char* prefix, int n) {
        std::vector<std::string> sprites;
        for (int i = 0; i < n; ++i) sprites.push_back(std::string(prefix) + std::to_string(i));
        return sprites;
    };
    // Each sprite name carries its table and index, so a wrong table or offset yields a different
    // string. The sizes cover the highest entries used: 36 icons for index 35 of kind 51, 8 blocks
    // for index 7 of kind 61.
    images->questIconImage = table("qi", 36);
    images->NormalBlock = table("nb", 8);
    images->questRewardImage = table("qr", 9);
    images->TreasureRewardIconImage = table("tr", 17);
    images->JandiImage = table("jd", 1);
    images->BunnyImage = "bunny";
    // Indexed by the numeric value of IconTable, so this order has to follow the enumerators.
    // BunnyImage is a single string without an index and is handled before the lookup.
    const char* prefixes[] = {"", "qi", "nb", "qr", "tr", "bunny", "jd"};
    for (const Case& c : cases) {
        EXPECT_EQ(QuestRules::GoalIconEntry(c.kind), c.entry) << c.kind;
        const std::string sprite = c.entry.table == T::None ? ""
                                   : c.entry.table == T::BunnyImage
                                       ? "bunny"
                                       : prefixes[static_cast<int>(c.entry.table)] + std::to_string(c.entry.index);
        EXPECT_EQ(QuestRules::GoalIcon(*images, c.kind), sprite) << c.kind;
    }
    EXPECT_EQ(QuestRules::RewardIcon(*images, 1), "qr0");
    EXPECT_EQ(QuestRules::RewardIcon(*images, 9), "qr1");
    // An unmapped kind gives an empty name. The extra box has its own mapping: kind 9 has a
    // picture as a quest reward but none there.
    EXPECT_EQ(QuestRules::RewardIcon(*images, 2), "");
    EXPECT_EQ(QuestRules::ExtraRewardIcon(*images, 8), "qr8");
    EXPECT_EQ(QuestRules::ExtraRewardIcon(*images, 9), "");

    images->questIconImage.resize(10); // left too short by the scene: no picture, one line
    // Clearing first ensures the line found below comes from these lookups. Kind 51 asks for entry
    // 35 and kind 31 for entry 24, both past the 10 sprites left.
    engine::Debug::ClearCapturedLines();
    EXPECT_EQ(QuestRules::GoalIcon(*images, 51), "");
    EXPECT_EQ(QuestRules::GoalIcon(*images, 31), "");
    EXPECT_TRUE(engine::Debug::HasLine("[ImageManager] questIconImage holds 10 sprites; entry 35 was asked for"));
}

} // namespace
