// The developer level capture against the game-server double: each level after the start is
// fetched ("get_data"), built on the board, captured after the board settled and posted to
// the upload page; a failed upload posts the same level again, a level the server does not
// have stops the walk, and nothing goes to an address that is not protected.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "board/IngameMapManager.h"
#include "core/GameDataManager.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/Settings.h"
#include "engine/image/ImageCodec.h"
#include "server/NetworkManager.h"
#include "session/GamePlayScene.h"
#include "session/IngameStateManager.h"
#include "session/LevelScreenshotUpload.h"
#include "support/PlaySceneSetup.h"
#include "support/SceneRun.h"

namespace {

using testing_support::Received;
using testing_support::Reply;

constexpr const char* kUploadPath = "/studio/level_screenshot_upload.php";

class LevelCaptureTest : public testing_support::SceneRunTest {
protected:
    void SetUp() override {
        SceneRunTest::SetUp();
        engine::Settings::Set(LevelScreenshotUpload::kUploadUrlSetting, server.loopback().Url(kUploadPath));
        server.loopback().On("POST", kUploadPath, [this](const Received&) {
            if (failingUploads > 0) {
                --failingUploads;
                return Reply::Status(500, "disk full");
            }
            return Reply::Text("ok");
        });
    }

    // The capture scene walking the levels after `after`; back once the walk has ended.
    bool Walk(int after) {
        h.LoadScene(GamePlayScene::kSceneName, [this, after](engine::Scene& scene) {
            GamePlayScene::BuildCapture(scene, after, [this] { ended = true; });
        });
        return PumpUntil([this] { return ended; });
    }
    std::vector<Received> Uploads() {
        std::vector<Received> posts;
        for (const Received& request : server.loopback().Requests())
            if (request.path == kUploadPath) posts.push_back(request);
        return posts;
    }
    std::vector<std::string> UploadedLevels() {
        std::vector<std::string> levels;
        for (const Received& post : Uploads()) levels.push_back(post.Field("level"));
        return levels;
    }

    std::atomic<int> failingUploads{0};
    bool ended = false;
};

TEST_F(LevelCaptureTest, AStartAt477CapturesTheLastThreeLevelsAndAsksForNoMore) {
    for (int gid = 478; gid <= 481; ++gid) server.ServeBuiltInLevel(gid, gid - 477);
    ASSERT_TRUE(Walk(477));

    EXPECT_EQ(server.LevelDataRequests(), (std::vector<int>{478, 479, 480})) << "nothing asked for 481";
    EXPECT_EQ(UploadedLevels(), (std::vector<std::string>{"478", "479", "480"}));
    EXPECT_EQ(IngameStateManager::Instance()->capturedLevel, 481);
    EXPECT_TRUE(engine::Debug::HasLine("TryCaptureLevel:480"));
    EXPECT_TRUE(engine::Debug::HasLine("Finished Uploading Screenshot"));
    // The board holds the last level built, from the built-in level 3's record.
    EXPECT_EQ(IngameStateManager::Instance()->GetMoveCount(), GameDataManager::LevelData()->gameRankList[2].move);
}

TEST_F(LevelCaptureTest, TheFormCarriesTheLevelTheVersionTheProjectAndAJpgOfTheScreen) {
    server.ServeBuiltInLevel(12, 12);
    ASSERT_TRUE(Walk(11));
    const std::vector<Received> posts = Uploads();
    ASSERT_EQ(posts.size(), 1u);
    const Received& post = posts.front();
    std::vector<std::string> names;
    for (const auto& part : post.parts) names.push_back(part.name);
    EXPECT_EQ(names, (std::vector<std::string>{"level", "version", "app_name_abbrev", "screenshot"}));
    EXPECT_EQ(post.Field("level"), "12");
    EXPECT_EQ(post.Field("version"), "development");
    EXPECT_EQ(post.Field("app_name_abbrev"), "vuk");
    const testing_support::ReceivedPart* shot = post.Part("screenshot");
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->contentType, "image/jpeg");
    ASSERT_GE(shot->content.size(), 3u);
    EXPECT_EQ(static_cast<unsigned char>(shot->content[0]), 0xFF) << "JPEG start of image";
    EXPECT_EQ(static_cast<unsigned char>(shot->content[1]), 0xD8);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(shot->content.data());
    const std::optional<engine::RgbaImage> picture = engine::DecodeImage({bytes, shot->content.size()});
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, engine::Screen::width());
    EXPECT_EQ(picture->height, engine::Screen::height());
}

TEST_F(LevelCaptureTest, TwoFailedUploadsPostTheSameLevelThreeTimesBeforeTheNext) {
    server.ServeBuiltInLevel(480, 5);
    failingUploads = 2;
    ASSERT_TRUE(Walk(479));
    EXPECT_EQ(UploadedLevels(), (std::vector<std::string>{"480", "480", "480"}));
    EXPECT_EQ(server.LevelDataRequests(), (std::vector<int>{480})) << "the level is fetched once";
    EXPECT_TRUE(engine::Debug::HasLine("HTTP 500"));
    int attempts = 0;
    for (const engine::LogLine& line : engine::Debug::CapturedLines())
        if (line.text == "TryCaptureLevel:480") ++attempts;
    EXPECT_EQ(attempts, 3);
}

TEST_F(LevelCaptureTest, ALevelMissingOnTheServerStopsTheWalkWithError) {
    server.ServeBuiltInLevel(31, 1);
    server.ServeBuiltInLevel(33, 3);
    ASSERT_TRUE(Walk(30));
    EXPECT_EQ(server.LevelDataRequests(), (std::vector<int>{31, 32}));
    EXPECT_EQ(UploadedLevels(), (std::vector<std::string>{"31"}));
    EXPECT_TRUE(engine::Debug::HasLine("error"));
    EXPECT_EQ(IngameStateManager::Instance()->capturedLevel, 32);
}

// A record from the server is decoded like a built-in one: a block string that is not a whole
// board is refused and nothing is captured.
TEST_F(LevelCaptureTest, ARecordTheDecoderRefusesIsNotBuiltOrCaptured) {
    GameInfo_Json broken = testing_support::RandomThreeColourLevel("b1_25/", 20, 7);
    broken.block_data = "not a board";
    server.ServeLevelRecord(7, broken);
    ASSERT_TRUE(Walk(6));
    EXPECT_TRUE(Uploads().empty());
    EXPECT_TRUE(engine::Debug::HasLine("error"));
    EXPECT_FALSE(engine::Debug::HasLine("TryCaptureLevel:7"));
}

// Level pictures and level records travel over HTTPS (or stay on this machine): a plain-HTTP
// address elsewhere is refused before anything is sent, and the walk ends.
TEST_F(LevelCaptureTest, APlainHttpUploadPageIsRefused) {
    server.ServeBuiltInLevel(2, 2);
    engine::Settings::Set(LevelScreenshotUpload::kUploadUrlSetting, "http://uploads.example.com/up.php");
    ASSERT_TRUE(Walk(1));
    EXPECT_EQ(server.LevelDataRequests(), (std::vector<int>{2}));
    EXPECT_TRUE(Uploads().empty());
    EXPECT_TRUE(engine::Debug::HasLine("the upload address is not https"));
}

TEST_F(LevelCaptureTest, APlainHttpDeveloperServerIsNotAsked) {
    server.ServeBuiltInLevel(2, 2);
    engine::Settings::Set(NetworkManager::kDevUrlSetting, "http://dev.example.com/dorvane/api.php");
    ASSERT_TRUE(Walk(1));
    EXPECT_TRUE(server.LevelDataRequests().empty());
    EXPECT_TRUE(Uploads().empty());
    EXPECT_TRUE(engine::Debug::HasLine("the developer server address is not https"));
}

} // namespace
