/*
 * Gives the network client replies that are nested too deeply, cut off in the middle, redirected
 * or too large, and checks how the request ends and what reaches the log. A test queues the raw
 * reply first, sends a command second, and pumps frames until a callback has run. The log checks
 * read the captured lines afterwards, so they cover what was written on the way. Three ways of
 * sending are used: the main sender, the typed request and the reactive post.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/HttpRedaction.h"
#include "engine/Settings.h"
#include "ServerTestFixture.h"

namespace server_tests {
namespace {

using testing_support::Reply;

// A text distinctive enough that finding it in a log line can only mean the reply's id was written
// there.
constexpr const char* kSecretId = "5ebf88121986105d";

struct Response : ServerProxy::ResponseBase {
    DORVANE_RECORD(Response, success, id)
};
// A minimal typed request with empty parameters, there to drive ServerProxy::Send and its own
// error handling.
struct Probe : ServerProxy::TypedRequest<Probe, Response> {
    engine::Json params = engine::Json::object();
    Probe() : TypedRequest("check_auth") {}
    DORVANE_RECORD(Probe, cmd, id, params)
};

// Replies a hostile or broken server might send; the client must neither crash,
// stall, follow the envelope elsewhere nor write the player's id to the log.
class HostileServerTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        network->retry = 0;
        // The main sender's receive line is written at debug level. At a higher level it would be
        // missing, and the check that it hides the id would prove nothing.
        engine::Debug::SetLevel(engine::LogLevel::Debug);
    }
    void TearDown() override {
        engine::Debug::SetLevel(engine::LogLevel::Info);
        ServerTest::TearDown();
    }

    // One command through the main sender; true when it ended in success.
    std::optional<bool> Send(const std::string& message) {
        // Empty until a callback runs, which keeps a request that never ends apart from one that
        // failed.
        std::optional<bool> outcome;
        network->SendCommand(
            message, [&outcome](const engine::HttpRequest&, const std::string&, int) { outcome = true; },
            [&outcome](int) { outcome = false; }, "test");
        EXPECT_TRUE(PumpUntil([&] { return outcome.has_value(); }));
        return outcome;
    }
    static bool AnyLineHas(std::string_view text) {
        for (const engine::LogLine& line : engine::Debug::CapturedLinesSnapshot())
            if (line.text.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(HostileServerTest, DeeplyNestedRepliesAreNeitherParsedWithoutLimitNorLogged) {
    // One hundred thousand arrays inside each other: well-formed JSON, but a parser that recurses
    // without a limit could exhaust the stack on it.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    server.QueueRaw(Reply::Json(deep));
    // Success here means that the reply arrived; the main sender does not judge its contents.
    EXPECT_EQ(Send(R"({"cmd":"user_info","id":0,"params":{"hv_uid":"x"}})"), std::optional<bool>(true));
    EXPECT_FALSE(AnyLineHas("[[[[[[[[[["));
    // Past the depth limit the redaction gives a fixed text in place of the whole reply, so no
    // part of it is copied.
    EXPECT_EQ(engine::HttpRedaction::JsonText(deep), engine::HttpRedaction::kTooDeep);

    server.QueueRaw(Reply::Json(deep));
    network->GetServerLangVerserion([](std::string) {}, [] {});
    PumpFrames(30);   // read as unreadable, reported, no crash
}

TEST_F(HostileServerTest, AnUnreadableReplyDoesNotPutTheIdInTheLog) {
    // The text stops right after "exist":, so parsing fails at a point where the id has already
    // been received. That is when an error message quoting the reply could reveal it.
    const std::string broken = std::string(R"([{"success":true,"result":{"hv_uid":")") + kSecretId + R"(","exist":)";
    // The typed request's exception line.
    server.QueueRaw(Reply::Json(broken), 2);
    bool ended = false;
    ServerProxy::Send(1.0, 1, Probe{}, std::function<void(const Response&)>{})
        .Subscribe([](NETWORK_ERROR_CODE) {}, [&ended](const engine::StreamError&) { ended = true; });
    ASSERT_TRUE(PumpUntil([&] { return ended; }));
    EXPECT_TRUE(AnyLineHas("[PL_NET] Request exception"));

    // The reactive post's error line and the main sender's debug receive line.
    server.QueueRaw(Reply::Json(broken), 2);
    bool answered = false;
    NetworkManager::Post(engine::Json{{"cmd", "set_gdpr"}}).Subscribe([&answered](const engine::Json&) {
        answered = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return answered; }));
    server.QueueRaw(Reply::Json(broken));
    Send(R"({"cmd":"user_info","id":0,"params":{}})");

    EXPECT_TRUE(AnyLineHas("[Net] <<< RECV: "));
    // Asked once at the end, so it covers the lines of all three senders.
    EXPECT_FALSE(AnyLineHas(kSecretId));
    // The redaction has to work on text that does not parse: the id becomes *** and the unfinished
    // rest is kept as it was.
    EXPECT_EQ(engine::HttpRedaction::JsonText(broken),
              std::string(R"([{"success":true,"result":{"hv_uid":"***","exist":)"));
}

TEST_F(HostileServerTest, ARedirectIsNotFollowed) {
    testing_support::LoopbackServer elsewhere;
    int reachedElsewhere = 0;
    elsewhere.On("POST", "/steal", [&reachedElsewhere](const testing_support::Received&) {
        ++reachedElsewhere;
        return Reply::Json("[{\"success\":true}]");
    });
    ASSERT_TRUE(elsewhere.Start());
    // A 307 asks the client to repeat the same POST, body included, at the new address. The second
    // server counts such requests; the count must stay 0 and the command must end as failed.
    server.QueueRaw(Reply::Status(307).WithHeader("Location", elsewhere.Url("/steal")));
    EXPECT_EQ(Send(R"({"cmd":"user_info","id":0,"params":{"hv_uid":"abc"}})"), std::optional<bool>(false));
    EXPECT_EQ(reachedElsewhere, 0);
}

TEST_F(HostileServerTest, AReplyAboveTheCapFailsTheAttempt) {
    engine::Settings::Set(NetworkManager::kMaxReplyBytesSetting, "4096");
    // The padding alone is 20000 characters, well above the cap of 4096 bytes set here.
    server.QueueRaw(Reply::Json("[{\"success\":true,\"pad\":\"" + std::string(20000, 'x') + "\"}]"));
    EXPECT_EQ(Send(R"({"cmd":"user_info","id":0,"params":{}})"), std::optional<bool>(false));
    EXPECT_TRUE(AnyLineHas("reply is larger than 4096 bytes; attempt failed"));
    // A reply within the cap goes through.
    EXPECT_EQ(Send(R"({"cmd":"appevent","id":0,"params":{}})"), std::optional<bool>(true));
    EXPECT_EQ(NetworkManager::MaxReplyBytes(), 4096u);
    engine::Settings::Set(NetworkManager::kMaxReplyBytesSetting, "");
    EXPECT_EQ(NetworkManager::MaxReplyBytes(), NetworkManager::kDefaultMaxReplyBytes);
}

}   // namespace
}   // namespace server_tests
