// The clear popup's quest row on the manual clock: what SetSlot shows, the fill half a second
// after SetAnimation, the completion mark at 1.5 s, and a row destroyed early running neither.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/Singleton.h"
#include "core/ui/ImageManager.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Templates.h"
#include "progression/ClearQuestSlot.h"
#include "support/EngineHarness.h"

namespace {

class QuestClearSlotTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
        UserGameDataContainer record;
        // AddQuest writes through this optional list, so it must hold a value, even an empty one,
        // before a quest is added.
        record.questProcessList.emplace();
        GameDataManager::Instance()->gameDataContainer = std::move(record);
        ImageManager* images = ImageManager::Instance();
        images->NormalBlock = {"nb0", "nb1", "nb2", "nb3", "nb4", "nb5", "nb6", "nb7"};
        // Just index 0 gets a name of its own, so a row showing qi_level proves that kind 1 took
        // the first icon and not some other.
        images->questIconImage = std::vector<std::string>(36, "qi");
        images->questIconImage[0] = "qi_level";
        ClearQuestSlot::RegisterTemplate();
        h.StepFrame();
    }
    void TearDown() override {
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
    }

    // A quest of the kind at `progress` of `goal`, the level's counts already added.
    int AddQuest(int kind, int goal, int progress) {
        std::vector<QuestInfo_Json>& quests = *GameDataManager::GameData()->questProcessList;
        QuestInfo_Json q;
        q.qid = "q" + std::to_string(quests.size());
        q.q_goal = kind;
        q.q_goal_num = goal;
        q.process_value = progress;
        quests.push_back(q);
        return static_cast<int>(quests.size()) - 1;
    }
    ClearQuestSlot* Row(int idx) {
        engine::GameObject* row = engine::Templates::Instantiate(ClearQuestSlot::kTemplateName);
        if (!row) return nullptr;
        auto* slot = row->GetComponent<ClearQuestSlot>();
        slot->SetSlot(idx);
        return slot;
    }
    // Steps the manual clock to `seconds` after the start of the fill.
    void RunTo(double seconds) {
        // The argument is a time since SetAnimation, not a length: after RunTo(0.45), RunTo(1.0)
        // steps 0.55 s more. Calls must go forward in time, and the clock must not be stepped
        // elsewhere between them.
        h.RunSeconds(seconds - elapsed);
        elapsed = seconds;
    }
    static bool Marked(const ClearQuestSlot& slot) { return slot.CompleteAni.get()->activeSelf(); }

    testing_support::EngineHarness h;
    double elapsed = 0;
};

TEST_F(QuestClearSlotTest, FourOfFiveFillsToEightTenthsWithoutTheMark) {
    ClearQuestSlot* slot = Row(AddQuest(3, 5, 4));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->questGoalProcessText.get()->text, "4/5");
    EXPECT_EQ(slot->iconImage.get()->sprite, "nb2");
    // SetSlot stores 4 / 5 = 0.8 as the target, while the visible fill stays at 0 until the
    // animation.
    EXPECT_FLOAT_EQ(slot->guageValue, 0.8f);
    EXPECT_FLOAT_EQ(slot->questSlideImage.get()->fillAmount, 0.f);

    slot->SetAnimation();
    RunTo(0.45);
    EXPECT_FLOAT_EQ(slot->questSlideImage.get()->fillAmount, 0.f) << "the fill waits half a second";
    RunTo(1.0);
    // Checked between the ends rather than against a number, so the shape of the easing is left
    // open.
    const float halfway = slot->questSlideImage.get()->fillAmount;
    EXPECT_GT(halfway, 0.f);
    EXPECT_LT(halfway, 0.8f);
    // Past the 1.5 s at which a finished quest is marked, so the missing mark comes from the
    // unfinished goal.
    RunTo(2.5);
    EXPECT_FLOAT_EQ(slot->questSlideImage.get()->fillAmount, 0.8f);
    EXPECT_FALSE(Marked(*slot));
}

TEST_F(QuestClearSlotTest, SevenOfFiveFillsToFullAndMarksAtOneAndAHalfSeconds) {
    ClearQuestSlot* slot = Row(AddQuest(1, 5, 7));
    ASSERT_NE(slot, nullptr);
    // Progress beyond the goal is cut to it, in the text (5/5, not 7/5) and in the fill (1, not
    // 1.4).
    EXPECT_EQ(slot->questGoalProcessText.get()->text, "5/5");
    EXPECT_EQ(slot->iconImage.get()->sprite, "qi_level");
    EXPECT_FLOAT_EQ(slot->guageValue, 1.f);

    slot->SetAnimation();
    // 1.45 s and 1.55 s bracket the mark at 1.5 s, leaving room for whole frames.
    RunTo(1.45);
    EXPECT_FALSE(Marked(*slot));
    RunTo(1.55);
    EXPECT_TRUE(Marked(*slot));
    EXPECT_FLOAT_EQ(slot->questSlideImage.get()->fillAmount, 1.f);
}

// A goal of zero counts as reached. A plain floating-point 0 / 0 would give NaN, which the checks
// for a full gauge would reject.
TEST_F(QuestClearSlotTest, AGoalOfZeroFillsToFullAndMarks) {
    ClearQuestSlot* slot = Row(AddQuest(2, 0, 0));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->questGoalProcessText.get()->text, "0/0");
    EXPECT_FLOAT_EQ(slot->guageValue, 1.f);
    slot->SetAnimation();
    RunTo(2.0);
    EXPECT_FLOAT_EQ(slot->questSlideImage.get()->fillAmount, 1.f);
    EXPECT_TRUE(Marked(*slot));
}

TEST_F(QuestClearSlotTest, ARowDestroyedBeforeItsTimersRunsNeitherStep) {
    // 9 of 5 is a finished quest, so both the fill and the mark would run if the row lived on.
    ClearQuestSlot* slot = Row(AddQuest(4, 5, 9));
    ASSERT_NE(slot, nullptr);
    // The gauge and the mark live outside the row here, so they outlive it and show what ran.
    engine::GameObject* outside = engine::GameObject::CreateUI("Outside");
    auto* gauge = engine::GameObject::CreateUI("Gauge", outside)->AddComponent<engine::Image>();
    engine::GameObject* mark = engine::GameObject::CreateUI("Mark", outside);
    mark->SetActive(false);
    slot->questSlideImage = gauge;
    slot->CompleteAni = mark;
    gauge->fillAmount = 0.f;

    slot->SetAnimation();
    RunTo(0.2);
    engine::Destroy(slot->gameObject());
    RunTo(3.0);
    EXPECT_FLOAT_EQ(gauge->fillAmount, 0.f);
    EXPECT_FALSE(mark->activeSelf());
}

TEST_F(QuestClearSlotTest, ARowWithoutItsQuestStaysEmptyAndSaysSo) {
    AddQuest(2, 5, 1);
    // The list holds one quest, at index 0, so index 3 is out of range: the row is still created,
    // with empty text and no fill.
    ClearQuestSlot* slot = Row(3);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->questGoalProcessText.get()->text, "");
    EXPECT_FLOAT_EQ(slot->guageValue, 0.f);
    EXPECT_TRUE(engine::Debug::HasLine("[ClearQuestSlot] no quest 3 to show; the row stays empty"));

    // An absent list is a different case from an empty one: the row must check the optional before
    // indexing.
    GameDataManager::GameData()->questProcessList.reset(); // the server sent none
    engine::Debug::ClearCapturedLines();
    ClearQuestSlot* none = Row(0);
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(engine::Debug::HasLine("[ClearQuestSlot] no quest 0 to show"));
}

} // namespace
