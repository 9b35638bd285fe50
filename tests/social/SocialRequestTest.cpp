// Friend lists and the request dialog: the outcome table against the double, and requests
// that overlap each answering their own caller.
#include <optional>
#include <string>
#include <vector>

#include "core/GameConstant.h"
#include "engine/FileSystem.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "social/SocialFixture.h"

namespace social_tests {
namespace {

// The fixture starts from a logged-in player without running a login: the SDK and the manager are
// set to agree, and the local id is that of an account the server knows, so a sent message can be
// matched to it.
class SocialRequestTest : public SocialTest {
protected:
    void SetUp() override {
        SocialTest::SetUp();
        social = &StartManager();
        sdk->loggedIn = true;
        social->isFBLogin = true;
        accountId = server.CreateAccount();
        LocalDataManager::Instance()->SetHVUID(accountId);
    }
    FacebookManager* social = nullptr;
    std::string accountId;
};

TEST_F(SocialRequestTest, TheRequestDialogsOutcomeByKind) {
    // A request's kind decides what the server is told after a success. No cmd means that nothing
    // is sent, and no form means that the message goes out without message_form and message_type.
    struct Kind {
        std::optional<std::string> sendType;
        std::optional<std::string> cmd;
        std::optional<int> form;
    };
    // Asking for a life and sending one share a command and differ only in the form, 2 against 1.
    // An unknown kind such as "Gift Coins" and a missing kind still answer the caller but send no
    // message.
    const Kind kinds[] = {
        {std::string(GameConstant::FB_SENDTYPE_REQUEST_LIFE), "message_send", 2},
        {std::string(GameConstant::FB_SENDTYPE_SEND_LIFE), "message_send", 1},
        {std::string(GameConstant::FB_SENDTYPE_INVITE), "message_invite", std::nullopt},
        {std::string("Gift Coins"), std::nullopt, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    struct Outcome {
        const char* name;
        SdkResult result;
        bool ok;
    };
    const std::string raw = R"({"request":"r-77","to":["2001","2002"]})";
    // "empty" carries no error and no cancel mark, yet it counts as a failure, because a success
    // has to bring a result text.
    const Outcome outcomes[] = {
        {"ok", Ok(raw), true},
        {"cancel", Ok(R"({"cancelled":true})"), false},
        {"error", Error("dialog failed"), false},
        {"empty", Ok(""), false},
    };
    // Five kinds by four outcomes give twenty dialogs, and only three reach the server: the "ok"
    // outcome of the three kinds that have a command.
    for (const Kind& kind : kinds) {
        for (const Outcome& outcome : outcomes) {
            SCOPED_TRACE(kind.sendType.value_or("none") + " / " + outcome.name);
            // The server's record is not cleared between dialogs, so a new message is recognised
            // by the count going up from here.
            const std::size_t before = server.SocialMessages().size();
            std::vector<bool> heard;
            social->CallAPI_AppRequest(std::vector<std::string>{"2001", "2002"}, "title", "msg", kind.sendType,
                                       [&heard](bool result) { heard.push_back(result); });
            ASSERT_TRUE(sdk->CompleteAppRequest(0, outcome.result));
            // The caller has its answer as soon as the dialog ends, before the message to the
            // server is confirmed or even seen there.
            EXPECT_EQ(heard, std::vector<bool>{outcome.ok});
            const bool sends = outcome.ok && kind.cmd.has_value();
            if (sends) {
                ASSERT_TRUE(PumpUntil([&] { return server.SocialMessages().size() > before; }));
                const auto message = server.SocialMessages().back();
                EXPECT_EQ(message.cmd, *kind.cmd);
                EXPECT_EQ(message.recvURL, raw) << "the whole raw result";
                EXPECT_EQ(message.message_form, kind.form);
                // The type is 1 whenever a form is present and absent otherwise, so an invitation
                // carries neither.
                EXPECT_EQ(message.message_type, kind.form ? std::optional<int>(1) : std::nullopt);
                EXPECT_TRUE(message.hasCommonParams);
                EXPECT_EQ(message.hv_uid, accountId);
            } else {
                PumpFrames(5);
                EXPECT_EQ(server.SocialMessages().size(), before);
            }
            // A success invokes nothing but the request's own callback.
            PumpFrames(10);
            EXPECT_EQ(heard.size(), 1u);
        }
    }
    // This is the first dialog of the table. With recipients given, the data is present but empty,
    // which differs from the missing data in the next test.
    const auto& call = sdk->appRequests.front();
    EXPECT_EQ(call.data, std::optional<std::string>(""));
    EXPECT_EQ(call.title, "title");
    EXPECT_EQ(call.message, "msg");
}

TEST_F(SocialRequestTest, ARequestWithoutIdsOpensTheChooserWithoutData) {
    // Neither recipients nor a callback are given, and the dialog is left open: only what was
    // handed to the SDK matters here.
    social->CallAPI_AppRequest(std::nullopt, "t", "m", std::string(GameConstant::FB_SENDTYPE_INVITE), {});
    ASSERT_EQ(sdk->appRequests.size(), 1u);
    EXPECT_FALSE(sdk->appRequests[0].recipients.has_value());
    EXPECT_FALSE(sdk->appRequests[0].data.has_value());
}

// Both dialogs are open before either ends. If the manager kept a single callback or a single
// kind, the second request would overwrite the first and the answers would go astray.
TEST_F(SocialRequestTest, OverlappingRequestsEachAnswerTheirOwnCaller) {
    // Two dialogs of different kinds: each result goes to its caller and is sent as its kind.
    std::vector<std::string> heard;
    social->CallAPI_AppRequest(std::vector<std::string>{"2001"}, "t", "m",
                               std::string(GameConstant::FB_SENDTYPE_SEND_LIFE),
                               [&heard](bool ok) { heard.push_back(ok ? "send ok" : "send failed"); });
    social->CallAPI_AppRequest(std::vector<std::string>{"2002"}, "t", "m",
                               std::string(GameConstant::FB_SENDTYPE_INVITE),
                               [&heard](bool ok) { heard.push_back(ok ? "invite ok" : "invite failed"); });
    ASSERT_TRUE(sdk->CompleteAppRequest(0, Ok(R"({"request":"a","to":["2001"]})")));
    // Index 0 again, because the first dialog has left the pending list and the invitation has
    // moved up.
    ASSERT_TRUE(sdk->CompleteAppRequest(0, Ok(R"({"cancelled":true})")));
    EXPECT_EQ(heard, (std::vector<std::string>{"send ok", "invite failed"}));
    ASSERT_TRUE(PumpUntil([this] { return !server.SocialMessages().empty(); }));
    // The extra frames give a message for the cancelled invitation time to show up before the
    // count is fixed at one.
    PumpFrames(10);
    ASSERT_EQ(server.SocialMessages().size(), 1u);
    EXPECT_EQ(server.SocialMessages()[0].cmd, "message_send");
    EXPECT_EQ(server.SocialMessages()[0].message_form, 1);

    // Two friend lists: the first reply goes to the first caller.
    std::vector<std::string> lists;
    social->CallAPI_game_friends([&lists](const FB_Friends& f) { lists.push_back("first:" + f.data.at(0).id); });
    social->CallAPI_game_friends([&lists](const FB_Friends& f) { lists.push_back("second:" + f.data.at(0).id); });
    EXPECT_EQ(sdk->graphPaths.back(), std::string(FacebookManager::kGameFriendsPath));
    // No reply is stored for this path, so both lists stay pending until they are completed here,
    // oldest first.
    ASSERT_TRUE(sdk->CompleteGraph(0, Ok(R"({"data":[{"id":"2001","name":"Bo"}]})")));
    ASSERT_TRUE(sdk->CompleteGraph(0, Ok(R"({"data":[{"id":"2002","name":"Cy"}]})")));
    EXPECT_EQ(lists, (std::vector<std::string>{"first:2001", "second:2002"}));
}

TEST_F(SocialRequestTest, ARefusedFriendListHandsNothingOverAndTakesTheSpinnerDown) {
    GameGlobalData::CURRENT_SCENE = GameGlobalData::LOBBY_SCENE;
    int handed = 0;
    // Three ways to be refused: an SDK error, a delivered reply that contains an error object, and
    // text that is not JSON. The callback stays silent in each, so the spinner has to come down
    // without the caller's help.
    for (const SdkResult& reply : {Error("down"), Ok(R"({"error":{"code":4}})"), Ok("not json")}) {
        social->CallAPI_invitable_friends([&handed](const FB_Friends&) { ++handed; });
        EXPECT_TRUE(network->isNetWorking);
        ASSERT_TRUE(sdk->CompleteGraph(0, reply));
        EXPECT_FALSE(network->isNetWorking);
    }
    EXPECT_EQ(handed, 0);
    EXPECT_GE(CountLog("Error()"), 2);
}

TEST_F(SocialRequestTest, RowPhotosOneAtATimeFromTheFileOrTheGraphHost) {
    engine::GameObject* row = engine::GameObject::CreateUI("Row");
    auto* image = row->AddComponent<engine::Image>();
    // The name "default" marks an untouched image, so any other value means that a photo was put
    // in.
    image->sprite = "default";
    // A photo already on the device is shown without a request.
    const std::string stored = PictureBytes(33);
    // The bytes go to the path that the manager looks up for this id. The address given below
    // would also work, so zero picture requests show that the file was preferred.
    ASSERT_TRUE(engine::FileSystem::WriteAllBytes(*SocialId::PortraitFile("2001", ".jpg"),
                                                  std::vector<std::uint8_t>(stored.begin(), stored.end()))
                    .ok());
    social->ReserveDownloadProfileImage("2001", server.GraphUrl() + "/2001/picture?width=50&height=50", image);
    ASSERT_TRUE(PumpUntil([&] { return image->sprite != "default"; }));
    EXPECT_TRUE(engine::RuntimeSprites::IsRuntimeSprite(image->sprite));
    EXPECT_EQ(server.PictureRequests("2001"), 0);
    EXPECT_TRUE(social->CanIDownloadImage());

    // Reserved again for another friend before the first photo came: only the second shows.
    server.ServePicture("2002", PictureBytes(44));
    server.ServePicture("2003", PictureBytes(55));
    image->sprite = "default";
    social->ReserveDownloadProfileImage("2002", server.GraphUrl() + "/2002/picture?width=50&height=50", image);
    // The same image is reserved twice without a frame in between, so the second reservation
    // replaces the first. 2002 is never fetched, and its photo cannot arrive late and cover that
    // of 2003.
    social->ReserveDownloadProfileImage("2003", server.GraphUrl() + "/2003/picture?width=50&height=50", image);
    // Waiting for the emptied reservations as well as for the sprite makes sure that no further
    // download is due when the requests are counted.
    ASSERT_TRUE(PumpUntil([&] { return image->sprite != "default" && social->dicLoadProfileImages.empty(); }));
    EXPECT_EQ(server.PictureRequests("2002"), 0);
    EXPECT_EQ(server.PictureRequests("2003"), 1);
    EXPECT_TRUE(engine::FileSystem::Exists(*SocialId::PortraitFile("2003", ".jpg")));

    // An address off the graph host, or an id that is not plain, fetches and stores nothing.
    server.loopback().ClearRequests();
    image->sprite = "default";
    auto* other = engine::GameObject::CreateUI("Row2")->AddComponent<engine::Image>();
    other->sprite = "default";
    social->ReserveDownloadProfileImage("2004", "http://192.0.2.1/2004.jpg", image);
    // Each reservation has one thing wrong with it. This address is on the graph host, so only the
    // id can be the reason for refusing it: used as a file name, "../2005" would lead out of the
    // portrait directory.
    social->ReserveDownloadProfileImage("../2005", server.GraphUrl() + "/2005/picture", other);
    PumpFrames(40);
    EXPECT_EQ(image->sprite, "default");
    EXPECT_EQ(other->sprite, "default");
    EXPECT_EQ(server.loopback().RequestCount(), 0u);
    // Refused reservations must not keep the single download slot occupied, or no later row would
    // get its photo.
    EXPECT_TRUE(social->CanIDownloadImage());
}

} // namespace
} // namespace social_tests
