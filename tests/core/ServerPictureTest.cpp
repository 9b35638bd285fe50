// Pictures the server names: the plain-name rule, the stored copy read without a request,
// the limits on size and address, and what a failed fetch reports.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/ServerPicture.h"
#include "engine/Engine.h"
#include "engine/FileSystem.h"
#include "engine/RuntimeSprites.h"
#include "engine/Settings.h"
#include "engine/image/ImageCodec.h"
#include "support/EngineHarness.h"
#include "support/LoopbackServer.h"
#include "support/TestPictures.h"

namespace {

using testing_support::Reply;

class ServerPictureTest : public ::testing::Test {
protected:
    // A fatal assertion in SetUp keeps the test body from running, so no test goes on without a
    // listening server. Settings are reset on both sides of each test because one test changes the
    // byte cap and that value must not reach the next test.
    void SetUp() override {
        engine::Settings::ResetForTest();
        ASSERT_TRUE(server.Start());
    }
    void TearDown() override { engine::Settings::ResetForTest(); }

    // Counts calls apart from the result, since an empty sprite alone could mean either a callback
    // that reported none or a callback that never ran.
    struct Outcome {
        int calls = 0;
        std::optional<std::string> sprite;
    };

    // Fetches and waits for the answer (the loopback server answers on its own thread).
    Outcome FetchAndWait(std::string url, std::string folder, std::string name) {
        Outcome outcome;
        ServerPicture::Fetch(std::move(url), std::move(folder), std::move(name), token,
                             [&outcome](std::optional<std::string> sprite) {
                                 ++outcome.calls;
                                 outcome.sprite = std::move(sprite);
                             });
        // The wait ends on an answer, when nothing is pending any more, or after 3000 rounds. Each
        // round sleeps a millisecond because frames stepped without a pause could use up all
        // rounds before the server's thread had replied. A picture answered inside Fetch already
        // has calls at 1, so no frame is stepped for it.
        for (int i = 0; i < 3000 && outcome.calls == 0 && h.engine().http().Pending() > 0; ++i) {
            h.StepFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return outcome;
    }

    testing_support::EngineHarness h;
    testing_support::LoopbackServer server;
    // The only strong reference to the owner's lifetime. Fetch is handed the weak token made from
    // it, so resetting this pointer is how a test plays an owner that has gone away. It must stay
    // declared before the token, which is initialised from it.
    std::shared_ptr<const int> life = std::make_shared<const int>(0);
    std::weak_ptr<const void> token = life;
};

TEST(ServerPictureNameTest, OnlyPlainNamesAreFileNames) {
    struct Case {
        std::string name;
        bool plain;
    };
    // The two long names pin the length limit: 100 characters pass and 101 do not. The percent
    // sign is refused as a character, so an escaped slash such as %2F cannot get into a file name
    // either.
    const std::vector<Case> cases = {
        {"sale_title.png", true}, {"A-b_9.JPG", true},       {std::string(100, 'a'), true},
        {"", false},              {".", false},              {"..", false},
        {"../x.png", false},      {"art/x.png", false},      {"/etc/passwd", false},
        {"a\\b", false},          {"a b.png", false},        {"x%2F.png", false},
        {std::string(101, 'a'), false},
    };
    for (const Case& c : cases) EXPECT_EQ(ServerPicture::IsPlainName(c.name), c.plain) << c.name;
}

TEST(ServerPictureNameTest, OnlyWebAddressesAreFetched) {
    EXPECT_TRUE(ServerPicture::IsWebAddress("http://127.0.0.1/a.png"));
    EXPECT_TRUE(ServerPicture::IsWebAddress("HTTPS://cdn.example.com/a.png"));
    for (const char* url : {"file:///etc/passwd", "ftp://host/a.png", "", "https://", "gopher://x"})
        EXPECT_FALSE(ServerPicture::IsWebAddress(url)) << url;
}

TEST_F(ServerPictureTest, ADownloadedPictureIsStoredAndThenReadWithoutARequest) {
    server.On("GET", "/art/title.png", Reply::Bytes(testing_support::SolidPng(8, 4), "image/png"));
    const Outcome first = FetchAndWait(server.Url("/art/title.png"), "sale", "title.png");
    ASSERT_EQ(first.calls, 1);
    ASSERT_TRUE(first.sprite.has_value());
    // The callback delivers a name, not pixels; the decoded picture is looked up under that name
    // in the runtime sprites.
    const engine::RgbaImage* picture = engine::RuntimeSprites::Find(*first.sprite);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 8);
    EXPECT_TRUE(engine::FileSystem::Exists(engine::FileSystem::persistentDataPath() / "sale" / "title.png"));
    EXPECT_EQ(server.RequestCount(), 1u);

    // The stored copy answers before Fetch returns; the server is not asked again.
    Outcome second;
    // Fetch is called directly here rather than through FetchAndWait. No frame is stepped before
    // the checks, so a count of 1 can only come from a callback that ran inside Fetch.
    ServerPicture::Fetch(server.Url("/art/title.png"), "sale", "title.png", token,
                         [&second](std::optional<std::string> sprite) {
                             ++second.calls;
                             second.sprite = std::move(sprite);
                         });
    EXPECT_EQ(second.calls, 1);
    EXPECT_TRUE(second.sprite.has_value());
    EXPECT_EQ(server.RequestCount(), 1u);
}

// With folder and name both empty there is nowhere to store the picture, yet the sprite is still
// delivered. The last check makes sure that the end of the address, "banner", is not taken as a
// file name instead.
TEST_F(ServerPictureTest, APictureWithoutANameStaysInMemory) {
    server.On("GET", "/banner", Reply::Bytes(testing_support::SolidPng(2, 2), "image/png"));
    const Outcome outcome = FetchAndWait(server.Url("/banner"), "", "");
    ASSERT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.sprite.has_value());
    EXPECT_FALSE(engine::FileSystem::Exists(engine::FileSystem::persistentDataPath() / "banner"));
}

TEST_F(ServerPictureTest, RefusedNamesAndAddressesGiveNoneWithoutARequest) {
    // A file planted where a path escape would lead must not be read either.
    ASSERT_TRUE(engine::FileSystem::WriteAllBytes(engine::FileSystem::persistentDataPath() / "secret.png",
                                                  std::vector<std::uint8_t>{1, 2, 3})
                    .ok());
    struct Case {
        std::string url, folder, name;
    };
    // The first three rows fail on the name, the fourth on the folder, and the last two on the
    // address. Joined to its folder, "sale/../secret.png" would lead to the planted file. The last
    // row has no name at all, so only its scheme can be the reason for the refusal.
    const std::vector<Case> cases = {
        {server.Url("/a.png"), "sale", "../secret.png"},
        {server.Url("/a.png"), "sale", "x/y.png"},
        {server.Url("/a.png"), "sale", "/etc/passwd"},
        {server.Url("/a.png"), "..", "secret.png"},
        {"file:///etc/passwd", "sale", "p.png"},
        {"ftp://127.0.0.1/a.png", "", ""},
    };
    for (const Case& c : cases) {
        // A refusal has to be reported before Fetch returns, because no frame is stepped in this
        // loop. Exactly one call is expected, so a refused request neither stays silent nor
        // answers twice.
        Outcome outcome;
        ServerPicture::Fetch(c.url, c.folder, c.name, token, [&outcome](std::optional<std::string> sprite) {
            ++outcome.calls;
            outcome.sprite = std::move(sprite);
        });
        EXPECT_EQ(outcome.calls, 1) << c.url << " " << c.name;
        EXPECT_FALSE(outcome.sprite.has_value()) << c.url << " " << c.name;
    }
    // Nothing pending shows that no request was queued, and the server's count shows that none
    // arrived.
    EXPECT_EQ(h.engine().http().Pending(), 0u);
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(ServerPictureTest, OversizedUndecodableOrFailedPicturesGiveNoneAndStoreNothing) {
    // The cap is lowered to 2000 bytes so that the 4000 bytes appended below exceed it whatever
    // the size of the small PNG in front of them.
    engine::Settings::Set(ServerPicture::kMaxBytesSetting, "2000");
    std::string big = testing_support::SolidPng(4, 4);
    big.append(4000, '\0');   // a picture body over the byte cap
    server.On("GET", "/big", Reply::Bytes(big, "image/png"));
    server.On("GET", "/wide", Reply::Bytes(testing_support::SolidPng(ServerPicture::kMaxSide + 1, 1), "image/png"));
    server.On("GET", "/junk", Reply::Bytes("not a picture at all", "image/png"));
    server.On("GET", "/gone", Reply::Status(404));
    for (const char* path : {"/big", "/wide", "/junk", "/gone"}) {
        // Skipping the leading slash turns "/big" into "big.png". Each path gets a file name of
        // its own, so the check for a stored file cannot be confused by an earlier row.
        const std::string name = std::string(path + 1) + ".png";
        const Outcome outcome = FetchAndWait(server.Url(path), "sale", name);
        EXPECT_EQ(outcome.calls, 1) << path;
        EXPECT_FALSE(outcome.sprite.has_value()) << path;
        EXPECT_FALSE(engine::FileSystem::Exists(engine::FileSystem::persistentDataPath() / "sale" / name)) << path;
    }
}

TEST_F(ServerPictureTest, ADamagedStoredFileIsFetchedAgain) {
    const auto folder = engine::FileSystem::persistentDataPath() / "sale";
    ASSERT_TRUE(engine::FileSystem::CreateDirectory(folder).ok());
    ASSERT_TRUE(engine::FileSystem::WriteAllBytes(folder / "bg.png", std::vector<std::uint8_t>{9, 9, 9}).ok());
    server.On("GET", "/bg.png", Reply::Bytes(testing_support::SolidPng(3, 3), "image/png"));
    const Outcome outcome = FetchAndWait(server.Url("/bg.png"), "sale", "bg.png");
    EXPECT_TRUE(outcome.sprite.has_value());
    // One request proves that the three planted bytes were not accepted as a picture. The length
    // check then shows that the download replaced them on disk, so a later fetch need not meet the
    // damaged file again.
    EXPECT_EQ(server.RequestCount(), 1u);
    EXPECT_GT(engine::FileSystem::Length(folder / "bg.png").value(), 3u);
}

TEST_F(ServerPictureTest, AGoneOwnerIsNotCalled) {
    server.On("GET", "/late.png", Reply::Bytes(testing_support::SolidPng(2, 2), "image/png"));
    int calls = 0;
    ServerPicture::Fetch(server.Url("/late.png"), "", "", token, [&calls](std::optional<std::string>) { ++calls; });
    // The owner goes before any frame is stepped, so the reply can only be handled once the token
    // has expired. The loop then lets the request finish, which makes a count of zero mean that
    // the callback was skipped and not merely late.
    life.reset();
    for (int i = 0; i < 200 && h.engine().http().Pending() > 0; ++i) {
        h.StepFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(calls, 0);
}

} // namespace
