/*
 * Feeds reply text and parsed JSON straight to the code that turns server answers into game data,
 * then compares the stored values. A test usually installs a player record with Load, calls one of
 * the network manager's handlers, and reads the result back through that record or through
 * userInfo(), which must agree. The fixture resets the singletons around each test, so there is no
 * record until Load has run. The later tests cover the facade's small checks, the rule for sending
 * credentials, and a list of broken bodies run through the readers in turn.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "server/CredentialPolicy.h"
#include "server/JsonHelper.h"
#include "server/ServerProxy.h"
#include "ServerTestFixture.h"

namespace server_tests {
namespace {

// Holds nothing but the reply envelope, so a typed read of it tests the handling of success and id
// without any payload members.
struct PlainResponse : ServerProxy::ResponseBase {
    DORVANE_RECORD(PlainResponse, success, id)
};
// Names itself and its reply type to TypedRequest, which gives it a matching FromJson. It is used
// only to parse replies here and is never sent.
struct plain_request : ServerProxy::TypedRequest<plain_request, PlainResponse> {
    plain_request() : TypedRequest("plain") {}
    DORVANE_RECORD(plain_request, cmd, id)
};

class ReplyReadersTest : public ServerTest {
protected:
    // The returned reference points into the container held by GameDataManager, so it is good only
    // until the next Load or the singleton reset. The check is an EXPECT because gtest's ASSERT
    // macros need a function returning void.
    UserGameDataContainer& Load(const char* text) {
        engine::JsonResult<UserGameDataContainer> read = engine::FromJson<UserGameDataContainer>(text);
        EXPECT_TRUE(read.ok()) << read.error();
        GameDataManager::Instance()->gameDataContainer = std::move(read).value();
        // The owned-items test expects one handler call to show up both in userInfo()->myItemList
        // and in the record's saved top-level myItemList, so the list is shared right after
        // loading.
        GameDataManager::GameData()->ShareItemList();
        return *GameDataManager::GameData();
    }

    // Reduces items to (iid, count) pairs, which compare with == and print readably on failure.
    // Order and duplicates are kept, so the tests also pin the order of rows.
    static std::vector<std::pair<int, int>> Rows(const std::vector<MyItem_Json>& items) {
        std::vector<std::pair<int, int>> rows;
        for (const MyItem_Json& item : items) rows.emplace_back(item.iid, item.item_cnt);
        return rows;
    }
};

TEST_F(ReplyReadersTest, UserInfoCopiesOnlyTheKnownMembers) {
    UserGameDataContainer& record = Load(R"({"userInfo": {"hv_uid": "77", "life": 4, "coin": 10,
        "name": "Ana", "league_type": 2, "vip_grade": "1"}})");
    // Numbers arrive here as decimal text. Only two members are present, so life, name and hv_uid
    // must come through the call unchanged.
    network->SetUserInfo(engine::Json::parse(R"({"coin": "150", "game_level": "42"})"));
    EXPECT_EQ(record.userInfo.coin, 150);
    EXPECT_EQ(record.userInfo.game_level, 42);
    EXPECT_EQ(record.userInfo.life, 4);
    EXPECT_EQ(record.userInfo.name, "Ana");
    EXPECT_EQ(record.userInfo.hv_uid, "77");

    // Members the reader does not take (life, league_type) keep their values.
    network->SetUserInfo(engine::Json::parse(R"({"name": "Bo", "fb_imgsrc": "https://p/1", "vip_grade": 3,
        "star_point": 12, "gold_star_point": "2", "crystal_star_point": "1", "pay_count": "1",
        "pay_price": "-1", "reg_since_ago": 30, "life": "1", "league_type": "5", "unknown": {}})"));
    const UserInfo_Jons& user = *network->userInfo();
    EXPECT_EQ(user.name, "Bo");
    EXPECT_EQ(user.fb_imgsrc, "https://p/1");
    // vip_grade is held as text: the JSON number 3 replaces the loaded "1" and is stored as "3".
    EXPECT_EQ(user.vip_grade, "3");
    EXPECT_EQ(user.star_point, 12);
    EXPECT_EQ(user.gold_star_point, 2);
    EXPECT_EQ(user.crystal_star_point, 1);
    EXPECT_EQ(user.pay_count, 1);
    EXPECT_EQ(user.pay_price, -1);
    EXPECT_EQ(user.reg_since_ago, 30);
    EXPECT_EQ(user.life, 4);
    EXPECT_EQ(user.league_type, 2);
    EXPECT_EQ(record.ToSavedJson()["userInfo"]["coin"], 150);   // what the cache saves
}

// Text holding anything but one integer leaves the member as it was; a doubled sign is no number.
TEST_F(ReplyReadersTest, UserInfoKeepsAMemberWhoseTextIsNoInteger) {
    UserGameDataContainer& record = Load(R"({"userInfo": {"coin": 10, "game_level": 3}})");
    // A single sign is accepted, so "+8" becomes 8, while "+-5" leaves coin at its loaded 10.
    network->SetUserInfo(engine::Json::parse(R"({"coin": "+-5", "game_level": "+8"})"));
    EXPECT_EQ(record.userInfo.coin, 10);
    EXPECT_EQ(record.userInfo.game_level, 8);
    // A leading space, a trailing letter, a sign without digits and a fraction. A reader that
    // stopped at the first odd character would turn "5x" into 5 and "1.5" into 1; the whole text
    // has to be an integer.
    for (const char* text : {R"({"coin": " 5"})", R"({"coin": "5x"})", R"({"coin": "+"})", R"({"coin": "1.5"})"}) {
        network->SetUserInfo(engine::Json::parse(text));
        EXPECT_EQ(record.userInfo.coin, 10) << text;
    }
}

TEST_F(ReplyReadersTest, HonorPointsAlsoReachThePlayersLeagueRow) {
    Load(R"({"userInfo": {"hv_uid": "77"}})");
    // Both rows start with 5 points. The reply carries no player id, so the row to change is found
    // by the hv_uid of the loaded record, "77", and row "12" must stay at 5.
    network->leagueMemberList.resize(2);
    network->leagueMemberList[0].hv_uid = "12";
    network->leagueMemberList[1].hv_uid = "77";
    for (UserInfo& row : network->leagueMemberList) row.honor_point = 5;
    EXPECT_TRUE(network->UserInfoHandler(engine::Json::parse(R"({"league_honor_point": "90"})")));
    EXPECT_EQ(network->userInfo()->league_honor_point, 90);
    EXPECT_EQ(network->leagueMemberList[0].honor_point, 5);
    EXPECT_EQ(network->leagueMemberList[1].honor_point, 90);
}

TEST_F(ReplyReadersTest, UserInfoHandlerNeedsARecordAndAnObject) {
    EXPECT_FALSE(network->UserInfoHandler(engine::Json::parse(R"({"coin": "1"})")));   // no game data yet
    network->SetUserInfo(engine::Json::parse(R"({"coin": "1"})"));                      // does nothing
    Load(R"({"userInfo": {"coin": 3}})");
    // A record exists now, so it is the shape of the result that is refused. An empty object
    // counts as a failure too, and the array ["coin", "5"] must not be taken for a member and its
    // value.
    for (const char* result : {"null", "{}", "[]", R"(["coin", "5"])", "5"})
        EXPECT_FALSE(network->UserInfoHandler(engine::Json::parse(result))) << result;
    EXPECT_EQ(network->userInfo()->coin, 3);
}

TEST_F(ReplyReadersTest, OwnedItemsAreReplacedAndTheFiveInLevelItemsKeptPresent) {
    UserGameDataContainer& record = Load(R"({"myItemList": [{"iid": 9, "item_cnt": 1}], "userInfo": {}})");
    // The loaded row with iid 9 is missing from the reply and must disappear, since the reply
    // replaces the list and is not merged into it. Text and plain numbers are mixed, and the
    // unknown member "extra" is ignored.
    ASSERT_TRUE(network->UserItemHandler(engine::Json::parse(
        R"([{"iid": "4", "item_cnt": "3"}, {"iid": "21", "item_cnt": "1", "extra": "x"}, {"iid": 3, "item_cnt": 7}])")));
    // The reply's rows come first, in reply order. Of the in-level ids 2, 3, 4, 5 and 15 it
    // already holds 4 and 3, so 2, 5 and 15 are appended with a count of 0. Item 21 is kept
    // although it is not one of the five.
    EXPECT_EQ(Rows(network->userInfo()->myItemList),
              (std::vector<std::pair<int, int>>{{4, 3}, {21, 1}, {3, 7}, {2, 0}, {5, 0}, {15, 0}}));
    EXPECT_EQ(record.ToSavedJson()["myItemList"][0]["item_cnt"], 3);

    // An empty array is a valid answer: the handler returns true and only the five zero rows
    // remain.
    EXPECT_TRUE(network->UserItemHandler(engine::Json::array()));
    EXPECT_EQ(Rows(network->userInfo()->myItemList),
              (std::vector<std::pair<int, int>>{{2, 0}, {3, 0}, {4, 0}, {5, 0}, {15, 0}}));

    // A lone item object is not a list, so it is refused and the five rows from the previous call
    // stay.
    EXPECT_FALSE(network->UserItemHandler(engine::Json::parse(R"({"iid": "4"})")));
    EXPECT_EQ(network->userInfo()->myItemList.size(), 5u);
}

TEST_F(ReplyReadersTest, ParseMyItemReadsDecimalTextAndLeavesTheRestAtZero) {
    // Each member is read on its own, so a missing or unreadable one gives 0 while the other keeps
    // its value. 99999999999 is above the 32-bit limit of 2147483647 and gives 0, not a clipped
    // number; true does not count as 1.
    const struct {
        const char* item;
        int iid;
        int count;
    } cases[] = {
        {R"({"iid": "15", "item_cnt": "2"})", 15, 2},
        {R"({"iid": 15})", 15, 0},
        {R"({"item_cnt": "-3"})", 0, -3},
        {R"({"iid": "1.5", "item_cnt": "2x"})", 0, 0},
        {R"({"iid": "99999999999", "item_cnt": 1e40})", 0, 0},
        {R"({"iid": true, "item_cnt": null})", 0, 0},
        {R"([1, 2])", 0, 0},
    };
    for (const auto& c : cases) {
        // A row comes back for whatever is passed in, even an array, so a caller sees bad input
        // only as zeros.
        const MyItem_Json row = NetworkManager::ParseMyItem(engine::Json::parse(c.item));
        EXPECT_EQ(row.iid, c.iid) << c.item;
        EXPECT_EQ(row.item_cnt, c.count) << c.item;
    }
}

TEST_F(ReplyReadersTest, TheReplyFrameReportsUnreadableBodies) {
    // Raised by hand so that the check further down can see a failed read lower it again.
    network->isNetWorking = true;
    EXPECT_TRUE(network->ReadReplyItems(R"([{"success": true}])", "user_info", 0));
    // An object of replies is accepted as well as an array, and a body that can be read sends no
    // report.
    EXPECT_TRUE(network->ReadReplyItems(R"({"a": {"success": true}})", "user_info", 0));
    EXPECT_TRUE(calls.empty());

    // The third argument ends up as the last number of the reported state: 1 for this pair, 2 for
    // the next.
    EXPECT_FALSE(network->ReadReplyItems("", "user_info", 1));
    EXPECT_FALSE(network->ReadReplyItems("null", "user_info", 1));
    EXPECT_FALSE(network->ReadReplyItems("<html>", "game_end/quest_process", 2));
    // 17 is valid JSON but holds no replies, so it is refused just like the HTML page.
    EXPECT_FALSE(network->ReadReplyItems("17", "game_end/quest_process", 2));
    EXPECT_EQ(States(), (std::vector<std::string>{"[user_info]_40_JsonError_1", "[user_info]_40_JsonError_1",
                                                  "[game_end/quest_process]_41_JsonListError_2",
                                                  "[game_end/quest_process]_41_JsonListError_2"}));
    EXPECT_EQ(calls[0].value, 0.f);
    EXPECT_FALSE(network->isNetWorking);

    const engine::Json items = engine::Json::parse(R"([{"success": true, "id": 0}, 7])");
    EXPECT_NE(NetworkManager::ReplyItem(items, 0), nullptr);
    // Entry 1 exists but is the number 7, and entry 5 is past the end. Both give null, so one null
    // check covers a missing reply and one of the wrong type.
    EXPECT_EQ(NetworkManager::ReplyItem(items, 1), nullptr);
    EXPECT_EQ(NetworkManager::ReplyItem(items, 5), nullptr);
}

TEST_F(ReplyReadersTest, SmallChecksOfTheFacade) {
    EXPECT_TRUE(NetworkManager::IsResponseNull(""));
    EXPECT_TRUE(NetworkManager::IsResponseNull("[null]"));
    // The match is exact: one trailing space and the text no longer counts as null.
    EXPECT_FALSE(NetworkManager::IsResponseNull("[null] "));
    EXPECT_FALSE(NetworkManager::IsOffLine());
    reachability->SetOnline(false);
    EXPECT_TRUE(NetworkManager::IsOffLine());

    network->ShowLoadingAnimation(true, true);   // the title scene has no wait display
    EXPECT_FALSE(network->isNetWorking);
    // The same call that left the flag down in the title scene raises it once the scene is the
    // lobby.
    GameGlobalData::CURRENT_SCENE = GameGlobalData::LOBBY_SCENE;
    EXPECT_TRUE(NetworkManager::IsLobbyScene());
    network->ShowLoadingAnimation(true, false);
    EXPECT_TRUE(network->isNetWorking);
    network->OnFailed(1);
    EXPECT_FALSE(network->isNetWorking);

    NetworkManager::SendNetworkLog("[x]_1_Success_0", "1.25");
    // The value is sent as text. "fast" is no number, yet the state is still reported, with a
    // value of 0.
    NetworkManager::SendNetworkLog("[x]_1_Success_0", "fast");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_FLOAT_EQ(calls[0].value, 1.25f);
    EXPECT_EQ(calls[1].value, 0.f);
}

TEST(CredentialPolicy, OnlyHttpsOrThisMachineMayCarryCredentials) {
    // The scheme is matched without regard to case, and the host must be this machine exactly. The
    // refused rows put a loopback name where it is not the host: as the start of a longer name,
    // before an @, or in the query. A loopback host does not help ftp.
    const struct {
        const char* url;
        bool protectedUrl;
    } urls[] = {
        {"https://game.example/dorvane/api.php", true},
        {"HTTPS://game.example", true},
        {"http://127.0.0.1:8080/dorvane/api.php", true},
        {"http://localhost/x", true},
        {"http://[::1]:9/x", true},
        {"http://game.example/dorvane/api.php", false},
        {"http://127.0.0.1.game.example/", false},
        {"http://localhost@game.example/", false},
        {"http://game.example/?next=http://127.0.0.1", false},
        {"ftp://127.0.0.1/", false},
        {"", false},
    };
    for (const auto& u : urls) EXPECT_EQ(CredentialPolicy::IsProtectedUrl(u.url), u.protectedUrl) << u.url;

    // What counts is the value, not the presence of the key: the ids "none" and "off" and an empty
    // token carry nothing. Batches are searched too, and a token counts even beside the id "none".
    EXPECT_TRUE(CredentialPolicy::CarriesCredentials(R"({"params": {"hv_uid": "4f1c"}})"));
    EXPECT_TRUE(CredentialPolicy::CarriesCredentials(R"([{"params": {"hv_uid": "none", "access_token": "t"}}])"));
    EXPECT_FALSE(CredentialPolicy::CarriesCredentials(R"({"params": {"hv_uid": "none", "access_token": ""}})"));
    EXPECT_FALSE(CredentialPolicy::CarriesCredentials(R"({"params": {"hv_uid": "off"}})"));
    // Text that cannot be parsed but mentions hv_uid is treated as carrying credentials.
    EXPECT_TRUE(CredentialPolicy::CarriesCredentials(R"(not json but "hv_uid")"));
    EXPECT_TRUE(CredentialPolicy::AllowsSending("http://game.example/", R"({"cmd": "check_version"})"));
}

// Replies as a hostile or broken server could send them: every reader must come back with
// a clear failure (or nothing applied), never a crash.
TEST_F(ReplyReadersTest, MalformedRepliesFailCleanlyInEveryReader) {
    // Never closed, and deep enough to exhaust the stack of a parser that recurses once per
    // bracket without a limit.
    const std::string deep(100000, '[');
    // Closed properly 600 levels down, so nesting depth is the only unusual thing about it.
    const std::string deepObject = [] {
        std::string text;
        for (int i = 0; i < 600; ++i) text += R"({"a":)";
        text += "1";
        text += std::string(600, '}');
        return text;
    }();
    // Covers cut-off bodies, bad escapes and bytes, numbers out of range and members of the wrong
    // type. The entry with a NUL inside passes its length of 7, because a string built from the
    // bare literal would end at the NUL.
    const std::vector<std::string> corpus = {
        "",
        " ",
        "[",
        R"([{"success": tr)",
        R"([{"success": true, "id": 0, "result": {"coin": "15)",
        R"({"a":)",
        "[1,]",
        "[01]",
        "[\"\\u00\"]",
        "[\"\xff\xfe\"]",
        std::string("[\"a\0b\"]", 7),
        "nul",
        "NaN",
        "[Infinity]",
        "[1e400]",
        "[-1e400]",
        "[123456789012345678901234567890]",
        R"([{"success": "true", "id": "zero"}])",
        R"([{"success": true, "id": 1.5}])",
        R"([{"success": true, "id": 99999999999}])",
        R"({"coin": [1], "game_level": {}, "hv_uid": null, "name": true})",
        R"({"coin": "99999999999", "game_level": 1e400, "star_point": "-", "pay_price": "0x10"})",
        R"([{"iid": {}, "item_cnt": []}, "x", null, 3])",
        "[null]",
        "null",
        "true",
        "\"text\"",
        "{}",
        "[]",
        deep,
        deepObject,
        "[" + std::string(50000, '1') + "]",
    };

    // These values are the reference for the end of the test: the corpus offers other coins and
    // levels, and none of them may be stored.
    Load(R"({"userInfo": {"hv_uid": "77", "coin": 5, "game_level": 3}})");
    for (const std::string& text : corpus) {
        // Cut to 60 characters, since some entries are tens of thousands long.
        SCOPED_TRACE(text.substr(0, 60));
        // The reply frame.
        const std::optional<engine::Json> items = network->ReadReplyItems(text, "user_info", 0);

        // The record readers behind typed requests.
        PlainResponse response;
        std::string error;
        const NETWORK_ERROR_CODE code = plain_request{}.FromJson(text, response, error);
        // The three listed codes explain themselves; any other code must come with an error text.
        EXPECT_TRUE(code == NETWORK_ERROR_CODE::SUCCESS || code == NETWORK_ERROR_CODE::RESULT_FAILED ||
                    code == NETWORK_ERROR_CODE::EMPTY_RESPONSE || !error.empty())
            << static_cast<int>(code);
        engine::JsonResult<std::optional<std::vector<MyItem_Json>>> rows = JsonHelper::FromJson<MyItem_Json>(text);
        if (!rows.ok()) {
            EXPECT_FALSE(rows.error().empty());
        }

        // Whatever parsed goes to the user and item handlers.
        if (items) {
            // The return values are ignored because one body is given to handlers that want
            // different shapes, so a refusal is expected. What counts is that they return and
            // leave the record as checked below.
            network->UserInfoHandler(*items);
            network->UserItemHandler(*items);
            for (const engine::Json& element : *items) NetworkManager::ParseMyItem(element);
        }
        // The results are dropped on purpose: for these texts it matters only that the calls come
        // back.
        static_cast<void>(ServerProxy::CommandNameOf(text));
        static_cast<void>(CredentialPolicy::CarriesCredentials(text));
    }
    const UserInfo_Jons& user = *network->userInfo();
    EXPECT_EQ(user.coin, 5);         // "99999999999" and [1] were refused
    EXPECT_EQ(user.game_level, 3);   // 1e400 and {} too
    EXPECT_EQ(user.hv_uid, "77");    // null is no text
}

} // namespace
} // namespace server_tests
