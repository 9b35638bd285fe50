/*
 * Turns game state into timed device notifications and reports the ones the player taps. Losing
 * focus and quitting both clear the pending set and run SetLocalNoti, which works through the
 * lives, absence, first-hours and server groups. Each group checks its options and managers, then
 * hands a kind and a delay to ShowLocalNotification. There the kind picks the text and also
 * becomes the scheduler's id, which a tap brings back for the analytics event. Initialize has to
 * run first, since scheduling and cancelling do not reach the scheduler before it. Marks in the
 * device data limit how often some kinds are scheduled.
 */
#include "analytics/notifications/LocalPushManager.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "analytics/events/AppEventParameters.h"
#include "analytics/events/InitialLaunchFunnelManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/PackedDateTime.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "economy/LifeManager.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/StringFormat.h"
#include "engine/Time.h"
#include "platform/EventParameters.h"
#include "server/NetworkManager.h"
#include "session/InGameOptionPopup.h"
#include "session/IngameStateManager.h"
#include "social/FacebookManager.h"

namespace {
using G = GameGlobalData;
using Kind = LocalPushManager::LocalPushType;

constexpr std::string_view kTitle = "Dorvane";
constexpr const char* kHeart = "\u2764";
constexpr const char* kFiveHearts = "\u2764\u2764\u2764\u2764\u2764";
constexpr std::int64_t kFourHoursMicros = 4LL * 3600 * 1'000'000;

// What a manager of the scene would be, without making one where none is.
template <class T>
T* Existing() {
    // The engine test comes first, so a call made while no engine is running yields null instead
    // of starting a search.
    return engine::Engine::HasCurrent() ? engine::FindObjectOfType<T>() : nullptr;
}

bool InLobbyOrPlay() { return G::CURRENT_SCENE == G::LOBBY_SCENE || G::CURRENT_SCENE == G::INGAME_SCENE; }

struct KindText {
    std::string_view key;
    std::string_view english;
    int hearts;   // 0: unformatted; 1: one heart argument; 2: two; 5: the five-heart argument
};

// The enum's underlying type is int, so an arbitrary id may be cast to it. Ids without a case,
// such as 6, 9 or 12, leave the switch and give no text.
std::optional<KindText> TextOf(int kind) {
    switch (static_cast<Kind>(kind)) {
    case Kind::FullLife:
        return KindText{"Push_Description_Local_Life_Full",
                        "You've got a full life! It's time to start the Pellora!\uFE0F", 5};
    case Kind::AppExitAfter24H:
        return KindText{"Push_Description_Local_End_24Hour",
                        "Vozur and Bunny are waiting for you! Hurry back and play with them!\uFE0F", 2};
    case Kind::AppExitAfter48H:
        return KindText{"Push_Description_Local_End_48Hour",
                        "Bunny can't remember the last time he saw you! Hurry back and play with him!", 2};
    case Kind::AppExitAfter96H:
        return KindText{"Push_Description_Local_End_72Hour", "Vozur misses you! Hurry back and play with him!", 2};
    case Kind::OneLife:
        return KindText{"Push_Description_Local_Life_One", "You just got one life! Let's hurry back and play!", 2};
    case Kind::FirstLaunchAfter4H:
        return KindText{"Push_Description_Local_End_4Hour", "Need some fun? :D Let's go Pellora!", 2};
    case Kind::MissGetQuestReward:
        return KindText{"Push_Description_Local_Quest_Reward",
                        "You forgot to get your Quest Reward! Come claim it now!", 1};
    case Kind::EndLeagueBefore2Hours:
        return KindText{"Push_Description_League_Inducement", "Contest ends soon! Come collect more medals!", 0};
    case Kind::EndLeague:
        return KindText{"Push_Description_League_Ended", "Contest ended! Check your rankings and rewards!", 0};
    case Kind::FreeGachaForget:
        return KindText{"Push_Description_Free_Gacha_Forget", "Your free draw is waiting!", 0};
    case Kind::FreeGachaRechargeComplete:
        return KindText{"Push_Description_Free_Gacha_Recharge_Complete", "Your free draw is ready!", 0};
    }
    return std::nullopt;
}

// The localised text when the language table has one, else the built-in English.
std::string Localised(std::string_view key, std::string_view english, int hearts) {
    const LocaleManager* locale = LocaleManager::Existing();
    const std::optional<std::string> found = locale ? locale->GetStringLocalPush(key) : std::nullopt;
    // A missing table, a missing key and an empty entry all end here. The English text skips the
    // formatting below, so it must not contain placeholders.
    if (!found || found->empty()) return std::string(english);
    const std::string text = locale->GetStr(key);
    // The count must match the placeholders in the table text: with 2, {0} and {1} each become one
    // heart; with 5, {0} alone becomes a run of five.
    switch (hearts) {
    case 1: return engine::Format(text, kHeart);
    case 2: return engine::Format(text, kHeart, kHeart);
    case 5: return engine::Format(text, kFiveHearts);
    default: return text;
    }
}

bool QuestRewardDue(const NetworkManager& network) {
    const std::vector<QuestInfo_Json>* quests = network.questInfoList();
    if (!quests) return false;
    // The goal is tested for zero before the division, so a quest without a goal counts as not
    // complete.
    const bool anyComplete = std::any_of(quests->begin(), quests->end(), [](const QuestInfo_Json& quest) {
        return quest.q_goal_num != 0 && quest.process_value / quest.q_goal_num > 0;
    });
    const QuestExtraInfo_Json* extra = network.questExtraInfo();
    // One complete quest is enough, and so is an extra-goal progress above 2 when that record
    // exists.
    return anyComplete || (extra && extra->extraGoalProcess > 2);
}
} // namespace

LocalPushManager* LocalPushManager::Create() { return Instance(); }

void LocalPushManager::Awake() { engine::DontDestroyOnLoad(gameObject()); }

void LocalPushManager::Start() { Initialize(); }

// Runs from Start and again when the permission prompt is accepted. A repeated call renews the tap
// subscription and initialises the scheduler once more; the flag simply stays set.
void LocalPushManager::Initialize() {
    InitAOS();
    isInitialized = true;
}

void LocalPushManager::InitAOS() {
    platform::LocalNotifications& scheduler = platform::LocalNotifications::Current();
    // Asked again by the permission prompt: one subscription however often.
    scheduler.NotificationTapped.Remove(this, &LocalPushManager::OnNotificationClicked);
    scheduler.NotificationTapped.Add(this, &LocalPushManager::OnNotificationClicked);
    scheduler.Initialize(0);
}

int LocalPushManager::QuitOrder() const { return -1; }

void LocalPushManager::OnApplicationFocus(bool hasFocus) {
    if (!hasFocus) {
        InitialLaunchFunnelManager::isKeepFocus = false;
        pausedTime = engine::Time::realtimeSinceStartup();
        // Cancelling has to come before scheduling; the other way round, the fresh set would be
        // removed at once.
        AllCancelNoti();
        SetLocalNoti();
        OpenOptionsForFocusLoss();
        return;
    }
    resumedTime = engine::Time::realtimeSinceStartup();
    // Both times come from the real-time clock, in seconds. Paused at 100 and resumed at 21701,
    // the gap is 21601 and the sale is asked for again; a gap of exactly 21600 is not enough. In
    // other scenes the check is skipped.
    if (resumedTime - pausedTime > kSaleRecheckSeconds && InLobbyOrPlay()) {
        G::isShowCoinSaleInfo = false;
        if (NetworkManager* network = NetworkManager::Instance()) network->CheckSaleData();
    }
    AllCancelNoti();
}

void LocalPushManager::MarkApplicationQuitting() {
    Singleton<LocalPushManager>::MarkApplicationQuitting();
    // A focus loss may already have scheduled a set before the quit, so that set is cleared and
    // the delays are computed again from the present moment.
    AllCancelNoti();
    SetLocalNoti();
}

void LocalPushManager::AllCancelNoti() {
    if (!isInitialized) {
        engine::Debug::Log("AllCancelNoti in not initialized");
        return;
    }
    platform::LocalNotifications::Current().CancelAll();
}

void LocalPushManager::SetLocalNoti() {
    // Before the scheduler is up nothing could be scheduled: the once-a-day marks and the
    // four-hour moment stay unwritten for the next time.
    if (!isInitialized) return;
    ScheduleLives();
    // The three absence reminders fall one, two and three days after this call. Returning to the
    // game cancels them, so each new departure starts the count afresh.
    if (G::localpush_exit == 1) {
        ShowLocalNotification(static_cast<int>(Kind::AppExitAfter24H), 86400);
        ShowLocalNotification(static_cast<int>(Kind::AppExitAfter48H), 172800);
        ShowLocalNotification(static_cast<int>(Kind::AppExitAfter96H), 259200);
    }
    ScheduleFirstFourHours();
    ScheduleServerKinds();
}

// Works only in the lobby or a level and with the lives option on. A missing life manager means no
// life notification, not a new manager.
void LocalPushManager::ScheduleLives() {
    const LifeManager* lives = Existing<LifeManager>();
    if (!lives || !InLobbyOrPlay() || G::localpush_life != 1) return;
    // restTime covers the life now refilling and each further one takes 1200 seconds, up to five.
    // With 2 lives and 300 seconds left, the delay is 300 + 2 * 1200 = 2700; with 4 lives it is
    // just restTime.
    if (lives->life <= 4)
        ShowLocalNotification(static_cast<int>(Kind::FullLife), lives->restTime + (4 - lives->life) * 1200);
    // With no lives left, this goes out in addition to the full-life notice: at restTime 300 they
    // fire after 300 and 5100 seconds.
    if (lives->life == 0) ShowLocalNotification(static_cast<int>(Kind::OneLife), lives->restTime);
}

// The target moment is stored once and reused, so later launches count down to the same time
// instead of starting another four hours. Once that time has passed, a lasting mark ends the work
// here at the first check.
void LocalPushManager::ScheduleFirstFourHours() {
    LocalDataManager* local = Existing<LocalDataManager>();
    if (!G::localpush4HourFlag || !local || local->GetFirst4Hours() == 1) return;
    std::optional<std::int64_t> moment;   // UTC microseconds
    if (const std::string stored = local->GetDT4HourAfterInstall(); !stored.empty()) {
        moment = PackedDateTime::ParseUtcMicros(stored);
        if (!moment) engine::Debug::LogWarning("[PL PUSH] unreadable 4HoursPush_DT, taken again from this launch");
    }
    // Reached when nothing is stored or the stored text could not be read. Without a launch time
    // nothing is written, so a later call can still set the moment.
    if (!moment) {
        if (!G::AppLaunchTime) return;
        const std::int64_t launchLocalMicros = G::AppLaunchTime->time_since_epoch().count();
        // The launch time is local wall-clock time, while the comparison below uses UTC. At an
        // offset of 32400 seconds, a launch at 12:00 local is 03:00 UTC, and the moment becomes
        // 07:00 UTC.
        const std::int64_t launchUtcMicros =
            launchLocalMicros - static_cast<std::int64_t>(engine::Time::LocalUtcOffsetSeconds()) * 1'000'000;
        moment = launchUtcMicros + kFourHoursMicros;
        local->SetDT4HourAfterInstall(
            std::to_string(PackedDateTime::Pack(*moment, PackedDateTime::Kind::Local)));
    }
    const std::int64_t now = engine::Time::UtcNowMicros();
    if (now > *moment) {
        local->SetFirst4Hours();
        return;
    }
    // The option controls only the notification; storing the moment and marking it as passed
    // happen above regardless. Microseconds are cut to whole seconds, so 90,500,000 left gives a
    // delay of 90.
    if (G::localpush_exit == 1)
        ShowLocalNotification(static_cast<int>(Kind::FirstLaunchAfter4H),
                              static_cast<int>(std::max<std::int64_t>(0, (*moment - now) / 1'000'000)));
}

void LocalPushManager::ScheduleServerKinds() {
    NetworkManager* network = Existing<NetworkManager>();
    if (!network) return;
    LocalDataManager* local = Existing<LocalDataManager>();

    // Quest rewards share the league option. Device data is required because the daily mark is
    // read and written there; the mark is set only on the path that requests the notification, so
    // an unmet condition does not use up the day.
    if (QuestRewardDue(*network) && G::localpush_league == 1 && local && local->GetOneDayQuestPush() != 1) {
        ShowLocalNotification(static_cast<int>(Kind::MissGetQuestReward), 180);
        local->SetOneDayQuestPush();
    }

    if (const UserInfo_Jons* user = network->userInfo();
        user && user->league_type > 0 && network->leagueEndTime > 0) {
        // leagueEndTime is in UTC seconds. With 10000 seconds left, the end notice gets 10000 and
        // the early one 10000 - 7200 = 2800; with 7200 or less left, the early one is omitted.
        const std::int64_t left = network->leagueEndTime - engine::Time::UtcNowSeconds();
        if (G::localpush_league == 1) ShowLocalNotification(static_cast<int>(Kind::EndLeague), static_cast<int>(left));
        if (left - 7200 > 0 && G::localpush_league == 1)
            ShowLocalNotification(static_cast<int>(Kind::EndLeagueBefore2Hours), static_cast<int>(left - 7200));
    }

    // The remaining time is used only after the free-draw request has succeeded; otherwise its
    // zero could be taken for a draw that is ready.
    if (!G::isSuccessGachaNetwork) return;
    // A running countdown schedules the ready notice for its end. With no time left, the reminder
    // goes out after 60 seconds instead, limited by its own daily mark.
    if (network->freeGachaRemaintime > 0) {
        ShowLocalNotification(static_cast<int>(Kind::FreeGachaRechargeComplete), network->freeGachaRemaintime);
    } else if (local && local->GetOneDayGachaPush() != 1) {
        ShowLocalNotification(static_cast<int>(Kind::FreeGachaForget), 60);
        local->SetOneDayGachaPush();
    }
}

// The single way to the scheduler for all kinds. The options are the callers' business; only
// initialisation, a known kind and a non-empty text are checked here.
void LocalPushManager::ShowLocalNotification(int kind, int seconds, bool /*repeat*/) {
    if (!isInitialized) return;
    const std::optional<KindText> chosen = TextOf(kind);
    if (!chosen) return;
    std::string title(kTitle);
    // Only the two free-draw kinds have titles of their own in the language table; the rest keep
    // the fixed one.
    if (kind == static_cast<int>(Kind::FreeGachaForget))
        title = Localised("Push_Title_Free_Gacha_Forget", kTitle, 0);
    else if (kind == static_cast<int>(Kind::FreeGachaRechargeComplete))
        title = Localised("Push_Title_Free_Gacha_Recharge_Complete", kTitle, 0);
    const std::string text = Localised(chosen->key, chosen->english, chosen->hearts);
    if (text.empty()) return;
    // The kind travels as the notification id, and PushIdName depends on getting the same number
    // back after a tap.
    platform::LocalNotifications::Current().Schedule(seconds, title, text, kind);
}

// Goes past the option and daily checks of the schedule functions, but still needs the scheduler
// to be initialised.
void LocalPushManager::TestPush() {
    ShowLocalNotification(static_cast<int>(Kind::OneLife), 10);
    ShowLocalNotification(static_cast<int>(Kind::FullLife), 20);
    ShowLocalNotification(static_cast<int>(Kind::FirstLaunchAfter4H), 30);
    ShowLocalNotification(static_cast<int>(Kind::AppExitAfter24H), 40);
    ShowLocalNotification(static_cast<int>(Kind::AppExitAfter48H), 50);
    ShowLocalNotification(static_cast<int>(Kind::AppExitAfter96H), 60);
}

void LocalPushManager::OnNotificationClicked(const platform::LocalNotifications::Notification& notification) {
    engine::Debug::Log(engine::Format("[PL PUSH] LocalClick Title {0}  Text {1}  id {2}  userData{3}",
                                      notification.title, notification.text, notification.id,
                                      notification.userData));
    SendLocalPushAppEvent(notification.id, notification.text);
}

// The cases repeat the numbers of LocalPushType by hand, so a new kind needs an entry here or its
// taps are reported as "Unknown".
std::string_view LocalPushManager::PushIdName(int id) {
    switch (id) {
    case 1: return "LIFE_LEFT_FULL";
    case 2: return "RETENTION_24HOUR";
    case 3: return "RETENTION_48HOUR";
    case 4: return "RETENTION_72HOUR";
    case 5: return "LIFE_LEFT_1";
    case 7: return "FirstLaunchAfter4H";
    case 8: return "QUEST_BEFORE_REWARD";
    case 10: return "LEAGUE_BEFORE_END";
    case 11: return "LEAGUE_END";
    case 13: return "FORGET_GACHA";
    case 14: return "CHARGE_GACHA";
    default: return "Unknown";
    }
}

void LocalPushManager::SendLocalPushAppEvent(int id, std::string_view text) {
    NetworkManager* network = Existing<NetworkManager>();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    // The user record supplies the amount spent below, so a tap handled before it is loaded sends
    // no event.
    if (!user) return;
    using AppEventParam::AppEventParameters;
    using AppEventParam::ParamType;
    platform::EventParameters parameters;
    parameters.Set("PUSH_ID", std::string(PushIdName(id)));
    parameters.Set("PUSH_MESSAGE", std::string(text));
    for (ParamType type : {ParamType::PLAYER_LEVEL_HIGHEST_PLAYABLE, ParamType::PLAYER_STAGE_HIGHEST_PLAYABLE,
                           ParamType::DID_PLAYER_EVER_PAY, ParamType::PLAYER_DAYS_SINCE_INSTALL,
                           ParamType::PLAYER_DAYS_SINCE_LAST_PURCHASE})
        AppEventParameters::SetParam(parameters, type);
    // The amount in cents, as the server keeps it.
    parameters.Set("PLAYER_TOTAL_SPENT_IN_DOLLAR", user->pay_price);
    for (ParamType type : {ParamType::PLAYER_TOTAL_PURCHASE_COUNT, ParamType::TIME_STAMP_DAY,
                           ParamType::TIME_STAMP_TIME_IN_A_DAY, ParamType::PLAYER_UID,
                           ParamType::PLAYER_LOGGED_IN_AS, ParamType::PLATFORM})
        AppEventParameters::SetParam(parameters, type);
    if (FacebookManager* facebook = FacebookManager::Instance())
        facebook->SendAppEvent(kOpenedEvent, 0.0f, parameters);
}

void LocalPushManager::OpenOptionsForFocusLoss() {
    // Popup state 0 means that none is open; the test keeps the pause menu from being opened over
    // another popup.
    if (G::CURRENT_SCENE != G::INGAME_SCENE || POPUP_DEFINE::GetNowPopupState() != 0) return;
    const IngameStateManager* session = IngameStateManager::Instance();
    if (!session || !session->CanShowOptionPopup()) return;
    if (InGameOptionPopup* menu = InGameOptionPopup::Instance()) menu->ShowPopupImmediate();
}
