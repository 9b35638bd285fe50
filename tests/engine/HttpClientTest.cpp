/*
 * Runs the HTTP client against a server on the loopback address, with real sockets and real time.
 * Sending only queues a request; the work and the callbacks happen inside Poll, so the fixture's
 * helpers poll in a loop until a condition holds or a time limit passes. The tests then check the
 * request's final state, its response and how often its callback ran. Raw sockets provide what the
 * server cannot: a port that refuses connections and a host that does not answer. Requests can run
 * side by side, so tests that send several at once do not rely on their order of arrival.
 */
#include "engine/HttpClient.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/Debug.h"
#include "support/LoopbackServer.h"

namespace {

using namespace std::chrono_literals;
using engine::HttpFormField;
using engine::HttpOptions;
using engine::HttpRequest;
using engine::HttpRequestPtr;
using engine::HttpState;
using testing_support::Received;
using testing_support::Reply;
using Clock = std::chrono::steady_clock;

// The port in the zeroed address is 0, which lets the kernel pick a free one; getsockname reads
// the choice back for the caller. On failure the result is -1, port is left as it was, and a
// socket that was already opened is closed. On success the caller owns the descriptor.
int ListeningSocket(int backlog, int& port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(fd, backlog) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        if (fd >= 0) close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

// Non-blocking connect to 127.0.0.1:port; true when it completes within the wait.
bool Connects(int port, int& fd, std::chrono::milliseconds wait) {
    // Handed out before the outcome is known, so the caller has to close the descriptor even when
    // the result is false.
    fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) return true;
    // A connect in progress makes the socket writable once it is over. A poll result of 0 means
    // that the wait ran out first.
    pollfd entry{fd, POLLOUT, 0};
    int error = 0;
    socklen_t size = sizeof(error);
    // Writable does not yet mean connected, because a refused connection wakes poll too. SO_ERROR
    // tells the two apart, with 0 for success.
    return poll(&entry, 1, static_cast<int>(wait.count())) == 1 &&
           getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

// A loopback listener that never answers new connections: with a backlog of zero and
// one connection already parked in its accept queue, Linux drops further SYNs, so a
// connect hangs exactly like one to an unreachable host, without leaving the machine.
class Blackhole {
public:
    Blackhole() {
        listener_ = ListeningSocket(0, port_);
        // The first connection takes the place in the accept queue and stays open to hold it. If
        // it cannot be made, holds_ remains false.
        if (listener_ < 0 || !Connects(port_, filler_, 1000ms)) return;
        int probe = -1;
        // A second connection must now hang. If it gets through, this system does not drop the
        // excess, and Holds lets the test skip itself.
        holds_ = !Connects(port_, probe, 100ms);
        close(probe);
    }
    ~Blackhole() {
        if (filler_ >= 0) close(filler_);
        if (listener_ >= 0) close(listener_);
    }
    // A copy would close the same descriptors a second time.
    Blackhole(const Blackhole&) = delete;
    Blackhole& operator=(const Blackhole&) = delete;

    bool Holds() const { return holds_; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    int listener_ = -1;
    int filler_ = -1;
    int port_ = 0;
    bool holds_ = false;
};

// Takes a free port from the kernel and gives it up again, so nothing listens there and a connect
// is refused at once instead of timing out.
std::string ClosedPortUrl() {
    int port = 0;
    const int fd = ListeningSocket(1, port);
    close(fd);
    return "http://127.0.0.1:" + std::to_string(port) + "/";
}

class HttpClientTest : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so no test goes on without its
    // server.
    void SetUp() override { ASSERT_TRUE(server.Start()); }

    // Real sockets: poll the way the engine does, with a short breather between frames.
    template <class Done>
    bool PollUntil(Done done, std::chrono::milliseconds limit = 5000ms) {
        // The condition is tested before each Poll, so one that already holds polls nothing.
        // Running out of time returns false, which callers wrap in ASSERT_TRUE. The steady clock
        // keeps the limit right when the system time changes.
        const auto deadline = Clock::now() + limit;
        while (!done()) {
            if (Clock::now() > deadline) return false;
            http.Poll();
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }

    bool PollUntilDone(const HttpRequestPtr& request, std::chrono::milliseconds limit = 5000ms) {
        return PollUntil([&] { return request->IsDone(); }, limit);
    }

    // Keeps polling for a while, for checks that something does not happen.
    void PollFor(std::chrono::milliseconds span) {
        // The condition never holds, so the full span is used up and the false result means
        // nothing.
        PollUntil([] { return false; }, span);
    }

    testing_support::LoopbackServer server;  // outlives the client
    // Members are destroyed in reverse order of declaration, so the client goes first and drops
    // its open requests while the server is still there.
    engine::HttpClient http;
};

TEST_F(HttpClientTest, GetDeliversTextBytesAndHeadersInsidePoll) {
    // The length is given because the data holds zero bytes: five escaped bytes and "png" make 8.
    const std::string binary("\x00\x01\xff\xfe\x00png", 8);
    server.On("GET", "/text", Reply::Text("hello").WithHeader("X-Reply", "yes"));
    server.On("GET", "/bytes", Reply::Bytes(binary, "image/png"));

    int calls = 0;
    const auto text = http.Get(server.Url("/text?page=2"), {}, [&](HttpRequest& r) {
        ++calls;
        EXPECT_EQ(r.State(), HttpState::Finished);
    });
    const auto bytes = http.Get(server.Url("/bytes"));
    // No Poll has run yet, so both requests are still waiting, and Pending counts them already.
    EXPECT_EQ(text->State(), HttpState::Queued);
    EXPECT_EQ(http.Pending(), 2u);
    EXPECT_EQ(calls, 0) << "Send never calls back";

    ASSERT_TRUE(PollUntil([&] { return text->IsDone() && bytes->IsDone(); }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(http.Pending(), 0u);
    EXPECT_TRUE(text->Succeeded());
    EXPECT_EQ(text->Status(), 200);
    EXPECT_EQ(text->Text(), "hello");
    // Sent as X-Reply and found as x-reply, since header names do not depend on case.
    EXPECT_EQ(text->ResponseHeader("x-reply"), "yes");
    EXPECT_EQ(bytes->State(), HttpState::Finished);
    EXPECT_EQ(std::string(bytes->Bytes().begin(), bytes->Bytes().end()), binary);
    EXPECT_EQ(bytes->ResponseHeader("Content-Type"), "image/png");
    const auto received = server.Requests();
    ASSERT_EQ(received.size(), 2u);
    // Both requests were in flight together, so either may have arrived first.
    const Received& textSeen = received[0].path == "/text" ? received[0] : received[1];
    EXPECT_EQ(textSeen.path, "/text");
    EXPECT_EQ(textSeen.Query("page"), "2");
}

TEST_F(HttpClientTest, BodyRequestsSendMethodBodyAndHeaders) {
    server.On("POST", "/json", Reply::Json(R"({"ok":true})"));
    server.On("PUT", "/json", Reply::Json(R"({"ok":true})"));
    const std::string body = R"({"cmd":"save","data":[1,2,3]})";
    HttpOptions options;
    options.headers = {{"X-Game", "dorvane"}};

    const auto post = http.PostBody(server.Url("/json"), body, options);
    // The options are changed after the POST was sent. The POST must keep the default content
    // type, so a request works with the options as they were at the call.
    options.headers.emplace_back("Content-Type", "text/plain");
    const auto put = http.Put(server.Url("/json"), body, options);
    ASSERT_TRUE(PollUntil([&] { return post->IsDone() && put->IsDone(); }));

    const auto received = server.Requests();
    ASSERT_EQ(received.size(), 2u);
    for (const Received& r : received) {
        EXPECT_EQ(r.body, body);
        EXPECT_EQ(r.Header("X-Game"), "dorvane");
        // With an Expect header the client would ask for the server's go-ahead before sending the
        // body, which can hold up the request.
        EXPECT_EQ(r.Header("Expect"), "");
    }
    const bool postFirst = received[0].method == "POST";
    const Received& postSeen = received[postFirst ? 0 : 1];
    const Received& putSeen = received[postFirst ? 1 : 0];
    EXPECT_EQ(postSeen.method, "POST");
    EXPECT_EQ(postSeen.Header("Content-Type"), "application/json");
    EXPECT_EQ(putSeen.method, "PUT");
    EXPECT_EQ(putSeen.Header("Content-Type"), "text/plain") << "a caller's content type wins";
    EXPECT_EQ(post->Text(), R"({"ok":true})");
    EXPECT_TRUE(put->Succeeded());
}

TEST_F(HttpClientTest, TextFormIsUrlEncodedAndBinaryFormIsMultipart) {
    server.On("POST", "/form", Reply::Text("ok"));
    // 7 and 256 share no factor, so each run of 256 steps gives every byte value once. The 768
    // bytes thus hold each value three times, among them zero, carriage return and line feed.
    std::vector<std::uint8_t> blob(256 * 3);
    for (std::size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<std::uint8_t>(i * 7);
    // Holds the characters with a meaning in form encoding (space, &, =, + and %), a UTF-8 letter,
    // a line feed and quotes. One missed escape would split or change the field.
    const std::string tricky = "a b&c=d+%\xc3\xa9\n\"quoted\"";

    const auto plain = http.PostForm(server.Url("/form"),
                                     {HttpFormField::Text("text", tricky), HttpFormField::Text("empty", "")});
    // Waiting here before sending the second form fixes the order, so received[0] is the plain
    // form and received[1] the multipart one.
    ASSERT_TRUE(PollUntilDone(plain));
    const auto multipart = http.PostForm(server.Url("/form"), {HttpFormField::Text("text", tricky),
                                                               HttpFormField::Binary("shot", blob, "shot.png",
                                                                                     "image/png")});
    ASSERT_TRUE(PollUntilDone(multipart));
    EXPECT_TRUE(plain->Succeeded());
    EXPECT_TRUE(multipart->Succeeded());

    const auto received = server.Requests();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_TRUE(received[0].Header("Content-Type").starts_with("application/x-www-form-urlencoded"));
    // An empty value still counts as a field and is sent.
    ASSERT_EQ(received[0].form.size(), 2u);
    EXPECT_EQ(received[0].Field("text"), tricky);
    EXPECT_EQ(received[0].Field("empty"), "");

    EXPECT_TRUE(received[1].Header("Content-Type").starts_with("multipart/form-data"));
    EXPECT_EQ(received[1].Field("text"), tricky);
    const auto* shot = received[1].Part("shot");
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->fileName, "shot.png");
    EXPECT_EQ(shot->contentType, "image/png");
    EXPECT_EQ(shot->content, std::string(blob.begin(), blob.end()));
}

TEST_F(HttpClientTest, ServerErrorIsAFinishedResponse) {
    server.On("POST", "/fail", Reply::Json(R"({"error":"db down"})", 500));
    HttpState seen = HttpState::Queued;
    const auto request = http.PostBody(server.Url("/fail"), "{}", {}, [&](HttpRequest& r) { seen = r.State(); });
    ASSERT_TRUE(PollUntilDone(request));
    // The exchange itself worked, so a status of 500 ends as Finished and not as Error. Callers
    // tell it from success by Succeeded or IsHttpError, and Error() stays empty because it
    // describes failures without a response.
    EXPECT_EQ(seen, HttpState::Finished);
    EXPECT_EQ(request->Status(), 500);
    EXPECT_TRUE(request->HasResponse());
    EXPECT_TRUE(request->IsHttpError());
    EXPECT_FALSE(request->Succeeded());
    EXPECT_EQ(request->Text(), R"({"error":"db down"})");
    EXPECT_EQ(request->Error(), "");
}

TEST_F(HttpClientTest, TransportFailuresEndInErrorWithoutResponse) {
    server.On("GET", "/drop", Reply::Drop());
    struct Case {
        const char* what;
        std::string url;
        HttpOptions options;
    };
    HttpOptions badHeader;
    // Sent as it is, the line break would end this header and begin another one, so the request
    // has to fail before anything goes out.
    badHeader.headers = {{"X-Bad", "a\r\nInjected: yes"}};
    const Case cases[] = {
        {"connection refused", ClosedPortUrl(), {}},
        {"connection dropped without reply", server.Url("/drop"), {}},
        {"malformed url", "http://[::1", {}},
        {"empty url", "", {}},
        {"scheme not allowed", "file:///etc/hostname", {}},
        {"header with a line break", server.Url("/ok"), badHeader},
    };
    for (const auto& c : cases) {
        int calls = 0;
        const auto request = http.Get(c.url, c.options, [&](HttpRequest& r) {
            ++calls;
            EXPECT_EQ(r.State(), HttpState::Error) << c.what;
        });
        ASSERT_TRUE(PollUntilDone(request)) << c.what;
        EXPECT_EQ(request->State(), HttpState::Error) << c.what;
        // Even a request that cannot be started reports its end through the callback, exactly
        // once. Status 0 together with an error text marks that no response came.
        EXPECT_EQ(calls, 1) << c.what;
        EXPECT_FALSE(request->HasResponse()) << c.what;
        EXPECT_EQ(request->Status(), 0) << c.what;
        EXPECT_NE(request->Error(), "") << c.what;
    }
    // The request with the bad header was aimed at this same server, so the count also shows that
    // it was not sent.
    EXPECT_EQ(server.RequestCount(), 1u) << "only the dropped request reached the server";
}

TEST_F(HttpClientTest, TotalTimeoutEndsASlowReply) {
    server.On("GET", "/slow", Reply::Text("late").After(10s));
    HttpOptions options;
    options.connectTimeout = 0.1;  // connecting is quick; the reply is what is late
    options.timeout = 0.3;
    const auto start = Clock::now();
    const auto request = http.Get(server.Url("/slow"), options);
    ASSERT_TRUE(PollUntilDone(request));
    const auto took = Clock::now() - start;
    // The connect limit of 0.1 s has long passed too, but it no longer counts once the connection
    // stands, so the state is Timeout and not ConnectTimeout.
    EXPECT_EQ(request->State(), HttpState::Timeout);
    EXPECT_FALSE(request->HasResponse());
    EXPECT_NE(request->Error(), "");
    // The limit is 300 ms, with 10 ms of slack for timer rounding. The upper bound of 2 s lies far
    // below the 10 s reply, so it was the limit that ended the request.
    EXPECT_GE(took, 290ms);
    EXPECT_LT(took, 2s);
}

TEST_F(HttpClientTest, ConnectTimeoutWhenNobodyAnswers) {
    const Blackhole blackhole;
    if (!blackhole.Holds()) GTEST_SKIP() << "this kernel answers connects beyond the listen backlog";
    HttpOptions options;
    options.connectTimeout = 0.2;
    // Far above the connect limit, so an end within 2 s can only come from the 0.2 s one.
    options.timeout = 5;
    const auto start = Clock::now();
    const auto request = http.Get(blackhole.Url(), options);
    ASSERT_TRUE(PollUntilDone(request));
    const auto took = Clock::now() - start;
    EXPECT_EQ(request->State(), HttpState::ConnectTimeout) << request->Error();
    EXPECT_FALSE(request->HasResponse());
    EXPECT_GE(took, 190ms);
    EXPECT_LT(took, 2s);

    // Without a connect limit of its own, the total limit is what ends the wait.
    options.connectTimeout = 0;
    options.timeout = 0.2;
    const auto total = http.Get(blackhole.Url(), options);
    ASSERT_TRUE(PollUntilDone(total));
    // The state names the limit that ran out and not the phase: this request was still connecting
    // as well.
    EXPECT_EQ(total->State(), HttpState::Timeout);
}

TEST_F(HttpClientTest, CancelledRequestsNeverCallBack) {
    server.On("GET", "/slow", Reply::Text("late").After(300ms));
    server.On("GET", "/fast", Reply::Text("fast"));
    int calls = 0;
    auto count = [&](HttpRequest&) { ++calls; };

    const auto queued = http.Get(server.Url("/slow"), {}, count);
    // Cancelled before any Poll, so it does not reach the server. The request counted below is
    // therefore the running one.
    queued->Cancel();
    EXPECT_EQ(queued->State(), HttpState::Aborted);
    EXPECT_EQ(http.Pending(), 0u);

    const auto running = http.Get(server.Url("/slow"), {}, count);
    // Waits until the server has the request, so that the cancel meets one that is truly in
    // flight.
    ASSERT_TRUE(PollUntil([&] { return server.RequestCount() == 1; }));
    EXPECT_EQ(running->State(), HttpState::Processing);
    running->Cancel();
    EXPECT_EQ(running->State(), HttpState::Aborted);

    // Cancelled from another request's callback.
    HttpRequestPtr victim;
    // victim is still null here. It is captured by reference and assigned on the next line, before
    // the first Poll, which is the earliest that this callback can run.
    const auto killer = http.Get(server.Url("/fast"), {}, [&](HttpRequest&) { victim->Cancel(); });
    victim = http.Get(server.Url("/slow"), {}, count);
    ASSERT_TRUE(PollUntilDone(killer));
    // Longer than the 300 ms replies, so a callback that came in spite of the cancel would have
    // been counted.
    PollFor(500ms);  // past the slow replies
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(victim->State(), HttpState::Aborted);
    EXPECT_EQ(running->State(), HttpState::Aborted);
    EXPECT_EQ(killer->State(), HttpState::Finished);
    killer->Cancel();
    EXPECT_EQ(killer->State(), HttpState::Finished) << "cancel after the end changes nothing";
}

TEST_F(HttpClientTest, CancelWinsOverAResultOfTheSamePoll) {
    // Bad URLs end during the Poll that starts them, so both results arrive together.
    HttpRequestPtr second;
    int secondCalls = 0;
    // Its callback runs first, when the error of second is already known but not yet delivered.
    // The cancel must still replace that result and suppress the callback.
    const auto first = http.Get("", {}, [&](HttpRequest&) { second->Cancel(); });
    second = http.Get("", {}, [&](HttpRequest&) { ++secondCalls; });
    http.Poll();
    EXPECT_EQ(first->State(), HttpState::Error);
    EXPECT_EQ(second->State(), HttpState::Aborted);
    EXPECT_EQ(secondCalls, 0);
}

TEST_F(HttpClientTest, RequestsOfAGoneOwnerAreDroppedSilently) {
    server.On("GET", "/slow", Reply::Text("late").After(200ms));
    auto owner = std::make_shared<int>(1);
    auto otherOwner = std::make_shared<int>(2);
    int ownedCalls = 0;
    int freeCalls = 0;
    HttpOptions owned;
    // The options do not keep the owner alive. When the test resets its own pointer, the object is
    // gone and the request counts as orphaned.
    owned.owner = owner;
    HttpOptions ownedBeforeStart;
    ownedBeforeStart.owner = otherOwner;

    const auto running = http.Get(server.Url("/slow"), owned, [&](HttpRequest&) { ++ownedCalls; });
    const auto free = http.Get(server.Url("/slow"), {}, [&](HttpRequest&) { ++freeCalls; });
    const auto neverStarted = http.Get(server.Url("/slow"), ownedBeforeStart, [&](HttpRequest&) { ++ownedCalls; });
    // Gone before the first Poll, so this request is dropped without being sent. The two that the
    // server sees are running and free.
    otherOwner.reset();
    ASSERT_TRUE(PollUntil([&] { return server.RequestCount() == 2; }));
    owner.reset();
    // One Poll is enough to notice that the owner is gone, well before the reply is due.
    http.Poll();
    EXPECT_EQ(running->State(), HttpState::Aborted);
    EXPECT_EQ(neverStarted->State(), HttpState::Aborted);
    EXPECT_EQ(http.Pending(), 1u);

    ASSERT_TRUE(PollUntilDone(free));
    EXPECT_EQ(freeCalls, 1) << "a request without owner is never treated as orphaned";
    EXPECT_EQ(ownedCalls, 0);
    EXPECT_EQ(server.RequestCount(), 2u);
}

TEST_F(HttpClientTest, TwentyRequestsInFlightCompleteOnThePollingThread) {
    // Atomic because the handlers run on the server's threads, several at once.
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    for (int i = 0; i < 20; ++i) {
        // i is captured by value, as the handler runs long after this loop has moved on.
        server.On("GET", "/n/" + std::to_string(i), [&, i](const Received&) {
            const int now = ++inside;
            int seen = most.load();
            // Raises most to now unless it is already as high. A failed exchange loads the current
            // value into seen, so the loop ends as soon as another thread has stored something at
            // least as large.
            while (now > seen && !most.compare_exchange_weak(seen, now)) {}
            // Keeps the handlers busy long enough to overlap. Run one after another, they would
            // not raise most above 1.
            std::this_thread::sleep_for(100ms);
            --inside;
            return Reply::Text("reply " + std::to_string(i));
        });
    }
    const auto pollingThread = std::this_thread::get_id();
    std::vector<HttpRequestPtr> requests;
    int calls = 0;
    for (int i = 0; i < 20; ++i) {
        requests.push_back(http.Get(server.Url("/n/" + std::to_string(i)), {}, [&, i](HttpRequest& r) {
            ++calls;
            EXPECT_EQ(std::this_thread::get_id(), pollingThread);
            EXPECT_EQ(r.Text(), "reply " + std::to_string(i));
        }));
    }
    EXPECT_EQ(http.Pending(), 20u);
    ASSERT_TRUE(PollUntil([&] { return http.Pending() == 0; }));
    EXPECT_EQ(calls, 20);
    for (const auto& r : requests) EXPECT_TRUE(r->Succeeded());
    // Five of the twenty are enough to prove overlap, which leaves room for how the threads happen
    // to be scheduled.
    EXPECT_GE(most.load(), 5) << "requests ran one after another";
}

TEST_F(HttpClientTest, CallbacksMaySendAndPollAgain) {
    server.On("GET", "/a", Reply::Text("a"));
    server.On("GET", "/b", Reply::Text("b"));
    HttpRequestPtr followUp;
    const auto first = http.Get(server.Url("/a"), {}, [&](HttpRequest&) {
        // Sending is allowed here, but it only queues the request; the Polls made after the
        // callback has returned carry it out.
        followUp = http.Get(server.Url("/b"));
        http.Poll();  // ignored inside a callback
    });
    ASSERT_TRUE(PollUntilDone(first));
    // Set only inside the callback, so it is checked before PollUntilDone uses it.
    ASSERT_NE(followUp, nullptr);
    ASSERT_TRUE(PollUntilDone(followUp));
    EXPECT_EQ(followUp->Text(), "b");
}

TEST_F(HttpClientTest, DestroyingTheClientAbortsWithoutCallbacks) {
    server.On("GET", "/slow", Reply::Text("late").After(300ms));
    int calls = 0;
    HttpRequestPtr running;
    HttpRequestPtr queued;
    {
        // A client of its own in an inner block, so that its destructor runs before the checks.
        // One request has been started by a Poll and the other is still queued, which covers both
        // cases.
        engine::HttpClient local;
        running = local.Get(server.Url("/slow"), {}, [&](HttpRequest&) { ++calls; });
        local.Poll();
        queued = local.Get(server.Url("/slow"), {}, [&](HttpRequest&) { ++calls; });
    }
    // The request pointers outlive the client, so the final state can still be read from them.
    EXPECT_EQ(running->State(), HttpState::Aborted);
    EXPECT_EQ(queued->State(), HttpState::Aborted);
    EXPECT_EQ(calls, 0);
}

TEST_F(HttpClientTest, LogShowsRequestsWithSecretsMasked) {
    server.On("POST", "/api", Reply::Json(R"({"ok":1})"));
    engine::Debug::ClearCapturedLines();
    engine::Debug::CaptureLines(true);
    // Headers and bodies are written at debug level only.
    const engine::LogLevel level = engine::Debug::Level();
    // The level applies beyond this test, so the old one is put back before the checks begin.
    engine::Debug::SetLevel(engine::LogLevel::Debug);
    HttpOptions options;
    // Each secret is a different word, so a failed check names the place that leaked. The values
    // beside them, such as Accept, page, level and score, must stay readable in the log.
    options.headers = {{"X-Api-Key", "HDR-SECRET"}, {"Accept", "application/json"}};
    const auto form = http.PostForm(
        server.Url("/api?key=URL-SECRET&page=2"),
        {HttpFormField::Text("access_token", "TOKEN-SECRET"), HttpFormField::Text("hv_uid", "UID-SECRET"),
         HttpFormField::Text("commands", R"([{"cmd":"login","params":{"password":"PW-SECRET"}},{"cmd":"ping"}])"),
         HttpFormField::Text("level", "7")},
        options);
    const auto body = http.PostBody(server.Url("/api"), R"({"user":{"api_key":"BODY-SECRET"},"score":99})");
    ASSERT_TRUE(PollUntil([&] { return form->IsDone() && body->IsDone(); }));
    // Ends the capture but keeps the lines collected so far, which the checks below read.
    engine::Debug::CaptureLines(false);
    engine::Debug::SetLevel(level);

    for (const auto& line : engine::Debug::CapturedLines())
        for (const char* secret : {"HDR-SECRET", "URL-SECRET", "TOKEN-SECRET", "UID-SECRET", "PW-SECRET",
                                   "BODY-SECRET"})
            EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
    EXPECT_TRUE(engine::Debug::HasLine("[HTTP] POST " + server.Url("/api?key=***&page=2")));
    EXPECT_TRUE(engine::Debug::HasLine("X-Api-Key: ***, Accept: application/json"));
    EXPECT_TRUE(engine::Debug::HasLine("access_token=***, hv_uid=***"));
    // The masking reaches into JSON carried by a form field: the nested password is replaced, and
    // the commands around it stay as they were.
    EXPECT_TRUE(engine::Debug::HasLine(R"({"cmd":"login","params":{"password":"***"}},{"cmd":"ping"})"));
    EXPECT_TRUE(engine::Debug::HasLine("level=7"));
    EXPECT_TRUE(engine::Debug::HasLine(R"("score":99)"));
    EXPECT_TRUE(engine::Debug::HasLine("[HTTP] 200 POST"));
    // The reply {"ok":1} is 8 characters long.
    EXPECT_TRUE(engine::Debug::HasLine("(8 bytes)"));
    // The server still got the real values.
    const auto received = server.Requests();
    ASSERT_EQ(received.size(), 2u);
    bool sawToken = false;
    // The form and the JSON body may arrive in either order, so both requests are searched.
    // Masking must change the log alone and not what is sent.
    for (const auto& r : received) sawToken = sawToken || r.Field("access_token") == "TOKEN-SECRET";
    EXPECT_TRUE(sawToken);
    engine::Debug::ClearCapturedLines();
}

} // namespace

