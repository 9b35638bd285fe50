/*
 * Checks how the watcher moves between UNKNOWN, OFFLINE, ONLINE_PENDING and ONLINE as the
 * platform's network flag and a verification page change. The fixture points the watcher at a page
 * on the loopback server, and a test sets the flag and the page before or after Start to choose
 * the path. Two records are compared: the states heard through the notifier, in order, and the
 * number of fetches the page received. The watcher polls every half second, so a changed flag
 * shows only after frames have been run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Settings.h"
#include "server/InternetReachabilityWatcher.h"
#include "ServerTestFixture.h"

namespace server_tests {
namespace {

using State = InternetReachabilityWatcher::eState;
using testing_support::Reply;

constexpr const char* kVerifyPath = "/generate_204";

class ReachabilityWatcherTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        // The address must be set before Start creates the watcher; tests that want another page
        // or none change it after this.
        engine::Settings::Set(InternetReachabilityWatcher::kVerifyUrlSetting, server.loopback().Url(kVerifyPath));
        page(Reply::Status(204));
    }

    // Sets what the verification page answers from now on, replacing the earlier answer. The 204
    // from SetUp is the one that counts as online.
    void page(Reply reply) { server.loopback().On("GET", kVerifyPath, std::move(reply)); }
    // Counts only requests for the verification page, since other traffic may reach the same
    // server. ClearRequests on the loopback server starts the count again.
    std::size_t fetches() {
        std::size_t n = 0;
        for (const auto& received : server.loopback().Requests())
            if (received.path == kVerifyPath) ++n;
        return n;
    }

    // Made inside a scene build, where its wake-up waits until the subscription is in, so
    // the first change is heard too. Every event checks that it comes after the state's entry.
    InternetReachabilityWatcher* Start() {
        h.LoadScene("Title", [this](engine::Scene&) {
            watcher = engine::GameObject::Create("watcher")->AddComponent<InternetReachabilityWatcher>();
            watcher->StateNotifier.Add([this](State state) {
                heard.push_back(state);
                EXPECT_EQ(watcher->State(), state);
            });
        });
        return watcher;
    }

    bool WaitForState(State state) {
        return PumpUntil([&] { return watcher->State() == state; });
    }

    InternetReachabilityWatcher* watcher = nullptr;
    std::vector<State> heard;
};

TEST_F(ReachabilityWatcherTest, StartedWithANetworkItIsOnlineWithoutAFetch) {
    Start();
    // Many frames are run so that a needless fetch or a second state change would have time to
    // show.
    PumpFrames(40);
    EXPECT_EQ(watcher->State(), State::ONLINE);
    EXPECT_EQ(heard, std::vector<State>{State::ONLINE});
    EXPECT_EQ(fetches(), 0u);
    int lines = 0;
    for (const engine::LogLine& line : engine::Debug::CapturedLinesSnapshot())
        if (line.text.find("[IRWatcher]") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(engine::Debug::HasLine("[IRWatcher] Change State UNKNOWN -> ONLINE"));
}

TEST_F(ReachabilityWatcherTest, ANetworkComingUpIsVerifiedFirst) {
    reachability->SetOnline(false);
    Start();
    // With the flag down the watcher is OFFLINE right after Start, without waiting for a poll.
    EXPECT_EQ(watcher->State(), State::OFFLINE);
    PumpFrames(60);
    EXPECT_EQ(watcher->State(), State::OFFLINE);

    reachability->SetOnline(true);
    h.RunSeconds(0.5);   // one poll; the loopback page may already have answered
    EXPECT_NE(watcher->State(), State::OFFLINE);
    ASSERT_TRUE(WaitForState(State::ONLINE));
    EXPECT_EQ(heard, (std::vector<State>{State::OFFLINE, State::ONLINE_PENDING, State::ONLINE}));
    // One good answer is enough, so no second fetch follows.
    EXPECT_EQ(fetches(), 1u);
    EXPECT_TRUE(engine::Debug::HasLine("[IRWatcher] Change State OFFLINE -> ONLINE_PENDING"));
    EXPECT_TRUE(engine::Debug::HasLine("[IRWatcher] Change State ONLINE_PENDING -> ONLINE"));
}

TEST_F(ReachabilityWatcherTest, ASecondFetchMaySucceed) {
    int served = 0;
    server.loopback().On("GET", kVerifyPath, [&served](const testing_support::Received&) {
        // The first request gets 503 and the second 204. One verification makes up to two fetches,
        // so a single bad answer does not send the watcher back to OFFLINE.
        return ++served == 1 ? Reply::Status(503) : Reply::Status(204);
    });
    reachability->SetOnline(false);
    Start();
    reachability->SetOnline(true);
    ASSERT_TRUE(WaitForState(State::ONLINE));
    EXPECT_EQ(fetches(), 2u);
}

// A captive network answers with its login page: not the empty page, so not online. The
// next poll verifies again.
TEST_F(ReachabilityWatcherTest, ACaptivePageKeepsItOfflineAndIsTriedAgain) {
    // Both replies prove that some server answered, but neither is the expected 204. The redirect
    // must also count as a failure in its own right.
    const struct {
        const char* name;
        Reply reply;
    } pages[] = {
        {"login page", Reply::Text("<html>sign in</html>")},
        {"redirect", Reply::Status(302).WithHeader("Location", "http://portal.example/")},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.name);
        if (watcher) {   // it survives scene loads; end the previous round's one
            h.engine().Destroy(watcher->gameObject());
            h.StepFrame();
            ResetSingletonsForTest();
        }
        heard.clear();
        // Needed for the exact fetch count below, which would otherwise include the previous
        // round.
        server.loopback().ClearRequests();
        page(p.reply);
        reachability->SetOnline(false);
        Start();
        reachability->SetOnline(true);
        // The third state is the return to OFFLINE, reached after both fetches of the verification
        // have failed; that is why two are counted at this point.
        ASSERT_TRUE(PumpUntil([&] { return heard.size() >= 3; }));
        EXPECT_EQ(heard, (std::vector<State>{State::OFFLINE, State::ONLINE_PENDING, State::OFFLINE}));
        EXPECT_EQ(fetches(), 2u);
        ASSERT_TRUE(PumpUntil([&] { return heard.size() >= 4; }));
        EXPECT_EQ(heard.back(), State::ONLINE_PENDING);
        // Swapped while a verification may already be under way. Whether this one or a later one
        // gets the 204, the watcher must end ONLINE.
        page(Reply::Status(204));
        ASSERT_TRUE(WaitForState(State::ONLINE));
    }
}

TEST_F(ReachabilityWatcherTest, LosingTheNetworkIsSeenAtTheNextPoll) {
    Start();
    reachability->SetOnline(false);
    h.RunSeconds(0.5);
    EXPECT_EQ(watcher->State(), State::OFFLINE);
    // Going down needs no verification, so there is no ONLINE_PENDING between the two states.
    EXPECT_EQ(heard, (std::vector<State>{State::ONLINE, State::OFFLINE}));
}

// The verification fetch is bounded by the manager's timeouts: a page that never answers
// cannot keep the watcher pending.
TEST_F(ReachabilityWatcherTest, AHangingPageEndsInOfflineAfterTheTimeouts) {
    // Short limits keep the test quick. The page answers after 5000 ms and the wait below gives up
    // at 3000 ms, so the third state can only come from the timeouts.
    network->connectionTimeout = 0.2;
    network->timeout = 0.2;
    page(Reply::Status(204).After(5000ms));
    reachability->SetOnline(false);
    Start();
    reachability->SetOnline(true);
    ASSERT_TRUE(PumpUntil([&] { return heard.size() >= 3; }, 3000ms));
    EXPECT_EQ(heard, (std::vector<State>{State::OFFLINE, State::ONLINE_PENDING, State::OFFLINE}));
}

TEST_F(ReachabilityWatcherTest, PollingReadsThePlatformFlagOncePerHalfSecond) {
    Start();
    // Taken after Start, so reads made while the watcher wakes up are left out. Five seconds at
    // one poll per half second then give 10.
    const int before = reachability->reads;
    h.RunSeconds(5.0);
    EXPECT_EQ(reachability->reads - before, 10);
}

TEST_F(ReachabilityWatcherTest, WithoutAVerificationPageThePlatformFlagIsTrusted) {
    engine::Settings::Set(InternetReachabilityWatcher::kVerifyUrlSetting, "");
    reachability->SetOnline(false);
    Start();
    reachability->SetOnline(true);
    // One poll is enough here, because the flag alone decides and no answer has to be awaited.
    h.RunSeconds(0.5);
    EXPECT_EQ(watcher->State(), State::ONLINE);
    EXPECT_EQ(fetches(), 0u);
}

} // namespace
} // namespace server_tests
