// The inbox and life-send commands against the double: the inbox reader, failures that still
// answer, lives only to friends, and overlapping sends each answering their own caller.
#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/LocalDataManager.h"
#include "engine/GameObject.h"
#include "server/ServerTestFixture.h"

namespace server_tests {
namespace {

using testing_support::GameServerDouble;

// Gives each test an account the server double knows, the same id in local storage, and a player
// record with one friend. The life tests depend on that single friend, because a send is accepted
// or refused by whether its target is in friendsList.
class SocialCommandsTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        network->retry = 0;
        id = server.CreateAccount();
        LocalDataManager::Instance()->SetHVUID(id);
        UserGameDataContainer record;
        record.userInfo.hv_uid = id;
        UserInfo_Jons friendRow;
        friendRow.hv_uid = "friend-7";
        friendRow.fb_uid = "1007";
        // One row is enough for both outcomes: "friend-7" is found and "stranger" is not.
        record.friendsList = {friendRow};
        GameDataManager::Instance()->gameDataContainer = std::move(record);
        owner = engine::GameObject::Create("Caller");
    }

    // Returns a reference into the list the network object holds, so assigning to Inbox() replaces
    // the client's own inbox. The pointer behind it is dereferenced unchecked and must not be
    // null.
    std::vector<MessageInfo_Json>& Inbox() { return *network->messageList(); }

    std::string id;
    engine::GameObject* owner = nullptr;
};

TEST_F(SocialCommandsTest, MessageGetFillsTheInboxAndAnswersOnceAfterReplyOrFailure) {
    server.SetInbox({GameServerDouble::InboxMessage(11, 1, "1001", "Ann"),
                     GameServerDouble::InboxMessage(12, 2, "1002", "Bo")});
    // The pointers are kept for identity comparison only and are never dereferenced, so an entry
    // may be null.
    std::vector<engine::GameObject*> heard;
    const auto listen = [&heard](engine::Ref<engine::GameObject> caller) { heard.push_back(caller.get()); };
    network->GetMessageList(owner, listen);
    ASSERT_TRUE(PumpUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(heard, std::vector<engine::GameObject*>{owner});
    ASSERT_EQ(Inbox().size(), 2u);
    EXPECT_EQ(Inbox()[0].mid, 11);
    EXPECT_EQ(Inbox()[1].fname, "Bo");
    EXPECT_EQ(Inbox()[1].reg_date, "2026-12-01 10:00:00") << "unread fields are kept as sent";

    // A failed fetch still answers, and the list keeps what it had.
    server.FailTransport("message_get");
    network->GetMessageList(owner, listen);
    // The count is cumulative: the first fetch left one entry, so this failed fetch makes it two.
    ASSERT_TRUE(PumpUntil([&] { return heard.size() == 2; }));
    // The extra frames give a second answer to the same request time to appear; without them the
    // size check would only repeat the wait condition.
    PumpFrames(10);
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_EQ(Inbox().size(), 2u);

    // A caller gone before the reply is handed on as none.
    server.FailTransport("message_get", false);
    // The caller is destroyed after the request is issued and before any frame is pumped, so the
    // request outlives it. The failure was switched off first, which ties the null to the missing
    // caller and not to a failed fetch.
    engine::GameObject* gone = engine::GameObject::Create("Gone");
    network->GetMessageList(gone, listen);
    engine::Destroy(gone);
    ASSERT_TRUE(PumpUntil([&] { return heard.size() == 3; }));
    EXPECT_EQ(heard.back(), nullptr);
}

// An item counts only when its id equals its index in the array. Id 1 at index 0 is passed over
// and the inbox stays {5}, while id 1 at index 1, behind an item with no result, is taken and
// gives {3}.
TEST_F(SocialCommandsTest, TheInboxReaderTakesTheFirstResultAtItsOwnPosition) {
    struct Case {
        const char* body;
        bool readable;
        std::vector<int> mids;   // the inbox after the read, from {5}
    };
    // The return value says whether the body was a readable array, not whether the inbox changed:
    // rows two and five return true and still keep {5}. An empty result does empty the inbox,
    // unlike a missing or badly typed one.
    const Case cases[] = {
        {R"([{"success":true,"id":0,"result":[{"mid":1},{"mid":2}]}])", true, {1, 2}},
        {R"([{"success":true,"id":1,"result":[{"mid":1}]}])", true, {5}},
        {R"([{"success":true,"id":0},{"success":true,"id":1,"result":[{"mid":3}]}])", true, {3}},
        {R"([{"success":true,"id":0,"result":[]}])", true, {}},
        {R"([{"success":true,"id":0,"result":[{"mid":"x"}]}])", true, {5}},
        {R"({"success":true,"id":0,"result":[{"mid":1}]})", false, {5}},
        {"not json", false, {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        MessageInfo_Json kept;
        kept.mid = 5;
        // Seeding with mid 5 before each case makes "kept" and "emptied" distinguishable and stops
        // one case leaking into the next.
        Inbox() = {kept};
        EXPECT_EQ(network->ReadMessageList(c.body, "message_get", 0), c.readable);
        std::vector<int> mids;
        for (const MessageInfo_Json& m : Inbox()) mids.push_back(m.mid);
        EXPECT_EQ(mids, c.mids);
    }
}

TEST_F(SocialCommandsTest, OverlappingSendsEachAnswerTheirOwnCaller) {
    std::vector<std::string> heard;
    // Each callback owns a copy of its text but refers to heard, so heard must outlive the
    // pumping.
    const auto note = [&heard](std::string what) { return [&heard, what] { heard.push_back(what); }; };
    network->GetLifeByMessageForNetwork(21, note("receipt 21"), note("receipt 21 failed"));
    network->GetLifeByMessageForNetwork(22, note("receipt 22"), note("receipt 22 failed"));
    network->LifeSendNetwork("friend-7", note("life"), note("life failed"));
    // The dialog's own record, succeeding last, runs nobody's callback.
    network->FaceBookAppRequestServer("{}", 1, 1);
    // The dialog's record has no callback to add to heard, so its arrival is awaited on the server
    // side. Three strings alone could end the wait before it got there.
    ASSERT_TRUE(PumpUntil([&] { return heard.size() == 3 && server.SocialMessages().size() == 1; }));
    PumpFrames(20);
    // Replies may arrive in any order, so the notes are sorted and the expected list is
    // alphabetical.
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (std::vector<std::string>{"life", "receipt 21", "receipt 22"}));
    EXPECT_EQ(server.Receipts().size(), 2u);
    EXPECT_EQ(server.LivesSent(), std::vector<std::string>{"friend-7"});

    // A failure answers only its own caller's failure callback.
    heard.clear();
    // Only the receipt command is made to fail, so the life send beside it must still succeed.
    server.FailTransport("message_receipt");
    network->GetLifeByMessageForNetwork(23, note("receipt 23"), note("receipt 23 failed"));
    network->LifeSendNetwork("friend-7", note("life"), note("life failed"));
    ASSERT_TRUE(PumpUntil([&] { return heard.size() == 2; }));
    PumpFrames(10);
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (std::vector<std::string>{"life", "receipt 23 failed"}));
}

TEST_F(SocialCommandsTest, LivesGoOnlyToFriends) {
    // The last name begins with the real friend's id and adds a quote and brace, so it is refused
    // only if the whole id is compared.
    for (const char* to : {"stranger", "", "friend-7\"}"}) {
        SCOPED_TRACE(to);
        int failed = 0;
        network->LifeSendNetwork(to, [] { FAIL() << "nothing was sent"; }, [&failed] { ++failed; });
        // No frame has been pumped yet, so the failure callback must run inside the call itself.
        EXPECT_EQ(failed, 1);
    }
    PumpFrames(10);
    EXPECT_TRUE(server.LivesSent().empty());

    bool done = false;
    network->LifeSendNetwork("friend-7", [&done] { done = true; });
    ASSERT_TRUE(PumpUntil([&] { return done; }));
    const auto envelopes = server.Envelopes();
    ASSERT_FALSE(envelopes.empty());
    // The last envelope is the latest post, and its front is that post's first command.
    const auto& command = envelopes.back().front();
    EXPECT_EQ(command.cmd, "social_life");
    EXPECT_EQ(command.params.value("to", ""), "friend-7");
    EXPECT_EQ(command.params.value("hv_uid", ""), id);
}

TEST_F(SocialCommandsTest, InboxCommandsTakeTheStoredIdWhenMemoryHasNone) {
    // The id in memory is set to the empty marker and storage holds "off", so the value sent can
    // only have come from storage.
    GameGlobalData::hv_uid = std::string(GameConstant::EMPTY_HV_UID);
    LocalDataManager::Instance()->SetHVUID("off");
    bool done = false;
    network->GetMessageList(owner, [&done](engine::Ref<engine::GameObject>) { done = true; });
    ASSERT_TRUE(PumpUntil([&] { return done; }));
    const auto envelopes = server.Envelopes();
    ASSERT_FALSE(envelopes.empty());
    const auto& command = envelopes.back().front();
    EXPECT_EQ(command.cmd, "message_get");
    EXPECT_EQ(command.params.value("hv_uid", ""), "off");
    EXPECT_TRUE(command.params.contains("device"));
    // The stored id is also copied back into memory, not just put in the request.
    EXPECT_EQ(GameGlobalData::hv_uid, "off");
}

} // namespace
} // namespace server_tests
