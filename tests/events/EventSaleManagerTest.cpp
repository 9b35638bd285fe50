// The event-sale model: its once-a-run verification and what it logs, when the sale is on, the
// countdown and its subscribers, the product table, the groups, and its three pictures cached
// under plain names with a retry every 30 s that serves the last receiver only.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/UserGameDataContainer.h"
#include "core/popup/POPUP_DEFINE.h"
#include "economy/LifeManager.h"
#include "engine/Debug.h"
#include "engine/FileSystem.h"
#include "engine/GameObject.h"
#include "engine/KeyValueStore.h"
#include "engine/RuntimeSprites.h"
#include "engine/image/ImageCodec.h"
#include "events/EventSaleManager.h"
#include "server/NetworkManager.h"
#include "support/EngineHarness.h"
#include "support/GameServerDouble.h"
#include "support/LoopbackServer.h"
#include "support/TestPictures.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;
using testing_support::GameServerDouble;
using testing_support::Reply;

// Matches a fragment anywhere in the captured lines, so a line logged earlier counts as well.
// Prepare clears the capture as its last step, which limits a match to what was logged since then.
bool Logged(std::string_view text) {
    for (const engine::LogLine& line : engine::Debug::CapturedLinesSnapshot())
        if (line.text.find(text) != std::string::npos) return true;
    return false;
}

// Holds one picture server for the whole test, while Prepare may swap in a new model several
// times. Request counts therefore add up across such runs, and that lets a test show that a second
// run asked for nothing.
class EventSaleManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSingletonsForTest();
        G::ResetForTest();
        // The server has to be up before Prepare, which builds the sale's address from it. A
        // failed start leaves SetUp here, and gtest then skips the test body.
        ASSERT_TRUE(images.Start());
        for (const char* name : {"/sale/sale_title.png", "/sale/sale_bg.png", "/sale/sale_btn.png"})
            images.On("GET", name, Reply::Bytes(testing_support::SolidPng(4, 4), "image/png"));
        Prepare();
    }
    // A fresh run's model over fresh game data, configured as the options would.
    void Prepare() {
        // The last run's model goes with its object, at the end of the frame.
        if (sale) engine::Destroy(sale->gameObject());
        // Destroy is deferred, so one frame has to pass for the old object to go before the
        // singletons are reset and a new model is made.
        h.StepFrame();
        ResetSingletonsForTest();
        G::ResetForTest();
        UserGameDataContainer record;
        record.userInfo.game_level = 16;
        record.ev_labor_expose_info.group = "a";
        record.ev_labor_expose_info.pack_remain_time = 100;
        for (const engine::Json& row : GameServerDouble::DefaultSalePackages())
            record.ev_labor_expose_list.push_back(engine::FromJsonValue<PackageList_Json>(row).value());
        // The record is moved into its final place before Hand takes addresses inside it. Taking
        // them from the local record would leave the model with dangling pointers.
        GameDataManager::Instance()->gameDataContainer = std::move(record);
        sale = EventSaleManager::Instance();
        Hand();
        sale->set_Url(images.Url("/sale"));
        sale->set_TitleImageName("sale_title.png");
        sale->set_BGImageName("sale_bg.png");
        sale->set_ButtonImageName("sale_btn.png");
        LifeManager::Instance();
        // Comes last so that Logged sees nothing from the set-up itself or from an earlier case of
        // the same test.
        engine::Debug::ClearCapturedLines();
    }
    void TearDown() override {
        ResetSingletonsForTest();
        G::ResetForTest();
    }

    static UserGameDataContainer& Data() { return *GameDataManager::GameData(); }
    // Passes addresses of the record's own fields. Tests can therefore edit Data() afterwards, for
    // example the remaining time, and the model sees the change without a second call.
    void Hand() { sale->Initialize(&Data().ev_labor_expose_info, &Data().ev_labor_purchase_list, &Data().ev_labor_expose_list); }
    void BuyAll() {
        for (const PackageList_Json& p : Data().ev_labor_expose_list) sale->RegistPurchasedItem(p.pid);
    }
    // Steps a fixed number of frames and does not stop early. The pause of 1 ms is taken while a
    // request is pending, because the loopback server needs real time to answer, which stepping
    // frames alone does not give it.
    void Settle(int frames = 200) {
        for (int i = 0; i < frames; ++i) {
            h.StepFrame();
            if (h.engine().http().Pending() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    testing_support::EngineHarness h;
    testing_support::LoopbackServer images;
    EventSaleManager* sale = nullptr;
};

TEST_F(EventSaleManagerTest, AnIncompleteSetUpNeverStartsAndSaysWhatIsMissing) {
    struct Case {
        const char* what;
        std::function<void(EventSaleManager&, UserGameDataContainer&)> spoil;
        const char* log;
    };
    // Each row spoils one thing in an otherwise complete set-up. The sale wants exactly three
    // packages, so the last two rows sit on either side: dropping one of the default three gives
    // 2, repeating the first gives 4.
    const std::vector<Case> cases = {
        {"no url", [](EventSaleManager& s, UserGameDataContainer&) { s.set_Url(""); },
         "[EventSale] Integrity Check failed : url missing..."},
        {"no title", [](EventSaleManager& s, UserGameDataContainer&) { s.set_TitleImageName(""); },
         "[EventSale] Integrity Check failed : title image name missing..."},
        {"no bg", [](EventSaleManager& s, UserGameDataContainer&) { s.set_BGImageName(""); },
         "[EventSale] Integrity Check failed : bg image name missing..."},
        {"no button", [](EventSaleManager& s, UserGameDataContainer&) { s.set_ButtonImageName(""); },
         "[EventSale] Integrity Check failed : button Image name missing..."},
        {"two packages", [](EventSaleManager&, UserGameDataContainer& d) { d.ev_labor_expose_list.pop_back(); },
         "package count is 2"},
        {"four packages",
         [](EventSaleManager&, UserGameDataContainer& d) { d.ev_labor_expose_list.push_back(d.ev_labor_expose_list[0]); },
         "package count is 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Verification happens once a run, so each case needs a fresh model. It also undoes what
        // the case before it spoiled.
        Prepare();
        c.spoil(*sale, Data());
        // Start-up comes after the spoiling, because that is when the set-up is checked. A failed
        // check leaves no offer before the coin shop and no timer running.
        sale->StartUp();
        EXPECT_TRUE(Logged(c.log));
        EXPECT_FALSE(sale->isVerified);
        EXPECT_FALSE(sale->IsEventOn());
        EXPECT_FALSE(G::showBeforeCoinshop.IsExist(D::POPUP_EVENT_SALE));
        EXPECT_FALSE(sale->IsTimerRunning());
    }
}

// The first start-up decides for the whole run. With 0 seconds left it switches the sale off, and
// the 500 seconds that arrive before the second call do not bring it back.
TEST_F(EventSaleManagerTest, ASaleWithoutTimeAtTheFirstStartStaysOffForTheRun) {
    Data().ev_labor_expose_info.pack_remain_time = 0;
    sale->StartUp();
    Data().ev_labor_expose_info.pack_remain_time = 500;   // a later reply brings time
    sale->StartUp();
    EXPECT_FALSE(sale->IsEventOn());
    EXPECT_FALSE(G::showBeforeCoinshop.IsExist(D::POPUP_EVENT_SALE));
    EXPECT_FALSE(sale->IsTimerRunning());
}

TEST_F(EventSaleManagerTest, TheSaleIsOnFromLevelSixteenWhileTimeIsLeftAndTheRewardWaits) {
    EXPECT_FALSE(sale->IsEventOn()) << "before the start-up nothing is verified";
    sale->StartUp();
    ASSERT_TRUE(sale->isVerified);
    EXPECT_TRUE(G::showBeforeCoinshop.IsExist(D::POPUP_EVENT_SALE));
    struct Case {
        int level;
        bool allBought;
        int reward;
        int remain;
        bool on;
    };
    // Level 15 is just too low and 16 just enough. With everything bought, the sale stays on only
    // while the reward flag is 1. No time left beats both: level 40 with a waiting reward is still
    // off.
    const std::vector<Case> cases = {
        {15, false, 0, 100, false}, {16, false, 0, 100, true}, {16, true, 1, 100, true},
        {16, true, 0, 100, false},  {16, false, 0, 0, false},  {40, true, 1, 0, false},
    };
    for (const Case& c : cases) {
        Data().userInfo.game_level = c.level;
        // Purchases pile up in the record, so they are cleared for each row. Otherwise the
        // all-bought row would make the later row with nothing bought fail.
        Data().ev_labor_purchase_list.clear();
        if (c.allBought) BuyAll();
        engine::Prefs::SetInt(EventSaleManager::KEY_EVENT_SALE_REWARD, c.reward);
        // No frame is stepped inside the loop, so the countdown cannot change this value before it
        // is checked.
        Data().ev_labor_expose_info.pack_remain_time = c.remain;
        EXPECT_EQ(sale->IsEventOn(), c.on) << c.level << " " << c.allBought << " " << c.reward << " " << c.remain;
        EXPECT_EQ(sale->IsPurchasedAll(), c.allBought);
    }
    // Taking the reward ends the sale.
    Data().userInfo.game_level = 16;
    Data().ev_labor_expose_info.pack_remain_time = 100;
    engine::Prefs::SetInt(EventSaleManager::KEY_EVENT_SALE_REWARD, 1);
    // Sets the remaining time to 0 and drops the waiting reward, so either one alone would now
    // keep the sale off in this all-bought state.
    sale->RewardComplete();
    EXPECT_FALSE(sale->IsEventOn());
    EXPECT_EQ(Data().ev_labor_expose_info.pack_remain_time, 0);
    EXPECT_FALSE(sale->NeedToReward());
}

TEST_F(EventSaleManagerTest, ATickPastTheEndTellsSubscribersTheNegativeTimeAndWithdrawsTheOffer) {
    Data().ev_labor_expose_info.pack_remain_time = 3;
    sale->StartUp();
    ASSERT_TRUE(sale->IsTimerRunning());
    std::vector<int> heard;
    sale->SubscribeRemainTimeChangeEvent(nullptr, [&heard](int left) { heard.push_back(left); });
    EXPECT_EQ(heard, std::vector<int>({3})) << "a new subscriber hears the time at once";
    // The tick is called directly with 5 seconds against 3 left: 3 - 5 = -2, which is passed on
    // without being cut to 0. The offer is withdrawn within this call, while the timer is checked
    // one frame later.
    sale->OnTick(5);
    EXPECT_EQ(heard, std::vector<int>({3, -2}));
    EXPECT_FALSE(G::showBeforeCoinshop.IsExist(D::POPUP_EVENT_SALE));
    EXPECT_FALSE(sale->IsEventOn());
    h.StepFrame();
    EXPECT_FALSE(sale->IsTimerRunning());
    EXPECT_EQ(Data().ev_labor_expose_info.pack_remain_time, -2) << "the cached record counts down too";
}

TEST_F(EventSaleManagerTest, TheTimerCountsWholeSecondsAndAnUnsubscribedHandlerHearsNoMore) {
    sale->StartUp();
    std::vector<int> heard;
    const std::uint64_t handle =
        sale->SubscribeRemainTimeChangeEvent(nullptr, [&heard](int left) { heard.push_back(left); });
    // Two whole seconds fit into 2.05, so 100 becomes 98. The extra 0.05 keeps the check clear of
    // the edge of a tick.
    h.RunSeconds(2.05);
    EXPECT_EQ(Data().ev_labor_expose_info.pack_remain_time, 98);
    sale->UnsubscribeRemainTimeChangeEvent(handle);
    const std::size_t before = heard.size();
    // Long enough for one more tick. An unchanged list size shows that the handle really removed
    // the handler.
    h.RunSeconds(1.05);
    EXPECT_EQ(heard.size(), before);
    EXPECT_EQ(heard.back(), 98);
}

TEST_F(EventSaleManagerTest, PackagesMapToTheirStoreProductsAndGroupsToTheirLabels) {
    EXPECT_EQ(EventSaleManager::GetIAPBundleIDByPid(17), "dv2_exclusive_199");
    EXPECT_EQ(EventSaleManager::GetIAPBundleIDByPid(18), "dv2_exclusive_399");
    EXPECT_EQ(EventSaleManager::GetIAPBundleIDByPid(19), "dv2_exclusive_299");
    EXPECT_EQ(EventSaleManager::GetIAPBundleIDByPid(20), EventSaleManager::GetIAPBundleIDByPid(23));
    EXPECT_EQ(EventSaleManager::GetIAPBundleIDByPid(26), "dv2_exclusive_2999");
    // 16 and 27 lie just outside the known packages. An unknown id gives the text "N/A" and not an
    // empty string, so callers have to compare against it.
    for (int pid : {0, 16, 27, -1}) EXPECT_EQ(EventSaleManager::GetIAPBundleIDByPid(pid), "N/A") << pid;

    const std::vector<std::pair<std::string, std::string>> labels = {
        {"a", "1"}, {"b", "2"}, {"c", "3-1"}, {"d", "3-2"}, {"e", "3-3"}, {"f", "N/A"}, {"zz", "N/A"}, {"", "N/A"}};
    for (const auto& [group, label] : labels) {
        Data().ev_labor_expose_info.group = group;
        EXPECT_EQ(sale->GetUserGroup(), label) << group;
    }
    // Group f re-shows every third play, but nothing raises the count on its own.
    sale->StartUp();
    Data().ev_labor_expose_info.group = "f";
    // The untouched count does not qualify. Of the two set by hand, 6 does as a multiple of 3, and
    // 4 does not.
    EXPECT_FALSE(sale->IsPlayCountReachToShowPopup());
    sale->playCount = 6;
    EXPECT_TRUE(sale->IsPlayCountReachToShowPopup());
    sale->playCount = 4;
    EXPECT_FALSE(sale->IsPlayCountReachToShowPopup());

    // Returns the whole order so far and stores the same text in the preferences, so the second
    // call extends "2" to "2,3".
    EXPECT_EQ(sale->AddPurchaseOrder(2), "2");
    EXPECT_EQ(sale->AddPurchaseOrder(3), "2,3");
    EXPECT_EQ(engine::Prefs::GetString(EventSaleManager::KEY_PURCHASE_ORDER), "2,3");
    sale->RegistPurchasedItem(17);
    // Registering the same package twice keeps one entry, so a repeated call cannot make the sale
    // look further bought than it is.
    sale->RegistPurchasedItem(17);
    EXPECT_EQ(Data().ev_labor_purchase_list.size(), 1u);
}

TEST_F(EventSaleManagerTest, PicturesAreStoredUnderTheirNamesAndReadBackWithoutARequest) {
    sale->StartUp();
    Settle();
    ASSERT_TRUE(sale->texTitle && sale->texBG && sale->texButton);
    const auto folder = engine::FileSystem::persistentDataPath() / EventSaleManager::kImageFolder;
    for (const char* name : {"sale_title.png", "sale_bg.png", "sale_btn.png"}) {
        EXPECT_TRUE(engine::FileSystem::Exists(folder / name)) << name;
        EXPECT_TRUE(sale->IsImageExistInDevice(name));
    }
    EXPECT_EQ(images.RequestCount(), 3u);

    // The next run reads the files.
    std::string got;
    // A new model with fresh game data, but the picture files and the server's request count carry
    // over. A count still at 3 afterwards means the pictures came from the folder.
    Prepare();
    // The receiver is registered before start-up and checked with no frame in between, so a stored
    // picture is delivered inside StartUp itself. What it gets is a name to look up in
    // RuntimeSprites.
    sale->AssignTitleImage(nullptr, [&got](const std::string& sprite) { got = sprite; });
    sale->StartUp();
    EXPECT_FALSE(got.empty());
    EXPECT_NE(engine::RuntimeSprites::Find(got), nullptr);
    EXPECT_EQ(images.RequestCount(), 3u);
}

TEST_F(EventSaleManagerTest, AServerNameThatIsNotAPlainFileNameIsRefused) {
    // The name becomes part of a path below the image folder. One of these would climb out of it
    // and the other would need a subfolder, so neither is requested. Verification still passes and
    // the button's picture loads, which makes one request.
    sale->set_TitleImageName("../../settings.json");
    sale->set_BGImageName("art/bg.png");
    sale->StartUp();
    Settle();
    EXPECT_TRUE(sale->isVerified);
    EXPECT_FALSE(sale->texTitle);
    EXPECT_FALSE(sale->texBG);
    EXPECT_TRUE(sale->texButton);
    EXPECT_TRUE(Logged("[EventSale] Image name refused"));
    EXPECT_EQ(images.RequestCount(), 1u);
}

TEST_F(EventSaleManagerTest, AFailedDownloadIsRetriedEveryThirtySecondsForTheLastReceiverOnly) {
    images.On("GET", "/sale/sale_title.png", Reply::Status(503));
    std::vector<std::string> first, second;
    sale->AssignTitleImage(nullptr, [&first](const std::string& s) { first.push_back(s); });
    // Replaces the first receiver, since one is kept per picture. After the retry the first list
    // is still empty and the second has one entry.
    sale->AssignTitleImage(nullptr, [&second](const std::string& s) { second.push_back(s); });
    sale->StartUp();
    Settle(60);
    EXPECT_TRUE(Logged("[EventSale] Image sale_title.png download failed"));
    // Taken as a baseline, so the checks below do not depend on how many pictures were asked for
    // at start-up.
    const std::size_t afterFirst = images.RequestCount();
    h.RunSeconds(20);
    EXPECT_EQ(images.RequestCount(), afterFirst) << "no retry before 30 s";
    images.On("GET", "/sale/sale_title.png", Reply::Bytes(testing_support::SolidPng(4, 4), "image/png"));
    // Together with the 20 seconds before, this passes the 30-second mark once. That is why
    // exactly one more request is expected, now answered with a real picture.
    h.RunSeconds(11);
    Settle(120);
    EXPECT_EQ(images.RequestCount(), afterFirst + 1);
    EXPECT_TRUE(first.empty());
    ASSERT_EQ(second.size(), 1u);
    EXPECT_TRUE(sale->texTitle);
}

} // namespace
