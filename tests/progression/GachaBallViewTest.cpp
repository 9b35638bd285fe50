// The capsule views of the gacha's reward page on their pooled effects: the card's count, its
// gauge and label (the duplicate pair, a requirement of 0, a card past its requirement), the
// buff capsule's amount, and the capsule halves in the sprites of their look.
#include <gtest/gtest.h>

#include <string>

#include "core/Singleton.h"
#include "core/ui/ImageManager.h"
#include "engine/GameObject.h"
#include "engine/Pool.h"
#include "progression/GachaBallCard.h"
#include "progression/GachaBallItem.h"
#include "support/EngineHarness.h"

namespace {

using engine::GameObject;
using Look = GachaRules::BallImageType;

// Checks what a capsule view shows after one setter call. A test spawns a pooled effect under the
// canvas page, calls SetCard or SetBallItem on it, then reads back the texts, the sprites and the
// gauge. The image tables hold readable names, so an expected sprite tells which entry was picked.
// Time is moved through the harness, which is how the gauge is seen before, during and after its
// fill. SetUp resets the singletons before it builds the scene, and registers the effect templates
// before a test spawns from the pool.
class GachaBallViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSingletonsForTest();
        h.LoadScene("CapsuleViews", [](engine::Scene&) {
            GameObject* canvas = GameObject::CreateUI("Canvas");
            GameObject::CreateUI("Page", canvas);
        });
        ImageManager* images = ImageManager::Instance();
        ASSERT_NE(images, nullptr);
        images->CostumeImage = {"costume_30", "costume_31", "costume_32", "costume_33", "costume_34", "costume_35"};
        images->CostumeGradeImage = {"grade_A", "grade_B", "grade_S"};
        images->TreasureRewardIconImage.clear();
        // Seventeen entries give reward_0 to reward_16; the 2hr buff case needs the last one.
        for (int i = 0; i < 17; ++i) images->TreasureRewardIconImage.push_back("reward_" + std::to_string(i));
        GachaBallCard::RegisterEffectTemplates();
    }
    void TearDown() override { ResetSingletonsForTest(); }

    GameObject* Spawn(std::string_view name) {
        return engine::PoolManager::Pools(GachaBallCard::kEffectPool).Spawn(name, h.Find("Canvas/Page"));
    }
    GachaBallCard* Card(std::string_view name) {
        GameObject* effect = Spawn(name);
        // Gives null both when the spawn fails and when the effect carries no card component, so
        // callers assert on the result before using it.
        return effect ? effect->GetComponent<GachaBallCard>() : nullptr;
    }
    static float Gauge(const GachaBallCard& card) { return card.GuageSlider.get()->value(); }

    testing_support::EngineHarness h;
};

TEST_F(GachaBallViewTest, TheCardGaugeStartsBeforeTheCapsuleAndFillsInASecond) {
    // The gauge ends at (owned - duplicate) / required and starts inCapsule cards earlier. For the
    // first row that is (4 - 1) / 5 = 0.6, starting from (4 - 1 - 1) / 5 = 0.4. Both ends stop at
    // 1: with 9 owned, 3 in the capsule and 5 required, the start would be 1.2. A requirement of 0
    // must give a full gauge and not a division by zero.
    const struct Case {
        const char* what;
        int inCapsule, owned, required, duplicate;
        const char* label;
        float from, to;
    } cases[] = {
        {"first of a duplicate pair", 1, 4, 5, 1, "3/5", 0.4f, 0.6f},
        {"second of the pair", 1, 4, 5, 0, "4/5", 0.6f, 0.8f},
        {"completes at equal counts", 2, 5, 5, 0, "5/5", 0.6f, 1.f},
        {"past the requirement", 3, 9, 5, 0, "5/5", 1.f, 1.f},
        {"a requirement of 0 is full", 1, 0, 0, 0, "0/0", 1.f, 1.f},
        {"a requirement of 0 with cards", 2, 3, 0, 0, "0/0", 1.f, 1.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GachaBallCard* card = Card(GachaBallCard::FX_GachaBallCardIdle);
        ASSERT_NE(card, nullptr);
        card->SetCard(32, c.inCapsule, "S", c.owned, c.required, Look::CARD_S, false, c.duplicate);
        EXPECT_EQ(card->GuageText.get()->text, c.label);
        EXPECT_EQ(card->CostumeText.get()->text, "x" + std::to_string(c.inCapsule));
        EXPECT_EQ(card->CostumeImage.get()->sprite, "costume_32");
        EXPECT_EQ(card->GradeImage.get()->sprite, "grade_S");
        EXPECT_NEAR(Gauge(*card), c.from, 1e-4f);
        h.RunSeconds(0.5);
        EXPECT_LE(Gauge(*card), c.to + 1e-4f);
        // Together with the half second above this makes 1.1 seconds, just past the one-second
        // fill.
        h.RunSeconds(0.6);
        EXPECT_NEAR(Gauge(*card), c.to, 1e-4f) << "filled after a second";
        // Goes back to the pool, so a later case may get the same effect and SetCard must
        // overwrite what this one left.
        engine::PoolManager::Pools(GachaBallCard::kEffectPool).Despawn(card->gameObject());
    }
}

TEST_F(GachaBallViewTest, AnOpeningCardHoldsItsGaugeAndShowsAHiddenCardAgain) {
    GachaBallCard* card = Card(GachaBallCard::FX_GachaBallOpenCard);
    ASSERT_NE(card, nullptr);
    card->SetActiveCard(false);
    EXPECT_FALSE(card->CardRoot.get()->activeSelf());
    card->SetCard(31, 1, "A", 3, 5, Look::CARD_B_A, true, 0);
    EXPECT_TRUE(card->CardRoot.get()->activeSelf()) << "a reused background effect shows its card again";
    h.RunSeconds(1.5);
    EXPECT_NEAR(Gauge(*card), 0.4f, 1e-4f) << "the opening look does not fill";
    EXPECT_EQ(card->UpBallImage.get()->sprite, "gacha_ball_up_card");
    EXPECT_EQ(card->DownBallImage.get()->sprite, "gacha_ball_down_card");

    // A new fill stops the one still running.
    card->SetCard(31, 1, "A", 3, 5, Look::CARD_B_A, false, 0);
    h.RunSeconds(0.5);
    // Half a second into a fill from 0.4 to 0.6, this call puts the gauge at (2 - 1) / 5 = 0.2. A
    // fill still running would move it away again during the next second.
    card->SetCard(31, 1, "A", 2, 5, Look::CARD_B_A, true, 0);
    h.RunSeconds(1.0);
    EXPECT_NEAR(Gauge(*card), 0.2f, 1e-4f);
}

TEST_F(GachaBallViewTest, TheBuffCapsuleShowsItsIconAmountAndLook) {
    // Amounts are shown as a plain count or as a time, cut down to whole units: 1800 / 60 gives
    // 30min, 7200 / 3600 gives 2hr, and 3599 stays at 59min instead of rounding up to an hour.
    const struct {
        int id, amount;
        Look look;
        const char* text;
        const char* icon;
        const char* up;
    } cases[] = {
        {16, 600, Look::ITEM, "x600", "reward_13", "gacha_ball_up_item"},
        {17, 1800, Look::ITEM, "30min", "reward_14", "gacha_ball_up_item"},
        {25, 7200, Look::CARD_S, "2hr", "reward_16", "gacha_ball_up_gold"},
        {9, 3599, Look::ITEM, "59min", "reward_15", "gacha_ball_up_item"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        GameObject* effect = Spawn(GachaBallCard::FX_GachaBallOpen);
        ASSERT_NE(effect, nullptr);
        GachaBallItem* item = effect->GetComponent<GachaBallItem>();
        ASSERT_NE(item, nullptr);
        item->SetBallItem(c.id, c.amount, c.look);
        EXPECT_EQ(item->ItemText.get()->text, c.text);
        EXPECT_EQ(item->ItemImage.get()->sprite, c.icon);
        EXPECT_EQ(item->UpBallImage.get()->sprite, c.up);
        engine::PoolManager::Pools(GachaBallCard::kEffectPool).Despawn(effect);
    }
    EXPECT_NE(Spawn(GachaBallCard::FX_GachaBallCardGage), nullptr);
    EXPECT_NE(Card(GachaBallCard::FX_GachaBallCardMax), nullptr);
}

} // namespace
