/*
 * Checks the posts that hand their reply back as an observable, together with the helpers that
 * read and fill command JSON. A test subscribes through Listen, which records what the stream
 * delivers in a Heard, then pumps frames with WaitFor until the stream ends, and compares the
 * record with the server double's post count. Server replies have to be queued before subscribing,
 * and subscriptions stay in the fixture so that a test can dispose of them. The last tests call
 * the JSON helpers directly, without any post.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Observable.h"
#include "core/LocalDataManager.h"
#include "server/JSONObjectExtend.h"
#include "server/ObservableJsonObject.h"
#include "ServerTestFixture.h"

namespace server_tests {
namespace {

using testing_support::Reply;

struct Heard {
    std::vector<engine::Json> replies;
    std::vector<std::string> errors;
    bool completed = false;
};

class ReactivePostTest : public ServerTest {
protected:
    static engine::Json Command(const char* cmd) { return {{"cmd", cmd}, {"id", 0}, {"params", nullptr}}; }

    // The callbacks share ownership of the record, so it stays valid for an event that arrives
    // after the test has let go of its own pointer. The newest subscription is at the back of the
    // list, which the unsubscribing test relies on.
    std::shared_ptr<Heard> Listen(const engine::Observable<engine::Json>& replies) {
        auto heard = std::make_shared<Heard>();
        subscriptions.push_back(replies.Subscribe(
            [heard](const engine::Json& reply) { heard->replies.push_back(reply); },
            [heard](const engine::StreamError& e) { heard->errors.push_back(engine::ErrorMessage(e)); },
            [heard] { heard->completed = true; }));
        return heard;
    }

    // Either ending counts, since a stream that fails does not complete. The two extra frames give
    // a second subscriber, or an unwanted second reply, time to show up in the records.
    void WaitFor(const Heard& heard) {
        EXPECT_TRUE(PumpUntil([&] { return heard.completed || !heard.errors.empty(); }));
        PumpFrames(2);
    }

    // Compared as a whole tree: one item with no id or message, whatever command was posted.
    static engine::Json FailedReply() { return engine::Json::parse(R"([{"success": false}])"); }

    std::vector<engine::Subscription> subscriptions;
};

TEST_F(ReactivePostTest, AReplyArrivesAsATreeSharedByEverySubscriber) {
    // Both subscriptions use the same observable, so one post must serve them; the id 0 in the
    // reply is the one Command sent.
    const engine::Observable<engine::Json> post = NetworkManager::Post(Command("appevent"));
    const auto first = Listen(post);
    const auto second = Listen(post);
    WaitFor(*first);

    ASSERT_EQ(first->replies.size(), 1u);
    EXPECT_EQ(first->replies[0], engine::Json::parse(R"([{"success": true, "id": 0}])"));
    EXPECT_EQ(second->replies, first->replies);
    EXPECT_TRUE(second->completed);
    EXPECT_EQ(server.PostCount(), 1u);
    EXPECT_EQ(server.CommandNames(), std::vector<std::string>{"appevent"});
    EXPECT_TRUE(calls.empty());   // reactive posts report no SERVER_CALL
}

// Callers need no error path: whatever goes wrong, they get one reply of one failed result.
TEST_F(ReactivePostTest, EveryFailureBecomesOneUnsuccessfulReply) {
    // The length of the reply list is also the expected number of posts: a 500 or a timeout uses
    // up both attempts, while a body that does not parse ends the post after one.
    const struct {
        const char* name;
        std::vector<Reply> replies;
        const char* logged;
    } cases[] = {
        {"status 500 twice", {Reply::Status(500), Reply::Status(500)}, "[Net] Post HTTP error: HTTP 500"},
        {"not JSON", {Reply::Text("<html>")}, "[Net] Post error: the reply is not JSON"},
        {"truncated JSON", {Reply::Json(R"([{"success": tr)")}, "[Net] Post error"},
        // Last: the server is still sitting on the abandoned replies.
        {"timeout twice", {Reply::Json("[]").After(2000ms), Reply::Json("[]").After(2000ms)}, "[Net] Post timeout: timed out after 1 s"},
    };
    // The wait runs on the game clock, a frame per pump: 1 s is 60 frames.
    network->connectionTimeout = 0.5;
    // The two limits add up, 0.5 + 0.5, to the 1 s named in the log line; the replies held for
    // 2000 ms outlast it.
    network->timeout = 0.5;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Otherwise a line logged by an earlier case could satisfy this one's check.
        engine::Debug::ClearCapturedLines();
        for (const Reply& reply : c.replies) server.QueueRaw(reply);
        const std::size_t postsBefore = server.PostCount();
        const auto heard = Listen(ObservableJsonObject::WhereFailed(NetworkManager::Post(Command("set_gdpr"))));
        WaitFor(*heard);
        EXPECT_EQ(heard->replies, std::vector<engine::Json>{FailedReply()});
        EXPECT_TRUE(heard->errors.empty());
        EXPECT_TRUE(engine::Debug::HasLine(c.logged));
        EXPECT_EQ(server.PostCount() - postsBefore, c.replies.size());
    }
}

// Playing offline (no game-server address): the one failed reply, and no request at all.
TEST_F(ReactivePostTest, NoServerAddressIsAFailedReplyWithoutARequest) {
    network->serverURL.clear();
    const auto heard = Listen(ObservableJsonObject::WhereFailed(NetworkManager::Post(Command("set_gdpr"))));
    WaitFor(*heard);
    EXPECT_EQ(heard->replies, std::vector<engine::Json>{FailedReply()});
    EXPECT_TRUE(engine::Debug::HasLine("[Net] Post error: no game-server address is set"));
    EXPECT_EQ(server.PostCount(), 0u);
    EXPECT_EQ(h.engine().http().Pending(), 0u);
}

TEST_F(ReactivePostTest, AttemptsFollowRetryAndRetryZeroStillMakesOne) {
    for (const int retry : {0, 1, 2, 3}) {
        SCOPED_TRACE(retry);
        network->retry = retry;
        // Five is more than any round uses, and the leftovers are 500s too, so they do not disturb
        // the next round.
        server.QueueRaw(Reply::Status(500), 5);
        const std::size_t postsBefore = server.PostCount();
        const auto heard = Listen(NetworkManager::Post(Command("set_gdpr")));
        WaitFor(*heard);
        EXPECT_EQ(heard->replies, std::vector<engine::Json>{FailedReply()});
        // The setting counts attempts in total, not repeats after the first: 0 and 1 both give one
        // post, 3 gives three.
        EXPECT_EQ(server.PostCount() - postsBefore, static_cast<std::size_t>(std::max(1, retry)));
        PumpFrames(10);
    }
}

TEST_F(ReactivePostTest, ASuccessIsNeverResent) {
    // Only the first attempt fails; the second gets the double's ordinary answer, hence two posts
    // in all.
    server.QueueRaw(Reply::Status(500));
    const auto heard = Listen(ObservableJsonObject::WhereSuccess(NetworkManager::Post(Command("appevent"))));
    WaitFor(*heard);
    ASSERT_EQ(heard->replies.size(), 1u);
    EXPECT_TRUE(JSONObjectExtend::HasSuccess(heard->replies[0]));
    PumpFrames(20);
    EXPECT_EQ(server.PostCount(), 2u);
}

TEST_F(ReactivePostTest, RequestFailsOnlyForTheJsonValueNull) {
    // The text "null" is valid JSON, so it is not turned into a failed reply as broken text would
    // be; Request reports it as a stream error instead.
    server.QueueRaw(Reply::Json("null"));
    const auto nullReply = Listen(NetworkManager::Request(Command("get_push_setting")));
    WaitFor(*nullReply);
    EXPECT_EQ(nullReply->errors, std::vector<std::string>{"Json is NULL"});
    EXPECT_TRUE(nullReply->replies.empty());

    // With both attempts used up, Request passes the failed reply on as a normal value and
    // completes, so its callers must look at the success flag as well.
    server.QueueRaw(Reply::Status(500), 2);
    const auto failed = Listen(NetworkManager::Request(Command("get_push_setting")));
    WaitFor(*failed);
    EXPECT_EQ(failed->replies, std::vector<engine::Json>{FailedReply()});
    EXPECT_TRUE(failed->completed);
}

TEST_F(ReactivePostTest, UnsubscribingCancelsTheRequest) {
    server.QueueRaw(Reply::Json("[]").After(500ms));
    const auto heard = Listen(NetworkManager::Request(Command("get_push_setting")));
    // Lets the request get under way, so that the disposal hits one in flight.
    PumpFrames(3);
    subscriptions.back().Dispose();
    PumpFrames(40);
    EXPECT_TRUE(heard->replies.empty());
    EXPECT_EQ(h.engine().http().Pending(), 0u);
}

// Success is the default here: an empty list, a missing flag or items that are not objects all
// pass, and one boolean false anywhere in the list fails the whole reply.
TEST(JSONObjectExtend, HasSuccessLooksForAFailedItem) {
    const struct {
        const char* reply;
        bool success;
    } cases[] = {
        {R"([{"success": true}, {"result": 1}])", true},
        {R"([{"success": true}, {"success": false}])", false},
        {"[]", true},
        {R"([{"success": "false"}])", true},   // only the boolean false counts
        {R"({"success": false})", false},
        {R"([1, null, "x"])", true},
    };
    for (const auto& c : cases) EXPECT_EQ(JSONObjectExtend::HasSuccess(engine::Json::parse(c.reply)), c.success) << c.reply;
}

// The stricter counterpart of HasSuccess: a missing flag, which passes there, counts as failure
// here, as does a list wrapped around a successful item.
TEST(JSONObjectExtend, IsSucceededWantsTheBooleanTrueOnAnObject) {
    const struct {
        const char* item;
        bool success;
    } cases[] = {
        {R"({"success": true})", true},   {R"({"success": false})", false}, {R"({"success": "true"})", false},
        {R"({"success": 1})", false},     {R"({"result": 1})", false},      {"true", false},
        {"[{\"success\": true}]", false},
    };
    for (const auto& c : cases) {
        const engine::Json item = engine::Json::parse(c.item);
        EXPECT_EQ(JSONObjectExtend::IsSucceeded(&item), c.success) << c.item;
    }
    EXPECT_FALSE(JSONObjectExtend::IsSucceeded(nullptr));
}

TEST_F(ReactivePostTest, TheCommonParametersGoInOnlyForARealAccount) {
    engine::Json params = engine::Json::object();
    JSONObjectExtend::SetHVUID(&params);
    EXPECT_TRUE(params.empty());   // "none": no account yet
    // Nothing to compare: the call only has to return when given no object.
    JSONObjectExtend::SetHVUID(nullptr);

    LocalDataManager::Instance()->SetHVUID("4f1c");
    JSONObjectExtend::SetHVUID(&params);
    // Adds to the object already filled above. The comparison is on the dumped text, so the order
    // of the keys matters as well as their values.
    JSONObjectExtend::SetCMD(&params, "set_gdpr", 3);
    // "version" is the build's own number.
    EXPECT_EQ(engine::DumpJson(params), R"({"hv_uid":"4f1c","device":"android","version":)" +
                                            std::to_string(engine::Application::versionCode()) +
                                            R"(,"cmd":"set_gdpr","id":3})");
    // The text above is built from the same number, so it would match even if that were 0.
    EXPECT_NE(engine::Application::versionCode(), 0);

    // "off" is the second id, besides "none", that stands for no account and leaves the object
    // empty.
    LocalDataManager::Instance()->SetHVUID("off");
    engine::Json offParams = engine::Json::object();
    JSONObjectExtend::SetHVUID(&offParams);
    EXPECT_TRUE(offParams.empty());
}

} // namespace
} // namespace server_tests
