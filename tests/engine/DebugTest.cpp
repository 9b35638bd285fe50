/*
 * Checks the log: a line passes the level threshold and the redactor, then goes to the console and
 * to a list in memory that tests read back. Level, redactor, console switch and capture are
 * global, so the fixture sets them before a test and clears its traces afterwards. The cases
 * include text that looks like a format string, a redactor that logs or throws, and two threads
 * writing at once.
 */
#include "engine/Debug.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace engine {
namespace {

class DebugTest : public ::testing::Test {
protected:
    void SetUp() override {
        Debug::SetConsoleOutput(false);
        Debug::SetLevel(LogLevel::Info);
        Debug::SetRedactor({});
        // Capturing is switched on before the list is cleared, so a test starts with an empty list
        // whatever ran before it.
        Debug::CaptureLines(true);
        Debug::ClearCapturedLines();
    }
    void TearDown() override {
        // A redactor left in place would go on rewriting the lines of later tests in the same
        // process.
        Debug::SetRedactor({});
        Debug::SetLevel(LogLevel::Info);
        Debug::CaptureLines(false);
        Debug::ClearCapturedLines();
    }
};

TEST_F(DebugTest, KeepsTextWordForWordWithLevel) {
    // Braces must not be taken as placeholders by the logging library.
    Debug::Log("[POPUP] Add : ShopPopup");
    // Neither braces nor percent signs may be expanded, since no arguments come with them.
    Debug::LogWarning("[NET] retry {0} of {}");
    Debug::LogError("100% failed: %s");

    const std::vector<LogLine>& lines = Debug::CapturedLines();
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_EQ(lines[0].level, LogLevel::Info);
    EXPECT_EQ(lines[0].text, "[POPUP] Add : ShopPopup");
    EXPECT_EQ(lines[1].level, LogLevel::Warning);
    EXPECT_EQ(lines[1].text, "[NET] retry {0} of {}");
    EXPECT_EQ(lines[2].level, LogLevel::Error);
    EXPECT_EQ(lines[2].text, "100% failed: %s");

    // HasLine looks for a part of a line, not for the whole text.
    EXPECT_TRUE(Debug::HasLine("Add : Shop"));
    EXPECT_FALSE(Debug::HasLine("Remove"));
    Debug::ClearCapturedLines();
    EXPECT_TRUE(Debug::CapturedLines().empty());
    EXPECT_FALSE(Debug::HasLine("Add"));
}

TEST_F(DebugTest, CaptureOffRecordsNothing) {
    Debug::CaptureLines(false);
    Debug::Log("unseen");
    Debug::CaptureLines(true);
    Debug::Log("seen");
    ASSERT_EQ(Debug::CapturedLines().size(), 1U);
    EXPECT_EQ(Debug::CapturedLines()[0].text, "seen");
}

TEST_F(DebugTest, LevelDropsLowerLines) {
    Debug::SetLevel(LogLevel::Warning);
    EXPECT_EQ(Debug::Level(), LogLevel::Warning);
    Debug::Log("info");
    Debug::LogWarning("warning");
    Debug::SetLevel(LogLevel::Error);
    // A warning passed at the Warning level just before, but is dropped now that the threshold is
    // Error. Lines already captured are not affected by the change.
    Debug::LogWarning("warning 2");
    Debug::LogError("error");

    std::vector<std::string> texts;
    for (const LogLine& line : Debug::CapturedLines()) {
        texts.push_back(line.text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"warning", "error"}));
}

TEST_F(DebugTest, DebugLinesOnlyWhenAskedFor) {
    // The fixture sets the level to Info, which lies above Debug.
    Debug::LogDebug("hidden by default");
    EXPECT_TRUE(Debug::CapturedLines().empty());

    Debug::SetLevel(LogLevel::Debug);
    Debug::LogDebug("[SDK] event");
    Debug::Log("info");
    ASSERT_EQ(Debug::CapturedLines().size(), 2U);
    EXPECT_EQ(Debug::CapturedLines()[0].level, LogLevel::Debug);
    EXPECT_EQ(Debug::CapturedLines()[0].text, "[SDK] event");
    EXPECT_EQ(Debug::CapturedLines()[1].level, LogLevel::Info);
}

TEST_F(DebugTest, ConsoleShowsLevelAndTextAndCanBeSilenced) {
    Debug::SetConsoleOutput(true);
    ::testing::internal::CaptureStderr();
    Debug::LogWarning("[STORE] flush late");
    // Reading the captured text also ends the capture, so it is started again below for the silent
    // case.
    const std::string shown = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("warning"), std::string::npos) << shown;
    EXPECT_NE(shown.find("[STORE] flush late"), std::string::npos) << shown;

    Debug::SetConsoleOutput(false);
    ::testing::internal::CaptureStderr();
    Debug::LogError("quiet");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(Debug::HasLine("quiet"));   // the memory sink still hears it
}

TEST_F(DebugTest, RedactorRewritesLinesForEverySink) {
    Debug::SetRedactor([](std::string_view line) {
        std::string out(line);
        const std::string secret = "s3cr3t";
        // Searches from the start after every replacement. This ends because "***" does not
        // contain the secret.
        for (std::size_t at = out.find(secret); at != std::string::npos; at = out.find(secret)) {
            out.replace(at, secret.size(), "***");
        }
        return out;
    });
    Debug::SetConsoleOutput(true);
    ::testing::internal::CaptureStderr();
    Debug::Log("[HTTP] POST key=s3cr3t&id=s3cr3t");
    const std::string shown = ::testing::internal::GetCapturedStderr();
    Debug::SetConsoleOutput(false);

    // The console and the list are checked separately, as a rewrite applied to one of them would
    // leave the secret readable in the other.
    EXPECT_EQ(shown.find("s3cr3t"), std::string::npos) << shown;
    EXPECT_NE(shown.find("key=***&id=***"), std::string::npos) << shown;
    ASSERT_EQ(Debug::CapturedLines().size(), 1U);
    EXPECT_EQ(Debug::CapturedLines()[0].text, "[HTTP] POST key=***&id=***");

    // An empty function switches redaction off again, so the text comes through unchanged.
    Debug::SetRedactor({});
    Debug::Log("plain s3cr3t");
    EXPECT_TRUE(Debug::HasLine("plain s3cr3t"));
}

TEST_F(DebugTest, MisbehavingRedactorNeitherLoopsNorLeaks) {
    Debug::SetRedactor([](std::string_view line) -> std::string {
        Debug::Log("from inside the redactor");   // would recurse without a guard
        return "masked:" + std::string(line.size(), '*');
    });
    Debug::Log("abc");
    // The inner line is dropped, not queued: one entry remains, with three stars for the three
    // letters of "abc".
    ASSERT_EQ(Debug::CapturedLines().size(), 1U);
    EXPECT_EQ(Debug::CapturedLines()[0].text, "masked:***");

    Debug::SetRedactor([](std::string_view) -> std::string { throw std::runtime_error("mask broke"); });
    Debug::LogError("token=abc");
    EXPECT_FALSE(Debug::HasLine("token=abc"));
    // When the redactor throws, the raw text is withheld but the line is not lost. Something is
    // still recorded in its place, which makes two entries with the one above.
    EXPECT_EQ(Debug::CapturedLines().size(), 2U);
}

TEST_F(DebugTest, LinesFromAnotherThreadAreAllKept) {
    constexpr int kPerThread = 2000;
    std::thread server([] {
        for (int i = 0; i < kPerThread; ++i) {
            Debug::Log("[SERVER] request");
        }
    });
    for (int i = 0; i < kPerThread; ++i) {
        Debug::LogWarning("[GAME] frame");
        // Reads the list twenty times while the other thread is writing, to bring reads and writes
        // together. A snapshot is taken because the live list may change during the read.
        if (i % 100 == 0) {
            (void)Debug::HasLine("[SERVER]");
            (void)Debug::CapturedLinesSnapshot();
        }
    }
    // Both writers must have finished before the lines are counted.
    server.join();
    const std::vector<LogLine> lines = Debug::CapturedLinesSnapshot();
    // 2000 lines from each thread make 4000. The count by text below also shows that no line was
    // overwritten or mixed with another.
    ASSERT_EQ(lines.size(), 2U * kPerThread);
    int serverLines = 0;
    for (const LogLine& line : lines) {
        serverLines += line.text == "[SERVER] request" ? 1 : 0;
    }
    EXPECT_EQ(serverLines, kPerThread);
}

} // namespace
} // namespace engine
