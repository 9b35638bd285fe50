// The legacy coin shop (popup 3 while "new_coin_shop" is 0) in a scene with a popup pump, over
// the scripted ads SDK and our game server: its two layouts, the free-coin panel and its
// advertisement paths, and its purchases through the store service.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/LocalDataManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "economy/AdManager.h"
#include "economy/AdRewardPopup.h"
#include "economy/CoinShopPopup.h"
#include "economy/InGameCoinShopPopup.h"
#include "economy/LifeManager.h"
#include "economy/StoreService.h"
#include "engine/Canvas.h"
#include "engine/KeyValueStore.h"
#include "engine/Renderers.h"
#include "economy/PopupPlayerFixture.h"
#include "engine/Settings.h"
#include "gameserver/Dispatcher.h"
#include "gameserver/GameServer.h"
#include "platform/ReceiptSignature.h"
#include "social/FacebookManager.h"
#include "support/ScriptedAdSdk.h"
#include "support/ScriptedInAppStore.h"
#include "support/ScriptedSocialNetwork.h"

namespace {

using D = POPUP_DEFINE;
using G = GameGlobalData;
using engine::GameObject;

// The server's coins for a coin video (its shipped data sets no "ad_coin_reward").
constexpr int kCoinShopVideoReward = 20;

// Ends in a slash because ShopPath appends the rest of the path directly.
constexpr const char* kShop = "Canvas/Popups/CoinShopPopup/Switch/Main/MainBG/";
// This button and the next two belong to the popups that take the shop's place after a press on
// its watch button.
constexpr const char* kCoinShopPopupOK44 = "Canvas/Popups/AdExhaustedPopup/Switch/Main/MainBG/OKButton";
constexpr const char* kCoinShopPopupOK4 = "Canvas/Popups/ConnetionPopup/Switch/Main/MainBG/OKButton";
constexpr const char* kCoinShopPopupClose43 = "Canvas/Popups/AdRewardPopup/Switch/Main/MainBG/CloseButton";

std::string ShopPath(const std::string& rest) { return kShop + rest; }

// Tag 0 leaves the row unmarked, 1 puts the popular mark on it and 2 the vest mark. The rate is
// shown as a percentage: 10 becomes "+10%".
CoinList_Json Pack(int cid, int coin, int price, int tag, int rate) {
    CoinList_Json row;
    row.cid = cid;
    row.coin = coin;
    row.price = price;
    row.tag = tag;
    row.sale_rate = rate;
    return row;
}

// SetUp leaves a player for whom every condition of the free-coin panel holds, with an
// advertisement loaded and no wait running. A test therefore changes just the condition it is
// about.
class CoinShopPopupTest : public economy_tests::PopupPlayerRunTest {
protected:
    void SetUp() override {
        PopupPlayerRunTest::SetUp();
        G::ad_coin_reward = kCoinShopVideoReward;
        UserGameDataContainer record = NewPlayer(100, 40);
        network->retry = 0;
        record.userInfo.reg_since_ago = 10; // the coin advertisement is offered past 5 days and level 31
        record.ad_coin_available_cnt = 3;
        record.coinList = {Pack(1, 60, 99, 0, 0),    Pack(2, 110, 199, 0, 10),   Pack(3, 230, 399, 1, 15),
                           Pack(4, 500, 799, 0, 25), Pack(5, 1100, 1599, 2, 40), Pack(6, 2200, 2999, 1, 50)};
        UseRecord(std::move(record));
        social->Init([] {}, [](bool) {});
        sdk->answerAtOnce = true;
        LoadPopupScene(G::LOBBY_SCENE);
        ads = AdManager::Instance();
        ads->InitAdMediation();
        // Waiting here lets a test press the watch button right after opening the shop, without
        // first waiting for a load.
        ASSERT_TRUE(PumpUntil([this] { return ads->IsAdLoaded(); }));
        LifeManager::Instance()->isCoinADWaiting = false;
    }

    UserGameDataContainer& Data() { return *GameDataManager::GameData(); }
    int RecordCoins() const { return network->userInfo()->coin; }
    // The displayed count can lag behind the record: after a reward of 20 the record says 120
    // while this still gives 100, until the coins land.
    int ShownCoins() const { return AdManager::DisplayedCoins(RecordCoins()); }
    // Returns false on a timeout instead of failing, so the caller has to assert the result. It is
    // true at once if the popup is already the current one.
    bool Open(int popupID) {
        return PumpUntil([&] { return D::GetNowPopupState() == popupID; });
    }
    void Settle() { PumpFrames(30); }
    // Opens the shop the way the game does, by queuing its id for the scene's popup pump. EXPECT
    // is used because an ASSERT cannot leave a function that returns a value.
    CoinShopPopup& OpenShop() {
        D::Add(D::POPUP_COINSHOP);
        EXPECT_TRUE(Open(D::POPUP_COINSHOP));
        Settle();
        return *CoinShopPopup::Instance();
    }
    // Counts the "action_ad" commands sent with this action_act; the comparison adds 0 or 1. In
    // these tests 1 is an impression of the panel, 2 a started video, and 3 arrives after a video
    // closed without being earned.
    int Stats(int act) const {
        int n = 0;
        for (const engine::Json& params : ParamsOf("action_ad")) n += params.value("action_act", 0) == act;
        return n;
    }
    // Looks at the object's own flag, not its parents': a child of a hidden layout can still count
    // as active. A null reference counts as inactive.
    static bool Active(const engine::Ref<GameObject>& object) { return object && object->activeSelf(); }
    static engine::Vector2 At(const engine::Ref<GameObject>& object) {
        return object->transform().rectData().anchoredPosition;
    }
    // An object without a screen rectangle gives an all-zero one, so the comparison that follows
    // works on numbers, not on an empty optional.
    static engine::Rect Screen(const GameObject* object) {
        const auto rect = engine::RectLayout::ScreenRect(*object);
        return rect ? *rect : engine::Rect{};
    }
    // Touching edges count as inside; the 0.01 absorbs floating-point rounding.
    static bool Inside(const engine::Rect& inner, const engine::Rect& outer) {
        return inner.x >= outer.x - 0.01f && inner.y >= outer.y - 0.01f &&
               inner.x + inner.width <= outer.x + outer.width + 0.01f &&
               inner.y + inner.height <= outer.y + outer.height + 0.01f;
    }
    // A tag hangs from the top edge of its pack's row and stays inside the shop's frame.
    void ExpectTagOnRow(const engine::Ref<GameObject>& tag, const std::string& row) {
        SCOPED_TRACE(row);
        const GameObject* pack = h.Find(ShopPath(row));
        // Stops the helper before either pointer is dereferenced.
        ASSERT_TRUE(tag && pack);
        const engine::Rect t = Screen(tag.get()), r = Screen(pack);
        // The tag's vertical centre must lie on the row's top edge, so half of it sticks out. For
        // a row at y 200 with height 80, a tag 30 high belongs at y 265: 265 + 15 = 280.
        EXPECT_NEAR(t.y + t.height * 0.5f, r.y + r.height, 0.5f) << "on the row's top edge (y up)";
        EXPECT_TRUE(t.x >= r.x - 0.01f && t.x + t.width <= r.x + r.width + 0.01f) << "within the row's ends";
        EXPECT_TRUE(Inside(t, Screen(h.Find("Canvas/Popups/CoinShopPopup/Switch/Main/MainBG"))));
    }
    // The rows stand one pitch apart.
    void ExpectEvenRows(const std::string& prefix, const std::string& suffix) {
        // Holds the y of rows 1 to 5 in order of cid. With y pointing up, that is a row's lower
        // edge.
        std::vector<float> tops;
        for (int cid = 1; cid <= 5; ++cid) {
            const GameObject* row = h.Find(ShopPath(prefix + std::to_string(cid) + suffix));
            ASSERT_NE(row, nullptr);
            tops.push_back(Screen(row).y);
        }
        // The first gap is the reference, so the loop starts at the second. Gaps are compared with
        // their sign, which also catches a row standing out of order.
        for (std::size_t i = 2; i < tops.size(); ++i) EXPECT_NEAR(tops[i] - tops[i - 1], tops[1] - tops[0], 0.5f);
    }

    // Both doubles are members, so they are in place before SetUp configures them and outlive
    // TearDown.
    testing_support::ScopedAdSdk sdk;
    testing_support::ScopedSocialNetwork social;
    AdManager* ads = nullptr;
};

// ---- layouts ----

TEST_F(CoinShopPopupTest, TheNormalLayoutShowsPacksOneToFiveWithTheirTags) {
    CoinShopPopup& shop = OpenShop();
    EXPECT_TRUE(Active(shop.DefaultObj));
    EXPECT_FALSE(Active(shop.SaleObj));
    // The texts are looked up by cid: row 1 has 60 coins and row 5 has 1100 in the list from
    // SetUp.
    EXPECT_EQ(shop.coinText1->text, "60");
    EXPECT_EQ(shop.coinText5->text, "1100");
    EXPECT_EQ(shop.saleRateText2->text, "+10%");
    EXPECT_EQ(shop.saleRateText5->text, "+40%");
    EXPECT_TRUE(Active(shop.standardObject[0]));
    EXPECT_FALSE(Active(shop.includeHeartObject[3]));
    // Pack 3 carries tag 1 and pack 5 tag 2; pack 6 (tag 1 too) is never shown, so it moves nothing.
    EXPECT_TRUE(Active(shop.popularObject));
    ExpectTagOnRow(shop.popularObject, "DefaultObj/Pack3");
    ExpectTagOnRow(shop.vestObject, "DefaultObj/Pack5");
    ExpectEvenRows("DefaultObj/Pack", "");
    EXPECT_TRUE(Active(shop.FreeCoinAdObj)) << "a player who never paid, with ads left";
    EXPECT_EQ(shop.adCoinNumText->text, std::to_string(kCoinShopVideoReward));
    EXPECT_TRUE(Active(shop.GetAdBtnObj));
    EXPECT_FALSE(Active(shop.NoAdBtnObj));
    EXPECT_EQ(Stats(1), 1) << "one impression of the coin advertisement";
}

// The shop is taller than the room between the lobby's bars: it is drawn smaller, whole, its
// close button clear of the counters above.
TEST_F(CoinShopPopupTest, TheShopAndItsCloseButtonStayBetweenTheBars) {
    OpenShop();
    const float screen = engine::Canvas::referenceResolution().y;
    constexpr float kBarRoom = 170.f; // the lobby's top and bottom bars with a margin
    // The close button is measured separately from its parent, since a child may stick out of the
    // parent's rectangle. As y points up, the first bound below guards the bottom bar and the
    // second the top one.
    for (const char* part : {"", "/CloseButton"}) {
        SCOPED_TRACE(part);
        const GameObject* object = h.Find(std::string("Canvas/Popups/CoinShopPopup/Switch/Main/MainBG") + part);
        ASSERT_NE(object, nullptr);
        const engine::Rect rect = Screen(object);
        EXPECT_GE(rect.y, kBarRoom - 0.5f);
        EXPECT_LE(rect.y + rect.height, screen - kBarRoom + 0.5f);
    }
}

TEST_F(CoinShopPopupTest, TheFreeCoinPanelFollowsTheAdvertisementRule) {
    struct Case {
        const char* name;
        void (*edit)(UserGameDataContainer&, LifeManager&);
        bool panel;
        bool watch;
    };
    // The first case is the baseline and the others break one condition. 5 days and level 31 are
    // the boundary values and still hide the panel, so both limits are strict. A running wait is
    // different: the panel stays and just its button changes.
    const Case cases[] = {
        {"all tests hold", [](UserGameDataContainer&, LifeManager&) {}, true, true},
        {"the wait runs", [](UserGameDataContainer&, LifeManager& l) { l.isCoinADWaiting = true; }, true, false},
        {"a payer", [](UserGameDataContainer& d, LifeManager&) { d.userInfo.pay_count = 1; }, false, false},
        {"no ads left", [](UserGameDataContainer& d, LifeManager&) { d.ad_coin_available_cnt = 0; }, false, false},
        {"registered 5 days ago", [](UserGameDataContainer& d, LifeManager&) { d.userInfo.reg_since_ago = 5; }, false,
         false},
        {"level 31", [](UserGameDataContainer& d, LifeManager&) { d.userInfo.game_level = 31; }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserGameDataContainer saved = Data();
        // Edited before the shop opens, because the panel is judged as it stands after opening.
        c.edit(Data(), *LifeManager::Instance());
        CoinShopPopup& shop = OpenShop();
        EXPECT_EQ(Active(shop.FreeCoinAdObj), c.panel);
        // With the panel hidden, the own flags of its two buttons say nothing about what is on
        // show, so they are not compared.
        if (c.panel) {
            EXPECT_EQ(Active(shop.GetAdBtnObj), c.watch);
            EXPECT_EQ(Active(shop.NoAdBtnObj), !c.watch);
        }
        LifeManager::Instance()->isCoinADWaiting = true; // no advertisement offer after the close
        shop.Close();
        Settle();
        D::ResetForTest();
        // Puts back the copy taken before the edit, so that changes do not add up from case to
        // case.
        Data() = saved;
        // The close above needed the wait on; the next case starts from the baseline, where it is
        // off.
        LifeManager::Instance()->isCoinADWaiting = false;
    }
}

TEST_F(CoinShopPopupTest, TheSaleLayoutShowsTheCoinsWithoutTheSaleStruckThrough) {
    CoinSaleList_Json onSale;
    onSale.cid = 2;
    onSale.coin = 150;
    onSale.ori_coin = 110;
    onSale.tag = 1;
    CoinSaleList_Json same;
    same.cid = 4;
    same.coin = 500;
    same.ori_coin = 500;
    same.tag = 2;
    // Six records: the sixth position has no struck-through marks, and pack 6 is not shown.
    std::vector<CoinSaleList_Json> six;
    // Pack 6 comes first, which moves packs 1 to 5 one position back. Pack 5 thus lands on the
    // sixth position, the one without marks, and must still get its texts.
    for (int cid : {6, 1, 2, 3, 4, 5}) {
        CoinSaleList_Json row;
        row.cid = cid;
        row.coin = cid * 100 + 1;
        row.ori_coin = cid * 100;
        six.push_back(row);
    }
    struct Case {
        const char* name;
        int remain;
        std::vector<CoinSaleList_Json> list;
        bool saleLayout;
    };
    // The sale layout needs both remaining time and a non-empty list; the second and third cases
    // take away one of them.
    const Case cases[] = {
        {"running sale", 100, {onSale, same}, true},
        {"sale over", 0, {onSale, same}, false},
        {"no sale list", 100, {}, false},
        {"a list longer than the marks", 100, six, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Data().coinSaleInfo.remain_time = c.remain;
        Data().coinSaleInfo.content_value = "30";
        Data().coinSaleList = c.list;
        CoinShopPopup& shop = OpenShop();
        EXPECT_EQ(Active(shop.SaleObj), c.saleLayout);
        EXPECT_EQ(Active(shop.DefaultObj), !c.saleLayout);
        // Pack 5 has 501 coins against 500 without the sale, hence "501" and "+1". The texts
        // follow the cid, although this row is sixth in the list.
        if (c.list.size() == 6) {
            EXPECT_EQ(shop.coinText5_Sale->text, "501");
            EXPECT_EQ(shop.saleRateText5_Sale->text, "+1");
        } else if (c.saleLayout) {
            EXPECT_EQ(shop.SaleRateText->text, "30%");
            EXPECT_EQ(shop.coinText2_Sale->text, "150");
            EXPECT_EQ(shop.coinText2_Origin->text, "110");
            // The sale layout shows the gain in coins, 150 - 110 = 40, and not a percentage as the
            // normal layout does.
            EXPECT_EQ(shop.saleRateText2_Sale->text, "+40");
            // The marks go by position in the sale list, not by cid: pack 2 is first and uses
            // index 0, pack 4 is second and uses index 1.
            EXPECT_TRUE(Active(shop.Origin[0]) && Active(shop.SaleLineObj[0]) && Active(shop.SaleLabelObj[0]));
            EXPECT_EQ(shop.coinText2_Sale->gameObject()->transform().rectData().anchoredPosition.x, -21.f);
            // Same coins as without the sale: +0, nothing struck through, the count further left.
            EXPECT_EQ(shop.saleRateText4_Sale->text, "+0");
            EXPECT_FALSE(Active(shop.Origin[1]) || Active(shop.SaleLineObj[1]) || Active(shop.SaleLabelObj[1]));
            EXPECT_EQ(shop.coinText4_Sale->gameObject()->transform().rectData().anchoredPosition.x, -99.f);
            EXPECT_GT(shop.coinText4_Sale->gameObject()->transform().rectData().anchoredPosition.y,
                      h.Find(ShopPath("SaleObj/Pack4_Sale"))->transform().rectData().anchoredPosition.y)
                << "the count above its row's middle";
            ExpectTagOnRow(shop.popularObject_Sale, "SaleObj/Pack2_Sale");
            ExpectTagOnRow(shop.vestObject_Sale, "SaleObj/Pack4_Sale");
            ExpectEvenRows("SaleObj/Pack", "_Sale");
        }
        LifeManager::Instance()->isCoinADWaiting = true; // no advertisement offer after the close
        shop.Close();
        Settle();
        D::ResetForTest();
        LifeManager::Instance()->isCoinADWaiting = false;
    }
}

// ---- the free-coin advertisement ----

// Confirmed: the reward popup shows first, then the shop again; the record holds the server's
// total at once, the counter shows it only when the coin lands.
TEST_F(CoinShopPopupTest, ARewardedConfirmedWatchShowsTheRewardThenTheShopWithTheCoinsLandingLater) {
    OpenShop();
    ASSERT_TRUE(h.PressButton(ShopPath("FreeCoinAdObj/GetAdBtn")));
    ASSERT_TRUE(Open(D::POPUP_AD_REWARD));
    // By the time the reward popup is current, the server has already credited the video: record
    // and account both hold 100 + 20 = 120, while the counter still shows 100.
    EXPECT_EQ(RecordCoins(), 100 + kCoinShopVideoReward);
    EXPECT_EQ(Account("coin"), 100 + kCoinShopVideoReward);
    EXPECT_EQ(ShownCoins(), 100);
    // The shop has given way to the reward popup and waits in the queue, from where it comes back
    // once that popup closes.
    EXPECT_EQ(D::listPopup, std::vector<int>{D::POPUP_COINSHOP});
    EXPECT_TRUE(LifeManager::Instance()->isCoinADWaiting);
    EXPECT_EQ(Stats(2), 1);
    // The coins land after the move time plus the popup's extra seconds; the added 0.2 carries the
    // clock safely past that moment.
    h.RunSeconds(LocalDataManager::Instance()->var.EarnMoveToTime + AdRewardPopup::kCoinLandExtraSeconds + 0.2);
    EXPECT_EQ(ShownCoins(), 100 + kCoinShopVideoReward);
    EXPECT_EQ(RecordCoins(), 100 + kCoinShopVideoReward) << "the record never changes from the shop";
    ASSERT_TRUE(h.PressButton(kCoinShopPopupClose43));
    ASSERT_TRUE(Open(D::POPUP_COINSHOP));
    Settle();
    EXPECT_FALSE(Active(CoinShopPopup::Instance()->GetAdBtnObj)) << "the wait runs now";
    EXPECT_FALSE(CoinShopPopup::Instance()->IsWaitingForAdResult());
}

TEST_F(CoinShopPopupTest, BlockedAdvertisementsShowTheExhaustedNoticeThenTheShop) {
    OpenShop();
    // SetUp has loaded an advertisement, so the block comes from the retry count having reached
    // its limit and not from a missing video.
    ads->retryCount = GameConstant::AD_RETRY_COUNT;
    ASSERT_TRUE(ads->IsAdBlocked());
    ASSERT_TRUE(h.PressButton(ShopPath("FreeCoinAdObj/GetAdBtn")));
    ASSERT_TRUE(Open(D::POPUP_AD_EXHAUSTED));
    Settle();
    ASSERT_TRUE(h.PressButton(kCoinShopPopupOK44));
    ASSERT_TRUE(Open(D::POPUP_COINSHOP));
    EXPECT_EQ(Stats(2), 0) << "no video started";
}

// The day's coin videos were used elsewhere: the server refuses this one.
TEST_F(CoinShopPopupTest, ARefusedGrantShowsTheConnectionPopupThenTheShopAndTheWaitStays) {
    const std::string video = R"([{"cmd":"coin_view_ad","id":0,"params":{"hv_uid":")" + accountId + R"("}}])";
    // These five commands go straight to the server's dispatcher and use up its daily allowance.
    // The client's record still says 3 left, so the shop goes on offering the button and the
    // refusal comes from the server.
    for (int other = 0; other < 5; ++other) game->dispatcher().Answer(video);
    OpenShop();
    ASSERT_TRUE(h.PressButton(ShopPath("FreeCoinAdObj/GetAdBtn")));
    ASSERT_TRUE(Open(D::POPUP_CONNECTION));
    Settle();
    EXPECT_EQ(RecordCoins(), 100);
    EXPECT_EQ(ShownCoins(), 100);
    EXPECT_TRUE(LifeManager::Instance()->isCoinADWaiting) << "the video counts as watched for the wait";
    ASSERT_TRUE(h.PressButton(kCoinShopPopupOK4));
    ASSERT_TRUE(Open(D::POPUP_COINSHOP));
}

// Within a second of a watch a second one and the buy buttons are refused; after it they work.
TEST_F(CoinShopPopupTest, ASecondWatchWithinASecondIsRefused) {
    using Step = testing_support::ScriptedAdSdk::Step;
    sdk->rewardedShow = {Step::Opening, Step::Started, Step::Closed}; // not earned: the shop stays
    CoinShopPopup& shop = OpenShop();
    ASSERT_TRUE(h.PressButton(ShopPath("FreeCoinAdObj/GetAdBtn")));
    ASSERT_TRUE(shop.isShowAd);
    ASSERT_TRUE(PumpUntil([&] { return Stats(3) == 1; }));
    EXPECT_EQ(D::GetNowPopupState(), D::POPUP_COINSHOP) << "not earned: the shop stays open";
    // A new advertisement has to be ready first; otherwise the second watch could fail for lack of
    // a video instead of being refused by the block.
    const bool loaded = PumpUntil([&] { return ads->IsAdLoaded(); });
    ASSERT_TRUE(loaded);
    // Shows that the loading did not use up the blocked second, without which the two refusals
    // below would prove nothing.
    EXPECT_TRUE(shop.isShowAd);
    // Called directly, so the refusal comes from the handler's own check and does not depend on
    // the state of the button.
    shop.OnShowAdButtonClick();
    EXPECT_FALSE(shop.IsWaitingForAdResult()) << "refused inside the second";
    shop.BuyCoin(1, "pl_coin_60", false);
    // BuyCoin stores the pack's id when it goes ahead, so 0 means that it returned before starting
    // a purchase.
    EXPECT_EQ(shop.coinID, 0) << "buying refused too";

    h.RunSeconds(CoinShopPopup::kShowAdBlockSeconds);
    EXPECT_FALSE(shop.isShowAd);
    shop.OnShowAdButtonClick();
    // Two started videos in total: the first one and this one. The refused attempt was not
    // reported.
    EXPECT_TRUE(PumpUntil([&] { return Stats(2) == 2; })) << "allowed again";
}

// ---- purchases ----

// The store refuses: the blocker comes down, the failure popup's store form, no purchase info
// left, the record untouched.
TEST_F(CoinShopPopupTest, AFailedStorePurchaseTakesTheBlockerDown) {
    testing_support::ScopedInAppStore store;
    store->SetReady(true);
    store->purchaseAnswer = testing_support::ScriptedInAppStore::PurchaseAnswer::Failed;
    CoinShopPopup& shop = OpenShop();
    for (bool sale : {false, true}) {
        SCOPED_TRACE(sale ? "sale layout" : "normal layout");
        engine::Debug::ClearCapturedLines();
        shop.BuyCoin(3, sale ? "pl_coin_230_sale" : "pl_coin_230", sale);
        PumpFrames(5);
        EXPECT_EQ(shop.coinID, 3);
        // The product id tells the two rounds apart, since coinID is 3 in both.
        EXPECT_EQ(G::productID, sale ? "pl_coin_230_sale" : "pl_coin_230");
        EXPECT_FALSE(network->isNetWorking) << "the loading blocker is down";
        // Left behind, the snapshot would still describe this failed purchase when the next one
        // begins.
        EXPECT_FALSE(G::coinPurchaseInfo.has_value());
        EXPECT_EQ(RecordCoins(), 100);
    }
}

// Every outcome of a legacy purchase, in both layouts, on the scripted store and our server: the
// loading blocker always comes down, coins come only with the server's credit (a receipt signed
// with another key is refused), and the store is told to finish only after it.
TEST_F(CoinShopPopupTest, EachOutcomeOfALegacyPurchaseEndsWithTheBlockerDown) {
    using Answer = testing_support::ScriptedInAppStore::PurchaseAnswer;
    testing_support::ScopedInAppStore store;
    store->SetReady(true);
    // The server decides the amount, so it is read from the server's own record of pack 3 and not
    // from the list in SetUp. With a credit of 0 the credited and uncredited cases would look the
    // same, hence the assertion.
    const int credit = CoinRecord(3).value("coin", 0);
    ASSERT_GT(credit, 0);
    struct Case {
        const char* name;
        Answer answer;
        bool serverRefuses;
        bool credited;
    };
    // "Paid and refused" is the case where the store takes the payment but the server rejects the
    // receipt: no coins are credited and the purchase stays unfinished at the store.
    const Case cases[] = {
        {"paid and confirmed", Answer::Paid, false, true},
        {"paid and refused", Answer::Paid, true, false},
        {"failed", Answer::Failed, false, false},
        {"cancelled", Answer::Cancelled, false, false},
    };
    CoinShopPopup& shop = OpenShop();
    for (const Case& c : cases) {
        for (bool sale : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (sale ? ", sale layout" : ", normal layout"));
            // One open shop serves all eight rounds, so the server's account, the client's record,
            // the stored CID and the store's finished list are reset before each.
            SetAccount("coin", 100);
            network->userInfo()->coin = 100;
            engine::Prefs::SetInt("CID", 0);
            store->purchaseAnswer = c.answer;
            store->finished.clear();
            // Changed before the purchase, because the server checks the receipt during it. The
            // default key is put back at the end of the round so that the next one is not refused
            // as well.
            if (c.serverRefuses) engine::Settings::Set(platform::ReceiptSignature::kKeySetting, "another key");
            shop.BuyCoin(3, sale ? "pl_coin_230_sale" : "pl_coin_230", sale);
            ASSERT_TRUE(PumpUntil([&] { return !network->isNetWorking; }));
            PumpFrames(5);
            EXPECT_FALSE(network->isNetWorking) << "the loading blocker is down";
            const int coins = c.credited ? 100 + credit : 100;
            EXPECT_EQ(Account("coin"), coins);
            EXPECT_EQ(RecordCoins(), coins);
            // An unfinished purchase is the sign that the store was not told to finish without a
            // credit.
            EXPECT_EQ(store->finished.size(), c.credited ? 1u : 0u);
            EXPECT_FALSE(G::coinPurchaseInfo.has_value() && c.answer == Answer::Paid)
                << "a purchase that reached the server drops its snapshot";
            // CID follows the store's answer, not the server's: a paid purchase in the normal
            // layout sets 3 even when the receipt is refused. The sale layout leaves it at 0.
            EXPECT_EQ(engine::Prefs::GetInt("CID", 0), c.answer == Answer::Paid && !sale ? 3 : 0);
            engine::Settings::Set(platform::ReceiptSignature::kKeySetting,
                                  std::string(platform::ReceiptSignature::kDefaultKey));
        }
    }
}

// The store's and the server's answers as the store service delivers them to the handlers.
TEST_F(CoinShopPopupTest, AConfirmedPurchaseDropsThePurchaseInfoAndRaisesTheBoughtIdOnce) {
    CoinShopPopup& shop = OpenShop();
    // The handlers are called directly here, so the test fills in by hand what BuyCoin would have
    // stored.
    shop.coinID = 4;
    shop.coinProductID = "pl_coin_500";
    G::coinPurchaseInfo = CoinPurchaseEventInfo(500, "7.99", 4, "User click", false);
    // CID keeps the highest pack id bought in the normal layout: 2 rises to 4 here, while the 16
    // set further down stays when pack 4 is bought again.
    engine::Prefs::SetInt("CID", 2);
    shop.OnCoinIAPSuccessed(StorePurchase{"pl_coin_500", 4, "t-1", "r"});
    EXPECT_EQ(engine::Prefs::GetInt("CID"), 4);
    EXPECT_EQ(G::productType, G::eProductType::COIN_PACK);
    // The store's success comes first and records the purchase; this second step, the server's
    // confirmation, is what takes the blocker down and drops the snapshot.
    shop.OnSendBuyCoinSuccess();
    EXPECT_FALSE(network->isNetWorking);
    EXPECT_FALSE(G::coinPurchaseInfo.has_value());

    engine::Prefs::SetInt("CID", 16);
    shop.OnCoinIAPSuccessed(StorePurchase{"pl_coin_500", 4, "t-2", "r"});
    EXPECT_EQ(engine::Prefs::GetInt("CID"), 16) << "never lowered";
    shop.OnSaleCoinIAPSuccessed(StorePurchase{"pl_coin_500_sale", 4, "t-3", "r"});
    EXPECT_EQ(G::productType, G::eProductType::COIN_PACK_SALE);
    EXPECT_EQ(G::productSpecific, "pl_coin_500_sale");
}

TEST_F(CoinShopPopupTest, TheCoinSpriteCountFollowsThePackSize) {
    // The values fit a division that drops the remainder: by 10 below 500 coins and by 15 from
    // there on. So 499 gives 49 sprites, 500 gives 33 and 2200 gives 146; the count falls at the
    // threshold.
    const std::pair<int, int> cases[] = {{10, 1}, {11, 1}, {60, 6}, {499, 49}, {500, 33}, {2200, 146}};
    for (const auto& [coins, sprites] : cases) EXPECT_EQ(CoinShopPopup::CoinSpriteCount(coins), sprites) << coins;
}

// Closed while the coin advertisement may be offered, the shop hands over to its offer popup.
TEST_F(CoinShopPopupTest, TheBackKeyClosesTheShopAndTheAdvertisementOfferFollows) {
    // The waiting round goes first because it ends with no popup current, which leaves a clear
    // start for the second. The other order would begin with the offer popup still open.
    for (bool waiting : {true, false}) {
        SCOPED_TRACE(waiting ? "the wait runs" : "no wait");
        OpenShop();
        // Set after the shop has opened, since it is the close that decides whether the offer
        // follows.
        LifeManager::Instance()->isCoinADWaiting = waiting;
        h.PressBack();
        Settle();
        EXPECT_FALSE(CoinShopPopup::Instance()->IsOpen());
        // A closed shop must also have dropped its load-failure listener, or a later failed load
        // would still reach it.
        EXPECT_FALSE(CoinShopPopup::Instance()->IsListeningForLoadFailure());
        EXPECT_EQ(D::GetNowPopupState(), waiting ? 0 : D::POPUP_COINSHOP_AD);
    }
}

} // namespace
