#pragma once
// The game's log face: Debug::Log / LogWarning / LogError over spdlog.
// Log texts are the game's own, word for word. A memory sink lets tests read the lines.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Debug lines are for developers: below the default level, so off unless asked for.
enum class LogLevel { Debug, Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Debug {
public:
    static void LogDebug(std::string_view message);
    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);

    // Memory sink for tests: every line written since the last clear.
    static void CaptureLines(bool on);
    static const std::vector<LogLine>& CapturedLines();
    static void ClearCapturedLines();
    static bool HasLine(std::string_view fragment);   // any captured line containing fragment

    // Copy of the captured lines taken under the sink's lock; use it while another
    // thread (the loopback test server) may still be logging.
    static std::vector<LogLine> CapturedLinesSnapshot();

    // The run's most recent lines (after masking), kept for an on-screen log. 0 keeps none
    // (the default); a smaller count drops the oldest.
    static void KeepRecentLines(std::size_t count);
    static std::vector<LogLine> RecentLines();
    // How many lines were kept since the start: grows by one per line, never goes back.
    static std::uint64_t RecentLineSerial();

    // Stderr output on or off; the memory sink is unaffected.
    static void SetConsoleOutput(bool on);
    // Lines below this level reach no sink. Default Info.
    static void SetLevel(LogLevel level);
    static LogLevel Level();

    // Rewrites every line before any sink sees it (e.g. masks secrets). An empty
    // function removes it. The redactor must not log itself.
    static void SetRedactor(std::function<std::string(std::string_view)> redactor);
};

} // namespace engine
