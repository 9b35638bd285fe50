// The in-level item shop played headless through the real play scene against our game server:
// the pre-level popup's UFO slot, owned 0 times, opens the shop; short of coins it makes way for
// the starter pack and the coin shop and comes back; with coins the catalogue's bundle is bought
// ("item_buy" at the server, the count raised on both sides) and the pre-level popup returns.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "economy/ItemShopPopup.h"
#include "economy/LifeManager.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/KeyValueStore.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "lobby/LevelInfoPopup.h"
#include "lobby/UILevelInfoBooster.h"
#include "server/NetworkManager.h"
#include "server/OfflineDataManager.h"
#include "session/GamePlayScene.h"
#include "session/IngameStateManager.h"
#include "support/EngineHarness.h"
#include "gameserver/Account.h"
#include "gameserver/GameData.h"
#include "gameserver/GameServer.h"
#include "support/SceneRun.h"
#include "support/PlaySceneSetup.h"
#include "support/ScriptedNetworkReachability.h"

namespace {

using namespace std::chrono_literals;
using GAME_STATE = IngameStateManager::GAME_STATE;
using G = GameGlobalData;
using D = POPUP_DEFINE;

class ItemShopRunTest : public ::testing::Test {
protected:
    static constexpr int kLevel = 45;
    static constexpr int kUfo = 6;

    void SetUp() override {
        testing_support::ResetPlayScene();
        engine::Settings::ResetForTest();
        reachability->SetOnline(true);
        ASSERT_TRUE(server.Start());
        engine::Settings::Set(NetworkManager::kDevUrlSetting, server.Url());
        engine::Settings::Set(NetworkManager::kLiveUrlSetting, server.Url());
        // The server's catalogue: what the shop shows and the server charges.
        for (int bundle = 1; bundle <= 3; ++bundle) {
            const auto row = server.game->config().Data().ItemBundle(kUfo, bundle);
            ASSERT_TRUE(row.has_value()) << "bundle " << bundle;
            prices[bundle - 1] = static_cast<int>(row->price);
            counts[bundle - 1] = static_cast<int>(row->count);
        }
        bundlePrice = prices[0];
        bundleCount = counts[0];
        account = server.SeedAccount(kLevel, bundlePrice - 1);
        LocalDataManager::Instance()->SetHVUID(account);
        GameDataManager::Instance()->SetOfflineGameData();
        network = NetworkManager::Instance();
        h.StepFrame();
        network->connectionTimeout = 2.0;
        network->timeout = 2.0;
        ASSERT_TRUE(PumpUntil([this] { return network->InitialVersionCheckSuccessed; }));
        UserInfo_Jons& user = *network->userInfo();
        user.hv_uid = account;
        user.coin = bundlePrice - 1;
        user.game_level = kLevel;
        user.myItemList = {{kUfo, 0}};
        ItemList_Json ufo;
        ufo.iid = kUfo;
        ufo.item_type = 1;
        ufo.bundle_1_cnt = counts[0];
        ufo.bundle_1_price = prices[0];
        ufo.bundle_2_cnt = counts[1];
        ufo.bundle_2_price = prices[1];
        ufo.bundle_3_cnt = counts[2];
        ufo.bundle_3_price = prices[2];
        GameDataManager::GameData()->itemList = {ufo};
        // The starter pack applies: a new player who never paid.
        PackageList_Json starter;
        starter.pid = 1;
        GameDataManager::GameData()->packageList = {starter};
        LifeManager::Instance()->life = 3;
        if (OfflineDataManager* queue = OfflineDataManager::Instance()) queue->ClearOfflineData();
        engine::Prefs::SetString(OfflineDataManager::kStoreKey, "none");
    }
    void TearDown() override {
        engine::Settings::ResetForTest();
        testing_support::ResetPlayScene();
    }

    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 30000ms) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            testing_support::AwaitReplies(h); // the server answers on real time
            Step();
            std::this_thread::sleep_for(200us);
        }
        return true;
    }
    // One frame; the ids the pump took from the queue are recorded in `opened`.
    void Step() { Recorded([this] { h.StepFrame(); }); }
    // The back key (two frames), recorded the same way.
    void Back() { Recorded([this] { h.PressBack(); }); }
    void Recorded(const std::function<void()>& frames) {
        std::vector<int> before = D::listPopup;
        frames();
        const auto queued = [](int id) { return D::IsContain(id); };
        while (!before.empty() && !queued(before.back())) {
            opened.push_back(before.back());
            before.pop_back();
        }
    }
    void Seconds(double seconds) {
        for (int frames = static_cast<int>(seconds * 60); frames > 0; --frames) Step();
    }

    static std::string PathOf(const engine::GameObject* object) {
        std::string path;
        for (; object; object = object->parent()) path = object->name() + (path.empty() ? "" : "/" + path);
        return path;
    }

    int ItemCommands() const {
        int n = 0;
        for (const std::string& cmd : server.CommandNames()) n += cmd == "item_buy";
        return n;
    }
    int Owned(int iid) const {
        for (const MyItem_Json& row : network->userInfo()->myItemList)
            if (row.iid == iid) return row.item_cnt;
        return -1;
    }
    // The popup `id` is on screen, its open animation over.
    template <class Popup>
    bool Opened(int id) {
        return PumpUntil([id] {
            const Popup* popup = Popup::Instance();
            return D::GetNowPopupState() == id && popup && popup->IsOpen() && !popup->isTween;
        });
    }

    testing_support::LoopbackGameServer server; // outlives the engine's HTTP client
    testing_support::ScopedNetworkReachability reachability;
    testing_support::EngineHarness h;
    NetworkManager* network = nullptr;
    std::string account;
    std::vector<int> opened;
    int prices[3] = {0, 0, 0};
    int counts[3] = {0, 0, 0};
    int bundlePrice = 0; // of bundle 1
    int bundleCount = 0;
};

TEST_F(ItemShopRunTest, AMissingBoosterOpensTheShopWhichMakesWayWhenShortAndBuysWithCoins) {
    G::NowPlayLevel = kLevel;
    GamePlayScene::UseLevelRecord(testing_support::RandomThreeColourLevel("b1_25/", 20, kLevel));
    h.LoadScene(GamePlayScene::kSceneName, GamePlayScene::Build);
    ASSERT_TRUE(PumpUntil([] { return IngameStateManager::Instance()->GetGameState() == GAME_STATE::PLAY; }));

    // The pre-level popup, as a retry opens it; its UFO slot is empty.
    D::Add(D::POPUP_LEVELINFO);
    ASSERT_TRUE(Opened<LevelInfoPopup>(D::POPUP_LEVELINFO));
    Seconds(0.5);
    UILevelInfoBooster* slot = LevelInfoPopup::Instance()->uiLevelInfo->uiBoosterUFO.get();
    ASSERT_TRUE(slot && slot->ItemButton());
    ASSERT_TRUE(h.PressButton(PathOf(slot->ItemButton()->gameObject())));
    ASSERT_TRUE(Opened<ItemShopPopup>(D::POPUP_INGAMEITEMSHOP));
    ItemShopPopup& shop = *ItemShopPopup::Instance();
    EXPECT_EQ(shop.CurrentItem, kUfo);
    EXPECT_EQ(shop.Item1CoinText->text, std::to_string(bundlePrice));
    EXPECT_EQ(shop.Item1CntText->text, "X " + std::to_string(bundleCount));
    EXPECT_TRUE(D::IsContain(D::POPUP_LEVELINFO)) << "the pre-level popup waits behind the shop";

    // One coin short: the starter pack, the coin shop, then the shop again on the UFO.
    opened.clear();
    int waited = 0; // frames a shown offer has been up: closed once it has opened
    const std::string bundle1 = PathOf(shop.fromPositions[0].get()) + "/BuyButton";
    ASSERT_TRUE(h.PressButton(bundle1));
    EXPECT_EQ(G::CoinShopLocation, 1);
    EXPECT_EQ(network->popupLocation, 4) << "the starter pack's place: a booster before a level";
    ASSERT_TRUE(PumpUntil([this, &waited] {
        // The coin shop and the starter pack are closed once they have opened.
        const int shown = D::GetNowPopupState();
        if ((shown == D::POPUP_COINSHOP || shown == D::POPUP_STARTERPACK) && D::IsDisplayed() && ++waited % 90 == 0)
            Back();
        return opened.size() >= 3;
    }));
    EXPECT_EQ(opened, (std::vector<int>{D::POPUP_STARTERPACK, D::POPUP_COINSHOP, D::POPUP_INGAMEITEMSHOP}));
    ASSERT_TRUE(Opened<ItemShopPopup>(D::POPUP_INGAMEITEMSHOP));
    EXPECT_EQ(shop.CurrentItem, kUfo);
    EXPECT_EQ(ItemCommands(), 0) << "nothing was sent";

    // With the coins: "item_buy" at the server, the count raised, the shop closed, then the pre-level popup.
    server.game->store().Run([this](gameserver::Transaction& tx) {
        gameserver::account::AddCoins(tx, account, 1);
    });
    ASSERT_EQ(server.AccountValue(account, "coin"), bundlePrice);
    network->userInfo()->coin = bundlePrice;
    opened.clear();
    ASSERT_TRUE(h.PressButton(bundle1));
    ASSERT_TRUE(PumpUntil([this] { return Owned(kUfo) == bundleCount; }));
    EXPECT_EQ(ItemCommands(), 1);
    EXPECT_EQ(server.ItemCount(account, kUfo), bundleCount);
    EXPECT_EQ(server.AccountValue(account, "coin"), 0);
    EXPECT_EQ(network->userInfo()->coin, 0);
    ASSERT_TRUE(Opened<LevelInfoPopup>(D::POPUP_LEVELINFO));
    EXPECT_FALSE(shop.IsOpen());
    EXPECT_EQ(opened, (std::vector<int>{D::POPUP_LEVELINFO}));
    EXPECT_TRUE(D::IsEmpty());
}

} // namespace
