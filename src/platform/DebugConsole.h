#pragma once
// The in-game debug console: an overlay over every scene with the run's recent log lines and a
// button that hands the shown log to whoever listens (the game posts it to the team's webhook).
//
// The console is in every build but starts only when asked: a developer build starts it at
// boot, a release build only through the staff path. Once started it keeps the recent lines
// and F1 shows or hides it; the overlay survives scene changes.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Event.h"
#include "platform/PlatformService.h"

namespace platform {

class DebugConsole : public PlatformService<DebugConsole> {
public:
    virtual ~DebugConsole() = default;

    // Raised when the console's send-log button is pressed.
    engine::Event<> SendLogPressed;

    // Starts the console (a second call changes nothing); it starts hidden.
    virtual void Start() = 0;
    virtual bool IsStarted() const = 0;
    // Shows or hides the overlay; nothing before Start.
    virtual void Toggle() = 0;
    virtual bool IsShown() const = 0;
    // The text of the overlay's log label: the recent lines, oldest first, one a line.
    virtual std::string LogText() = 0;

    static std::unique_ptr<DebugConsole> CreateDesktop();
};

// The desktop behaviour: the overlay drawn by the engine, the lines from the engine's log.
class DesktopDebugConsole final : public DebugConsole {
public:
    DesktopDebugConsole() = default;
    ~DesktopDebugConsole() override; // takes its overlay with it
    static constexpr std::string_view kOverlayName = "DebugConsole";
    static constexpr std::string_view kSendLogButtonName = "SendLogButton";
    static constexpr std::size_t kKeptLines = 200; // lines kept from the log
    static constexpr std::size_t kShownLines = 40; // of them, the last ones the label shows
    static constexpr int kOverlaySortingOrder = 32000;

    void Start() override;
    bool IsStarted() const override { return started_; }
    void Toggle() override;
    bool IsShown() const override;
    std::string LogText() override;

private:
    void BuildOverlay();
    bool started_ = false;
    struct View;
    std::shared_ptr<View> view_;
};

} // namespace platform
