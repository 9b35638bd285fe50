// The welcome-back commands against the game-server double: the 4-6-day claim's reactive
// post, the 7-day series reader, and the daily claim's success rule.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/LocalDataManager.h"
#include "server/NetworkManager.h"
#include "ServerTestFixture.h"

namespace server_tests {
namespace {

using testing_support::GameServerDouble;
using testing_support::Reply;

// Logs a known account into local storage and wraps the two callback-style requests so that a test
// can compare one returned value. Both wrappers ignore the result of PumpUntil: a request that
// never answers comes back as "none" or as an empty optional, and the caller's comparison then
// fails.
class WelcomebackCommandsTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        network->retry = 0;
        id = server.CreateAccount();
        LocalDataManager::Instance()->SetHVUID(id);
    }
    // The series request to its end: "ok", "fail" or "none".
    std::string AskSeries() {
        std::string outcome = "none";
        network->GetWelcomebackOver7daysInfo([&outcome] { outcome = "ok"; }, [&outcome] { outcome = "fail"; });
        PumpUntil([&outcome] { return outcome != "none"; });
        return outcome;
    }
    // The optional separates "answered false" from "never answered", which a plain bool would
    // merge.
    std::optional<bool> Claim() {
        std::optional<bool> result;
        network->SendClaimWelcomebackOver7Days([&result](bool ok) { result = ok; });
        PumpUntil([&result] { return result.has_value(); });
        return result;
    }
    std::string id;
};

TEST_F(WelcomebackCommandsTest, TheDailyClaimNeedsAnAnswerWithNoFailedItem) {
    // An item without a success field does not spoil the claim, so {"result": 1} passes, but one
    // explicit false refuses the whole answer. The top level must be a non-empty array.
    const struct {
        const char* reply;
        bool success;
    } cases[] = {
        {R"([{"success": true}, {"result": 1}])", true},
        {R"([{"success": true}, {"success": false}])", false},
        {"[]", false},   // an empty answer claims nothing
        {R"({"success": true})", false},
        {"not json", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // The same body goes through the rule directly and then through a full request, so the two
        // cannot drift apart.
        EXPECT_EQ(NetworkManager::IsClaimDormantSuccess(c.reply), c.success);
        server.QueueRaw(Reply::Json(c.reply));
        EXPECT_EQ(Claim(), std::optional<bool>(c.success));
    }
    // Nothing is queued now, so this answer is the server double's own.
    EXPECT_EQ(Claim(), std::optional<bool>(true));
    server.FailTransport("set_claim_dormant");
    EXPECT_EQ(Claim(), std::optional<bool>(false)) << "a lost claim answers false";
    const auto envelopes = server.Envelopes();
    ASSERT_FALSE(envelopes.empty());
    EXPECT_EQ(envelopes.back().front().cmd, "set_claim_dormant");
    EXPECT_EQ(envelopes.back().front().params.value("hv_uid", ""), id);
}

TEST_F(WelcomebackCommandsTest, TheSeriesReaderKeepsTheLastSeriesAndReportsUnreadableReplies) {
    EXPECT_EQ(AskSeries(), "ok");
    EXPECT_FALSE(network->IsWelcomebackOver7DaysUser()) << "\"[]\": no series";
    EXPECT_FALSE(network->welcomebackOver7DaysRewardInfo);

    server.SetDormantInfo(GameServerDouble::DormantInfo(
        2, 0, 100, {GameServerDouble::DormantDay(1, {{2, 1}}), GameServerDouble::DormantDay(2, {{3, 1}})}));
    EXPECT_EQ(AskSeries(), "ok");
    EXPECT_TRUE(network->IsWelcomebackOver7DaysUser());
    EXPECT_FALSE(network->CanReceiveOver7DaysReward());
    WelcomebackRewardInfo* info = nullptr;
    // The pointer is filled by the call, and the assertion guards the dereferences below.
    ASSERT_TRUE(network->TryToGetWelcomeOver7Days(info));
    EXPECT_EQ(info->days_num, 2);
    // Index 1 is the second day, whose entry {3, 1} was set above; its first number arrives as
    // reward_1.
    EXPECT_EQ(info->rewardInfo[1].reward_1, 3);

    // A default-constructed Json is null, so the server now has no series to report, yet the one
    // read earlier must survive.
    server.SetDormantInfo(engine::Json());
    EXPECT_EQ(AskSeries(), "ok");
    EXPECT_TRUE(network->IsWelcomebackOver7DaysUser()) << "an empty result keeps the series";

    // Cleared by hand so that finding it true afterwards proves the unreadable reply set it as
    // well.
    GameGlobalData::isResonseWelcomebackOver7days = false;
    server.QueueRaw(Reply::Json(R"({"oops": 1})"));
    EXPECT_EQ(AskSeries(), "fail");
    EXPECT_TRUE(GameGlobalData::isResonseWelcomebackOver7days);
    server.FailTransport("get_dormant_info");
    EXPECT_EQ(AskSeries(), "fail");
}

TEST_F(WelcomebackCommandsTest, TheRewardClaimIsOneReactivePostWithIdOne) {
    const auto claim = [this] {
        std::optional<bool> result;
        network->ReqSetWelcomebackReward().Subscribe([&result](bool ok) { result = ok; });
        PumpUntil([&result] { return result.has_value(); });
        return result;
    };
    EXPECT_EQ(claim(), std::optional<bool>(true));
    const auto envelopes = server.Envelopes();
    // One claim must produce exactly one post; asserting it here also protects the indexing that
    // follows.
    ASSERT_EQ(envelopes.size(), 1u);
    EXPECT_EQ(envelopes[0].front().cmd, "set_ev_welcomeback_reward");
    EXPECT_EQ(envelopes[0].front().id, 1);
    server.AnswerUnsuccessful("set_ev_welcomeback_reward");
    EXPECT_EQ(claim(), std::optional<bool>(false));
    // The refusal is lifted before the transport is broken, so the next false comes from the lost
    // post alone.
    server.AnswerSuccessful("set_ev_welcomeback_reward");
    server.FailTransport("set_ev_welcomeback_reward");
    EXPECT_EQ(claim(), std::optional<bool>(false));
    // A reply of the wrong types is a refusal, never an unanswered claim.
    for (const char* reply : {R"([{"success": "true"}])", R"([{"success": 1}])", R"([true])", R"([])"}) {
        SCOPED_TRACE(reply);
        server.QueueRaw(Reply::Json(reply));
        EXPECT_EQ(claim(), std::optional<bool>(false));
    }
    // Only the first claim was granted. The refused one, the lost one and the four with a scripted
    // reply add nothing to the server's count.
    EXPECT_EQ(server.WelcomebackClaims(), 1);
}

} // namespace
} // namespace server_tests
