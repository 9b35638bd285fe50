/*
 * Keeps a pending list that cancelling empties and a history that only grows, so tests can check
 * both the current state and everything scheduled. Scheduling an id twice keeps both entries, and
 * lookups return the earlier one.
 */
#include "support/ScriptedLocalNotifications.h"

#include <utility>

namespace testing_support {

// The pointer refers into `pending`, so use it before the next Schedule or CancelAll.
const ScriptedLocalNotifications::Scheduled* ScriptedLocalNotifications::Find(int id) const {
    for (const Scheduled& one : pending)
        if (one.id == id) return &one;
    return nullptr;
}

std::optional<int> ScriptedLocalNotifications::DelayOf(int id) const {
    if (const Scheduled* one = Find(id)) return one->delaySeconds;
    return std::nullopt;
}

std::vector<int> ScriptedLocalNotifications::PendingIds() const {
    std::vector<int> ids;
    for (const Scheduled& one : pending) ids.push_back(one.id);
    return ids;
}

void ScriptedLocalNotifications::Tap(int id, std::string title, std::string text) {
    Notification tapped{std::move(title), std::move(text), id, {}};
    // The pending text replaces the caller's, and the entry stays pending after the tap.
    if (const Scheduled* one = Find(id)) {
        tapped.title = one->title;
        tapped.text = one->text;
    }
    NotificationTapped.Invoke(tapped);
}

void ScriptedLocalNotifications::Initialize(int) { ++initializeCount; }

void ScriptedLocalNotifications::Schedule(int delaySeconds, std::string_view title, std::string_view text, int id) {
    Scheduled one{delaySeconds, std::string(title), std::string(text), id};
    pending.push_back(one);
    scheduled.push_back(std::move(one));
}

void ScriptedLocalNotifications::CancelAll() {
    ++cancelCount;
    pending.clear();
}

} // namespace testing_support
