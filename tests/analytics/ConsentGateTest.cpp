// The consent gate's two lookups and its birth-month upload, against the game-server double
// and a loopback geolocation service.
#include <gtest/gtest.h>

#include <string>

#include "analytics/consent/CoppaGDPRChecker.h"
#include "core/LocalDataManager.h"
#include "engine/Debug.h"
#include "engine/KeyValueStore.h"
#include "engine/Settings.h"
#include "server/ServerTestFixture.h"

namespace {

using testing_support::Reply;

class ConsentGateTest : public server_tests::ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        network->retry = 0;
    }

    // The geolocation service on the double's loopback server, answering `reply`.
    void CountryService(Reply reply) {
        server.loopback().On("GET", "/json/", std::move(reply));
        engine::Settings::Set("ip-api.host", server.loopback().Url(""));
        engine::Settings::Set("ip-api.key", "K3yK3yK3yK3yK3y");
    }

    CoppaGDPRChecker* Gate() {
        CoppaGDPRChecker* gate = CoppaGDPRChecker::Instance();
        EXPECT_NE(gate, nullptr);
        return gate;
    }
};

TEST_F(ConsentGateTest, TheLookupsGiveTheCountryAndTheServersPolicy) {
    CountryService(Reply::Json(R"({"status":"success","country":"Germany","countryCode":"DE"})"));
    server.Handle(
        "get_gdpr", [](const testing_support::GameServerDouble::Command&, testing_support::GameServerDouble::Account*) {
            return engine::Json{{"success", true}, {"gdpr_policy", "2"}, {"coppa_policy", "1"}, {"coppa_birth", ""}};
        });
    CoppaGDPRChecker* gate = Gate();
    gate->Initialize();
    ASSERT_TRUE(PumpUntil([&] { return gate->isCountryCheckCompleted && gate->isGDPRCheckCompleted; }));
    EXPECT_TRUE(gate->IsEU());
    EXPECT_FALSE(gate->IsUS());
    EXPECT_TRUE(gate->isNeedToShowGDPR);
    ASSERT_TRUE(gate->gdprData.has_value());
    EXPECT_EQ(gate->gdprData->coppa_policy, 1);
    EXPECT_EQ(LocalDataManager::Instance()->GetCountryCode(), "DE");
    // The key travels in the query and nowhere else.
    for (const engine::LogLine& line : engine::Debug::CapturedLinesSnapshot())
        EXPECT_EQ(line.text.find("K3yK3yK3yK3yK3y"), std::string::npos) << line.text;
}

// A lookup that does not answer holds the title for 10 s at most, then counts as no code.
TEST_F(ConsentGateTest, TheCountryLookupIsGivenUpAfterTenSeconds) {
    CountryService(Reply::Json(R"({"status":"success","countryCode":"US"})").After(std::chrono::seconds(60)));
    network->timeout = 120.0;
    network->connectionTimeout = 120.0;
    CoppaGDPRChecker* gate = Gate();
    gate->Initialize();
    bool finished = false;
    gate->CheckCoppaGDPR([&] { finished = true; });
    h.RunSeconds(CoppaGDPRChecker::kCountryLookupLimit - 0.1);
    EXPECT_FALSE(gate->isCountryCheckCompleted);
    EXPECT_FALSE(finished) << "the title waits for the lookup";
    h.RunSeconds(0.2);
    EXPECT_TRUE(gate->isCountryCheckCompleted);
    EXPECT_TRUE(engine::Debug::HasLine("[COPPA] the country lookup timed out"));
    ASSERT_TRUE(PumpUntil([&] { return finished; }));
    EXPECT_FALSE(gate->IsUS());
    EXPECT_FALSE(gate->IsEU());
    gate->OnCountryCode("US"); // a late answer changes nothing
    EXPECT_FALSE(gate->IsUS());
}

// The birth month entered in this run goes up at a lobby start; a failed upload is sent again
// at the next one, and a delivered one never again.
TEST_F(ConsentGateTest, AFailedBirthMonthUploadIsSentAgainAtTheNextLobbyStart) {
    const std::string id = server.CreateAccount();
    LocalDataManager::Instance()->SetHVUID(id);
    bool refuse = true;
    server.Handle("set_coppa",
                  [&refuse](const testing_support::GameServerDouble::Command&,
                            testing_support::GameServerDouble::Account*) -> engine::Json {
                      if (refuse) return testing_support::GameServerDouble::Fail("not now");
                      return engine::Json();
                  });
    CoppaGDPRChecker* gate = Gate();
    gate->SaveCoppaYearMonth(2004, 7);

    gate->SyncToServer();
    ASSERT_TRUE(PumpUntil([] { return engine::Debug::HasLine("SendCoppa - False"); }));
    EXPECT_TRUE(gate->syncToServer) << "kept for the next lobby start";

    refuse = false;
    gate->SyncToServer();
    ASSERT_TRUE(PumpUntil([] { return engine::Debug::HasLine("SendCoppa - True"); }));
    EXPECT_FALSE(gate->syncToServer);
    gate->SyncToServer();
    PumpFrames(10);

    std::vector<engine::Json> sent;
    for (const auto& envelope : server.Envelopes())
        for (const auto& command : envelope)
            if (command.cmd == "set_coppa") sent.push_back(command.params);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], (engine::Json{{"hv_uid", id}, {"year", 2004}, {"month", 7}}));
}

} // namespace
