/*
 * Checks where a setting's value comes from and what happens when the settings file is absent,
 * broken or a folder. Values set in code win over the environment, which wins over the loaded
 * file, which wins over the caller's fallback. Settings are static, so the fixture resets them
 * around each test, while the harness supplies a data folder for the files.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/Debug.h"
#include "engine/FileSystem.h"
#include "engine/Settings.h"
#include "support/EngineHarness.h"

using engine::Settings;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { Settings::ResetForTest(); }
    void TearDown() override {
        Settings::ResetForTest();
        // The environment belongs to the whole process, so a variable left behind would override
        // file values in later tests.
        unsetenv("DORVANE_UPLOADER_API_KEY");
    }
    testing_support::EngineHarness h;
};

TEST_F(SettingsTest, OverrideThenEnvironmentThenFileThenDefault) {
    const auto file = h.dataDir() / "settings.json";
    ASSERT_TRUE(engine::FileSystem::WriteAllText(file, R"({"uploader.api-key": "from-file", "other": "x"})"));
    ASSERT_TRUE(Settings::LoadFile(file));
    EXPECT_EQ(Settings::Get("uploader.api-key"), "from-file");
    EXPECT_EQ(Settings::Get("missing", "fallback"), "fallback");
    EXPECT_FALSE(Settings::Has("missing"));

    // The key maps to the variable name by adding the prefix, upper-casing, and turning dots and
    // hyphens into underscores. It is set after the file was loaded and still wins.
    setenv("DORVANE_UPLOADER_API_KEY", "from-env", 1);
    EXPECT_EQ(Settings::Get("uploader.api-key"), "from-env");
    Settings::Set("uploader.api-key", "from-flag");
    EXPECT_EQ(Settings::Get("uploader.api-key"), "from-flag");
}

TEST_F(SettingsTest, MalformedFileIsIgnoredWithoutShowingItsContent) {
    const auto file = h.dataDir() / "settings.json";
    // The first pair is complete but the object is cut off after the comma, so the test shows that
    // no part of a broken file is kept.
    ASSERT_TRUE(engine::FileSystem::WriteAllText(file, R"({"secret": "hunter2", )"));
    EXPECT_FALSE(Settings::LoadFile(file));
    EXPECT_EQ(Settings::Get("secret"), "");
    EXPECT_FALSE(engine::Debug::HasLine("hunter2"));
    EXPECT_TRUE(Settings::LoadFile(h.dataDir() / "absent.json")) << "no file is an empty one";
}

TEST_F(SettingsTest, ANamedFileThatIsMissingOrAFolderInPlaceOfTheFileIsWarnedAbout) {
    const auto file = h.dataDir() / "settings.json";
    ASSERT_TRUE(engine::FileSystem::WriteAllText(file, R"({"kept": "yes"})"));
    ASSERT_TRUE(Settings::LoadFile(file));

    struct Case {
        const char* what;
        std::filesystem::path file;
        // Passed on to LoadFile. It makes a missing file an error; a folder in the file's place
        // fails either way.
        bool named;
        const char* warning;   // nullptr: none
    };
    std::filesystem::create_directory(h.dataDir() / "folder.json");
    const Case cases[] = {
        {"default file absent", h.dataDir() / "absent.json", false, nullptr},
        {"named file absent", h.dataDir() / "typo.json", true, "typo.json does not exist"},
        {"a folder", h.dataDir() / "folder.json", false, "folder.json: not a file"},
        {"a named folder", h.dataDir() / "folder.json", true, "folder.json: not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Debug::ClearCapturedLines();
        // Result and warning go together: a case without a warning must succeed, and one with a
        // warning must fail and log exactly one line.
        EXPECT_EQ(Settings::LoadFile(c.file, c.named), c.warning == nullptr);
        EXPECT_EQ(engine::Debug::CapturedLines().size(), c.warning ? 1u : 0u);
        if (c.warning) {
            EXPECT_TRUE(engine::Debug::HasLine(c.warning));
        }
        EXPECT_EQ(Settings::Get("kept"), "yes");   // what was read before stays
    }
}

} // namespace
