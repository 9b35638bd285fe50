// Coins spent on the server: item and life purchases against the game-server double, the
// coin sale, the starter-package checks and the free package claim.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/LocalDataManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "economy/ItemRecommedPopups.h"
#include "economy/LifeManager.h"
#include "economy/LobbyItemShopPopup.h"
#include "engine/KeyValueStore.h"
#include "server/OfflineDataManager.h"
#include "social/FacebookManager.h"
#include "support/ScriptedSocialNetwork.h"
#include "ServerTestFixture.h"

namespace server_tests {
namespace {

using testing_support::Reply;

// A player with an account, 1000 coins and two punch guns, in the lobby.
class ShopCommandsTest : public ServerTest {
protected:
    // The server account and the local record start from the same numbers: 1000 coins, level 12
    // and two of item 2. A test that changes a balance has to change both sides, or the client's
    // record and the double would disagree before anything is bought. The base SetUp runs first
    // because the steps below already use the network, the server and the data managers.
    void SetUp() override {
        ServerTest::SetUp();
        network->retry = 0;
        sdk->Init([] {}, [](bool) {});
        POPUP_DEFINE::ResetForTest();
        engine::Debug::CaptureLines(true);
        engine::Debug::ClearCapturedLines();
        id = server.CreateAccount();
        server.EditAccount(id, [](auto& account) {
            account.coin = 1000;
            account.game_level = 12;
            account.items = {{2, 2}};
        });
        LocalDataManager::Instance()->SetHVUID(id);
        UserGameDataContainer record;
        record.userInfo.hv_uid = id;
        record.userInfo.coin = 1000;
        record.userInfo.game_level = 12;
        record.userInfo.myItemList = {{2, 2}};
        GameDataManager::Instance()->gameDataContainer = std::move(record);
        GameGlobalData::CURRENT_SCENE = GameGlobalData::LOBBY_SCENE;
        // SetBundle takes the item, the bundle, the price and the number of items. Bundle 2 of
        // item 3 costs 400 and brings 5, so a granted purchase from 1000 coins leaves 600 and a
        // count of 5, the numbers the grant test expects.
        server.SetBundle(1, 1, 900, 1);
        server.SetBundle(3, 2, 400, 5);
        server.SetBundle(6, 1, 300, 1);
    }
    void TearDown() override {
        // Line capture and the popup state outlast a single test, so both are reset here, before
        // the base class takes down the environment they belong to.
        engine::Debug::CaptureLines(false);
        POPUP_DEFINE::ResetForTest();
        ServerTest::TearDown();
    }

    // The reference points into the current game data, so a record must be installed first, as
    // SetUp does. Writing through it changes what the client itself reads.
    static UserInfo_Jons& user() { return GameDataManager::GameData()->userInfo; }
    static int Owned(int iid) {
        for (const MyItem_Json& row : user().myItemList)
            if (row.iid == iid) return row.item_cnt;
        // -1 tells "no row for this item" apart from a row with a count of 0, so a test can check
        // that a refused purchase added no row at all.
        return -1;
    }
    // The popup on screen, its open animation over.
    template <class Popup>
    Popup* OnScreen() {
        // Returns null when the popup has no instance, and it does not report an animation that
        // never ends. Callers therefore assert both the pointer and IsOpen() before they go on.
        Popup* popup = Popup::Instance();
        if (!popup) return nullptr;
        popup->ShowPopup();
        PumpUntil([popup] { return !popup->isTween; });
        return popup;
    }
    // ItemBuy sets itemBuyHash at once, and handling the answer clears it, so an empty hash marks
    // the end of the request. True means only that the purchase is over: a refusal and a transport
    // failure end the same way, and the caller must check the coins or items to learn which it
    // was.
    bool Buy(int iid, int bundle) {
        network->ItemBuy(iid, bundle, "normal");
        return PumpUntil([this] { return network->itemBuyHash.empty(); });
    }
    // The purchase events among everything the sink got, in order.
    std::vector<std::string> PurchaseEvents() const {
        // The sink also receives events that have nothing to do with a purchase. Filtering by name
        // while keeping the arrival order lets a test compare the whole sequence, so a missing,
        // repeated or misplaced purchase event shows up.
        static const std::set<std::string> purchase = {"ITEM_SPEND_M_1", "COIN_CONSUMED_M_1",
                                                       "CRYSTAL_TROPHY_ITEM_BUY_M", "MOVE_PACK_PURCHASED_M"};
        std::vector<std::string> names;
        for (const auto& event : sdk->events)
            if (purchase.count(event.name)) names.push_back(event.name);
        return names;
    }
    // Finds the first event of that name. The pointer leads into the sink's own list, so it must
    // be used before the list is cleared for the next case.
    const testing_support::ScriptedSocialNetwork::LoggedEvent* Event(const std::string& name) const {
        for (const auto& event : sdk->events)
            if (event.name == name) return &event;
        return nullptr;
    }
    // Keys come out in the order the params hold them, so comparing the result with a list checks
    // the order of the fields as well as their presence.
    static std::vector<std::string> Keys(const engine::Json& params) {
        std::vector<std::string> keys;
        for (const auto& [key, value] : params.items()) keys.push_back(key);
        return keys;
    }
    // The commands of the last POST that began with `cmd` (the game posts analytics meanwhile).
    std::vector<testing_support::GameServerDouble::Command> LastEnvelope(const std::string& cmd) const {
        // The search runs backwards over a local copy and returns the batch by value, so the
        // result stays valid while the server records more. Without a match the result is empty,
        // which is why tests check its size before they read single commands.
        const auto envelopes = server.Envelopes();
        for (auto it = envelopes.rbegin(); it != envelopes.rend(); ++it)
            if (!it->empty() && it->front().cmd == cmd) return *it;
        return {};
    }
    // Every command name the server got, analytics left out.
    std::vector<std::string> GameCommands() const {
        // Names are flattened over the batches: a purchase sent as one POST of three commands adds
        // three names here, in sending order.
        std::vector<std::string> names;
        for (const std::string& name : server.CommandNames())
            if (name != "appevent" && name != "appevent_server") names.push_back(name);
        return names;
    }

    // A member of the fixture, so the scripted network is in place before SetUp runs and goes away
    // only after TearDown has finished.
    testing_support::ScopedSocialNetwork sdk;
    std::string id;
};

// Item purchase: the batch, its params and the request hash

TEST_F(ShopCommandsTest, AnItemPurchaseSendsTheBatchWithItsParamsAndANewHash) {
    // An empty crystal means that the key must be missing from the params, not that it is sent
    // empty. The last field is the level expected in "gid".
    struct Case {
        int iid, bundle;
        bool challenge, champ;
        int nowPlaying;
        std::optional<std::string> crystal;
        int gid;
    };
    // Items 3 and 2 carry "crystal", "1" in a challenge and "0" otherwise; items 6 and 1 leave it
    // out, even in a challenge. With NowPlayLevel 7 the gid is 7, while with 0 it falls back to
    // the fixture's game_level of 12.
    const Case cases[] = {
        {3, 2, true, false, 7, "1", 7},
        {2, 1, false, true, 0, "0", 12},   // no level in play: the player's highest
        {6, 1, true, false, 7, std::nullopt, 7},
        {1, 1, false, false, 7, std::nullopt, 7},
    };
    // The pattern is a lower-case version 4 UUID: the third group starts with 4 and the fourth
    // with 8, 9, a or b.
    const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::vector<std::string> hashes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.iid);
        GameGlobalData::isChallenge = c.challenge;
        GameGlobalData::isChampLeagueLevel = c.champ;
        GameGlobalData::NowPlayLevel = c.nowPlaying;
        network->ItemBuy(c.iid, c.bundle, "recommended");
        // The hash has to be copied before any frame is pumped, because handling the reply clears
        // it and there would be nothing left to compare with the one that was sent.
        const std::string hash = network->itemBuyHash;
        ASSERT_TRUE(PumpUntil([this] { return network->itemBuyHash.empty(); }));

        const auto commands = LastEnvelope("item_buy");
        ASSERT_EQ(commands.size(), 3u);
        EXPECT_EQ(commands[1].cmd, "user_info");
        EXPECT_EQ(commands[2].cmd, "user_item");
        // The ids follow the position in the batch, counted from 0, so the third command has id 2.
        // The canned replies in the later tests use the same numbering.
        EXPECT_EQ(commands[2].id, 2);
        const engine::Json& p = commands[0].params;
        // "crystal" has its place between "buy_type" and "hash", so it is added before the last
        // two keys. Adding it at the end would fail the ordered comparison.
        std::vector<std::string> keys = {"hv_uid", "device", "version", "iid", "bundle_id", "champ", "buy_type"};
        if (c.crystal) keys.push_back("crystal");
        keys.insert(keys.end(), {"hash", "gid"});
        EXPECT_EQ(Keys(p), keys);
        EXPECT_EQ(p["iid"], c.iid);
        EXPECT_EQ(p["bundle_id"], c.bundle);
        EXPECT_EQ(p["champ"], c.champ ? "1" : "0");
        EXPECT_EQ(p["buy_type"], "recommended");
        if (c.crystal) {
            EXPECT_EQ(p["crystal"], *c.crystal);
        }
        EXPECT_EQ(p["gid"], c.gid);
        EXPECT_EQ(p["hash"], hash);
        EXPECT_TRUE(std::regex_match(hash, uuid)) << hash;
        hashes.push_back(hash);
        EXPECT_FALSE(network->isNetWorking);
    }
    EXPECT_NE(hashes[0], hashes[1]);
}

// Item purchase: what each reply grants

TEST_F(ShopCommandsTest, OnlyAPurchaseTheServerGrantedCountsAsSuccess) {
    // Numbers arrive as text here, "600" and "5", and must end up as integers in the record. Both
    // parts are also put into replies that must not count: if one of those were applied, the coins
    // would read 600 instead of 1000.
    const std::string userInfo = R"({"success":true,"id":1,"result":{"coin":"600"}})";
    const std::string userItem = R"({"success":true,"id":2,"result":[{"iid":"3","item_cnt":"5"}]})";
    struct Case {
        const char* name;
        std::optional<std::string> body;   // none: the double answers
        bool clearHashFirst;               // the reply arrives after the purchase was handled
        bool success;
    };
    // The result code is tried both as the number 0 and as the text "0". The last two bodies cover
    // JSON that breaks off and a valid list with nothing in it; both must end the purchase without
    // a grant.
    const Case cases[] = {
        {"granted by the double", std::nullopt, false, true},
        {"result_code 0 while pending", "[" R"({"success":true,"id":0,"result":{},"result_code":0},)" + userInfo +
                                            "," + userItem + "]",
         false, true},
        {"result_code 0 after the purchase was handled",
         "[" R"({"success":true,"id":0,"result":{},"result_code":"0"},)" + userInfo + "," + userItem + "]", true,
         false},
        {"refused", "[" R"({"success":false,"id":0,"message":"not enough coins"},)" + userInfo + "," + userItem + "]",
         false, false},
        {"unreadable", std::string("{\"success\":"), false, false},
        {"no items", std::string("[]"), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        user().coin = 1000;
        user().myItemList = {{2, 2}};
        // The shop is opened again for each case, since the reply of the case before has closed
        // it.
        LobbyItemShopPopup* shop = OnScreen<LobbyItemShopPopup>();
        ASSERT_TRUE(shop && shop->IsOpen());
        engine::Debug::ClearCapturedLines();
        if (c.body) server.QueueRaw(Reply::Json(*c.body));
        network->ItemBuy(3, 2, "normal");
        // With the hash gone before the reply arrives, no purchase is pending any more. The reply
        // says success and brings 600 coins, yet the record must stay at 1000, so one purchase
        // cannot be granted twice.
        if (c.clearHashFirst) network->itemBuyHash.clear();
        // Granted or not, the reply closes the shop on screen.
        ASSERT_TRUE(PumpUntil([shop] { return !shop->IsOpen() && !shop->isTween; }));
        EXPECT_EQ(POPUP_DEFINE::POPUP_STATE(), 0);
        EXPECT_EQ(user().coin, c.success ? 600 : 1000) << "the record only after a grant";
        EXPECT_EQ(Owned(3), c.success ? 5 : -1);
        EXPECT_TRUE(network->itemBuyHash.empty());
        EXPECT_FALSE(network->isNetWorking);
    }
    // The double took 400 coins once, for the purchase it granted.
    EXPECT_EQ(server.AccountOf(id)->coin, 600);

    // The reply is logged, its user record masked.
    engine::Debug::ClearCapturedLines();
    // The account still has 600 coins, enough for another 400, so this is a granted purchase whose
    // reply contains the player's record. The account id must then appear in none of the captured
    // lines.
    ASSERT_TRUE(Buy(3, 2));
    ASSERT_TRUE(engine::Debug::HasLine("[Net] <<< RECV: item_buy"));
    for (const engine::LogLine& line : engine::Debug::CapturedLinesSnapshot())
        EXPECT_EQ(line.text.find(id), std::string::npos) << line.text;
}

TEST_F(ShopCommandsTest, APurchaseWithTooFewCoinsIsRefusedAndAFailedRequestTellsTheShop) {
    // 100 coins against a price of 400: the double itself refuses, so no canned reply is needed.
    // The local record is lowered too, to keep both sides equal.
    server.EditAccount(id, [](auto& account) { account.coin = 100; });
    user().coin = 100;
    LobbyItemRecommedPopup* advice = OnScreen<LobbyItemRecommedPopup>();
    ASSERT_TRUE(advice && advice->IsOpen());
    ASSERT_TRUE(Buy(3, 2));
    // The refusal closes the advice with no booster taken.
    ASSERT_TRUE(PumpUntil([advice] { return !advice->IsOpen() && !advice->isTween; }));
    EXPECT_FALSE(GameGlobalData::is_use_move_item || GameGlobalData::is_use_ufo_item ||
                 GameGlobalData::is_use_turtle_item);
    EXPECT_EQ(server.AccountOf(id)->coin, 100);
    EXPECT_EQ(server.AccountOf(id)->items.count(3), 0u);

    // Online, a request without a reply leaves the shop on screen for the player to close.
    LobbyItemShopPopup* shop = OnScreen<LobbyItemShopPopup>();
    ASSERT_TRUE(shop && shop->IsOpen());
    server.QueueRaw(Reply::Status(500));
    // Buy still returns true, because a failed request clears the hash as well. What differs from
    // the refusal above is the popup: the shop stays open and remains the current popup state.
    ASSERT_TRUE(Buy(3, 2));
    EXPECT_TRUE(shop->IsOpen());
    EXPECT_EQ(POPUP_DEFINE::POPUP_STATE(), POPUP_DEFINE::POPUP_LOBBYITEMSHOP);
    EXPECT_FALSE(network->isNetWorking);
}

// Item purchase: the offline queue goes first

TEST_F(ShopCommandsTest, TheOfflineQueueIsReplayedBeforeThePurchaseWhicheverWayTheReplayEnds) {
    struct Case {
        const char* name;
        std::optional<Reply> replayReply;
        bool queueKept;
    };
    const Case cases[] = {
        {"accepted", std::nullopt, false},
        {"transport failure", Reply::Status(500), true},
        {"refused", Reply::Json(R"([{"success":false,"id":0}])"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OfflineDataManager* queue = OfflineDataManager::Instance();
        // A replay that fails keeps its entry, so the queue is emptied first and each case starts
        // with exactly one. The server's record is cleared for the same reason: the command list
        // below must hold this case alone.
        queue->ClearOfflineData();
        queue->AddOfflineData(EnumOfflineDataType::item_use, {{"iid", 2}, {"gid", 4}});
        server.ClearRecord();
        engine::Debug::ClearCapturedLines();
        // The canned reply is meant for the replay, which is posted first; the purchase behind it
        // is answered by the double.
        if (c.replayReply) server.QueueRaw(*c.replayReply);

        ASSERT_TRUE(Buy(6, 1));
        EXPECT_EQ(GameCommands(),
                  (std::vector<std::string>{"game_offline_sync", "item_buy", "user_info", "user_item"}));
        EXPECT_TRUE(engine::Debug::HasLine("[Sync] BuyItem"));
        EXPECT_EQ(queue->IsOfflineDataExist(), c.queueKept);
        // tempItemBuy holds the purchase batch as JSON text. Its hash must equal the one the
        // server received, which shows that waiting for the replay did not give the purchase a new
        // identity.
        EXPECT_EQ(LastEnvelope("item_buy")[0].params["hash"], engine::ParseJson(network->tempItemBuy).value()[0]["params"]["hash"]);
        EXPECT_FALSE(network->isNetWorking);
    }
    // Without an account no replay starts; the purchase still goes out and is refused. (The
    // purchase's success started one more replay of the refused entry: it ends first.)
    ASSERT_TRUE(PumpUntil([] { return !OfflineDataManager::Instance()->syncing; }));
    LocalDataManager::Instance()->SetHVUID("none");
    server.ClearRecord();
    ASSERT_TRUE(Buy(6, 1));
    EXPECT_EQ(GameCommands(), (std::vector<std::string>{"item_buy", "user_info", "user_item"}));
    EXPECT_FALSE(network->isNetWorking);
}

// Item purchase: the analytics of the reply, by item

TEST_F(ShopCommandsTest, ThePurchaseAnalyticsFollowTheItem) {
    GameGlobalData::NowPlayLevel = 7;
    struct Case {
        int iid, bundle;
        std::vector<std::string> events;
        std::optional<std::string> consumedText;
        int historySlot;   // -1 none
        int historyCount;
    };
    // The coin text ends with the item's number in brackets: item 3, bundle 2 gives "Pack 2 : 5
    // Items(3)". Only item 3 is counted in the purchase history, in slot 1, with 5 for that bundle
    // and 1 for the unknown bundle 4. Item 99 produces no purchase event.
    const Case cases[] = {
        {1, 1,
         {"ITEM_SPEND_M_1", "COIN_CONSUMED_M_1", "CRYSTAL_TROPHY_ITEM_BUY_M", "MOVE_PACK_PURCHASED_M"},
         "Move+ Pack : 5 Moves(1)", -1, 0},
        {3, 2, {"CRYSTAL_TROPHY_ITEM_BUY_M", "COIN_CONSUMED_M_1"}, "Sand-Shovel Pack 2 : 5 Items(3)", 1, 5},
        {6, 1, {"CRYSTAL_TROPHY_ITEM_BUY_M", "COIN_CONSUMED_M_1"}, "Special UFO Pack 1 : 1 Items(6)", -1, 0},
        {3, 4, {"CRYSTAL_TROPHY_ITEM_BUY_M"}, std::nullopt, 1, 1},   // no such bundle: no coin text
        {99, 1, {}, std::nullopt, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.iid) + "/" + std::to_string(c.bundle));
        // The history checked below is compared with absolute counts, so what earlier cases stored
        // has to go. The account id is stored again straight after, so that the purchase is made
        // for this player.
        engine::Prefs::DeleteAll();
        LocalDataManager::Instance()->SetHVUID(id);
        server.EditAccount(id, [](auto& account) { account.coin = 1000; });
        user().coin = 1000;
        sdk->events.clear();
        // These two counters carry over from case to case, so they are read before the purchase
        // and checked as a difference: one more for item 1, unchanged for the others.
        const int moveCount = GameGlobalData::move5ItemCount;
        const int movePackUses = GameGlobalData::GetItemUseCount(ITEM_USE_HISTORY_TYPE::MOVE_PACK);
        ASSERT_TRUE(Buy(c.iid, c.bundle));

        EXPECT_EQ(PurchaseEvents(), c.events);
        if (c.consumedText) {
            const auto* consumed = Event("COIN_CONSUMED_M_1");
            ASSERT_NE(consumed, nullptr);
            EXPECT_EQ(*consumed->parameters.Find("COIN_CONSUMED_SPECIFIC_TYPE"), platform::EventValue(*c.consumedText));
            // The event's value is the number of coins actually spent. For item 3, bundle 2 that
            // is 1000 - 600 = 400.
            EXPECT_EQ(*consumed->valueToSum, static_cast<float>(1000 - server.AccountOf(id)->coin));
        }
        const auto history = LocalDataManager::Instance()->GetInGameItemPurchaseHistory(7);
        for (int slot = 0; slot < 5; ++slot)
            EXPECT_EQ(history[static_cast<std::size_t>(slot)], slot == c.historySlot ? c.historyCount : 0) << slot;
        EXPECT_EQ(GameGlobalData::move5ItemCount, moveCount + (c.iid == 1 ? 1 : 0));
        EXPECT_EQ(GameGlobalData::GetItemUseCount(ITEM_USE_HISTORY_TYPE::MOVE_PACK), movePackUses + (c.iid == 1 ? 1 : 0));
        EXPECT_EQ(LocalDataManager::Instance()->GetBuyingMove5History(7, false), c.iid == 1 ? 1 : 0);
    }
}

// Lives

TEST_F(ShopCommandsTest, LivesAreRefilledOnlyWhenTheServerGrantedThem) {
    struct Case {
        const char* name;
        std::optional<Reply> reply;   // none: the double answers
        int accountCoins;
        bool clearHashFirst;
        bool refilled;
    };
    // The late reply carries a balance of 5 coins, a value no other step produces, so a record
    // wrongly taken from it would be noticed.
    const Case cases[] = {
        {"granted", std::nullopt, 1000, false, true},
        {"too few coins", std::nullopt, 100, false, false},
        {"result_code 0 after the purchase was handled",
         Reply::Json(R"([{"success":true,"id":0,"result":{},"result_code":0},{"success":true,"id":1,"result":{"coin":"5"}}])"),
         1000, true, false},
        {"unreadable", Reply::Json("<html>"), 1000, false, false},
        {"transport failure", Reply::Status(500), 1000, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LifeManager* lives = LifeManager::Instance();
        lives->life = 1;
        server.EditAccount(id, [&c](auto& account) { account.coin = c.accountCoins; });
        user().coin = c.accountCoins;
        engine::Debug::ClearCapturedLines();
        if (c.reply) server.QueueRaw(*c.reply);
        network->SendLifeBuy();
        if (c.clearHashFirst) network->heartBuyHash.clear();
        // The wait is for the log line and not for an empty hash, because one case clears the hash
        // itself and such a wait would end at once. The text stops before the outcome, so it
        // matches both "success" and "failed"; the lines of the previous case must be cleared for
        // it to work.
        ASSERT_TRUE(PumpUntil([] { return engine::Debug::HasLine("[PL_NET] life_buy "); }));

        EXPECT_EQ(lives->life, c.refilled ? 5 : 1);
        EXPECT_EQ(engine::Debug::HasLine("[PL_NET] life_buy success"), c.refilled);
        EXPECT_EQ(engine::Debug::HasLine("[PL_NET] life_buy failed"), !c.refilled);
        // A refill costs 900, so 1000 coins become 100. In the other cases the balance stays as it
        // was set.
        EXPECT_EQ(user().coin, c.refilled ? c.accountCoins - 900 : c.accountCoins);
        EXPECT_TRUE(network->heartBuyHash.empty());
        EXPECT_FALSE(network->isNetWorking);
    }
    // A life purchase asks only for the player's record afterwards, so its batch has two commands
    // where an item purchase has three.
    const auto commands = LastEnvelope("life_buy");
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].params["iid"], 1);
    EXPECT_EQ(commands[1].cmd, "user_info");
}

// The coin sale

TEST_F(ShopCommandsTest, TheCoinSaleIsSavedWithTheGameDataAndAFailureKeepsIt) {
    server.SetCoinSale({{"coinSaleList", {{{"cid", 2}, {"coin", 1500}, {"ori_coin", 1000}, {"price", 499}}}},
                        {"coinSaleInfo", {{"subject_text", "Half off"}, {"remain_time", 3600}}}});
    network->CheckSaleData();
    ASSERT_TRUE(PumpUntil([] { return GameDataManager::GameData()->coinSaleInfo.remain_time == 3600; }));
    EXPECT_EQ(GameDataManager::GameData()->coinSaleInfo.subject_text, "Half off");
    ASSERT_EQ(GameDataManager::GameData()->coinSaleList.size(), 1u);
    EXPECT_EQ(GameDataManager::GameData()->coinSaleList[0].coin, 1500);
    EXPECT_EQ(network->coinSaleResult.coinSaleList.size(), 1u);
    // Sent alone, as one command object.
    bool sentAlone = false;
    // The raw requests are read here because the shape matters: "commands" must parse to a single
    // object, not to a list with one entry.
    for (const auto& request : server.loopback().Requests()) {
        const engine::JsonResult<engine::Json> commands = engine::ParseJson(request.Field("commands"));
        if (commands.ok() && commands.value().is_object() && commands.value().value("cmd", "") == "get_coin_sale")
            sentAlone = true;
    }
    EXPECT_TRUE(sentAlone);

    for (const Reply& reply : {Reply::Status(500), Reply::Json(R"([{"success":true,"id":0,"result":"nonsense"}])")}) {
        engine::Debug::ClearCapturedLines();
        server.QueueRaw(reply);
        // A failure leaves the sale data as it was, so there is no change to wait for. The POST
        // count shows that the request really went out; isNetWorking alone could be false before
        // it was sent.
        const std::size_t posts = server.PostCount();
        network->CheckSaleData();
        ASSERT_TRUE(PumpUntil([&] { return server.PostCount() > posts && !network->isNetWorking; }));
        PumpFrames(3);
        EXPECT_EQ(GameDataManager::GameData()->coinSaleInfo.remain_time, 3600);
        EXPECT_EQ(GameDataManager::GameData()->coinSaleList.size(), 1u);
    }
}

// The starter package

class StarterPackTest : public ShopCommandsTest {
protected:
    void SetUp() override {
        ShopCommandsTest::SetUp();
        PackageList_Json starter;
        starter.pid = 1;
        starter.unlock_level = 10;
        starter.reg_since_ago = 2;
        // The starter package sits at index 1 behind a default entry, so shortening the list to
        // one entry removes it and still leaves a list.
        GameDataManager::GameData()->packageList = {PackageList_Json{}, starter};
        // Three days since registration meets the package's limit of 2, just as level 12 meets its
        // unlock level of 10. The refusal cases below go to the other side with 1 and 9.
        engine::Prefs::SetInt("RegSinceAgo", 3);
        GameGlobalData::isCheckedGameStartUpPopup = true;
    }
    static bool Queued() { return POPUP_DEFINE::IsContain(POPUP_DEFINE::POPUP_STARTERPACK); }
};

TEST_F(StarterPackTest, TheDailyCheckQueuesOnceADayAndTheShopCheckWheneverItIsNotWaiting) {
    network->CheckOneDayStarterPack();
    EXPECT_TRUE(Queued());
    EXPECT_EQ(network->popupLocation, 0);
    POPUP_DEFINE::Clear();
    // The queue was emptied just before, so only the daily mark can stop the popup here. The shop
    // check that follows ignores that mark.
    network->CheckOneDayStarterPack();
    EXPECT_FALSE(Queued()) << "once a day";

    network->CheckStarterPack(6);
    EXPECT_TRUE(Queued());
    EXPECT_EQ(network->popupLocation, 6);
    // The second call must neither add another entry nor overwrite the stored location: it stays 6
    // although 4 was passed.
    network->CheckStarterPack(4);
    EXPECT_EQ(POPUP_DEFINE::GetPopupCount(), 1);
    EXPECT_EQ(network->popupLocation, 6) << "already listed";
    POPUP_DEFINE::Clear();
    POPUP_DEFINE::POPUP_STATE(POPUP_DEFINE::POPUP_STARTERPACK);
    network->CheckStarterPack(4);
    EXPECT_FALSE(Queued()) << "on screen";
    POPUP_DEFINE::POPUP_STATE(0);
    network->CheckStarterPack(4);
    EXPECT_TRUE(Queued());
}

TEST_F(StarterPackTest, NeitherCheckOffersItToAPayerANewcomerOrOffline) {
    // Each entry breaks exactly one condition of a player who otherwise qualifies, so a popup in
    // the queue points to the condition that was not checked.
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"a payer", [] { user().pay_count = 1; }},
        {"below the unlock level", [] { user().game_level = 9; }},
        {"registered too recently", [] { engine::Prefs::SetInt("RegSinceAgo", 1); }},
        {"offline", [this] { reachability->SetOnline(false); }},
        {"no package list", [] { GameDataManager::GameData()->packageList.clear(); }},
        {"no starter package", [] { GameDataManager::GameData()->packageList.resize(1); }},
    };
    const std::vector<PackageList_Json> packages = GameDataManager::GameData()->packageList;
    for (const auto& [name, edit] : cases) {
        SCOPED_TRACE(name);
        edit();
        network->CheckOneDayStarterPack();
        network->CheckStarterPack(1);
        EXPECT_FALSE(Queued());
        // Undoing the edits after each case keeps one broken condition from hiding the next.
        user().pay_count = 0;
        user().game_level = 12;
        engine::Prefs::SetInt("RegSinceAgo", 3);
        reachability->SetOnline(true);
        GameDataManager::GameData()->packageList = packages;
    }
    EXPECT_TRUE(engine::Debug::HasLine("Can't find starter package info"));
    // With everything restored the offer must appear. Otherwise the cases above would also pass if
    // the checks never offered anything.
    network->CheckStarterPack(1);
    EXPECT_TRUE(Queued()) << "the fixture's player is offered it";
}

// The free package claim

TEST_F(ShopCommandsTest, AFreePackageClaimEndsInExactlyOneCallbackAndReportsEveryFailure) {
    server.SetFreePackage(21, 50, {{6, 1}});
    GameGlobalData::coinPurchaseInfo.emplace(50, "0.00", 0, "click", false);
    network->prevCoin = 1000;
    struct Case {
        const char* name;
        std::optional<Reply> reply;
        std::optional<std::string> reason;   // none: success
        int coinsAfter;
    };
    const std::string ok = R"({"success":true,"id":1,"result":{"coin":"1234"}})";
    // The claim expects three results. When the player record among them succeeds, its 1234 coins
    // are taken over even though the claim as a whole fails, and the reason lists each failed
    // part. With only two results nothing is applied, so the coins stay at 1000. The granted case
    // is the one the double answers: 1000 + 50 = 1050.
    const Case cases[] = {
        {"granted", std::nullopt, std::nullopt, 1050},
        {"only the items failed",
         Reply::Json("[" R"({"success":true,"id":0},)" + ok + R"(,{"success":false,"id":2}])"),
         "GameServer fail -UserItem", 1234},
        {"package and items failed",
         Reply::Json("[" R"({"success":false,"id":0},)" + ok + R"(,{"success":false,"id":2}])"),
         "GameServer fail -BuyPackage -UserItem", 1234},
        {"two results", Reply::Json("[" R"({"success":true,"id":0},)" + ok + "]"), "JsonParsing error", 1000},
        {"no success flag", Reply::Json(R"([{"id":0},{"id":1},{"id":2}])"), "GameServer error", 1000},
        {"transport failure", Reply::Status(500), "HTTP Error -1", 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        user().coin = 1000;
        // Both pay counts go back to 0 so that a grant in one case does not turn the player into
        // an earlier payer for the next. FIRST_TIME_PURCHASE is expected exactly when the claim
        // succeeds.
        user().pay_count = 0;
        server.EditAccount(id, [](auto& account) { account.pay_count = 0; });
        sdk->events.clear();
        if (c.reply) server.QueueRaw(*c.reply);
        int successes = 0, failures = 0;
        network->SendBuyFreePacakge(21, [&] { ++successes; }, [&] { ++failures; });
        ASSERT_TRUE(PumpUntil([&] { return successes + failures > 0; }));
        // The wait ends with the first callback. A few more frames give a second one the chance to
        // arrive and be counted.
        PumpFrames(3);

        EXPECT_EQ(successes + failures, 1);
        EXPECT_EQ(successes == 1, !c.reason);
        EXPECT_EQ(user().coin, c.coinsAfter);
        const auto* failed = Event("IAP_FAILED_M");
        EXPECT_EQ(failed != nullptr, c.reason.has_value());
        if (failed && c.reason) {
            EXPECT_EQ(*failed->parameters.Find("reason"), platform::EventValue(*c.reason));
        }
        const auto* first = Event("FIRST_TIME_PURCHASE");
        EXPECT_EQ(first != nullptr, !c.reason);
        if (first) {
            EXPECT_EQ(*first->parameters.Find("HOW_MANY_COIN"), platform::EventValue(50));
        }
    }
    const auto commands = LastEnvelope("buy_labor_package");
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(Keys(commands[0].params),
              (std::vector<std::string>{"hv_uid", "device", "version", "purchase_type", "pid"}));
    EXPECT_EQ(commands[0].params["pid"], 21);
}

} // namespace
} // namespace server_tests
