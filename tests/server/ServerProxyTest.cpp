/*
 * Sends commands through ServerProxy to a game-server double on loopback and checks how each
 * request ends. A test queues the double's answers, sends, and steps frames until a callback has
 * filled an Outcome. It then compares up to three records of the same request: the callbacks, the
 * reported states in order, and the number of posts the double received. Answers have to be queued
 * before the send, one for each attempt they should affect. Later tests cover a reused sender, the
 * manager's own settings, and requests that fail without reaching any server.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/LocalDataManager.h"
#include "engine/HttpClient.h"
#include "server/ServerProxy.h"
#include "ServerTestFixture.h"

namespace server_tests {
namespace {

using testing_support::Reply;

// Filled by the callbacks through a reference, so it must outlive the request. The optional tells
// "no success yet" from a success with an empty command name, and -1 cannot be mistaken for a
// re-send count of 0.
struct Outcome {
    std::optional<std::string> successCmd;
    int successRetryCount = -1;
    std::string body;
    std::vector<int> failures;
    // Stays 0 until the request ends, which is the condition the tests wait for.
    int callbacks() const { return (successCmd ? 1 : 0) + static_cast<int>(failures.size()); }
};

class MainSenderTest : public ServerTest {
protected:
    void SetUp() override {
        // A returning device: on a first run the session timer posts its count every 5 s of game
        // time, which the slow cases here can reach.
        LocalDataManager::Instance()->SetAppEventFirstLaunchFunnel();
        // The base SetUp creates the network manager and steps the first frames, so the mark above
        // has to be made before it runs.
        ServerTest::SetUp();
    }
    // One timeout value fills both time limits of SendMessage. The outcome is captured by
    // reference, so the caller must keep it alive until a callback has come.
    void Send(const std::shared_ptr<ServerProxy>& sender, const std::string& message, int retry, double timeout,
              Outcome& outcome) {
        sender->SendMessage(
            server.Url(), message, retry, timeout, timeout,
            [&outcome](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
                outcome.successCmd = cmd;
                outcome.successRetryCount = retryCount;
                outcome.body = response.Text();
            },
            [&outcome](int code) { outcome.failures.push_back(code); }, "7777_TEST");
    }

    Outcome SendAndWait(const std::string& message, int retry = 2, double timeout = 2.0) {
        Outcome outcome;
        // The test keeps no handle to this sender once Send returns, so the request has to
        // complete without one.
        Send(ServerProxy::Create(), message, retry, timeout, outcome);
        EXPECT_TRUE(PumpUntil([&] { return outcome.callbacks() > 0; }));
        PumpFrames(3);   // nothing else may follow the one callback
        return outcome;
    }

    static constexpr const char* kUserInfo = R"({"cmd": "user_info", "id": 0, "params": null})";
};

TEST(CommandNameOf, NamesASingleCommandOrJoinsABatch) {
    // Names are joined with a slash. A batch entry without a cmd still takes its place, which
    // gives "/user_info" with an empty first part. A cmd that is not text, or a message that is
    // not JSON, gives an empty name.
    const struct {
        const char* message;
        const char* expected;
    } cases[] = {
        {R"({"cmd": "game_init_v2", "id": 0, "params": {}})", "game_init_v2"},
        {R"([{"cmd": "item_buy", "id": 0}, {"cmd": "user_info", "id": 1}, {"cmd": "user_item", "id": 2}])",
         "item_buy/user_info/user_item"},
        {R"([{"id": 0}, {"cmd": "user_info", "id": 1}])", "/user_info"},
        {R"({"id": 0})", ""},
        {R"({"cmd": 7})", ""},
        {"not json", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ServerProxy::CommandNameOf(c.message), c.expected) << c.message;
}

TEST_F(MainSenderTest, ASuccessIsReportedOnceAndHandsOverTheReply) {
    const std::string id = server.CreateAccount();
    server.EditAccount(id, [](auto& account) { account.coin = 150; });
    const Outcome outcome =
        SendAndWait(R"({"cmd": "user_info", "id": 0, "params": {"hv_uid": ")" + id + R"("}})");

    ASSERT_EQ(outcome.successCmd, "user_info");
    EXPECT_EQ(outcome.successRetryCount, 0);
    EXPECT_TRUE(outcome.failures.empty());
    // The account's coin is the number 150 but travels as text, the form the reply readers have to
    // cope with.
    EXPECT_NE(outcome.body.find(R"("coin":"150")"), std::string::npos) << outcome.body;
    // One report when the request goes out and one when it ends, both with re-send count 0 because
    // the first attempt succeeded.
    ASSERT_EQ(States(), (std::vector<std::string>{"[user_info]_0_ServerCall_0", "[user_info]_1_Success_0"}));
    EXPECT_EQ(calls[0].value, 0.f);
    EXPECT_GT(calls[1].value, 0.f);   // seconds of the engine's real-time clock
    EXPECT_EQ(server.PostCount(), 1u);
}

// Every attempt is reported with the sender's growing re-send count, and the caller hears
// about the failure once, after the last attempt.
TEST_F(MainSenderTest, FailuresAreResentRetryTimesAndEndInOneFailureCode) {
    // Each script queues three bad answers because a retry of 2 means three attempts: the first
    // send and two re-sends. An HTTP error status ends in code -1, a timeout in code 1.
    const struct {
        const char* name;
        std::function<void(testing_support::GameServerDouble&)> script;
        const char* stateFormat;   // {n}: the re-send count
        int code;
    } cases[] = {
        {"status 500", [](auto& s) { s.QueueRaw(Reply::Status(500), 3); }, "[user_info]_22_Error_Code500_", -1},
        {"status 404", [](auto& s) { s.QueueRaw(Reply::Status(404), 3); }, "[user_info]_22_Error_Code404_", -1},
        {"timeout", [](auto& s) { s.QueueDelay(2000ms, 3); }, "[user_info]_30_Timeout_", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The reports are cleared for each case, while the double's post count keeps running and
        // is compared as a difference.
        calls.clear();
        const std::size_t postsBefore = server.PostCount();
        c.script(server);
        // 0.2 s of game clock runs out long before the 2000 ms delay of the timeout case, so every
        // attempt there times out.
        const Outcome outcome = SendAndWait(kUserInfo, 2, 0.2);

        EXPECT_EQ(outcome.failures, std::vector<int>{c.code});
        EXPECT_FALSE(outcome.successCmd);
        std::vector<std::string> expected;
        // n runs from 0 to 2 and adds a call and its failure each time, six states in all.
        for (int n = 0; n < 3; ++n) {
            expected.push_back("[user_info]_0_ServerCall_" + std::to_string(n));
            expected.push_back(c.stateFormat + std::to_string(n));
        }
        EXPECT_EQ(States(), expected);
        EXPECT_EQ(server.PostCount() - postsBefore, 3u);
    }
}

TEST_F(MainSenderTest, A500IsResentAndA304CountsAsSuccess) {
    server.QueueRaw(Reply::Status(500));
    server.QueueRaw(Reply::Status(304));
    const Outcome outcome = SendAndWait(kUserInfo);

    EXPECT_EQ(outcome.successCmd, "user_info");
    // One re-send was needed: the 500 used up attempt 0 and the 304 answered attempt 1.
    EXPECT_EQ(outcome.successRetryCount, 1);
    EXPECT_EQ(States(), (std::vector<std::string>{"[user_info]_0_ServerCall_0", "[user_info]_22_Error_Code500_0",
                                                  "[user_info]_0_ServerCall_1", "[user_info]_1_Success_1"}));
}

TEST_F(MainSenderTest, AnUnsuccessfulResultIsADeliveredReply) {
    server.AnswerUnsuccessful("user_info");
    const Outcome outcome = SendAndWait(kUserInfo);
    EXPECT_EQ(outcome.successCmd, "user_info");
    EXPECT_NE(outcome.body.find(R"("success":false)"), std::string::npos);
    // The sender had two re-sends left and used none: a reply saying success false is handed to
    // the caller, who has to judge it.
    EXPECT_EQ(server.PostCount(), 1u);
}

TEST_F(MainSenderTest, AnalyticsCommandsAreNotReportedButFailTheSameWay) {
    for (const char* cmd : {"appevent", "appevent_server"}) {
        SCOPED_TRACE(cmd);
        const std::size_t postsBefore = server.PostCount();
        // Two answers for a retry of 1, so both attempts fail.
        server.QueueRaw(Reply::Status(500), 2);
        const Outcome outcome =
            SendAndWait(std::string(R"({"cmd": ")") + cmd + R"(", "id": 0, "params": null})", 1, 1.0);
        EXPECT_EQ(outcome.failures, std::vector<int>{-1});
        EXPECT_EQ(server.PostCount() - postsBefore, 2u);
    }
    // Neither the sends nor the failures of these commands are reported, although the caller still
    // receives the failure code.
    EXPECT_TRUE(calls.empty());
}

TEST_F(MainSenderTest, TheSharedSenderCarriesItsCountAndNameOn) {
    const std::shared_ptr<ServerProxy> shared = ServerProxy::Create();
    server.QueueRaw(Reply::Status(500));
    Outcome first;
    // The single queued 500 forces one re-send, which leaves the sender's count at 1 for the next
    // message.
    Send(shared, kUserInfo, 2, 2.0, first);
    ASSERT_TRUE(PumpUntil([&] { return first.callbacks() > 0; }));
    Outcome second;
    Send(shared, R"([{"cmd": "get_mirel_happiness", "id": 0}, {"cmd": "user_info", "id": 1}])", 2, 2.0, second);
    ASSERT_TRUE(PumpUntil([&] { return second.callbacks() > 0; }));

    EXPECT_EQ(shared->retryCount, 1);
    // The second message succeeds at its first attempt and still shows 1, because the count
    // belongs to the sender and does not start again with each message.
    EXPECT_EQ(second.successRetryCount, 1);
    // The first message left four states: call 0, error 0, call 1 and success 1. Index 4 is
    // therefore the second message's first report.
    EXPECT_EQ(States().at(4), "[get_mirel_happiness/user_info]_0_ServerCall_1");
    EXPECT_EQ(shared->cmd, "get_mirel_happiness/user_info");
}

// The manager's settings, as the server options "network_retry" 0 and "timeout" 0.3 set them.
TEST_F(MainSenderTest, TheManagersRetryAndTimeoutTakeEffect) {
    // These are set after SetUp because the manager's start, stepped there, reads the stored
    // timeouts and would overwrite them.
    network->retry = 0;
    network->connectionTimeout = 0.3;
    network->timeout = 0.3;
    // More delays than the one attempt allowed, so an unwanted re-send would time out as well and
    // show up in the states and the post count.
    server.QueueDelay(2000ms, 3);
    std::vector<int> failures;
    network->SendCommand(kUserInfo, {}, [&](int code) { failures.push_back(code); }, "8888_TEST");
    // The wait is shorter than the double's 2000 ms delay, so the failure seen here must come from
    // the manager's timeout and not from a late answer.
    ASSERT_TRUE(PumpUntil([&] { return !failures.empty(); }, 1500ms));

    EXPECT_EQ(failures, std::vector<int>{1});
    EXPECT_EQ(States(), (std::vector<std::string>{"[user_info]_0_ServerCall_0", "[user_info]_30_Timeout_0"}));
    EXPECT_EQ(server.PostCount(), 1u);
}

TEST_F(MainSenderTest, AClosedPortIsAnErrorAndAMissingCallbackIsFine) {
    // Both callbacks are empty, so the sender must check for them before calling.
    ServerProxy::Create()->SendMessage("http://127.0.0.1:1/dorvane/api.php", kUserInfo, 0, 1.0, 1.0, {}, {}, "");
    std::vector<int> failures;
    ServerProxy::Create()->SendMessage("http://127.0.0.1:1/dorvane/api.php", kUserInfo, 0, 1.0, 1.0, {},
                                       [&](int code) { failures.push_back(code); }, "");
    ASSERT_TRUE(PumpUntil([&] { return !failures.empty(); }));
    EXPECT_EQ(failures, std::vector<int>{-1});
    // Both senders fail with the same state, so it does not matter which one reported last. A
    // refused connection is state 21, unlike the 22 of an HTTP error status, yet the caller gets
    // -1 for both.
    EXPECT_EQ(States().back(), "[user_info]_21_Error_HTTPRequestStates.Error_0");
}

// With no game-server address set the game plays offline: a command fails as a lost
// connection would, once and after the call, and no request is made.
TEST_F(MainSenderTest, NoServerAddressFailsLikeALostConnectionWithoutARequest) {
    std::vector<int> failures;
    ServerProxy::Create()->SendMessage("", kUserInfo, 2, 1.0, 1.0, {}, [&](int code) { failures.push_back(code); },
                                       "");
    EXPECT_TRUE(failures.empty());   // never inside the call
    ASSERT_TRUE(PumpUntil([&] { return !failures.empty(); }));
    // Extra frames give a second failure time to appear; the retry of 2 must not lead to one here.
    PumpFrames(3);
    EXPECT_EQ(failures, std::vector<int>{-1});
    EXPECT_EQ(h.engine().http().Pending(), 0u);
    // This line would show that the empty address had been handed to the HTTP client after all.
    EXPECT_FALSE(engine::Debug::HasLine("[HTTP] POST  failed: Error (URL using bad/illegal format or missing URL)"));
}

// The player's id is the account's only credential: it never reaches the log, and it
// never leaves in clear text for anything but this machine.
TEST_F(MainSenderTest, ThePlayersIdStaysOutOfTheLogAndOffPlainHttp) {
    const std::string id = server.CreateAccount();
    // Stored first, because the id has to be in the local data for the next step to put it into
    // params.
    LocalDataManager::Instance()->SetHVUID(id);
    engine::Json params = engine::Json::object();
    NetworkManager::AddDeviceAndVersionAndHVUID(params);
    engine::Json command = {{"cmd", "user_info"}, {"id", 0}, {"params", params}};
    const std::string message = engine::DumpJson(command);
    // Lowered so that the most detailed log lines are captured too; otherwise the search at the
    // end would prove less.
    engine::Debug::SetLevel(engine::LogLevel::Debug);

    const Outcome delivered = SendAndWait(message);
    ASSERT_TRUE(delivered.successCmd);
    // Shows that the id really passed through both the request and the reply, so its absence from
    // the log means something.
    EXPECT_NE(delivered.body.find(id), std::string::npos);   // the reply carried it

    std::vector<int> failures;
    // Plain HTTP to another host while the message carries an id. The refusal reaches the caller
    // as a single -1 in a later frame, without using the two re-sends.
    ServerProxy::Create()->SendMessage("http://game.example/dorvane/api.php", message, 2, 1.0, 1.0, {},
                                       [&](int code) { failures.push_back(code); }, "");
    EXPECT_TRUE(failures.empty());   // never inside the call
    ASSERT_TRUE(PumpUntil([&] { return !failures.empty(); }));
    EXPECT_EQ(failures, std::vector<int>{-1});
    EXPECT_TRUE(engine::Debug::HasLine("[Net] Refused to send the player's id or access token over plain HTTP"));
    EXPECT_EQ(h.engine().http().Pending(), 0u);
    // The one post is the delivered message; the refused one added none.
    EXPECT_EQ(server.PostCount(), 1u);

    for (const engine::LogLine& line : engine::Debug::CapturedLinesSnapshot())
        EXPECT_EQ(line.text.find(id), std::string::npos) << line.text;
    // The log level is shared by the whole process, so it is put back for the tests that follow.
    engine::Debug::SetLevel(engine::LogLevel::Info);
}

} // namespace
} // namespace server_tests
