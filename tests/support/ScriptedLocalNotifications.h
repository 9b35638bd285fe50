#pragma once
// Local-notification fake: records initialisation, what is pending after each schedule and
// cancel, and delivers taps the test asks for.
//
//     testing_support::ScopedLocalNotifications notes;
//     ... the game loses focus ...
//     EXPECT_EQ(notes->DelayOf(1), 1700);
//     notes->Tap(4);
#include <optional>
#include <string>
#include <vector>

#include "platform/LocalNotifications.h"

namespace testing_support {

class ScriptedLocalNotifications final : public platform::LocalNotifications {
public:
    struct Scheduled {
        int delaySeconds = 0;
        std::string title;
        std::string text;
        int id = 0;
    };

    // Record.
    int initializeCount = 0;
    int cancelCount = 0;
    std::vector<Scheduled> pending;     // cleared by CancelAll
    std::vector<Scheduled> scheduled;   // every schedule of the test, in order

    // The pending notification of that id, or none.
    const Scheduled* Find(int id) const;
    // Its delay; none when no notification of that id is pending.
    std::optional<int> DelayOf(int id) const;
    // The pending ids, in schedule order.
    std::vector<int> PendingIds() const;

    // Delivers a tap on a notification of `id` as if it had been shown: the pending one's
    // title and text when there is one, else the given ones.
    void Tap(int id, std::string title = {}, std::string text = {});

    void Initialize(int firstId) override;
    void Schedule(int delaySeconds, std::string_view title, std::string_view text, int id) override;
    void CancelAll() override;
};

using ScopedLocalNotifications =
    platform::ScopedPlatformService<platform::LocalNotifications, ScriptedLocalNotifications>;

} // namespace testing_support
