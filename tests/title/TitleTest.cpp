/*
 * Drives the title from boot to the lobby or level 1 without a game server: the age prompt, the
 * birth-month and consent checks, the guest start, the back key, the stored sound switches and the
 * events sent on the way. Some tests call the managers directly with tables of cases; others load
 * the boot scene and let the harness run its simulated time while an input script or direct
 * presses act on the screen. Much of the state is static, so the fixture resets it around each
 * test, and what happened is read from the captured log, the stored preferences and the scripted
 * social SDK.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "analytics/consent/CoppaGDPRChecker.h"
#include "analytics/consent/CoppaPopup2.h"
#include "analytics/consent/GDPR_Popup.h"
#include "analytics/consent/GoogleFamilyPolicyManager.h"
#include "analytics/events/AppEventInfo.h"
#include "analytics/events/InitialLaunchFunnelManager.h"
#include "analytics/events/PerformanceChecker.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/Singleton.h"
#include "core/popup/LogInConnectionLostPopup.h"
#include "core/popup/POPUP_DEFINE.h"
#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/KeyValueStore.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "server/NetworkManager.h"
#include "session/GamePlayScene.h"
#include "social/FacebookManager.h"
#include "support/EngineHarness.h"
#include "support/PickerAnswers.h"
#include "support/ScriptedNetworkReachability.h"
#include "support/ScriptedSocialNetwork.h"
#include "title/ForceUpdatePopup.h"
#include "title/GameStart.h"
#include "title/InputScript.h"
#include "title/Login.h"

namespace {

using Halvind::GDPR::GDPR_ACTIVATE_TYPE;
using Halvind::GDPR::GDPR_Json;

// Common ground for the title tests: clean static state, registered scenes and helpers that search
// the captured log.
class TitleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset before the scenes are registered, so that nothing a test loads meets a manager
        // left by the test before.
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
        POPUP_DEFINE::ResetForTest();
        PerformanceChecker::ResetForTest();
        InitialLaunchFunnelManager::ResetForTest();
        FacebookManager::ResetStaticsForTest();
        engine::Settings::ResetForTest();
        // The flag is static: a failed script in an earlier test would otherwise count against
        // this one.
        InputScript::failed = false;
        GameStart::RegisterScenes();
        GamePlayScene::Register();
    }
    void TearDown() override {
        // Settings and singletons are cleared here as well, since tests outside this fixture share
        // them.
        engine::Settings::ResetForTest();
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
        POPUP_DEFINE::ResetForTest();
    }

    static std::vector<std::string> Log() {
        std::vector<std::string> lines;
        for (const auto& line : engine::Debug::CapturedLinesSnapshot()) lines.push_back(line.text);
        return lines;
    }
    // Answers the whole lines, so callers can check for none, for exactly one, or print them.
    static std::vector<std::string> LogLines(std::string_view containing) {
        std::vector<std::string> found;
        for (const std::string& line : Log())
            if (line.find(containing) != std::string::npos) found.push_back(line);
        return found;
    }

    // A script that cannot be read fails the test with the parser's message; the empty list lets
    // the run go on to its own checks.
    static std::vector<InputScript::Step> ScriptFile(const char* name) {
        std::string error;
        auto steps = InputScript::Load(std::string(DORVANE_SCRIPT_DIR) + "/" + name, &error);
        EXPECT_TRUE(steps) << error;
        return steps.value_or(std::vector<InputScript::Step>{});
    }

    // As a member it is built before SetUp and outlives TearDown, so the engine is there for both.
    testing_support::EngineHarness h;
};

// A gate of its own for each case: the gate lives across scenes.
CoppaGDPRChecker* FreshGate(testing_support::EngineHarness& h) {
    // Destroy the old gates first and step a frame so that they are gone; after the reset,
    // Instance() then makes a new gate with none of the last case's answers.
    for (CoppaGDPRChecker* old : engine::FindObjectsOfType<CoppaGDPRChecker>(true)) engine::Destroy(old->gameObject());
    h.StepFrame();
    ResetSingletonsForTest();
    return CoppaGDPRChecker::Instance();
}

// Answers the open birth-date picker: January 2000 and OK, or close. False when none is open.
using testing_support::AnswerPicker;

// Look the prompt up again after a frame has run instead of keeping the pointer: accepting an age
// removes it.
GoogleFamilyPolicyPopup* Prompt() {
    const auto found = engine::FindObjectsOfType<GoogleFamilyPolicyPopup>();
    return found.empty() ? nullptr : found.front();
}

TEST_F(TitleTest, TheAgePromptTakesAtMostThreeDigitsAndStoresTheTypedAge) {
    struct Case {
        std::string typed;
        bool accepted;
        int stored;
        Enum_AgeGrade grade;
        bool over13;
    };
    // The grades change at 13 and 16, and the rows sit on both sides of each limit. An age of 0 is
    // a valid answer, so whether an age was given is told by the stored key and not by its value.
    const std::vector<Case> cases = {
        {"", false, 0, Enum_AgeGrade::None, false},
        {"0", true, 0, Enum_AgeGrade::Unter13, false},
        {"12", true, 12, Enum_AgeGrade::Unter13, false},
        {"13", true, 13, Enum_AgeGrade::Teen, true},
        {"15", true, 15, Enum_AgeGrade::Teen, true},
        {"16", true, 16, Enum_AgeGrade::MaturAudience, true},
        {"1234", true, 123, Enum_AgeGrade::MaturAudience, true}, // the fourth digit is refused
        {"2x0", true, 20, Enum_AgeGrade::MaturAudience, true},   // letters are not taken
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // An age left by the case before would answer at once, and no prompt would open.
        engine::Prefs::DeleteAll();
        std::optional<Enum_AgeGrade> answered;
        GoogleFamilyPolicyManager::CheckGoogleFamilyPolicy("gv", "1", [&](Enum_AgeGrade g) { answered = g; });
        GoogleFamilyPolicyPopup* prompt = Prompt();
        ASSERT_NE(prompt, nullptr);
        for (char ch : c.typed) prompt->TypeCharacter(ch);
        // The accept button shows once something has been typed.
        EXPECT_EQ(prompt->goAcceptButton->activeSelf(), !c.typed.empty());
        // Called directly even while the button is hidden, so the empty case shows that the
        // handler itself refuses.
        prompt->OnClickAccept();
        h.StepFrame();
        EXPECT_EQ(answered.has_value(), c.accepted);
        EXPECT_EQ(engine::Prefs::HasKey(GoogleFamilyPolicyManager::kAgeKey), c.accepted);
        if (!c.accepted) {
            EXPECT_NE(Prompt(), nullptr) << "the prompt waits for an age";
            // The refused prompt is still open; remove it so that the next case finds its own.
            engine::Destroy(Prompt()->gameObject());
            h.StepFrame();
            continue;
        }
        EXPECT_EQ(*answered, c.grade);
        EXPECT_EQ(engine::Prefs::GetInt(GoogleFamilyPolicyManager::kAgeKey), c.stored);
        // The date is stored beside the age because the grade later grows from it.
        EXPECT_TRUE(engine::Prefs::HasKey(GoogleFamilyPolicyManager::kRegDateKey));
        EXPECT_EQ(GoogleFamilyPolicyManager::IsOver13Age(), c.over13);
        EXPECT_EQ(Prompt(), nullptr);
    }
}

TEST_F(TitleTest, TheAgeGradeGrowsWithTheYearsButTheLoginFollowsTheTypedAge) {
    const std::int64_t now = engine::Time::LocalNowSeconds();
    engine::Prefs::SetInt(GoogleFamilyPolicyManager::kAgeKey, 12);
    // An age of 12 typed 730 days ago counts as about 14 now, which is Teen. IsOver13Age still
    // goes by the typed 12 and stays false.
    engine::Prefs::SetString(GoogleFamilyPolicyManager::kRegDateKey,
                             std::to_string(GoogleFamilyPolicyManager::PackLocalTime(now - 2 * 365 * 86'400)));
    EXPECT_EQ(GoogleFamilyPolicyManager::GetSavedAgeGrade(), Enum_AgeGrade::Teen);
    EXPECT_FALSE(GoogleFamilyPolicyManager::IsOver13Age());
    std::optional<Enum_AgeGrade> answered;
    GoogleFamilyPolicyManager::CheckGoogleFamilyPolicy("gv", "1", [&](Enum_AgeGrade g) { answered = g; });
    EXPECT_EQ(answered, Enum_AgeGrade::Teen) << "a stored age answers at once";
    EXPECT_EQ(Prompt(), nullptr);
    // Packing and unpacking a local time must give back the same second, or the years since the
    // answer would drift.
    EXPECT_EQ(GoogleFamilyPolicyManager::UnpackLocalTime(GoogleFamilyPolicyManager::PackLocalTime(now)), now);
}

TEST_F(TitleTest, TheConsentPolicyOfTheServerReply) {
    struct Case {
        int policy;
        int halvindStatus; // -1: no such record
        GDPR_ACTIVATE_TYPE type;
    };
    // Policies 1, 2 and 3 decide by themselves, and an unknown one such as 7 means ALL. Policy 0
    // falls back to the older record, whose 0, 1 and 2 mean OFF, NRU_ONLY and ALL; without that
    // record it is ALL again.
    const std::vector<Case> cases = {
        {1, -1, GDPR_ACTIVATE_TYPE::NRU_ONLY}, {2, -1, GDPR_ACTIVATE_TYPE::ALL}, {3, -1, GDPR_ACTIVATE_TYPE::OFF},
        {7, -1, GDPR_ACTIVATE_TYPE::ALL},      {0, 0, GDPR_ACTIVATE_TYPE::OFF},  {0, 1, GDPR_ACTIVATE_TYPE::NRU_ONLY},
        {0, 2, GDPR_ACTIVATE_TYPE::ALL},       {0, -1, GDPR_ACTIVATE_TYPE::ALL},
    };
    for (const Case& c : cases) {
        GDPR_Json data;
        data.gdpr_policy = c.policy;
        data.gdpr_halvind.status = c.halvindStatus;
        EXPECT_EQ(CoppaGDPRChecker::ActivateTypeOf(data), c.type) << c.policy << "/" << c.halvindStatus;
    }
    // With no data at all the strictest type applies.
    EXPECT_EQ(CoppaGDPRChecker::ActivateTypeOf(std::nullopt), GDPR_ACTIVATE_TYPE::ALL);
}

// The consent outcome of an activation type for a new or a returning player.
TEST_F(TitleTest, NewPlayersOnlyAsksNewPlayers) {
    struct Case {
        int policy;
        const char* hvUid;
        bool needToShow;
    };
    // The id "none" marks a player without an account. Policy 1 asks that player and not "abc123",
    // policy 2 asks both, and policy 3 asks neither.
    const std::vector<Case> cases = {
        {1, "none", true}, {1, "abc123", false}, {2, "none", true}, {2, "abc123", true},
        {3, "none", false}, {3, "abc123", false},
    };
    for (const Case& c : cases) {
        // Store the id before the gate handles the reply, since new or returning is told from it.
        engine::Prefs::SetString("hv_uid", c.hvUid);
        CoppaGDPRChecker* gate = FreshGate(h);
        engine::Json reply = engine::Json::array();
        // The policy arrives as text, so the reply handler has to turn "1" into a number.
        reply.push_back({{"success", true}, {"gdpr_policy", std::to_string(c.policy)}});
        gate->OnGDPRReply(&reply, nullptr);
        EXPECT_EQ(gate->isNeedToShowGDPR, c.needToShow) << c.policy << " " << c.hvUid;
        EXPECT_TRUE(gate->isGDPRCheckCompleted);
    }
    // A refused reply leaves no data and asks for nothing, although ActivateTypeOf alone answers
    // ALL when there is no data.
    CoppaGDPRChecker* gate = FreshGate(h);
    engine::Json refused = engine::Json::array();
    refused.push_back({{"success", false}});
    gate->OnGDPRReply(&refused, nullptr);
    EXPECT_FALSE(gate->isNeedToShowGDPR);
    EXPECT_FALSE(gate->gdprData.has_value());
}

TEST_F(TitleTest, TheAgeCheckByPolicyCountryAndStoredBirthMonth) {
    struct Case {
        int coppaPolicy;
        const char* country;
        bool storedBirth;
        const char* serverBirth;
        bool picker;     // the picker opens at the title
        bool deferred;   // the question waits for the first advertisement
        bool goesOn;     // the consent check follows
    };
    // Policy 0 asks nobody. Policy 1 opens the picker at the title, but not for BR, for an empty
    // code or when a birth month is stored. Policy 2 defers the question unless the server sends
    // exactly a year and a month: "2004,7" counts, while "2004", "2004,7,1" and "abc,7" are
    // treated as no answer.
    const std::vector<Case> cases = {
        {0, "US", false, "", false, false, true},
        {1, "BR", false, "", false, false, true},
        {1, "US", false, "", true, false, true},
        {1, "DE", true, "", false, false, true},
        {2, "US", false, "", false, true, false},
        {2, "US", false, "2004,7", false, false, true},
        {2, "US", false, "2004", false, true, false},
        {2, "US", false, "2004,7,1", false, true, false},
        {2, "US", false, "abc,7", false, true, false},
        {1, "", false, "", false, false, true}, // no code: outside both lists
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.coppaPolicy) + " " + c.country + " " + c.serverBirth);
        engine::Prefs::DeleteAll();
        if (c.storedBirth) {
            engine::Prefs::SetInt(CoppaGDPRChecker::kCoppaYearKey, 2000);
            engine::Prefs::SetInt(CoppaGDPRChecker::kCoppaMonthKey, 1);
        }
        // Made after the preferences are set, so that the gate starts from this case's stored
        // birth month.
        CoppaGDPRChecker* gate = FreshGate(h);
        gate->OnCountryCode(c.country);
        GDPR_Json data;
        data.coppa_policy = c.coppaPolicy;
        data.coppa_birth = c.serverBirth;
        gate->gdprData = data;
        // Left empty until the callback runs. An empty optional does not equal false, so the last
        // check also proves that the callback ran in the deferred cases.
        std::optional<bool> result;
        gate->CheckCoppa([&](bool goOn) { result = goOn; });
        // This both checks that a picker is open and answers it, so it has to come before `result`
        // is read: with a picker the callback waits for the OK.
        EXPECT_EQ(AnswerPicker(true), c.picker);
        EXPECT_EQ(gate->NeedToAgreeCoppaPolicy(), c.deferred);
        EXPECT_EQ(result, c.goesOn);
    }
}

TEST_F(TitleTest, TheDeferredPickerRunsTheConsentCheckAfterOK) {
    CoppaGDPRChecker* gate = CoppaGDPRChecker::Instance();
    gate->OnCountryCode("US");
    GDPR_Json data;
    // Policy 2 in a listed country without a birth month puts the question off.
    data.coppa_policy = 2;
    gate->gdprData = data;
    gate->isNeedToShowGDPR = true;
    gate->CheckCoppa([](bool) {});
    ASSERT_TRUE(gate->NeedToAgreeCoppaPolicy());

    std::optional<bool> shown;
    // Closing the picker reports false, stores nothing and keeps the question pending, so it can
    // be shown again below.
    gate->ShowReservedCoppaPopup([&](bool ok) { shown = ok; });
    ASSERT_TRUE(AnswerPicker(false));
    EXPECT_EQ(shown, false);
    EXPECT_TRUE(gate->NeedToAgreeCoppaPolicy()) << "closed: still pending";
    EXPECT_FALSE(engine::Prefs::HasKey(CoppaGDPRChecker::kCoppaYearKey));
    // The same request again, answered this time: the month is stored and the question is settled.
    gate->ShowReservedCoppaPopup([&](bool ok) { shown = ok; });
    ASSERT_TRUE(AnswerPicker(true));
    EXPECT_EQ(shown, true);
    EXPECT_FALSE(gate->NeedToAgreeCoppaPolicy());
    EXPECT_EQ(engine::Prefs::GetInt(CoppaGDPRChecker::kCoppaYearKey), 2000);
    EXPECT_TRUE(CoppaGDPRChecker::CheckAcceptPP_Local()) << "outside the consent countries it is stored silently";
}

TEST_F(TitleTest, TheBirthMonthWaitsForAnAccount) {
    CoppaGDPRChecker* gate = CoppaGDPRChecker::Instance();
    gate->SaveCoppaYearMonth(2001, 5);
    // Saving a birth month marks it as not yet sent.
    ASSERT_TRUE(gate->syncToServer);
    gate->SyncToServer(); // no account yet
    EXPECT_TRUE(gate->syncToServer) << "held until there is an account to send it for";
}

TEST_F(TitleTest, TheEnterByLabels) {
    // This is the label before any SetEnterBy call, so it relies on the reset in SetUp.
    EXPECT_EQ(PerformanceChecker::EnterBy(), "21. Player Entered Lobby by default");
    PerformanceChecker::SetEnterBy(PerformanceChecker::LobbyEnterBy::LOGIN_BUTTON);
    EXPECT_EQ(PerformanceChecker::EnterBy(), "13-1. Player Entered Lobby as FB User");
    PerformanceChecker::SetEnterBy(PerformanceChecker::LobbyEnterBy::GUEST_BUTTON);
    EXPECT_EQ(PerformanceChecker::EnterBy(), "13-2. Player Entered Lobby as Guest");
}

TEST_F(TitleTest, ScriptsAreReadStepByStep) {
    std::string error;
    // Comments and blank lines are skipped, which leaves three steps out of five lines.
    const auto steps = InputScript::Parse("# a comment\n1.0 type 20\n\n2.5 press AcceptButton\n3 back\n", &error);
    ASSERT_TRUE(steps) << error;
    ASSERT_EQ(steps->size(), 3u);
    EXPECT_EQ((*steps)[0].kind, InputScript::Step::Kind::Type);
    EXPECT_EQ((*steps)[1].argument, "AcceptButton");
    EXPECT_EQ((*steps)[2].kind, InputScript::Step::Kind::Back);
    // Times may not go backwards, since steps are played in file order. An unknown action and a
    // press without a button name are refused as well.
    EXPECT_FALSE(InputScript::Parse("2 press A\n1 press B\n", &error)) << "out of order";
    EXPECT_FALSE(InputScript::Parse("1 jump\n", &error));
    EXPECT_FALSE(InputScript::Parse("1 press\n", &error));
}

TEST_F(TitleTest, AStepWhoseButtonIsNotOnScreenFailsTheRun) {
    // The step is due at 0.5 s and the run lasts 1 s, so it is certain to be tried.
    InputScript::Run({{0.5, InputScript::Step::Kind::Press, "NoSuchButton"}});
    h.RunSeconds(1.0);
    EXPECT_TRUE(InputScript::failed);
    EXPECT_FALSE(LogLines("the button NoSuchButton is not on screen").empty());
}

// Boot, title, age, guest, and level 1 of a fresh device, offline, with the game's scripts.
TEST_F(TitleTest, AGuestsFirstRunReachesLevelOneOnce) {
    testing_support::ScopedSocialNetwork sdk;
    sdk->Init([] {}, [](bool) {});
    engine::SceneManager::LoadScene(GameStart::kSceneName);
    h.StepFrame();
    // What the social SDK's start sets; the start itself comes with the social session.
    FacebookManager::Instance()->isLaunchFunnel = true;
    // The script's times count from here, after the boot scene has had its first frame.
    InputScript::Run(ScriptFile("title-guest.script"));
    // Six seconds cover the typed age and the appearance of the buttons, but stop short of the
    // guest press.
    h.RunSeconds(6.0);
    EXPECT_EQ(engine::SceneManager::GetActiveSceneName(), "Login");
    EXPECT_EQ(engine::Prefs::GetInt(GoogleFamilyPolicyManager::kAgeKey), 20);
    Login* login = Login::Instance();
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(login->GuestButton->activeSelf());
    EXPECT_FALSE(LogLines("[LOADING] 10. FB Login / Guest Button Appeared").empty());
    h.RunSeconds(3.0); // the guest press at 8 s
    // Running past the login time-out lets the offline fallback happen whichever way it comes, and
    // would also expose a second scene load.
    h.RunSeconds(Login::LoginTimeout + 3.0);
    EXPECT_FALSE(InputScript::failed);
    EXPECT_EQ(engine::SceneManager::GetActiveSceneName(), GamePlayScene::kSceneName);
    EXPECT_EQ(GameGlobalData::NowPlayLevel, 1);
    // From the stored state: by the protocol's fallback or by the time-out, once.
    EXPECT_LE(LogLines("Time out!! Star with offline data").size(), 1u) << "the stored state is applied once";
    EXPECT_EQ(LogLines("[Login] loading scene").size(), 1u);
    const std::vector<std::string> steps = {"02. Login Scene Loading", "03. Title Screen Shown and Scroll Started",
                                            "10. FB Login / Guest Button Appeared", "11-2. Guest Button Clicked",
                                            "12-2. Loading Started as Guest"};
    // `at` moves on only when the next expected step is found. Were step 10 logged before step 03
    // and not again, `at` would stop at 2 and the check below would fail.
    std::size_t at = 0;
    for (const std::string& line : Log())
        if (at < steps.size() && line.find("[LOADING] " + steps[at]) != std::string::npos) ++at;
    EXPECT_EQ(at, steps.size()) << "the loading steps in order";
    // The scan above accepts repeats, so each step is also counted on its own.
    for (const std::string& step : steps) EXPECT_EQ(LogLines("[LOADING] " + step).size(), 1u) << step;

    // The same steps as events, each once and in order, the first-run copy beside each; and
    // the first-run funnel.
    const auto stepsOf = [&sdk](const std::string& name) {
        std::vector<std::string> sent;
        for (const auto& event : sdk->events)
            if (event.name == name) sent.push_back(std::get<std::string>(*event.parameters.Find("STEP")));
        return sent;
    };
    // The social SDK's start reports its own step first.
    std::vector<std::string> sentSteps = {"01. Facebook SDK Reset"};
    // Six entries are expected: the SDK's own step and the five from the log.
    sentSteps.insert(sentSteps.end(), steps.begin(), steps.end());
    EXPECT_EQ(stepsOf("LOADING_M"), sentSteps);
    EXPECT_EQ(stepsOf("FIRST_LOADING_M"), sentSteps);
    // The names are compared letter for letter as the game sends them, so a change of spelling on
    // either side breaks this.
    EXPECT_EQ(stepsOf("INITIAL_LAUNCH_FUNNEL_M_3"),
              (std::vector<std::string>{"00. App Launched", "01. Title Screen is Disaplyed",
                                        "02. Game Start Button Clicked", "03. Loading Resources Finished",
                                        "04-1. Level 1 : Entered", "04-2. Level 1 : Tutorial_2match 1"}));
}

TEST_F(TitleTest, TheBackKeyOnTheTitle) {
    // With an age stored the title goes straight on to its buttons.
    engine::Prefs::SetInt(GoogleFamilyPolicyManager::kAgeKey, 20);
    engine::SceneManager::LoadScene(GameStart::kSceneName);
    h.RunSeconds(4.0);
    Login* login = Login::Instance();
    ASSERT_TRUE(login->LoginButton->activeSelf());
    h.PressBack();
    h.RunSeconds(1.0);
    EXPECT_EQ(POPUP_DEFINE::POPUP_STATE(), POPUP_DEFINE::POPUP_QUIT) << "buttons shown, no popup: the quit popup";
    // A second press closes the quit popup and does not leave the game.
    h.PressBack();
    h.RunSeconds(1.0);
    EXPECT_EQ(POPUP_DEFINE::POPUP_STATE(), 0);

    // The title's connection popup (state 4) closes.
    LogInConnectionLostPopup* lost = LogInConnectionLostPopup::Instance();
    ASSERT_NE(lost, nullptr);
    lost->ShowPopup();
    h.RunSeconds(1.0);
    // Make sure the popup is up first; otherwise the back key would be acting on the bare title.
    ASSERT_EQ(POPUP_DEFINE::POPUP_STATE(), POPUP_DEFINE::POPUP_CONNECTION);
    h.PressBack();
    h.RunSeconds(1.0);
    EXPECT_FALSE(lost->IsOpen());
    EXPECT_EQ(POPUP_DEFINE::POPUP_STATE(), 0);

    // The update popup: with "force" 1 the back key does nothing; otherwise it closes it.
    ForceUpdatePopup* update = ForceUpdatePopup::Instance();
    // The mandatory popup comes first and stays open after the back key, so its round has to clean
    // up by hand.
    for (int force : {1, 0}) {
        NetworkManager::Instance()->forceUpdate = ForceUpdate{999, force, "t", "m", "https://example.invalid"};
        // The popup's callback writes to this local, so the popup must be closed before the round
        // ends.
        bool closed = false;
        update->ShowPopup([&] { closed = true; });
        h.RunSeconds(1.0);
        EXPECT_EQ(update->CloseObject->activeSelf(), force == 0);
        h.PressBack();
        h.RunSeconds(1.0);
        EXPECT_EQ(closed, force == 0) << force;
        EXPECT_EQ(POPUP_DEFINE::POPUP_STATE(), force == 1 ? POPUP_DEFINE::POPUP_FORCEUPDATE : 0);
        if (force == 1) {
            // Show the close button again and close the popup directly, so that the next round
            // starts with no popup open.
            update->CloseObject->SetActive(true);
            update->Close();
            h.RunSeconds(1.0);
        }
    }

    // While the spinner shows, nothing happens.
    login->SetActiveButton(false);
    h.PressBack();
    h.RunSeconds(1.0);
    EXPECT_EQ(POPUP_DEFINE::POPUP_STATE(), 0);
}

TEST_F(TitleTest, TheBackKeyOnTheAgePromptLeavesTheGameWithoutAnAge) {
    engine::SceneManager::LoadScene(GameStart::kSceneName);
    h.RunSeconds(1.0);
    // No age is stored, so the prompt must be up before the back key is pressed.
    ASSERT_NE(Prompt(), nullptr);
    h.PressBack();
    h.StepFrames(2);
    EXPECT_TRUE(h.engine().quitRequested());
    // Leaving must not count as an answer, or the player would not be asked again.
    EXPECT_FALSE(engine::Prefs::HasKey(GoogleFamilyPolicyManager::kAgeKey)) << "asked again at the next start";
}

// The title waits for the picker and then the consent popup; the back key leaves the picker
// and the consent popup alone (neither has a back action).
TEST_F(TitleTest, TheTitleWaitsForThePickerAndTheConsentPopupWhichTheBackKeyLeavesAlone) {
    // Reports the device as online for the length of this test.
    testing_support::ScopedNetworkReachability online;
    engine::SceneManager::LoadScene(GameStart::kSceneName);
    h.RunSeconds(1.0);
    ASSERT_NE(Prompt(), nullptr);
    // Type the age but do not accept it yet: the title waits behind the prompt while the gate is
    // given its values below.
    for (char c : std::string("30")) Prompt()->TypeCharacter(c);
    // What the lookups would have brought: a new player in Germany, birth month asked at the title.
    CoppaGDPRChecker* gate = CoppaGDPRChecker::Instance();
    // Both lookups must have ended already, or a late answer could overwrite the values set next.
    ASSERT_TRUE(gate->isCountryCheckCompleted && gate->isGDPRCheckCompleted);
    gate->isEU = true;
    GDPR_Json data;
    data.coppa_policy = 1;
    gate->gdprData = data;
    gate->isNeedToShowGDPR = true;
    // Now let the title go on; its checks find the prepared gate.
    Prompt()->OnClickAccept();
    h.RunSeconds(2.5); // the title's scroll, then the checks

    const auto pickers = engine::FindObjectsOfType<CoppaPopup2>();
    // Exactly one picker: a second would mean that the title asked twice.
    ASSERT_EQ(pickers.size(), 1u);
    ASSERT_TRUE(pickers.front()->IsOpen());
    Login* login = Login::Instance();
    EXPECT_FALSE(login->GuestButton->activeSelf());
    h.PressBack();
    h.StepFrames(5);
    // Neither closed nor covered: the state stays 0, so the press did not open the quit popup
    // behind the picker.
    EXPECT_TRUE(pickers.front()->IsOpen());
    EXPECT_EQ(POPUP_DEFINE::POPUP_STATE(), 0);
    ASSERT_TRUE(AnswerPicker(true));

    GDPR_Popup* consent = GDPR_Popup::Instance();
    ASSERT_NE(consent, nullptr);
    ASSERT_TRUE(consent->IsOpen());
    EXPECT_EQ(consent->ui->canvas->sortingOrder, GDPR_Popup::kOtherOrder);
    // A long wait shows that no time-out carries the title past the consent popup.
    h.RunSeconds(20.0);
    h.PressBack();
    h.StepFrames(5);
    EXPECT_TRUE(consent->IsOpen()) << "the title waits for the acceptance";
    EXPECT_FALSE(login->GuestButton->activeSelf());
    // Nothing may be stored as accepted before the player has pressed the buttons.
    EXPECT_FALSE(CoppaGDPRChecker::CheckAcceptPP_Local());
    const std::string body = "LoginCanvas/PopupCanvas/PopupTrans/GDPR_Popup/Switch/Main/MainBG/";
    // Accept first and then confirm; the popup closes and the acceptance is stored after both
    // presses.
    ASSERT_TRUE(h.PressButton(body + "AcceptButton"));
    ASSERT_TRUE(h.PressButton(body + "OKButton"));
    h.StepFrames(5);
    EXPECT_FALSE(consent->IsOpen());
    EXPECT_TRUE(CoppaGDPRChecker::CheckAcceptPP_Local());
    EXPECT_TRUE(login->GuestButton->activeSelf()) << "a new device gets the guest button";
    h.PressBack();
    h.RunSeconds(1.0);
    // With the checks over, the back key has its usual effect on the title again.
    EXPECT_EQ(POPUP_DEFINE::POPUP_STATE(), POPUP_DEFINE::POPUP_QUIT);
}

// The time between two lobby starts: reported when shorter than 600 s and longer than 0 s.
TEST_F(TitleTest, TheSoundSwitchesTheOptionsStoredHoldAfterARestart) {
    struct Case {
        int music, effects, hints; // as the options popups store them: 0 on, 1 off
    };
    // Copies are made because each case is a temporary. The mixed rows would catch two switches
    // read from each other's key: 0, 1, 0 must give music on, effects off and hints on.
    for (const Case c : {Case{1, 1, 1}, Case{0, 1, 0}, Case{1, 0, 1}, Case{0, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.music << c.effects << c.hints);
        engine::Prefs::DeleteAll();
        // DeleteAll removed the age as well, and without it the prompt would come up at each
        // start.
        engine::Prefs::SetInt(GoogleFamilyPolicyManager::kAgeKey, 20);
        LocalDataManager* stored = LocalDataManager::Instance();
        stored->SetBgmData(c.music);
        stored->SetEffectData(c.effects);
        stored->SetHintData(c.hints);
        // Stands for the restart: the switches in memory are dropped, so the values checked below
        // must come from the stored preferences.
        GameGlobalData::ResetForTest();
        engine::SceneManager::LoadScene(GameStart::kSceneName);
        h.RunSeconds(2.0);
        // The stored numbers run the other way round from the flags: 0 is on, so a stored 0 must
        // give true.
        EXPECT_EQ(GameGlobalData::isBGM, c.music == 0);
        EXPECT_EQ(GameGlobalData::isEffect, c.effects == 0);
        EXPECT_EQ(GameGlobalData::isHint, c.hints == 0);
    }
}

TEST_F(TitleTest, TheTimeBetweenTwoLobbyStarts) {
    testing_support::ScopedSocialNetwork sdk;
    sdk->Init([] {}, [](bool) {});
    TimeSpent& tracker = AppEventInfo::timeSpent();
    // Starts a span at a known moment; what this call reports about earlier time is cleared on the
    // next line.
    tracker.SetWhere(TimeSpent::WHERE::Lobby); // whatever ran before this test
    sdk->events.clear();
    // 30 is reported as it is and 599.5 is cut to 599. 600 has reached the upper limit, and 0.4 is
    // cut to 0, so neither of them is sent.
    for (double seconds : {30.0, 599.5, 600.0, 0.4}) {
        h.RunSeconds(seconds);
        // Each call ends the span that is running and starts the next, so no reset is needed
        // between the rounds.
        tracker.SetWhere(TimeSpent::WHERE::Lobby);
    }
    std::vector<int> reported;
    for (const auto& event : sdk->events) {
        // Other events may be sent while the time runs; they are not part of this check.
        if (event.name != "TIME_SPENT_M") continue;
        reported.push_back(std::get<int>(*event.parameters.Find("TIME_SPENT_IN_SECOND")));
        EXPECT_EQ(std::get<std::string>(*event.parameters.Find("WHERE")), "Lobby");
        EXPECT_EQ(std::get<std::string>(*event.parameters.Find("LEVEL_NUMBER")), "-1");
        EXPECT_EQ(std::get<std::string>(*event.parameters.Find("IS_UNLIMITED_LIFE_ON")), "No");
    }
    // Comparing the whole list also proves that the last two spans sent nothing.
    EXPECT_EQ(reported, (std::vector<int>{30, 599}));
}

} // namespace
