// Store purchases must survive the game being killed at any moment: every purchase the store
// was paid for is credited by the game server exactly once and its unlimited lives granted
// exactly once, however the run ended.
//
// The parent starts this test binary again as a child that buys through the desktop store, one
// purchase after another, and prints each transaction the store has been paid for (the store
// keeps it on disk before it answers). The parent kills the child with SIGKILL at a random
// moment, starts the game again over the same data folder, lets the store service deliver what
// is left, and in the end checks the double's credits, the lives and the empty ledger.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/Singleton.h"
#include "economy/StoreService.h"
#include "engine/Debug.h"
#include "engine/KeyValueStore.h"
#include "engine/Settings.h"
#include "platform/InAppStore.h"
#include "server/NetworkManager.h"
#include "support/ChildProcess.h"
#include "support/EngineHarness.h"
#include "support/GameServerDouble.h"
#include "support/ScriptedNetworkReachability.h"
#include "support/TempFolder.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kChildDirVariable = "DORVANE_STORE_CRASH_DIR";
constexpr const char* kChildUrlVariable = "DORVANE_STORE_CRASH_URL";
constexpr int kRuns = 50;
constexpr int kBundleLives = 7200;

struct Product {
    const char* id;
    int itemId;
};
// The Super bundle grants unlimited lives on the device; the coin packs only coins.
constexpr Product kProducts[] = {{"dv2_super_bundle_pack", 13}, {"dv2_coin_60", 1}, {"dv2_coin_500", 4}};

// A game run's settings and saved game data over the data folder, as after a login.
void StartGame(const std::string& url) {
    ResetSingletonsForTest();
    GameGlobalData::ResetForTest();
    engine::Settings::ResetForTest();
    engine::Settings::Set(NetworkManager::kDevUrlSetting, url);
    engine::Settings::Set(NetworkManager::kLiveUrlSetting, url);
    engine::Settings::Set(platform::InAppStore::kOutcomeSetting, "paid");
    // A fresh desktop store, which reads this data folder's purchase file.
    platform::InAppStore::Exchange(nullptr);
}

void SetGameData() {
    UserGameDataContainer record;
    record.userInfo.hv_uid = LocalDataManager::Instance()->GetHVUID();
    PackageList_Json super;
    super.pid = 13;
    super.bundle_1_id = 10;
    super.bundle_1_cnt = kBundleLives;
    record.packageList = {super};
    GameDataManager::Instance()->gameDataContainer = std::move(record);
}

void Pump(testing_support::EngineHarness& h, const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        h.StepFrame();
        std::this_thread::sleep_for(1ms);
    }
}

// The child: buys for as long as it lives.
TEST(StoreCrashChild, BuysThroughTheDesktopStore) {
    const char* dir = std::getenv(kChildDirVariable);
    const char* url = std::getenv(kChildUrlVariable);
    if (!dir || !url) GTEST_SKIP() << "run by StoreCrashTest only";
    StartGame(url);
    testing_support::ScopedNetworkReachability reachability;
    testing_support::EngineHarness h{std::filesystem::path(dir)};
    engine::Debug::SetConsoleOutput(false);
    SetGameData();
    NetworkManager::Instance()->retry = 0;
    StoreService* service = StoreService::Instance();
    service->StartUp(true);
    for (int n = 0;; ++n) {
        const Product& product = kProducts[n % std::size(kProducts)];
        bool ended = false;
        service->BuyProduct(
            product.id, product.itemId, nullptr,
            [&](const StorePurchase& purchase) {
                std::printf("paid %s\n", purchase.transactionId.c_str());
                std::fflush(stdout);
                StoreService::Instance()->FinishPurchase(
                    purchase, nullptr, [&] { ended = true; }, [&] { ended = true; });
            },
            [&](const std::string&) { ended = true; });
        Pump(h, [&] { return ended; }, 10s);
    }
}

using Child = testing_support::ChildProcess;

// The transactions the child printed before it was killed. The kill comes after a random
// number of them and a random pause, so it lands anywhere in a purchase.
std::vector<std::string> RunAndKill(Child& child, std::mt19937& random) {
    std::vector<std::string> printed;
    const int before = std::uniform_int_distribution<int>(0, 2)(random);
    const auto take = [&printed](const char* line) {
        char id[128];
        if (std::sscanf(line, "paid %127s", id) == 1) printed.emplace_back(id);
    };
    char line[256];
    while (static_cast<int>(printed.size()) < before && std::fgets(line, sizeof line, child.out)) take(line);
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 15000)(random)));
    kill(child.pid, SIGKILL);
    int status = 0;
    waitpid(child.pid, &status, 0);
    while (std::fgets(line, sizeof line, child.out)) take(line);
    std::fclose(child.out);
    return printed;
}

TEST(StoreCrashTest, EveryPaidPurchaseIsCreditedOnceAndItsLivesGrantedOnceAfterAKillAtAnyMoment) {
    if (std::getenv(kChildDirVariable)) GTEST_SKIP();
    testing_support::TempFolder data;
    testing_support::GameServerDouble server;
    ASSERT_TRUE(server.Start());
    const std::string account = server.CreateAccount();
    std::mt19937 random(testing_support::EngineHarness::kSeed);
    {   // the account exists before the child buys
        ResetSingletonsForTest();
        testing_support::EngineHarness h{data.path()};
        LocalDataManager::Instance()->SetHVUID(account);
        h.StepFrame();
    }

    std::set<std::string> printedAll;
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        Child child = testing_support::SpawnTestChild(
            "StoreCrashChild.BuysThroughTheDesktopStore",
            {{std::string(kChildDirVariable), data.path().string()}, {std::string(kChildUrlVariable), server.Url()}});
        ASSERT_GT(child.pid, 0);
        for (const std::string& id : RunAndKill(child, random)) printedAll.insert(id);

        // The restart: the lobby's start brings the store up and delivers what is left.
        StartGame(server.Url());
        testing_support::ScopedNetworkReachability reachability;
        testing_support::EngineHarness h{data.path()};
        engine::Debug::CaptureLines(true);
        engine::Debug::ClearCapturedLines();
        testing_support::ExpectSavedStateReadable();
        SetGameData();
        StoreService* service = StoreService::Instance();
        service->StartUp(true);
        Pump(
            h,
            [&] {
                return platform::InAppStore::Current().IsReady() && !service->IsDelivering() &&
                       service->ledger().entries().empty() &&
                       platform::InAppStore::Current().UnfinishedTransactions().empty();
            },
            10s);
        EXPECT_TRUE(service->ledger().entries().empty()) << "the ledger ends empty";
        EXPECT_TRUE(platform::InAppStore::Current().UnfinishedTransactions().empty());
        EXPECT_FALSE(engine::Debug::HasLine("is unreadable"));
        engine::Debug::CaptureLines(false);
    }

    const auto credits = server.StoreCredits();
    int expectedCoins = 0, bundles = 0, replays = 0;
    for (const auto& [id, credit] : credits) {
        expectedCoins += server.StoreProductCoins(credit.productId);
        if (credit.productId == "dv2_super_bundle_pack") ++bundles;
        replays += credit.replays;
    }
    for (const std::string& id : printedAll) EXPECT_TRUE(credits.count(id)) << "paid purchase " << id << " was lost";
    EXPECT_EQ(server.AccountOf(account)->coin, expectedCoins) << "each credited once";
    EXPECT_EQ(server.AccountOf(account)->pay_count, static_cast<int>(credits.size()));

    StartGame(server.Url());
    testing_support::EngineHarness h{data.path()};
    EXPECT_EQ(engine::Prefs::GetInt("FreeFeedTime", 0), bundles * kBundleLives) << "lives granted once each";
    EXPECT_EQ(bundles > 0, engine::Prefs::GetInt("FreeLifeAble", 0) == 1);
    EXPECT_FALSE(engine::Prefs::HasKey(StoreLedger::kKey));
    EXPECT_FALSE(engine::Prefs::HasKey(StoreLedger::kAsideKey));
    std::printf("[store crash test] %d runs, %zu purchases printed, %zu credited, %d replays answered 0\n", kRuns,
                printedAll.size(), credits.size(), replays);
    engine::Settings::ResetForTest();
    platform::InAppStore::Exchange(nullptr);
    ResetSingletonsForTest();
    GameGlobalData::ResetForTest();
}

} // namespace
