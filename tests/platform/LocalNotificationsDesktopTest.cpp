// The desktop's local notifications through the freedesktop notification service. Never the
// developer's own desktop: one test runs with no session bus at all, the other in a child
// process under `dbus-run-session` with a fake notification service of its own on that bus.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "analytics/notifications/LocalPushManager.h"
#include "core/GameGlobalData.h"
#include "core/Singleton.h"
#include "engine/Debug.h"
#include "platform/LocalNotifications.h"
#include "support/ChildProcess.h"
#include "support/EngineHarness.h"
#include "support/TempFolder.h"

namespace {

using platform::LocalNotifications;

// The test program starts itself again as a child, and this variable tells the two runs apart:
// each test looks at it and skips itself in the run it is not meant for.
constexpr const char* kChildVariable = "DORVANE_NOTIFY_CHILD";
constexpr const char* kNoServiceLine = "no desktop notification service";

// Puts an environment variable aside for the scope (unset or set to `value`).
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        // The old value is copied before the variable is changed, because the pointer from getenv
        // may not survive setenv. An empty optional records that the variable was not set at all,
        // which is different from being set to empty text.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        // A variable that did not exist before is removed again and not left behind empty.
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

// The desktop behaviour in place of the harness's quiet fake, for the scope.
class ScopedDesktop {
public:
    // Exchange hands back the instance it replaces, and that one is owned here until the scope
    // ends. Declare this after the harness, so the harness's fake is back in place before the
    // harness itself goes.
    ScopedDesktop() : previous_(LocalNotifications::Exchange(LocalNotifications::CreateDesktop())) {}
    ~ScopedDesktop() { LocalNotifications::Exchange(std::move(previous_)); }

private:
    std::unique_ptr<LocalNotifications> previous_;
};

// Counts lines and not occurrences: a line holding the fragment twice still adds one.
int CountLines(std::string_view fragment) {
    int count = 0;
    for (const engine::LogLine& line : engine::Debug::CapturedLinesSnapshot())
        if (line.text.find(fragment) != std::string::npos) ++count;
    return count;
}

TEST(DesktopLocalNotifications, WithoutASessionBusAFocusLossAndAQuitLogOnceAndGoOn) {
    if (std::getenv(kChildVariable)) GTEST_SKIP() << "the child runs only the fake-service test";
    testing_support::TempFolder runtime;
    // All three variables matter. GIO takes the bus address from the first, may start a bus
    // through the display named by the second, and otherwise looks for a socket in the runtime
    // folder. Leaving one in place could reach the real desktop of whoever runs the test.
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    ScopedEnv display("DISPLAY", std::nullopt);
    ScopedEnv runtimeDir("XDG_RUNTIME_DIR", runtime.path().string());   // no "bus" socket there
    // The push manager created below and the game's global data live beyond a single test, so both
    // are cleared before and after it.
    ResetSingletonsForTest();
    GameGlobalData::ResetForTest();
    {
        testing_support::EngineHarness h;
        ScopedDesktop desktop;
        LocalPushManager::Create();
        h.StepFrame();
        GameGlobalData::CURRENT_SCENE = GameGlobalData::LOBBY_SCENE;
        // Focus is lost, comes back, and then the game quits. The missing service must be logged
        // once over all of this, not once for each attempt to reach it.
        h.engine().NotifyFocus(false);
        h.RunSeconds(1.0);
        h.engine().NotifyFocus(true);
        h.engine().Quit();
        // Read while the harness still lives, since it is what captures the log.
        EXPECT_EQ(CountLines(kNoServiceLine), 1);
        EXPECT_EQ(CountLines("the notification was not shown"), 0);
    }
    ResetSingletonsForTest();
    GameGlobalData::ResetForTest();
}

// ---- the fake notification service ----

constexpr const char* kServiceXml = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>)";

// Owns org.freedesktop.Notifications on the session bus from a thread of its own (the game's
// calls to it are synchronous, so it must not wait for the game's frames) and records what it
// is asked.
class FakeNotificationService {
public:
    // What one Notify call asked for, copied out of the message. The server id is the one the
    // service gave out, not the id the game scheduled with.
    struct Shown {
        std::uint32_t serverId = 0;
        std::string appName;
        std::string summary;
        std::string body;
        std::vector<std::string> actions;
    };

    // Starts the service thread and waits until it reports whether it owns the name. The result is
    // false if the name was refused and also if ten seconds pass without a report, since owned_
    // starts as false. The condition is tested before waiting, so a thread that reports early is
    // not missed.
    bool Start() {
        thread_ = std::thread([this] { Run(); });
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(10), [this] { return started_; });
        return owned_;
    }

    ~FakeNotificationService() {
        // Without a call to Start there is no thread, and joining would throw.
        if (!thread_.joinable()) return;
        {
            std::lock_guard lock(mutex_);
            // While Run has not yet published its loop, loop_ is null and there is nothing to
            // quit; stopping_ then makes Run skip the loop.
            if (loop_) g_main_loop_quit(loop_);
            stopping_ = true;
        }
        // Run uses the members of this object, so they must not be destroyed before it has
        // returned.
        thread_.join();
    }

    // Returns a copy made under the lock, because the service thread may add to the list while the
    // test is reading.
    std::vector<Shown> shown() {
        std::lock_guard lock(mutex_);
        return shown_;
    }
    std::vector<std::uint32_t> closed() {
        std::lock_guard lock(mutex_);
        return closed_;
    }

    // Plays the user clicking a notification. It runs on the test's thread and needs a Start that
    // returned true: the connection is set before Run reports, and is null if connecting failed.
    // The flush sends the signal out before the test goes on.
    void InvokeAction(std::uint32_t serverId, const char* action) {
        g_dbus_connection_emit_signal(connection_, nullptr, "/org/freedesktop/Notifications",
                                      "org.freedesktop.Notifications", "ActionInvoked",
                                      g_variant_new("(us)", serverId, action), nullptr);
        g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
    }

private:
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool started_ = false;
    bool owned_ = false;
    bool stopping_ = false;
    GMainLoop* loop_ = nullptr;
    GDBusConnection* connection_ = nullptr;
    // Raised before use, so the first notification gets 101. That is far from the small ids the
    // game passes, and mixing up the two kinds would show in the checks.
    std::uint32_t nextId_ = 100;
    std::vector<Shown> shown_;
    std::vector<std::uint32_t> closed_;

    void Run() {
        GMainContext* context = g_main_context_new();
        // GIO delivers method calls to the context that is the thread's default when the object is
        // registered. Without a context of its own here, the calls would wait for the main thread,
        // which is itself blocked waiting for the reply.
        g_main_context_push_thread_default(context);
        GError* error = nullptr;
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kServiceXml, &error);
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (address)
            connection_ = g_dbus_connection_new_for_address_sync(
                address,
                static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                  G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, &error);
        g_free(address);
        static const GDBusInterfaceVTable vtable{&FakeNotificationService::OnCall, nullptr, nullptr, {}};
        bool owned = false;
        // The object is registered before the name is requested, so nobody can find the name on
        // the bus while there is still nothing to answer its calls.
        if (connection_ && node &&
            g_dbus_connection_register_object(connection_, "/org/freedesktop/Notifications", node->interfaces[0],
                                              &vtable, this, nullptr, &error) != 0) {
            GVariant* reply = g_dbus_connection_call_sync(
                connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                g_variant_new("(su)", "org.freedesktop.Notifications", 4u /* do not queue */), G_VARIANT_TYPE("(u)"),
                G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
            if (reply) {
                guint32 result = 0;
                g_variant_get(reply, "(u)", &result);
                owned = result == 1;   // primary owner
                g_variant_unref(reply);
            }
        }
        if (error) {
            std::printf("fake notification service: %s\n", error->message);
            g_error_free(error);
        }
        GMainLoop* loop = g_main_loop_new(context, FALSE);
        bool stop = false;
        {
            // The loop, the result and the started flag change together under the lock, so Start
            // cannot wake up to a half-written state.
            std::lock_guard lock(mutex_);
            loop_ = loop;
            owned_ = owned;
            started_ = true;
            stop = stopping_ || !owned;
        }
        changed_.notify_all();
        // Without the name there is nothing to serve, so the thread goes straight on to releasing
        // what it holds.
        if (!stop) g_main_loop_run(loop);
        {
            std::lock_guard lock(mutex_);
            // Cleared under the lock before the loop is released, so the destructor cannot ask a
            // freed loop to quit.
            loop_ = nullptr;
        }
        g_main_loop_unref(loop);
        if (connection_) {
            g_dbus_connection_close_sync(connection_, nullptr, nullptr);
            g_object_unref(connection_);
        }
        if (node) g_dbus_node_info_unref(node);
        // The context must be popped on the thread that pushed it, after the connection using it
        // has been closed and before the last reference is dropped.
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }

    // Runs on the service thread and answers each method declared in the XML. Every branch has to
    // reply, since the caller waits for it and would otherwise block until its timeout. The lists
    // shared with the test are touched only under the lock.
    static void OnCall(GDBusConnection* connection, const gchar*, const gchar*, const gchar*, const gchar* method,
                       GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
        auto* self = static_cast<FakeNotificationService*>(data);
        const std::string name = method;
        if (name == "GetCapabilities") {
            const gchar* caps[] = {"actions", "body", nullptr};
            g_dbus_method_invocation_return_value(invocation,
                                                  g_variant_new("(@as)", g_variant_new_strv(caps, -1)));
        } else if (name == "GetServerInformation") {
            g_dbus_method_invocation_return_value(invocation,
                                                  g_variant_new("(ssss)", "fake", "tests", "1.0", "1.2"));
        } else if (name == "Notify") {
            const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
            guint32 replaces = 0;
            GVariantIter* actions = nullptr;
            GVariant* hints = nullptr;
            gint32 timeout = 0;
            // The & forms give pointers into the message, which are valid only as long as it is;
            // that is why the texts are copied into strings. The action iterator and the hints are
            // owned here and released below.
            g_variant_get(parameters, "(&su&s&s&sas@a{sv}i)", &app, &replaces, &icon, &summary, &body, &actions,
                          &hints, &timeout);
            Shown one;
            one.appName = app;
            one.summary = summary;
            one.body = body;
            const gchar* action = nullptr;
            while (g_variant_iter_next(actions, "&s", &action)) one.actions.emplace_back(action);
            g_variant_iter_free(actions);
            g_variant_unref(hints);
            {
                // Recorded before the reply goes out, so once the game's call has returned, the
                // test is sure to find the entry.
                std::lock_guard lock(self->mutex_);
                one.serverId = ++self->nextId_;
                self->shown_.push_back(one);
            }
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", one.serverId));
        } else if (name == "CloseNotification") {
            guint32 id = 0;
            g_variant_get(parameters, "(u)", &id);
            {
                std::lock_guard lock(self->mutex_);
                self->closed_.push_back(id);
            }
            g_dbus_method_invocation_return_value(invocation, nullptr);
            // The closing signal follows the reply, as from a real service; reason 3 means the
            // notification was closed by a call to CloseNotification.
            g_dbus_connection_emit_signal(connection, nullptr, "/org/freedesktop/Notifications",
                                          "org.freedesktop.Notifications", "NotificationClosed",
                                          g_variant_new("(uu)", id, 3u), nullptr);
        } else {
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod", method);
        }
    }
};

// Steps frames until `done` or five seconds of real time (the service answers from its thread).
bool FramesUntil(testing_support::EngineHarness& h, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The condition is looked at before the clock, so something that came true during the last
    // frame still counts as success.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        h.StepFrame();
        std::this_thread::yield();
    }
    return true;
}

TEST(DesktopLocalNotificationsChild, ADueNotificationIsShownOnceClosedByCancelAllAndItsDefaultActionIsATap) {
    if (!std::getenv(kChildVariable)) GTEST_SKIP() << "run by DesktopLocalNotifications.UnderItsOwnSessionBus";
    // Declared first and so destroyed last: the service is still there to answer while the desktop
    // notifications and the harness shut down.
    FakeNotificationService service;
    ASSERT_TRUE(service.Start()) << "the fake service could not own org.freedesktop.Notifications";
    testing_support::EngineHarness h;
    ScopedDesktop desktop;
    LocalNotifications& notes = LocalNotifications::Current();
    std::vector<LocalNotifications::Notification> taps;
    notes.NotificationTapped.Add([&taps](const LocalNotifications::Notification& n) { taps.push_back(n); });
    notes.Initialize(0);
    EXPECT_EQ(CountLines(kNoServiceLine), 0);

    // Zero and negative delays are dropped. Had either been kept, the checks below would find a
    // notification too early or more than one.
    notes.Schedule(0, "Dorvane", "never", 9);    // no delay: not scheduled
    notes.Schedule(-5, "Dorvane", "never", 9);
    notes.Schedule(5, "Dorvane", "Vozur misses you! <3 & more", 4);
    // 4.9 seconds is just short of the delay of 5, and 0.2 more makes 5.1. The further 2.0 would
    // reveal a notification shown again.
    h.RunSeconds(4.9);
    EXPECT_TRUE(service.shown().empty()) << "nothing before its delay";
    h.RunSeconds(0.2);
    ASSERT_EQ(service.shown().size(), 1u);
    h.RunSeconds(2.0);
    const std::vector<FakeNotificationService::Shown> shown = service.shown();
    ASSERT_EQ(shown.size(), 1u) << "shown once";
    EXPECT_EQ(shown[0].appName, "Dorvane");
    EXPECT_EQ(shown[0].summary, "Dorvane");
    // The body may be read as markup by the service, so & and < are escaped on the way out while >
    // stays as it is. The tap below must hand back the original text, not this form.
    EXPECT_EQ(shown[0].body, "Vozur misses you! &lt;3 &amp; more") << "the text as written, not as markup";
    // Actions come as pairs of key and label, so one action takes two entries and the first is its
    // key.
    ASSERT_GE(shown[0].actions.size(), 2u);
    EXPECT_EQ(shown[0].actions[0], "default");

    service.InvokeAction(shown[0].serverId, "default");
    // The signal travels over the bus and is handled during a later frame, so the test steps
    // frames until it arrives.
    ASSERT_TRUE(FramesUntil(h, [&] { return !taps.empty(); })) << "the default action arrives as a tap";
    ASSERT_EQ(taps.size(), 1u);
    // The tap carries the id given to Schedule, 4, and not the service's 101, so the server id was
    // mapped back.
    EXPECT_EQ(taps[0].id, 4);
    EXPECT_EQ(taps[0].title, "Dorvane");
    EXPECT_EQ(taps[0].text, "Vozur misses you! <3 & more");

    notes.Schedule(3, "Dorvane", "pending", 2);
    notes.CancelAll();
    // Needs no waiting, because the service records the close before it replies. Only the shown
    // notification is listed: the one still waiting for its delay has no server id and is simply
    // forgotten.
    EXPECT_EQ(service.closed(), std::vector<std::uint32_t>{shown[0].serverId});
    // Four seconds go past the cancelled delay of 3, so a schedule that survived would have shown
    // by now.
    h.RunSeconds(4.0);
    EXPECT_EQ(service.shown().size(), 1u) << "a cancelled schedule never shows";
}

TEST(DesktopLocalNotifications, UnderItsOwnSessionBus) {
    if (std::getenv(kChildVariable)) GTEST_SKIP();
    // The shell gives 0 only when the tool is found; otherwise the test is skipped, since using
    // the developer's own bus is no alternative.
    if (std::system("command -v dbus-run-session >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "dbus-run-session is not installed (Debian package dbus): the fake notification "
                        "service cannot get a session bus of its own";
    // Runs this same program under dbus-run-session, limited to the child test and with the
    // variable set, so that test finds a bus where nobody owns the notification name yet.
    testing_support::ChildProcess child = testing_support::SpawnTestChild(
        "DesktopLocalNotificationsChild.*", {{kChildVariable, "1"}}, {"dbus-run-session", "--"});
    ASSERT_NE(child.pid, -1);
    // The output is read to its end before waiting for the child. The other way round, a child
    // that filled the pipe would block on writing while the parent waited for it to exit.
    std::string output;
    char buffer[512];
    while (child.out && std::fgets(buffer, sizeof buffer, child.out)) output += buffer;
    if (child.out) std::fclose(child.out);
    int status = 0;
    waitpid(child.pid, &status, 0);
    // The exit code has a meaning only if the child ended by itself; after a crash this stops the
    // test and prints the output.
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    // An exit code of 0 is not enough, because a run in which the test was skipped or not matched
    // by the filter also ends with 0. The summary line proves that one test really passed.
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

} // namespace
