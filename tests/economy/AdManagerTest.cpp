// The ad manager over the scripted SDK: the load chain with its retries and block, the
// delayed result and who hears it, consent before a show, sound, age-graded requests and
// the interstitial.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analytics/consent/CoppaGDPRChecker.h"
#include "analytics/consent/GoogleFamilyPolicyManager.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/Singleton.h"
#include "economy/AdManager.h"
#include "engine/Audio.h"
#include "engine/Debug.h"
#include "engine/KeyValueStore.h"
#include "social/FacebookManager.h"
#include "support/EngineHarness.h"
#include "support/PickerAnswers.h"
#include "support/ScriptedAdSdk.h"
#include "support/ScriptedInstallAttribution.h"
#include "support/ScriptedSocialNetwork.h"

namespace {

using testing_support::ScriptedAdSdk;
using Load = ScriptedAdSdk::Load;
using Step = ScriptedAdSdk::Step;

// A plain function cannot capture a fixture member, so its count lives here and outlasts a test;
// the test that uses it sets it back to 0 first.
int g_resultCalls = 0;
void CountResult(bool) { ++g_resultCalls; }

// An absent key reads as empty text, so a caller that must tell absent from empty has to ask
// Contains as well.
std::string Txt(const platform::EventParameters& parameters, std::string_view key) {
    const platform::EventValue* value = parameters.Find(key);
    return value ? platform::EventValueText(*value) : std::string();
}
// The same rule for parameters that hold plain strings, so the tests read either kind of event
// with one call.
std::string Txt(const platform::TextParameters& parameters, std::string_view key) {
    const std::string* value = parameters.Find(key);
    return value ? *value : std::string();
}

class AdManagerTest : public ::testing::Test {
protected:
    // The fixture's members, the engine harness among them, are already built when this runs. The
    // old state is dropped before Instance() is asked for the manager, so a test does not start
    // with the load state or subscriptions of the one before.
    void SetUp() override {
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
        AdManager::ResetForTest();
        ads = AdManager::Instance();
        ASSERT_NE(ads, nullptr);
    }
    // Runs before the fixture's members are destroyed, so the singletons are dropped while the
    // engine and the scripted services still exist.
    void TearDown() override {
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
    }

    // Started with a video loaded and nothing pending.
    void StartLoaded() {
        // The switch is on only for the start-up call, so its loads are answered inside it.
        // Switched off again, it leaves the load requested at a later close pending until the test
        // answers it.
        sdk->answerAtOnce = true;
        ads->InitAdMediation();
        sdk->answerAtOnce = false;
        // A failed ASSERT here leaves only this helper; the calling test still goes on.
        ASSERT_TRUE(ads->IsAdLoaded());
    }
    // Counts every rewarded load requested since the fixture was built, answered or not. What
    // still waits for an answer is PendingRewardedLoads().
    int RewardedLoads() const {
        int n = 0;
        for (const auto& load : sdk->loads) n += load.kind == "rewarded";
        return n;
    }
    // The results raised to one handler from now on.
    std::vector<bool>& Listen() {
        // Each call adds one more handler writing to the same vector. A test that listens again in
        // a loop must clear OnAdResult first, or one result would be recorded twice.
        ads->OnAdResult.Add([this](bool result) { results.push_back(result); });
        return results;
    }

    // Declared first: the SDK outlives the engine and the manager in it.
    testing_support::ScopedAdSdk sdk;
    testing_support::ScopedInstallAttribution attribution;
    testing_support::ScopedSocialNetwork social;
    // Declared after the scripted services, so it is built once they exist and destroyed while
    // they are still there.
    testing_support::EngineHarness h;
    // Not owned: set in SetUp, and nothing in the fixture deletes it.
    AdManager* ads = nullptr;
    std::vector<bool> results;
};

// The second start-up call must add nothing: one initialisation and one load of each kind. The
// loads are checked by position, so the interstitial has to be requested before the video. No
// answer is given here, which is why the video still counts as loading at the end.
TEST_F(AdManagerTest, StartUpInitialisesOnceTakesTheVideoAndLoadsBothKinds) {
    ads->InitAdMediation();
    ads->InitAdMediation();
    EXPECT_EQ(sdk->initializeCalls, 1);
    EXPECT_EQ(sdk->appId, platform::AdSdk::AppId());
    EXPECT_TRUE(sdk->pauseOnBackground);
    ASSERT_EQ(sdk->loads.size(), 2u);
    EXPECT_EQ(sdk->loads[0].kind, "interstitial");
    EXPECT_EQ(sdk->loads[1].kind, "rewarded");
    EXPECT_EQ(sdk->loads[1].unitId, platform::AdSdk::RewardedUnitId());
    EXPECT_EQ(sdk->interstitialUnits, std::vector<std::string>{platform::AdSdk::InterstitialUnitId()});
    EXPECT_TRUE(ads->isLoadingRewardAD);
    EXPECT_FALSE(ads->IsAdLoaded());
}

TEST_F(AdManagerTest, NothingLoadsOrShowsBeforeStartUp) {
    EXPECT_FALSE(ads->IsAdLoaded());
    EXPECT_FALSE(ads->IsInterstitialReady());
    ads->RequestRewardBasedVideo();
    EXPECT_TRUE(sdk->loads.empty());
    int completed = 0;
    ads->ShowInterstitial(GameConstant::ADType::I_CONTINUE_SUCCESS, "continue_success", [&] { ++completed; });
    // Checked without stepping a frame: the action has to run inside the call, so a caller waiting
    // on it is not held up when no advertisement can show.
    EXPECT_EQ(completed, 1);
}

// Four failures: three reloads at once, blocked from the third failure on (a failure
// handler sees the count before the current failure is added), no fifth load; a later
// requested load that succeeds unblocks.
TEST_F(AdManagerTest, FourFailuresThreeReloadsThenBlockedUntilALoadSucceeds) {
    // The tests of this fixture that read the attribution events set this before start-up.
    CoppaGDPRChecker::Instance()->isOver13 = true;
    std::vector<bool> blockedSeen;
    // Samples the block from inside the failure handler. Over the four failures the handler sees
    // retry counts 0, 1, 2 and 3, so only the last sample is true.
    ads->OnAdFailedToLoad.Add([&](std::string) { blockedSeen.push_back(ads->IsAdBlocked()); });
    sdk->rewardedLoads = {Load::Fail("no fill"), Load::Fail("no fill"), Load::Fail("no fill"), Load::Fail("no fill")};
    ads->InitAdMediation();
    // A failed answer requests a reload, which gives the next pass something to answer; the loop
    // ends at the first pass that finds nothing pending. The limit of 6 is above the four loads
    // expected, so a chain that kept reloading would fail the count below instead of hanging the
    // test.
    for (int answer = 0; answer < 6 && sdk->AnswerRewardedLoads() > 0; ++answer) {
    }
    EXPECT_EQ(RewardedLoads(), 4);
    EXPECT_EQ(blockedSeen, (std::vector<bool>{false, false, false, true}));
    EXPECT_TRUE(ads->IsAdBlocked());
    EXPECT_TRUE(engine::Debug::HasLine("[PL_AD] AD BLOCKED"));
    EXPECT_TRUE(engine::Debug::HasLine("[PL_AD] OnAdFailedToLoad : no fill"));
    EXPECT_TRUE(engine::Debug::HasLine("[PL_AD] Load retrying... 3"));
    // The flag must be down after the last failure, because a request made while it is up is
    // cancelled and the block could then not be lifted.
    EXPECT_FALSE(ads->isLoadingRewardAD);

    // While blocked a load is one attempt: a failure reloads nothing.
    sdk->rewardedLoads = {Load::Fail("still nothing")};
    // The block stops the automatic reloads, not an explicit request: this one goes out as load 5,
    // fails, and leaves nothing pending.
    ads->RequestRewardBasedVideo();
    sdk->AnswerRewardedLoads();
    EXPECT_EQ(RewardedLoads(), 5);
    EXPECT_EQ(sdk->PendingRewardedLoads(), 0);

    int loaded = 0;
    ads->OnAdLoaded.Add([&] { ++loaded; });
    // The scripted failure is used up, so this load gets the script's default answer, a success.
    // That sets the retry count back to 0, which lifts the block.
    ads->RequestRewardBasedVideo();
    sdk->AnswerRewardedLoads();
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(ads->retryCount, 0);
    EXPECT_FALSE(ads->IsAdBlocked());
    EXPECT_TRUE(ads->IsAdLoaded());

    int requested = 0;
    for (const auto& event : attribution->events)
        if (event.name == "hv_ad_rv_requested") {
            ++requested;
            EXPECT_EQ(Txt(event.parameters, "hv_placementID"), platform::AdSdk::RewardedUnitId());
        }
    // Four loads of the failing chain, one failed while blocked and one that succeeded: automatic
    // reloads are reported just like explicit requests.
    EXPECT_EQ(requested, 6);
}

TEST_F(AdManagerTest, ARequestWhileOneIsPendingIsCancelled) {
    CoppaGDPRChecker::Instance()->isOver13 = true;
    ads->InitAdMediation();
    // Taken after start-up, so the event of the load that is really pending is already counted and
    // any growth would come from the cancelled requests.
    const std::size_t events = attribution->events.size();
    ads->RequestRewardBasedVideo();
    ads->RequestRewardBasedVideo();
    EXPECT_EQ(RewardedLoads(), 1);
    EXPECT_EQ(attribution->events.size(), events) << "no tracker event for a cancelled request";
    EXPECT_TRUE(engine::Debug::HasLine("[PL_AD] RequestRewardBasedVideo - canceled by isLoadingRewardAD"));
    // A load that never answers keeps every later request cancelled.
    sdk->rewardedLoads = {Load::Never()};
    // Handling this entry gives the manager no callback, so its loading flag stays up and the next
    // request is cancelled too.
    sdk->AnswerRewardedLoads();
    ads->RequestRewardBasedVideo();
    EXPECT_EQ(RewardedLoads(), 1);
}

// The result comes 0.1 s after the close, only to handlers subscribed at the close, twice
// to a handler subscribed twice, with the next load already requested.
TEST_F(AdManagerTest, TheResultComesATenthAfterTheCloseToTheHandlersThereAtTheClose) {
    StartLoaded();
    g_resultCalls = 0;
    // Adding the same function twice keeps two entries, so the one result raised below counts 2.
    ads->OnAdResult.Add(&CountResult);
    ads->OnAdResult.Add(&CountResult);
    Listen();
    ads->ShowAd();
    // One load from start-up and one from the close. The default show script runs through to the
    // close inside ShowAd(), so the second is there as soon as the call returns.
    EXPECT_EQ(RewardedLoads(), 2) << "the next video is requested at the close";
    std::vector<bool> late;
    // Added inside the delay, after the close but before the result, to show that the receivers
    // are fixed at the close and not when the result is raised.
    ads->OnAdResult.Add([&](bool r) { late.push_back(r); });
    h.StepFrames(5); // 0.083 s
    EXPECT_TRUE(results.empty());
    // Seven frames in all, about 0.117 s at 60 frames a second, which is just past the 0.1 s
    // delay.
    h.StepFrames(2);
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(g_resultCalls, 2);
    EXPECT_TRUE(late.empty()) << "subscribed after the close";
}

TEST_F(AdManagerTest, WithoutAHandlerAtTheCloseNoResultIsRaised) {
    StartLoaded();
    ads->ShowAd();
    // The close has already happened inside ShowAd(), so this handler is too late, although the
    // 0.1 s have not yet passed.
    Listen();
    h.RunSeconds(0.5);
    EXPECT_TRUE(results.empty());
}

// The reward callback before the close, inside the 0.1 s after it, and later; and the
// SDK's other orders: no reward, leaving the app, closing at once.
TEST_F(AdManagerTest, AResultTableOfRewardOrders) {
    // A reward listed in the show steps comes before the close; the optional time is for one
    // raised by hand after it. The result is whatever is known 0.1 s after the close: a reward at
    // 0.05 s makes it true, one at 0.3 s finds false already raised.
    struct Case {
        const char* name;
        std::vector<Step> show;
        std::optional<double> rewardAfterCloseSeconds;
        bool result;
    };
    const Case cases[] = {
        {"reward before the close", {Step::Opening, Step::Started, Step::Rewarded, Step::Closed}, std::nullopt, true},
        {"reward 0.05 s after the close", {Step::Opening, Step::Started, Step::Closed}, 0.05, true},
        {"reward 0.3 s after the close", {Step::Opening, Step::Started, Step::Closed}, 0.3, false},
        {"closed early, no reward", {Step::Opening, Step::Started, Step::Closed}, std::nullopt, false},
        {"left the app, then closed", {Step::Opening, Step::Started, Step::Leaving, Step::Closed}, std::nullopt, false},
        {"closes at once", {Step::Closed}, std::nullopt, false},
    };
    StartLoaded();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both the record and the handlers are cleared, so each case hears its own result exactly
        // once.
        results.clear();
        ads->OnAdResult.Clear();
        Listen();
        // In the first case StartLoaded() has already supplied the video. From the second on, this
        // answers the load requested at the previous case's close.
        sdk->rewardedLoads = {Load::Ok()};
        sdk->AnswerRewardedLoads();
        ASSERT_TRUE(ads->IsAdLoaded());
        sdk->rewardedShow = c.show;
        ads->ShowAd();
        EXPECT_TRUE(engine::AudioListener::paused() == false) << "the close resumes the sound";
        if (c.rewardAfterCloseSeconds) {
            h.RunSeconds(*c.rewardAfterCloseSeconds);
            sdk->RaiseRewarded(Step::Rewarded);
        }
        // Runs well past the delay. Comparing with a vector of one element also catches a second
        // result raised by the late reward.
        h.RunSeconds(0.5);
        EXPECT_EQ(results, std::vector<bool>{c.result});
    }
    EXPECT_TRUE(engine::Debug::HasLine("[PL_AD] OnAdRewarded after the result was raised; not granted"));
}

TEST_F(AdManagerTest, SoundPausesWhileTheVideoShowsAndResumesAtItsClose) {
    StartLoaded();
    // The script stops before the close, so the video stays up after ShowAd() returns and the test
    // raises the remaining steps itself. The reward alone must not bring the sound back; only the
    // close does.
    sdk->rewardedShow = {Step::Opening, Step::Started};
    ads->ShowAd();
    EXPECT_TRUE(engine::AudioListener::paused());
    sdk->RaiseRewarded(Step::Rewarded);
    EXPECT_TRUE(engine::AudioListener::paused());
    sdk->RaiseRewarded(Step::Closed);
    EXPECT_FALSE(engine::AudioListener::paused());
}

// A pending consent prompt comes first: accepted, the video shows; refused, nothing shows,
// nothing is paused and the handlers hear false 0.1 s later.
TEST_F(AdManagerTest, APendingConsentPromptIsAnsweredBeforeTheVideo) {
    // The number of shows is what the case adds, not a running total, so it is compared with a
    // count taken before the show.
    struct Case {
        const char* name;
        bool pending;
        std::optional<bool> accepted; // none: no prompt
        int shows;
        bool result;
    };
    const Case cases[] = {
        {"no prompt pending", false, std::nullopt, 1, true},
        {"accepted", true, true, 1, true},
        {"refused", true, false, 0, false},
    };
    StartLoaded();
    engine::Prefs::SetInt(CoppaGDPRChecker::SavePPKey, 1); // the consent part is already agreed
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        results.clear();
        ads->OnAdResult.Clear();
        // The first case still has the video from StartLoaded(). The other two each follow a case
        // that showed one, so the reload requested at that close has to be answered here.
        if (!ads->IsAdLoaded()) {
            sdk->rewardedLoads = {Load::Ok()};
            sdk->AnswerRewardedLoads();
        }
        const int showsBefore = sdk->rewardedShows;
        // Set anew in each case, so the answer given in an earlier case does not decide whether
        // this one prompts.
        CoppaGDPRChecker::Instance()->needToAgreeCoppaPolicy = c.pending;
        Listen();
        ads->ShowAd();
        if (c.accepted) {
            EXPECT_EQ(sdk->rewardedShows, showsBefore) << "nothing shows before the answer";
            // AnswerPicker returns whether there was a picker to answer. With a prompt pending,
            // ShowAd() must therefore have returned with the picker open and no video shown.
            ASSERT_TRUE(testing_support::AnswerPicker(*c.accepted)) << "the birth-date picker opens";
            EXPECT_FALSE(engine::AudioListener::paused());
        } else {
            // Used only as a probe: it must find no picker, so the refusal it carries reaches
            // nobody and the result stays true.
            EXPECT_FALSE(testing_support::AnswerPicker(false)) << "no picker without a pending consent";
        }
        h.RunSeconds(0.5);
        EXPECT_EQ(sdk->rewardedShows - showsBefore, c.shows);
        EXPECT_EQ(results, std::vector<bool>{c.result});
    }
}

// Callers ask IsAdLoaded() first; one that does not hears "no" instead of waiting for ever.
TEST_F(AdManagerTest, AShowWithoutALoadedVideoAnswersFalseAndPausesNothing) {
    // The video load is requested but not answered, so the show below finds none ready.
    ads->InitAdMediation();
    Listen();
    ads->ShowAd();
    EXPECT_FALSE(engine::AudioListener::paused());
    h.RunSeconds(0.2);
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_EQ(sdk->rewardedShows, 0);
}

TEST_F(AdManagerTest, ARefusedPromptWithoutAHandlerRaisesNothing) {
    StartLoaded();
    CoppaGDPRChecker::Instance()->needToAgreeCoppaPolicy = true;
    ads->ShowAd();
    ASSERT_TRUE(testing_support::AnswerPicker(false));
    // Subscribed after the refusal. As with a close, the receivers are those present at that
    // moment, so this handler hears nothing even after half a second.
    Listen();
    h.RunSeconds(0.5);
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(sdk->rewardedShows, 0);
}

// Every load carries a request graded by the saved age.
TEST_F(AdManagerTest, RequestsAreGradedByTheSavedAge) {
    // An empty rating means the request carries none. Age 10 is marked as child-directed and gets
    // no rating, 14 gives "T" and 30 gives "MA"; with no age stored the request is neither marked
    // nor rated.
    struct Case {
        std::optional<int> storedAge; // none: never asked
        bool childDirected;
        std::string rating;
    };
    const Case cases[] = {
        {std::nullopt, false, ""},
        {10, true, ""},
        {14, false, "T"},
        {30, false, "MA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedAge ? std::to_string(*c.storedAge) : std::string("never asked"));
        // The case without an age deletes the key instead of relying on it being absent, since
        // "never asked" must not read an age stored earlier.
        if (c.storedAge)
            engine::Prefs::SetInt(GoogleFamilyPolicyManager::kAgeKey, *c.storedAge);
        else
            engine::Prefs::DeleteKey(GoogleFamilyPolicyManager::kAgeKey);
        const platform::AdRequest request = AdManager::CreateAdRequest();
        EXPECT_EQ(request.childDirected, c.childDirected);
        EXPECT_EQ(request.Extra("max_ad_content_rating"), c.rating);
        // The rating is the only extra a request may carry, so nothing else slips in unnoticed.
        EXPECT_LE(request.extras.size(), 1u);
    }
    // The table leaves age 30 stored, so 14 is set again before start-up. The loop then shows that
    // the interstitial and the video loads both take the grade.
    engine::Prefs::SetInt(GoogleFamilyPolicyManager::kAgeKey, 14);
    ads->InitAdMediation();
    for (const auto& load : sdk->loads) EXPECT_EQ(load.request.Extra("max_ad_content_rating"), "T") << load.kind;
}

// Not ready: the action runs at once and nothing is sent. Shown: steps 1 (with the start
// event), 2 and 3, the action once at the close, and the same object loads again.
TEST_F(AdManagerTest, TheInterstitialShowsItsStepsRunsItsActionOnceAndReloads) {
    social->Init([] {}, [](bool) {});
    CoppaGDPRChecker::Instance()->isOver13 = true;
    ads->InitAdMediation();
    int completed = 0;
    // The interstitial load is requested but unanswered, so this show takes the path that is not
    // ready: the action runs inside the call and the SDK is not asked to show.
    ads->ShowInterstitial(GameConstant::ADType::I_CONTINUE_SUCCESS, "continue_success", [&] { ++completed; });
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(sdk->interstitialShows, 0);
    EXPECT_TRUE(engine::Debug::HasLine("Interstitial is not ready yet - call onComplete()"));

    sdk->AnswerInterstitialLoads();
    ASSERT_TRUE(ads->IsInterstitialReady());
    sdk->interstitialShow = {Step::Opening, Step::Leaving, Step::Closed};
    // Drops what was recorded before, so the names and steps below belong to this one show.
    social->events.clear();
    // Opening gives step "1. AD Start" and the start event, leaving gives "2 - 1.AD to Link" and
    // closing gives "2 - 2.AD to game": four events, of which three are steps. The action runs at
    // the close, so leaving the app must not count as completion.
    ads->ShowInterstitial(GameConstant::ADType::I_CONTINUE_SUCCESS, "continue_success", [&] { ++completed; });
    EXPECT_EQ(completed, 2);
    std::vector<std::string> names;
    std::vector<std::string> steps;
    for (const auto& event : social->events) {
        names.push_back(event.name);
        // The start event is kept out of the steps; it would otherwise add an empty text to them.
        if (event.name == "INTERSTITAL_AD_STEP_M") steps.push_back(Txt(event.parameters, "STEP"));
        EXPECT_EQ(Txt(event.parameters, "INTERSTITAL_AD_TYPE"), "Clear Count");
    }
    EXPECT_EQ(names, (std::vector<std::string>{"INTERSTITAL_AD_STEP_M", "INTERSTITAL_AD_STARTED_M",
                                               "INTERSTITAL_AD_STEP_M", "INTERSTITAL_AD_STEP_M"}));
    EXPECT_EQ(steps, (std::vector<std::string>{"1. AD Start", "2 - 1.AD to Link", "2 - 2.AD to game"}));
    EXPECT_EQ(sdk->interstitialUnits.size(), 1u) << "the same object loads again";
    int interstitialLoads = 0;
    for (const auto& load : sdk->loads) interstitialLoads += load.kind == "interstitial";
    // One load from start-up and one requested at the close, both on the single unit counted
    // above.
    EXPECT_EQ(interstitialLoads, 2);
    bool impression = false;
    for (const auto& event : attribution->events)
        impression |= event.name == "af_ad_impression" && Txt(event.parameters, "af_ad_type") == "Interstitial";
    EXPECT_TRUE(impression);

    // Its only load failed: every show completes at once.
    sdk->interstitialLoads = {Load::Fail("no fill")};
    // Answers the reload requested at the close above. With it failed, the next show raises the
    // completed count to 3 while the SDK's show count stays at 1.
    sdk->AnswerInterstitialLoads();
    ads->ShowInterstitial(GameConstant::ADType::I_QUIT, "quit", [&] { ++completed; });
    EXPECT_EQ(completed, 3);
    EXPECT_EQ(sdk->interstitialShows, 1);
}

// Two ways for a subscription to end: its handle is disposed while the owner lives, or the owner
// is destroyed while the handle is still held. Either must leave the event with no handler.
TEST_F(AdManagerTest, ScopedSubscriptionsEndWithTheirOwnerOrHandle) {
    engine::GameObject* owner = engine::GameObject::Create("owner");
    int heard = 0;
    // The template arguments are the event's own argument types: none here, bool for the result
    // event below.
    engine::Subscription sub = ads->Subscribe<>(&AdManager::OnAdLoaded, owner, [&] { ++heard; });
    ads->OnAdLoaded.Invoke();
    sub.Dispose();
    // Raised again after the disposal: the count stays at 1.
    ads->OnAdLoaded.Invoke();
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(ads->OnAdLoaded.IsEmpty());
    engine::Subscription bound = ads->Subscribe<bool>(&AdManager::OnAdResult, owner, [&](bool) { ++heard; });
    engine::Destroy(owner);
    // A frame is stepped after the destroy before the event is expected to be empty.
    h.StepFrame();
    EXPECT_TRUE(ads->OnAdResult.IsEmpty());
    bound.Dispose(); // after its owner: harmless
}

} // namespace

namespace {

// The reward event's derived values, by a table of the cases that show each rule.
TEST(AdRewardEventTest, TheRewardTypesGroupAndLevelsAreDerivedAsReported) {
    // This test has no fixture, so it resets the shared state itself, here and again after the
    // table.
    ResetSingletonsForTest();
    GameGlobalData::ResetForTest();
    testing_support::ScopedSocialNetwork social;
    testing_support::EngineHarness h;
    social->Init([] {}, [](bool) {});
    // Level 5 is reported as 6, the next playable one. Levels 15 and 16 lie on either side of a
    // stage change, from 2 to 3. A coin reward carries its amount in the plain type too,
    // "Coin+50", while a move gives "Move" there and "Move+3" only in the specific type. A
    // location, when given, is added to the specific type, as in "Coin+50 : Store".
    struct Case {
        const char* uid;
        const char* access;
        const char* type;
        int amount;
        const char* location;
        int level;
        int scene;
        std::string rewardType, specific, group, where;
        int highest, stage;
    };
    const Case cases[] = {
        {"1234", "Coin Store from Lobby", "Coin", 50, "Store", 5, GameGlobalData::LOBBY_SCENE, "Coin+50",
         "Coin+50 : Store", "A_2", "Lobby", 6, 2},
        {"1236", "3move from ingame", "Move", 3, "", 15, GameGlobalData::INGAME_SCENE, "Move", "Move+3", "B_2",
         "In-game", 16, 2},
        {"guest", "Life Store from Lobby", "Life", 1, "", 16, 0, "Life", "Life+1", "A_2", "", 17, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uid);
        // A fresh record for each case, so nothing carries over but what is set here. The 30 days
        // since registration give the "More than 28 days" text expected below.
        UserGameDataContainer record;
        record.userInfo.hv_uid = c.uid;
        record.userInfo.reg_since_ago = 30;
        GameDataManager::Instance()->gameDataContainer = std::move(record);
        GameGlobalData::NowPlayLevel = c.level;
        GameGlobalData::CURRENT_SCENE = c.scene;
        social->events.clear();
        FacebookManager::Instance()->SendAppEventADRewardComplete(c.access, c.type, c.amount, c.location);
        // Stops the test when nothing was sent, because front() on an empty list is undefined.
        ASSERT_EQ(social->events.size(), 1u);
        const auto& p = social->events.front().parameters;
        EXPECT_EQ(social->events.front().name, "REWARD_AD_WATCHING_COMPLETED_M_2");
        EXPECT_EQ(Txt(p, "AD_REWARD_TYPE"), c.rewardType);
        EXPECT_EQ(Txt(p, "AD_REWARD_TYPE_SPECIFIC"), c.specific);
        EXPECT_EQ(Txt(p, "USER_GROUP"), c.group);
        EXPECT_EQ(Txt(p, "WHERE"), c.where);
        // Txt() reads an absent key as empty, so the check above passes either way for scene 0;
        // this one requires the key to be left out altogether.
        EXPECT_EQ(p.Contains("WHERE"), c.scene != 0);
        EXPECT_EQ(Txt(p, "PLAYER_LEVEL_HIGHEST_PLAYABLE"), std::to_string(c.highest));
        EXPECT_EQ(Txt(p, "PLAYER_STAGE_HIGHEST_PLAYABLE"), std::to_string(c.stage));
        EXPECT_EQ(Txt(p, "SHOWN_TO_WHOM"), "More than 28 days since installed");
        EXPECT_EQ(Txt(p, "ACCESSED_BY"), c.access);
    }
    ResetSingletonsForTest();
    GameGlobalData::ResetForTest();
}

} // namespace
