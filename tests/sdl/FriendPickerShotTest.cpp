/*
 * Draws the friend pickers and the pre-level popup's friend strip over the lobby, with made-up
 * friends in place of network replies. The fixture fills the shared managers, loads the lobby and
 * marks the player as logged in before each test. The tests then open a popup, hand it its data
 * through the methods that take a reply, let simulated time pass and save a picture. Key controls
 * are also checked to lie inside their popup or the window.
 */
#include <gtest/gtest.h>

#include <string>

#include "SdlPlayScene.h"
#include "analytics/consent/GoogleFamilyPolicyManager.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "engine/KeyValueStore.h"
#include "lobby/LevelInfoPopup.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "server/NetworkManager.h"
#include "social/AskLifePopup.h"
#include "social/FacebookManager.h"
#include "social/FriendPickerItems.h"
#include "social/InviteFriendsPopup.h"
#include "social/InvitePopup.h"
#include "social/ScrollFriendRankView.h"
#include "social/SendLifePopup.h"

namespace sdl_test {
namespace {

// Touching edges count as inside. The width test rejects an empty rectangle, which could otherwise
// pass just because its corner lies within the outer one.
bool FriendPickerInside(const engine::Rect& inner, const engine::Rect& outer) {
    return inner.width > 0.f && inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width && inner.y + inner.height <= outer.y + outer.height;
}

// Ids count from 9000 and names from 1, so Friends(2) gives 9000 "Friend 1" and 9001 "Friend 2"; a
// count of 0 gives an empty list.
FB_Friends Friends(int count) {
    FB_Friends friends;
    for (int i = 0; i < count; ++i) {
        FB_Friends_Data f;
        f.id = std::to_string(9000 + i);
        f.name = "Friend " + std::to_string(i + 1);
        friends.data.push_back(f);
    }
    return friends;
}

GameRank_Json Entry(std::string fb_uid, int score, int star) {
    GameRank_Json entry;
    entry.fb_uid = std::move(fb_uid);
    entry.nBestScore = score;
    entry.star_point = star;
    return entry;
}

class FriendPickerShot : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test draws without a
        // working backend.
        ASSERT_TRUE(s.backend().ok()) << s.backend().error();
        engine::Prefs::SetInt(GoogleFamilyPolicyManager::kAgeKey, 20);
        GameGlobalData::GameMaxLevel = 60;
        GameDataManager::Instance()->gameDataContainer = UserGameDataContainer{};
        GameLevelDataContainer levels;
        // Only levels 1 to 20 get data, although the player is at level 40; a test that opens a
        // level has to choose one from this range.
        for (int gid = 1; gid <= 20; ++gid) {
            GameInfo_Json level;
            level.gid = gid;
            level.goal_data = "b1_20/";
            levels.gameRankList.push_back(level);
        }
        GameDataManager::SetLevelData(std::move(levels));
        NetworkManager::Instance()->userInfo()->game_level = 40;
        s.harness().LoadScene(Lobby::kSceneName, &LobbyScene::Build);
        POPUP_DEFINE::ResetForTest();
        FacebookManager* social = FacebookManager::Instance();
        social->isFBLogin = true;
        s.harness().RunSeconds(0.5);
    }
    // Opens a picker without the network's reply, then hands it the friends.
    template <class T>
    T& OpenWith(int friends, bool permission = true) {
        // The permission is off while ShowPopup runs, so the popup does not start a friend request
        // of its own, and takes its wanted value before the list is handed over. When permission
        // is false the count is ignored and the popup stays as it opened.
        FacebookManager::Instance()->Permission_User_Friends = false;
        T& popup = *T::Instance();
        popup.ShowPopup();
        FacebookManager::Instance()->Permission_User_Friends = permission;
        if (permission) {
            popup.UpdateUIByFriendsPermission();
            popup.LoadInviteFriensList(Friends(friends));
        }
        s.harness().RunSeconds(1.0);
        return popup;
    }
    // The second of frames after Close lets the popup go before the next one opens over the same
    // lobby.
    template <class T>
    void CloseIt(T& popup) {
        popup.Close();
        s.harness().RunSeconds(1.0);
    }
    // A member, so it is built before SetUp runs and lives until the test body is done.
    SdlPlayScene s;
};

// The send-lives picker (13) with 30 friends, the ask-lives picker (15) with one friend
// unticked, the invite picker (5) without the friends permission, and the invite-friends popup
// (76), each over the lobby (kept as pickers-*.png).
TEST_F(FriendPickerShot, ThePickersOverTheLobby) {
    SendLifePopup& send = OpenWith<SendLifePopup>(30);
    EXPECT_TRUE(s.Capture("pickers-send-life.png"));
    // The button's parent is taken as the popup's body, so the check follows the popup wherever it
    // is placed in the window.
    const engine::Rect body = s.RectInWindow(send.buttonInvite->gameObject()->parent());
    EXPECT_TRUE(FriendPickerInside(s.RectInWindow(send.buttonInvite->gameObject()), body));
    EXPECT_TRUE(FriendPickerInside(s.RectInWindow(send.toggleCheckAll->gameObject()), body));
    CloseIt(send);

    AskLifePopup& ask = OpenWith<AskLifePopup>(6);
    // Index 1 is the second of the six rows. This has to follow OpenWith, which hands over the
    // friends that the rows are made from.
    ask.listObj[1]->GetComponent<FriendPickerItem>()->toggleCheck->setIsOn(false);
    EXPECT_TRUE(s.Capture("pickers-ask-life.png"));
    CloseIt(ask);

    // With the permission refused the 0 is not used, and the popup is expected to show its
    // permission panel instead of a list.
    InvitePopup& invite = OpenWith<InvitePopup>(0, false);
    EXPECT_TRUE(invite.goPermisson->activeSelf());
    EXPECT_TRUE(s.Capture("pickers-invite-permission.png"));
    CloseIt(invite);

    // Opened directly and not through OpenWith, as this popup is given no friend list here.
    InviteFriendsPopup& friends = *InviteFriendsPopup::Instance();
    friends.ShowPopup();
    s.harness().RunSeconds(1.0);
    EXPECT_TRUE(s.Capture("pickers-invite-friends.png"));
}

// The pre-level popup with its friend score strip: a friend, two stock rankers and the
// player's own row (kept as pickers-prelevel-strip.png).
TEST_F(FriendPickerShot, ThePreLevelPopupWithItsFriendStrip) {
    // Set before the popup opens, because Showpopup is given only the popup's number and not the
    // level. 12 lies within the levels that SetUp filled.
    GameGlobalData::NowPlayLevel = 12;
    PopupManager::Instance()->Showpopup(POPUP_DEFINE::POPUP_LEVELINFO);
    s.harness().RunSeconds(1.5);
    LevelInfoPopup& popup = *LevelInfoPopup::Instance();
    // Fatal, because the next line dereferences it.
    ASSERT_TRUE(popup.friendStrip);
    ScrollFriendRankView& strip = *popup.friendStrip;
    EXPECT_TRUE(strip.gameObject()->activeInHierarchy());
    // The scores are already in falling order, 3001 to 900. The strip receives a pointer, and this
    // local list stays alive through the frames and the picture below.
    const std::vector<GameRank_Json> list = {Entry("Vaddo", 3001, 4), Entry("Ziva", 2500, 3), Entry("Me", 1500, 2),
                                             Entry("Zevo", 900, 1)};
    strip.onGetFriendListComplete(&list);
    s.harness().RunSeconds(0.2);
    EXPECT_TRUE(s.Capture("pickers-prelevel-strip.png"));
    // Starts at 0, 0 because RectInWindow gives its rectangles in window coordinates.
    const engine::Rect window{0.f, 0.f, static_cast<float>(SdlPlayScene::kWindowWidth),
                              static_cast<float>(SdlPlayScene::kWindowHeight)};
    EXPECT_TRUE(FriendPickerInside(s.RectInWindow(strip.FBButton->gameObject()), window)) << "the strip's button is on screen";
}

} // namespace
} // namespace sdl_test
