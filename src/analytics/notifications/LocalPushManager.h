#pragma once
// The device's local notifications, and what the game does when it loses or regains focus.
// Each loss of focus (and the quit) replaces the pending set with one computed from the
// lives, the server options, the first-run four hours, the quests, the league end and the
// free draw; each regain removes them all, so nothing is pending while the game is in front.
// Inside a level a loss of focus also opens the pause menu; back after a long absence, the
// coin-sale offer is asked for again. One instance lives for the whole run, across scenes.
#include <string>
#include <string_view>

#include "core/Singleton.h"
#include "platform/LocalNotifications.h"

class LocalPushManager : public Singleton<LocalPushManager> {
public:
    // The kinds; the number is the id handed to the scheduler.
    enum class LocalPushType : int {
        FullLife = 1,
        AppExitAfter24H = 2,
        AppExitAfter48H = 3,
        AppExitAfter96H = 4,   // fires after three days
        OneLife = 5,
        FirstLaunchAfter4H = 7,
        MissGetQuestReward = 8,
        EndLeagueBefore2Hours = 10,
        EndLeague = 11,
        FreeGachaForget = 13,
        FreeGachaRechargeComplete = 14,
    };

    // Away this long (seconds), the coin-sale offer is requested again on return.
    static constexpr float kSaleRecheckSeconds = 21600.f;
    static constexpr std::string_view kOpenedEvent = "PUSH_NOTI_LOCAL_OPENED_M";

    bool isInitialized = false;  // the scheduler was initialised; nothing is scheduled or cancelled before
    float pausedTime = 0.f;      // the real-time clock at the last loss of focus; 0 before the first
    float resumedTime = 0.f;     // the same clock at the last regain

    // Made once at start-up and kept across scene changes.
    static LocalPushManager* Create();

    // Subscribes to taps and initialises the scheduler (also done at the first frame); the
    // permission prompt calls it when the player accepts.
    void Initialize();
    void AllCancelNoti();
    // Schedules the whole set for the current state.
    void SetLocalNoti();
    // One notification of `kind` after `seconds`, with the kind's title and text. Always one-shot.
    void ShowLocalNotification(int kind, int seconds, bool repeat = false);
    // Developer check of the texts: kinds 5, 1, 7, 2, 3 and 4, ten seconds apart.
    void TestPush();

    void OnNotificationClicked(const platform::LocalNotifications::Notification& notification);
    // "PUSH_NOTI_LOCAL_OPENED_M" for a tapped notification; nothing before the user record exists.
    static void SendLocalPushAppEvent(int id, std::string_view text);
    // The analytics name of a kind ("Unknown" for other ids).
    static std::string_view PushIdName(int id);

    void OnApplicationFocus(bool hasFocus) override;
    void MarkApplicationQuitting() override;
    // Told of the quit before the managers it reads (lives, network, device data).
    int QuitOrder() const override;

    // Inside a level, with no popup on screen and the session allowing it: the pause menu,
    // opened at once with the level stood still.
    static void OpenOptionsForFocusLoss();

protected:
    void Awake() override;
    void Start() override;

private:
    void InitAOS();
    void ScheduleLives();
    void ScheduleFirstFourHours();
    void ScheduleServerKinds();
};
