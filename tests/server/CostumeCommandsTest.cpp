// The capsule machine and the costumes against the game-server double: the gacha state, a
// draw and what a short or failed reply leaves, wearing and claiming, and the costume record
// with its saved copy.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/LocalDataManager.h"
#include "core/records/CostumeRecords.h"
#include "engine/FileSystem.h"
#include "engine/KeyValueStore.h"
#include "support/ScriptedSocialNetwork.h"
#include "ServerTestFixture.h"

namespace server_tests {
namespace {

using testing_support::GameServerDouble;
using testing_support::Reply;
using Capsule = GameServerDouble::Capsule;

// Sets up the same player twice, as an account on the server double and as the client's own
// record, so that a test can change one side and watch what the replies do to the other. No
// costume record is loaded here; tests that need one call GetCostumeInfo first.
class CostumeCommandsTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        // Without retries a single queued failure is enough to end a request as failed.
        network->retry = 0;
        sdk->Init([] {}, [](bool) {});
        engine::Debug::CaptureLines(true);
        // Drops lines captured earlier, so the search for the player's id sees this test's log
        // only.
        engine::Debug::ClearCapturedLines();
        id = server.CreateAccount();
        // Coins and level match the client record below. A later difference, such as 500 becoming
        // 441, therefore comes from a command and not from the setup.
        server.EditAccount(id, [](GameServerDouble::Account& account) {
            account.coin = 500;
            account.game_level = 41;
        });
        // The id has to be stored before a command is sent: with "none" here the client treats the
        // player as having no account and sends nothing.
        LocalDataManager::Instance()->SetHVUID(id);
        UserGameDataContainer record;
        record.userInfo.hv_uid = id;
        record.userInfo.coin = 500;
        record.userInfo.game_level = 41;
        GameDataManager::Instance()->gameDataContainer = std::move(record);
    }
    void TearDown() override {
        engine::Debug::CaptureLines(false);
        ServerTest::TearDown();
    }

    // One draw to its end: "ok", "fail" or "none" (no callback within the pump).
    std::string Draw(GachaType type, int price) {
        // Stays "none" until one of the two callbacks runs, which also ends the pump. A draw that
        // never answers thus shows up as a third result after 3000 ms and is not mistaken for a
        // failure.
        std::string outcome = "none";
        network->SetGatchStatus(type, price, [&outcome] { outcome = "ok"; }, [&outcome] { outcome = "fail"; });
        PumpUntil([&outcome] { return outcome != "none"; }, std::chrono::milliseconds(3000));
        return outcome;
    }
    // Counts the SDK events with this exact name; the comparison adds 1 for a match and 0
    // otherwise.
    int Events(const std::string& name) const {
        int n = 0;
        for (const auto& event : sdk->events) n += event.name == name;
        return n;
    }
    // Returns the "flag" parameter of the first set_gacha command the server received, looking
    // through each envelope's commands in turn. "?" means the command came without a flag, and an
    // empty text means no such command was sent. Later draws are not looked at, so it suits tests
    // with one draw.
    std::string SentFlag() const {
        for (const auto& envelope : server.Envelopes())
            for (const auto& command : envelope)
                if (command.cmd == "set_gacha") return command.params.value("flag", std::string("?"));
        return {};
    }

    testing_support::ScopedSocialNetwork sdk;
    std::string id;
};

TEST_F(CostumeCommandsTest, TheGachaStateIsReadFromAFirstResultWithIdZeroOnly) {
    // Four distinct values that can be recognised on the client, so a field filled from the wrong
    // key would be noticed.
    server.EditAccount(id, [](GameServerDouble::Account& a) {
        a.gachaRemainTime = 120;
        a.paidGachaCount = 7;
        a.salePayGacha = 1;
        a.gachaTutorial = 1;
    });
    network->GetGatchStatus();
    ASSERT_TRUE(PumpUntil([] { return GameGlobalData::isCompleteGachaNetwork; }));
    EXPECT_TRUE(GameGlobalData::isSuccessGachaNetwork);
    EXPECT_EQ(network->freeGachaRemaintime, 120);
    EXPECT_EQ(network->paidGachaCount, 7);
    EXPECT_EQ(network->salePayGacha, 1);
    EXPECT_EQ(network->is_tutorial, 1);
    EXPECT_EQ(network->gachaRewardItemList.result.size(), 6u);

    // A first result whose id is not 0 changes none of the five, but the contents still count.
    GameGlobalData::isCompleteGachaNetwork = false;
    // Both flags are cleared by hand, since the first request left them true and the checks below
    // would otherwise read its outcome.
    GameGlobalData::isSuccessGachaNetwork = false;
    network->gachaRewardItemList = {};
    // The first result would set the remaining time to 5 and the paid count to 1, but its id is 1,
    // so 120 and 7 must survive. The second result holds one contents row, which replaces the
    // emptied list although the success flag stays false.
    server.QueueRaw(Reply::Json(R"([{"success":true,"id":1,"gacha_remain_time":5,"paid_gacha_count":1},
                                   {"success":true,"id":1,"result":[{"machine_type":1,"tag":1,"reward_1":16}]}])"));
    network->GetGatchStatus();
    ASSERT_TRUE(PumpUntil([] { return GameGlobalData::isCompleteGachaNetwork; }));
    EXPECT_FALSE(GameGlobalData::isSuccessGachaNetwork);
    EXPECT_EQ(network->freeGachaRemaintime, 120);
    EXPECT_EQ(network->paidGachaCount, 7);
    EXPECT_EQ(network->gachaRewardItemList.result.size(), 1u);

    // A failed request still ends the step.
    GameGlobalData::isCompleteGachaNetwork = false;
    // Completion and success are separate: code waiting for the completion flag must be released
    // by a failed request too, or it would wait forever.
    server.QueueRaw(Reply::Status(500));
    network->GetGatchStatus();
    EXPECT_TRUE(PumpUntil([] { return GameGlobalData::isCompleteGachaNetwork; }));
}

TEST_F(CostumeCommandsTest, WithoutAnAccountNothingIsSentAndNoCallbackRuns) {
    // "none" is the stored value that stands for having no account.
    LocalDataManager::Instance()->SetHVUID("none");
    network->GetGatchStatus();
    // Checked without pumping a frame, so the step has to complete inside the call itself.
    EXPECT_TRUE(GameGlobalData::isCompleteGachaNetwork);
    bool called = false;
    // The success and failure callbacks of all three commands set the same flag, so a single call
    // of any of them is caught.
    network->SetGatchStatus(GachaType::FREE_GACHA, 0, [&] { called = true; }, [&] { called = true; });
    network->SetWearCostume(31, [&] { called = true; }, [&](const std::string&) { called = true; });
    network->ClaimCostumeItem(31, [&](const CostumeReward&) { called = true; }, [&](int) { called = true; });
    // Gives a callback or request that was merely deferred the chance to appear before the checks.
    PumpFrames(10);
    EXPECT_FALSE(called);
    EXPECT_EQ(server.PostCount(), 0u);
    EXPECT_FALSE(network->isNetWorking) << "the wait display comes down";
}

TEST_F(CostumeCommandsTest, ADrawAppliesItsFourResultsAndSavesTheCostumeRecord) {
    // The capsules hold costume 31 twice, with 2 and 3 pieces, around a different reward. The
    // reward list must keep all three entries, while the costume record adds the two up to
    // item_cnt 5.
    server.ScriptCapsules(true, {{{31, 2}, {16, 600}, {31, 3}}});
    // 500 coins less the price of 59 leave the 441 expected on the server and in the client's
    // record.
    ASSERT_EQ(Draw(GachaType::PAY_GACHA, 59), "ok");
    EXPECT_EQ(SentFlag(), "1");
    EXPECT_EQ(server.AccountOf(id)->coin, 441);
    EXPECT_EQ(network->userInfo()->coin, 441) << "the user record came with the draw";
    EXPECT_EQ(network->paidGachaCount, 1);
    ASSERT_EQ(network->myGachaRewardList.size(), 3u);
    EXPECT_EQ(network->myGachaRewardList[2].reward_id, 31);
    // The record was not loaded beforehand, so what is found here came with the draw's own reply.
    const CostumeInfo* costumes = network->TryToGetCostumeData();
    ASSERT_NE(costumes, nullptr);
    ASSERT_NE(costumes->Owned(31), nullptr);
    EXPECT_EQ(costumes->Owned(31)->item_cnt, 5);
    EXPECT_EQ(Events("COIN_CONSUMED_M_1"), 1);
    EXPECT_FALSE(network->isNetWorking);

    // The saved copy reads back as the same record.
    const engine::JsonResult<CostumeInfo> saved = engine::FromJson<CostumeInfo>(LocalDataManager::Instance()->LoadCostumeInfo());
    // The saved text must parse by itself, because it is what the client falls back on when the
    // server gives no record.
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved.value().myCostumeList.size(), costumes->myCostumeList.size());
    // The logged batch never shows the player's server id.
    for (const engine::LogLine& line : engine::Debug::CapturedLinesSnapshot())
        EXPECT_EQ(line.text.find(id), std::string::npos) << line.text;
}

TEST_F(CostumeCommandsTest, AFreeNthDrawIsSentAsTheCoinMachineAndReportsNoCoinsSpent) {
    server.EditAccount(id, [](GameServerDouble::Account& a) { a.paidGachaCount = 5; });
    // The price of 0 must not turn this into the free machine's draw: the flag is still "1", the
    // server charges 0, and no coin event is reported because no coins were spent.
    ASSERT_EQ(Draw(GachaType::PAY_GACHA, 0), "ok");
    EXPECT_EQ(SentFlag(), "1");
    EXPECT_EQ(server.AccountOf(id)->gachaCharged, std::vector<int>{0});
    EXPECT_EQ(Events("COIN_CONSUMED_M_1"), 0);
}

// A draw's reply counts only when it has four results and each of them reports success. The check
// has to cover the whole batch before anything is applied, otherwise a bad later result would
// leave the player with half a draw.
TEST_F(CostumeCommandsTest, AShortOrPartlyFailedDrawAppliesNothing) {
    // The cases break the rule in three ways: too few results, a result with no success field, and
    // one with success false. The last also carries a real reward in its first result, which must
    // not reach the reward list.
    const struct {
        const char* name;
        const char* body;
    } cases[] = {
        {"three results", R"([{"success":true,"reward":[]},{"success":true,"result":{}},{"success":true,"result":[]}])"},
        {"one without success", R"([{"success":true,"reward":[]},{"success":true,"result":{}},{"result":[]},
                                     {"success":true,"specCostume":[]}])"},
        {"one false", R"([{"success":true,"reward":[{"reward_id":16,"reward_num":60}]},{"success":true,"result":{}},
                          {"success":false},{"success":true,"specCostume":[]}])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from an empty list, so a reward found afterwards can only come from
        // that case.
        network->myGachaRewardList.clear();
        server.QueueRawFor("set_gacha", Reply::Json(c.body)); // for the draw: another request in flight cannot take it
        EXPECT_EQ(Draw(GachaType::FREE_GACHA, 0), "fail");
        EXPECT_TRUE(network->myGachaRewardList.empty());
        // Nothing in this test loads the costumes, so a record present here would have been taken
        // from the rejected reply.
        EXPECT_FALSE(network->costumeInfo.has_value());
        EXPECT_FALSE(network->isNetWorking);
    }
    server.QueueRawFor("set_gacha", Reply::Status(500));
    EXPECT_EQ(Draw(GachaType::FREE_GACHA, 0), "fail") << "a failed request tells the caller too";
}

TEST_F(CostumeCommandsTest, AWearIsRecordedOnlyWhenTheServerAcceptsIt) {
    // Adds costumes 31 and 32 to the double's default record, both unworn. The server accepts the
    // first and refuses the second, which gives the test both answers.
    server.EditAccount(id, [](GameServerDouble::Account& a) {
        a.costumes = GameServerDouble::DefaultCostumeRecord();
        a.costumes["myCostumeList"].push_back({{"iid", 31}, {"item_cnt", 5}, {"is_wear", 0}});
        a.costumes["myCostumeList"].push_back({{"iid", 32}, {"item_cnt", 1}, {"is_wear", 0}});
    });
    network->GetCostumeInfo();
    // The record has to arrive before wearing, since an accepted wear is marked in the client's
    // copy.
    ASSERT_TRUE(PumpUntil([] { return GameGlobalData::isSuccessCostumeNetwork; }));

    std::string outcome;
    network->SetWearCostume(31, [&] { outcome = "ok"; }, [&](const std::string& m) { outcome = "fail " + m; });
    ASSERT_TRUE(PumpUntil([&] { return !outcome.empty(); }));
    EXPECT_EQ(outcome, "ok");
    CostumeInfo* costumes = network->TryToGetCostumeData();
    ASSERT_NE(costumes->GetWearingCostumeInfo(), nullptr);
    EXPECT_EQ(costumes->GetWearingCostumeInfo()->iid, 31);
    // Only one costume is worn at a time, so 30 must not remain marked beside 31.
    EXPECT_EQ(costumes->Owned(30)->is_wear, 0);
    EXPECT_EQ(CostumeInfo::GetCurrentCostumeIID(), 31);

    // Cleared because the pump waits for a non-empty outcome; the previous "ok" would end it at
    // once.
    outcome.clear();
    network->SetWearCostume(32, [&] { outcome = "ok"; }, [&](const std::string& m) { outcome = "fail " + m; });
    ASSERT_TRUE(PumpUntil([&] { return !outcome.empty(); }));
    EXPECT_EQ(outcome, "fail not wearable");
    // The refusal leaves the earlier choice standing: 31 is still worn.
    EXPECT_EQ(costumes->GetWearingCostumeInfo()->iid, 31);

    outcome.clear();
    server.QueueRaw(Reply::Status(503));
    network->SetWearCostume(32, [&] { outcome = "ok"; }, [&](const std::string& m) { outcome = "fail " + m; });
    ASSERT_TRUE(PumpUntil([&] { return !outcome.empty(); }));
    // rfind with position 0 tests for a beginning. The text after "requestFailed : " depends on
    // the failure and is left open.
    EXPECT_EQ(outcome.rfind("fail requestFailed : ", 0), 0u) << outcome;
}

TEST_F(CostumeCommandsTest, AClaimGrantsTheWornCostumesItemAndARefusalStillSetsTheCharge) {
    server.EditAccount(id, [](GameServerDouble::Account& a) {
        a.costumes = GameServerDouble::DefaultCostumeRecord();
        // Replaces the whole list so that 31 is the worn costume, which is the one the claim is
        // for.
        a.costumes["myCostumeList"] = engine::Json::array({{{"iid", 30}, {"item_cnt", 1}, {"is_wear", 0}},
                                                          {{"iid", 31}, {"item_cnt", 5}, {"is_wear", 1}}});
    });
    network->GetCostumeInfo();
    ASSERT_TRUE(PumpUntil([] { return GameGlobalData::isSuccessCostumeNetwork; }));
    EXPECT_EQ(network->myChargeRemainTime(), 0);

    std::optional<CostumeReward> granted;
    std::optional<int> refused;
    // Clears both results first, so whichever is set afterwards belongs to this claim. It returns
    // true as soon as either callback has run and false when neither does in time.
    const auto claim = [&] {
        granted.reset();
        refused.reset();
        network->ClaimCostumeItem(31, [&](const CostumeReward& r) { granted = r; }, [&](int left) { refused = left; });
        return PumpUntil([&] { return granted || refused; });
    };
    ASSERT_TRUE(claim());
    ASSERT_TRUE(granted);
    EXPECT_EQ(granted->reward_1, 16);
    EXPECT_EQ(granted->reward_1_num, 3600);
    // A granted claim starts the charge, and the client takes its length from the server.
    EXPECT_EQ(network->myChargeRemainTime(), server.CostumeClaimCharge());
    ASSERT_EQ(network->history_claim_str.size(), 1u);
    EXPECT_EQ(network->history_claim_str[0].claim_count, "1");

    // Charging: refused, with the charge the server holds.
    network->set_myChargeRemainTime(5);
    ASSERT_TRUE(claim());
    EXPECT_EQ(refused, server.CostumeClaimCharge());
    EXPECT_EQ(network->myChargeRemainTime(), server.CostumeClaimCharge()) << "the refusal's charge is kept";

    server.QueueRaw(Reply::Status(500));
    ASSERT_TRUE(claim());
    // A failed request has no charge to report, so the refusal callback receives 9999 instead.
    // This differs from a server refusal, which passes the real remaining charge.
    EXPECT_EQ(refused, 9999);
}

TEST_F(CostumeCommandsTest, TheCostumeRecordComesFromTheSavedFileWhenTheServerCannotBeReached) {
    // The first, successful request is what writes costumeInfo.json; without it the fallback below
    // would have no file to read.
    network->GetCostumeInfo();
    ASSERT_TRUE(PumpUntil([] { return GameGlobalData::isSuccessCostumeNetwork; }));
    ASSERT_TRUE(engine::FileSystem::Exists(h.dataDir() / "costumeInfo.json"));
    // Remembered to show that the record read from the file is as complete as the one from the
    // server.
    const std::size_t specs = network->TryToGetCostumeData()->specCostume.size();

    network->costumeInfo.reset();
    server.QueueRaw(Reply::Status(500));
    network->GetCostumeInfo();
    // Waits for the record itself and not for the success flag, which is still true from the first
    // request and would end the wait immediately.
    ASSERT_TRUE(PumpUntil([this] { return network->costumeInfo.has_value(); }));
    EXPECT_EQ(network->TryToGetCostumeData()->specCostume.size(), specs);

    // Without an account the file is read at once.
    network->costumeInfo.reset();
    LocalDataManager::Instance()->SetHVUID("none");
    network->GetCostumeInfo();
    // No frames are pumped in between, so the record must be there when the call returns.
    EXPECT_TRUE(network->costumeInfo.has_value());
}

// Numbers may arrive as texts or as numbers: "31" and 2 both become integers. An unknown key is
// ignored, and a value that is not an object gives a row with reward_id 0 and no error.
TEST_F(CostumeCommandsTest, ACapsuleRowIsReadFromItsTexts) {
    const GachRewardList row = NetworkManager::ParseGachaReward(
        engine::Json{{"mid", "4"}, {"reward_id", "31"}, {"reward_num", 2}, {"other", "x"}});
    EXPECT_EQ(row.mid, 4);
    EXPECT_EQ(row.reward_id, 31);
    EXPECT_EQ(row.reward_num, 2);
    EXPECT_EQ(NetworkManager::ParseGachaReward(engine::Json::array()).reward_id, 0);
}

} // namespace
} // namespace server_tests
