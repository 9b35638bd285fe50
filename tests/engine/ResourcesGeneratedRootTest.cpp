// The generated asset root: what the build makes from sources, searched before the assets.
#include "engine/Resources.h"

#include <gtest/gtest.h>

#include "support/TempFolder.h"

using engine::FileSystem;
using engine::Resources;
namespace fs = std::filesystem;

namespace {

class ResourcesGeneratedRootTest : public ::testing::Test {
protected:
    void SetUp() override {
        Resources::SetRoot(temp / "assets");
        Resources::SetGeneratedRoot(temp / "generated");
    }
    void TearDown() override { Resources::SetRoot({}); }

    void Put(const fs::path& file, std::string_view text) {
        ASSERT_TRUE(FileSystem::CreateDirectory(file.parent_path()));
        ASSERT_TRUE(FileSystem::WriteAllText(file, text));
    }

    testing_support::TempFolder temp;
};

} // namespace

TEST_F(ResourcesGeneratedRootTest, GeneratedRootIsSearchedWhollyBeforeTheAssets) {
    Put(temp / "assets/InitData/GameLevelData_Count", "5");   // the bare name, first among suffixes
    Put(temp / "generated/InitData/GameLevelData_Count.txt", "30");
    Put(temp / "assets/Locale/en.txt", "assets only");

    EXPECT_EQ(Resources::LoadText("InitData/GameLevelData_Count").value(), "30");
    EXPECT_EQ(Resources::Find("InitData/GameLevelData_Count"), temp / "generated/InitData/GameLevelData_Count.txt");
    EXPECT_EQ(Resources::LoadText("Locale/en").value(), "assets only");

    Resources::SetGeneratedRoot({});   // off
    EXPECT_EQ(Resources::LoadText("InitData/GameLevelData_Count").value(), "5");
}

TEST_F(ResourcesGeneratedRootTest, ASetRootStandsAloneAndTheDefaultBringsBothBack) {
    Put(temp / "generated/InitData/GameLevelData.bytes", "packed");
    Resources::SetRoot(temp / "assets");   // as a test with its own asset folder does
    EXPECT_EQ(Resources::GeneratedRoot(), fs::path());
    EXPECT_FALSE(Resources::Exists("InitData/GameLevelData"));

    Resources::SetRoot({});
    EXPECT_EQ(Resources::Root(), fs::path(DORVANE_ASSET_DIR));
    EXPECT_EQ(Resources::GeneratedRoot(), fs::path(DORVANE_GENERATED_ASSET_DIR));
    // The build packs the levels before any test runs.
    EXPECT_TRUE(Resources::Exists("InitData/GameLevelData"));
    EXPECT_TRUE(Resources::Exists("InitData/GameLevelData_Count_TS"));
}
