// The portrait cache and its widgets: memory, file, download; the 100-byte rule; ids that
// are not plain; the map markers' photos, badges and hats.
#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "engine/FileSystem.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "social/FriendsPicture.h"
#include "social/SocialFixture.h"
#include "social/UIPortrait.h"
#include "social/UserPicture.h"

namespace social_tests {
namespace {

// Runs the portrait cache through its widgets, its one-shot loader and the map markers, with a
// test server answering the picture requests. Each test puts a picture in memory, in a file or on
// the server, then pumps frames until the sprite changes, because files and downloads arrive after
// the call that asked for them. The shared state is network->userPictureDictionary: widgets and
// markers read it, and what widgets load from a file or the server is added to it. Login is on
// unless a test turns it off.
class PortraitTest : public SocialTest {
protected:
    // The base set-up goes first because the steps here build on it. The login flag is set by
    // hand, with no login flow: a friend's marker leaves its image alone while the flag is false.
    void SetUp() override {
        SocialTest::SetUp();
        engine::RuntimeSprites::ResetForTest();
        FacebookManager& social = StartManager();
        social.isFBLogin = true;
    }

    // The result is dereferenced without a check, so callers must pass an id that yields a path.
    // The test with ids such as "a/b" does not use this helper.
    static engine::FileSystem::path PortraitPath(const std::string& id, const std::string& suffix = {}) {
        return *SocialId::PortraitFile(id, suffix);
    }
    // The bytes are written as given, so a test controls the exact file size. A failed ASSERT
    // returns from this helper only, not from the test that called it.
    static void Store(const std::string& id, const std::string& bytes) {
        const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
        ASSERT_TRUE(engine::FileSystem::WriteAllBytes(PortraitPath(id), data).ok());
    }

    // The image is attached before the widget is handed out, so Initialize has something to draw
    // on. "widget_default" is a name no other source uses, which lets a test tell the default from
    // a loaded picture.
    UIPortrait* NewWidget() {
        engine::GameObject* object = engine::GameObject::CreateUI("Portrait");
        auto* widget = object->AddComponent<UIPortrait>();
        widget->imgPortrait = engine::Ref<engine::Image>(object->AddComponent<engine::Image>());
        widget->defaultPortrait = "widget_default";
        return widget;
    }
    static std::string Shown(const UIPortrait& widget) { return widget.imgPortrait->sprite; }

    // The game data with the player's record and the friends' (levels, leagues).
    static void GameData(int level, int leagueType, const engine::Json& friends) {
        engine::Json result = {{"userInfo", {{"hv_uid", "u-1"}, {"game_level", level}, {"league_type", leagueType}}},
                               {"friendsList", friends}};
        // The data goes in as reply text, an array of one element, so it passes through the same
        // parsing as a reply instead of being set field by field.
        const std::string reply = "[" + engine::DumpJson(engine::Json{{"success", true}, {"result", result}}) + "]";
        ASSERT_TRUE(GameDataManager::Instance()->SetAllGameData(reply).ok());
    }
};

// Three ids with one source each, so a picture can have come from nowhere else: 1001 is in memory,
// 1002 in a file, 1003 on the server. The log counts confirm which step was taken.
TEST_F(PortraitTest, AWidgetTakesMemoryThenTheFileThenADownload) {
    // Memory: at once.
    network->userPictureDictionary["1001"] = "cached-1001";
    UIPortrait* memory = NewWidget();
    memory->Initialize("1001");
    EXPECT_EQ(Shown(*memory), "cached-1001");
    EXPECT_EQ(CountLog("[PORTRAIT] 1st Cache Success"), 1);

    // A stored file over 100 bytes: the default first, the picture a frame later, no request.
    Store("1002", PictureBytes(40));
    UIPortrait* file = NewWidget();
    file->Initialize("1002");
    // Has to be checked before any frame is pumped, since the file's picture replaces the default
    // soon after.
    EXPECT_EQ(Shown(*file), "widget_default");
    EXPECT_EQ(CountLog("[PORTRAIT] 2st Local Starage Success"), 1);
    PumpFrames(2);
    EXPECT_TRUE(engine::RuntimeSprites::IsRuntimeSprite(Shown(*file)));
    // A picture read from the file is entered in memory under the same sprite name, so a later
    // widget for 1002 would stop at the first step.
    EXPECT_EQ(network->userPictureDictionary.at("1002"), Shown(*file));
    EXPECT_EQ(server.PictureRequests("1002"), 0);

    // Neither: a 50x50 download, kept as the file and in memory.
    const std::string bytes = PictureBytes(90);
    server.ServePicture("1003", bytes);
    UIPortrait* download = NewWidget();
    download->Initialize("1003");
    EXPECT_EQ(CountLog("[PORTRAIT] 3rd Download from server"), 1);
    // Waits on the sprite and not for a fixed number of frames, as the time a download takes is
    // not known.
    ASSERT_TRUE(PumpUntil([&] { return Shown(*download) != "widget_default"; }));
    EXPECT_EQ(server.PictureRequests("1003"), 1);
    EXPECT_EQ(network->userPictureDictionary.at("1003"), Shown(*download));
    // Comparing with the served bytes shows that the file holds the download unchanged, not a
    // picture encoded again.
    const engine::BytesResult stored = engine::FileSystem::ReadAllBytes(PortraitPath("1003"));
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(std::string(stored.value().begin(), stored.value().end()), bytes);
    EXPECT_TRUE(network->NotifierPortraitReady.empty()) << "each widget left the notification";

    // The same id again does nothing; an empty id shows the default.
    download->Initialize("1003");
    EXPECT_EQ(server.PictureRequests("1003"), 1);
    // Takes effect at once, with no frame pumped, and replaces the picture of 1003 that the widget
    // was showing.
    download->Initialize("");
    EXPECT_EQ(Shown(*download), "widget_default");
}

// Existence and usability are separate questions here. The storage check answers true for the
// 100-byte file, so the widget takes the file step, gets no picture from it and does not go on to
// the download, although the server has one.
TEST_F(PortraitTest, AHundredByteFileIsThereButNoPicture) {
    Store("1004", std::string(100, 'x'));
    server.ServePicture("1004", PictureBytes(10));
    EXPECT_TRUE(network->IsPortraitExistInStorage("1004"));
    UIPortrait* widget = NewWidget();
    widget->Initialize("1004");
    // A stored picture shows within two frames in the test above, so after 20 the default is the
    // final result and not a load still under way.
    PumpFrames(20);
    EXPECT_EQ(Shown(*widget), "widget_default") << "the widget does not download a replacement";
    EXPECT_EQ(server.PictureRequests("1004"), 0);
    // The one-shot loader downloads instead.
    std::string delivered;
    // The callback writes to a local variable, so the test must wait for it before returning. An
    // empty string means it has not been called yet.
    network->GetImage("1004", [&delivered](const std::string& picture) { delivered = picture; });
    ASSERT_TRUE(PumpUntil([&] { return !delivered.empty(); }));
    EXPECT_EQ(server.PictureRequests("1004"), 1);
    EXPECT_FALSE(network->userPictureDictionary.count("1004")) << "the one-shot loader leaves the cache alone";
}

// Two different failures with one outcome: 1005 is answered normally with 500 bytes that are no
// picture, long enough that the 100-byte rule does not decide, and 1006 is a real picture sent
// with status 404.
TEST_F(PortraitTest, BytesThatDoNotDecodeAreAFailedLoad) {
    server.ServePicture("1005", std::string(500, 'n'));
    server.ServePicture("1006", PictureBytes(1), 404);
    for (const char* id : {"1005", "1006"}) {
        SCOPED_TRACE(id);
        UIPortrait* widget = NewWidget();
        widget->Initialize(id);
        ASSERT_TRUE(PumpUntil([&] { return server.PictureRequests(id) == 1; }));
        // The request count rises before the reply has been handled. Without these frames the
        // checks for "nothing happened" could pass too early.
        PumpFrames(10);
        EXPECT_EQ(Shown(*widget), "widget_default");
        EXPECT_FALSE(network->IsPortraitExistInStorage(id)) << "nothing is written: the next request downloads again";
        EXPECT_FALSE(network->userPictureDictionary.count(id));
    }
}

TEST_F(PortraitTest, AWaitingWidgetIgnoresOtherIdsNotifications) {
    server.ServePicture("2001", PictureBytes(20));
    server.ServePicture("2002", PictureBytes(30));
    UIPortrait* waiting = NewWidget();
    waiting->Initialize("2001");
    // This entry serves two checks. A widget that acted on the notification for 2002 would show
    // "other", and the download of 2002 must leave the entry as it is.
    network->userPictureDictionary["2002"] = "other";
    std::vector<std::string> told;
    // The callback is asked for with 2002 but is told of 2001 as well, so a subscriber has to
    // compare the id itself.
    network->RequestDownLoadPortrait("2002", [&told](const std::string& id) { told.push_back(id); });
    ASSERT_TRUE(PumpUntil([&] { return Shown(*waiting) != "widget_default"; }));
    EXPECT_NE(Shown(*waiting), "other");
    EXPECT_TRUE(PumpUntil([&] { return told.size() >= 2; })) << "a subscriber hears every id";
    EXPECT_EQ(network->userPictureDictionary.at("2002"), "other") << "entries are never replaced";
}

TEST_F(PortraitTest, IdsThatAreNotPlainGetTheDefaultWithoutFileOrRequest) {
    server.loopback().ClearRequests();
    // Each id breaks the plain form in its own way: a path upwards, a slash, a space, too many
    // characters, percent signs, a query. The 65 digits are all plain characters, so there the
    // length alone is refused.
    for (const std::string& id : std::vector<std::string>{"../gameinit.z", "a/b", "id with space", std::string(65, '1'),
                                                          "%2e%2e", "x?y=1"}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(network->IsPortraitExistInStorage(id));
        EXPECT_EQ(NetworkManager::getUserProfilePicSrc(id), "");
        UIPortrait* widget = NewWidget();
        widget->Initialize(id);
        std::string delivered;
        network->GetImage(id, [&delivered](const std::string& picture) { delivered = picture; });
        // Read straight after the call: for a refused id GetImage calls back before it returns,
        // and hands over the general default, while the widget below keeps its own.
        EXPECT_EQ(delivered, NetworkManager::DefaultPicture());
        EXPECT_EQ(Shown(*widget), "widget_default");
    }
    // Gives a request started by mistake time to reach the server before its record is searched.
    PumpFrames(10);
    // The start-up's own analytics posts may still arrive; no picture may be asked for.
    for (const auto& r : server.loopback().Requests())
        EXPECT_EQ(r.path.find("/picture"), std::string::npos) << r.path;
    // The counterpart: letters of both cases, digits, underscore and hyphen are plain and go into
    // the address unchanged.
    EXPECT_EQ(NetworkManager::getUserProfilePicSrc("Ab_9-"), server.GraphUrl() + "/Ab_9-/picture?width=50&height=50");
}

TEST_F(PortraitTest, AMarkerRespawnedBeforeItsPhotoArrivesShowsTheNewFriend) {
    server.ServePicture("3001", PictureBytes(50));
    server.ServePicture("3002", PictureBytes(60));
    engine::GameObject* object = engine::GameObject::CreateUI("FriendMarker");
    auto* marker = object->AddComponent<FriendsPicture>();
    marker->userPic = engine::Ref<engine::Image>(object->AddComponent<engine::Image>());
    marker->uidString = "3001";
    marker->SetUserImage();
    marker->uidString = "3002";   // respawned for another friend at once
    marker->SetUserImage();
    // Waiting for both entries means that the reply for 3001 has come too and had its chance to
    // overwrite the marker, whichever arrived first.
    ASSERT_TRUE(PumpUntil([&] { return network->userPictureDictionary.size() == 2; }));
    EXPECT_EQ(marker->userPic->sprite, network->userPictureDictionary.at("3002"));
    // Without this the check above would prove nothing, as equal sprite names would hide a mix-up.
    EXPECT_NE(network->userPictureDictionary.at("3001"), network->userPictureDictionary.at("3002"));

    // Logged out, the friend's marker is not touched at all.
    FacebookManager::Instance()->isFBLogin = false;
    marker->userPic->sprite = "kept";
    marker->SetUserImage();
    EXPECT_EQ(marker->userPic->sprite, "kept");
}

TEST_F(PortraitTest, LeagueBadgesAndHats) {
    // The player's level 12 is above the league start level of 10 set next, and friend 4001 is the
    // only one with a record.
    GameData(12, 3, engine::Json::array({{{"fb_uid", "4001"}, {"league_type", 2}}}));
    GameGlobalData::leagueStartLevel = 10;
    network->includeLeague = true;
    ASSERT_NE(network->userInfo(), nullptr);
    ASSERT_NE(network->friendsList(), nullptr);
    ASSERT_EQ(network->friendsList()->size(), 1u);
    network->userInfo()->league_type = 3;   // set by the league replies
    network->friendsList()->front().league_type = 2;
    engine::GameObject* object = engine::GameObject::CreateUI("UserMarker");
    auto* marker = object->AddComponent<UserPicture>();
    marker->userPic = engine::Ref<engine::Image>(object->AddComponent<engine::Image>());
    auto* friendObject = engine::GameObject::CreateUI("FriendMarker");
    auto* friendMarker = friendObject->AddComponent<FriendsPicture>();
    for (int i = 0; i < 4; ++i) {
        marker->leagueObj[i] = engine::Ref<engine::GameObject>(engine::GameObject::CreateUI("badge", object));
        friendMarker->leagueObj[i] = engine::Ref<engine::GameObject>(engine::GameObject::CreateUI("b", friendObject));
    }
    // Reads the whole row of badges at once, so a second badge left on also fails the check.
    // League n lights slot n - 1: league 3 gives {false, false, true, false}.
    const auto badges = [](const std::array<engine::Ref<engine::GameObject>, 4>& objects) {
        std::vector<bool> on;
        for (const auto& badge : objects) on.push_back(badge->activeSelf());
        return on;
    };
    network->userPictureDictionary["me"] = "me-pic";
    marker->uidString = "me";
    marker->SetUserImage();
    EXPECT_EQ(marker->userPic->sprite, "me-pic");
    EXPECT_EQ(badges(marker->leagueObj), (std::vector<bool>{false, false, true, false}));
    friendMarker->uidString = "4001";
    network->userPictureDictionary["4001"] = "friend-pic";
    friendMarker->SetUserImage();
    EXPECT_EQ(badges(friendMarker->leagueObj), (std::vector<bool>{false, true, false, false}));
    // The marker still shows the badge of 4001, so this also checks that an old badge is switched
    // off when the marker changes hands.
    friendMarker->uidString = "4999";   // no record: no badge
    network->userPictureDictionary["4999"] = "x";
    friendMarker->SetUserImage();
    EXPECT_EQ(badges(friendMarker->leagueObj), (std::vector<bool>(4, false)));

    reachability->SetOnline(false);
    marker->SetUserImage();
    EXPECT_EQ(badges(marker->leagueObj), (std::vector<bool>(4, false))) << "offline: no badge";
    reachability->SetOnline(true);
    // Logged out, the player's marker keeps its photo but its badge follows the league.
    FacebookManager::Instance()->isFBLogin = false;
    marker->userPic->sprite = "kept";
    marker->SetUserImage();
    EXPECT_EQ(marker->userPic->sprite, "kept");
    EXPECT_EQ(badges(marker->leagueObj), (std::vector<bool>{false, false, true, false}));

    // Hats: step i + 1 shows hat i; step 0 hides all and plays nothing.
    for (int i = 0; i < 3; ++i) {
        marker->aryHatImages.emplace_back(engine::GameObject::CreateUI("hat", object));
        marker->aryHatFXs.emplace_back(engine::GameObject::CreateUI("fx", object));
    }
    // Step 2 stands for index 1, so only the middle hat may be on.
    marker->SetActiveHatImage(2);
    EXPECT_FALSE(marker->aryHatImages[0]->activeSelf());
    EXPECT_TRUE(marker->aryHatImages[1]->activeSelf());
    EXPECT_FALSE(marker->aryHatImages[2]->activeSelf());
    marker->SetActiveHatFX(0);
    for (const auto& fx : marker->aryHatFXs) EXPECT_FALSE(fx->activeSelf());
    marker->SetActiveHatImage(0);
    for (const auto& hat : marker->aryHatImages) EXPECT_FALSE(hat->activeSelf());
}

TEST_F(PortraitTest, TheFriendPreloadMovesOnWhenAPictureFails) {
    server.ServePicture("5001", PictureBytes(70), 500);
    server.ServePicture("5003", PictureBytes(80));
    // The failing picture comes first and an empty id second, so 5003 is reached only if the
    // preload gets past both.
    GameData(5, -1, engine::Json::array({{{"fb_uid", "5001"}}, {{"fb_uid", ""}}, {{"fb_uid", "5003"}}}));
    network->LoadFriendPictures();
    // Moves time past one full kFriendPictureWait, so a failed picture that holds the preload for
    // that long has been given up before 5003 is awaited.
    h.RunSeconds(NetworkManager::kFriendPictureWait + 0.5);
    ASSERT_TRUE(PumpUntil([this] { return network->userPictureDictionary.count("5003") == 1; }));
    EXPECT_FALSE(network->userPictureDictionary.count("5001"));
    EXPECT_EQ(server.PictureRequests("5003"), 1);
}

} // namespace
} // namespace social_tests
