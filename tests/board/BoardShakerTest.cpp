/*
 * Drives a board shaker frame by frame with a small hand-written shake table, and checks the
 * positions of its two targets: when they jolt, how far, and when they return to the origin. The
 * fixture builds the scene and then replaces the shaker's table, so the timing tests depend on the
 * rows set here. The last two tests leave the scene aside and check the built-in table's contents
 * and how a missing or mistyped table reads.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "board/BoardShaker.h"
#include "board/ShakeBoardData.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "support/EngineHarness.h"

using engine::Debug;
using engine::GameObject;
using engine::Vector3;
using testing_support::EngineHarness;

namespace {

// These are both the default factors of a row and the bounds that ExpectJolted checks, so a row
// given larger factors would fail that check.
constexpr float kX = 0.3f;
constexpr float kY = 0.1f;

ShakeInfo Row(ShakeType type, float delay, float duration, float x = kX, float y = kY) {
    return ShakeInfo{static_cast<std::int32_t>(type), delay, duration, x, y};
}

class BoardShakerTest : public ::testing::Test {
protected:
    void SetUp() override {
        h.LoadScene("GamePlay_Dorvane", [this](engine::Scene&) {
            GameObject* board = GameObject::Create("Board");
            shaker = board->AddComponent<BoardShaker>();
            blocks = GameObject::Create("Blocks", board);
            tiles = GameObject::Create("Tiles", board);
            // The two depths differ and are not zero, so a shake that wrote z or copied it between
            // targets would show.
            blocks->transform().localPosition.z = 5.f;
            tiles->transform().localPosition.z = -1.f;
            shaker->listShakeTargets = {blocks, tiles};
        });
        shaker->shakeData.shakeFrequency = 0.f; // every frame jolts unless a test says otherwise
        // Rows are matched by kind. The last one repeats ROCKET_HOR with factors of 5, so picking
        // it would almost surely throw the targets outside the 0.3 and 0.1 bounds.
        shaker->shakeData.shakeInfos = {Row(ShakeType::ROCKET_HOR, 0.f, 0.5f),
                                        Row(ShakeType::TNT_FIRST, 0.5f, 0.5f),
                                        Row(ShakeType::UFO, 0.f, 0.f),
                                        Row(ShakeType::ROCKET_HOR, 0.f, 9.f, 5.f, 5.f)}; // never used: first row wins
        Debug::ClearCapturedLines();
    }

    Vector3 At(GameObject* target) const { return target->transform().localPosition; }

    // Compares exactly with zero, so a finished shake must put x and y back rather than come
    // close. Depth is left to the tests.
    bool AtRest() const {
        return At(blocks).x == 0.f && At(blocks).y == 0.f && At(tiles).x == 0.f && At(tiles).y == 0.f;
    }

    // Both targets share one offset within the row's bounds, and keep their depths.
    void ExpectJolted() const {
        const Vector3 b = At(blocks);
        EXPECT_LE(std::abs(b.x), kX);
        EXPECT_LE(std::abs(b.y), kY);
        EXPECT_TRUE(b.x != 0.f || b.y != 0.f);
        EXPECT_EQ(At(tiles).x, b.x);
        EXPECT_EQ(At(tiles).y, b.y);
        EXPECT_EQ(b.z, 5.f);
        EXPECT_EQ(At(tiles).z, -1.f);
    }

    EngineHarness h;
    BoardShaker* shaker = nullptr;
    GameObject* blocks = nullptr;
    GameObject* tiles = nullptr;
};

TEST_F(BoardShakerTest, ShakesForTheRowDurationThenRestsAtTheOrigin) {
    shaker->Shake(ShakeType::ROCKET_HOR);
    ExpectJolted(); // a row without delay jolts at once

    std::set<float> offsets;
    // The 0.5 s duration ends between the 29th and the 31st frame: 29 frames must still jolt, and
    // two more must bring rest.
    for (int frame = 0; frame < 29; ++frame) {
        h.StepFrame();
        ExpectJolted();
        offsets.insert(At(blocks).x);
    }
    EXPECT_GT(offsets.size(), 20u) << "a new random offset every frame at frequency 0";

    h.StepFrames(2);
    EXPECT_TRUE(AtRest());
    EXPECT_EQ(At(blocks).z, 5.f);
    EXPECT_EQ(At(tiles).z, -1.f);
    h.StepFrames(10);
    EXPECT_TRUE(AtRest());
}

TEST_F(BoardShakerTest, JoltsOnlyOncePerFrequencyPeriod) {
    // The 1 s period is longer than the 0.5 s shake, so the opening jolt is the only one and its
    // offset must hold until the end.
    shaker->shakeData.shakeFrequency = 1.f;
    shaker->Shake(ShakeType::ROCKET_HOR);
    const Vector3 first = At(blocks);
    ExpectJolted();
    for (int frame = 0; frame < 25; ++frame) {
        h.StepFrame();
        EXPECT_EQ(At(blocks).x, first.x);
        EXPECT_EQ(At(blocks).y, first.y);
    }
    h.RunSeconds(0.2);
    EXPECT_TRUE(AtRest()) << "the 0.5 s shake ends before its second jolt would come";
}

TEST_F(BoardShakerTest, DelayedRowWaitsBeforeItsFirstJolt) {
    shaker->Shake(ShakeType::TNT_FIRST);
    EXPECT_TRUE(AtRest());
    h.StepFrames(29);
    EXPECT_TRUE(AtRest());
    h.StepFrames(2);
    ExpectJolted();
    h.RunSeconds(0.6);
    EXPECT_TRUE(AtRest());
}

TEST_F(BoardShakerTest, ZeroDurationJoltsOnceAndRestsOnTheNextFrame) {
    shaker->Shake(ShakeType::UFO);
    ExpectJolted();
    h.StepFrame();
    EXPECT_TRUE(AtRest());
}

TEST_F(BoardShakerTest, ANewShakeEndsTheOneInProgressFirst) {
    shaker->Shake(ShakeType::ROCKET_HOR);
    h.StepFrames(5);
    ExpectJolted();

    shaker->Shake(ShakeType::TNT_FIRST); // its own 0.5 s delay starts now
    EXPECT_TRUE(AtRest());
    // Counted from the first shake, these are frames 6 to 30, the rest of its 0.5 s, so a leftover
    // jolt would show here. Six more frames then pass the new row's delay.
    h.StepFrames(25);
    EXPECT_TRUE(AtRest()) << "the first shake no longer runs";
    h.StepFrames(6);
    ExpectJolted();
}

TEST_F(BoardShakerTest, KindsWithoutARowDoNotShakeButStillEndAShake) {
    // None of these numbers has a row in the fixture's table. A fresh shake starts before each
    // one, so rest afterwards proves the call ended it.
    for (const std::int32_t kind : {1, 11, 54, 56, 69, 70, 0, -1}) {
        SCOPED_TRACE(kind);
        shaker->Shake(ShakeType::ROCKET_HOR);
        h.StepFrame();
        ExpectJolted();
        shaker->Shake(kind);
        EXPECT_TRUE(AtRest());
        h.StepFrames(3);
        EXPECT_TRUE(AtRest());
    }
}

TEST_F(BoardShakerTest, ADestroyedTargetIsSkipped) {
    shaker->Shake(ShakeType::ROCKET_HOR);
    engine::Destroy(tiles);
    h.StepFrame();
    // The helpers read both targets, so AtRest and ExpectJolted can't be used from here on.
    tiles = nullptr;
    const Vector3 before = At(blocks);
    h.StepFrame();
    EXPECT_NE(At(blocks).x, before.x) << "the live target still shakes";
    shaker->SetPosition(0.25f, -0.5f);
    EXPECT_EQ(At(blocks), (Vector3{0.25f, -0.5f, 5.f}));
}

TEST(ShakeBoardData, BuiltInTableHasOneRowForEachKindTheBoardAsksFor) {
    EngineHarness h;
    const engine::JsonResult<ShakeBoardData> table = ShakeBoardData::Load();
    ASSERT_TRUE(table.ok()) << table.error();
    EXPECT_GT(table.value().shakeFrequency, 0.f);
    // A multiset keeps repeats, so a kind listed twice counts as 2 instead of vanishing.
    std::multiset<std::int32_t> kinds;
    for (const ShakeInfo& row : table.value().shakeInfos) {
        SCOPED_TRACE(row.target);
        kinds.insert(row.target);
        EXPECT_GE(row.delay, 0.f);
        EXPECT_GT(row.duration, 0.f);
        EXPECT_GE(row.shakeFactor_x, 0.f);
        EXPECT_GE(row.shakeFactor_y, 0.f);
        EXPECT_LE(row.shakeFactor_x, 0.5f) << "less than half a cell";
        EXPECT_LE(row.shakeFactor_y, 0.5f);
    }
    for (std::int32_t kind = 55; kind <= 69; ++kind) EXPECT_EQ(kinds.count(kind), 1u) << kind;
    // Kinds 55 to 69 make 15, each found once above, so a total of 15 leaves no room for a row of
    // another kind.
    EXPECT_EQ(kinds.size(), 15u);
}

TEST(ShakeBoardData, MissingOrBrokenTableReadsAsNoShakes) {
    EngineHarness h;
    EXPECT_FALSE(ShakeBoardData::Load("Board/NoSuchTable").ok());
    const ShakeBoardData empty = ShakeBoardData::LoadOrEmpty("Board/NoSuchTable");
    EXPECT_TRUE(empty.shakeInfos.empty());
    EXPECT_TRUE(Debug::HasLine("[BoardShaker] shake table 'Board/NoSuchTable' unreadable"));

    // The table parses as JSON but gives text where a number belongs; the error must name the row
    // and field.
    const auto wrongType = engine::FromJson<ShakeBoardData>(R"({"shakeInfos": [{"target": "ROCKET"}]})");
    EXPECT_FALSE(wrongType.ok());
    EXPECT_NE(wrongType.error().find("shakeInfos[0].target"), std::string::npos) << wrongType.error();
}

} // namespace
