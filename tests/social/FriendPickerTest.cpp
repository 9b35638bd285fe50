// The friend pickers: send lives (13), ask for lives (15, both scenes), invite (5, both
// scenes), the invite-friends popup (76) of a logged-out player, and the two empty shells.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/popup/PopupManager.h"
#include "core/popup/PopupSceneRegistry.h"
#include "engine/GameObject.h"
#include "engine/Json.h"
#include "engine/Scene.h"
#include "engine/UIControls.h"
#include "social/AskLifePopup.h"
#include "social/FriendPickerItems.h"
#include "social/InviteFriendsPopup.h"
#include "social/InvitePopup.h"
#include "social/SendLifePopup.h"
#include "social/SendMovePopup.h"
#include "social/SocialFixture.h"

namespace social_tests {
namespace {

using D = POPUP_DEFINE;

// These tests drive the friend pickers against a scripted social network and check what is shown,
// what stays selected and who is asked. A reply is normally placed for a graph path first, then
// the popup is opened, its rows and marks are changed, and the recorded app request is compared
// with the expected ids. The three helpers share one numbering, friend 0 being "101000" and friend
// 119 "101119", so reply order can be compared directly. A test that needs the play scene must
// load it before opening a popup, because the popup's parent is registered per scene.
std::string FriendId(int i) { return "10" + std::to_string(1000 + i); }

// A friend-list reply of `count` friends, ids in reply order.
std::string FriendsReply(int count, int first = 0) {
    engine::Json data = engine::Json::array();
    // With first = 5 and count = 3 the reply holds friends 5, 6 and 7.
    for (int i = first; i < first + count; ++i)
        data.push_back({{"id", FriendId(i)}, {"name", "Friend " + std::to_string(i)}, {"first_name", "F"}});
    return engine::DumpJson(engine::Json{{"data", data}});
}

// The arguments run first, then count, the reverse of FriendsReply: Ids(50, 10) is friends 50 to
// 59.
std::vector<std::string> Ids(int first, int count) {
    std::vector<std::string> ids;
    for (int i = first; i < first + count; ++i) ids.push_back(FriendId(i));
    return ids;
}

// Starts each test logged in, with the friends permission granted and the lobby loaded. Tests that
// need another state change the flags before they open a popup.
class FriendPickerTest : public SocialTest {
protected:
    void SetUp() override {
        SocialTest::SetUp();
        FacebookManager& social = StartManager();
        social.isFBLogin = true;
        social.Permission_User_Friends = true;
        LoadScene(GameGlobalData::LOBBY_SCENE);
    }
    // Any id other than the lobby's loads the play scene. Each load builds a new canvas and points
    // blocker at the new scene's object.
    void LoadScene(int sceneID) {
        h.LoadScene(sceneID == GameGlobalData::LOBBY_SCENE ? "Lobby" : "GamePlay_Dorvane", [this, sceneID](engine::Scene&) {
            GameGlobalData::CURRENT_SCENE = sceneID;
            engine::GameObject* canvas = engine::GameObject::CreateUI("Canvas");
            blocker = engine::GameObject::CreateUI("PopupBlocker", canvas);
            // Starts hidden, so a test that finds it active knows a popup switched it on.
            blocker->SetActive(false);
            engine::GameObject* root = engine::GameObject::CreateUI("PopupTrans", canvas);
            // Ties the popup parent and the blocker to the scene id.
            PopupSceneRegistry::Register(sceneID, root, blocker);
        });
    }
    // The reply stays in place after use, so a picker opened a second time receives the same
    // friends.
    void Reply(std::string_view path, int count, int first = 0) {
        sdk->graphReplies[std::string(path)] = Ok(FriendsReply(count, first));
    }
    // Opens a picker and lets its animation end.
    template <class T>
    T& Open() {
        // A non-fatal check, because the ASSERT macros compile only in functions that return void.
        T* popup = T::Instance();
        EXPECT_NE(popup, nullptr);
        popup->ShowPopup();
        // The tests wait the same simulated second after a close before they read IsOpen.
        h.RunSeconds(1.0);
        return *popup;
    }
    static std::vector<std::string> Recipients(const testing_support::ScriptedSocialNetwork::AppRequestCall& call) {
        // A request without recipients becomes an empty list, so a comparison with expected ids
        // fails plainly instead of throwing.
        return call.recipients.value_or(std::vector<std::string>{});
    }
    // Walks the row objects on hand, not the friends: with 120 friends it returns 20 items. Empty
    // slots are skipped.
    static std::vector<FriendPickerItem*> Rows(const FriendPicker& picker) {
        std::vector<FriendPickerItem*> rows;
        for (const auto& row : picker.listObj)
            if (row) rows.push_back(row->GetComponent<FriendPickerItem>());
        return rows;
    }
    engine::GameObject* blocker = nullptr;
};

// Follows one long list from the reply through recycling and sending to the rebuilt list.
TEST_F(FriendPickerTest, ALongReplyGivesTwentyRowsAndTheRequestGoesToTheFirstFiftyInReplyOrder) {
    Reply(FacebookManager::kGameFriendsPath, 120);
    // The answer that the press on the invite button will consume; with it the request completes
    // without a manual step.
    sdk->appRequestScript.push_back(Ok(R"({"request":"r1","to":["a"]})"));
    AskLifePopup& picker = Open<AskLifePopup>();
    ASSERT_TRUE(picker.isReadyFriendList);
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_ASKLIFE);
    EXPECT_TRUE(blocker->activeSelf());
    EXPECT_EQ(picker.listObj.size(), 20u);
    // The scroll range counts friends, not row objects, which is why it is 120 while only 20 rows
    // exist.
    EXPECT_EQ(picker.dynamicScrollRect->ListMaxCount(), 120);
    ASSERT_EQ(picker.invitableFriends.size(), 120u);
    // A set drops duplicates, so a size of 120 proves that the ids differ. It says nothing about
    // the order of the displayed list.
    std::set<std::string> shown;
    for (const FB_Friends_Data& f : picker.invitableFriends) shown.insert(f.id);
    EXPECT_EQ(shown.size(), 120u);
    EXPECT_EQ(picker.toggleInvitableFriends.Order(), Ids(0, 120)) << "the selection keeps the reply order";
    EXPECT_EQ(picker.toggleInvitableFriends.Selected(1000).size(), 120u) << "everybody starts selected";

    // A recycled row takes the friend at its index and the mark the selection holds.
    const std::string& far = picker.invitableFriends[100].id;
    // Because the displayed order is not checked, this friend may stand anywhere in the reply.
    picker.toggleInvitableFriends.Set(far, false);
    FriendPickerItem* row = Rows(picker).front();
    // The same object must come back, refilled for index 100, rather than a new one.
    ASSERT_EQ(picker.GetReplaceObject(row->gameObject(), 100), row->gameObject());
    EXPECT_EQ(row->userID, far);
    EXPECT_FALSE(row->IsChecked());
    // Index 120 is one past the last friend and has no row.
    EXPECT_EQ(picker.GetReplaceObject(row->gameObject(), 120), nullptr);

    picker.OnPressButtonInvite();
    ASSERT_EQ(sdk->appRequests.size(), 1u);
    std::vector<std::string> expected;
    // Takes the first fifty selected ids in reply order. If the deselected friend were number 10,
    // the list would be 0 to 9 and 11 to 50; if it were number 100, it would be 0 to 49.
    for (const std::string& id : Ids(0, 120))
        if (id != far && expected.size() < 50) expected.push_back(id);
    EXPECT_EQ(Recipients(sdk->appRequests.front()), expected);
    EXPECT_EQ(sdk->appRequests.front().title, "Lives wanted");
    // The asked friends leave the list; the others stay, rebuilt from the first remaining one.
    EXPECT_TRUE(picker.IsOpen());
    EXPECT_TRUE(picker.isReadyFriendList);
    // 120 friends less the 50 asked. The deselected friend was not asked and is among the 70.
    EXPECT_EQ(picker.invitableFriends.size(), 70u);
    EXPECT_EQ(picker.toggleInvitableFriends.size(), 70u);
    EXPECT_EQ(picker.listObj.size(), 20u);
    EXPECT_EQ(picker.dynamicScrollRect->ListMaxCount(), 70);
    EXPECT_FALSE(network->isNetWorking);
    // The record reaches the server some frames after the dialog's answer, so the test pumps until
    // it arrives.
    EXPECT_TRUE(PumpUntil([this] { return !Commands().empty(); }));
    EXPECT_EQ(Commands(), std::vector<std::string>{"message_send"});
}

// Uses 30 friends for 20 row objects, so ten friends are selected without a row and the difference
// between rows and selection becomes visible.
TEST_F(FriendPickerTest, RowMarksAndTheSelectAllMark) {
    Reply(FacebookManager::kGameFriendsPath, 30);
    AskLifePopup& picker = Open<AskLifePopup>();
    const std::vector<FriendPickerItem*> rows = Rows(picker);
    ASSERT_EQ(rows.size(), 20u);
    engine::Toggle& all = *picker.toggleCheckAll;

    // The player unchecks one row: the select-all mark goes off, and only that friend is off.
    rows[3]->toggleCheck->setIsOn(false);
    EXPECT_FALSE(all.isOn());
    EXPECT_FALSE(picker.toggleInvitableFriends.Get(rows[3]->userID));
    // 30 less the one unchecked. If switching the select-all mark off from code ran the player's
    // handler, the count would be 0.
    EXPECT_EQ(picker.toggleInvitableFriends.Selected(1000).size(), 29u)
        << "the mark set from code is not applied to every friend";
    EXPECT_TRUE(picker.buttonInvite->interactable);
    rows[3]->toggleCheck->setIsOn(true);
    EXPECT_TRUE(all.isOn());

    // Every row object unchecked: the send button is off, though off-screen friends are selected.
    for (FriendPickerItem* row : rows) row->toggleCheck->setIsOn(false);
    // The button follows the rows, not the selection, which still holds the 30 - 20 = 10 friends
    // without a row.
    EXPECT_FALSE(picker.buttonInvite->interactable);
    EXPECT_EQ(picker.toggleInvitableFriends.Selected(1000).size(), 10u);

    // The player's select-all applies to everybody, on and off.
    all.setIsOn(true);
    // Reaches the ten friends without a row as well, so the count is 30 and not 20.
    EXPECT_EQ(picker.toggleInvitableFriends.Selected(1000).size(), 30u);
    EXPECT_TRUE(std::all_of(rows.begin(), rows.end(), [](FriendPickerItem* r) { return r->IsChecked(); }));
    EXPECT_TRUE(picker.buttonInvite->interactable);
    all.setIsOn(false);
    EXPECT_TRUE(picker.toggleInvitableFriends.Selected(1000).empty());
    EXPECT_FALSE(picker.buttonInvite->interactable);

    // Nobody selected: send does nothing and the picker stays.
    picker.OnPressButtonInvite();
    EXPECT_TRUE(sdk->appRequests.empty());
    EXPECT_TRUE(picker.IsOpen());

    // A row changed while a network wait shows changes on screen only.
    network->isNetWorking = true;
    // The select-all step above left this friend deselected, so the check below can tell whether
    // the change reached the selection.
    rows[0]->toggleCheck->setIsOn(true);
    network->isNetWorking = false;
    EXPECT_FALSE(picker.toggleInvitableFriends.Get(rows[0]->userID));
}

// The mark is read when the reply arrives, not when the popup opens.
TEST_F(FriendPickerTest, ASelectAllMarkOffWhenTheReplyArrivesStartsEverybodyDeselected) {
    AskLifePopup& picker = Open<AskLifePopup>();
    // No reply was placed beforehand, so the request stays pending and the mark can be changed
    // first.
    ASSERT_EQ(sdk->PendingGraphs(), 1u);
    // Changes the mark without running its handler, so the deselection below can come only from
    // the mark's state.
    picker.toggleCheckAll->SetIsOnWithoutNotify(false);
    sdk->CompleteGraph(0, Ok(FriendsReply(7)));
    EXPECT_EQ(picker.listObj.size(), 7u);
    EXPECT_TRUE(picker.toggleInvitableFriends.Selected(1000).empty());
    for (FriendPickerItem* row : Rows(picker)) EXPECT_FALSE(row->IsChecked());
}

// The dialog answers with an error, yet the seven friends are removed as they would be after a
// success.
TEST_F(FriendPickerTest, AskPickersDropTheAskedFriendsEvenOnCancel) {
    Reply(FacebookManager::kGameFriendsPath, 7);
    sdk->appRequestScript.push_back(Error("cancelled"));
    AskLifePopup& picker = Open<AskLifePopup>();
    picker.OnPressButtonInvite();
    EXPECT_EQ(Recipients(sdk->appRequests.back()), Ids(0, 7));
    // Nobody left: it closes, and nothing was recorded.
    h.RunSeconds(1.0);
    EXPECT_FALSE(picker.IsOpen());
    EXPECT_EQ(D::POPUP_STATE(), 0);
    EXPECT_FALSE(blocker->activeSelf());
    EXPECT_TRUE(picker.listObj.empty());
    // Gives a late record time to show up before its absence is checked.
    PumpFrames(10);
    EXPECT_TRUE(Commands().empty());

    // The next opening asks the network again and lists them all.
    Open<AskLifePopup>();
    EXPECT_EQ(picker.invitableFriends.size(), 7u);
}

// Leaves the app request unanswered at first, so the state during the open dialog can be observed.
TEST_F(FriendPickerTest, ThePlaySceneTwinRemovesAskedFriendsWithoutAWaitIndicator) {
    LoadScene(GameGlobalData::INGAME_SCENE);
    Reply(FacebookManager::kGameFriendsPath, 60);
    InGameAskLifePopup& picker = Open<InGameAskLifePopup>();
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_ASKLIFE);
    picker.OnPressButtonInvite();
    EXPECT_FALSE(network->isNetWorking) << "no wait indicator while the dialog is open";
    ASSERT_EQ(sdk->PendingAppRequests(), 1u);
    sdk->CompleteAppRequest(0, Ok(R"({"request":"r","to":["x"]})"));
    // The first 50 of the 60 were asked, which leaves friends 50 to 59.
    EXPECT_EQ(picker.toggleInvitableFriends.Order(), Ids(50, 10));
    EXPECT_TRUE(picker.IsOpen());
    // The second request starts where the first ended, so nobody is asked twice.
    picker.OnPressButtonInvite();
    EXPECT_EQ(Recipients(sdk->appRequests.back()), Ids(50, 10));
}

TEST_F(FriendPickerTest, OfflinePaths) {
    // An ask picker offline: send closes it and queues the connection popup.
    Reply(FacebookManager::kGameFriendsPath, 5);
    AskLifePopup& ask = Open<AskLifePopup>();
    // The list was loaded while online; only the send step meets the lost connection.
    reachability->SetOnline(false);
    ask.OnPressButtonInvite();
    h.RunSeconds(1.0);
    EXPECT_TRUE(sdk->appRequests.empty());
    EXPECT_FALSE(ask.IsOpen());
    EXPECT_EQ(D::listPopup, std::vector<int>{D::POPUP_CONNECTION});
    // Empties the queue so that the later check sees only what the send picker adds.
    D::Clear();

    // The send picker makes no test: the request goes, fails, and the picker closes.
    sdk->appRequestScript.push_back(Error("network"));
    SendLifePopup& send = Open<SendLifePopup>();
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_SENDLIFE);
    send.OnPressButtonInvite();
    EXPECT_EQ(sdk->appRequests.back().title, "A life for you");
    h.RunSeconds(1.0);
    EXPECT_FALSE(send.IsOpen());
    // The failed request queues no connection popup, unlike the ask picker above.
    EXPECT_TRUE(D::listPopup.empty());

    // The lobby's dispatcher does not open the invite picker offline: the pre-level popup
    // steps aside for the connection popup and comes back after it.
    GameGlobalData::NowPlayLevel = 12;
    // Goes through the dispatcher instead of Open, since the connection test under check is made
    // there.
    PopupManager::Instance()->Showpopup(D::POPUP_INVITE);
    EXPECT_EQ(D::listPopup, (std::vector<int>{D::POPUP_LEVELINFO, D::POPUP_CONNECTION}));
    EXPECT_NE(D::POPUP_STATE(), D::POPUP_INVITE);
}

TEST_F(FriendPickerTest, InvitingEightyFriendsAsksTheFirstFiftyAndCloses) {
    Reply(FacebookManager::kInvitableFriendsPath, 80);
    // The two answers are used in order: the success by the first press, the cancel by the second.
    sdk->appRequestScript.push_back(Ok(R"({"request":"r","to":["x"]})"));
    sdk->appRequestScript.push_back(Error("cancelled"));
    InvitePopup& picker = Open<InvitePopup>();
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_INVITE);
    // Invite rows hide the button object.
    for (FriendPickerItem* row : Rows(picker)) EXPECT_FALSE(row->ButtonObj->activeSelf());
    picker.OnPressButtonInvite();
    // The selection starts with all 80 friends, and the request is cut to the first 50 in reply
    // order.
    EXPECT_EQ(Recipients(sdk->appRequests.back()), Ids(0, 50));
    EXPECT_EQ(sdk->appRequests.back().title, "Come and play");
    h.RunSeconds(1.0);
    EXPECT_FALSE(picker.IsOpen());
    EXPECT_TRUE(PumpUntil([this] { return !Commands().empty(); }));
    EXPECT_EQ(Commands(), std::vector<std::string>{"message_invite"});

    // A cancelled dialog closes the picker too, and records nothing.
    server.ClearRecord();
    Open<InvitePopup>();
    picker.OnPressButtonInvite();
    h.RunSeconds(1.0);
    EXPECT_FALSE(picker.IsOpen());
    PumpFrames(10);
    EXPECT_TRUE(Commands().empty());
}

TEST_F(FriendPickerTest, WithoutTheFriendsPermissionThePanelShowsAndNothingIsAsked) {
    // Must be switched off before the popup opens, because the opening decides between the list
    // and the permission panel.
    FacebookManager::Instance()->Permission_User_Friends = false;
    InvitePopup& invite = Open<InvitePopup>();
    EXPECT_TRUE(invite.goPermisson->activeSelf());
    EXPECT_FALSE(invite.dynamicScrollRect->gameObject()->activeSelf());
    EXPECT_FALSE(invite.buttonInvite->gameObject()->activeSelf());
    // Without the permission, opening sends no graph request.
    EXPECT_TRUE(sdk->graphPaths.empty());
    // Closes the first popup completely before the next one opens.
    invite.Close();
    h.RunSeconds(1.0);

    // The send picker keeps its list view.
    SendLifePopup& send = Open<SendLifePopup>();
    EXPECT_TRUE(send.goPermisson->activeSelf());
    EXPECT_TRUE(send.dynamicScrollRect->gameObject()->activeSelf());
    EXPECT_FALSE(send.toggleCheckAll->gameObject()->activeSelf());
}

// Id 7 comes first and third in the reply. It keeps its first position, so the order is 7, 8 and
// two rows are built.
TEST_F(FriendPickerTest, AFriendListedTwiceIsListedOnce) {
    sdk->graphReplies[std::string(FacebookManager::kGameFriendsPath)] =
        Ok(R"({"data":[{"id":"7","name":"A"},{"id":"8","name":"B"},{"id":"7","name":"A again"}]})");
    AskLifePopup& picker = Open<AskLifePopup>();
    EXPECT_EQ(picker.invitableFriends.size(), 2u);
    EXPECT_EQ(picker.toggleInvitableFriends.Order(), (std::vector<std::string>{"7", "8"}));
    EXPECT_EQ(picker.listObj.size(), 2u);
}

TEST_F(FriendPickerTest, TheInviteFriendsPopupsLoginAndShareOutcomes) {
    FacebookManager::Instance()->isFBLogin = false;
    InviteFriendsPopup& popup = Open<InviteFriendsPopup>();
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_INVITEFRIENDS);

    // Online, the login starts and the popup stays.
    GameGlobalData::FBLoginAppEventString = "After_First";
    // Drops the events logged so far, so the search below finds only what the button logs.
    sdk->events.clear();
    popup.LoginButton();
    EXPECT_EQ(sdk->loginPermissions.size(), 1u);
    EXPECT_TRUE(popup.IsOpen());
    const auto login = std::find_if(sdk->events.begin(), sdk->events.end(),
                                    [](const auto& e) { return e.name == "FB_LOGIN_INDUCEMENT_FUNNEL_M"; });
    // Fatal, because the next line dereferences the iterator.
    ASSERT_NE(login, sdk->events.end());
    EXPECT_EQ(platform::EventValueText(*login->parameters.Find("LOCATION_NAME")), "After_First");

    // A cancelled or unknown share leaves it open; a rewarded one closes it.
    for (SharingResult stays :
         {SharingResult::Unknown, SharingResult::Success, SharingResult::Cancel, SharingResult::Fail}) {
        popup.OnAfterSharingAction(stays);
        h.RunSeconds(1.0);
        EXPECT_TRUE(popup.IsOpen()) << static_cast<int>(stays);
    }
    popup.OnAfterSharingAction(SharingResult::SuccessWithReward);
    h.RunSeconds(1.0);
    EXPECT_FALSE(popup.IsOpen());

    // Offline, the login button closes it and queues the connection popup.
    Open<InviteFriendsPopup>();
    reachability->SetOnline(false);
    // Cleared after the opening, so the queue holds only what the login button adds.
    D::Clear();
    popup.LoginButton();
    h.RunSeconds(1.0);
    EXPECT_FALSE(popup.IsOpen());
    EXPECT_EQ(D::listPopup, std::vector<int>{D::POPUP_CONNECTION});
    // Still the one login from the online press, so the offline press started none.
    EXPECT_EQ(sdk->loginPermissions.size(), 1u);
}

// Both popups can be shown while the popup state stays 0, so code that reads the state does not
// see them.
TEST_F(FriendPickerTest, TheShellsOpenAndCloseWithoutAPopupState) {
    SendMovePopup* send = SendMovePopup::Instance();
    ASSERT_NE(send, nullptr);
    send->ShowPopup();
    h.RunSeconds(1.0);
    EXPECT_TRUE(send->IsOpen());
    EXPECT_EQ(D::POPUP_STATE(), 0);
    send->Close();
    h.RunSeconds(1.0);
    EXPECT_FALSE(send->IsOpen());
    AskMovePopup* ask = AskMovePopup::Instance();
    ASSERT_NE(ask, nullptr);
    ask->ShowPopup();
    h.RunSeconds(1.0);
    EXPECT_TRUE(ask->IsOpen());
}

} // namespace
} // namespace social_tests
