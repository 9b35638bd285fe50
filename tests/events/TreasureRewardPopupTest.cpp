// The treasure box popups: the preview in the lobby (55: slots placed by the box's count of
// rewards, its amount texts, the start and close) and the opening in the play scene (56: each
// reward applied once to the player's state, the texts as sent, the box tap beside the timed
// opening, the level-10 box, and the level-5 box without a result, which must not leave the
// player stuck).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/Singleton.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "core/popup/PopupSceneRegistry.h"
#include "economy/LifeManager.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "engine/Scene.h"
#include "events/TreasureConnectionPopup.h"
#include "events/TreasureRewardInfoPopup.h"
#include "events/TreasureRewardPopup.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "server/NetworkManager.h"
#include "support/EngineHarness.h"
#include "support/PlaySceneSetup.h"
#include "support/ScriptedNetworkReachability.h"
#include "support/ScriptedSocialNetwork.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;

UserInfo_Jons& User() { return *NetworkManager::Instance()->userInfo(); }

// A null object counts as not shown, and activeInHierarchy means an object under a hidden parent
// counts as hidden too, whatever its own switch says.
bool Active(const engine::GameObject* object) { return object && object->activeInHierarchy(); }
// A Ref to a component is judged by the object the component sits on, so texts and whole objects
// can go through one check. The branch has to be if constexpr because each side must compile only
// for its own kind of T.
template <class T>
bool Active(const engine::Ref<T>& ref) {
    const T* live = ref.get();
    if constexpr (std::is_same_v<T, engine::GameObject>)
        return Active(live);
    else
        return live && Active(live->gameObject());
}

// ---- popup 55 ----

class TreasureRewardInfoPopupTest : public ::testing::Test {
protected:
    // The player's levels are written before the lobby loads so that the scene starts from them.
    // The popup state is reset once more after the load, so that Open's popup is the only one in
    // the queue, and the half second lets the lobby settle.
    void SetUp() override {
        Reset();
        GameDataManager::Instance()->gameDataContainer = UserGameDataContainer{};
        User().game_level = 46;
        User().game_level_tbox = 3;
        G::GameMaxLevel = 60;
        h.LoadScene(Lobby::kSceneName, &LobbyScene::Build);
        D::ResetForTest();
        h.RunSeconds(0.5);
    }
    void TearDown() override { Reset(); }
    // Runs both before and after each test, because the singletons and the static fields of G and
    // D live as long as the process and would carry one test's state into the next.
    static void Reset() {
        ResetSingletonsForTest();
        G::ResetForTest();
        D::ResetForTest();
    }
    // A gold box (gid 5) of these (type, amount) rewards in slot order.
    static void GoldBox(const std::vector<std::pair<int, int>>& rewards) {
        // Each row of the pointer table pairs a reward's type field with its amount field, so {{9,
        // 1}, {9, 2}} sets reward_1 = 9, reward_1_num = 1, reward_2 = 9 and reward_2_num = 2.
        // Fields past the given rewards keep their defaults. The table has five rows, so the
        // caller must not pass more than five pairs.
        TreasureRewardsInfo row;
        row.gid = 5;
        int* slots[5][2] = {{&row.reward_1, &row.reward_1_num},
                            {&row.reward_2, &row.reward_2_num},
                            {&row.reward_3, &row.reward_3_num},
                            {&row.reward_4, &row.reward_4_num},
                            {&row.reward_5, &row.reward_5_num}};
        for (std::size_t i = 0; i < rewards.size(); ++i) {
            *slots[i][0] = rewards[i].first;
            *slots[i][1] = rewards[i].second;
        }
        // The list is replaced by this single row, so box 10 has no row at all; the test with
        // showIndex 1 relies on that.
        NetworkManager::Instance()->set_tBoxRewardList({row});
    }
    // Goes through the popup queue as the lobby does. showIndex is set before the popup is queued,
    // so it is in place whenever the queue shows it, and one second is enough for the opening
    // animation, which the isTween check confirms.
    TreasureRewardInfoPopup& Open(int showIndex) {
        TreasureRewardInfoPopup& popup = *TreasureRewardInfoPopup::Instance();
        popup.showIndex = showIndex;
        D::Add(D::POPUP_TREASUREREWARDINFO);
        h.RunSeconds(1.0);
        EXPECT_EQ(D::GetNowPopupState(), D::POPUP_TREASUREREWARDINFO);
        EXPECT_FALSE(popup.isTween);
        return popup;
    }
    // The amount text of each slot shown, "-" for a hidden one.
    static std::vector<std::string> SlotTexts(const TreasureRewardInfoPopup& popup) {
        // The index in the result is the place on screen, not the reward's number: with two
        // rewards the list is "-", "x1", "-", "x2", "-".
        std::vector<std::string> texts;
        for (int i = 0; i < TreasureRewardInfoPopup::kSlots; ++i)
            texts.push_back(Active(popup.Objx[i]) ? popup.ObjText[i]->text : "-");
        return texts;
    }
    static engine::GameObject* Blocker() { return PopupSceneRegistry::PopupBlocker(G::LOBBY_SCENE); }

    testing_support::EngineHarness h;
};

TEST_F(TreasureRewardInfoPopupTest, TheSlotsFollowTheBoxsCountOfRewards) {
    // Reward k holds k coins, so each slot's text says which reward it shows.
    struct Case {
        int count;
        std::vector<std::string> slots;
    };
    // Rewards fill the slots from the middle outwards rather than in order. With four, slot 0
    // shows reward 4, slot 1 reward 1, slot 2 reward 3 and slot 3 reward 2, while slot 4 stays
    // hidden; a single reward stands alone in slot 2.
    const Case cases[] = {
        {0, {"-", "-", "-", "-", "-"}},    {1, {"-", "-", "x1", "-", "-"}},    {2, {"-", "x1", "-", "x2", "-"}},
        {3, {"-", "x1", "x3", "x2", "-"}}, {4, {"x4", "x1", "x3", "x2", "-"}}, {5, {"x4", "x1", "x3", "x2", "x5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<std::pair<int, int>> rewards;
        for (int k = 1; k <= c.count; ++k) rewards.emplace_back(9, k);
        GoldBox(rewards);
        TreasureRewardInfoPopup& popup = Open(0);
        EXPECT_EQ(SlotTexts(popup), c.slots);
        // The same popup is opened again for the next count, so it has to be fully closed first.
        // The check is an ASSERT because every later count would otherwise start from a popup
        // still on screen.
        popup.Close();
        h.RunSeconds(1.0);
        ASSERT_EQ(D::GetNowPopupState(), 0);
    }
}

TEST_F(TreasureRewardInfoPopupTest, ThreeRewardsStandFirstLeftThirdMiddleSecondRight) {
    GoldBox({{9, 1}, {9, 2}, {9, 3}});
    TreasureRewardInfoPopup& popup = Open(0);
    const auto x = [&popup](int slot) { return popup.Objx[slot]->transform().rectData().anchoredPosition.x; };
    EXPECT_EQ(popup.ObjText[1]->text, "x1");
    EXPECT_EQ(popup.ObjText[2]->text, "x3");
    EXPECT_EQ(popup.ObjText[3]->text, "x2");
    EXPECT_LT(x(1), x(2));
    EXPECT_LT(x(2), x(3));
    // The places are pinned as they are, and they are not evenly spaced: 121 units from the first
    // to the second and 119 from the second to the third.
    EXPECT_FLOAT_EQ(x(1), -130.f);
    EXPECT_FLOAT_EQ(x(2), -9.f);
    EXPECT_FLOAT_EQ(x(3), 110.f);
    EXPECT_EQ(popup.ObjImg[1]->sprite, "reward_icon_8") << "coins";
}

TEST_F(TreasureRewardInfoPopupTest, IconsFollowTheRewardTable) {
    GoldBox({{1, 1}, {15, 1}, {13, 3600}, {10, 5}, {12, 1}});
    TreasureRewardInfoPopup& popup = Open(0);
    // Five rewards: slot 0 shows reward 4, 1 reward 1, 2 reward 3, 3 reward 2, 4 reward 5.
    EXPECT_EQ(popup.ObjImg[0]->sprite, "reward_icon_9");  // lives
    EXPECT_EQ(popup.ObjImg[1]->sprite, "reward_icon_0");  // medals
    EXPECT_EQ(popup.ObjImg[2]->sprite, "reward_icon_12"); // medal buff
    EXPECT_EQ(popup.ObjImg[3]->sprite, "reward_icon_11"); // scissors
    EXPECT_EQ(popup.ObjImg[4]->sprite, "");               // no such reward
    // A type without an icon still keeps its slot and its amount text here. Popup 56 differs: it
    // hides such a reward.
    EXPECT_EQ(popup.ObjText[4]->text, "x1");
}

TEST_F(TreasureRewardInfoPopupTest, TimedRewardsReadInMinutesOthersAsCounts) {
    // Types 11 and 13 hold seconds, shown as whole minutes with the rest dropped: 5400 / 60 gives
    // 90, and 59 / 60 gives 0. This popup has no form for hours, so 3600 reads "60min" where popup
    // 56 writes "1hr".
    EXPECT_EQ(TreasureRewardInfoPopup::AmountText(11, 3600), "60min");
    EXPECT_EQ(TreasureRewardInfoPopup::AmountText(13, 5400), "90min");
    EXPECT_EQ(TreasureRewardInfoPopup::AmountText(11, 59), "0min");
    EXPECT_EQ(TreasureRewardInfoPopup::AmountText(10, 5), "x5");
    // The type alone decides the form: the same 3600 that is an hour for type 11 is a plain count
    // for type 9.
    EXPECT_EQ(TreasureRewardInfoPopup::AmountText(9, 3600), "x3600");
    GoldBox({{11, 3600}, {13, 1800}});
    EXPECT_EQ(SlotTexts(Open(0)), (std::vector<std::string>{"-", "60min", "-", "30min", "-"}));
}

TEST_F(TreasureRewardInfoPopupTest, TheBoxPictureFollowsShowIndexAlsoWithoutARow) {
    GoldBox({{9, 100}});
    // showIndex 1 asks for box 10, which has no row in the list. The slots must all be hidden, yet
    // the pictures and the effect come from the index and still show.
    TreasureRewardInfoPopup& silver = Open(1);
    EXPECT_EQ(SlotTexts(silver), (std::vector<std::string>{"-", "-", "-", "-", "-"})) << "no row for box 10";
    EXPECT_EQ(silver.itemImage1->sprite, silver.ItemImages[1]);
    EXPECT_EQ(silver.itemImage2->sprite, silver.ItemImages[1]);
    EXPECT_TRUE(Active(silver.ItemShowFx2));
    silver.Close();
    h.RunSeconds(1.0);
    // Both references come from the same Instance(), so this also checks that the picture goes
    // back to the first image after the second one was shown.
    TreasureRewardInfoPopup& gold = Open(0);
    EXPECT_EQ(gold.itemImage1->sprite, gold.ItemImages[0]);
}

TEST_F(TreasureRewardInfoPopupTest, StartQueuesTheBallsStartPopupAndKeepsTheBlockerForIt) {
    GoldBox({{9, 100}});
    TreasureRewardInfoPopup& popup = Open(0);
    ASSERT_TRUE(Active(Blocker()));
    popup.StartClose();
    popup.StartClose(); // a second tap while closing is ignored
    // Read before any frame runs, so the queued popup is still waiting in the list. A second
    // StartClose that was not ignored would show up here as a second entry.
    EXPECT_EQ(D::listPopup, (std::vector<int>{D::POPUP_TREASURELEVELINFO}));
    // The 3 comes from game_level_tbox in SetUp. The ordinary level is set to 0 at the same time,
    // which marks the coming play as a ball and not a stage.
    EXPECT_EQ(G::NowPlayTreasureLevel, 3) << "the current ball";
    EXPECT_EQ(G::NowPlayLevel, 0);
    h.RunSeconds(1.0);
    EXPECT_FALSE(Active(popup.Switch));
    EXPECT_NE(D::GetNowPopupState(), D::POPUP_TREASUREREWARDINFO);
    EXPECT_TRUE(Active(Blocker())) << "51 shows over the same blocker";
}

TEST_F(TreasureRewardInfoPopupTest, TheBackKeyClosesItAndTheBlockerGoesWithAnEmptyQueue) {
    GoldBox({{9, 100}});
    Open(0);
    // Nothing is queued on this path, so the state falls back to 0 and the blocker must go.
    // StartClose is the opposite case, where the next popup still needs it.
    PopupManager::Instance()->ClosePopup(D::POPUP_TREASUREREWARDINFO);
    h.RunSeconds(1.0);
    EXPECT_EQ(D::GetNowPopupState(), 0);
    EXPECT_FALSE(Active(TreasureRewardInfoPopup::Instance()->Switch));
    EXPECT_FALSE(Active(Blocker()));
}

// ---- popup 56 ----

class TreasureRewardPopupTest : public ::testing::Test {
protected:
    // The scene is empty on purpose: the popup is reached through its own Instance(). Level 5
    // selects the gold box, and the held result is cleared so that each test decides whether and
    // when one is there.
    void SetUp() override {
        testing_support::ResetPlayScene();
        testing_support::PreparePlayer();
        h.LoadScene("TreasureRewardScene", [](engine::Scene&) {});
        h.StepFrame();
        G::isTreauseLevel = true;
        G::NowPlayTreasureLevel = 5;
        NetworkManager::Instance()->treasureResult.reset();
    }
    void TearDown() override { testing_support::ResetPlayScene(); }

    // Puts the result where the popup looks for it. It may be called before the popup opens or
    // while it is still waiting, which is how a late reply is played out.
    static void Result(std::vector<TreasureRewardInfo> rewards) {
        NetworkManager::Instance()->treasureResult = TreasureResult_Json{std::move(rewards)};
    }
    static TreasureRewardPopup& Popup() { return *TreasureRewardPopup::Instance(); }
    // Shows the popup directly, not through the queue, and no time has passed on return: the box
    // is still closed and nothing has been applied. Tests then run the clock themselves.
    TreasureRewardPopup& Open() {
        TreasureRewardPopup& popup = Popup();
        popup.ShowPopup();
        EXPECT_EQ(D::GetNowPopupState(), D::POPUP_TREASUREREWARD);
        return popup;
    }
    // The texts of layout n's slots, "-" for a hidden slot.
    static std::vector<std::string> Texts(int n) {
        // There is one layout for each number of rewards, and layout n has n slots in the order
        // the rewards were sent. n must be from 1 to 5, as it indexes this array.
        std::vector<engine::Ref<engine::Text>>* layouts[] = {&Popup().IconText1, &Popup().IconText2, &Popup().IconText3,
                                                             &Popup().IconText4, &Popup().IconText5};
        std::vector<std::string> texts;
        for (const auto& text : *layouts[n - 1]) texts.push_back(Active(text) ? text->text : "-");
        return texts;
    }
    // Returns -1 when the player has no row for the item, which keeps that case apart from a row
    // whose count is 0.
    static int Items(int iid) {
        for (const MyItem_Json& row : User().myItemList)
            if (row.iid == iid) return row.item_cnt;
        return -1;
    }

    testing_support::EngineHarness h;
};

TEST_F(TreasureRewardPopupTest, EachRewardIsAppliedAndWrittenAsSent) {
    testing_support::ScopedSocialNetwork sdk;
    sdk->Init([] {}, [](bool) {});
    LifeManager& life = *LifeManager::Instance();
    life.life = 5;
    life.isMedalBuff = 1;
    life.medalBuffTime = 1000;
    life.isFreeLife = 0;
    User().coin = 100;
    User().league_honor_point = 40;
    User().myItemList = {{2, 1}, {8, 0}};
    // Each reward adds to a known start: 1000 + 3600 = 4600 seconds of buff, 5 + 5 = 10 lives, 1 +
    // 2 + 3 = 6 of item 2, and 100 + 500 = 600 coins. "0500" counts as 500, but its text keeps the
    // leading zero.
    Result({{13, "3600"}, {10, "5"}, {2, "2"}, {2, "3"}, {9, "0500"}});
    Open();
    h.RunSeconds(1.5);

    EXPECT_EQ(Texts(5), (std::vector<std::string>{"1hr", "x5", "x2", "x3", "x0500"}));
    EXPECT_EQ(life.medalBuffTime, 4600);
    EXPECT_EQ(life.life, 10) << "no upper bound";
    EXPECT_EQ(Items(2), 6) << "two rewards of one item both add";
    EXPECT_EQ(User().coin, 600);
    EXPECT_TRUE(Popup().rewardApplied);
    EXPECT_TRUE(Active(Popup().buttonObj));

    // A second box: medals, unlimited lives, a buff not running, an item the player has no row for.
    testing_support::ResetPlayScene();
    // The reset means the player, the scene and the level have to be set up again, and LifeManager
    // is fetched anew rather than through the earlier reference.
    testing_support::PreparePlayer();
    h.LoadScene("TreasureRewardScene", [](engine::Scene&) {});
    h.StepFrame();
    G::NowPlayTreasureLevel = 5;
    LifeManager& fresh = *LifeManager::Instance();
    fresh.isMedalBuff = 0;
    fresh.isFreeLife = 0;
    User().league_honor_point = 40;
    User().leagueRank = 2;
    {
        UserInfo rival, mine;
        rival.hv_uid = "rival-1";
        rival.leagueRank = 1;
        rival.honor_point = 90;
        mine.hv_uid = User().hv_uid;
        mine.leagueRank = 2;
        mine.honor_point = 40;
        // The list holds a rival's row besides the player's own, so the test sees that only the
        // player's row moves, from 40 to 65, while the rival stays at 90.
        NetworkManager::Instance()->leagueMemberList = {rival, mine};
    }
    User().myItemList = {{2, 1}};
    // Drops what the first box logged, so the count below covers the second box alone.
    sdk->events.clear();
    Result({{1, "25"}, {11, "3600"}, {13, "7200"}, {6, "4"}});
    Open();
    h.RunSeconds(1.5);
    EXPECT_EQ(Texts(4), (std::vector<std::string>{"x25", "1hr", "2hr", "x4"}));
    EXPECT_EQ(User().league_honor_point, 65);
    EXPECT_EQ(NetworkManager::Instance()->leagueMemberList[1].honor_point, 65) << "the held league row follows";
    EXPECT_EQ(NetworkManager::Instance()->leagueMemberList[0].honor_point, 90);
    // The event must be sent exactly once and carry the 25 medals just earned, not the new total
    // of 65.
    int medalEvents = 0;
    for (const auto& event : sdk->events)
        if (event.name == "MEDAL_POINT_EARNED_M") {
            ++medalEvents;
            EXPECT_EQ(event.valueToSum, 25.f);
        }
    EXPECT_EQ(medalEvents, 1);
    EXPECT_EQ(fresh.isFreeLife, 1);
    EXPECT_EQ(fresh.freeFeedTime, 3600);
    EXPECT_EQ(fresh.isMedalBuff, 1);
    EXPECT_EQ(fresh.medalBuffTime, 7200) << "a buff not running starts at the reward's seconds";
    // The player has no row for item 6, and the reward does not create one, although its text "x4"
    // is on screen.
    EXPECT_EQ(Items(6), -1) << "shown, not applied";
    EXPECT_EQ(Items(2), 1);
}

TEST_F(TreasureRewardPopupTest, AValueThatIsNoNumberOrATypeOutsideTheTableIsNeitherShownNorApplied) {
    User().coin = 100;
    // Three rewards select layout 3 even though two of them stay hidden. "12abc" must be refused
    // as a whole and not read as 12, so only the 7 is added: 100 + 7 = 107.
    Result({{9, "12abc"}, {12, "5"}, {9, "7"}});
    Open();
    h.RunSeconds(1.5);
    EXPECT_EQ(Texts(3), (std::vector<std::string>{"-", "-", "x7"}));
    EXPECT_EQ(User().coin, 107);
    EXPECT_EQ(TreasureRewardPopup::AmountText(11, "soon"), "");
}

TEST_F(TreasureRewardPopupTest, AResultOfMoreThanFiveRewardsShowsAndAppliesNothing) {
    User().coin = 100;
    // There is no layout for six rewards. Applying them, or just the first five, would move the
    // coins to 160 or 150, so the unchanged 100 shows that none was paid.
    Result(std::vector<TreasureRewardInfo>(6, TreasureRewardInfo{9, "10"}));
    TreasureRewardPopup& popup = Open();
    h.RunSeconds(1.5);
    for (const auto& layout : popup.IconAniObject) EXPECT_FALSE(Active(layout));
    EXPECT_EQ(User().coin, 100);
    EXPECT_TRUE(Active(popup.buttonObj)) << "the player can always leave";
    popup.ClosePopup();
    EXPECT_FALSE(popup.IsOpen());
}

TEST_F(TreasureRewardPopupTest, TheBoxTappedDuringTheOpeningAppliesTheResultOnce) {
    User().coin = 100;
    Result({{9, "50"}});
    TreasureRewardPopup& popup = Open();
    h.RunSeconds(0.2);
    EXPECT_TRUE(Active(popup.reward10Object1)) << "closed box";
    EXPECT_FALSE(Active(popup.buttonObj));
    // The tap opens the box, pays and shows the button at once, without a frame in between. The
    // timed opening is still running at this point and must not pay again when it gets there.
    popup.ShowGold();
    EXPECT_FALSE(Active(popup.reward10Object1));
    EXPECT_TRUE(Active(popup.reward10Object2));
    EXPECT_TRUE(Active(popup.buttonObj));
    EXPECT_EQ(User().coin, 150);
    popup.ShowGold();  // the opened box takes no second tap
    h.RunSeconds(1.5); // the timed opening shows the same result
    EXPECT_EQ(Texts(1), (std::vector<std::string>{"x50"}));
    EXPECT_EQ(User().coin, 150);
}

TEST_F(TreasureRewardPopupTest, TheGoldBoxOpensAfterTheWaitForItsResult) {
    User().coin = 0;
    Result({{9, "50"}});
    TreasureRewardPopup& popup = Open();
    // The box opens 1.2 s after the popup shows, 0.7 s and then 0.5 s. At 1.1 s it must still be
    // closed and unpaid, and the 1.3 s reached below is just past the opening.
    h.RunSeconds(1.1);
    EXPECT_TRUE(Active(popup.reward10Object1));
    EXPECT_EQ(User().coin, 0);
    h.RunSeconds(0.2); // 0.7 s and 0.5 s more
    EXPECT_TRUE(Active(popup.reward10Object2));
    EXPECT_TRUE(Active(popup.buttonObj));
    EXPECT_EQ(User().coin, 50);
}

TEST_F(TreasureRewardPopupTest, WithoutAResultTheWaitingPopupComesAndTheOpeningGoesOnWhenItCloses) {
    // The result arrives while the waiting popup is up (a late reply), or never (offline replay).
    for (bool arrives : {true, false}) {
        SCOPED_TRACE(arrives ? "the result arrives" : "no result");
        // Each round starts from a fresh play scene, since the coins paid and the popup state of
        // the first round would spoil the second.
        testing_support::ResetPlayScene();
        testing_support::PreparePlayer();
        h.LoadScene("TreasureRewardScene", [](engine::Scene&) {});
        h.StepFrame();
        G::NowPlayTreasureLevel = 5;
        NetworkManager::Instance()->treasureResult.reset();
        testing_support::ScopedNetworkReachability reachability;
        // While offline, closing the waiting popup only brings it back, so the test can hold the
        // opening at this point for as long as it likes.
        reachability->SetOnline(false);
        User().coin = 0;
        TreasureRewardPopup& popup = Open();
        h.RunSeconds(0.8);
        EXPECT_EQ(D::GetNowPopupState(), D::POPUP_TREASURECONNECTION) << "0.7 s without a result";
        EXPECT_FALSE(Active(popup.buttonObj));
        TreasureConnectionPopup& connection = *TreasureConnectionPopup::Instance();
        h.RunSeconds(1.0);
        connection.Close(); // offline: it shows itself again
        h.RunSeconds(1.0);
        EXPECT_EQ(D::GetNowPopupState(), D::POPUP_TREASURECONNECTION);
        EXPECT_TRUE(connection.IsOpen());
        EXPECT_FALSE(Active(popup.buttonObj));

        // The connection and the late result must both be in place before Close, because closing
        // while online is what lets the opening go on, and it then takes whatever result is held.
        reachability->SetOnline(true);
        if (arrives) Result({{9, "40"}});
        connection.Close();
        h.RunSeconds(1.0);
        EXPECT_FALSE(connection.IsOpen());
        EXPECT_EQ(D::GetNowPopupState(), D::POPUP_TREASUREREWARD) << "the box popup is on screen again";
        EXPECT_TRUE(Active(popup.buttonObj)) << "never stuck";
        // Without a result the opened box is not shown and no coins are paid, but the button still
        // appears, so the player can leave in both rounds.
        EXPECT_EQ(Active(popup.reward10Object2), arrives);
        EXPECT_EQ(User().coin, arrives ? 40 : 0);
        popup.ClosePopup();
        EXPECT_FALSE(popup.IsOpen());
    }
}

TEST_F(TreasureRewardPopupTest, OpeningAgainShowsTheBoxWithoutGivingItTwice) {
    User().coin = 0;
    Result({{9, "50"}});
    TreasureRewardPopup& popup = Open();
    popup.ShowPopup(); // ignored while open
    h.RunSeconds(1.5);
    popup.ClosePopup();
    // The result is still held by NetworkManager, so the texts appear again, but the coins must
    // stay at 50 and not reach 100.
    Open();
    h.RunSeconds(1.5);
    EXPECT_EQ(Texts(1), (std::vector<std::string>{"x50"}));
    EXPECT_EQ(User().coin, 50);
}

TEST_F(TreasureRewardPopupTest, TheLevel10BoxShowsItsRewardsThenItsButtonAndClosesOnlyWithRewards) {
    G::NowPlayTreasureLevel = 10;
    User().coin = 0;
    Result({{9, "30"}});
    TreasureRewardPopup& popup = Open();
    EXPECT_TRUE(Active(popup.reward5Object));
    // The tap must do nothing here: the coins are still 0 at 1.1 s, whereas on level 5 the same
    // call pays immediately.
    popup.ShowGold(); // no closed gold box on this level
    h.RunSeconds(1.1);
    EXPECT_EQ(User().coin, 0);
    h.RunSeconds(0.2);
    EXPECT_EQ(User().coin, 30);
    EXPECT_FALSE(Active(popup.buttonObj));
    // The button comes later than the rewards on this level: it is still hidden at 1.3 s, when the
    // coins are paid, and there by 1.8 s. On level 5 the two appear together.
    h.RunSeconds(0.5);
    EXPECT_TRUE(Active(popup.buttonObj));

    // Closing looks at the result held at that moment, not at what was already applied: the 30
    // coins are paid, yet the popup stays until a result is back.
    NetworkManager::Instance()->treasureResult.reset();
    popup.ClosePopup();
    EXPECT_TRUE(popup.IsOpen()) << "level 10 without rewards stays";
    Result({{9, "30"}});
    popup.ClosePopup();
    EXPECT_FALSE(popup.IsOpen());
}

TEST_F(TreasureRewardPopupTest, TheBackKeyLeavesItOpen) {
    Result({{9, "30"}});
    TreasureRewardPopup& popup = Open();
    h.RunSeconds(1.5);
    // The same call closes popup 55, so this pins that popup 56 is left only through its own
    // button path.
    PopupManager::Instance()->ClosePopup(D::POPUP_TREASUREREWARD);
    h.RunSeconds(0.5);
    EXPECT_TRUE(popup.IsOpen());
}

TEST_F(TreasureRewardPopupTest, ANewBoxLevelClearNeverShowsTheBoxOfAnEarlierOne) {
    // An earlier event's box, still held; this clear goes to the offline queue (no account yet).
    Result({{9, "500"}});
    User().coin = 0;
    // The held result must be gone as soon as the clear is sent, before any reply. Otherwise the
    // popup would find the earlier box and pay its 500 coins for this one.
    NetworkManager::Instance()->GameResulttBox(true, 1000, 5, 3, 0, 0, 0, 0, 0, 0, 0, false);
    EXPECT_FALSE(NetworkManager::Instance()->treasureResult.has_value());
    Open();
    h.RunSeconds(1.5);
    EXPECT_EQ(User().coin, 0);
    EXPECT_EQ(D::GetNowPopupState(), D::POPUP_TREASURECONNECTION) << "no result: the waiting popup";
}

} // namespace
