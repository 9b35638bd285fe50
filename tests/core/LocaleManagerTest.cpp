// Language tables: the reader, lookups and fallbacks, where a load takes its table from
// (built-in, device cache, download from the loopback store), retries and time-outs,
// notifications, the mascot mood counts and the label components.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/GameGlobalData.h"
#include "core/Version_PL.h"
#include "core/locale/LanguageTable.h"
#include "core/locale/Locale.h"
#include "core/locale/LocaleLineSpacing.h"
#include "core/locale/LocaleManager.h"
#include "core/locale/LocaleSingle.h"
#include "core/popup/ConnetionPopup.h"
#include "core/popup/PopupLayout.h"
#include "core/popup/QuitPopup.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/FileSystem.h"
#include "engine/FontIds.h"
#include "engine/HttpClient.h"
#include "engine/KeyValueStore.h"
#include "engine/Renderers.h"
#include "engine/Resources.h"
#include "engine/Settings.h"
#include "support/EngineHarness.h"
#include "support/LoopbackServer.h"
#include "support/TempFolder.h"

using engine::Debug;
using engine::GameObject;
using testing_support::EngineHarness;
using testing_support::LoopbackServer;
using testing_support::Reply;
using testing_support::TempFolder;
using Code = LocaleManager::LOCALE_CODE;

namespace {

// A file that cannot be opened yields an empty string, because both iterators then compare equal.
// Binary mode keeps the bytes as stored, so results can be compared exactly with what was written
// or served.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Matches by substring over a snapshot of the captured log. A short fragment therefore counts a
// whole family of messages, and a long one pins a single message.
int CountLines(std::string_view fragment) {
    int n = 0;
    for (const auto& line : Debug::CapturedLinesSnapshot())
        if (line.text.find(fragment) != std::string::npos) ++n;
    return n;
}

// ---- the table reader ----

TEST(LanguageTableTest, KeepsStringsUndecodedAndSkipsRowsThatAreNotRows) {
    // A row needs a non-null id, a string key and a string text, in that order. Elements after the
    // third are ignored. Of the rows below, those with keys A, B, C and F qualify, which gives the
    // expected size of 4.
    const auto rows = LanguageTable::Parse(R"(
        [[1, "A", "plain"],
         [2, "B", "two\\nlines \"quoted\" \u00e9"],
         [{"any": [1]}, "C", "object id", "extra", null],
         [3, "short"],
         [null, "D", "null id"],
         [4, null, "null key"],
         [5, "E", 7],
         "not a row", 17, {"k": "v"}, [],
         [-1.5e3, "F", ""]])");
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 4u);
    EXPECT_EQ((*rows)[0].key, "A");
    // Inside the raw literals the backslashes are real characters. The expected text equals the
    // bytes between the quotes in the input, with no escape resolved.
    EXPECT_EQ((*rows)[1].text, R"(two\\nlines \"quoted\" \u00e9)");
    // An id of any JSON type is kept as its source text, so an object and the number -1.5e3 both
    // come back as they were spelled.
    EXPECT_EQ((*rows)[2].id, R"({"any": [1]})");
    EXPECT_EQ((*rows)[2].text, "object id");
    EXPECT_EQ((*rows)[3].id, "-1.5e3");
    EXPECT_EQ((*rows)[3].text, "");
}

TEST(LanguageTableTest, RefusesTextThatIsNotAnArrayWithElements) {
    // One level past the limit, with as many closing as opening brackets. The text is well formed,
    // so its depth is what gets it refused.
    constexpr std::size_t kTooDeep = LanguageTable::kMaxDepth + 1;
    const std::string deep = std::string(kTooDeep, '[') + std::string(kTooDeep, ']');
    // The list mixes valid JSON of the wrong shape (an empty array, an object, a string) with
    // broken syntax: a missing bracket, trailing text, a trailing comma, an unknown escape, a
    // leading zero, a raw line break and cut-off literals.
    for (const std::string& text : std::vector<std::string>{
             "", "   ", "[]", "{}", "\"x\"", "[[1,\"a\",\"b\"]", "[[1,\"a\",\"b\"]] trailing", "[[1,\"a\",\"b\"],]",
             "[[1,\"a\\x\",\"b\"]]", "[[01,\"a\",\"b\"]]", "[[1,\"a\",\"line\nbreak\"]]", "[[1,\"a\",\"\\u12\"]]",
             "[tru]", "[1.]", "[-]", "<html>404</html>", deep}) {
        SCOPED_TRACE(text.substr(0, 40));
        EXPECT_FALSE(LanguageTable::Parse(text).has_value());
    }
    // A byte-order mark and rows that are all skipped still make a (rowless) table.
    EXPECT_EQ(LanguageTable::Parse("\xEF\xBB\xBF[[1,\"a\",\"b\"]]")->size(), 1u);
    // A non-empty array with no usable row is a table of size 0, while "[]" above is no table at
    // all. Callers must keep these two results apart.
    EXPECT_EQ(LanguageTable::Parse("[1, 2]")->size(), 0u);
}

// "{0}", "{1}" ... in order of appearance: a table that drops or adds one shows a broken text.
std::multiset<std::string> Placeholders(std::string_view text) {
    // A multiset compares without regard to order but with regard to repeats. A translation may
    // turn "{0} of {1}" around, yet using "{0}" twice where English has it once is a mismatch.
    std::multiset<std::string> found;
    for (auto open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
        const auto close = text.find('}', open);
        // An opening brace with no closing one after it ends the scan, since no later brace could
        // be closed either.
        if (close == std::string_view::npos) break;
        found.emplace(text.substr(open, close - open + 1));
    }
    return found;
}

TEST(LanguageTableTest, ShippedTablesHoldEveryEnglishKeyWithItsPlaceholders) {
    // An empty root selects the shipped tables instead of a temporary asset folder that a test may
    // have set.
    engine::Resources::SetRoot({});
    std::map<std::string, std::string> english;
    // English has to come first: the first table read becomes the reference for the ones after it.
    for (const char* code : {"en", "de", "it", "fr", "pt", "ru", "es", "ja", "ko", "zh"}) {
        SCOPED_TRACE(code);
        const auto text = engine::Resources::LoadText(std::string("Locale/") + code);
        ASSERT_TRUE(text.ok());
        const auto rows = LanguageTable::Parse(text.value());
        ASSERT_TRUE(rows.has_value());
        std::map<std::string, std::string> table;
        // The insertion reports false when the key is already there, so a repeated key fails here
        // instead of vanishing into the map.
        for (const auto& row : *rows) EXPECT_TRUE(table.emplace(row.key, row.text).second) << "duplicate " << row.key;
        if (english.empty()) english = table;
        EXPECT_TRUE(table.contains(std::string("Option_Language_") + code));
        EXPECT_TRUE(table.contains(std::string(QuitPopup::strID_Message)));
        EXPECT_TRUE(table.contains(std::string(ConnetionPopup::strID_Message)));
        // Keys are compared both ways. This loop finds keys that English lacks, and the next one
        // finds English keys the translation lacks.
        for (const auto& [key, translated] : table) EXPECT_TRUE(english.contains(key)) << key << " is not in English";
        for (const auto& [key, original] : english) {
            const auto found = table.find(key);
            if (found == table.end()) {
                ADD_FAILURE() << key << " is missing";
                // Skips the checks below, which would otherwise dereference the end iterator.
                continue;
            }
            EXPECT_FALSE(found->second.empty()) << key << " is empty";
            EXPECT_EQ(Placeholders(found->second), Placeholders(original)) << key << ": " << found->second;
        }
    }
}

// ---- the manager ----

// Built-in tables of our own under a temp asset root: "Source" names where a table came from.
constexpr const char* kEnglish = R"([
    [1, "Source", "embedded-en"],
    [2, "Hello", "Hello"],
    [3, "Only_En", "English only"],
    [4, "Two_Lines", "one\\ntwo"],
    [5, "Empty_Elsewhere", "English for empty"]
])";
// Built for both kinds of fallback: "Only_En" and "Two_Lines" are absent, while "Empty_Elsewhere"
// is present with an empty text.
constexpr const char* kGerman = R"([[1, "Source", "embedded-de"], [2, "Hello", "Hallo"], [5, "Empty_Elsewhere", ""]])";

// Followed by "<code>.txt" to form the path for release builds. Development builds ask in a
// different folder, which one test registers by itself.
constexpr const char* kStorePath = "/dorvane/language/real/";

// Gives each test its own asset root, data folder and engine. The manager is created by the first
// Manager() call, and it reads the stored and device language at that moment, so preferences,
// system language and asset changes meant for its creation must come before that call.
class LocaleManagerTest : public ::testing::Test {
protected:
    // Statics are cleared before anything is built, and the asset root is set before Restart() so
    // that an engine never starts on the wrong tables.
    void SetUp() override {
        ResetAll();
        for (const char* code : {"it", "fr", "pt", "ru", "es", "ja", "ko", "zh"})
            WriteAsset(code, std::string(R"([[1, "Source", "embedded-)") + code + R"("]])");
        // English and German get richer tables than the loop above writes, because the lookup
        // tests need more than a "Source" row.
        WriteAsset("en", kEnglish);
        WriteAsset("de", kGerman);
        engine::Resources::SetRoot(assets.path());
        Restart();
    }
    // The engine goes first, while the server and the asset folder still exist. Clearing the root
    // at the end keeps later tests from looking in this fixture's temporary folder.
    void TearDown() override {
        h.reset();
        ResetAll();
        engine::Resources::SetRoot({});
    }
    // Runs before and after each test because this state is static and would leak between tests.
    // English as the device language makes "en" the default wherever a test sets nothing else.
    static void ResetAll() {
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
        engine::Settings::ResetForTest();
        engine::Application::ResetForTest();
        engine::Application::SetSystemLanguage(engine::SystemLanguage::English);
        engine::FileSystem::SetWriteFailureForTest(engine::WriteFailure::None);
    }

    // A fresh engine and data folder (the asset root stays).
    void Restart() {
        // Releases the old engine before the new one is built. Assigning alone would construct the
        // new harness first and have two alive at once. Settings and the system language are not
        // touched here, so a store configured earlier stays in force.
        h.reset();
        ResetSingletonsForTest();
        h = std::make_unique<EngineHarness>();
    }

    void WriteAsset(const std::string& code, const std::string& text) {
        std::filesystem::create_directories(assets / "Locale");
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete for the next reader.
        std::ofstream(assets / "Locale" / (code + ".txt"), std::ios::binary) << text;
    }

    LocaleManager* Manager() { return LocaleManager::Instance(); }

    // Repeated calls reuse a running server. A failed assertion leaves this helper only, not the
    // calling test. Without this call no store is configured and loads use tables on the device.
    void UseStore() {
        ASSERT_TRUE(server.Running() || server.Start());
        engine::Settings::Set("language.store", server.Url(""));
    }
    void Serve(const std::string& code, Reply reply) { server.On("GET", kStorePath + code + ".txt", std::move(reply)); }

    std::filesystem::path CacheFile(const std::string& code) const { return h->dataDir() / (code + ".txt"); }
    // A cached table consists of two parts, the file and its version preference. Tests that need
    // one without the other write them separately.
    void WriteCache(const std::string& code, const std::string& text, int version) {
        std::ofstream(CacheFile(code), std::ios::binary) << text;
        engine::Prefs::SetInt("locale_version_" + code, version);
    }
    // Zero stands for "no version recorded", the same value a server record uses for a language it
    // does not list.
    static int StoredVersion(const std::string& code) { return engine::Prefs::GetInt("locale_version_" + code, 0); }

    static LocaleManager::LocaleVersions Versions(int en, int de = 0) {
        LocaleManager::LocaleVersions v;
        v.lang_en_ver = en;
        v.lang_de_ver = de;
        return v;
    }

    // Steps frames until `done`, giving the loopback server real time while a request is out.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 3000) {
        // The limit counts frames, not seconds. At 60 frames per game second, 3000 frames are 50
        // seconds of game time. The pause below applies while a request is pending, so runs
        // without network traffic go at full speed.
        for (int i = 0; i < maxFrames && !done(); ++i) {
            if (engine::Engine::Current().http().Pending() > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1)); // real loopback I/O
            h->StepFrame();
        }
        // Asks once more, so a condition met by the very last frame still counts as success.
        return done();
    }
    bool StepUntilLoaded() {
        return StepUntil([this] { return Manager()->Loaded(); });
    }

    // Declared first and therefore destroyed last, after the server and the engine that reads from
    // it.
    TempFolder assets;
    LoopbackServer server; // outlives the engine, whose client cancels what is still out
    std::unique_ptr<EngineHarness> h;
};

TEST_F(LocaleManagerTest, LookupFallsBackToEnglishThenToTheKey) {
    // Stored before the first Manager() call, and it outranks the English device language.
    engine::Prefs::SetString("locale_code_str", "de");
    LocaleManager* m = Manager();
    m->Initialize(nullptr);
    ASSERT_TRUE(m->Loaded());
    ASSERT_EQ(m->LocaleCode(), Code::de);

    EXPECT_EQ(m->GetStr("Hello"), "Hallo");
    EXPECT_EQ(m->GetStr("Only_En"), "English only");
    // An empty translation counts as missing for GetStr, although HasKey below still reports the
    // key as present.
    EXPECT_EQ(m->GetStr("Empty_Elsewhere"), "English for empty");
    EXPECT_EQ(m->GetStr("No_Such_Key"), "No_Such_Key");
    EXPECT_TRUE(m->HasKey("Hello"));
    EXPECT_TRUE(m->HasKey("Empty_Elsewhere"));
    // HasKey looks in the current language's table alone, without the English fallback that GetStr
    // uses.
    EXPECT_FALSE(m->HasKey("Only_En"));

    // The table holds two backslashes and an n. GetStr turns them into a real line break, whereas
    // GetStringLocalPush hands out the stored characters unchanged.
    EXPECT_EQ(m->GetStr("Two_Lines"), "one\ntwo");
    EXPECT_EQ(m->GetStringLocalPush("Two_Lines"), "one\\\\ntwo");
    EXPECT_EQ(m->GetStringLocalPush("Only_En"), "English only");
    // The push variant reports an unknown key as no value instead of echoing the key, so a raw key
    // cannot end up as a notification text.
    EXPECT_EQ(m->GetStringLocalPush("No_Such_Key"), std::nullopt);
}

TEST_F(LocaleManagerTest, DuplicateKeyKeepsTheFirstTextAndIsLoggedOnce) {
    LocaleManager* m = Manager();
    // The ids differ, so the clash is found by key. Id 18 is logged with the text that was
    // dropped, and the row after it is still read.
    m->ParsingLocaleJson(R"([[17, "A", "x"], [18, "A", "y"], [19, "B", "z"]])");
    EXPECT_EQ(m->GetStr("A"), "x");
    EXPECT_EQ(m->GetStr("B"), "z");
    EXPECT_EQ(CountLines("[PL_LOCALE] Duplicated key found - id:18 key:\"A\" value:\"y\""), 1);
    // The shorter fragment matches a duplicate report for any key, which shows that "B" raised
    // none.
    EXPECT_EQ(CountLines("Duplicated key"), 1);
}

TEST_F(LocaleManagerTest, CreationLoadsTheStoredOrDeviceLanguageWithoutFinishingALoad) {
    engine::Application::SetSystemLanguage(engine::SystemLanguage::German);
    int calls = 0;
    LocaleManager* m = Manager();
    m->SubscribeLocaleChange(nullptr, [&] { ++calls; });
    EXPECT_EQ(m->GetStr("Hello"), "Hallo");
    // Creation fills the table from the German device language but leaves code and font at their
    // defaults and sends no notification. Code that needs those must wait for a finished load.
    EXPECT_EQ(m->LocaleCode(), Code::en);
    EXPECT_EQ(m->FontIndex(), 0);
    EXPECT_FALSE(m->Loaded());
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(m->EnglishTable().at("Hello"), "Hello");

    Restart();
    engine::Prefs::SetString("locale_code_str", "fr");
    // The device language is still German after Restart(), so this shows the stored code winning
    // over it.
    EXPECT_EQ(Manager()->GetStr("Source"), "embedded-fr");
}

TEST_F(LocaleManagerTest, FullLoadPicksAndStoresARealLanguage) {
    struct Case {
        const char* stored;
        engine::SystemLanguage device;
        Code expected;
        int font;
        bool wideSpacing;
    };
    // Neither "UNKNOWN" nor the full name "Korean" is accepted as a stored code, so those rows
    // fall through to the device language. A device language without a table ends at English.
    // Chinese takes font 1 like Japanese, Korean and Russian, but not the wide spacing.
    const Case cases[] = {
        {nullptr, engine::SystemLanguage::ChineseTraditional, Code::zh, 1, false},
        {nullptr, engine::SystemLanguage::ChineseSimplified, Code::zh, 1, false},
        {nullptr, engine::SystemLanguage::Korean, Code::ko, 1, true},
        {nullptr, engine::SystemLanguage::Russian, Code::ru, 1, true},
        {nullptr, engine::SystemLanguage::Spanish, Code::es, 0, false},
        {nullptr, engine::SystemLanguage::Thai, Code::en, 0, false},
        {"UNKNOWN", engine::SystemLanguage::Japanese, Code::ja, 1, true},
        {"Korean", engine::SystemLanguage::Italian, Code::it, 0, false},
        {"pt", engine::SystemLanguage::Italian, Code::pt, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::Application::LanguageCode(c.device));
        Restart();
        engine::Application::SetSystemLanguage(c.device);
        if (c.stored) engine::Prefs::SetString("locale_code_str", c.stored);
        LocaleManager* m = Manager();
        m->Initialize(nullptr); // first start, offline: built-in table at once
        EXPECT_TRUE(m->Loaded());
        EXPECT_FALSE(m->InProgress());
        EXPECT_EQ(m->LocaleCode(), c.expected);
        // The resolved language is written back, replacing an unusable stored value. The next
        // start then reads a real code.
        EXPECT_EQ(engine::Prefs::GetString("locale_code_str"), LocaleManager::LocaleCodeName(c.expected));
        EXPECT_EQ(m->FontIndex(), c.font);
        EXPECT_EQ(LocaleManager::UsesWideLineSpacing(m->LocaleCode()), c.wideSpacing);
        EXPECT_EQ(m->GetStr("Source"), "embedded-" + LocaleManager::LocaleCodeName(c.expected));
    }
}

TEST_F(LocaleManagerTest, SourceOfTheTableFollowsServerAndDeviceVersions) {
    struct Case {
        const char* name;
        int server;
        int device;
        bool cache;
        const char* source;
        std::size_t requests;
        int storedAfter;
    };
    // A download happens when the server's version is above the device's, or when they match but
    // the file is gone. With 6 against 5 it fetches and records 6. With a server version of 0
    // nothing is requested: the cache serves if it exists, otherwise the built-in table.
    const Case cases[] = {
        {"cache as new as the server's", 5, 5, true, "cache", 0, 5},
        {"cache file deleted", 5, 5, false, "download", 1, 5},
        {"server has a newer table", 6, 5, true, "download", 1, 6},
        {"server no longer lists the language", 0, 3, true, "cache", 0, 3},
        {"nothing anywhere", 0, 0, false, "embedded-en", 0, 0},
        {"first start with a server version", 4, 0, false, "download", 1, 4},
    };
    UseStore();
    constexpr const char* kDownloaded = R"([[1, "Source", "download"], [2, "Fresh", "new text"]])";
    Serve("en", Reply::Text(kDownloaded));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        // The server outlives Restart(), so its request log must be emptied for the count to cover
        // one case.
        server.ClearRequests();
        // File and version are set independently here, because one case needs version 5 recorded
        // with no file behind it.
        if (c.cache) std::ofstream(CacheFile("en")) << R"([[1, "Source", "cache"]])";
        engine::Prefs::SetInt("locale_version_en", c.device);

        const auto versions = Versions(c.server);
        Manager()->Initialize_v2(&versions);
        ASSERT_TRUE(StepUntilLoaded());
        EXPECT_EQ(Manager()->GetStr("Source"), c.source);
        EXPECT_EQ(server.RequestCount(), c.requests);
        EXPECT_EQ(StoredVersion("en"), c.storedAfter);
        if (c.requests > 0) {
            // The cache holds the body byte for byte, and the new strings are usable in the same
            // session.
            EXPECT_EQ(ReadFile(CacheFile("en")), kDownloaded);
            EXPECT_EQ(server.Requests().front().path, "/dorvane/language/real/en.txt");
            EXPECT_EQ(Manager()->GetStr("Fresh"), "new text");
        }
    }
}

TEST_F(LocaleManagerTest, DevelopmentBuildsDownloadFromTheDevFolder) {
    UseStore();
    // Just the dev path has a reply for German, so a request to the release folder could not
    // produce the expected text.
    server.On("GET", "/dorvane/language/dev/de.txt", Reply::Text(R"([[1, "Source", "dev"]])"));
    Version_PL::Instance()->isDevVersion = true;
    engine::Prefs::SetString("locale_code_str", "de");
    const auto versions = Versions(0, 2);
    Manager()->Initialize_v2(&versions);
    ASSERT_TRUE(StepUntilLoaded());
    EXPECT_EQ(Manager()->GetStr("Source"), "dev");
    EXPECT_EQ(StoredVersion("de"), 2);
}

TEST_F(LocaleManagerTest, WithoutAConfiguredStoreOnlyTablesOnTheDeviceAreUsed) {
    WriteCache("en", R"([[1, "Source", "cache"]])", 5);
    // The server offers 6 and the device holds 5, which would normally start a download. With no
    // store to ask, the older cache is good enough.
    const auto versions = Versions(6);
    Manager()->Initialize_v2(&versions);
    EXPECT_TRUE(Manager()->Loaded()); // no request: done in the same frame
    EXPECT_EQ(Manager()->GetStr("Source"), "cache");
    // The recorded version must not rise to 6 without the matching table, or a later start would
    // take the old file for current.
    EXPECT_EQ(StoredVersion("en"), 5);

    Restart();
    Manager()->Initialize_v2(&versions);
    EXPECT_TRUE(Manager()->Loaded());
    EXPECT_EQ(Manager()->GetStr("Source"), "embedded-en");
    // Built-in tables are read in place and are not copied into the cache.
    EXPECT_FALSE(std::filesystem::exists(CacheFile("en")));
}

TEST_F(LocaleManagerTest, FailedDownloadsAreRetriedTwiceThenTheBuiltInTableIsUsed) {
    UseStore();
    Serve("en", Reply::Status(404, "gone"));
    WriteCache("en", R"([[1, "Source", "old cache"]])", 1);
    const auto versions = Versions(2);
    Manager()->Initialize_v2(&versions);
    ASSERT_TRUE(StepUntilLoaded());
    // One first attempt plus two retries. The retry counter therefore ends at 2 while the server
    // saw 3 requests and the log has 3 failures.
    EXPECT_EQ(server.RequestCount(), 3u);
    EXPECT_EQ(CountLines("[PL_LOCALE] Locale download failed - HTTP 404"), 3);
    EXPECT_EQ(Manager()->DownRetryCount(), 2);
    // The old cache is not used as a substitute after a failed download, but its file and version
    // stay as they were for a later start.
    EXPECT_EQ(Manager()->GetStr("Source"), "embedded-en");
    EXPECT_EQ(StoredVersion("en"), 1);
    EXPECT_EQ(ReadFile(CacheFile("en")), R"([[1, "Source", "old cache"]])");
}

TEST_F(LocaleManagerTest, AStoreThatNeverAnswersTimesOutThreeTimesInGameTime) {
    UseStore();
    // The delay is real time and far longer than the test runs, so the time-outs, which follow
    // game time, always strike first.
    Serve("en", Reply::Text(R"([[1, "Source", "late"]])").After(std::chrono::seconds(30)));
    LocaleManager* m = Manager();
    m->downloadTimeout = 0.1f; // six frames an attempt
    const auto versions = Versions(2);
    m->Initialize_v2(&versions);
    const int start = h->frame();
    ASSERT_TRUE(StepUntilLoaded());
    // Three attempts of six frames make 18 as the lower bound. Frames spent between attempts may
    // add to it.
    EXPECT_GE(h->frame() - start, 3 * 6);
    EXPECT_EQ(CountLines("[PL_LOCALE] Locale download timeout"), 3);
    EXPECT_EQ(m->GetStr("Source"), "embedded-en");
    EXPECT_EQ(StoredVersion("en"), 0);
    EXPECT_EQ(engine::Engine::Current().http().Pending(), 0u); // each timed-out request was let go
}

TEST_F(LocaleManagerTest, ADownloadThatIsNotATableIsNeitherCachedNorVersioned) {
    UseStore();
    Serve("en", Reply::Text("<html>maintenance</html>"));
    WriteCache("en", R"([[1, "Source", "old cache"]])", 1);
    const auto versions = Versions(2);
    Manager()->Initialize_v2(&versions);
    ASSERT_TRUE(StepUntilLoaded());
    // The transfer itself succeeded, so there is no retry. The body is checked before the cache is
    // touched, which keeps the old file and version 1 together.
    EXPECT_EQ(server.RequestCount(), 1u);
    EXPECT_EQ(Manager()->GetStr("Source"), "embedded-en");
    EXPECT_EQ(StoredVersion("en"), 1);
    EXPECT_EQ(ReadFile(CacheFile("en")), R"([[1, "Source", "old cache"]])");
    EXPECT_TRUE(Debug::HasLine("[PL_LOCALE] Downloaded locale is not a language table - en"));
}

TEST_F(LocaleManagerTest, ACacheThatCannotBeWrittenKeepsTheOldFileAndVersion) {
    UseStore();
    Serve("en", Reply::Text(R"([[1, "Source", "download"]])"));
    WriteCache("en", R"([[1, "Source", "old cache"]])", 1);
    // Makes the write fail before the new file takes the old one's place, so the previous cache
    // survives whole.
    engine::FileSystem::SetWriteFailureForTest(engine::WriteFailure::BeforeRename);
    const auto versions = Versions(2);
    Manager()->Initialize_v2(&versions);
    ASSERT_TRUE(StepUntilLoaded());
    EXPECT_TRUE(Debug::HasLine("[PL_LOCALE] Write locale failed - "));
    // The downloaded table was valid but is not used once saving it failed. The load falls back to
    // the built-in one.
    EXPECT_EQ(Manager()->GetStr("Source"), "embedded-en");
    // The version is raised after a successful write. Raising it earlier would mark the old file
    // as version 2 and stop it from being fetched again.
    EXPECT_EQ(StoredVersion("en"), 1);
    EXPECT_EQ(ReadFile(CacheFile("en")), R"([[1, "Source", "old cache"]])");
}

TEST_F(LocaleManagerTest, ADownloadLandsUnderTheLanguageItWasFetchedFor) {
    UseStore();
    constexpr const char* kDe = R"([[1, "Source", "download-de"]])";
    Serve("de", Reply::Text(kDe));
    engine::Prefs::SetString("locale_code_str", "de");
    const auto versions = Versions(0, 3);
    LocaleManager* m = Manager();
    m->Initialize_v2(&versions);
    // Checks the setup: if the download had already ended, the language switch below would prove
    // nothing.
    ASSERT_TRUE(m->IsDownloading());
    // Unlike ChangeLocale, this changes the code alone and leaves the running request going. File
    // and version must follow the language that was requested, while the table finally loaded
    // follows the new code.
    m->SetLocaleCode(Code::fr); // the language changes while German is on its way

    ASSERT_TRUE(StepUntilLoaded());
    EXPECT_EQ(ReadFile(CacheFile("de")), kDe);
    EXPECT_EQ(StoredVersion("de"), 3);
    EXPECT_EQ(StoredVersion("fr"), 0);
    EXPECT_FALSE(std::filesystem::exists(CacheFile("fr")));
    EXPECT_EQ(m->LocaleCode(), Code::fr);
    EXPECT_EQ(m->GetStr("Source"), "embedded-fr");
}

TEST_F(LocaleManagerTest, ChangingLanguageDropsTheDownloadOfTheOldOne) {
    UseStore();
    Serve("de", Reply::Text(R"([[1, "Source", "download-de"]])"));
    engine::Prefs::SetString("locale_code_str", "de");
    const auto versions = Versions(0, 3);
    LocaleManager* m = Manager();
    m->Initialize_v2(&versions);
    ASSERT_TRUE(m->IsDownloading());
    m->Initialize(nullptr); // dropped: a load is running
    EXPECT_TRUE(m->IsDownloading());

    // Cancels the German request and loads French within the same call. The false argument means
    // the server's versions are not asked for first.
    m->ChangeLocale(Code::fr, false);
    EXPECT_FALSE(m->IsDownloading());
    EXPECT_TRUE(m->Loaded());
    EXPECT_FALSE(m->InProgress());
    EXPECT_EQ(m->GetStr("Source"), "embedded-fr");
    // Gives a cancelled reply time to arrive. If it were still handled, a German cache file would
    // appear or the French texts would be replaced.
    h->StepFrames(30);
    EXPECT_FALSE(std::filesystem::exists(CacheFile("de")));
    EXPECT_EQ(m->GetStr("Source"), "embedded-fr");
}

TEST_F(LocaleManagerTest, ServerVersionsAreReadFromTheirJsonForm) {
    const auto json = engine::ParseJson(R"({
        "lang_en_ver": "3", "lang_nl_ver": "2", "lang_UNKNOWN_ver": "9", "version": "1",
        "lang_de_ver": "x", "lang_it_ver": 4, "lang_fr_ver": "5", "other_fr_name": "6"})");
    ASSERT_TRUE(json.ok());
    LocaleManager* m = Manager();
    m->Initialize(&json.value());
    EXPECT_EQ(m->GetServerLanguageVersion(Code::en), 3);
    EXPECT_EQ(m->GetServerLanguageVersion(Code::de), 0);
    EXPECT_EQ(m->GetServerLanguageVersion(Code::it), 4);
    // The code is taken from between the underscores, whatever surrounds it. "lang_fr_ver" sets 5
    // and "other_fr_name", coming later, overwrites it with 6.
    EXPECT_EQ(m->GetServerLanguageVersion(Code::fr), 6);
    EXPECT_EQ(m->GetServerLanguageVersion(Code::UNKNOWN), 0);
    EXPECT_TRUE(Debug::HasLine("[PL_LOCALE] Error occured when lang_nl_ver to enum : 'nl' is not a language code"));
    EXPECT_TRUE(Debug::HasLine("[PL_LOCALE] Error occured when version to enum : no language code in the name"));
    EXPECT_TRUE(Debug::HasLine("[PL_LOCALE] Error occured when lang_de_ver to version : \"x\""));
    // Three fields are reported: the nl code, the name without a code and the non-numeric German
    // version. "lang_UNKNOWN_ver" is passed over silently and its value is not kept.
    EXPECT_EQ(CountLines("[PL_LOCALE] Error occured"), 3);

    // The version-check record reads numbers or numeric strings; a new record replaces the old.
    const auto record = engine::FromJson<LocaleManager::LocaleVersions>(R"({"lang_ko_ver": "7", "lang_zh_ver": 8})");
    ASSERT_TRUE(record.ok());
    // A new manager ensures that the versions read above cannot answer for the record.
    Restart();
    m = Manager();
    m->Initialize_v2(&record.value());
    EXPECT_EQ(m->GetServerLanguageVersion(Code::ko), 7);
    EXPECT_EQ(m->GetServerLanguageVersion(Code::zh), 8);
    EXPECT_EQ(m->GetServerLanguageVersion(Code::en), 0);
}

TEST_F(LocaleManagerTest, LanguageVersionRequestFromTheOptions) {
    LocaleManager* m = Manager();
    int successes = 0;
    m->OnServerLanguageVersions(R"({"lang_ja_ver": "2"})", [&] { ++successes; });
    EXPECT_EQ(m->GetServerLanguageVersion(Code::ja), 2);
    // An unreadable answer still runs the callback, so the options screen does not wait forever,
    // and the Japanese version 2 from the earlier answer is kept.
    m->OnServerLanguageVersions("not json", [&] { ++successes; });
    EXPECT_EQ(successes, 2);
    EXPECT_EQ(m->GetServerLanguageVersion(Code::ja), 2);
    EXPECT_FALSE(m->InProgress());

    // Without a game-server address the request fails at once and the known versions serve.
    m->ChangeLocale(Code::ko, true);
    EXPECT_TRUE(m->Loaded());
    EXPECT_FALSE(m->InProgress());
    EXPECT_EQ(m->GetStr("Source"), "embedded-ko");
    EXPECT_EQ(engine::Prefs::GetString("locale_code_str"), "ko");
}

TEST_F(LocaleManagerTest, MoodLineCountsGrowFromLoadedTablesOnly) {
    // Written before the manager exists, because creation already reads the English table.
    WriteAsset("en", R"([
        [1, "Outgame_Description_Mirel_Ment_Bored_1", "a"], [2, "Outgame_Description_Mirel_Ment_Bored_7", "b"],
        [3, "Outgame_Description_Mirel_Ment_Bored_3", "c"], [4, "Outgame_Description_Mirel_Ment_Happiness_2", "d"],
        [5, "Outgame_Description_Mirel_Ment_Pleasure_x", "e"],
        [6, "My_Outgame_Description_Mirel_Ment_Unhappiness_9", "f"],
        [7, "Outgame_Description_Mirel_Ment_Unhappiness_99999999999", "g"]])");
    LocaleManager* m = Manager();
    // Reading tables at creation leaves the counts alone. They change when a load parses its
    // table.
    EXPECT_EQ(GameGlobalData::mirelFeelingDescCount, (GameGlobalData::MirelDescCounts{0, 0, 0, 0}));
    m->Initialize(nullptr);
    // The count is the highest number seen, not the number of rows: Bored has 1, 7 and 3 and gives
    // 7. A suffix that is not a number, a key with something before the prefix and a number too
    // large for an int are ignored.
    EXPECT_EQ(GameGlobalData::mirelFeelingDescCount, (GameGlobalData::MirelDescCounts{0, 7, 0, 2}));
    // A later table with a lower number does not shrink the count, so 7 stands.
    m->ParsingLocaleJson(R"([[1, "Outgame_Description_Mirel_Ment_Bored_3", "a"]])");
    EXPECT_EQ(GameGlobalData::mirelFeelingDescCount, (GameGlobalData::MirelDescCounts{0, 7, 0, 2}));
}

TEST_F(LocaleManagerTest, UnreadableTablesFallBackToBuiltInThenToNothing) {
    LocaleManager* m = Manager();
    m->ParsingLocaleJson("[broken");
    EXPECT_EQ(m->GetStr("Source"), "embedded-en");
    // Falling back to the built-in table is an ordinary event. The serious message is kept for a
    // built-in table that cannot be read either.
    EXPECT_FALSE(Debug::HasLine("SERIOUS FAIL"));

    WriteAsset("en", "{}");
    m->ParsingLocaleJson("");
    EXPECT_TRUE(Debug::HasLine("[PL_LOCALE] !! SERIOUS FAIL!! Embeded localed currupted!!! "));
    // The load counts as finished even with an empty table, so code waiting for it can go on.
    EXPECT_TRUE(m->Loaded());
    EXPECT_TRUE(m->CurrentTable().empty());
    EXPECT_EQ(m->GetStr("Hello"), "Hello"); // the English table read at creation still answers

    std::string text = "left over";
    // A failed read empties the output string, so a caller cannot mistake earlier contents for a
    // table.
    EXPECT_FALSE(LocaleManager::ReadLangFileFromDevice(h->dataDir() / "missing.txt", text));
    EXPECT_EQ(text, "");
    EXPECT_TRUE(Debug::HasLine("[PL_LOCALE] Read locale failed - "));
}

// Records its object's name on each notification. The log pointer must be set before a load
// finishes, because the handler uses it without a check.
class Listener : public engine::Component {
public:
    std::vector<std::string>* log = nullptr;
    void OnLocaleChange() { log->push_back(name()); }
};

TEST_F(LocaleManagerTest, EveryFinishedLoadNotifiesSubscribersInOrder) {
    std::vector<std::string> log;
    auto* first = GameObject::Create("first")->AddComponent<Listener>();
    auto* second = GameObject::Create("second")->AddComponent<Listener>();
    first->log = second->log = &log;
    LocaleManager* m = Manager();
    m->SubscribeLocaleChange(first, &Listener::OnLocaleChange);
    const auto lambda = m->SubscribeLocaleChange(nullptr, [&] { log.push_back("lambda"); });
    m->SubscribeLocaleChange(second, &Listener::OnLocaleChange);

    m->Initialize(nullptr);
    // Member functions and lambdas share one list and are called in the order they subscribed.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "lambda", "second"}));

    log.clear();
    // Three ways out are covered: by component and method, by the returned handle, and by
    // destroying the component, which never unsubscribes itself here.
    m->UnsubscribeLocaleChange(first, &Listener::OnLocaleChange);
    m->UnsubscribeLocaleChange(lambda);
    engine::Destroy(second->gameObject());
    // Lets the destruction take effect before the next load sends its notifications.
    h->StepFrame();
    m->ChangeLocale(Code::de, false);
    EXPECT_TRUE(log.empty());
    // Shows that the load really took place, so the empty log means nobody was called.
    EXPECT_EQ(m->GetStr("Hello"), "Hallo");
}

TEST_F(LocaleManagerTest, LabelComponentsFollowLanguageChanges) {
    h->LoadScene("Labels", [](engine::Scene&) {
        GameObject* root = GameObject::CreateUI("Root");
        auto* title = GameObject::CreateUI("Title", root)->AddComponent<engine::Text>();
        auto* body = GameObject::CreateUI("Body", root)->AddComponent<engine::Text>();
        auto* locale = root->AddComponent<Locale>();
        // One complete entry, one key without a label and one label without a key. The incomplete
        // ones are logged and skipped, and the complete one still gets its text.
        locale->listText = {{"Hello", title}, {"Lost", nullptr}, {"", body}};

        auto* single = GameObject::CreateUI("Single", root)->AddComponent<engine::Text>();
        auto* singleLocale = single->gameObject()->AddComponent<LocaleSingle>();
        singleLocale->uiText = single;
        singleLocale->localeKey = "Two_Lines";

        auto* spacing = single->gameObject()->AddComponent<LocaleLineSpacing>();
        spacing->uiText = single;
        spacing->enSpacing = 1.f;
        spacing->koSpacing = 1.4f;
        // No label is assigned and the object has none, so the component must log the problem and
        // leave the scene running.
        GameObject::CreateUI("NoLabel", root)->AddComponent<LocaleLineSpacing>();
    });
    auto* title = h->Find("Root/Title")->GetComponent<engine::Text>();
    auto* single = h->Find("Root/Single")->GetComponent<engine::Text>();
    EXPECT_EQ(title->text, "Hello");
    EXPECT_EQ(single->text, "one\ntwo");
    EXPECT_FLOAT_EQ(single->lineSpacing, 1.f);
    EXPECT_TRUE(Debug::HasLine("[LOCALE] Key Lost  hasn't text UI Root"));
    EXPECT_TRUE(Debug::HasLine("[LOCALE] Text Body's key is empty"));
    EXPECT_TRUE(Debug::HasLine("[LocaleLineSpacing] UI.Text componemt is missing at NoLabel"));

    // Holds a single row, so the other label has to take its text from English while still
    // switching to the Korean font.
    WriteAsset("ko", R"([[1, "Hello", "안녕하세요"]])");
    Manager()->ChangeLocale(Code::ko, false);
    EXPECT_EQ(title->text, "안녕하세요");
    EXPECT_EQ(title->fontIndex, engine::FontIds::kKorean);
    EXPECT_EQ(single->fontIndex, engine::FontIds::kKorean);
    EXPECT_EQ(single->text, "one\ntwo"); // English fallback
    // Korean is one of the wide-spacing languages, which selects koSpacing in place of enSpacing.
    EXPECT_FLOAT_EQ(single->lineSpacing, 1.4f);

    // The title and single pointers must not be used after this. The following change of language
    // would reach destroyed labels if they had stayed subscribed.
    engine::Destroy(h->Find("Root"));
    h->StepFrame();
    Manager()->ChangeLocale(Code::zh, false); // the labels are gone and unsubscribed
    EXPECT_EQ(Manager()->GetStr("Source"), "embedded-zh");
}

TEST_F(LocaleManagerTest, PopupMessagesComeFromTheShippedTables) {
    // Must precede the first use of the manager, which would otherwise read English from the
    // fixture's own small table, where the popup keys do not exist.
    engine::Resources::SetRoot({});
    GameObject* body = GameObject::CreateUI("Body");
    engine::Text* quit = PopupLayout::AddLocaleText(*body, "Quit", std::string(QuitPopup::strID_Message), {}, {});
    engine::Text* network =
        PopupLayout::AddLocaleText(*body, "Network", std::string(ConnetionPopup::strID_Message), {}, {});
    // The label has its text as soon as it is added, without a frame being stepped.
    EXPECT_EQ(quit->text, "Do you want to quit?");
    EXPECT_EQ(network->text, "Could not connect to the server.\nPlease try again later.");
    Manager()->ChangeLocale(Code::de, false);
    // The existing label is updated inside ChangeLocale itself, so an open popup switches language
    // at once.
    EXPECT_EQ(quit->text, "Möchtest du das Spiel beenden?");
    EXPECT_EQ(Manager()->GetStr("Option_Language_de"), "Deutsch");
    EXPECT_EQ(Manager()->GetStr("Option_Language_ja"), "日本語"); // from the English table
}

} // namespace
