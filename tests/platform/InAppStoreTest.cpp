// The store's start-up: the desktop store is ready on the next frame with no products; the
// scripted store answers as told.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/InAppStore.h"
#include "support/EngineHarness.h"
#include "support/ScriptedInAppStore.h"

namespace {

using testing_support::ScriptedInAppStore;

TEST(InAppStoreTest, DesktopStoreAnswersEveryCallOnTheNextFrameEvenWithTheGameFrozen) {
    testing_support::EngineHarness h;
    std::unique_ptr<platform::InAppStore> store = platform::InAppStore::CreateDesktop();
    std::vector<bool> answers;
    EXPECT_FALSE(store->IsReady());

    h.engine().SetTimeScale(0.f); // a paused game still hears back
    store->Initialize([&](bool ok) { answers.push_back(ok); });
    store->Initialize([&](bool ok) { answers.push_back(ok); });
    EXPECT_TRUE(answers.empty()) << "never inside the call";
    EXPECT_FALSE(store->IsReady());

    h.StepFrame();
    EXPECT_EQ(answers, (std::vector<bool>{true, true}));
    EXPECT_TRUE(store->IsReady());
    h.StepFrames(3);
    EXPECT_EQ(answers.size(), 2u) << "once per call";
}

TEST(InAppStoreTest, DesktopStoreReplacedBeforeItAnswersDropsTheAnswer) {
    testing_support::EngineHarness h;
    std::unique_ptr<platform::InAppStore> store = platform::InAppStore::CreateDesktop();
    int answers = 0;
    store->Initialize([&](bool) { ++answers; });
    store.reset();
    h.StepFrames(2);
    EXPECT_EQ(answers, 0);
}

TEST(InAppStoreTest, TheCurrentStoreIsTheDesktopOneUntilAFakeIsInstalled) {
    platform::InAppStore::Exchange(nullptr);
    {
        testing_support::ScopedInAppStore fake;
        fake->SetReady(true);
        EXPECT_TRUE(platform::InAppStore::Current().IsReady());
    }
    EXPECT_FALSE(platform::InAppStore::Current().IsReady()) << "a fresh desktop store after the fake";
    platform::InAppStore::Exchange(nullptr);
}

TEST(InAppStoreTest, ScriptedStoreAnswersOkFailsOrNeverAnswers) {
    struct Case {
        ScriptedInAppStore::Answer answer;
        std::vector<bool> answers;
        bool ready;
    };
    const Case cases[] = {
        {ScriptedInAppStore::Answer::Ok, {true}, true},
        {ScriptedInAppStore::Answer::Fail, {false}, false},
        {ScriptedInAppStore::Answer::Never, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        testing_support::ScopedInAppStore store;
        store->answer = c.answer;
        std::vector<bool> answers;
        platform::InAppStore::Current().Initialize([&](bool ok) { answers.push_back(ok); });
        EXPECT_EQ(store->initializeCalls, 1);
        EXPECT_EQ(answers, c.answers);
        EXPECT_EQ(store->IsReady(), c.ready);
        EXPECT_EQ(store->pendingCount(), c.answers.empty() ? 1 : 0);
    }
}

TEST(InAppStoreTest, ScriptedStoreCompletesWhatWaitsWhenTold) {
    testing_support::ScopedInAppStore store;
    store->answer = ScriptedInAppStore::Answer::Never;
    std::vector<bool> answers;
    store->Initialize([&](bool ok) { answers.push_back(ok); });
    store->Initialize([&](bool ok) { answers.push_back(ok); });
    EXPECT_TRUE(store->CompletePending(true));
    EXPECT_EQ(answers, (std::vector<bool>{true, true}));
    EXPECT_TRUE(store->IsReady());
    EXPECT_FALSE(store->CompletePending(true)) << "nothing waits any more";
}

} // namespace
