// The friend score strip of the pre-level, clear and fail popups: its rows and the targets
// of the button under it.
#include <string>
#include <vector>

#include "analytics/consent/GoogleFamilyPolicyManager.h"
#include "core/GameDataManager.h"
#include "core/records/LevelRecords.h"
#include "core/popup/PopupManager.h"
#include "core/popup/PopupSceneRegistry.h"
#include "core/ui/ImageManager.h"
#include "engine/GameObject.h"
#include "engine/KeyValueStore.h"
#include "engine/Scene.h"
#include "engine/Templates.h"
#include "lobby/LevelInfoPopup.h"
#include "session/LevelClearPopup.h"
#include "session/LevelFailPopup.h"
#include "social/ScrollFriendRankView.h"
#include "social/SocialFixture.h"

namespace social_tests {
namespace {

using D = POPUP_DEFINE;
using G = GameGlobalData;

// These tests check the strip that ranks friends by score for a level, both on its own and inside
// the popups that carry it. The fixture loads the player and two friends as game data, and each
// scene load builds a new strip. A level is set first, which starts the wait for scores; the
// ranking list then arrives through the strip's callback or from the cache, and the rows are read
// back as text and picture names. Login, connection and popup state are shared globals, so a test
// sets them before the call that reads them.
GameRank_Json Entry(std::string fb_uid, int score, int star = 1, std::string hv_uid = "") {
    GameRank_Json entry;
    entry.fb_uid = std::move(fb_uid);
    entry.hv_uid = std::move(hv_uid);
    entry.nBestScore = score;
    entry.best_score = std::to_string(score);
    entry.star_point = star;
    return entry;
}

// Supplies a player, fb id 500 and hv id 77, who is also in the friends list, and the friends Ana
// (501) and Bo (502). Any other id in a ranking entry belongs to nobody in this data.
class FriendScoreStripTest : public SocialTest {
protected:
    void SetUp() override {
        SocialTest::SetUp();
        StartManager();
        // Ana's league type 3 has a star object, while Bo's type 5 lies beyond the four stars and
        // tests the out-of-range case.
        engine::JsonResult<UserGameDataContainer> read = engine::FromJson<UserGameDataContainer>(
            R"({"userInfo": {"hv_uid": "77", "fb_uid": "500", "game_level": 40, "league_type": 2},
                "friendsList": [{"hv_uid": "77", "fb_uid": "500", "fname": "Me"},
                                {"hv_uid": "81", "fb_uid": "501", "fname": "Ana", "league_type": 3},
                                {"hv_uid": "82", "fb_uid": "502", "fname": "Bo", "league_type": 5}]})");
        // Has to precede the move below, which takes the value out of the result.
        ASSERT_TRUE(read.ok()) << read.error();
        GameDataManager::Instance()->gameDataContainer = std::move(read).value();
        // Age 20 keeps the strip's button usable; the last test lowers it to 10.
        engine::Prefs::SetInt(GoogleFamilyPolicyManager::kAgeKey, 20);
        LoadScene(G::LOBBY_SCENE);
    }
    // Replaces the strip pointer, so rows taken from the earlier strip must not be used after a
    // second load.
    void LoadScene(int sceneID) {
        h.LoadScene(sceneID == G::LOBBY_SCENE ? "Lobby" : "GamePlay_Dorvane", [this, sceneID](engine::Scene&) {
            G::CURRENT_SCENE = sceneID;
            engine::GameObject* canvas = engine::GameObject::CreateUI("Canvas");
            engine::GameObject* blocker = engine::GameObject::CreateUI("PopupBlocker", canvas);
            engine::GameObject* root = engine::GameObject::CreateUI("PopupTrans", canvas);
            PopupSceneRegistry::Register(sceneID, root, blocker);
            ImageManager* images = ImageManager::Instance();
            // Pictures are plain names here, which lets the tests compare sprites as text.
            images->textureDefaultPic = "portrait_default";
            // Friend, player, crystal: the rows pick their frame by position, so the order
            // matters.
            images->userFrameImage = {"frame_friend", "frame_player", "frame_crystal"};
            // A test may load several scenes, and without this the stock pictures would be
            // appended again each time.
            images->DummyImage.clear();
            for (int i = 0; i < 8; ++i) images->DummyImage.push_back("stock_" + std::to_string(i));
            strip = ScrollFriendRankView::Build(*canvas, {0.f, 0.f}, {600.f, 250.f});
        });
    }
    // Returns the rows in display order, best first.
    std::vector<ListItemsFriendRank*> Rows() const {
        std::vector<ListItemsFriendRank*> rows;
        for (const auto& row : strip->rows) rows.push_back(row->GetComponent<ListItemsFriendRank>());
        return rows;
    }
    static void Login(bool in) { FacebookManager::Instance()->isFBLogin = in; }
    ScrollFriendRankView* strip = nullptr;
};

// Five entries cover a friend with a picture, a stock ranker, the player, a friend with an
// unusable league type and an unknown id.
TEST_F(FriendScoreStripTest, RowsBestFirstWithMedalsBadgesFramesAndStars) {
    Login(true);
    reachability->SetOnline(true);
    G::leagueStartLevel = 10;
    // Only Ana has a loaded picture; the player, Bo and the unknown id fall back to the default
    // portrait.
    network->userPictureDictionary["501"] = "picture_501";
    const std::vector<GameRank_Json> list = {Entry("501", 3001, 4), Entry("Zevo", 2000, 0), Entry("500", 1500, 4),
                                             Entry("502", 900), Entry("999", 800)};
    strip->SetLevel(12);
    EXPECT_TRUE(strip->IconLoading->activeSelf());
    EXPECT_EQ(strip->fbString->text, "Invite friends");
    // Hands over the scores directly in place of the server. The list is passed by address and
    // lives until the test ends.
    strip->onGetFriendListComplete(&list);
    EXPECT_FALSE(strip->IconLoading->activeSelf());
    // Five entries give 5 + 1 = 6 slots, yet five row objects are built.
    EXPECT_EQ(strip->dynamicScrollRect->ListMaxCount(), 6) << "one slot more than there are entries";
    const std::vector<ListItemsFriendRank*> rows = Rows();
    ASSERT_EQ(rows.size(), 5u);

    // Expected look of one row, with small codes for the medal and the star that the loop turns
    // into separate checks.
    struct Want {
        const char* name;
        const char* score;
        const char* picture;
        const char* frame;
        int medal;        // 1..3, 0 for the badge
        int star;         // league type shown, 0 for none
        bool crystal;
    };
    // Ana and the player both have four stars and so show the crystal, but the player's own frame
    // takes precedence over the crystal frame.
    const Want want[] = {
        {"Ana", "3,001", "picture_501", "frame_crystal", 1, 3, true},
        {"Zevo", "2,000", "stock_3", "frame_friend", 2, 0, false},
        {"Me", "1,500", "portrait_default", "frame_player", 3, 2, true},
        {"Bo", "900", "portrait_default", "frame_friend", 0, 0, false},   // league type 5: no star
        {"You", "800", "portrait_default", "frame_player", 0, 2, false},  // nobody known: the player's row
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Adds the row's index to a failure message, since the same checks run for five rows.
        SCOPED_TRACE(i);
        const ListItemsFriendRank& row = *rows[i];
        EXPECT_EQ(row.TextUserName->text, want[i].name);
        EXPECT_EQ(row.TextScore->text, want[i].score);
        EXPECT_EQ(row.ImageProfile->sprite, want[i].picture);
        EXPECT_EQ(row.UserFrameImage->sprite, want[i].frame);
        EXPECT_EQ(row.iconCrystal->activeSelf(), want[i].crystal);
        // The numbered badge and the medals exclude each other: places 1 to 3 have a medal, places
        // 4 and 5 the badge.
        EXPECT_EQ(row.ObjUserOtherRank->activeSelf(), want[i].medal == 0);
        // Medal 2 means that only index 1 is active; medal 0 leaves the three hidden.
        for (int k = 0; k < 3; ++k) EXPECT_EQ(row.ObjsRankMetal[k]->activeSelf(), want[i].medal == k + 1);
        // League type 3 lights index 2 alone. A 0 lights none, as in Bo's row.
        for (int t = 0; t < 4; ++t) EXPECT_EQ(row.leagueRankStar[t]->activeSelf(), want[i].star == t + 1);
    }
    // The badge shows the place in the list, counted from 1, so index 3 reads 4.
    EXPECT_EQ(rows[3]->TextUserOtherRank->text, "4");
    EXPECT_EQ(rows[4]->uidString, "Mirel");
    EXPECT_EQ(rows[4]->TextUserName->color.r, 0.804f);
    EXPECT_EQ(rows[0]->TextUserName->color.g, 0.694f);
}

// The player's entry matches the game data by both ids, but without a login the row reads "You"
// and not the stored name "Me".
TEST_F(FriendScoreStripTest, LoggedOutThePlayersRowReadsYouAndTheLoginLabelShows) {
    Login(false);
    // Set before SetLevel, so the login label is prepared with the fail popup as the current one.
    D::POPUP_STATE(D::POPUP_LEVELFAIL);
    // Leaves only events logged by SetLevel, the one call before the check.
    sdk->events.clear();
    strip->SetLevel(3);
    EXPECT_EQ(strip->fbString->text, "Log in");
    EXPECT_TRUE(strip->loginImg->activeSelf());
    EXPECT_FALSE(strip->InviteImg->activeSelf());
    ASSERT_FALSE(sdk->events.empty());
    EXPECT_EQ(sdk->events.back().name, "FB_LOGIN_INDUCEMENT_FUNNEL_M");

    const std::vector<GameRank_Json> list = {Entry("500", 100, 2, "77"), Entry("Tobrun", 50, 0)};
    strip->onGetFriendListComplete(&list);
    const std::vector<ListItemsFriendRank*> rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->TextUserName->text, "You");
    EXPECT_EQ(rows[0]->uidString, "Mirel");
    EXPECT_EQ(rows[0]->UserFrameImage->sprite, "frame_player");
    EXPECT_EQ(rows[0]->ImageProfile->sprite, "portrait_default");
    EXPECT_EQ(rows[1]->ImageProfile->sprite, "stock_2");
    // The default portrait of the player's row needs no file and no request.
    PumpFrames(10);
    EXPECT_EQ(network->userPictureDictionary.count("Mirel"), 0u);
    EXPECT_EQ(rows[0]->ImageProfile->sprite, "portrait_default");
}

// Runs one button through scenes, connection and login. Offline wins over login: both offline
// lobby cases lead to the connection popup.
TEST_F(FriendScoreStripTest, TheButtonsTargetsByLoginAndConnection) {
    struct Case {
        int scene;
        bool online;
        bool loggedIn;
        int state;
        std::vector<int> queued;
        bool login = false;   // a social login starts
        bool chooser = false; // the network's own friend chooser opens
    };
    // Where something is queued, the current popup stands first and the target second, so the
    // player returns to it afterwards. The life shop state has no target and queues nothing.
    const Case cases[] = {
        {G::LOBBY_SCENE, true, true, D::POPUP_LEVELINFO, {D::POPUP_LEVELINFO, D::POPUP_INVITE}},
        {G::LOBBY_SCENE, true, false, D::POPUP_LEVELINFO, {D::POPUP_LEVELINFO, D::POPUP_INVITEFRIENDS}},
        {G::LOBBY_SCENE, false, true, D::POPUP_LEVELINFO, {D::POPUP_LEVELINFO, D::POPUP_CONNECTION}},
        {G::LOBBY_SCENE, false, false, D::POPUP_LEVELINFO, {D::POPUP_LEVELINFO, D::POPUP_CONNECTION}},
        {G::INGAME_SCENE, true, true, D::POPUP_LEVELCLEAR, {D::POPUP_LEVELCLEAR, D::POPUP_INVITE}},
        {G::INGAME_SCENE, true, false, D::POPUP_LEVELCLEAR, {D::POPUP_LEVELCLEAR, D::POPUP_INVITEFRIENDS}},
        {G::INGAME_SCENE, true, false, D::POPUP_LEVELFAIL, {D::POPUP_LEVELFAIL, D::POPUP_INVITEFRIENDS}},
        {G::INGAME_SCENE, false, true, D::POPUP_LEVELFAIL, {D::POPUP_LEVELFAIL, D::POPUP_CONNECTION}},
        {G::INGAME_SCENE, true, true, D::POPUP_LIFESHOP, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.scene << " online " << c.online << " in " << c.loggedIn << " state "
                                          << c.state);
        // The cases are grouped by scene, so the table causes a single reload, at the first play
        // scene case.
        if (G::CURRENT_SCENE != c.scene) LoadScene(c.scene);
        // Each case starts from an empty queue; otherwise the entries of the case before would be
        // compared too.
        D::Clear();
        Login(c.loggedIn);
        reachability->SetOnline(c.online);
        D::POPUP_STATE(c.state);
        sdk->loginPermissions.clear();
        sdk->appRequests.clear();
        strip->OnPressButton();
        EXPECT_EQ(D::listPopup, c.queued);
        // The button only queues a popup. Neither a login nor a request starts from the press
        // itself.
        EXPECT_TRUE(sdk->loginPermissions.empty());
        EXPECT_TRUE(sdk->appRequests.empty());
    }

    // The strip's own handler, logged in: the chooser with the invite texts, no picker.
    LoadScene(G::LOBBY_SCENE);
    D::Clear();
    Login(true);
    reachability->SetOnline(true);
    // This handler skips the queue that OnPressButton uses and opens the network's dialog
    // directly.
    strip->OnPressLevelInfoButton();
    ASSERT_EQ(sdk->appRequests.size(), 1u);
    // No recipients are given, which leaves the choice of friends to the network's own dialog.
    EXPECT_FALSE(sdk->appRequests[0].recipients.has_value());
    EXPECT_EQ(sdk->appRequests[0].title, "Come and play");
    EXPECT_TRUE(D::listPopup.empty());
    // ListFBButton's handler, logged out: a social login.
    Login(false);
    // The handler of the button object, not of the strip; logged out, it starts the login at once.
    strip->listFBButton->OnPressLevelInfoButton();
    EXPECT_EQ(sdk->loginPermissions.size(), 1u);
}

// Offline, a level without friends' scores is padded with the stock rankers at once, from the
// level's trophy thresholds; the popup's close drops a callback still waiting for the server.
TEST_F(FriendScoreStripTest, TheCacheFillsTheStripAndTheCloseDropsAWaitingAnswer) {
    // Gives five levels the same thresholds, so levels 3 and 4 differ only in their id.
    GameLevelDataContainer levels;
    for (int gid = 1; gid <= 5; ++gid) {
        GameInfo_Json level;
        level.gid = gid;
        level.star_point_1 = 1000;
        level.star_point_2 = 2000;
        level.star_point_3 = 3001;
        levels.gameRankList.push_back(level);
    }
    GameDataManager::SetLevelData(std::move(levels));
    GameDataManager* data = GameDataManager::Instance();
    // Built after the level data is set, over the ranking list inside the game data and for the
    // same five levels.
    data->levelRnakingManager.emplace(data->gameDataContainer->gameLevelRankingList, 5);
    Login(true);
    reachability->SetOnline(false);
    strip->SetLevel(3);
    // Already hidden when SetLevel returns, because offline there is no answer to wait for.
    EXPECT_FALSE(strip->IconLoading->activeSelf());
    std::vector<std::string> shown;
    for (ListItemsFriendRank* row : Rows()) shown.push_back(row->TextUserName->text + " " + row->TextScore->text);
    // Three scores are the thresholds themselves and two lie halfway between them: (1000 + 2000) /
    // 2 = 1500, and (2000 + 3001) / 2 = 2500 in whole numbers.
    EXPECT_EQ(shown, (std::vector<std::string>{"Vaddo 3,001", "Ziva 2,500", "Zevo 2,000", "Zudava 1,500",
                                               "Tobrun 1,000"}));

    reachability->SetOnline(true);
    // Takes another level, now online, so the strip has to wait for the server.
    strip->SetLevel(4);
    EXPECT_TRUE(strip->IconLoading->activeSelf());
    EXPECT_TRUE(data->levelRnakingManager->HasPendingCallback());
    // Closing must withdraw the callback, or a late answer would reach a strip that is already
    // closed. The rows are removed as well.
    strip->OnClose();
    EXPECT_FALSE(data->levelRnakingManager->HasPendingCallback());
    EXPECT_TRUE(strip->rows.empty());
}

TEST_F(FriendScoreStripTest, ThePopupsCarryTheStripAndTheButtonNeedsAnAgeOverTwelve) {
    for (const char* name : {"LevelInfoPopup", "LevelClearPopup", "LevelFailPopup"}) {
        SCOPED_TRACE(name);
        PopupManager::RegisterPopupTemplates();
        engine::GameObject* popup = engine::Templates::Instantiate(name, nullptr);
        ASSERT_NE(popup, nullptr);
        // Stays empty if no branch below matches or the popup has no strip, and the check then
        // fails.
        engine::Ref<ScrollFriendRankView> carried;
        // Each template holds one of the three components; the lookups for the others give null
        // and leave carried as it is.
        if (auto* info = popup->GetComponent<LevelInfoPopup>()) carried = info->friendStrip;
        if (auto* clear = popup->GetComponent<LevelClearPopup>()) carried = clear->friendStrip;
        if (auto* fail = popup->GetComponent<LevelFailPopup>()) carried = fail->friendStrip;
        EXPECT_TRUE(carried);
    }
    engine::Prefs::SetInt(GoogleFamilyPolicyManager::kAgeKey, 10);
    // The age is read when the level is set, so SetLevel has to run again after each change of the
    // stored age.
    strip->SetLevel(5);
    EXPECT_FALSE(strip->FBButton->interactable);
    engine::Prefs::SetInt(GoogleFamilyPolicyManager::kAgeKey, 20);
    strip->SetLevel(5);
    EXPECT_TRUE(strip->FBButton->interactable);
}

} // namespace
} // namespace social_tests
