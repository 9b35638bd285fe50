// The lobby's side columns, the side row's buttons and the ones under them: no button covers
// another button's label; the treasure map's bar covers none of the countdowns around it.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "core/GameGlobalData.h"
#include "core/Singleton.h"
#include "core/popup/POPUP_DEFINE.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "support/EngineHarness.h"

namespace {

using engine::GameObject;

GameObject* Named(GameObject& root, std::string_view name) {
    for (const auto& child : root.children()) {
        if (child->name() == name) return child.get();
        if (GameObject* found = Named(*child, name)) return found;
    }
    return nullptr;
}

bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

class LobbySideColumnsLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
        POPUP_DEFINE::ResetForTest();
    }
    testing_support::EngineHarness h;
};

TEST_F(LobbySideColumnsLayoutTest, NoButtonCoversALabel) {
    h.LoadScene(Lobby::kSceneName, &LobbyScene::Build);
    Lobby* lobby = Lobby::Existing();
    ASSERT_NE(lobby, nullptr);
    GameObject& canvas = *lobby->gameObject();
    const std::vector<std::vector<std::string_view>> columns = {
        {"TreasureButton", "OptionButton", "CostumeButton", "CrossPromotionButton"},
        {"UINoticeBtn", "RankingButton", "ChallengeButton", "FanPageButton"},
    };
    for (const auto& column : columns)
        for (std::string_view labelled : column) {
            GameObject* owner = Named(canvas, labelled);
            ASSERT_NE(owner, nullptr) << labelled;
            const auto label = engine::RectLayout::ScreenRect(*owner->FindChild("Label"));
            ASSERT_TRUE(label) << labelled;
            for (std::string_view other : column) {
                if (other == labelled) continue;
                const auto button = engine::RectLayout::ScreenRect(*Named(canvas, other));
                ASSERT_TRUE(button) << other;
                EXPECT_FALSE(Overlap(*label, *button)) << other << " covers the label of " << labelled;
            }
        }
}

// On the treasure map its bar shows with the countdown of the treasure hunt, while the side row
// keeps its buttons and their countdowns (the sale's, the treasure's, the one-clear streak's) and
// the top bar its timers: the bar stays clear of every one of them.
TEST_F(LobbySideColumnsLayoutTest, TheTreasureBarCoversNoCountdownOrButton) {
    h.LoadScene(Lobby::kSceneName, &LobbyScene::Build);
    Lobby* lobby = Lobby::Existing();
    ASSERT_NE(lobby, nullptr);
    GameObject& canvas = *lobby->gameObject();
    lobby->SetUITreasure(true);
    GameObject* bar = Named(canvas, "TreasureBar");
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->activeSelf());
    const auto barRect = engine::RectLayout::ScreenRect(*bar);
    ASSERT_TRUE(barRect);
    const std::vector<std::string_view> around = {
        "TreasureButton", "TboxTimeText",     "LeagueButton",  "UIEventSaleBtn",    "txtRemainTime",
        "UIOneTryBtn",    "txtRemain",        "UINoticeBtn",   "textLifeTime",      "SaleTimeText",
        "medalBufftimeText", "OptionButton", "RankingButton", "CostumeButton", "ChallengeButton"};
    for (std::string_view name : around) {
        GameObject* other = Named(canvas, name);
        ASSERT_NE(other, nullptr) << name;
        const auto rect = engine::RectLayout::ScreenRect(*other);
        ASSERT_TRUE(rect) << name;
        EXPECT_FALSE(Overlap(*barRect, *rect)) << "the treasure bar covers " << name;
    }
}

} // namespace
