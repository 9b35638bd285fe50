/*
 * Checks the game server's rules by sending it commands and then reading the account's columns and
 * items, so a reply is held against what was really stored. Tests work on the account named in
 * `account`, which they set before sending; some switch it midway to act as another player. Much
 * of the file is about doing things once: repeated request ids, purchase hashes, store
 * transactions and offline queues must not apply twice. The suite runs on both engines, and one
 * test reopens the server while another fetches pictures over real HTTP.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include "GameServerFixture.h"
#include "platform/ReceiptSignature.h"

namespace gameserver_tests {
namespace {

// Accepts 32 lowercase hex digits and nothing else; uppercase fails too.
bool IsHex32(const std::string& text) {
    return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST_P(GameServerTest, CheckAuthMakesAnAccountKeepsAKnownOneAndLinksAProfile) {
    // An empty hv_uid asks for a new account. The reply gives its id, and "exist" is the text "0",
    // not a number or a boolean.
    const engine::Json first = Send("check_auth", {{"hv_uid", ""}});
    ASSERT_TRUE(first["success"].get<bool>());
    const std::string id = first["result"]["hv_uid"].get<std::string>();
    EXPECT_TRUE(IsHex32(id)) << id;
    EXPECT_EQ(first["result"]["exist"], "0");
    // Set just long enough for Number to read the new account's coins, then cleared, so that the
    // logins below stand on the ids they send.
    account = id;
    EXPECT_EQ(Number("coin"), 30); // the first-run coins
    account.clear();

    EXPECT_EQ(Send("check_auth", {{"hv_uid", id}})["result"]["hv_uid"], id);
    // An id no account has must not lead to someone else's account.
    EXPECT_NE(Send("check_auth", {{"hv_uid", "none"}})["result"]["hv_uid"], id);

    // A social login links its profile; the profile with its login token finds the same account
    // from a new device. Profile ids are public, so the id alone, or with another token, finds nothing.
    EXPECT_EQ(Send("check_auth", {{"hv_uid", id}, {"fb_uid", "profile-7"}, {"access_token", "t7"}})["result"]["hv_uid"],
              id);
    EXPECT_EQ(Send("check_auth", {{"hv_uid", ""}, {"fb_uid", "profile-7"}, {"access_token", "t7"}})["result"]["hv_uid"],
              id);
    // The first stranger sends no token and the second a wrong one. Both must end up with an
    // account other than the linked one.
    for (const engine::Json& stranger : {engine::Json{{"hv_uid", ""}, {"fb_uid", "profile-7"}},
                                         engine::Json{{"hv_uid", ""}, {"fb_uid", "profile-7"}, {"access_token", "t8"}}})
        EXPECT_NE(Send("check_auth", stranger)["result"]["hv_uid"], id) << stranger.dump();
}

TEST_P(GameServerTest, RefusesBadRequestsWithoutWritingAnything) {
    account = NewAccount();
    // Enough coins for the bundles asked for below, so no purchase is refused merely for lack of
    // money, and a wrong charge would show in the final balance.
    SetCoins(1000);
    struct Case {
        const char* what;
        std::string cmd;
        engine::Json params;
    };
    // Apart from the unknown command, the cases use real commands with something wrong in them. A
    // new account stands at level 1, so a result for level 3 skips level 2, which has not been
    // cleared.
    const Case cases[] = {
        {"unknown command", "no_such_command", engine::Json::object()},
        {"no account", "item_buy", {{"hv_uid", "0123456789abcdef0123456789abcdef"}, {"iid", 2}, {"bundle_id", 1}}},
        {"iid of the wrong type", "item_buy", {{"iid", engine::Json::array()}, {"bundle_id", 1}}},
        {"bundle out of range", "item_buy", {{"iid", 2}, {"bundle_id", 9}}},
        {"item not sold", "item_buy", {{"iid", 999}, {"bundle_id", 1}}},
        {"malformed request id", "item_buy", {{"iid", 2}, {"bundle_id", 1}, {"request_id", "ABC"}}},
        {"level two beyond", "game_end", {{"gid", 3}, {"result", "success"}, {"score", 5000}}},
        {"result not a word it knows", "game_end", {{"gid", 1}, {"result", "maybe"}, {"score", 1}}},
        {"negative score", "game_end", {{"gid", 1}, {"result", "success"}, {"score", -1}}},
        {"item not owned", "item_use", {{"iid", 2}, {"gid", 1}}},
    };
    for (const Case& c : cases) {
        const engine::Json item = Send(c.cmd, c.params);
        // The default is true, so a reply without a "success" field fails the check instead of
        // passing for a refusal.
        EXPECT_FALSE(item.value("success", true)) << c.what;
        EXPECT_TRUE(item.contains("message")) << c.what;
    }
    // Read after all the cases together: coins, level and items must be as they were before the
    // first of them.
    EXPECT_EQ(Number("coin"), 1000);
    EXPECT_EQ(Number("game_level"), 1);
    EXPECT_EQ(Items(2), 0);
}

TEST_P(GameServerTest, RefusesEnvelopesPastTheCaps) {
    bool bad = false;
    // 200 opening brackets and 200 closing ones make well-formed JSON, so it is the depth that
    // gets refused, not the syntax.
    std::string deep(200, '[');
    deep += std::string(200, ']');
    // A refused envelope gives an empty answer and sets the flag. This differs from a refused
    // command, which gets a reply with "success" false.
    EXPECT_EQ(server->dispatcher().Answer(deep, &bad), "");
    EXPECT_TRUE(bad);
    EXPECT_EQ(server->dispatcher().Answer("{\"cmd\":", &bad), "");
    EXPECT_TRUE(bad);
    // 2 << 20 is 2,097,152 blanks ahead of an empty object. Leading blanks are legal JSON, so the
    // length is what matters here.
    EXPECT_EQ(server->dispatcher().Answer(std::string(2 << 20, ' ') + "{}", &bad), "");
    EXPECT_TRUE(bad);
    // A command without a name is refused in its place; its neighbours are answered.
    const engine::Json reply = Post({{{"id", 4}}, {{"cmd", "check_language"}, {"id", 5}}});
    // Replies come in the order of the commands and carry their ids, so the client can match the
    // refusal to the command that caused it.
    ASSERT_EQ(reply.size(), 2u);
    EXPECT_FALSE(reply[0]["success"].get<bool>());
    EXPECT_EQ(reply[0]["id"], 4);
    EXPECT_TRUE(reply[1]["success"].get<bool>());
    EXPECT_EQ(reply[1]["id"], 5);
}

TEST_P(GameServerTest, ItemPurchasesChargeTheCatalogueAndRefuseWhatCannotBePaid) {
    account = NewAccount();
    SetCoins(100);
    // Punch guns: bundle 1 is three for 50 coins, bundle 3 ten for 130.
    const engine::Json bought = Send("item_buy", {{"iid", 2}, {"bundle_id", 1}});
    EXPECT_TRUE(bought["success"].get<bool>());
    EXPECT_EQ(bought["result_code"], 1);
    const std::int64_t coins = Number("coin");
    // 100 - 50, the price of bundle 1. That leaves too little for bundle 3 at 130.
    EXPECT_EQ(coins, 50);
    EXPECT_EQ(Items(2), 3);

    // Too dear: refused whole, nothing charged, nothing given.
    const engine::Json refused = Send("item_buy", {{"iid", 2}, {"bundle_id", 3}});
    EXPECT_FALSE(refused["success"].get<bool>());
    EXPECT_EQ(refused["message"], "not enough coins");
    EXPECT_EQ(Number("coin"), coins);
    EXPECT_EQ(Items(2), 3);

    // The same request hash again charges nothing and answers "result_code" 0.
    const engine::Json once = Send("item_buy", {{"iid", 3}, {"bundle_id", 1}, {"hash", "h-1"}});
    ASSERT_TRUE(once["success"].get<bool>());
    const std::int64_t after = Number("coin");
    EXPECT_EQ(Send("item_buy", {{"iid", 3}, {"bundle_id", 1}, {"hash", "h-1"}})["result_code"], 0);
    EXPECT_EQ(Number("coin"), after);
    EXPECT_EQ(Items(3), 3);

    // Using an item takes one; none left, a use is refused.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Send("item_use", {{"iid", 2}, {"gid", 1}})["success"].get<bool>());
    // The three guns bought above are used up by three uses. The refused purchase in between added
    // none.
    EXPECT_EQ(Items(2), 0);
    EXPECT_FALSE(Send("item_use", {{"iid", 2}, {"gid", 1}})["success"].get<bool>());
}

TEST_P(GameServerTest, LevelResultsRecordTrophiesAndTheLevelReached) {
    account = NewAccount();
    // Level 1's thresholds are 1200, 1500 and 1700.
    EXPECT_TRUE(Send("game_end", {{"gid", 1}, {"result", "fail"}, {"score", 900}})["success"].get<bool>());
    // A failed level is accepted as a result but does not open the next one.
    EXPECT_EQ(Number("game_level"), 1);
    const engine::Json cleared = Send("game_end", {{"gid", 1}, {"result", "success"}, {"score", 1600}});
    EXPECT_TRUE(cleared["success"].get<bool>());
    EXPECT_EQ(cleared["check_update"], "0");
    EXPECT_EQ(Number("game_level"), 2);
    // 1600 reaches 1200 and 1500 but not 1700, so it earns two of the three stars.
    EXPECT_EQ(Number("star_point"), 2);
    // A better replay raises the trophy; a worse one keeps the best; the level reached stays.
    Send("game_end", {{"gid", 1}, {"result", "success"}, {"score", 1800}});
    Send("game_end", {{"gid", 1}, {"result", "success"}, {"score", 1300}});
    EXPECT_EQ(Number("game_level"), 2);
    // 1800 passes 1700 and lifts the level to three stars. 1300 alone would earn one, but the best
    // result stands. The stars are replaced and not added, or the total would be 2 + 3 or more.
    EXPECT_EQ(Number("star_point"), 3);
    EXPECT_EQ(Number("gold_star_point"), 1);

    const engine::Json init = Send("game_init_v2")["result"];
    EXPECT_EQ(init["userInfo"]["hv_uid"], account);
    EXPECT_EQ(init["userInfo"]["game_level"], 2);
    // One entry for the one level with a result, holding its best stars.
    EXPECT_EQ(init["starPointList"], engine::Json::array({3}));
    ASSERT_EQ(init["gameLevelRankingList"].size(), 1u);
    // The best score is sent as text, and it is the 1800 of the better replay, not the 1300 sent
    // last.
    EXPECT_EQ(init["gameLevelRankingList"][0]["ranking"][0]["best_score"], "1800");
    EXPECT_TRUE(init["itemList"].is_array());
    EXPECT_TRUE(init["myItemList"].is_array());
}

TEST_P(GameServerTest, TreasureRoadMovesOnByClearsAndBackOnAFailure) {
    account = NewAccount();
    // The road starts at 1, so level 3 cannot be reported yet.
    EXPECT_FALSE(Send("game_end_tbox", {{"gid", 3}, {"result", "success"}})["success"].get<bool>());
    Send("game_end_tbox", {{"gid", 1}, {"result", "success"}});
    Send("game_end_tbox", {{"gid", 2}, {"result", "success"}});
    EXPECT_EQ(Number("game_level_tbox"), 3);
    Send("game_end_tbox", {{"gid", 3}, {"result", "fail"}});
    // The failure at 3 sends the player back to the start, not one step to 2.
    EXPECT_EQ(Number("game_level_tbox"), 1);
}

TEST_P(GameServerTest, ARepeatedRequestIdAnswersTheStoredReplyAndAppliesNothing) {
    account = NewAccount();
    SetCoins(500);
    // The same `params` are sent unchanged below, first again by this account and later by another
    // one. The request id is what makes them a repeat.
    const engine::Json params = {{"iid", 2}, {"bundle_id", 1}, {"request_id", RequestId(1)}};
    const engine::Json first = Send("item_buy", params);
    const std::int64_t coins = Number("coin");
    // The reply is compared whole, then the coins and the items, since a right answer alone would
    // not show that nothing was charged again.
    EXPECT_EQ(Send("item_buy", params), first);
    EXPECT_EQ(Number("coin"), coins);
    EXPECT_EQ(Items(2), 3);

    const engine::Json clear = {{"gid", 1}, {"result", "success"}, {"score", 2000}, {"request_id", RequestId(2)}};
    Send("game_end", clear);
    Send("game_end", clear);
    EXPECT_EQ(Number("game_level"), 2);

    // Another command, or another account, under a used id is refused.
    EXPECT_FALSE(Send("item_use", {{"iid", 2}, {"request_id", RequestId(1)}})["success"].get<bool>());
    // Switches to a second account with money to spend. Its refusal must come from the used id and
    // not from its balance, which stays at 500.
    account = NewAccount();
    SetCoins(500);
    EXPECT_FALSE(Send("item_buy", params)["success"].get<bool>());
    EXPECT_EQ(Number("coin"), 500);
    // A refused request keeps no reply: the same id is judged afresh once it can be paid.
    account = NewAccount();
    const engine::Json dear = {{"iid", 2}, {"bundle_id", 3}, {"request_id", RequestId(3)}};
    EXPECT_FALSE(Send("item_buy", dear)["success"].get<bool>());
    // Exactly the price of bundle 3. A balance equal to the price is enough.
    SetCoins(130);
    EXPECT_TRUE(Send("item_buy", dear)["success"].get<bool>());
}

TEST_P(GameServerTest, TheOfflineReplayAppliesEachQueuedEntryOnce) {
    account = NewAccount();
    SetCoins(1000);
    Send("item_buy", {{"iid", 4}, {"bundle_id", 1}}); // three darts
    // Keyed by command name, each with its queue of entries. The third clear names another
    // account. If it were applied here, the level below would be 4 and not 3.
    const engine::Json lists = {
        {"game_end",
         {{{"hv_uid", account}, {"gid", 1}, {"result", "success"}, {"score", 2000}, {"request_id", RequestId(10)}},
          {{"hv_uid", account}, {"gid", 2}, {"result", "success"}, {"score", 2000}, {"request_id", RequestId(11)}},
          {{"hv_uid", "someone-else"}, {"gid", 3}, {"result", "success"}, {"score", 2000}}}},
        {"item_use", {{{"hv_uid", account}, {"iid", 4}, {"request_id", RequestId(12)}}}},
        {"game_start", engine::Json::array()}};
    // The sync carries a request id of its own, apart from those of its entries. That lets the
    // test repeat the entries under a new sync.
    engine::Json params = lists;
    params["hv_uid"] = account;
    params["request_id"] = RequestId(13);
    EXPECT_TRUE(Send("game_offline_sync", params)["success"].get<bool>());
    // Level 2 is accepted because the clear of level 1 comes before it in the queue, so the
    // entries have to be applied in order. One dart of three is used, which leaves two.
    EXPECT_EQ(Number("game_level"), 3);
    EXPECT_EQ(Items(4), 2);
    // The same queue sent again as a new sync (the first reply was lost) applies nothing twice.
    params["request_id"] = RequestId(14);
    // A new id for the sync means its stored reply cannot answer for it. The entries are looked at
    // again, and their own request ids keep them from applying twice.
    EXPECT_TRUE(Send("game_offline_sync", params)["success"].get<bool>());
    EXPECT_EQ(Number("game_level"), 3);
    // Two levels with three stars each.
    EXPECT_EQ(Number("star_point"), 6);
}

TEST_P(GameServerTest, StorePurchasesCreditOnlyASignedReceiptAndOncePerTransaction) {
    account = NewAccount();
    SetCoins(0);
    // Signs a receipt for the given transaction and product with the given key. Passing the key in
    // lets the cases below make a receipt that is well formed but signed wrongly.
    const auto receipt = [](const std::string& transaction, const std::string& product, std::string_view key) {
        return platform::ReceiptSignature::Sign(
            key, engine::DumpJson({{"transaction_id", transaction}, {"product_id", product}, {"purchase_time", 1}}));
    };
    // Sends the transaction and product next to the receipt, which names them as well. The two can
    // therefore be made to disagree.
    const auto buy = [&](const std::string& transaction, const std::string& product, int itemId,
                         const std::string& signedReceipt) {
        return Send("store_purchase", {{"product_id", product},
                                       {"item_id", itemId},
                                       {"transaction_id", transaction},
                                       {"receipt", signedReceipt}});
    };
    const std::string key(platform::ReceiptSignature::kDefaultKey);
    const engine::Json credited = buy("t-1", "dv2_coin_60", 1, receipt("t-1", "dv2_coin_60", key));
    ASSERT_TRUE(credited["success"].get<bool>()) << credited.dump();
    const std::int64_t coins = credited["result"]["credited"].get<std::int64_t>();
    EXPECT_GT(coins, 0);
    EXPECT_EQ(Number("coin"), coins);
    EXPECT_EQ(Number("pay_count"), 1);
    // The same transaction again is answered with 0 credited, so the balance does not move.
    EXPECT_EQ(buy("t-1", "dv2_coin_60", 1, receipt("t-1", "dv2_coin_60", key))["result"]["credited"], 0);
    EXPECT_EQ(Number("coin"), coins);

    struct Case {
        const char* what;
        std::string transaction, product;
        int itemId;
        std::string receipt;
    };
    // The cases use transaction ids that have not been credited, so none of them can be turned
    // down as a repeat. The receipt for t-9 is correctly signed but sent as t-3, and the one for
    // the small coin product is sent with the large one.
    const Case refused[] = {
        {"signed with another key", "t-2", "dv2_coin_60", 1, receipt("t-2", "dv2_coin_60", "not-the-key")},
        {"receipt of another transaction", "t-3", "dv2_coin_60", 1, receipt("t-9", "dv2_coin_60", key)},
        {"receipt of another product", "t-4", "dv2_coin_2200", 6, receipt("t-4", "dv2_coin_60", key)},
        {"product that does not sell the item", "t-5", "dv2_coin_60", 6, receipt("t-5", "dv2_coin_60", key)},
        {"garbage receipt", "t-6", "dv2_coin_60", 1, "zz.zz"},
    };
    for (const Case& c : refused) EXPECT_FALSE(buy(c.transaction, c.product, c.itemId, c.receipt)["success"]) << c.what;
    EXPECT_EQ(Number("coin"), coins);

    // A package credits its coins and items.
    ASSERT_TRUE(buy("t-7", "dv2_toy_bundle_pack", 12, receipt("t-7", "dv2_toy_bundle_pack", key))["success"]);
    // This purchase is also the proof that the refusals above did not stop the account from
    // buying.
    EXPECT_EQ(Items(6), 1);
    EXPECT_EQ(Items(7), 1);
}

TEST_P(GameServerTest, StateOutlivesARestart) {
    account = NewAccount();
    Send("game_end", {{"gid", 1}, {"result", "success"}, {"score", 2000}, {"request_id", RequestId(1)}});
    // What follows must come from the stored data, as the server is opened anew between the two
    // sends.
    Reopen();
    EXPECT_EQ(Number("game_level"), 2);
    // The same clear under the same request id, as a client would send it if the restart had cost
    // it the reply.
    Send("game_end", {{"gid", 1}, {"result", "success"}, {"score", 2000}, {"request_id", RequestId(1)}});
    EXPECT_EQ(Number("star_point"), 3);
}

TEST_P(GameServerTest, TheSalesPicturesAreServedFromTheAddressTheOptionsName) {
    // The pictures are fetched over the network, so the server has to listen here. Its port is
    // read only after the start and becomes part of the address expected in the options.
    ASSERT_TRUE(server->Start());
    account = NewAccount();
    // Writes the level straight into the table, which spares the test 19 clears.
    server->store().Run([&](gameserver::Transaction& tx) {
        tx.Execute("UPDATE accounts SET game_level = 20 WHERE hv_uid = ?", {account});
    });
    const engine::Json init = Send("game_init_v2");
    // Turns the list of option rows into a map by id, so that the options can be looked up by name
    // below.
    std::map<std::string, std::string> options;
    for (const engine::Json& row : init["result"]["optionList"])
        options[row["option_id"].get<std::string>()] = row["option_value"].get<std::string>();
    const std::string base = "http://127.0.0.1:" + std::to_string(server->Port());
    EXPECT_EQ(options["common_sale_img_url"], base + "/dorvane/pictures");

    httplib::Client client(base);
    for (const char* key : {"common_sale_img_title_name", "common_sale_img_bg_name", "common_sale_img_btn_name"}) {
        const httplib::Result picture = client.Get("/dorvane/pictures/" + options[key]);
        // A Result is empty when no answer came at all. The check must stop the test here, because
        // the next lines read through it.
        ASSERT_TRUE(picture) << key;
        EXPECT_EQ(picture->status, 200) << options[key];
        // A PNG file begins with these four bytes. The escape ends at the P, which is not a hex
        // digit.
        EXPECT_TRUE(picture->body.starts_with("\x89PNG")) << options[key];
    }
    // A missing name, an encoded slash, a hidden file and a plain step up to the parent folder.
    // All have to be answered with 404, so the ASSERT also rules out a dropped connection.
    for (const char* path : {"/dorvane/pictures/missing.png", "/dorvane/pictures/..%2Fstore.json",
                             "/dorvane/pictures/.hidden", "/dorvane/pictures/../store.json"}) {
        const httplib::Result refused = client.Get(path);
        ASSERT_TRUE(refused) << path;
        EXPECT_EQ(refused->status, 404) << path;
    }
}

// Each TEST_P above becomes two tests, with EngineName giving the engine's part of their names.
INSTANTIATE_TEST_SUITE_P(Engines, GameServerTest, ::testing::Values(Engine::Sqlite, Engine::Pg), EngineName);

} // namespace
} // namespace gameserver_tests
