// The start-booster slots of the pre-level popup: what each slot shows for the player's level
// and inventory, what a press does, and a buff ending while the popup is open.
#include "LevelInfoPopupFixture.h"

#include "economy/LobbyItemShopPopup.h"

namespace lobby_test {
namespace {

class StartBoosterChoiceTest : public LevelInfoPopupFixture {};

TEST_F(StartBoosterChoiceTest, EachSlotShowsItsLockCountChoiceOrBuff) {
    StartLobby();
    struct Case {
        const char* name;
        int reached;
        int owned;
        bool advice;
        bool buff;
        // From here on the fields are expectations; those above are the setup.
        bool locked, checked, badge, plus;
        const char* count;
    };
    // The turtle needs level 15, so 14 is locked and 20 is open. A locked slot shows the owned
    // number less three: 5 gives "2", 3 gives no badge. A checked slot hides its count, so the
    // advice row owns 2 and still expects no badge.
    const Case cases[] = {
        {"locked with 5: the count past three", 14, 5, false, false, true, false, true, false, "2"},
        {"locked with 3: no count", 14, 3, false, false, true, false, false, false, ""},
        {"none owned: the plus sign", 20, 0, false, false, false, false, false, true, ""},
        {"some owned: the count", 20, 4, false, false, false, false, true, false, "4"},
        {"the advice checks it", 20, 2, true, false, false, true, false, false, ""},
        {"a buff chooses it for free", 20, 0, false, true, false, true, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        User().game_level = c.reached;
        SetOwned(7, c.owned); // the turtle unlocks at level 15
        G::is_use_turtle_item = c.advice;
        // Cleared for each row, so that a true value further down comes from the advice or the
        // buff and not from the row before.
        G::useTurtles = false;
        SetBuff(7, c.buff ? 600 : 0);
        // The popup is for level 5 in all rows, while the lock changes with game_level: it follows
        // the player's progress, not the level being opened.
        LevelInfoPopup& popup = Open(5);
        UILevelInfoBooster& slot = Slot(popup, 7);
        EXPECT_EQ(slot.IsLocked(), c.locked);
        EXPECT_EQ(slot.IsChecked(), c.checked);
        EXPECT_EQ(Active(slot.goRemainCount), c.badge);
        EXPECT_EQ(Active(slot.goAddItem), c.plus);
        // The text is compared just where the badge shows; a hidden badge may hold any text.
        if (c.badge) {
            EXPECT_EQ(slot.txtRemainCount->text, c.count);
        }
        if (c.locked) {
            EXPECT_EQ(slot.lockText->text, "Lv 15");
        }
        EXPECT_EQ(G::useTurtles, c.checked);
        EXPECT_EQ(slot.imgBG->color, c.checked ? UILevelInfoBooster::kSelectedColor : engine::Color::white());
        EXPECT_EQ(Active(View(popup).goTurtleBuff), c.buff) << "the buff's countdown";
        popup.Close();
        // Gives the closing animation time to end before the next row opens the popup.
        h.RunSeconds(1.0);
    }
}

TEST_F(StartBoosterChoiceTest, APressTogglesTheChoiceAndSendsAPlayerWithoutBoostersToTheShop) {
    StartLobby();
    LevelInfoPopup& popup = Open(20);
    Press(popup, 6);
    EXPECT_TRUE(Slot(popup, 6).IsChecked());
    EXPECT_TRUE(G::useUFO);
    EXPECT_FALSE(Active(Slot(popup, 6).goRemainCount));

    // Set by hand while the slot is chosen, to show that unchoosing clears both flags. A mark left
    // behind would check the slot again at a later opening, as the advice row above does.
    G::is_use_ufo_item = true;
    Press(popup, 6);
    EXPECT_FALSE(Slot(popup, 6).IsChecked());
    EXPECT_FALSE(G::useUFO);
    EXPECT_FALSE(G::is_use_ufo_item) << "unchoosing drops the advice's mark too";
    EXPECT_TRUE(Active(Slot(popup, 6).goRemainCount));

    // Under its buff the slot is free and a press does nothing.
    SetBuff(8, 600);
    // The buff was set with the popup already open, so the slots are set up again before the
    // press.
    popup.InitPopup(20);
    Press(popup, 8);
    EXPECT_TRUE(Slot(popup, 8).IsChecked());
    EXPECT_TRUE(G::use3Moves);
    SetBuff(8, 0);

    // A locked slot ignores the press.
    User().game_level = 12;
    // Level 12 is below the turtle's 15, so this second setup locks the slot.
    popup.InitPopup(20);
    Press(popup, 7);
    EXPECT_FALSE(G::useTurtles);
    User().game_level = 20;

    // None owned: the popup steps aside for the lobby item shop and comes back with its choice.
    Press(popup, 6);
    SetOwned(7, 0);
    popup.InitPopup(20);
    // Emptied first, so that the order read below comes from the press alone.
    D::Clear();
    Press(popup, 7);
    EXPECT_TRUE(popup.IsTweening()) << "closing";
    // The level popup is queued behind the shop, and that is what brings it back once the shop
    // closes.
    EXPECT_EQ(ShownOrder(), (std::vector<int>{D::POPUP_LOBBYITEMSHOP, D::POPUP_LEVELINFO}));
    h.RunSeconds(2.0);
    LobbyItemShopPopup* shop = LobbyItemShopPopup::Instance();
    ASSERT_TRUE(shop->IsOpen()) << "the shop on the turtle";
    EXPECT_EQ(shop->CurrentItem, 7);
    shop->Close();
    h.RunSeconds(2.0);
    EXPECT_TRUE(popup.IsOpen()) << "back after the shop";
    EXPECT_TRUE(G::useUFO) << "the other choice is kept";
    EXPECT_TRUE(Slot(popup, 6).IsChecked());
    // The shop was closed without a purchase, so the turtle stays unchosen.
    EXPECT_FALSE(G::useTurtles);
}

// The buff chooses the slot in both cases without a press. When it ends, a player with 3 owned
// keeps the choice, now covered by the stock, while a player with none loses it and sees the plus
// sign.
TEST_F(StartBoosterChoiceTest, ABuffEndingWhileTheSlotIsShownDropsAChoiceNothingPaysFor) {
    StartLobby();
    struct Case {
        int owned;
        bool stillChosen;
    };
    for (const Case& c : {Case{0, false}, Case{3, true}}) {
        SCOPED_TRACE(c.owned);
        SetOwned(8, c.owned);
        SetBuff(8, 600);
        LevelInfoPopup& popup = Open(20);
        EXPECT_TRUE(G::use3Moves);
        EXPECT_TRUE(Active(View(popup).goRocketBuff));

        SetBuff(8, 0);
        // No InitPopup here: the open popup has to notice the end of the buff by itself, in a
        // single frame.
        h.StepFrame();
        EXPECT_FALSE(Active(View(popup).goRocketBuff)) << "the countdown goes within a frame";
        EXPECT_EQ(G::use3Moves, c.stillChosen);
        EXPECT_EQ(Slot(popup, 8).IsChecked(), c.stillChosen);
        EXPECT_EQ(Active(Slot(popup, 8).goAddItem), c.owned == 0);
        popup.Close();
        h.RunSeconds(1.0);
    }
}

TEST_F(StartBoosterChoiceTest, AHardLevelPointsAtItsBestBooster) {
    StartLobby();
    // Pairs level 14 with booster 6, so slots 7 and 8 must stay without a hint.
    HardLevelManager::Instance()->listInfos = {HardLevelInfo{14, 6}};
    LevelInfoPopup& popup = Open(14);
    EXPECT_TRUE(Active(Slot(popup, 6).goBestItem));
    EXPECT_TRUE(Active(Slot(popup, 6).goTalkBubble));
    EXPECT_FALSE(Active(Slot(popup, 8).goBestItem));
    EXPECT_FALSE(Active(Slot(popup, 7).goTalkBubble));
    EXPECT_FLOAT_EQ(Slot(popup, 6).goBestItem->transform().localScale.x, 1.f);
    EXPECT_FLOAT_EQ(Slot(popup, 6).trTalkBubbleBG->transform().rectData().anchoredPosition.x, -163.f)
        << "the bubble sits over the popup's centre";
    popup.Close();
    h.RunSeconds(1.0);
    // The returned reference is dropped because Open hands back the same popup, and the check
    // below goes on using the first one.
    Open(13);
    EXPECT_FALSE(Active(Slot(popup, 6).goBestItem)) << "a plain level hides the hint";
}

} // namespace
} // namespace lobby_test
