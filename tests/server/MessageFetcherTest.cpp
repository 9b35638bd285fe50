// The lobby's inbox poller on the manual clock: no fetch before a level was played, 120 s of
// game time after each reply (failed ones too), the chain ending offline, and nothing after
// the lobby has gone.
#include <algorithm>
#include <string>

#include "core/GameDataManager.h"
#include "core/LocalDataManager.h"
#include "engine/GameObject.h"
#include "server/MessageFetcher.h"
#include "server/ServerTestFixture.h"

namespace server_tests {
namespace {

// Runs a real fetcher against the server double and judges it by the commands the server received.
// IsWaiting serves only to tell when a reply has been handled and the next wait has begun.
class MessageFetcherTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        // With re-sends off, one failed fetch adds one message_get, which the exact counts in the
        // tests rely on.
        network->retry = 0;
        LocalDataManager::Instance()->SetHVUID(server.CreateAccount());
        // The tests read messageList() through NetworkManager, so a game data record, even an
        // empty one, must exist first.
        GameDataManager::Instance()->gameDataContainer.emplace();
        server.SetInbox({testing_support::GameServerDouble::InboxMessage(1, 1, "1001", "Ann")});
    }

    // The returned pointer belongs to the created object and is of no use once that object is
    // destroyed. fetcherObject keeps the latest object so that a test can destroy it. The frame
    // step lets the new component start.
    MessageFetcher* StartFetcher() {
        engine::GameObject* object = engine::GameObject::Create("MessageFetcher");
        fetcherObject = object;
        auto* fetcher = object->AddComponent<MessageFetcher>();
        h.StepFrame();
        return fetcher;
    }

    // The count is cumulative over a test and includes fetches whose transport failed, so a second
    // fetcher continues from the first one's total.
    int Fetches() const {
        const auto names = server.CommandNames();
        return static_cast<int>(std::count(names.begin(), names.end(), "message_get"));
    }
    // Until the fetch in flight has been answered (the wait is then running).
    bool Answered(MessageFetcher* fetcher) {
        return PumpUntil([fetcher] { return fetcher->IsWaiting(); });
    }

    engine::Ref<engine::GameObject> fetcherObject;
};

TEST_F(MessageFetcherTest, NoFetchInALobbyEnteredBeforeAnyLevel) {
    GameGlobalData::NowPlayLevel = 0;
    MessageFetcher* fetcher = StartFetcher();
    // 130 s is longer than the 120 s wait, so a wait armed at the start would have run out by now.
    // The extra frames give a request time to reach the server.
    h.RunSeconds(130.0);
    PumpFrames(10);
    EXPECT_EQ(Fetches(), 0);
    EXPECT_FALSE(fetcher->IsWaiting());
}

TEST_F(MessageFetcherTest, FetchesAgain120SecondsAfterEachReplyFailedOrNot) {
    GameGlobalData::NowPlayLevel = 4;
    MessageFetcher* fetcher = StartFetcher();
    ASSERT_TRUE(Answered(fetcher));
    EXPECT_EQ(Fetches(), 1);
    EXPECT_EQ(network->messageList()->size(), 1u);

    server.FailTransport("message_get");
    // This stops one second short of the 120 s. The frames PumpUntil steps cover the rest, hence
    // its longer limit.
    h.RunSeconds(119.0);
    EXPECT_EQ(Fetches(), 1) << "the wait counts from the reply";
    ASSERT_TRUE(PumpUntil([this] { return Fetches() == 2; }, 3000ms));
    ASSERT_TRUE(Answered(fetcher)) << "a failed fetch arms the next wait";

    server.FailTransport("message_get", false);
    h.RunSeconds(119.5);
    ASSERT_TRUE(PumpUntil([this] { return Fetches() == 3; }, 3000ms));
    ASSERT_TRUE(Answered(fetcher));
}

TEST_F(MessageFetcherTest, GoingOfflineDuringAWaitEndsTheChainAfterThatFetch) {
    GameGlobalData::NowPlayLevel = 4;
    MessageFetcher* fetcher = StartFetcher();
    ASSERT_TRUE(Answered(fetcher));
    reachability->SetOnline(false);
    // The second message makes the next reply visible: the list grows from one row to two only if
    // the fetch after the wait really went out.
    server.SetInbox({testing_support::GameServerDouble::InboxMessage(1, 1, "1001", "Ann"),
                     testing_support::GameServerDouble::InboxMessage(2, 2, "1002", "Bo")});
    h.RunSeconds(119.5);
    ASSERT_TRUE(PumpUntil([this] { return network->messageList()->size() == 2; }, 3000ms))
        << "the wait is not cancelled";
    EXPECT_EQ(Fetches(), 2);
    h.StepFrame();
    EXPECT_FALSE(fetcher->IsWaiting());
    h.RunSeconds(130.0);
    PumpFrames(10);
    EXPECT_EQ(Fetches(), 2);

    // An offline start fetches nothing.
    engine::Destroy(fetcherObject.get());
    h.StepFrame();
    StartFetcher();
    h.RunSeconds(130.0);
    EXPECT_EQ(Fetches(), 2);
}

TEST_F(MessageFetcherTest, LeavingTheLobbyStopsTheWaitAndALateReplyDoesNothing) {
    GameGlobalData::NowPlayLevel = 4;
    MessageFetcher* fetcher = StartFetcher();
    ASSERT_TRUE(Answered(fetcher));
    engine::Destroy(fetcherObject.get());
    h.StepFrame();
    h.RunSeconds(130.0);
    PumpFrames(10);
    EXPECT_EQ(Fetches(), 1);

    // A fetch in flight when the lobby goes: its reply arms nothing.
    server.QueueDelay(200ms);
    StartFetcher();
    // This waits for the request to reach the server, whose reply is still held for 200 ms, so the
    // object is destroyed between the two.
    ASSERT_TRUE(PumpUntil([this] { return Fetches() == 2; }));
    engine::Destroy(fetcherObject.get());
    PumpFrames(150);
    // Had the late reply armed a wait, these 130 s would end it and a third fetch would be
    // counted.
    h.RunSeconds(130.0);
    PumpFrames(10);
    EXPECT_EQ(Fetches(), 2);
}

} // namespace
} // namespace server_tests
