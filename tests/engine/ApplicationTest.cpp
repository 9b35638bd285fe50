/*
 * Checks the process-wide Application settings: which links may be opened and how, the language
 * taken from the locale, build and screen facts, and quit and focus as passed through the engine.
 * As that state outlives a single test, the fixture resets it before and after, and replaces the
 * URL launcher with one that just records. One test puts the real launcher back and catches its
 * output through a pipe. Tests that depend on environment variables change them through a scope
 * guard.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "support/EngineHarness.h"

using namespace engine;
using testing_support::EngineHarness;

namespace {

// Sets an environment variable for one scope and puts back what was there.
class ScopedEnv {
public:
    // A null value means unset, which is different from an empty string. The old value is copied
    // because the pointer from getenv may not survive the setenv that follows; the name is kept as
    // a pointer and must outlive the guard.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Guards for the same variable may be nested. Locals are destroyed in reverse order, so the
    // innermost one restores first and the outermost puts back the original value.
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    // A copy would restore the variable a second time, possibly after someone else had changed it.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        Application::ResetForTest();
        // The launcher captures the fixture, so TearDown has to reset it before the fixture's
        // members are destroyed.
        Application::SetUrlLauncher([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override { Application::ResetForTest(); }

    EngineHarness h;
    std::vector<std::string> opened;
};

TEST_F(ApplicationTest, OpenUrlTakesOnlyWebAndStoreLinks) {
    // The refused entries cover schemes outside the accepted set, a scheme with nothing behind it,
    // a missing "//", whitespace or a line break inside the link, and extra characters in front of
    // a good scheme. The upper-case entry shows that case does not matter and that the link is
    // passed on unchanged.
    const struct {
        const char* url;
        bool opens;
    } cases[] = {
        {"https://example.com/notice", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"market://details?id=com.example.game", true},
        {"itms-apps://itunes.example.com/app/id123", true},
        {"amzn://apps/android?p=com.example.game", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.com", false},
        {"ftp://example.com", false},
        {"https://", false},
        {"https:example.com", false},
        {"example.com", false},
        {"", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--help", false},
        {"-https://example.com", false},
        {"xhttps://example.com", false},
    };
    for (const auto& c : cases) {
        opened.clear();
        Debug::ClearCapturedLines();
        EXPECT_EQ(Application::OpenURL(c.url), c.opens) << c.url;
        // A refused link must not get as far as the launcher, so the return value alone is not
        // enough.
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.url;
        if (c.opens)
            EXPECT_EQ(opened.front(), c.url);
        else
            EXPECT_TRUE(Debug::HasLine("OpenURL refused")) << c.url;
    }
}

TEST_F(ApplicationTest, LauncherFailureIsReported) {
    // The link itself is acceptable here, so the false result can come from nothing but the
    // launcher.
    Application::SetUrlLauncher([](const std::string&) { return false; });
    EXPECT_FALSE(Application::OpenURL("https://example.com"));
}

// The real launcher: a stand-in xdg-open on PATH writes its argument into a pipe.
TEST_F(ApplicationTest, DefaultLauncherPassesTheUrlAsOneArgumentWithoutAShell) {
    namespace fs = std::filesystem;
    // mkdtemp overwrites the six X characters in this buffer, so the path is built from the string
    // after that call.
    std::string dirTemplate = (fs::temp_directory_path() / "dorvane-openurl-XXXXXX").string();
    ASSERT_NE(mkdtemp(dirTemplate.data()), nullptr);
    const fs::path dir = dirTemplate;
    const fs::path fifo = dir / "out";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    {
        std::ofstream script(dir / "xdg-open");
        // Writes the argument count, a bar and the first argument. A link split into several
        // arguments would change the count.
        script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << fifo.string() << "'\n";
    }
    // The inner scope has closed the script by now. Linux refuses to execute a file that is still
    // open for writing, and the text might not be flushed yet.
    fs::permissions(dir / "xdg-open", fs::perms::owner_all);
    // The read end is opened first: without a reader the script's redirection into the pipe would
    // block. O_NONBLOCK lets this open return although there is no writer yet.
    const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);

    // A shell would expand $(...), split at ; and &, and strip the quotes. Getting the text back
    // unchanged shows that none was involved.
    const std::string url = "https://example.com/?q=$(touch%20x);rm&a='b'";
    {
        ScopedEnv path("PATH", dir.c_str());
        // A null launcher selects the built-in one.
        Application::SetUrlLauncher(nullptr);
        ASSERT_TRUE(Application::OpenURL(url));
    }
    std::string got;
    pollfd p{fd, POLLIN, 0};
    // Waits up to ten seconds per round for the script to write. Once it closes the pipe, read
    // returns 0 and the loop ends; a script that never runs ends it through the timeout.
    while (poll(&p, 1, 10'000) > 0) {
        char buf[256];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
    }
    close(fd);
    fs::remove_all(dir);
    EXPECT_EQ(got, "1|" + url);

    // The folder was deleted above, so the search for xdg-open finds nothing and the start itself
    // fails.
    ScopedEnv path("PATH", dir.c_str()); // gone now: no xdg-open anywhere
    EXPECT_FALSE(Application::OpenURL(url));
    EXPECT_TRUE(Debug::HasLine("couldn't start xdg-open"));
}

TEST_F(ApplicationTest, LanguageFromLocale) {
    // Encoding and modifier suffixes are ignored, as is the case of the language. Chinese is the
    // one language here where the region decides: TW and HK give Traditional, CN or no region
    // Simplified. Unknown and empty locales fall back to English.
    const struct {
        const char* locale;
        SystemLanguage language;
        const char* code;
    } cases[] = {
        {"en_US.UTF-8", SystemLanguage::English, "en"},
        {"ko_KR.UTF-8", SystemLanguage::Korean, "ko"},
        {"ja_JP.eucJP", SystemLanguage::Japanese, "ja"},
        {"zh_CN.UTF-8", SystemLanguage::ChineseSimplified, "zh-CN"},
        {"zh_TW.UTF-8", SystemLanguage::ChineseTraditional, "zh-TW"},
        {"zh_HK", SystemLanguage::ChineseTraditional, "zh-TW"},
        {"zh", SystemLanguage::ChineseSimplified, "zh-CN"},
        {"de_DE@euro", SystemLanguage::German, "de"},
        {"pt_BR.UTF-8", SystemLanguage::Portuguese, "pt"},
        {"FR_fr", SystemLanguage::French, "fr"},
        {"C", SystemLanguage::English, "en"},
        {"POSIX", SystemLanguage::English, "en"},
        {"C.UTF-8", SystemLanguage::English, "en"},
        {"", SystemLanguage::English, "en"},
        {"xx_YY", SystemLanguage::English, "en"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Application::LanguageFromLocale(c.locale), c.language) << c.locale;
        EXPECT_EQ(Application::LanguageCode(Application::LanguageFromLocale(c.locale)), c.code) << c.locale;
    }
}

TEST_F(ApplicationTest, SystemLanguageReadsTheEnvironmentInOrder) {
    // The three variables are unset first so that the locale of the machine running the test can't
    // decide the result.
    ScopedEnv all("LC_ALL", nullptr);
    ScopedEnv messages("LC_MESSAGES", nullptr);
    ScopedEnv lang("LANG", nullptr);
    EXPECT_EQ(Application::systemLanguage(), SystemLanguage::English);
    {
        ScopedEnv l("LANG", "ja_JP.UTF-8");
        EXPECT_EQ(Application::systemLanguage(), SystemLanguage::Japanese);
        // Both variables are set now, and LC_ALL wins over LANG.
        ScopedEnv a("LC_ALL", "ko_KR.UTF-8");
        EXPECT_EQ(Application::systemLanguage(), SystemLanguage::Korean);
        ScopedEnv empty("LC_ALL", "");
        EXPECT_EQ(Application::systemLanguage(), SystemLanguage::Japanese) << "an empty LC_ALL is unset";
        // An explicit choice beats the environment until nullopt takes it away, after which LANG
        // counts again.
        Application::SetSystemLanguage(SystemLanguage::Thai);
        EXPECT_EQ(Application::systemLanguage(), SystemLanguage::Thai);
        Application::SetSystemLanguage(std::nullopt);
        EXPECT_EQ(Application::systemLanguage(), SystemLanguage::Japanese);
    }
}

TEST_F(ApplicationTest, BuildAndScreenFactsHaveDefaultsAndCanBeSet) {
    EXPECT_EQ(Application::platformVariant(), PlatformVariant::Android);
    EXPECT_EQ(Application::version(), "1.0.0");
    EXPECT_EQ(Application::screenWidth(), 720);
    EXPECT_EQ(Application::screenHeight(), 1280);
    EXPECT_FLOAT_EQ(Application::screenDpi(), 160.f);
    EXPECT_FALSE(Application::keepScreenOn());

    EXPECT_EQ(Application::ParsePlatformVariant("iOS"), PlatformVariant::IOS);
    EXPECT_EQ(Application::ParsePlatformVariant("amazon"), PlatformVariant::Amazon);
    EXPECT_EQ(Application::ParsePlatformVariant("windows"), std::nullopt);
    Application::SetPlatformVariant(PlatformVariant::Amazon);
    Application::SetVersion("1.2.3", 45);
    Application::SetScreen(1080, 1920, 480.f);
    // Width 0 makes the whole call void: neither the height nor the dpi from it is taken, so 480
    // is still expected below.
    Application::SetScreen(0, 100, 10.f); // nonsense from a backend is ignored
    Application::SetKeepScreenOn(true);
    EXPECT_EQ(Application::platformVariant(), PlatformVariant::Amazon);
    EXPECT_EQ(Application::version(), "1.2.3");
    EXPECT_EQ(Application::versionCode(), 45);
    EXPECT_EQ(Application::screenWidth(), 1080);
    EXPECT_FLOAT_EQ(Application::screenDpi(), 480.f);
    EXPECT_TRUE(Application::keepScreenOn());
    EXPECT_FALSE(Application::operatingSystem().empty());
}

TEST_F(ApplicationTest, QuitAndFocusGoThroughTheEngine) {
    EXPECT_FALSE(h.engine().quitRequested());
    Application::Quit();
    EXPECT_TRUE(h.engine().quitRequested());

    std::vector<bool> told;
    PhaseHook hook = Application::AddFocusHook([&](bool f) { told.push_back(f); });
    EXPECT_TRUE(Application::isFocused());
    h.engine().NotifyFocus(false);
    EXPECT_FALSE(Application::isFocused());
    h.engine().NotifyFocus(true);
    EXPECT_TRUE(Application::isFocused());
    EXPECT_EQ(told, (std::vector<bool>{false, true}));
    // The hook writes to a local vector through a reference, while the engine in the fixture lives
    // on after this function.
    hook.Remove();
}

} // namespace
