// TEMP local stand-in; not committed
#include "engine/Debug.h"
#include <cstdio>
namespace engine {
namespace { std::vector<LogLine> lines; bool cap = false; }
void Debug::Log(std::string_view m) { if (cap) lines.push_back({LogLevel::Info, std::string(m)}); }
void Debug::LogWarning(std::string_view m) { if (cap) lines.push_back({LogLevel::Warning, std::string(m)}); }
void Debug::LogError(std::string_view m) { std::fprintf(stderr, "%.*s\n", int(m.size()), m.data()); if (cap) lines.push_back({LogLevel::Error, std::string(m)}); }
void Debug::CaptureLines(bool on) { cap = on; }
const std::vector<LogLine>& Debug::CapturedLines() { return lines; }
void Debug::ClearCapturedLines() { lines.clear(); }
bool Debug::HasLine(std::string_view f) { for (auto& l : lines) if (l.text.find(f) != std::string::npos) return true; return false; }
}
