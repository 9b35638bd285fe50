// The start-item advice (49): the one rule its queuers share, which boosters it offers for use
// with the timed buffs, the seeded pick, the price text, and the use, buy and close steps of
// both twins (the play scene's keeps its offer when it comes back after the coin shop).
#include "session/LevelEndTestFixture.h"

#include <array>
#include <string>
#include <vector>

#include "core/popup/POPUP_DEFINE.h"
#include "economy/ItemRecommedPopups.h"
#include "economy/LifeManager.h"
#include "economy/StartItemAdvice.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "support/ScriptedNetworkReachability.h"

namespace {

using D = POPUP_DEFINE;

// Adds to the level-end fixture a network reported as online and helpers that fill the inventory
// and catalogue, open an advice popup and wait for it to close. Both twins go through the same
// Open and Closed.
class ItemAdviceTest : public LevelEndFixture {
protected:
    // The base goes first and sets up what the lines after it change. The retry count is set to 0
    // so that no test starts with retries left from an earlier one.
    void SetUp() override {
        LevelEndFixture::SetUp();
        reachability->SetOnline(true);
        NetworkManager::Instance()->retry = 0;
    }
    // A reference into the live game data, so writes through it are what the popups read. The data
    // must exist before the first call; the lobby test creates it by hand.
    static UserInfo_Jons& User() { return GameDataManager::GameData()->userInfo; }
    // Replaces the whole item list, so an empty argument means a shop without rows. Only bundle 1
    // is filled, the one the advice buys.
    static void Catalogue(std::vector<std::pair<int, int>> prices) {
        std::vector<ItemList_Json> rows;
        for (auto [iid, price] : prices) {
            ItemList_Json row;
            row.iid = iid;
            row.bundle_1_cnt = 1;
            row.bundle_1_price = price;
            rows.push_back(row);
        }
        GameDataManager::GameData()->itemList = rows;
    }
    template <class Popup>
    Popup& Open() {
        Popup* advice = Popup::Instance();
        advice->ShowPopup();
        // Long enough for the opening animation to end. isTween must be false before a test calls
        // a button's method, so that the press is not made in the middle of the animation.
        h.RunSeconds(1.2);
        EXPECT_TRUE(advice->IsOpen());
        EXPECT_FALSE(advice->isTween);
        return *advice;
    }
    template <class Popup>
    void Closed(Popup& advice) {
        h.RunSeconds(1.0);
        EXPECT_FALSE(advice.IsOpen());
        // Besides being hidden, the popup must have given up its place in the shared popup state,
        // or the next Open would start from a state left behind.
        EXPECT_EQ(D::POPUP_STATE(), 0);
    }
    // The order is that of the picks: +3 moves (item 8), UFO (item 6), turtle (item 7).
    static std::array<bool, 3> Flags() { return {G::is_use_move_item, G::is_use_ufo_item, G::is_use_turtle_item}; }

    testing_support::ScopedNetworkReachability reachability;
};

TEST_F(ItemAdviceTest, TheRuleNeedsTheLevelTheFailuresAndExactlyOneLife) {
    struct Case {
        const char* name;
        int level, retries, life;
        bool crown, waiver;
        bool due;
    };
    // Level and failures are lower bounds, 41 and 3 here, while the lives must be exactly 1:
    // neither 0 nor 2 will do, however high the other two are. The waiver lifts the level bound,
    // and only on a crown level, so level 10 passes with both flags set and fails with either one
    // alone.
    const Case cases[] = {
        {"at the level with the failures", 41, 3, 1, false, false, true},
        {"one failure fewer", 41, 2, 1, false, false, false},
        {"a level below", 40, 3, 1, false, false, false},
        {"two lives", 60, 9, 2, false, false, false},
        {"no life", 60, 9, 0, false, false, false},
        {"a crown level below, waived", 10, 3, 1, true, true, true},
        {"a crown level below, not waived", 10, 3, 1, true, false, false},
        {"the waiver outside a crown level", 10, 3, 1, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        G::start_item_use_level = 41;
        G::start_item_use_buy_count = 3;
        G::NowPlayLevel = c.level;
        G::recommed_retry_count = c.retries;
        G::isChampLeagueLevel = c.crown;
        EXPECT_EQ(StartItemAdvice::IsDue(c.life, c.waiver), c.due);
        // The shorter overload takes its lives from the LifeManager, so they are set there before
        // it is asked.
        LifeManager::Instance()->life = c.life;
        EXPECT_EQ(StartItemAdvice::IsDue(c.waiver), c.due) << "with the lives held now";
    }
}

TEST_F(ItemAdviceTest, OwnedBoostersAreOfferedForUseUnlessTheirBuffRuns) {
    struct Case {
        const char* name;
        std::vector<MyItem_Json> owned;
        int rocket, ufo, turtle;
        std::vector<int> picks;
    };
    // Picks are 0 for item 8, 1 for item 6 and 2 for item 7, listed in the order of the inventory.
    // {7, 2, 8} gives {2, 0}, because item 2 is no booster and is passed over. Entries with a
    // count of 0 and boosters whose buff is running drop out.
    const Case cases[] = {
        {"all three, no buff", {{8, 1}, {6, 2}, {7, 1}}, 0, 0, 0, {0, 1, 2}},
        {"inventory order", {{7, 1}, {2, 5}, {8, 1}}, 0, 0, 0, {2, 0}},
        {"none left", {{8, 0}, {6, 0}, {7, 0}}, 0, 0, 0, {}},
        {"turtles while the turtle buff runs", {{7, 4}}, 0, 0, 1, {}},
        {"the rocket buff covers +3 moves", {{8, 1}, {6, 1}}, 1, 0, 0, {1}},
        {"the UFO buff", {{6, 1}, {7, 1}}, 0, 1, 0, {2}},
        {"not a booster", {{2, 3}, {5, 1}}, 0, 0, 0, {}},
    };
    LifeManager* lives = LifeManager::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lives->isRocketBuff = c.rocket;
        lives->isUFOBuff = c.ufo;
        lives->isTurtleBuff = c.turtle;
        EXPECT_EQ(StartItemAdvice::UseCandidates(c.owned, lives), c.picks);
    }
    EXPECT_EQ(StartItemAdvice::UseCandidates({{7, 1}}, nullptr), (std::vector<int>{2})) << "no buffs known";
}

TEST_F(ItemAdviceTest, TheFillingOffersUseOrPurchaseWithAFairSeededPick) {
    Play(45, 45);
    InGameItemRecommedPopup& advice = *InGameItemRecommedPopup::Instance();
    // Fills the popup 300 times for one inventory and counts the offers by item id, which is why
    // the array has 9 places for ids up to 8. InitPopup is called directly, so nothing has to open
    // or animate.
    const auto pickCounts = [&](std::vector<MyItem_Json> owned) {
        User().myItemList = std::move(owned);
        std::array<int, 9> byItem{};
        for (int i = 0; i < 300; ++i) {
            // This popup keeps an offer that is already set, so without the 0 all fillings after
            // the first would repeat it instead of drawing.
            advice.currentItem = 0; // nothing kept from the last filling
            advice.InitPopup();
            byItem[static_cast<std::size_t>(advice.currentItem)]++;
        }
        return byItem;
    };
    engine::Random::InitState(7);
    G::recommed_retry_count = 5;
    const auto all = pickCounts({{8, 1}, {6, 1}, {7, 1}});
    EXPECT_EQ(G::recommed_retry_count, 0) << "a filling starts the count again";
    EXPECT_TRUE(G::is_use_item_buy);
    EXPECT_TRUE(advice.UseButtonObj->activeSelf());
    EXPECT_FALSE(advice.BuyButtonObj->activeSelf());
    // 300 draws over three boosters give 100 each on average. The spread of such a count is about
    // 8, so 30 leaves ample room, and the fixed seed makes the result the same on every run.
    for (const int item : {6, 7, 8}) EXPECT_NEAR(all[static_cast<std::size_t>(item)], 100, 30) << item;

    // With nothing owned the popup turns to selling, and then all three boosters can be drawn.
    const auto none = pickCounts({});
    EXPECT_FALSE(G::is_use_item_buy);
    EXPECT_FALSE(advice.UseButtonObj->activeSelf());
    EXPECT_TRUE(advice.BuyButtonObj->activeSelf());
    for (const int item : {6, 7, 8}) EXPECT_NEAR(none[static_cast<std::size_t>(item)], 100, 30) << item;

    // A booster with a count of 0 is not owned, which leaves the turtle as the one candidate for
    // all 300 fillings.
    const auto one = pickCounts({{6, 0}, {7, 2}});
    EXPECT_EQ(one[7], 300);

    // The same seed, the same picks.
    engine::Random::InitState(7);
    EXPECT_EQ(pickCounts({{8, 1}, {6, 1}, {7, 1}}), all);
}

TEST_F(ItemAdviceTest, ThePriceTextComesFromTheCatalogueOrTheBuiltInDefault) {
    Play(45, 45);
    InGameItemRecommedPopup& advice = *InGameItemRecommedPopup::Instance();
    // An empty inventory leads to the purchase side, the one that shows a price.
    User().myItemList.clear();
    struct Case {
        int item;
        std::vector<std::pair<int, int>> catalogue;
        const char* price;
    };
    // Without a row the built-in prices apply: 15 for item 8, 20 for items 6 and 7. The last case
    // has a row for item 6 alone, so item 8 must still show its default and not the price of
    // another item.
    const Case cases[] = {
        {8, {}, "15"}, {6, {}, "20"}, {7, {}, "20"}, {6, {{6, 35}}, "35"}, {8, {{6, 35}}, "15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        Catalogue(c.catalogue);
        advice.currentItem = c.item; // kept by the play scene's twin
        advice.InitPopup();
        EXPECT_EQ(advice.currentItem, c.item);
        EXPECT_EQ(advice.coinText->text, c.price);
        // The pictures are indexed by pick, not by item id, so the id has to be converted first.
        EXPECT_EQ(advice.img1->sprite, advice.itemImage[static_cast<std::size_t>(StartItemAdvice::PickOfItem(c.item))]);
    }
}

TEST_F(ItemAdviceTest, UseBuyAndCloseInThePlayScene) {
    IngameStateManager& state = Play(45, 45);
    InGameItemRecommedPopup* advice = InGameItemRecommedPopup::Instance();

    // Use: the owned booster is taken into the next attempt.
    User().myItemList = {{7, 2}};
    auto& use = Open<InGameItemRecommedPopup>();
    EXPECT_TRUE(state.CoinUI->activeSelf());
    // One place above the blocker among its siblings, so the coin counter is drawn over the
    // dimming.
    EXPECT_EQ(state.CoinUI->transform().GetSiblingIndex(), state.popUpBlocker->transform().GetSiblingIndex() + 1);
    use.ItemUseButton();
    // 0 means that no offer is kept: once a booster has been used, the next opening draws afresh.
    EXPECT_EQ(use.currentItem, 0);
    Closed(use);
    EXPECT_EQ(Flags(), (std::array<bool, 3>{false, false, true}));
    EXPECT_FALSE(state.CoinUI->activeSelf());
    EXPECT_FALSE(state.popUpBlocker->activeSelf());
    // The flag is global and outlives the popup. Left on, it would spoil the comparison of all
    // three flags after the purchase below.
    G::is_use_turtle_item = false;

    // Buy, short of coins: the coin shop first, then the advice again on the same booster.
    User().myItemList.clear();
    User().coin = 10;
    Catalogue({{6, 30}, {7, 30}, {8, 30}});
    Open<InGameItemRecommedPopup>();
    const int offered = advice->currentItem;
    // 0 serves as a marker: a purchase that is sent overwrites it with the item's id.
    NetworkManager::Instance()->buyId = 0;
    advice->ItemBuyButton();
    // The queue is taken from its end, so the coin shop shows first and the advice comes back
    // after it.
    EXPECT_EQ(D::listPopup, (std::vector<int>{D::POPUP_ITEMRECOMMEND, D::POPUP_COINSHOP}));
    EXPECT_EQ(G::CoinShopLocation, 1);
    EXPECT_EQ(NetworkManager::Instance()->buyId, 0) << "nothing sent";
    // Emptied by hand, so that neither popup opens while the test goes on with the advice alone.
    D::listPopup.clear(); // not opened here
    Closed(*advice);
    // A fresh draw would hit the same booster with a chance of one in three; five times in a row
    // that is 1 in 243.
    for (int i = 0; i < 5; ++i) {
        Open<InGameItemRecommedPopup>();
        EXPECT_EQ(advice->currentItem, offered) << "the play scene keeps its offer";
        // Close1 closes the popup and keeps the offer, unlike Close further down, which forgets
        // it.
        advice->Close1();
        Closed(*advice);
    }

    // Buy with coins equal to the price: "item_buy" for bundle 1; the reply's success takes it.
    User().coin = 30;
    Open<InGameItemRecommedPopup>();
    advice->ItemBuyButton();
    EXPECT_EQ(NetworkManager::Instance()->buyId, offered);
    EXPECT_EQ(NetworkManager::Instance()->buyBundleId, 1);
    EXPECT_FALSE(advice->isItem);
    // Lets the request that was sent run its course, with a limit of 600 frames so that a request
    // that stays pending cannot hang the test.
    for (int frames = 0; !NetworkManager::Instance()->itemBuyHash.empty() && frames < 600; ++frames) h.StepFrame();
    NetworkManager::Instance()->buyId = 0;
    advice->ItemBuyButton();
    EXPECT_EQ(NetworkManager::Instance()->buyId, 0) << "no reply came: the buy button waits";
    // Called directly in place of a server reply. It turns on the flag of the booster that was
    // bought and forgets the offer.
    advice->OnItemBuySuccessed();
    Closed(*advice);
    EXPECT_EQ(advice->currentItem, 0);
    EXPECT_EQ(Flags(), (std::array<bool, 3>{offered == 8, offered == 6, offered == 7}));

    // The close button: no booster, the offer forgotten; the back key does the same.
    G::is_use_move_item = G::is_use_ufo_item = G::is_use_turtle_item = false;
    Open<InGameItemRecommedPopup>();
    advice->Close();
    Closed(*advice);
    EXPECT_EQ(advice->currentItem, 0);
    EXPECT_EQ(Flags(), (std::array<bool, 3>{false, false, false}));
    Open<InGameItemRecommedPopup>();
    h.PressBack();
    Closed(*advice);
}

TEST_F(ItemAdviceTest, TheLobbyTwinDrawsAgainAndQueuesTheStarterPackWhenItApplies) {
    h.LoadScene("Empty", [](engine::Scene&) {});
    G::CURRENT_SCENE = G::LOBBY_SCENE;
    // No play scene sets up the game data here, so the container is made before User() and
    // Catalogue() reach into it.
    GameDataManager::Instance()->gameDataContainer.emplace();
    User().game_level = 45;
    // With no coins a price of 30 is out of reach, so every press takes the path to the coin shop.
    User().coin = 0;
    Catalogue({{6, 30}, {7, 30}, {8, 30}});
    PackageList_Json starter;
    starter.pid = 1;
    GameDataManager::GameData()->packageList = {starter};
    engine::Random::InitState(3);

    LobbyItemRecommedPopup* advice = LobbyItemRecommedPopup::Instance();
    std::array<int, 9> offered{};
    // currentItem is not reset between the openings, unlike in the play scene's filling test. The
    // lobby twin has to draw again by itself, and the seed fixes which boosters come up.
    for (int i = 0; i < 30; ++i) {
        Open<LobbyItemRecommedPopup>();
        offered[static_cast<std::size_t>(advice->currentItem)]++;
        advice->ItemBuyButton();
        // The starter pack is last and therefore shows first, then the coin shop, then the advice
        // again.
        EXPECT_EQ(D::listPopup,
                  (std::vector<int>{D::POPUP_ITEMRECOMMEND, D::POPUP_COINSHOP, D::POPUP_STARTERPACK}));
        D::listPopup.clear();
        Closed(*advice);
    }
    for (const int item : {6, 7, 8}) EXPECT_GT(offered[static_cast<std::size_t>(item)], 0) << "drawn again: " << item;
}

} // namespace
