// Popup 3: its tier and full views built from the server's shop lists, the More button,
// the payer's direct full view, lists that lack rows, and what its opening and closing
// report and hand on (the free-coin offer, the on-close action).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "economy/CoinShopADPopup.h"
#include "economy/LifeManager.h"
#include "support/ScriptedAdSdk.h"
#include "economy/CoinShopFixture.h"
#include "engine/Pool.h"

namespace {

using namespace coinshop_tests;

// One row the shop should show. A table of these is compared by position, so the order of entries
// is itself part of the expectation.
struct ExpectedRow {
    bool package;
    int id;                    // pid or cid
    engine::Vector2 position;  // anchored, in the content
    // Counts from 1 and runs on from the packages into the coin packs: in the tier view the
    // packages take 1 and 2, the coin packs 3 to 5.
    int listIndex;
    std::string tagSprite;     // "" : no tag (packages only)
    // The number that ends the effect's name. In the tables here it is the pid less 11, so package
    // 14 expects FX_CoinPackage3.
    int effectN;               // packages only
    // Local y of the effect. It is kept per row because it depends on the view as well as the
    // package: package 12 has 113.1 in the tier view and 105.3 in the full one. The x and z are
    // the same for all packages and are fixed in ExpectView.
    float effectY;
};

// A whole view as it should stand once built: the rows in order, whether the More button is there,
// and the scrolled content's place and size. showAll is the value given to isShowAll before
// opening.
struct ExpectedView {
    const char* name;
    bool showAll;
    std::vector<ExpectedRow> rows;
    bool more;
    engine::Vector2 contentPosition;
    engine::Vector2 contentSize;
};

std::string Describe(const ExpectedRow& row) {
    return std::string(row.package ? "package " : "coin pack ") + std::to_string(row.id);
}

// Adds the comparison of the open shop with an expected table. The shop must be built when
// ExpectView is called, since it reads the live objects.
class PackageCoinShopTest : public CoinShopTest {
protected:
    // The rows as the view holds them, against the expected table.
    void ExpectView(const ExpectedView& view) {
        // Rows() also returns the More button, which has no ShopRow, so the item rows are picked
        // out first and the button is checked on its own further down.
        const std::vector<GameObject*> rows = Rows();
        std::vector<GameObject*> itemRows;
        for (GameObject* row : rows)
            if (row->GetComponent<ShopRow>()) itemRows.push_back(row);
        // A fatal check, because the loop indexes itemRows by the table's size. An ASSERT here
        // leaves just this helper; the calling test runs on.
        ASSERT_EQ(itemRows.size(), view.rows.size()) << view.name;
        for (std::size_t i = 0; i < view.rows.size(); ++i) {
            const ExpectedRow& want = view.rows[i];
            SCOPED_TRACE(std::string(view.name) + ", row " + std::to_string(i) + ": " + Describe(want));
            GameObject* row = itemRows[i];
            const ShopRow* item = row->GetComponent<ShopRow>();
            // coinID holds the pid on a package row and the cid on a coin pack row, so one
            // comparison serves both kinds.
            EXPECT_EQ(item->coinID, want.id);
            EXPECT_EQ(item->listIndex, want.listIndex);
            EXPECT_EQ(row->transform().rectData().anchoredPosition, want.position);
            const PackageItem* package = row->GetComponent<PackageItem>();
            ASSERT_EQ(package != nullptr, want.package);
            // Coin pack rows have no tag or effect to check, so they are finished here.
            if (!package) continue;
            EXPECT_EQ(package->TagObject->activeSelf(), !want.tagSprite.empty());
            if (!want.tagSprite.empty()) {
                EXPECT_EQ(package->TagObject->GetComponent<engine::Image>()->sprite, want.tagSprite);
            }
            // Searched by prefix and then compared by full name, so that a wrong effect is
            // reported as a name mismatch and not as a missing one.
            GameObject* effect = nullptr;
            for (const auto& child : row->children())
                if (child->name().rfind("FX_CoinPackage", 0) == 0) effect = child.get();
            ASSERT_NE(effect, nullptr);
            EXPECT_EQ(effect->name(), "FX_CoinPackage" + std::to_string(want.effectN));
            EXPECT_FLOAT_EQ(effect->transform().localPosition.x, 126.52f);
            EXPECT_FLOAT_EQ(effect->transform().localPosition.y, want.effectY);
            EXPECT_FLOAT_EQ(effect->transform().localPosition.z, -30.f);
        }
        EXPECT_EQ(MoreButton() != nullptr, view.more) << view.name;
        if (view.more) {
            EXPECT_EQ(MoreButton()->transform().rectData().anchoredPosition, (engine::Vector2{0.f, -492.f}));
        }
        const engine::RectData& content = Shop()->Content->transform().rectData();
        EXPECT_EQ(content.anchoredPosition, view.contentPosition) << view.name;
        EXPECT_EQ(content.sizeDelta, view.contentSize) << view.name;
    }
};

// Packages stand 335 apart (230, -105) and coin packs 102 apart (-446, -548, -650). The coin packs
// follow the server's list, 4, 2, 1, and are not sorted by cid.
const ExpectedView kTierView{
    "tier view",
    false,
    {
        // The server's order: packages 14, 12; coin packs 4, 2, 1.
        {true, 14, {0.f, 230.f}, 1, "coinshop_tag_popular", 3, 107.6f},
        {true, 12, {0.f, -105.f}, 2, "", 1, 113.1f},
        {false, 4, {0.f, -446.f}, 3, "", 0, 0.f},
        {false, 2, {0.f, -548.f}, 4, "", 0, 0.f},
        {false, 1, {0.f, -650.f}, 5, "", 0, 0.f},
    },
    true,
    {4.31f, 0.f},
    {470.f, 1.f},
};

// Same spacing as the tier view, but with five packages from the highest pid down and six coin
// packs from the lowest cid up. Package 14 moves from 230 with index 1 to 179 with index 3.
const ExpectedView kFullView{
    "full view",
    true,
    {
        // Legendary on top; the same package sits at another height than in the tier view.
        {true, 16, {0.f, 849.f}, 1, "coinshop_tag_best", 5, 113.1f},
        {true, 15, {0.f, 514.f}, 2, "", 4, 120.0f},
        {true, 14, {0.f, 179.f}, 3, "", 3, 107.6f},
        {true, 13, {0.f, -156.f}, 4, "", 2, 107.6f},
        {true, 12, {0.f, -491.f}, 5, "", 1, 105.3f},
        {false, 1, {0.f, -833.f}, 6, "", 0, 0.f},
        {false, 2, {0.f, -935.f}, 7, "", 0, 0.f},
        {false, 3, {0.f, -1037.f}, 8, "", 0, 0.f},
        {false, 4, {0.f, -1139.f}, 9, "", 0, 0.f},
        {false, 5, {0.f, -1241.f}, 10, "", 0, 0.f},
        {false, 6, {0.f, -1343.f}, 11, "", 0, 0.f},
    },
    false,
    {4.31f, -614.f},
    {470.f, 2300.f},
};

TEST_F(PackageCoinShopTest, TierAndFullViewsPlaceTheServersRows) {
    for (const ExpectedView* view : {&kTierView, &kFullView}) {
        // Set anew before each opening because the opening clears it, as the check below shows.
        // Left alone, the second pass would get the tier view.
        Shop()->isShowAll = view->showAll;
        OpenShop();
        EXPECT_EQ(D::GetNowPopupState(), D::POPUP_COINSHOP);
        ExpectView(*view);
        EXPECT_EQ(GameGlobalData::isShowAllPackageItem, view->showAll) << view->name;
        EXPECT_FALSE(Shop()->isShowAll) << "used once";
        CloseShop();
        EXPECT_TRUE(Rows().empty()) << "the rows go with the close";
        EXPECT_EQ(D::GetNowPopupState(), 0);
    }
    // Counts the effects still taken from the pool after both visits; one that was not handed back
    // at a close would leave the count above zero.
    EXPECT_EQ(engine::PoolManager::Pools(PackageCoinShop::kEffectPool).spawnedCount(), 0)
        << "the package effects went back to their pool";
}

TEST_F(PackageCoinShopTest, MoreRebuildsAsTheFullViewAndCountsTheClick) {
    OpenShop();
    // Cleared after the opening, so that the true value checked below can come just from the
    // click.
    GameGlobalData::didCLickMoreButton = false;
    ASSERT_NE(MoreButton(), nullptr);
    MoreButton()->GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_TRUE(Shop()->isAbleClickMorebutton);
    EXPECT_TRUE(GameGlobalData::didCLickMoreButton);
    // Stays false although the full view now shows: it tells how the shop was opened, while
    // didCLickMoreButton tells that the player expanded it.
    EXPECT_FALSE(GameGlobalData::isShowAllPackageItem);
    ExpectView(kFullView);
    h.StepFrame();
    ExpectView(kFullView);   // the tier rows are gone at the frame's end, not only switched off
    // Counts the content's children directly, without the Rows() helper, so leftover tier rows or
    // a leftover More button would raise it above the table's 11.
    EXPECT_EQ(Shop()->Content->children().size(), kFullView.rows.size());

    // The next visit starts over.
    CloseShop();
    OpenShop();
    EXPECT_FALSE(GameGlobalData::didCLickMoreButton);
    EXPECT_FALSE(Shop()->isAbleClickMorebutton);
    ExpectView(kTierView);
}

// Lists that lack rows or carry a package of another shop: those rows are left out with a
// warning, the others keep their places.
TEST_F(PackageCoinShopTest, ShortListsLeaveTheirRowsOutWithAWarning) {
    // A reference into the game data, edited before the opening because the rows are built from
    // these lists then.
    ShopList& shop = Data().shopInfo;
    shop.shopPackageList.erase(shop.shopPackageList.begin() + 1);   // one package only
    shop.shopPackageList[0].pid = 1;                                // and it is the starter pack
    shop.shopCoinList.resize(2);
    // Neither package 15 nor coin pack 3 is in the tier lists, so these two gaps first show after
    // the click on More.
    std::erase_if(Data().packageList, [](const PackageList_Json& p) { return p.pid == 15; });
    std::erase_if(Data().coinList, [](const CoinList_Json& c) { return c.cid == 3; });
    // Drops earlier log lines, so the warnings found below belong to this test.
    engine::Debug::ClearCapturedLines();

    OpenShop();
    EXPECT_TRUE(PackageRows().empty());
    ASSERT_EQ(CoinRows().size(), 2u);
    // The second coin pack keeps the y of the second slot, -548, as in the full tier table. Row
    // numbers in the warnings count from 1: two coin packs remain, so the missing one is row 3.
    EXPECT_EQ(CoinRows()[1]->transform().rectData().anchoredPosition, (engine::Vector2{0.f, -548.f}));
    EXPECT_NE(MoreButton(), nullptr);
    EXPECT_TRUE(engine::Debug::HasLine("package 1 is not one of the coin shop's bundles"));
    EXPECT_TRUE(engine::Debug::HasLine("the shop's package list has no row 2"));
    EXPECT_TRUE(engine::Debug::HasLine("the shop's coin list has no row 3"));

    MoreButton()->GetComponent<engine::Button>()->onClick.Invoke();
    std::vector<int> pids, cids;
    for (PackageItem* row : PackageRows()) pids.push_back(row->coinID);
    for (CoinItem* row : CoinRows()) cids.push_back(row->coinID);
    EXPECT_EQ(pids, (std::vector<int>{16, 14, 13, 12}));
    EXPECT_EQ(cids, (std::vector<int>{1, 2, 4, 5, 6}));
    // Package 14 is now second in the list but still at 179, the third slot: the gap left by 15 is
    // not closed up.
    EXPECT_EQ(PackageRows()[1]->transform().rectData().anchoredPosition, (engine::Vector2{0.f, 179.f}));
    EXPECT_TRUE(engine::Debug::HasLine("the game data has no package 15"));
    EXPECT_TRUE(engine::Debug::HasLine("the game data has no coin pack 3"));

    // No game data at all: an empty shop, still open and closable.
    CloseShop();
    // The reference `shop` points into the data destroyed here, so nothing after this line may use
    // it.
    GameDataManager::Instance()->gameDataContainer.reset();
    OpenShop();
    EXPECT_EQ(Rows().size(), 1u) << "only the More button";
    CloseShop();
}

TEST_F(PackageCoinShopTest, OpeningDuringTheAnimationChangesNothing) {
    int first = 0, second = 0;
    Shop()->ShowPopup([&] { ++first; });
    ASSERT_TRUE(Shop()->IsTweening());
    // Set between the two calls so that a second opening which did rebuild the rows would show the
    // full view and fail the tier check below.
    Shop()->isShowAll = true;
    Shop()->ShowPopup([&] { ++second; });
    ASSERT_TRUE(PumpUntil([this] { return !Shop()->IsTweening(); }));
    ExpectView(kTierView);
    CloseShop();
    EXPECT_EQ(first, 1);
    // The ignored call's action is dropped, not queued: the close runs the first one once and the
    // second not at all.
    EXPECT_EQ(second, 0);
}

// The payload reaches the open and close events (which go nowhere) and is dropped at the close;
// the funnel's step 1 needs a purchase snapshot and no purchase in the visit.
TEST_F(PackageCoinShopTest, CloseAsksForFunnelStepOneOnlyWithoutAPurchase) {
    platform::EventParameters payload;
    payload.Set("FROM_WHERE", std::string("Lobby Coin Button"));
    Shop()->setAppEventPayload(payload);
    Shop()->setAppEventPayload({});
    EXPECT_EQ(Shop()->appEventPayload.size(), 1u) << "an empty payload keeps the stored one";

    OpenShop();
    CloseShop();
    EXPECT_TRUE(Shop()->appEventPayload.empty());
    EXPECT_TRUE(FunnelSteps().empty()) << "no snapshot, no event";

    // The snapshot that the first visit lacked. From here on it stays set, so the third visit
    // differs from the second by the purchase flag alone.
    GameGlobalData::coinPurchaseInfo.emplace(500, "4.99", 3, "User click", false);
    OpenShop();
    CloseShop();
    EXPECT_EQ(FunnelSteps(), std::vector<std::string>{"Popup Opened"});

    OpenShop();
    // Set while the shop is open, to stand for a purchase made during the visit.
    GameGlobalData::isAfterPackagePurchased = true;
    CloseShop();
    // The steps add up over the test: none after the first visit, one after the second, and still
    // one after this.
    EXPECT_EQ(FunnelSteps().size(), 1u) << "a purchase in the visit silences step 1";
}

// Puts the player in the state where every condition of the free-coin offer holds, with an ad
// loaded, so that a test can break one condition at a time.
class CoinShopCloseTest : public PackageCoinShopTest {
protected:
    void SetUp() override {
        PackageCoinShopTest::SetUp();
        // Set before the mediation starts, so that the wait for a loaded ad below can end.
        sdk->answerAtOnce = true;
        UserInfo_Jons& user = Data().userInfo;
        user.reg_since_ago = 10;   // above AD_For_Coin_SinceAgo (5); level 40 above 31
        Data().ad_coin_available_cnt = 3;
        AdManager::Instance()->InitAdMediation();
        ASSERT_TRUE(PumpUntil([] { return AdManager::Instance()->IsAdLoaded(); }));
        LifeManager::Instance()->isCoinADWaiting = false;
    }
    // As a fixture member it exists before SetUp runs and outlives TearDown.
    testing_support::ScopedAdSdk sdk;
};

TEST_F(CoinShopCloseTest, TheFreeCoinOfferFollowsWhenAvailableAndTakesTheCloseAction) {
    struct Case {
        const char* name;
        std::function<void(UserGameDataContainer&)> change;
        bool offered;
    };
    // Each case after the first breaks a single condition. The values 5 and 31 equal the limits,
    // so they also show that a player must be above them, not just at them.
    const Case cases[] = {
        {"all conditions hold", [](UserGameDataContainer&) {}, true},
        {"a payer", [](UserGameDataContainer& d) { d.userInfo.pay_count = 1; }, false},
        {"no coin ads left", [](UserGameDataContainer& d) { d.ad_coin_available_cnt = 0; }, false},
        {"too new", [](UserGameDataContainer& d) { d.userInfo.reg_since_ago = 5; }, false},
        {"too early in the game", [](UserGameDataContainer& d) { d.userInfo.game_level = 31; }, false},
        {"the coin ad wait runs", [](UserGameDataContainer&) { LifeManager::Instance()->isCoinADWaiting = true; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Back to the state where all holds, since the cases share one player and the previous
        // change would otherwise carry over.
        Data().userInfo.pay_count = 0;
        Data().ad_coin_available_cnt = 3;
        Data().userInfo.reg_since_ago = 10;
        Data().userInfo.game_level = 40;
        LifeManager::Instance()->isCoinADWaiting = false;
        c.change(Data());
        int closed = 0;
        OpenShop([&] { ++closed; });
        CloseShop();
        if (c.offered) {
            EXPECT_EQ(closed, 0) << "the offer runs the action when it closes";
            ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == D::POPUP_COINSHOP_AD; }));
            PumpFrames(30);
            CoinShopADPopup::Instance()->Close();
            // Waits for the animation as well as the state, so the next case does not open the
            // shop while the offer is still moving.
            ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == 0 && !CoinShopADPopup::Instance()->isTween; }));
            EXPECT_EQ(closed, 1);
        } else {
            EXPECT_EQ(closed, 1) << "the action runs right after the close";
            // An offer appears some frames after the close, so a few frames pass before its
            // absence is checked.
            PumpFrames(3);
            EXPECT_EQ(D::GetNowPopupState(), 0);
        }
    }
}

// In a level the shop opens the same way, with the in-level event name and the effects at
// their own scale.
TEST_F(PackageCoinShopTest, InALevelTheEffectsKeepScaleOne) {
    LoadPopupScene(GameGlobalData::INGAME_SCENE);
    OpenShop();
    // Makes sure there are packages to look at; with none, the loops below would pass without
    // checking anything.
    ASSERT_EQ(PackageRows().size(), 2u);
    for (PackageItem* row : PackageRows())
        for (const auto& child : row->gameObject()->children())
            if (child->name().rfind("FX_CoinPackage", 0) == 0) {
                EXPECT_EQ(child->transform().localScale, (engine::Vector3{1.f, 1.f, 1.f}));
                for (const auto& part : child->children())
                    EXPECT_EQ(part->transform().localScale, (engine::Vector3{1.f, 1.f, 1.f}));
            }
    // The back key of the play scene closes it.
    CloseShop();
    EXPECT_EQ(D::GetNowPopupState(), 0);
}

} // namespace
