/*
 * Sends an authentication command through the typed request stream and checks what a subscriber
 * sees: one result code, followed by completion or an error. SendAndWait connects the response
 * handler and the three stream callbacks to one shared TypedRun, pumps frames until the stream has
 * ended, and returns a copy for the test to inspect. Replies, delays and the offline state have to
 * be set up before the send, since they decide how that request ends. The disposal test subscribes
 * by itself because its stream must never reach an end.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Observable.h"
#include "server/ServerProxy.h"
#include "ServerTestFixture.h"

namespace server_tests {
namespace {

using testing_support::Reply;

// A typed request as the session start declares them: the authentication.
struct AuthResponse : ServerProxy::ResponseBase {
    struct Result {
        std::string exist;
        std::string hv_uid;
        DORVANE_RECORD(Result, exist, hv_uid)
    };
    Result result;
    // The inherited success and id are listed beside result, so the record covers the base fields
    // too.
    DORVANE_RECORD(AuthResponse, success, id, result)
};

// The type passes itself to its base as a template argument, so the base can work with the fields
// of the concrete request. The order given to DORVANE_RECORD is the order of the keys in the JSON
// text.
struct check_auth : ServerProxy::TypedRequest<check_auth, AuthResponse> {
    struct Params {
        std::string hv_uid;
        // Goes out even when the sender never sets it; the success test finds "en" in the posted
        // envelope.
        std::string locale = "en";
        DORVANE_RECORD(Params, hv_uid, locale)
    };
    Params params;
    check_auth() : TypedRequest("check_auth") {}
    DORVANE_RECORD(check_auth, cmd, id, params)
};

struct TypedRun {
    std::vector<NETWORK_ERROR_CODE> codes;
    std::string error;
    bool completed = false;
    int handled = 0;
    // A failure is recognised by its message text alone, so the waiting loop depends on stream
    // errors having a non-empty message.
    bool ended() const { return completed || !error.empty(); }
};

class TypedRequestTest : public ServerTest {
protected:
    TypedRun SendAndWait(std::function<void(const AuthResponse&)> extra = {}, int attempts = 2, double timeout = 2.0) {
        // Shared ownership keeps the record alive for the callbacks, because the subscription is a
        // member and outlives this call.
        auto run = std::make_shared<TypedRun>();
        subscription = ServerProxy::Send(timeout, attempts, check_auth{},
                                         std::function<void(const AuthResponse&)>([run, extra](const AuthResponse& r) {
                                             // Counted before extra runs, so a handler that throws
                                             // is still counted.
                                             ++run->handled;
                                             // The default argument is an empty function, and
                                             // calling that would throw std::bad_function_call.
                                             if (extra) extra(r);
                                         }))
                           .Subscribe([run](NETWORK_ERROR_CODE code) { run->codes.push_back(code); },
                                      [run](const engine::StreamError& e) { run->error = engine::ErrorMessage(e); },
                                      [run] { run->completed = true; });
        EXPECT_TRUE(PumpUntil([&] { return run->ended(); }));
        // Two frames past the end let a surplus code or handler call show up in the returned copy.
        PumpFrames(2);
        return *run;
    }

    engine::Subscription subscription;
};

TEST_F(TypedRequestTest, TheRequestIsTheEnvelopeWithItsRecordFieldsInOrder) {
    check_auth request;
    request.params.hv_uid = "abc";
    // The whole text is compared, so key order, the default id of 0 and the default locale are all
    // fixed here.
    EXPECT_EQ(request.ToJson(), R"({"cmd":"check_auth","id":0,"params":{"hv_uid":"abc","locale":"en"}})");
}

TEST_F(TypedRequestTest, ASuccessCallsTheHandlerOnceThenCompletes) {
    std::string received;
    const TypedRun run = SendAndWait([&](const AuthResponse& r) { received = r.result.hv_uid; });
    EXPECT_EQ(run.codes, std::vector<NETWORK_ERROR_CODE>{NETWORK_ERROR_CODE::SUCCESS});
    EXPECT_TRUE(run.completed);
    EXPECT_TRUE(run.error.empty());
    EXPECT_EQ(run.handled, 1);
    EXPECT_EQ(received.size(), 32u);   // a fresh 128-bit account id
    EXPECT_TRUE(server.AccountOf(received));
    // A single post shows that success triggers no second attempt, and makes the indexing below
    // valid.
    ASSERT_EQ(server.Envelopes().size(), 1u);
    EXPECT_EQ(server.Envelopes()[0][0].params["locale"], "en");
}

// Every failure yields one code, fails the stream and never calls the handler.
TEST_F(TypedRequestTest, EachFailureYieldsItsCode) {
    // Unusable bodies are final after one post, while HTTP failures use up both attempts and
    // report the last one: 500 then 503 gives "HTTP 503" and two posts. The text null is valid
    // JSON and counts as an empty response, but a zero-length body is not JSON and counts as a
    // parsing failure.
    const struct {
        const char* name;
        std::vector<Reply> replies;
        NETWORK_ERROR_CODE code;
        const char* error;   // empty: any message
        std::size_t posts;
    } cases[] = {
        {"first result unsuccessful", {Reply::Json(R"([{"success": false, "id": 0}])")},
         NETWORK_ERROR_CODE::RESULT_FAILED, "RESULT_FAILED", 1},
        {"later results do not count",
         {Reply::Json(R"([{"success": false, "id": 0}, {"success": true, "id": 1}])")},
         NETWORK_ERROR_CODE::RESULT_FAILED, "RESULT_FAILED", 1},
        {"not JSON", {Reply::Text("<html>maintenance</html>")}, NETWORK_ERROR_CODE::JSON_PARSING_FAILED, "", 1},
        {"an object, not an array", {Reply::Json(R"({"success": true})")},
         NETWORK_ERROR_CODE::JSON_PARSING_FAILED, "", 1},
        {"an empty array", {Reply::Json("[]")}, NETWORK_ERROR_CODE::JSON_PARSING_FAILED, "", 1},
        {"a result of the wrong shape", {Reply::Json(R"([{"success": "yes"}])")},
         NETWORK_ERROR_CODE::JSON_PARSING_FAILED, "", 1},
        {"null", {Reply::Json("null")}, NETWORK_ERROR_CODE::EMPTY_RESPONSE, "EMPTY_RESPONSE", 1},
        {"an empty body", {Reply::Text("")}, NETWORK_ERROR_CODE::JSON_PARSING_FAILED, "", 1},
        {"HTTP failure on both attempts", {Reply::Status(500), Reply::Status(503)}, NETWORK_ERROR_CODE::ERROR,
         "HTTP 503", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The server double is shared by all the cases, so each one is measured by the difference
        // in its post count.
        const std::size_t postsBefore = server.PostCount();
        for (const Reply& reply : c.replies) server.QueueRaw(reply);
        const TypedRun run = SendAndWait();
        EXPECT_EQ(run.codes, std::vector<NETWORK_ERROR_CODE>{c.code});
        EXPECT_FALSE(run.completed);
        EXPECT_EQ(run.handled, 0);
        ASSERT_FALSE(run.error.empty());
        // Tests the first character, which is the terminator for "", so those rows accept any
        // message.
        if (*c.error) {
            EXPECT_NE(run.error.find(c.error), std::string::npos) << run.error;
        }
        EXPECT_EQ(server.PostCount() - postsBefore, c.posts);
    }
}

TEST_F(TypedRequestTest, AHandlerErrorIsAParsingFailureAndLogged) {
    // The reply itself is good; the exception comes from the handler, and its text reaches the
    // subscriber unchanged.
    const TypedRun run = SendAndWait([](const AuthResponse&) { throw std::runtime_error("bad record"); });
    EXPECT_EQ(run.codes, std::vector<NETWORK_ERROR_CODE>{NETWORK_ERROR_CODE::JSON_PARSING_FAILED});
    EXPECT_EQ(run.error, "bad record");
    EXPECT_FALSE(run.completed);
    EXPECT_TRUE(engine::Debug::HasLine("[PL_NET] Request exception : bad record"));
}

TEST_F(TypedRequestTest, ATimeoutIsAnErrorAfterTheGivenAttempts) {
    // Both attempts are held for 2000 ms against a timeout of 0.2 s. With only one delayed, the
    // second attempt could succeed.
    server.QueueDelay(2000ms, 2);
    const TypedRun run = SendAndWait({}, 2, 0.2);
    EXPECT_EQ(run.codes, std::vector<NETWORK_ERROR_CODE>{NETWORK_ERROR_CODE::ERROR});
    EXPECT_NE(run.error.find("Timeout"), std::string::npos) << run.error;
    EXPECT_EQ(server.PostCount(), 2u);
}

TEST_F(TypedRequestTest, OfflineYieldsNotReachableWithoutTraffic) {
    // Being offline is noticed before anything is posted, hence zero posts and nothing pending
    // below.
    reachability->SetOnline(false);
    const TypedRun run = SendAndWait();
    EXPECT_EQ(run.codes, std::vector<NETWORK_ERROR_CODE>{NETWORK_ERROR_CODE::NETWORK_NOT_REACHABLE});
    EXPECT_EQ(run.error, "the network is not reachable");
    EXPECT_EQ(server.PostCount(), 0u);
    EXPECT_EQ(h.engine().http().Pending(), 0u);
}

TEST_F(TypedRequestTest, DisposingCancelsTheRequestAndNothingIsHeard) {
    // The delay keeps the reply from arriving before Dispose is called.
    server.QueueDelay(500ms);
    auto run = std::make_shared<TypedRun>();
    ServerProxy::Send(2.0, 2, check_auth{}, std::function<void(const AuthResponse&)>([run](const AuthResponse&) {
                          ++run->handled;
                      }))
        .Subscribe([run](NETWORK_ERROR_CODE code) { run->codes.push_back(code); },
                   [run](const engine::StreamError& e) { run->error = engine::ErrorMessage(e); },
                   [run] { run->completed = true; })
        .Dispose();
    // Frames keep running after the disposal, so a callback that was still connected would have a
    // chance to fire.
    PumpFrames(40);
    EXPECT_TRUE(run->codes.empty());
    EXPECT_FALSE(run->ended());
    EXPECT_EQ(h.engine().http().Pending(), 0u);
}

} // namespace
} // namespace server_tests
