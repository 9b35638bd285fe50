/*
 * Checks the item-unlock popup on a small hand-built lobby scene: a canvas, a popup root and a
 * blocker registered for the lobby scene. Each test hands the item over in G::unlockItem, has
 * PopupManager show the popup, then moves the harness clock to watch the reveal, the close and the
 * queue in D::listPopup. The item, the queue and the popup state are static, so the fixture resets
 * them before and after each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/GameGlobalData.h"
#include "core/Singleton.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "core/popup/PopupSceneRegistry.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "lobby/ItemUnLockPopup.h"
#include "lobby/StageManager.h"
#include "support/EngineHarness.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;

class ItemUnlockTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        h.LoadScene("Lobby", [this](engine::Scene&) {
            G::CURRENT_SCENE = G::LOBBY_SCENE;
            engine::GameObject* canvas = engine::GameObject::CreateUI("LobbyCanvas");
            blocker = engine::GameObject::CreateUI("PopupBlocker", canvas);
            // Starts hidden, so finding it active later proves that opening the popup raised it.
            blocker->SetActive(false);
            engine::GameObject* root = engine::GameObject::CreateUI("PopupTr", canvas);
            // Registered under the same scene id as CURRENT_SCENE above; the root and the blocker
            // must exist by then.
            PopupSceneRegistry::Register(G::LOBBY_SCENE, root, blocker);
        });
    }
    void TearDown() override { Reset(); }
    static void Reset() {
        ResetSingletonsForTest();
        G::ResetForTest();
        D::ResetForTest();
    }

    // Popup 6 as the lobby's pump opens it.
    ItemUnLockPopup& Open(int item) {
        // Must be set before the popup is shown: opening reads the item and puts -1 back.
        G::unlockItem = item;
        PopupManager::Instance()->Showpopup(D::POPUP_ITEMUNLOCK);
        ItemUnLockPopup* popup = ItemUnLockPopup::Instance();
        EXPECT_NE(popup, nullptr);
        return *popup;
    }

    engine::GameObject* blocker = nullptr;
    testing_support::EngineHarness h;
};

TEST_F(ItemUnlockTest, EachItemShowsItsOwnPictureAndTexts) {
    // Items 2 to 5 map to the item minus 2, so 5 gives 3; a neighbour on either side and -1 itself
    // give -1, meaning nothing to present.
    const std::vector<std::pair<int, int>> indices = {{2, 0}, {3, 1}, {4, 2}, {5, 3}, {1, -1}, {6, -1}, {-1, -1}};
    for (const auto& [item, index] : indices) EXPECT_EQ(ItemUnLockPopup::ItemIndex(item), index) << item;

    ItemUnLockPopup& popup = Open(5);
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_ITEMUNLOCK);
    EXPECT_EQ(G::unlockItem, -1) << "consumed when it opens";
    EXPECT_TRUE(popup.Switch->activeSelf());
    EXPECT_TRUE(blocker->activeSelf());
    EXPECT_EQ(popup.img1->sprite, "item_shuffle");
    EXPECT_EQ(popup.img2->sprite, "item_shuffle");
    EXPECT_EQ(popup.itemName->text, LocaleManager::Instance()->GetStr("Item_Name_Shuffle"));
    EXPECT_EQ(popup.itemDescription->text, LocaleManager::Instance()->GetStr("Item_Desc_Shuffle"));

    // The reveal: the first stage at once, the second a second later.
    EXPECT_TRUE(popup.effect1->activeSelf());
    EXPECT_FALSE(popup.effect2->activeSelf());
    // Stops just short of the one-second switch; the next 0.2 s carries the clock to 1.1 s, past
    // it.
    h.RunSeconds(0.9);
    EXPECT_TRUE(popup.effect1->activeSelf());
    h.RunSeconds(0.2);
    EXPECT_FALSE(popup.effect1->activeSelf());
    EXPECT_TRUE(popup.effect2->activeSelf());
}

TEST_F(ItemUnlockTest, ClosingQueuesThePreLevelPopupOnce) {
    struct Case {
        const char* name;
        std::vector<int> queuedBefore;
        std::vector<int> queuedAfter;
    };
    // With {36} the pre-level popup's 1 is appended behind it; with {1, 36} nothing is added or
    // moved, so the popup is never queued twice.
    const std::vector<Case> cases = {
        {"not queued: it opens next", {36}, {36, 1}},
        {"already queued: it keeps its place", {1, 36}, {1, 36}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigned afresh for each case, so the queue left by the case before doesn't count.
        D::listPopup = c.queuedBefore;
        ItemUnLockPopup& popup = Open(2);
        PopupManager::Instance()->ClosePopup(D::POPUP_ITEMUNLOCK); // the back key during the open animation
        h.RunSeconds(1.0);
        EXPECT_TRUE(popup.Switch->activeSelf()) << "the back key waits for the open animation";
        PopupManager::Instance()->ClosePopup(D::POPUP_ITEMUNLOCK);
        h.RunSeconds(1.0);
        EXPECT_FALSE(popup.Switch->activeSelf());
        EXPECT_EQ(D::POPUP_STATE(), 0);
        EXPECT_EQ(D::listPopup, c.queuedAfter);
        EXPECT_TRUE(blocker->activeSelf()) << "the pre-level popup opens over the blocker";
    }
}

TEST_F(ItemUnlockTest, TheCloseWaitsForTheMarkersWalk) {
    StageManager* stages = engine::GameObject::Create("StageMap")->AddComponent<StageManager>();
    stages->setEnabled(false); // its scene start is not needed here
    ItemUnLockPopup& popup = Open(3);
    h.RunSeconds(1.0);
    // Set once the open animation is over, so the marker alone can be the reason for the refusal.
    stages->isPicMove = true;
    popup.Close();
    h.RunSeconds(1.0);
    EXPECT_TRUE(popup.Switch->activeSelf()) << "refused while the marker walks";
    stages->isPicMove = false;
    popup.Close();
    h.RunSeconds(1.0);
    EXPECT_FALSE(popup.Switch->activeSelf());
}

TEST_F(ItemUnlockTest, NoItemToPresentGoesStraightToThePreLevelPopup) {
    // With -1 the popup never turns its content on and leaves the popup state at 0, yet it still
    // queues the pre-level popup, so the player isn't left without a next step.
    ItemUnLockPopup& popup = Open(-1);
    EXPECT_FALSE(popup.Switch->activeSelf());
    EXPECT_EQ(D::POPUP_STATE(), 0);
    EXPECT_EQ(D::listPopup, (std::vector<int>{D::POPUP_LEVELINFO}));
}

} // namespace
