// The in-level items through the play scene: the item bar's buttons by lock, unlock level and
// owned count, the item-use panel, an item fired on a block (no move, one use reported), the
// release beside the board that gives the item up, and the buttons on the coin and life
// counters that let the coin or life shop show over a popup and bring that popup back.
#include <string>
#include <vector>

#include "board/BlockBase.h"
#include "board/IngameMapManager.h"
#include "board/IngameMatchManager.h"
#include "board/TileBase.h"
#include "core/popup/POPUP_DEFINE.h"
#include "economy/ItemRecommedPopups.h"
#include "economy/ItemShopPopup.h"
#include "economy/LifeShopPopup.h"
#include "economy/PackageCoinShop.h"
#include "engine/Camera.h"
#include "lobby/LevelInfoPopup.h"
#include "session/ComtinuePopup.h"
#include "session/PartyTimeContinuePopup.h"
#include "session/QuestContinuePopup.h"
#include "session/IngameTouchManager.h"
#include "session/IngameUIManager.h"
#include "session/ItemUsePopup.h"
#include "session/LevelEndTestFixture.h"
#include "support/ScriptedNetworkReachability.h"

namespace {

using D = POPUP_DEFINE;
// An item id, as used in the catalogue and the owned rows; the item bar and the panel show it in
// slot 0.
constexpr int kPunchGun = 2;

// Adds the player's items, presses and waits to the level-end fixture. The helpers reach the
// shared game data through singletons, so a test that loops over cases has to reset the scene and
// fill the data again for each.
class InGameItemsTest : public LevelEndFixture {
protected:
    static UserInfo_Jons& User() { return GameDataManager::Instance()->gameDataContainer->userInfo; }
    // Appends a row and never replaces one, so a second call for the same item leaves two rows in
    // the list.
    static void Catalogue(int iid, int unlockLevel) {
        ItemList_Json row;
        row.iid = iid;
        row.unlock_level = unlockLevel;
        row.bundle_1_cnt = 3;
        row.bundle_1_price = 300;
        GameDataManager::GameData()->itemList.push_back(row);
    }
    // Tells "no row" (-1) from "a row with none left" (0); the item buttons treat these two
    // differently.
    static int Owned(int iid) {
        for (const MyItem_Json& row : User().myItemList)
            if (row.iid == iid) return row.item_cnt;
        return -1;
    }
    // Goes through the button's path in the scene, so the press takes the route of a real one
    // instead of calling the handler.
    bool PressItemButton(int slot) {
        return h.PressButton(PathOf(IngameUIManager::Instance()->objItems[static_cast<std::size_t>(slot)].get()));
    }
    // A press and release over the top bar of the HUD: beside the board, over the interface.
    void ReleaseOverHud() {
        // Half the width and 40 pixels below the top edge, in screen coordinates.
        const engine::Vector2 top{engine::Screen::width() * 0.5f, engine::Screen::height() - 40.f};
        h.PointerDown(top);
        h.PointerUp(top);
    }
    void Settle(double seconds = 3.0) { h.RunSeconds(seconds); }
    template <class Popup>
    void WaitOpen(Popup* popup) {
        // Stops after 120 frames so that an animation that never ends fails the next check instead
        // of hanging the run. A null popup returns at once.
        for (int frames = 0; popup && popup->isTween && frames < 120; ++frames) h.StepFrame();
    }
    void WaitClosed() {
        // State 0 means that no popup is on screen. The same limit of 120 frames applies.
        for (int frames = 0; D::GetNowPopupState() != 0 && frames < 120; ++frames) h.StepFrame();
    }
    testing_support::ScopedNetworkReachability reachability;
};

TEST_F(InGameItemsTest, TheItemButtonsFollowTheLockTheUnlockLevelAndTheOwnedCount) {
    // The three outcomes of a press; the checks below are derived from this one value.
    enum class Then { Nothing, Shop, Picked };
    struct Case {
        const char* name;
        bool locked;
        bool popsPending;
        int unlockLevel;
        int owned; // −1: no owned row at all
        Then then;
    };
    // The first four rows each break one condition and expect nothing to happen. The last has
    // unlock level 12 with level 12 reached, so the limit itself counts as unlocked.
    const Case cases[] = {
        {"touch locked", true, false, 1, 3, Then::Nothing},
        {"pops pending", false, true, 1, 3, Then::Nothing},
        {"unlocked above the level reached", false, false, 20, 3, Then::Nothing},
        {"no owned row", false, false, 1, -1, Then::Nothing},
        {"none owned: the item shop", false, false, 1, 0, Then::Shop},
        {"owned: picked", false, false, 12, 3, Then::Picked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters: the reset wipes the previous case, the player is prepared, and the
        // items are in place before the level starts.
        testing_support::ResetPlayScene();
        testing_support::PreparePlayer();
        Catalogue(kPunchGun, c.unlockLevel);
        // A value of -1 skips this line, which leaves the player without a row for the item.
        if (c.owned >= 0) User().myItemList = {{kPunchGun, c.owned}};
        IngameStateManager& state = Play(12, 12);
        if (c.locked) IngameTouchManager::Instance()->Lock();
        if (c.popsPending) IngameMatchManager::Instance()->AddRemainingPang(1);

        // True means that the press reached the button, which holds for the refused cases as well.
        // The outcome is judged by the state afterwards.
        EXPECT_TRUE(PressItemButton(0));
        ItemUsePopup* panel = ItemUsePopup::Instance();
        ASSERT_NE(panel, nullptr);
        const bool picked = state.GetSelectedItem() == ITEM_TYPE::PUNCH_GUN;
        EXPECT_EQ(picked, c.then == Then::Picked);
        // The board's rules keep their own copy of the selected item, and it must agree with the
        // state in each case.
        EXPECT_EQ(IngameMapManager::Instance()->rules.selectedItem, state.GetSelectedItem());
        EXPECT_EQ(panel->IsOpen(), c.then == Then::Picked);
        EXPECT_EQ(D::GetNowPopupState(), c.then == Then::Shop ? D::POPUP_INGAMEITEMSHOP : 0);
        if (c.then == Then::Shop) {
            // The shop has to open on the item that ran out.
            EXPECT_EQ(ItemShopPopup::Instance()->CurrentItem, kPunchGun);
        }
        if (c.then == Then::Picked) {
            EXPECT_TRUE(panel->itemObj[0]->activeSelf()) << "the punch gun's picture";
            EXPECT_FALSE(panel->itemObj[1]->activeSelf());
            EXPECT_EQ(panel->ItemText[0]->text, "3");
            EXPECT_FALSE(panel->FreeItemObject[0]->activeSelf());
        }
        // Takes back the pending pop added above so that the counter is balanced for the next
        // case.
        if (c.popsPending) IngameMatchManager::Instance()->RemoveRemainingPang();
    }
}

TEST_F(InGameItemsTest, APickedPunchGunSmashesTheTappedBlockWithoutAMoveAndReportsTheUse) {
    Catalogue(kPunchGun, 1);
    User().myItemList = {{kPunchGun, 2}};
    IngameStateManager& state = Play(12, 12);
    ASSERT_TRUE(PressItemButton(0));
    ItemUsePopup* panel = ItemUsePopup::Instance();
    ASSERT_TRUE(panel->IsOpen()) << "the release of the button's own press leaves it open";

    IngameMapManager* map = IngameMapManager::Instance();
    const BlockBase* before = map->GetBlock(4, 4);
    ASSERT_NE(before, nullptr);
    // The tap goes to the world position of cell (4, 4), with the depth dropped, so it passes
    // through the touch handling like a finger would.
    ASSERT_TRUE(h.TapWorld(IngameMapManager::CellPosition(4, 4).xy()));
    EXPECT_FALSE(panel->IsOpen());
    // Lets the smash and whatever falls after it come to rest before the totals are read.
    Settle();
    EXPECT_EQ(state.GetMoveCount(), 20) << "an item costs no move";
    EXPECT_EQ(state.GetSelectedItem(), ITEM_TYPE::NONE);
    // The use lowers the owned count from 2 to 1 and raises the level's use count from 0 to 1, and
    // both must move together.
    EXPECT_EQ(Owned(kPunchGun), 1);
    EXPECT_EQ(state.GetUseItemCnt(kPunchGun), 1);
    EXPECT_EQ(Queued("item_use").size(), 1u) << "no account: the use waits in the offline queue";
    EXPECT_EQ(IngameUIManager::Instance()->uiBottomItems[0].textItemCnt->text, "1");
    EXPECT_GT(state.GetScore(), 0) << "the smashed block counted";
}

TEST_F(InGameItemsTest, TheFirstReleaseBesideTheBoardKeepsThePanelAndTheNextGivesTheItemUp) {
    Catalogue(kPunchGun, 1);
    User().myItemList = {{kPunchGun, 2}};
    IngameStateManager& state = Play(12, 12);
    ItemUsePopup* panel = ItemUsePopup::Instance();
    // Selection and panel are set by hand, without a button press. The first release below
    // therefore takes the place of the one that would end that press.
    state.SelectItem(ITEM_TYPE::PUNCH_GUN);
    panel->ShowPopup(kPunchGun, false);

    ReleaseOverHud();
    EXPECT_TRUE(panel->IsOpen());
    EXPECT_EQ(state.GetSelectedItem(), ITEM_TYPE::PUNCH_GUN);
    ReleaseOverHud();
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_EQ(state.GetSelectedItem(), ITEM_TYPE::NONE);
    // Giving up must clear the rules' copy too, otherwise the next tap on the board would still be
    // treated as an item's target.
    EXPECT_EQ(IngameMapManager::Instance()->rules.selectedItem, ITEM_TYPE::NONE);
    // Nothing was fired, so the count stays at 2 and no use is queued.
    EXPECT_EQ(Owned(kPunchGun), 2);
    EXPECT_EQ(Queued("item_use").size(), 0u);
}

TEST_F(InGameItemsTest, TheTutorialsItemStepFiresTheItemFreeAsItsMove) {
    // None owned: a normal press would lead to the shop, so the shot below can come only from the
    // tutorial's selection.
    User().myItemList = {{kPunchGun, 0}};
    IngameStateManager& state = Play(12, 12);
    IngameMapManager* map = IngameMapManager::Instance();
    state.TutorialSelectItem(ITEM_TYPE::PUNCH_GUN);
    // Both flags are set by hand in place of a running tutorial.
    map->rules.tutorialRuns = true;
    map->rules.itemTutorial = true;
    EXPECT_TRUE(map->GetTile(4, 4)->TryMove()) << "the step's tap is its move";
    Settle();
    // The count stays at 0 and must not drop below it.
    EXPECT_EQ(Owned(kPunchGun), 0);
    EXPECT_EQ(state.GetUseItemCnt(kPunchGun), 0);
    EXPECT_EQ(Queued("item_use").size(), 0u) << "a free item reports no use";
    EXPECT_GT(state.GetScore(), 0) << "the punch gun fired";
}

TEST_F(InGameItemsTest, AFreeShowMarksTheItemAndHidesItsCount) {
    // Item 3 is owned and not free, which gives the panel a normal slot to show beside the free
    // one.
    User().myItemList = {{kPunchGun, 0}, {3, 4}};
    Play(12, 12);
    ItemUsePopup* panel = ItemUsePopup::Instance();
    panel->ShowPopup(kPunchGun, true);
    EXPECT_TRUE(panel->FreeItemObject[0]->activeSelf());
    EXPECT_FALSE(panel->ItemCntObject[0]->activeSelf());
    EXPECT_FALSE(panel->ItemAddObject[0]->activeSelf());
    // Slot 1 keeps its count: the free mark applies to the item shown, not to the whole panel.
    EXPECT_TRUE(panel->ItemCntObject[1]->activeSelf());
    EXPECT_EQ(panel->ItemText[1]->text, "4");
    panel->Close();
    // With item 15 shown, slot 0 is no longer the free one. It falls back to the owned count of 0.
    panel->ShowPopup(15, true); // item 15 is never free
    EXPECT_FALSE(panel->FreeItemObject[4]->activeSelf());
    EXPECT_TRUE(panel->ItemAddObject[0]->activeSelf()) << "none owned: the buy-more mark";
}

// ---- the counters' buttons ----

class CounterButtonTest : public InGameItemsTest {
protected:
    // Opens popup `id` of the play scene, as the game would.
    void Open(int id) {
        // Popups that need an item, a level or a mode get it before they show. An id without a
        // case fails the test.
        switch (id) {
        case D::POPUP_CONTINUE: ComtinuePopup::Instance()->ShowPopup(); break;
        case D::POPUP_LEVELINFO: LevelInfoPopup::Instance()->ShowPopup(12); break;
        case D::POPUP_INGAMEITEMSHOP:
            ItemShopPopup::Instance()->CurrentItem = kPunchGun;
            ItemShopPopup::Instance()->ShowPopup();
            break;
        case D::POPUP_LIFESHOP: InGameLifeShopPopup::Instance()->ShowPopup(); break;
        case D::POPUP_ITEMRECOMMEND: InGameItemRecommedPopup::Instance()->ShowPopup(); break;
        case D::POPUP_QUESTCONINUE:
            // The type has to be set before ShowPopup, so that the popup opens in its game-failed
            // form.
            QuestContinuePopup::Instance()->SetQuestContinueType(ContinueType::GAME_FAIL);
            QuestContinuePopup::Instance()->ShowPopup();
            break;
        case D::POPUP_PARTYTIME_CONTINUE:
            PartyTimeContinuePopup::Instance()->SetQuestContinueType(ContinueType::GAME_FAIL);
            PartyTimeContinuePopup::Instance()->ShowPopup();
            break;
        default: FAIL() << id;
        }
    }
    // Mirrors the ids in Open. An id missing here would report false, and the wait below would end
    // at once.
    bool Animating(int id) {
        switch (id) {
        case D::POPUP_CONTINUE: return ComtinuePopup::Instance()->isTween;
        case D::POPUP_LEVELINFO: return LevelInfoPopup::Instance()->isTween;
        case D::POPUP_INGAMEITEMSHOP: return ItemShopPopup::Instance()->isTween;
        case D::POPUP_LIFESHOP: return InGameLifeShopPopup::Instance()->IsTweening();
        case D::POPUP_ITEMRECOMMEND: return InGameItemRecommedPopup::Instance()->isTween;
        case D::POPUP_QUESTCONINUE: return QuestContinuePopup::Instance()->isTween;
        case D::POPUP_PARTYTIME_CONTINUE: return PartyTimeContinuePopup::Instance()->isTween;
        default: return false;
        }
    }
    void WaitAnimation(int id) {
        for (int frames = 0; Animating(id) && frames < 120; ++frames) h.StepFrame();
    }
};

TEST_F(CounterButtonTest, TheCoinCounterLetsTheCoinShopShowOverEachPopupAndBringsItBack) {
    const int popups[] = {D::POPUP_CONTINUE,    D::POPUP_LEVELINFO,          D::POPUP_INGAMEITEMSHOP,
                          D::POPUP_LIFESHOP,    D::POPUP_QUESTCONINUE,       D::POPUP_PARTYTIME_CONTINUE,
                          D::POPUP_ITEMRECOMMEND};
    Catalogue(kPunchGun, 1);
    for (int id : popups) {
        // Both kinds of player run against each popup because the coin shop opens differently for
        // them.
        for (bool payer : {false, true}) {
            SCOPED_TRACE(testing::Message() << "popup " << id << (payer ? ", payer" : ""));
            testing_support::ResetPlayScene();
            testing_support::PreparePlayer();
            Catalogue(kPunchGun, 1);
            User().pay_count = payer ? 1 : 0;
            IngameStateManager& state = Play(12, 12);
            Open(id);
            ASSERT_EQ(D::GetNowPopupState(), id);
            // Still opening: nothing at all.
            state.OnPressCoinButton();
            // A press during the opening animation leaves the queue empty and the popup in place.
            EXPECT_TRUE(D::IsEmpty());
            EXPECT_EQ(D::GetNowPopupState(), id);

            WaitAnimation(id);
            // A value other than 0 is planted so that the reset to 0 below can be seen.
            G::CoinShopLocation = 7;
            state.OnPressCoinButton();
            // Stops the test before the two index reads below if the queue is too short.
            ASSERT_GE(D::listPopup.size(), 2u);
            EXPECT_EQ(D::listPopup[0], id) << "it comes back after the shop";
            EXPECT_EQ(D::listPopup[1], D::POPUP_COINSHOP) << "the shop shows first";
            EXPECT_EQ(G::CoinShopLocation, 0);
            // A payer, with a pay count of 1, gets the full shop; with 0 the shop does not show
            // all.
            EXPECT_EQ(PackageCoinShop::Instance()->isShowAll, payer);
            WaitClosed();
        }
    }
}

TEST_F(CounterButtonTest, TheCoinCounterAsksForTheStarterPackUnlessTheCoinShopIsUp) {
    PackageList_Json starter;
    starter.pid = 1;
    GameDataManager::GameData()->packageList = {starter};
    // The starter pack is asked for through the network manager, so the test has to count as
    // online.
    reachability->SetOnline(true);
    IngameStateManager& state = Play(12, 12);
    NetworkManager* network = NetworkManager::Instance();
    network->popupLocation = 0;
    state.OnPressCoinButton(); // no popup on screen: only the starter pack
    // The location goes from 0 to 1, the trace that the request was made.
    EXPECT_EQ(network->popupLocation, 1);
    EXPECT_TRUE(D::IsContain(D::POPUP_STARTERPACK));

    // Queue and location are cleared so that the second half cannot pass on what the first left
    // behind.
    D::Clear();
    network->popupLocation = 0;
    D::POPUP_STATE(D::POPUP_COINSHOP);
    state.OnPressCoinButton();
    EXPECT_EQ(network->popupLocation, 0);
    EXPECT_TRUE(D::IsEmpty());
    // The popup state is static, so it is put back to none by hand.
    D::POPUP_STATE(0);
}

TEST_F(CounterButtonTest, TheLifeCounterOpensTheLifeShopOverThePreLevelPopupAndTheCoinShopOverTheAdvice) {
    struct Case {
        int popup;
        int shop;
    };
    // The same button leads to different shops: the life shop from the pre-level popup, the coin
    // shop from the item advice.
    for (const Case c : {Case{D::POPUP_LEVELINFO, D::POPUP_LIFESHOP}, Case{D::POPUP_ITEMRECOMMEND, D::POPUP_COINSHOP}}) {
        SCOPED_TRACE(c.popup);
        testing_support::ResetPlayScene();
        testing_support::PreparePlayer();
        IngameStateManager& state = Play(12, 12);
        state.OnPressLifeButton(); // nothing on screen: nothing
        EXPECT_TRUE(D::IsEmpty());
        Open(c.popup);
        state.OnPressLifeButton(); // still opening
        EXPECT_TRUE(D::IsEmpty());
        WaitAnimation(c.popup);
        state.OnPressLifeButton();
        // The whole queue is compared: the covered popup first, then the shop, and nothing else.
        EXPECT_EQ(D::listPopup, (std::vector<int>{c.popup, c.shop}));
        WaitClosed();
    }
}

} // namespace
