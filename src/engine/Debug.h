#pragma once
// The game's log face: Debug::Log / LogWarning / LogError over spdlog.
// Log texts are the game's own, word for word. A memory sink lets tests read the lines.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Debug {
public:
    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);

    // Memory sink for tests: every line written since the last clear.
    static void CaptureLines(bool on);
    static const std::vector<LogLine>& CapturedLines();
    static void ClearCapturedLines();
    static bool HasLine(std::string_view fragment);   // any captured line containing fragment
};

} // namespace engine
