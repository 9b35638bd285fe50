// The engine's HTTP client, polled by the frame loop, seen from a routine.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/Component.h"
#include "engine/HttpClient.h"
#include "support/EngineHarness.h"
#include "support/LoopbackServer.h"

namespace {

// Holds the coroutine and its result. The text stays empty until the answer has arrived, which the
// test uses as its stop signal.
class Fetcher : public engine::Component {
public:
    std::string result;
    // The URL is taken by value because the coroutine's frame must own it, not a reference to the
    // caller's temporary.
    engine::Routine Fetch(std::string url) {
        engine::HttpOptions options;
        options.owner = lifeToken();
        auto request = engine::Engine::Current().http().Get(std::move(url), options);
        co_await engine::WaitForRequest(request);
        result = request->Text();
    }
};

TEST(EngineHttpTest, RoutineWaitsForARequestPolledByTheFrameLoop) {
    // Declared before the harness, so it is destroyed after it and outlives the client.
    testing_support::LoopbackServer server;
    server.On("GET", "/hello", testing_support::Reply::Text("hi"));
    server.Start();
    testing_support::EngineHarness h;
    auto* f = engine::GameObject::Create("F")->AddComponent<Fetcher>();
    f->StartCoroutine(f->Fetch(server.Url("/hello")));
    // Ends at the first answer, or after 500 frames, at least a second of sleeping.
    for (int i = 0; i < 500 && f->result.empty(); ++i) {
        h.StepFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2)); // real network I/O
    }
    EXPECT_EQ(f->result, "hi");
}

} // namespace
