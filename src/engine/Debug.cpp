/*
 * Sends log lines to three sinks behind one spdlog logger: stderr, a capture buffer and a bounded
 * list of recent lines. The public log calls meet in Write, which filters by level, stops early
 * when no sink would take the line, applies the redactor and hands the text on. Sinks, level and
 * redactor live in one process-wide LogState made on first use. Each buffer guards its lines with
 * its own mutex, while its on/off switch or capacity is an atomic read before that lock.
 */
#include "engine/Debug.h"

#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

namespace engine {
namespace {

// Keeps the raw lines (no time stamp, no level word) so tests compare the game's text.
class MemorySink final : public spdlog::sinks::sink {
public:
    // The payload is a view into text the sink does not own, so it is copied into a string. The
    // copy is made before the mutex is taken, which keeps the locked part to one push_back.
    void log(const spdlog::details::log_msg& msg) override {
        if (!capturing.load(std::memory_order_relaxed)) {
            return;
        }
        LogLine line{ToLevel(msg.level), std::string(msg.payload.data(), msg.payload.size())};
        std::lock_guard lock(mutex);
        lines.push_back(std::move(line));
    }
    // Lines are stored unformatted, so a pattern or formatter would change nothing; the sink
    // interface still demands these overrides.
    void flush() override {}
    void set_pattern(const std::string&) override {}
    void set_formatter(std::unique_ptr<spdlog::formatter>) override {}

    // Relies on spdlog's levels rising from trace to critical: err and critical become Error,
    // trace and debug become Debug. RecentSink uses the same mapping.
    static LogLevel ToLevel(spdlog::level::level_enum level) {
        if (level >= spdlog::level::err) {
            return LogLevel::Error;
        }
        if (level == spdlog::level::warn) {
            return LogLevel::Warning;
        }
        return level <= spdlog::level::debug ? LogLevel::Debug : LogLevel::Info;
    }

    std::atomic<bool> capturing{false};
    std::mutex mutex;
    std::vector<LogLine> lines;
};

// The last lines of the run, for an on-screen log.
class RecentSink final : public spdlog::sinks::sink {
public:
    void log(const spdlog::details::log_msg& msg) override {
        if (capacity.load(std::memory_order_relaxed) == 0) {
            return;
        }
        std::lock_guard lock(mutex);
        lines.push_back({MemorySink::ToLevel(msg.level), std::string(msg.payload.data(), msg.payload.size())});
        // capacity is read again under the mutex that KeepRecentLines holds while changing it, so
        // a size lowered after the first check still applies. With capacity 3 and three lines
        // held, the push makes four and the oldest goes.
        while (lines.size() > capacity.load(std::memory_order_relaxed)) {
            lines.pop_front();
        }
        ++serial;
    }
    void flush() override {}
    void set_pattern(const std::string&) override {}
    void set_formatter(std::unique_ptr<spdlog::formatter>) override {}

    std::atomic<std::size_t> capacity{0};
    std::mutex mutex;
    std::deque<LogLine> lines;
    // Goes up even when an old line is popped, so a reader can notice new lines while the deque's
    // size stays the same.
    std::uint64_t serial = 0;
};

using Redactor = std::function<std::string(std::string_view)>;

struct LogState {
    LogState()
        : console(std::make_shared<spdlog::sinks::stderr_color_sink_mt>()),
          memory(std::make_shared<MemorySink>()),
          recent(std::make_shared<RecentSink>()),
          logger("dorvane", {console, memory, recent}) {
        console->set_pattern("[%H:%M:%S.%e] %^%l%$ %v");
        // The logger has a level of its own beside `level`. Both start at Info and SetLevel
        // changes both, or one would drop what the other lets through.
        logger.set_level(spdlog::level::info);
        logger.flush_on(spdlog::level::warn);
    }

    std::shared_ptr<spdlog::sinks::stderr_color_sink_mt> console;
    std::shared_ptr<MemorySink> memory;
    std::shared_ptr<RecentSink> recent;
    spdlog::logger logger;
    std::atomic<LogLevel> level{LogLevel::Info};

    std::mutex redactorMutex;
    std::shared_ptr<const Redactor> redactor;
};

// Never destroyed: objects torn down at exit may still log.
LogState& State() {
    static LogState* state = new LogState();
    return *state;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
    case LogLevel::Debug: return spdlog::level::debug;
    case LogLevel::Info: return spdlog::level::info;
    case LogLevel::Warning: return spdlog::level::warn;
    case LogLevel::Error: return spdlog::level::err;
    }
    return spdlog::level::info;
}

// Per thread, so one thread's redactor call does not silence lines that other threads write
// meanwhile.
thread_local bool insideRedactor = false;

void Write(LogLevel level, std::string_view message) {
    LogState& state = State();
    if (level < state.level.load(std::memory_order_relaxed)) {
        return;
    }
    // A line logged from inside the redactor would loop, and could carry what it is masking.
    if (insideRedactor) {
        return;
    }
    // Nobody would see it (tools and benchmarks run silent): no masking, no formatting.
    if (!state.memory->capturing.load(std::memory_order_relaxed) && state.recent->capacity.load() == 0 &&
        !state.console->should_log(ToSpd(level))) {
        return;
    }
    // The pointer is copied under the lock and the call made after it. SetRedactor can swap the
    // function meanwhile, and this copy keeps the old one alive until the call returns.
    std::shared_ptr<const Redactor> redactor;
    {
        std::lock_guard lock(state.redactorMutex);
        redactor = state.redactor;
    }
    std::string redacted;
    if (redactor) {
        insideRedactor = true;
        try {
            redacted = (*redactor)(message);
        } catch (...) {
            // Never let the unmasked text through when the mask fails.
            redacted = "[LOG] line dropped: redactor failed";
        }
        insideRedactor = false;
        // message now views the local string, which lives until the logger call below has
        // finished.
        message = redacted;
    }
    // The source_loc overload takes the text as is; the game's lines may hold braces.
    state.logger.log(spdlog::source_loc{}, ToSpd(level),
                     spdlog::string_view_t(message.data(), message.size()));
}

} // namespace

void Debug::LogDebug(std::string_view message) { Write(LogLevel::Debug, message); }
void Debug::Log(std::string_view message) { Write(LogLevel::Info, message); }
void Debug::LogWarning(std::string_view message) { Write(LogLevel::Warning, message); }
void Debug::LogError(std::string_view message) { Write(LogLevel::Error, message); }

void Debug::CaptureLines(bool on) { State().memory->capturing.store(on); }

const std::vector<LogLine>& Debug::CapturedLines() { return State().memory->lines; }

std::vector<LogLine> Debug::CapturedLinesSnapshot() {
    MemorySink& sink = *State().memory;
    std::lock_guard lock(sink.mutex);
    return sink.lines;
}

void Debug::KeepRecentLines(std::size_t count) {
    RecentSink& sink = *State().recent;
    std::lock_guard lock(sink.mutex);
    sink.capacity.store(count);
    while (sink.lines.size() > count) {
        sink.lines.pop_front();
    }
}

std::vector<LogLine> Debug::RecentLines() {
    RecentSink& sink = *State().recent;
    std::lock_guard lock(sink.mutex);
    return {sink.lines.begin(), sink.lines.end()};
}

std::uint64_t Debug::RecentLineSerial() {
    RecentSink& sink = *State().recent;
    std::lock_guard lock(sink.mutex);
    return sink.serial;
}

void Debug::ClearCapturedLines() {
    MemorySink& sink = *State().memory;
    std::lock_guard lock(sink.mutex);
    sink.lines.clear();
}

bool Debug::HasLine(std::string_view fragment) {
    MemorySink& sink = *State().memory;
    std::lock_guard lock(sink.mutex);
    for (const LogLine& line : sink.lines) {
        if (line.text.find(fragment) != std::string::npos) {
            return true;
        }
    }
    return false;
}

void Debug::SetConsoleOutput(bool on) {
    // Write asks for this level through should_log, so with the console off and both buffers idle
    // it skips the masking too.
    State().console->set_level(on ? spdlog::level::trace : spdlog::level::off);
}

void Debug::SetLevel(LogLevel level) {
    LogState& state = State();
    state.level.store(level);
    state.logger.set_level(ToSpd(level));
}

LogLevel Debug::Level() { return State().level.load(); }

void Debug::SetRedactor(std::function<std::string(std::string_view)> redactor) {
    LogState& state = State();
    std::shared_ptr<const Redactor> next;
    // An empty function leaves next null, which Write takes as no masking.
    if (redactor) {
        next = std::make_shared<const Redactor>(std::move(redactor));
    }
    std::lock_guard lock(state.redactorMutex);
    state.redactor = std::move(next);
}

} // namespace engine
