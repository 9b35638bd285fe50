/*
 * Tests sprite lookup through ImageManager and template loading through AssetManager, using an
 * engine harness that each fixture owns. The image tests load a small scene whose tables hold
 * sprite names ending in their own index, so an expected name also states which entry was chosen.
 * The asset tests register templates under full paths and then ask for them by short name. Both
 * fixtures empty the captured debug log at the end of SetUp, because several tests check exactly
 * what a lookup logs, or that it logs nothing.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>

#include "core/ui/AssetManager.h"
#include "core/ui/ImageManager.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "engine/Templates.h"
#include "support/EngineHarness.h"

using engine::Debug;
using engine::GameObject;
using testing_support::EngineHarness;

namespace {

// Suffixes start at 0 and equal the index: Numbered("reward_", 17) yields reward_0 to reward_16.
ImageManager::SpriteTable Numbered(const std::string& prefix, int count) {
    ImageManager::SpriteTable table;
    for (int i = 0; i < count; ++i) table.push_back(prefix + std::to_string(i));
    return table;
}

class ImageManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs before the scene loads so that no instance from an earlier test can be the one
        // Instance() returns below.
        ResetSingletonsForTest();
        h.LoadScene("Lobby", [](engine::Scene&) {
            auto* placed = GameObject::Create("ImageManager")->AddComponent<ImageManager>();
            // Seventeen entries are the fewest that cover the highest reward index expected below,
            // 16 for ids 23 to 25.
            placed->TreasureRewardIconImage = Numbered("reward_", 17);
            placed->CostumeImage = Numbered("costume_", 6);
            placed->CostumeGradeImage = {"grade_A", "grade_B", "grade_S"};
            placed->CostumeGradeBackImage = {"back_A", "back_B", "back_S"};
        });
        images = ImageManager::Instance();
        Debug::ClearCapturedLines();
    }
    // Runs while h is still alive, since gtest calls TearDown before it destroys the fixture's
    // members.
    void TearDown() override { ResetSingletonsForTest(); }

    EngineHarness h;
    ImageManager* images = nullptr;
};

TEST_F(ImageManagerTest, SceneTablesAreFoundThroughTheSingleInstance) {
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(images->gameObject()->name(), "ImageManager");
    EXPECT_EQ(images->CostumeGradeImage.size(), 3u);
}

TEST_F(ImageManagerTest, RewardIconsFollowTheItemIdTable) {
    // Several ids may share a sprite, as 9 and 22 do with entry 15. Ids absent from the map, such
    // as 0, 13, 14 and 26 to 29, must give an empty name.
    const std::map<int, std::string> expected = {
        {2, "reward_1"},   {3, "reward_2"},   {4, "reward_3"},    {5, "reward_4"},    {6, "reward_5"},
        {7, "reward_6"},   {8, "reward_7"},   {9, "reward_15"},   {22, "reward_15"},  {10, "reward_10"},
        {11, "reward_10"}, {12, "reward_10"}, {15, "reward_11"},  {16, "reward_13"},  {18, "reward_13"},
        {20, "reward_13"}, {17, "reward_14"}, {19, "reward_14"},  {21, "reward_14"},  {23, "reward_16"},
        {24, "reward_16"}, {25, "reward_16"}, {30, "costume_0"},  {31, "costume_1"},  {32, "costume_2"},
        {33, "costume_3"}, {34, "costume_4"}, {35, "costume_5"},
    };
    for (int id = -3; id <= 60; ++id) {
        const auto it = expected.find(id);
        EXPECT_EQ(images->GetIconImage(id), it == expected.end() ? "" : it->second) << "item id " << id;
    }
    EXPECT_EQ(images->GetIconImage(INT_MIN), "");
    EXPECT_EQ(images->GetIconImage(INT_MAX), "");
    EXPECT_TRUE(Debug::CapturedLines().empty()) << "ids without an icon are not content errors";
}

TEST_F(ImageManagerTest, GradesMatchExactly) {
    struct Case {
        const char* grade;
        const char* badge;
        const char* back;
    };
    // Matching is case-sensitive and covers the whole string, so "a", "SS" and "A " with its
    // trailing space all give empty names.
    for (const Case c : {Case{"A", "grade_A", "back_A"}, Case{"B", "grade_B", "back_B"}, Case{"S", "grade_S", "back_S"},
                         Case{"a", "", ""}, Case{"s", "", ""}, Case{"", "", ""}, Case{"SS", "", ""},
                         Case{"A ", "", ""}, Case{"C", "", ""}}) {
        SCOPED_TRACE(std::string("grade '") + c.grade + "'");
        EXPECT_EQ(images->GetGradeImage(c.grade), c.badge);
        EXPECT_EQ(images->GetGradeBackImage(c.grade), c.back);
    }
    EXPECT_EQ(images->GetImageName(1, 0, 0), "");
}

// A short table yields an empty name instead of an out-of-range read, and only its first miss is
// logged. Id 9 needs entry 15 of a three-entry table and is reported; id 23 then needs entry 16 of
// the same table and stays silent.
TEST_F(ImageManagerTest, TableTooShortGivesNoPictureAndIsReportedOncePerTable) {
    images->TreasureRewardIconImage = Numbered("reward_", 3);
    images->CostumeImage.clear();
    images->CostumeGradeBackImage = {"back_A"};

    EXPECT_EQ(images->GetIconImage(2), "reward_1");
    EXPECT_EQ(images->GetIconImage(9), "");
    EXPECT_EQ(images->GetIconImage(23), "");
    EXPECT_EQ(images->GetIconImage(30), "");
    EXPECT_EQ(images->GetIconImage(35), "");
    EXPECT_EQ(images->GetGradeBackImage("S"), "");
    EXPECT_EQ(images->GetGradeBackImage("A"), "back_A");

    const auto& lines = Debug::CapturedLines();
    // Must be an ASSERT, because the checks below index three lines.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "[ImageManager] TreasureRewardIconImage holds 3 sprites; entry 15 was asked for");
    EXPECT_EQ(lines[1].text, "[ImageManager] CostumeImage holds 0 sprites; entry 0 was asked for");
    EXPECT_EQ(lines[2].text, "[ImageManager] CostumeGradeBackImage holds 1 sprites; entry 2 was asked for");
}

class AssetManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Templates::Register("Prefabs/UI/OptionPopup", [](GameObject& root) {
            GameObject::Create("Switch", &root)->AddComponent<engine::Image>()->sprite = "popup_bg";
        });
        engine::Templates::Register("Prefabs/FX/FX_Pang", [](GameObject&) {});
        Debug::ClearCapturedLines();
    }
    EngineHarness h;
};

TEST_F(AssetManagerTest, TemplatesAreFoundUnderTheirKindsPath) {
    const ObjectTemplate popup = AssetManager::LoadUI("OptionPopup");
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup.path(), "Prefabs/UI/OptionPopup");
    EXPECT_TRUE(AssetManager::LoadFX("FX_Pang"));

    EXPECT_FALSE(AssetManager::LoadFX("OptionPopup")) << "interface templates are not effects";
    EXPECT_FALSE(AssetManager::LoadUI("FX_Pang"));
    EXPECT_FALSE(AssetManager::LoadUI(""));
    // This would reach the registered effect if the path were normalised; the name must not lead
    // out of its own kind's folder.
    EXPECT_FALSE(AssetManager::LoadUI("../FX/FX_Pang"));
}

TEST_F(AssetManagerTest, LoadingReturnsTheTemplateAndTheCallerMakesCopies) {
    GameObject* canvas = GameObject::Create("Canvas");
    const ObjectTemplate popup = AssetManager::LoadUI("OptionPopup");
    EXPECT_EQ(canvas->childCount(), 0) << "loading alone makes nothing";

    GameObject* first = popup.Instantiate(canvas);
    GameObject* second = popup.Instantiate(canvas);
    // Stops the test on null, as first is dereferenced below.
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->name(), "OptionPopup");
    // Both copies keep the template's plain name, so this path fits either one; the child built by
    // the registered callback must be present.
    EXPECT_EQ(GameObject::Find("Canvas/OptionPopup/Switch")->GetComponent<engine::Image>()->sprite, "popup_bg");
    EXPECT_EQ(canvas->childCount(), 2);
}

TEST_F(AssetManagerTest, MissingTemplateGivesNothingAndLogsNothing) {
    const ObjectTemplate missing = AssetManager::LoadFX("FX_NotPackaged");
    EXPECT_FALSE(missing);
    // An empty template can still be instantiated, and gives null without logging.
    EXPECT_EQ(missing.Instantiate(), nullptr);
    EXPECT_TRUE(Debug::CapturedLines().empty());
}

} // namespace
