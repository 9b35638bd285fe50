#pragma once
// The device's local-notification scheduler: notifications the app schedules to appear
// after a delay, and the tap that brings the player back.
//
// The desktop behaviour shows them through the freedesktop notification service (libnotify).
// That service shows a notification at once and knows no delays, so the desktop keeps the
// schedule in memory and shows each one when its delay has passed, while the game runs:
// nothing appears once the game has quit. A delay of 0 or less is not scheduled. Without a
// notification service (no session bus, no server) it logs one line and does nothing.
#include <memory>
#include <string>
#include <string_view>

#include "engine/Event.h"
#include "platform/PlatformService.h"

namespace platform {

class LocalNotifications : public PlatformService<LocalNotifications> {
public:
    struct Notification {
        std::string title;
        std::string text;
        int id = 0;
        std::string userData;   // the game schedules none
    };

    virtual ~LocalNotifications() = default;

    // Raised on the main thread when the player opens a delivered notification.
    engine::Event<const Notification&> NotificationTapped;

    // The app handles received notifications itself; ids are the numbers passed to Schedule
    // (no counter from `firstId` is applied to them). Schedule and CancelAll work afterwards.
    virtual void Initialize(int firstId) = 0;
    // One one-shot notification after `delaySeconds`, badge 1, no buttons and no user data.
    virtual void Schedule(int delaySeconds, std::string_view title, std::string_view text, int id) = 0;
    // Removes every notification the app scheduled, and closes those on screen.
    virtual void CancelAll() = 0;

    static std::unique_ptr<LocalNotifications> CreateDesktop();
};

} // namespace platform
