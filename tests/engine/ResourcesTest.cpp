/*
 * Checks how a resource name without a suffix is turned into a file under the asset root, and what
 * callers get when that fails. The fixture points the static root at a temporary folder and
 * captures log lines, then puts the default root back. Tests write small files and look them up
 * again by name, so the content read back shows which file won.
 */
#include "engine/Resources.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/Debug.h"
#include "support/TempFolder.h"

using engine::FileSystem;
using engine::Resources;
namespace fs = std::filesystem;

namespace {

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = temp / "assets";
        fs::create_directories(root / "InitData");
        Resources::SetRoot(root);
        engine::Debug::CaptureLines(true);
        engine::Debug::ClearCapturedLines();
    }
    void TearDown() override {
        // The root is static and outlives the fixture, while the temporary folder goes away with
        // it. An empty path selects the built-in folder again for later tests.
        Resources::SetRoot({});
        engine::Debug::CaptureLines(false);
    }
    // A failed ASSERT here returns from this helper only; the test is marked as failed but its
    // body runs on.
    void Put(const fs::path& relative, std::string_view text) {
        ASSERT_TRUE(FileSystem::WriteAllText(root / relative, text));
    }

    testing_support::TempFolder temp;
    fs::path root;
};

} // namespace

TEST_F(ResourcesTest, NameResolvesBareFirstThenBytesTxtJson) {
    Put("InitData/GameLevelData.bytes", "levels");
    Put("InitData/GameLevelData_Count.txt", "42");
    Put("Both", "bare");
    Put("Both.txt", "txt");
    Put("Ranked.json", "json");
    Put("Ranked.txt", "txt");
    Put("Ranked.bytes", "bytes");
    Put("OnlyJson.json", "{}");
    fs::create_directory(root / "Shadowed");   // a folder of the bare name is not the resource
    Put("Shadowed.txt", "file");

    struct Case {
        const char* name;
        const char* text;
    };
    // Ranked has three suffixed files and no bare one, so "bytes" proves the order among suffixes,
    // while Both proves that the bare name beats a suffix.
    const Case cases[] = {
        {"InitData/GameLevelData", "levels"},
        {"InitData/GameLevelData_Count", "42"},
        {"Both", "bare"},
        {"Ranked", "bytes"},
        {"OnlyJson", "{}"},
        {"Shadowed", "file"},
    };
    for (const Case& c : cases) {
        auto text = Resources::LoadText(c.name);
        ASSERT_TRUE(text) << c.name << ": " << text.error();
        EXPECT_EQ(text.value(), c.text) << c.name;
        EXPECT_TRUE(Resources::Exists(c.name));
    }
    auto bytes = Resources::LoadBytes("InitData/GameLevelData");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes.value().begin(), bytes.value().end()), "levels");
    EXPECT_EQ(Resources::Find("Ranked"), root / "Ranked.bytes");
    // Lookups that succeed stay silent, including those that skipped a folder or tried several
    // suffixes.
    EXPECT_TRUE(engine::Debug::CapturedLines().empty());
}

TEST_F(ResourcesTest, MissingOrUnsafeNameIsAnErrorResult) {
    // Something just outside the root that a crafted name could reach.
    ASSERT_TRUE(FileSystem::WriteAllText(temp / "secret.txt", "x"));
    struct Case {
        std::string name;
        std::string error;
    };
    // With the root at temp/assets, "../secret" plus the .txt suffix would name the real file
    // written above. Such names get their own error, so the test can tell a refusal from a failed
    // search.
    const Case cases[] = {
        {"InitData/Nothing", "resource not found: InitData/Nothing"},
        {"InitData", "resource not found: InitData"},   // only a folder
        {"../secret", "invalid resource name: ../secret"},
        {"InitData/../../secret", "invalid resource name: InitData/../../secret"},
        {(temp / "secret").string(), "invalid resource name: " + (temp / "secret").string()},
        {"", "invalid resource name: "},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the line found below comes from this LoadText call, which logs
        // the same text it returns as the error.
        engine::Debug::ClearCapturedLines();
        auto text = Resources::LoadText(c.name);
        ASSERT_FALSE(text) << c.name;
        EXPECT_EQ(text.error(), c.error);
        EXPECT_TRUE(engine::Debug::HasLine(c.error)) << c.name;
        EXPECT_FALSE(Resources::LoadBytes(c.name));
        EXPECT_FALSE(Resources::Exists(c.name));
    }
}

TEST(ResourcesRoot, DefaultsToTheBuiltInAssetFolder) {
    Resources::SetRoot("/somewhere/else");
    EXPECT_EQ(Resources::Root(), fs::path("/somewhere/else"));
    Resources::SetRoot({});
    EXPECT_EQ(Resources::Root(), fs::path(DORVANE_ASSET_DIR));
}
