/*
 * Fills one event parameter at a time with a value read from the game's current state. SetParam
 * turns the type into its key, collects the user record, life manager and scene state that the
 * cases share, and a switch picks and formats the value. The helpers above it build the texts, and
 * LocalNow supplies the local clock. Where a source is absent, some cases report a fixed fallback
 * and others leave the parameter out, so an event can carry fewer parameters than were asked for.
 */
#include "analytics/events/AppEventParameters.h"

#include <array>
#include <chrono>
#include <cmath>
#include <vector>

#include "analytics/events/FrameRateCounter.h"
#include "analytics/events/InitialLaunchFunnelManager.h"
#include "analytics/events/PerformanceChecker.h"
#include "core/GameUtils.h"
#include "core/Version_PL.h"
#include "economy/LifeManager.h"
#include "engine/Debug.h"
#include "engine/StringFormat.h"
#include "engine/Time.h"
#include "server/NetworkManager.h"
#include "session/HardLevelManager.h"
#include "social/FacebookManager.h"

namespace AppEventParam {
namespace {

using G = GameGlobalData;
using platform::EventParameters;

// ParamTypeName uses the enum value as the index, so this list must keep the order of the
// enumerators. An entry too few would leave an empty name at the end, which SetParam treats as an
// unknown type.
constexpr std::array<std::string_view, kParamTypeCount> kNames = {
#define APP_EVENT_PARAM_NAME(name) #name,
    APP_EVENT_PARAM_TYPES(APP_EVENT_PARAM_NAME)
#undef APP_EVENT_PARAM_NAME
};

constexpr int kLevelsPerStage = 15;

// Levels count from 1: 1 to 15 are stage 1, and 16 gives 15 / 15 + 1 = 2. Level 0 also gives 1, as
// -1 / 15 truncates to 0.
int StageOf(int level) { return (level - 1) / kLevelsPerStage + 1; }

const UserInfo_Jons* UserRecord() {
    const NetworkManager* network = NetworkManager::Instance();
    return network ? network->userInfo() : nullptr;
}

bool IsHardLevel(int level) {
    const HardLevelManager* hard = HardLevelManager::Instance();
    return hard && hard->IsHardLevel(level);
}

// Both spellings are in use, and the text is what gets reported, so moving a parameter from one to
// the other changes its reported values.
std::string YesNo(bool yes) { return yes ? "Yes" : "No"; }
std::string YESNO(bool yes) { return yes ? "YES" : "NO"; }

std::string WeekdayName(LocalDateTime moment) {
    static constexpr std::array<std::string_view, 7> kDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                              "Thursday", "Friday", "Saturday"};
    // Flooring rather than truncating keeps moments before 1970 on the right day. c_encoding
    // counts from Sunday as 0, which is the order of kDays.
    const std::chrono::weekday day{std::chrono::floor<std::chrono::days>(moment)};
    return std::string(kDays[day.c_encoding()]);
}

// The location indexes the list directly, so the order of the reasons carries meaning. Outside 0
// to 6, known turns false and the text is empty, and SetParam then leaves the parameter out.
std::string CoinShopReason(int location, bool& known) {
    static constexpr std::array<std::string_view, 7> kReasons = {
        "N/A", "Booster", "Ingame Item", "Move+", "Life", "Automatic Popup", "Premium Gacha"};
    known = location >= 0 && location < static_cast<int>(kReasons.size());
    return known ? std::string(kReasons[static_cast<std::size_t>(location)]) : std::string();
}

std::string PlayTypeName(int playType) {
    switch (playType) {
    case -1: return "NONE";
    case 0: return "NORMAL";
    case 1: return "TREASURE";
    case 2: return "CHAMPION";
    default: return std::to_string(playType);
    }
}

std::string BoosterBuffs(const LifeManager& life) {
    // Borrows the shared builder, so it has to be cleared first and the result returned as a copy.
    // Rocket and turtle together give "Rocket / TNT"; with no buff the text is "NO".
    std::string& text = GameUtils::tempStringBuilder;
    text.clear();
    auto add = [](std::string& out, bool on, std::string_view name) {
        if (!on) return;
        if (!out.empty()) out += " / ";
        out += name;
    };
    add(text, life.isRocketBuff == 1, "Rocket");
    add(text, life.isUFOBuff == 1, "UFO");
    add(text, life.isTurtleBuff == 1, "TNT"); // the turtle buff reports as TNT
    return text.empty() ? "NO" : text;
}

// The day comes from the UTC clock, whatever the device's time zone. Month and day are padded to
// two digits, so March 5 becomes 0305 after the four-digit year.
std::string UtcDateText() {
    const auto utcDay = std::chrono::floor<std::chrono::days>(
        std::chrono::sys_time<std::chrono::microseconds>{std::chrono::microseconds{engine::Time::UtcNowMicros()}});
    const std::chrono::year_month_day date{utcDay};
    std::string& text = GameUtils::tempStringBuilder;
    text.clear();
    text += engine::Format("{0:D4}{1:D2}{2:D2}", static_cast<int>(date.year()),
                           static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    text += "(UTC)";
    return text;
}

int SessionSeconds() {
    // Without a session start there is no length to measure, and 0 is reported. Both ends are
    // local times, so the zone offset cancels out as long as it does not change during the
    // session.
    if (!G::SessionStartTime) return 0;
    const auto elapsed = std::chrono::duration<double>(LocalNow() - *G::SessionStartTime);
    return FacebookManager::RoundToTenSeconds(elapsed.count());
}

} // namespace

std::string_view ParamTypeName(ParamType type) {
    const int index = static_cast<int>(type);
    return index >= 0 && index < kParamTypeCount ? kNames[static_cast<std::size_t>(index)] : std::string_view();
}

LocalDateTime LocalNow() {
    // The offset is widened to 64 bits before the multiplication: one hour is already
    // 3,600,000,000 microseconds, more than a 32-bit int can hold.
    const std::int64_t offsetMicros = std::int64_t{engine::Time::LocalUtcOffsetSeconds()} * 1'000'000;
    return LocalDateTime{std::chrono::microseconds{engine::Time::UtcNowMicros() + offsetMicros}};
}

std::string AppEventParameters::GetPlatformName() {
    const Version_PL* version = Version_PL::Instance();
    return version && version->Device_Text() == "android" ? "Mobile Android" : "Mobile Amazon";
}

std::string AppEventParameters::GetPlayerUID() {
    const UserInfo_Jons* user = UserRecord();
    // A missing record, an empty id and the two reserved constants all report as "N/A", so none of
    // them is taken for a player's id.
    if (!user || user->hv_uid.empty() || user->hv_uid == GameConstant::EMPTY_HV_UID ||
        user->hv_uid == GameConstant::OFF_HV_UID)
        return "N/A";
    return user->hv_uid;
}

void AppEventParameters::SetParam(EventParameters& parameters, ParamType type, bool bPretendIngame) {
    const std::string_view key = ParamTypeName(type);
    // A type with no name has no key to store under, so it is logged and dropped before any game
    // state is read.
    if (key.empty()) {
        engine::Debug::LogError("[PL] Appevent not handled!! " + std::to_string(static_cast<int>(type)));
        return;
    }
    auto set = [&parameters, key](platform::EventValue value) { parameters.Set(key, std::move(value)); };

    // The values of the server's user record wait for the game data; analytics never fails
    // its caller, so a value that cannot be known yet is left out.
    const UserInfo_Jons* user = UserRecord();
    // Null check and log line in one: a case must ask this before it reads a field of user, and on
    // false it sets nothing.
    auto needsUser = [user, key] {
        if (!user) engine::Debug::LogWarning("[PL] Appevent " + std::string(key) + " needs the game data; left out");
        return user != nullptr;
    };
    const LifeManager* life = LifeManager::Instance();
    // The same guard for life, but without a log line.
    auto needsLife = [life] { return life != nullptr; };

    // bPretendIngame makes the cases that use inLobby answer as for a level even while the lobby
    // scene is loaded.
    const bool inLobby = GameUtils::IsLobbyScene() && !bPretendIngame;
    const int level = G::NowPlayLevel;

    // A new type needs a case here as well as a name: without a case it adds nothing to the event
    // and is not logged.
    switch (type) {
    case ParamType::TIME_STAMP_DAY: set(WeekdayName(LocalNow())); break;
    case ParamType::TIME_STAMP_TIME_IN_A_DAY: set(GameUtils::GetAppEventNowLocalTime()); break;
    case ParamType::PLATFORM: set(GetPlatformName()); break;
    case ParamType::PLAYER_APP_VERSION: {
        const Version_PL* version = Version_PL::Instance();
        set(version ? version->versionAndroid : 0);
        break;
    }
    case ParamType::PLAYER_UID: set(GetPlayerUID()); break;
    case ParamType::PLAYER_LOGGED_IN_AS: {
        const FacebookManager* social = FacebookManager::Instance();
        set(std::string(social && social->isFBLogin ? "Facebook" : "Guest"));
        break;
    }
    case ParamType::PLAYER_NUMBER_OF_GAME_FRIENDS: {
        const NetworkManager* network = NetworkManager::Instance();
        const std::vector<UserInfo_Jons>* friends = network ? network->friendsList() : nullptr;
        set(friends ? static_cast<int>(friends->size()) : 0);
        break;
    }
    case ParamType::PLAYER_LEVEL_HIGHEST_PLAYABLE:
        if (needsUser()) set(user->game_level);
        break;
    case ParamType::PLAYER_STAGE_HIGHEST_PLAYABLE:
        if (needsUser()) set(StageOf(user->game_level));
        break;
    case ParamType::PLAYER_COIN_BALANCE_BEFORE_EVENT:
        if (needsUser()) set(user->coin);
        break;
    case ParamType::PLAYER_DAYS_SINCE_INSTALL:
        if (needsUser()) set(user->reg_since_ago);
        break;
    case ParamType::PLAYER_DAYS_SINCE_LAST_PURCHASE:
        if (needsUser()) set(user->last_pay_since_ago);
        break;
    case ParamType::PLAYER_DAYS_SINCE_LAST_LOGIN:
        if (needsUser()) set(user->last_login_since_ago);
        break;
    case ParamType::PLAYER_TOTAL_SPENT_IN_DOLLAR:
        if (needsUser()) set(static_cast<float>(user->pay_price) * 0.01f); // the server counts cents
        break;
    case ParamType::PLAYER_TOTAL_PURCHASE_COUNT:
        if (needsUser()) set(user->pay_count);
        break;
    case ParamType::PLAYER_AVERAGE_PRICE_PER_PURCHASE:
        if (!needsUser()) break;
        // Without payments the average is the text "0", which also keeps the division below from
        // dividing by zero.
        if (user->pay_count < 1) {
            set(std::string("0"));
        } else {
            // Cents become dollars, and taking off 0.05 makes the one-decimal rounding act as a
            // cut: 1497 over 3 payments is 499 cents, 4.99 - 0.05 = 4.94, printed as 4.9, where
            // 4.99 would round to 5.0.
            const double average = static_cast<double>(user->pay_price) / user->pay_count * 0.01 - 0.05;
            set(engine::Format("{0:F1}", average));
        }
        break;
    case ParamType::PLAYER_TOTAL_MEDAL_POINT:
        if (needsUser()) set(user->league_honor_point);
        break;
    case ParamType::PLAYER_LIFE_REMAINS:
        // Any nonzero isFreeLife is reported as 100 in place of the real count.
        if (needsLife()) set(life->isFreeLife != 0 ? 100 : life->life);
        break;
    case ParamType::DID_PLAYER_EVER_PAY:
        if (needsUser()) set(YESNO(user->pay_count >= 1));
        break;
    case ParamType::IS_PARTY_TIME: set(G::oneClearInfo.step.Value()); break;
    case ParamType::IS_FPS_BELOW_10: {
        const FrameRateCounter* counter = FrameRateCounter::Instance();
        // No counter, or one without a rate, gives false; a rate of exactly 10 gives true.
        const std::optional<float> fps = counter ? counter->FramesPerSecond() : std::nullopt;
        set(fps.has_value() && *fps <= 10.f);
        break;
    }
    case ParamType::TIME_ELAPSED_SINCE_LAUNCH_IN_SECONDS:
        set(static_cast<int>(std::floor(PerformanceChecker::SinceCheckStart())));
        break;
    case ParamType::TIME_ELAPSED_SINCE_LAST_STEP_IN_SECONDS:
        set(static_cast<int>(std::floor(PerformanceChecker::SinceTimeLap())));
        break;
    case ParamType::OLD_PLAYER_FB_LOGIN_LAST_STEP: set(InitialLaunchFunnelManager::GetSLastStep()); break;
    // An empty grade and the text "null" both count as no grade; a grade of "2" is sent as "VIP
    // 2".
    case ParamType::PLAYER_VIP_TIER:
        // No record yet has no grade either.
        if (!user || user->vip_grade.empty() || user->vip_grade == "null") set(std::string("Non-payer"));
        else set("VIP " + user->vip_grade);
        break;
    // The order matters: the lobby comes first, then other scenes, and the level flags are looked
    // at only when a level is running or pretended. Treasure wins over Champs League if both flags
    // are set.
    case ParamType::WHERE:
        if (inLobby) set(std::string("Lobby"));
        else if (G::CURRENT_SCENE != G::INGAME_SCENE && !bPretendIngame) set(std::string("Etc"));
        else if (G::isTreauseLevel) set(std::string("Ingame - TreasureHunt"));
        else if (G::isChampLeagueLevel) set(std::string("Ingame - Champs League"));
        else set(std::string("Ingame - Level"));
        break;
    case ParamType::NEEDED_COINS_FOR_WHAT: {
        bool known = false;
        std::string reason = CoinShopReason(G::CoinShopLocation, known);
        if (known) set(std::move(reason));
        break;
    }
    case ParamType::LEVEL_PLAY_TYPE:
        if (inLobby) set(std::string("N/A"));
        else if (G::isTreauseLevel) set(std::string("Treasure Level"));
        else if (G::isChampLeagueLevel) set(std::string("Champs League Level"));
        else
            set(std::string(IsHardLevel(level) ? "Hard" : "Normal") + (G::isChallenge ? " Crystal Level" : " Level"));
        break;
    // The kind of value varies: a number in the lobby and for ordinary levels, a text for treasure
    // and Champs League levels.
    case ParamType::LEVEL_NUMBER:
        if (inLobby) set(-1);
        else if (G::isTreauseLevel) {
            if (needsUser()) set("Treasurehunt " + std::to_string(user->game_level_tbox));
        } else if (G::isChampLeagueLevel) set(std::string("Champ "));
        else set(level);
        break;
    case ParamType::STAGE_NUMBER:
        if (inLobby) set(-1);
        else if (G::isTreauseLevel) set(std::string("Treasurehunt"));
        else if (G::isChampLeagueLevel) set(std::string("Champ League"));
        else set(StageOf(level));
        break;
    case ParamType::IS_CHAMP_LEAGUE_PLAYER: set(std::string("No")); break;
    case ParamType::PLAYER_WHICH_LEAGUE:
        if (needsUser()) set(user->league_type);
        break;
    case ParamType::IS_TBOX_BUFF_ON:
        if (needsLife()) set(YESNO(life->isMedalBuff == 1));
        break;
    case ParamType::IS_HARD_LEVEL: set(YesNo(IsHardLevel(level))); break;
    case ParamType::NUMBER_OF_MOVES_USED: set(G::NUMBER_OF_MOVES_USED); break;
    case ParamType::NUMBER_OF_SHUFFLES: set(G::NUMBER_OF_SHUFFLES); break;
    // With game_level at 40 in the user record, level 12 gives YES and level 40 gives NO.
    case ParamType::IS_THIS_LEVEL_EVER_CLEARED:
        // The lobby answers N/A whatever the caller pretends.
        if (GameUtils::IsLobbyScene()) set(std::string("N/A"));
        else if (level == 0) set(std::string("NO"));
        else if (needsUser()) set(YESNO(level != user->game_level)); // the frontier level is not cleared yet
        break;
    case ParamType::SESSION_TIME_IN_SECONDS: set(SessionSeconds()); break;
    case ParamType::SESSION_COUNT_PLAY: set(G::sessionPlayCount); break;
    case ParamType::SESSION_COUNT_CLEAR: set(G::sessionCleartCount); break;
    case ParamType::SESSION_COUNT_FAIL: set(G::sessionFailCount); break;
    case ParamType::IS_UNLIMITED_LIFE_ON:
        if (needsLife()) set(YesNo(life->isFreeLife == 1));
        break;
    case ParamType::BOOSTER_BUFFS_APPLIED:
        if (needsLife()) set(BoosterBuffs(*life));
        break;
    case ParamType::IS_TURTLE_BUFF_APPLIED:
        if (needsLife()) set(YesNo(life->isTurtleBuff == 1));
        break;
    case ParamType::PLAYER_INGAME_ITEM_REMAINS_PUNCHGUN: set(GameUtils::GetPunchGunCount()); break;
    case ParamType::PLAYER_INGAME_ITEM_REMAINS_SANDSHOVEL: set(GameUtils::GetSandShovelCount()); break;
    case ParamType::PLAYER_INGAME_ITEM_REMAINS_DART: set(GameUtils::GetDartCount()); break;
    case ParamType::PLAYER_INGAME_ITEM_REMAINS_NETGUN: set(GameUtils::GetNetGunCount()); break;
    case ParamType::PLAYER_INGAME_ITEM_REMAINS_SCISSORS: set(GameUtils::GetScissorsCount()); break;
    case ParamType::PLAYER_BOOSTER_REMAINS_3MOVE: set(GameUtils::GetMove3Count()); break;
    case ParamType::PLAYER_BOOSTER_REMAINS_UFO: set(GameUtils::GetUFOCount()); break;
    case ParamType::PLAYER_BOOSTER_REMAINS_TURTLE: set(GameUtils::GetTurtleCount()); break;
    case ParamType::EVENT_UTC_DATE: set(UtcDateText()); break;
    // Both conditions must hold for YES: the duration since account creation is 0 and popupSession
    // is 1. The second is looked at only when the first holds.
    case ParamType::IS_FIRST_SESSION:
        if (FacebookManager::GetDurationAfterAccountCreated() != 0) set(std::string("NO"));
        else set(YESNO(G::popupSession == 1));
        break;
    case ParamType::PLACE_LAST_PLAYED: set(PlayTypeName(G::LastPlayType)); break;
    case ParamType::LEVEL_LAST_PLAYED: set(G::LastPlayLevel); break;
    case ParamType::COUNT_FAIL_STREAK: set(G::continuous_fail_count); break;
    case ParamType::COUNTRY_TYPE:
        set(std::string(GameUtils::IsUserMainCountry() ? "Main Countries" : "Others"));
        break;
    }
}

} // namespace AppEventParam
