/*
 * Holds scheduled reminders in a queue and hands each to libnotify once its time has come.
 * Initialize has to find a notification server first, since Schedule drops everything until then.
 * A hook run on every engine update moves due entries from the queue to the screen and then pumps
 * the GLib main context, through which a tap comes back as NotificationTapped. Handles of shown
 * notifications are held until CancelAll or destruction.
 */
#include "platform/LocalNotifications.h"

#include <libnotify/notify.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Time.h"

namespace platform {
namespace {

constexpr const char* kAppName = "Dorvane";

// The freedesktop notification service, which shows at once: the schedule is kept here and
// each notification is shown when its delay has passed, while the game runs.
class DesktopLocalNotifications final : public LocalNotifications {
public:
    // The hook goes first because its callback captures `this`. Notifications on screen stay
    // there: only the references are dropped, and later taps find no owner.
    ~DesktopLocalNotifications() override {
        hook_.Remove();
        for (Shown& one : shown_) Release(one, false);
    }

    void Initialize(int /*firstId*/) override {
        // Comes before the probed_ check, so that a repeated call can still install the hook if no
        // engine existed the first time. The server itself is asked once, and a failed answer
        // stands for the life of this object.
        HookFrames();
        if (probed_) return;
        probed_ = true;
        if (!notify_is_initted()) notify_init(kAppName);
        char* name = nullptr;
        if (!notify_get_server_info(&name, nullptr, nullptr, nullptr)) {
            engine::Debug::Log("[PL PUSH] no desktop notification service: reminders are not shown");
            return;
        }
        g_free(name);
        available_ = true;
    }

    void Schedule(int delaySeconds, std::string_view title, std::string_view text, int id) override {
        if (!available_ || delaySeconds <= 0) return;
        HookFrames();
        // An absolute time is stored, so frames need only compare: a delay of 30 at clock 100.0 is
        // due at 130.0.
        pending_.push_back(Pending{engine::Time::realtimeSinceStartup() + static_cast<double>(delaySeconds),
                                   std::string(title), std::string(text), id});
    }

    void CancelAll() override {
        pending_.clear();
        for (Shown& one : shown_) Release(one, true);
        shown_.clear();
    }

private:
    struct Pending {
        double due = 0.0;   // on the engine's real-time clock
        std::string title;
        std::string text;
        int id = 0;
    };
    // What the service shows; the tap handler finds its notification through `tap`.
    struct Tap {
        DesktopLocalNotifications* owner = nullptr;
        Notification notification;
    };
    struct Shown {
        NotifyNotification* handle = nullptr;
        // Must not be read after the handle's last reference is gone.
        Tap* tap = nullptr;   // owned by the action; freed with the handle
    };

    bool probed_ = false;
    bool available_ = false;
    engine::PhaseHook hook_;
    std::vector<Pending> pending_;
    std::vector<Shown> shown_;

    // Does nothing while the hook is active or no engine exists. Initialize and Schedule both call
    // it, so either can start the frames once there is an engine.
    void HookFrames() {
        if (hook_.IsActive() || !engine::Engine::HasCurrent()) return;
        hook_ = engine::Engine::Current().AddPhaseHook(engine::FramePhase::EveryUpdate, [this] { Frame(); });
    }

    // FALSE makes the iteration non-blocking, so a frame does not wait for the service.
    void Frame() {
        if (!pending_.empty()) ShowDue();
        // The service's answers (taps, closes) arrive through the GLib main context.
        g_main_context_iteration(nullptr, FALSE);
    }

    void ShowDue() {
        const double now = engine::Time::realtimeSinceStartup();
        std::vector<Pending> due;
        // Entries still waiting move to the front and due ones to the back, both in scheduling
        // order. With now at 50 and due times 40, 60 and 50, the 60 stays and 40 then 50 are
        // shown. They leave the queue before being shown, so a failed one is not tried again.
        auto late = std::stable_partition(pending_.begin(), pending_.end(),
                                          [now](const Pending& one) { return one.due > now; });
        due.assign(std::make_move_iterator(late), std::make_move_iterator(pending_.end()));
        pending_.erase(late, pending_.end());
        for (Pending& one : due) Show(one);
    }

    void Show(const Pending& one) {
        // Servers that read markup in the body must show the text as written.
        gchar* body = g_markup_escape_text(one.text.c_str(), -1);
        NotifyNotification* handle = notify_notification_new(one.title.c_str(), body, nullptr);
        g_free(body);
        // The action takes ownership through the deleter passed below, which is why the failure
        // path only unreferences the handle and does not delete the tap.
        Tap* tap = new Tap{this, Notification{one.title, one.text, one.id, {}}};
        notify_notification_set_app_name(handle, kAppName);
        notify_notification_add_action(handle, "default", "Open", &DesktopLocalNotifications::OnAction, tap,
                                       [](gpointer data) { delete static_cast<Tap*>(data); });
        GError* error = nullptr;
        if (!notify_notification_show(handle, &error)) {
            engine::Debug::LogWarning(std::string("[PL PUSH] the notification was not shown: ") +
                                      (error ? error->message : "no reason given"));
            if (error) g_error_free(error);
            g_object_unref(handle);
            return;
        }
        shown_.push_back(Shown{handle, tap});
    }

    static void OnAction(NotifyNotification* /*handle*/, char* action, gpointer data) {
        const Tap* tap = static_cast<const Tap*>(data);
        if (!tap || !tap->owner || std::string_view(action) != "default") return;
        // Copied because a handler may call CancelAll, which can free the tap while the event is
        // still running.
        const Notification tapped = tap->notification;
        tap->owner->NotificationTapped.Invoke(tapped);
    }

    // The owner is cleared while the tap still exists, since the unref may free it; an action
    // arriving afterwards is then ignored. A null handle marks an entry already released, so a
    // second call does nothing.
    static void Release(Shown& one, bool close) {
        if (!one.handle) return;
        one.tap->owner = nullptr;
        if (close) notify_notification_close(one.handle, nullptr);
        g_object_unref(one.handle);
        one.handle = nullptr;
    }
};

} // namespace

std::unique_ptr<LocalNotifications> LocalNotifications::CreateDesktop() {
    return std::make_unique<DesktopLocalNotifications>();
}

} // namespace platform
