// The lobby's options popup (11) headless in the real lobby against our game server:
// the switches, the buttons that need the network, the social login and logout, the language
// list in developer and release builds, and the staff test button with the lobby's cheat panel.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/CustomerSupportManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/Version_PL.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Settings.h"
#include "lobby/Lobby.h"
#include "lobby/OptionPopup.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"
#include "support/SceneRun.h"
#include "support/ScriptedDebugConsole.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;
using L = LocaleManager::LOCALE_CODE;

// A null reference counts as inactive. The whole parent chain must be active, so an object inside
// a closed popup reads as inactive even if its own switch is on.
bool Active(const engine::Ref<engine::GameObject>& object) { return object && object->activeInHierarchy(); }

// Adds two recorders to the base fixture's lobby run: the addresses handed to the browser and the
// clips handed to the audio backend. The tests reach the popup by pressing buttons by name and
// pump frames until it has opened or closed, and they call its methods directly where no button
// leads to them.
class OptionPopupTest : public testing_support::GameServerRunTest {
protected:
    void SetUp() override {
        GameServerRunTest::SetUp();
        CustomerSupportManager::ResetForTest();
        // Stands in for the browser: it notes the address and reports success. The lambda holds
        // this fixture, so TearDown has to take it out again.
        engine::Application::SetUrlLauncher([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    // The launcher and the backend are detached before the base class tears the run down, so
    // nothing keeps calling into a fixture that is going away.
    void TearDown() override {
        engine::Application::SetUrlLauncher(nullptr);
        engine::Audio::SetBackend(nullptr);
        CustomerSupportManager::ResetForTest();
        GameServerRunTest::TearDown();
    }

    // In the lobby with nothing on screen and nothing queued.
    void EnterQuietLobby(int level = 20) {
        ASSERT_TRUE(EnterLobbyAs(level));
        ASSERT_TRUE(CloseUntilQuiet());
        // Clears what entering the lobby reported, so the event checks start from the opening of
        // the popup.
        sdk->events.clear();
    }
    // Goes through the lobby's own button and waits until the popup is shown. The object is the
    // same on each opening, so tests keep using the reference from their first Open after closing
    // and reopening.
    OptionPopup& Open() {
        EXPECT_TRUE(Press("OptionButton"));
        EXPECT_TRUE(Shown(D::POPUP_LOBBYOPTION));
        return *OptionPopup::Instance();
    }
    // Closing takes some frames, so this pumps until no popup is displayed, for at most five
    // seconds. Without a popup instance it only waits.
    void CloseAndSettle() {
        if (OptionPopup* popup = OptionPopup::Instance()) popup->Close();
        ASSERT_TRUE(PumpUntil([] { return !D::IsDisplayed(); }, 5.0));
    }
    // The values the parameter `key` had in each event `name`, in order.
    std::vector<std::string> EventValues(const std::string& name, const std::string& key) const {
        // Events that lack the parameter are passed over, so an empty result means the value was
        // not reported, not that no event of that name was sent.
        std::vector<std::string> values;
        for (const auto& event : sdk->events)
            if (event.name == name)
                if (const platform::EventValue* value = event.parameters.Find(key))
                    values.push_back(platform::EventValueText(*value));
        return values;
    }
    // The stems of the clips played since the last Clear.
    std::vector<std::string> Played() const {
        // Directory and extension are cut off, so a clip compares equal to plain names such as
        // kClick.
        std::vector<std::string> played;
        for (const engine::AudioCall& call : audio->CallsOf(engine::AudioCall::Kind::Play))
            played.push_back(std::filesystem::path(call.clip).stem().string());
        return played;
    }

    std::vector<std::string> opened;
    // Shared, so the test can read the recorded calls while the engine plays through it. It
    // records nothing until a test sets it as the backend.
    std::shared_ptr<engine::RecordingAudioBackend> audio = std::make_shared<engine::RecordingAudioBackend>();
};

// Both names are file stems, the form that Played returns.
constexpr const char* kClick = "sfx_vuk_ui_button_click";
constexpr const char* kLobbyMusic = "bgm_vuk_lobby";

TEST_F(OptionPopupTest, TheSwitchesSetFacesFlagsStoredValuesSoundsAndHintEvents) {
    EnterQuietLobby();
    OptionPopup& popup = Open();
    EXPECT_EQ(EventValues("OPTION_POPUP_M", "HINT_OPTION"), std::vector<std::string>{"KEEP-ON"});
    EXPECT_EQ(EventValues("HARDWARE_SHARE_M", "STEPS"),
              std::vector<std::string>{std::string(OptionPopup::kOpenedStep)});
    // Everything on: each switch shows its …OffObject face.
    EXPECT_TRUE(Active(popup.SoundOffObject));
    EXPECT_FALSE(Active(popup.SoundOnObject));
    EXPECT_TRUE(Active(popup.HintOffObject));
    // Set only now, so the sounds of entering the lobby and opening the popup are not in the
    // record.
    engine::Audio::SetBackend(audio);

    // One row for each press. The pointers to members let the same loop read a different flag,
    // stored value and pair of faces for each switch.
    struct Case {
        const char* name;
        const char* press;                 // the face pressed
        bool* flag;
        bool flagAfter;
        // The stored value runs opposite to the flag: switching off stores 1 and sets the flag to
        // false, switching on stores 0 and sets it to true.
        int (LocalDataManager::*stored)() const;
        int storedAfter;
        engine::Ref<engine::GameObject> OptionPopup::*shownFace;
        engine::Ref<engine::GameObject> OptionPopup::*hiddenFace;
        std::vector<std::string> sounds;   // clips played by the press, in order
        bool stopsAll;
        std::vector<std::string> hintEvents;
    };
    // The order matters, because the rows share one open popup: each "off" press brings up the
    // face whose button the following "on" row presses.
    const Case cases[] = {
        {"music off", "SoundOffButton", &G::isBGM, false, &LocalDataManager::GetBgmData, 1,
         &OptionPopup::SoundOnObject, &OptionPopup::SoundOffObject, {kClick}, true, {}},
        {"music on: the music first, then the click", "SoundOnButton", &G::isBGM, true,
         &LocalDataManager::GetBgmData, 0, &OptionPopup::SoundOffObject, &OptionPopup::SoundOnObject,
         {kLobbyMusic, kClick}, false, {}},
        {"effects off: the click still sounds", "EffectOffButton", &G::isEffect, false,
         &LocalDataManager::GetEffectData, 1, &OptionPopup::EffectOnObject, &OptionPopup::EffectOffObject, {kClick},
         false, {}},
        {"effects on: silent, the click comes before the switch", "EffectOnButton", &G::isEffect, true,
         &LocalDataManager::GetEffectData, 0, &OptionPopup::EffectOffObject, &OptionPopup::EffectOnObject, {},
         false, {}},
        {"hints off", "HintOffButton", &G::isHint, false, &LocalDataManager::GetHintData, 1,
         &OptionPopup::HintOnObject, &OptionPopup::HintOffObject, {kClick}, false, {"OFF"}},
        {"hints on", "HintOnButton", &G::isHint, true, &LocalDataManager::GetHintData, 0,
         &OptionPopup::HintOffObject, &OptionPopup::HintOnObject, {kClick}, false, {"ON"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both records are emptied for each row, so the exact lists compared below hold only what
        // this one press caused.
        audio->Clear();
        sdk->events.clear();
        ASSERT_TRUE(Press(c.press));
        EXPECT_EQ(*c.flag, c.flagAfter);
        EXPECT_EQ((LocalDataManager::Instance()->*c.stored)(), c.storedAfter);
        EXPECT_TRUE(Active(popup.*c.shownFace));
        EXPECT_FALSE(Active(popup.*c.hiddenFace));
        EXPECT_EQ(Played(), c.sounds);
        // Only switching the music off may stop playback; a stop call in another row fails here.
        EXPECT_EQ(!audio->CallsOf(engine::AudioCall::Kind::Stop).empty(), c.stopsAll);
        EXPECT_EQ(EventValues("OPTION_POPUP_M", "HINT_OPTION"), c.hintEvents);
    }

    // Reopened with hints off: the faces follow the flags and the opening reports KEEP-OFF.
    ASSERT_TRUE(Press("HintOffButton"));
    CloseAndSettle();
    // Emptied after the "OFF" press and the closing, which leaves the report of the new opening as
    // the only value to compare.
    sdk->events.clear();
    Open();
    EXPECT_TRUE(Active(popup.HintOnObject));
    EXPECT_FALSE(Active(popup.HintOffObject));
    EXPECT_EQ(EventValues("OPTION_POPUP_M", "HINT_OPTION"), std::vector<std::string>{"KEEP-OFF"});
}

TEST_F(OptionPopupTest, OfflinePressesShowTheConnectionPopupThenTheOptionsAgain) {
    engine::Settings::Set("support.request-url", "help.example.com/hc/en-us/requests/new");
    engine::Settings::Set("support.vip-help-center-url", "desk.example.com/hc/en-us/categories/7");
    EnterQuietLobby();
    for (const char* button : {"FBButton", "HelpButton", "FAQButton"}) {
        SCOPED_TRACE(button);
        Open();
        // Cut only after the popup is open, so it is the press itself that meets the missing
        // network.
        reachability->SetOnline(false);
        ASSERT_TRUE(Press(button));
        ASSERT_TRUE(Shown(D::POPUP_CONNECTION)) << "the connection popup comes first";
        // The options wait in the queue behind the connection popup, which is how they come back
        // after OK.
        EXPECT_TRUE(D::IsContain(D::POPUP_LOBBYOPTION));
        reachability->SetOnline(true);
        ASSERT_TRUE(Press("OKButton"));
        ASSERT_TRUE(Shown(D::POPUP_LOBBYOPTION)) << "then the options open again";
        CloseAndSettle();
    }
    EXPECT_TRUE(opened.empty()) << "nothing opens in the browser while offline";
    EXPECT_TRUE(sdk->loginPermissions.empty()) << "no login starts while offline";

    // Online the help and FAQ buttons open the desk's pages and the popup stays.
    Open();
    ASSERT_TRUE(Press("HelpButton"));
    ASSERT_TRUE(Press("FAQButton"));
    ASSERT_EQ(opened.size(), 2u);
    // rfind from position 0 returns 0 only if the address begins with this text. The id after
    // hv_uid= is left unchecked.
    EXPECT_EQ(opened[0].rfind("https://help.example.com/hc/en-us/requests/new?hv_uid=", 0), 0u) << opened[0];
    EXPECT_EQ(opened[1].rfind("https://desk.example.com/hc/en-us/categories/7?hv_uid=", 0), 0u) << opened[1];
    EXPECT_EQ(D::GetNowPopupState(), D::POPUP_LOBBYOPTION);
}

// Follows the login funnel's two reports: "0" when the popup shows the invitation and "1" when the
// button is pressed.
TEST_F(OptionPopupTest, ALoggedOutPlayerIsInvitedToLogInAndTheLoginStartsFromTheButton) {
    EnterQuietLobby();
    OptionPopup& popup = Open();
    EXPECT_TRUE(Active(popup.presentObj));
    EXPECT_EQ(popup.FaceBookText->text, "Log in");
    EXPECT_EQ(popup.FB_UidText->text, "");
    EXPECT_EQ(popup.HV_UidText->text, "HV UID : " + LocalDataManager::Instance()->GetHVUID());
    EXPECT_EQ(EventValues("FB_LOGIN_INDUCEMENT_FUNNEL_M", "LOGIN_BUTTON_CLICKED"), std::vector<std::string>{"0"});
    EXPECT_EQ(EventValues("FB_LOGIN_INDUCEMENT_FUNNEL_M", "LOCATION_NAME"), std::vector<std::string>{"Lobby_Option"});
    ASSERT_TRUE(Press("FBButton"));
    // The events were not cleared after the opening, so the list holds both values in the order
    // they were sent.
    EXPECT_EQ(EventValues("FB_LOGIN_INDUCEMENT_FUNNEL_M", "LOGIN_BUTTON_CLICKED"),
              (std::vector<std::string>{"0", "1"}));
    // The scripted network notes the permission request. The test ends there and does not play out
    // the answer.
    EXPECT_EQ(sdk->loginPermissions.size(), 1u) << "the login starts";
    EXPECT_EQ(D::GetNowPopupState(), D::POPUP_LOBBYOPTION) << "the popup stays open";
}

TEST_F(OptionPopupTest, ALoggedInPlayerLogsOutAndThePopupCloses) {
    // The login has to be in place before the lobby is entered, since the start-up picks it up;
    // the check on isFBLogin below confirms that it did.
    sdk->loggedIn = true;
    sdk->token = "tok-options";
    sdk->graphReplies["/me/permissions"] = {"", R"({"data":[{"permission":"user_friends","status":"granted"}]})"};
    EnterQuietLobby();
    ASSERT_TRUE(FacebookManager::Instance()->isFBLogin);
    OptionPopup& popup = Open();
    EXPECT_FALSE(Active(popup.presentObj));
    EXPECT_EQ(popup.FaceBookText->text, "Log out");
    // The funnel is for players still to be won over, so an opening while logged in reports
    // nothing.
    EXPECT_TRUE(EventValues("FB_LOGIN_INDUCEMENT_FUNNEL_M", "LOGIN_BUTTON_CLICKED").empty());
    const UserInfo_Jons* user = NetworkManager::Instance()->userInfo();
    ASSERT_NE(user, nullptr);
    // The line is left empty when the user has no such id, rather than showing the label alone.
    EXPECT_EQ(popup.FB_UidText->text, user->fb_uid.empty() ? std::string() : "FB UID : " + user->fb_uid);

    ASSERT_TRUE(Press("FBButton"));
    EXPECT_FALSE(FacebookManager::Instance()->isFBLogin);
    EXPECT_TRUE(NetworkManager::Instance()->fbLogoutFlag);
    // The login state changes with the press, but the popup needs further frames to close, hence
    // the pump.
    ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() != D::POPUP_LOBBYOPTION; }, 5.0));
}

TEST_F(OptionPopupTest, TheLanguageListInReleaseAndDeveloperBuilds) {
    EnterQuietLobby();
    LocaleManager* locale = LocaleManager::Instance();
    ASSERT_EQ(locale->LocaleCode(), L::en);

    // Release: no way in, English and Spanish only, and a direct selection of row 3 is ignored.
    OptionPopup& popup = Open();
    EXPECT_FALSE(Active(popup.btnLanguage));
    // Guards the loop below, which indexes the lock, check and toggle lists by the same row
    // number.
    ASSERT_EQ(popup.langCodes.size(), 10u);
    for (std::size_t i = 0; i < popup.langCodes.size(); ++i) {
        SCOPED_TRACE(i);
        // Row 0 is English and row 6 is Spanish. The check object follows whether a row is
        // available, while isOn marks the chosen language, so row 6 has its check active but is
        // not on.
        const bool open = i == 0 || i == 6;
        EXPECT_EQ(popup.listLocks[i]->activeSelf(), !open);
        EXPECT_EQ(popup.listCheck[i]->activeSelf(), open);
        EXPECT_EQ(popup.langToggles[i]->interactable, open);
        EXPECT_EQ(popup.langToggles[i]->isOn(), i == 0);
    }
    // Called directly because the button to the list is hidden here; the method itself must refuse
    // the locked row.
    popup.OnLanguageSelect(3);
    EXPECT_FALSE(popup.isTween);
    // The condition is never true, so this runs the full half second and a language change
    // arriving late would still be caught.
    PumpUntil([] { return false; }, 0.5);
    EXPECT_EQ(locale->LocaleCode(), L::en);
    CloseAndSettle();

    // Developer build with server tables for English and Spanish only.
    Version_PL::Instance()->isDevVersion = true;
    // Only these two languages get a table version, so in the developer build too the other rows
    // stay locked.
    LocaleManager::LocaleVersions versions;
    versions.lang_en_ver = 1;
    versions.lang_es_ver = 1;
    locale->ParsingServerVersion(versions);
    Open();
    EXPECT_TRUE(Active(popup.btnLanguage));
    EXPECT_TRUE(popup.txtComingSoon->activeSelf());
    for (std::size_t i = 0; i < popup.langCodes.size(); ++i) {
        SCOPED_TRACE(i);
        // Read from the row's language code this time, since the lock now follows the server's
        // versions.
        const bool open = popup.langCodes[i] == L::en || popup.langCodes[i] == L::es;
        EXPECT_EQ(popup.listLocks[i]->activeSelf(), !open);
        EXPECT_EQ(popup.langToggles[i]->interactable, open);
    }
    ASSERT_TRUE(Press("LanguageButton"));
    EXPECT_TRUE(popup.LanguagePanelOpen());
    h.PressBack();
    h.StepFrames(2);
    EXPECT_FALSE(popup.LanguagePanelOpen()) << "the back key closes the list first";
    EXPECT_EQ(D::GetNowPopupState(), D::POPUP_LOBBYOPTION);
    ASSERT_TRUE(Press("LanguageButton"));
    // The built-in table loads at once here: the popup is free again when the call returns.
    popup.OnLanguageSelect(6);
    ASSERT_TRUE(PumpUntil([&popup] { return !popup.isTween; }, 60.0));
    EXPECT_EQ(locale->LocaleCode(), L::es);
    EXPECT_FALSE(popup.LanguagePanelOpen());
    // The selection moves: the new row goes on and the English row goes off.
    EXPECT_TRUE(popup.langToggles[6]->isOn());
    EXPECT_FALSE(popup.langToggles[0]->isOn());
    popup.OnLanguageSelect(42); // no such row: nothing happens
    EXPECT_FALSE(popup.isTween);
}

TEST_F(OptionPopupTest, TheTestButtonShowsForListedStaffAndItsFifthTapTogglesTheCheatPanel) {
    testing_support::ScopedDebugConsole console;
    EnterQuietLobby();
    // Taken from the logged-in user, so it can be read only after the lobby has been entered.
    const std::string id = NetworkManager::Instance()->userInfo()->hv_uid;
    engine::GameObject* panel = Lobby::Existing()->CheatGameObj.get();
    ASSERT_NE(panel, nullptr);
    ASSERT_FALSE(panel->activeSelf());

    // Nobody is staff by default; an id that is not on the list; ids compare exactly.
    OptionPopup& popup = Open();
    EXPECT_TRUE(popup.GreyfenUID.empty());
    EXPECT_FALSE(Active(popup.TestButton));
    CloseAndSettle();
    // The second list holds the player's id with a space behind it, which must not match.
    for (const std::vector<std::string>& list :
         {std::vector<std::string>{"1000001", "1000002"}, std::vector<std::string>{id + " "}}) {
        // Set while the popup is closed, because the test button's visibility is looked at after
        // the next opening. The list stays with the popup object across openings.
        popup.GreyfenUID = list;
        Open();
        EXPECT_FALSE(Active(popup.TestButton));
        CloseAndSettle();
    }

    popup.GreyfenUID = {"1000001", id};
    Open();
    ASSERT_TRUE(Active(popup.TestButton));
    // Four taps stay below the threshold, so panel and console must be untouched.
    for (int tap = 1; tap <= 4; ++tap) ASSERT_TRUE(Press("TestButton"));
    EXPECT_FALSE(panel->activeSelf()) << "four taps do nothing";
    EXPECT_EQ(console->starts, 0);
    ASSERT_TRUE(Press("TestButton"));
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_TRUE(G::isRealServerCheat);
    EXPECT_EQ(console->starts, 1) << "the fifth tap starts the debug console";
    // The count begins again after a toggle: five more taps, not one, switch the panel and the
    // cheat flag back off.
    for (int tap = 1; tap <= 5; ++tap) ASSERT_TRUE(Press("TestButton"));
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(G::isRealServerCheat);
}

TEST_F(OptionPopupTest, TheStaffListIsASetting) {
    // Splitting at the commas gives "1000001", " 1000002" and two empty pieces. The space is
    // trimmed and the empty pieces are dropped, leaving two ids. Trimming matters because ids
    // compare exactly.
    engine::Settings::Set("options.staff-uids", "1000001, 1000002,,");
    EXPECT_EQ(OptionPopup::StaffListSetting(), (std::vector<std::string>{"1000001", "1000002"}));
    engine::Settings::Set("options.staff-uids", "");
    EXPECT_TRUE(OptionPopup::StaffListSetting().empty());
}

TEST_F(OptionPopupTest, AFailedReloadClosesTheOptionsForTheConnectionPopup) {
    EnterQuietLobby();
    Open();
    // Starts the failure handling directly instead of making a server request fail.
    NetworkManager::Instance()->PostPopupProcess();
    ASSERT_TRUE(Shown(D::POPUP_CONNECTION));
    EXPECT_FALSE(OptionPopup::Instance()->IsOpen());
}

// The callback of the share button is called with each result in turn, so no share dialog is
// involved. Cancel and failure leave the popup open for another try.
TEST_F(OptionPopupTest, AShareThatEndsWithTheRewardOrOfflineClosesThePopup) {
    EnterQuietLobby();
    struct Case {
        SharingResult result;
        bool closes;
    };
    for (const Case c : {Case{SharingResult::Cancel, false}, Case{SharingResult::Fail, false},
                         Case{SharingResult::SuccessWithReward, true}, Case{SharingResult::NotwrkNotReachable, true}}) {
        SCOPED_TRACE(static_cast<int>(c.result));
        OptionPopup& popup = Open();
        popup.shareButtonScript->afterSharingAction(c.result);
        // Gives a closing popup a full second to finish before its state is read.
        PumpUntil([] { return false; }, 1.0);
        EXPECT_EQ(popup.IsOpen(), !c.closes);
        // Where the result left the popup open it is closed by hand, so the next round's Open
        // starts from a quiet lobby.
        if (popup.IsOpen()) CloseAndSettle();
    }
}

} // namespace
