#include "social/FacebookManager.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>

#include "analytics/events/AppEventParameters.h"
#include "analytics/pipeline/AppEventManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/Version_PL.h"
#include "economy/LifeManager.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/HttpClient.h"
#include "engine/Settings.h"
#include "engine/StringFormat.h"
#include "platform/SocialNetwork.h"
#include "server/NetworkManager.h"

namespace {

using AppEventParam::AppEventParameters;
using AppEventParam::ParamType;
using platform::EventParameters;

constexpr const char* kMirrorColor = "#FAC11B";

// "yyyy-MM-dd HH:mm:ss" as a local date-time; none for anything else.
std::optional<LocalDateTime> ParseInstallTime(std::string_view text) {
    if (text.size() != FacebookManager::kInstallTimeFormat.size()) return std::nullopt;
    auto number = [text](std::size_t at, std::size_t length) -> std::optional<int> {
        int value = 0;
        const char* first = text.data() + at;
        const auto [end, error] = std::from_chars(first, first + length, value);
        if (error != std::errc() || end != first + length) return std::nullopt;
        return value;
    };
    if (text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':') return std::nullopt;
    const auto year = number(0, 4), month = number(5, 2), day = number(8, 2);
    const auto hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year{*year}, std::chrono::month{static_cast<unsigned>(*month)},
                                           std::chrono::day{static_cast<unsigned>(*day)}};
    if (!date.ok() || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
    return LocalDateTime{std::chrono::local_days{date}} + std::chrono::hours{*hour} +
           std::chrono::minutes{*minute} + std::chrono::seconds{*second};
}

std::string DeviceText() {
    const Version_PL* version = Version_PL::Instance();
    return version ? version->Device_Text() : std::string();
}

} // namespace

AppEventParam::AppEventTempBox& FacebookManager::TempBox() {
    if (!m_TempBox) {
        m_TempBox.emplace();
        listSendToJandiAppEvents.clear();
        jandiURL = engine::Settings::Get(kMirrorWebhookSetting);
    }
    return *m_TempBox;
}

void FacebookManager::ResetStaticsForTest() {
    m_TempBox.reset();
    listSendToJandiAppEvents.clear();
    jandiURL.clear();
}

void FacebookManager::Awake() {
    engine::DontDestroyOnLoad(gameObject());
    TempBox();
}

void FacebookManager::Start() { Init(); }

void FacebookManager::Init() {
    InitSendToJandi();
    if (LocalDataManager* local = LocalDataManager::Instance()) {
        isFirstAppEvent = local->getAppEventFirstLaunchFunnel() == 0;
        if (isFirstAppEvent) local->SetAppEventFirstLaunchFunnel();
    }
    // The first-session timer starts here once it lands (InitFirstSessionTimer).
    // The social SDK is started here with the social session (OnFBInitCompleted).
}

void FacebookManager::InitSendToJandi() { listSendToJandiAppEvents.clear(); }

void FacebookManager::SendAppEvent(std::string_view appEventName, std::optional<float> valueToSum,
                                   const EventParameters& parameters) {
    if (!platform::SocialNetwork::Current().IsInitialized()) return;
    if (AppEventManager* facade = AppEventManager::Instance())
        facade->LogFacebookEvent(appEventName, valueToSum, parameters, true);
    SendAppEventToJandi(appEventName, valueToSum, parameters);
}

void FacebookManager::SendAppEventSerVerCall(const std::string& desString, float valtoSum) {
    platform::EventParameters parameters;
    parameters.Set("SERVER_STATE", desString);
    SendAppEvent("SERVER_CALL", valtoSum, parameters);
}

void FacebookManager::SendAppEventToJandi(std::string_view eventName, std::optional<float> valueToSum,
                                          const EventParameters& dicParam) {
    const Version_PL* version = Version_PL::Instance();
    if (!version || !version->isDevVersion) return;
    const auto& listed = listSendToJandiAppEvents;
    if (std::find(listed.begin(), listed.end(), eventName) == listed.end()) return;
    if (jandiURL.empty() || !engine::Engine::HasCurrent()) return;
    engine::HttpOptions options;
    options.headers = {{"Accept", "application/vnd.tosslab.jandi-v2+json"}, {"Content-Type", "application/json"}};
    options.secretUrl = true; // the webhook's token is in its path
    // Fire and forget: nobody reads the reply, a failed post is not retried.
    engine::Engine::Current().http().PostBody(jandiURL, engine::DumpJson(BuildJandiMessage(eventName, valueToSum, dicParam)),
                                              std::move(options));
}

engine::Json FacebookManager::BuildJandiMessage(std::string_view eventName, std::optional<float> valueToSum,
                                                const EventParameters& dicParam) {
    auto line = [](std::string_view title, std::string description) {
        return engine::Json{{"title", std::string(title)}, {"description", std::move(description)}};
    };
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;

    engine::Json lines = engine::Json::array();
    lines.push_back(line("HV_UID", user ? user->hv_uid : std::string()));
    lines.push_back(line("_vts", valueToSum ? platform::EventValueText(*valueToSum) : std::string("null")));
    for (const auto& [key, value] : dicParam) lines.push_back(line(key, platform::EventValueText(value)));
    return engine::Json{{"body", std::string(eventName)}, {"connectColor", kMirrorColor}, {"connectInfo", std::move(lines)}};
}

int FacebookManager::GetDurationAfterAccountCreated() {
    const LocalDataManager* local = LocalDataManager::Instance();
    if (!local) return 0;
    const std::string stored = local->GetFirstInstallTime();
    if (stored.empty()) return 0;
    const std::optional<LocalDateTime> installed = ParseInstallTime(stored);
    if (!installed) {
        engine::Debug::LogWarning("[PL] Install time is not a date-time: " + stored);
        return 0;
    }
    const LocalDateTime now = AppEventParam::LocalNow();
    if (*installed >= now) return 0;
    if (std::chrono::floor<std::chrono::days>(*installed) == std::chrono::floor<std::chrono::days>(now)) return 0;
    const double days = std::chrono::duration<double, std::ratio<86'400>>(now - *installed).count();
    return std::max(0, static_cast<int>(std::floor(days)) + 1);
}

std::string FacebookManager::InstallTimeText(LocalDateTime moment) {
    const auto day = std::chrono::floor<std::chrono::days>(moment);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss time{std::chrono::floor<std::chrono::seconds>(moment - day)};
    return engine::Format("{0:D4}-{1:D2}-{2:D2} {3:D2}:{4:D2}:{5:D2}", static_cast<int>(date.year()),
                          static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                          time.hours().count(), time.minutes().count(), time.seconds().count());
}

void FacebookManager::AddLevelBlock(EventParameters& parameters) {
    const int level = GameGlobalData::NowPlayLevel;
    parameters.Set("LEVEL_RANGE_50", std::ceil(static_cast<double>(level) / 50.0));
    parameters.Set("LEVEL_NUMBER", level);
    parameters.Set("LEVEL_PLAY_TYPE", std::string("Normal"));
    parameters.Set("LEVEL_GAME_MODE", std::string("Normal"));
}

void FacebookManager::AddDevicePlatformBlock(EventParameters& parameters) {
    const std::string device = DeviceText();
    if (device == "iOS") parameters.Set("DEVICE_PLATFORM", std::string("iOS"));
    else if (device == "android") parameters.Set("DEVICE_PLATFORM", std::string("Android"));
    else if (device == "aws") parameters.Set("DEVICE_PLATFORM", std::string("Amazon"));
}

void FacebookManager::AddShortPlatformBlock(EventParameters& parameters) {
    parameters.Set("PLATFORM", AppEventParameters::GetPlatformName());
}

void FacebookManager::AddLongPlatformBlock(EventParameters& parameters) {
    const std::string device = DeviceText();
    if (device == "iOS") parameters.Set("PLATFORM", std::string("Mobile iOS"));
    else if (device == "android") parameters.Set("PLATFORM", std::string("Mobile android"));
    else if (device == "aws") parameters.Set("PLATFORM", std::string("Mobile Amazon"));
}

void FacebookManager::AddLifeBlock(EventParameters& parameters, int livesCountedBack) {
    const LifeManager* life = LifeManager::Instance();
    if (!life) return;
    if (life->isFreeLife != 0) parameters.Set("PLAYER_LIFE_REMAINS", std::string("100"));
    else parameters.Set("PLAYER_LIFE_REMAINS", life->life + livesCountedBack);
}

void FacebookManager::AddVipBlock(EventParameters& parameters) {
    AppEventParameters::SetParam(parameters, ParamType::PLAYER_VIP_TIER);
}

void FacebookManager::AddLoginBlock(EventParameters& parameters) {
    AppEventParameters::SetParam(parameters, ParamType::PLAYER_LOGGED_IN_AS);
}

void FacebookManager::AddTimeStampBlock(EventParameters& parameters) {
    AppEventParameters::SetParam(parameters, ParamType::TIME_STAMP_DAY);
    AppEventParameters::SetParam(parameters, ParamType::TIME_STAMP_TIME_IN_A_DAY);
}

void FacebookManager::AddPlayerUID(EventParameters& parameters) {
    const LocalDataManager* local = LocalDataManager::Instance();
    parameters.Set("PLAYER_UID", local ? local->GetHVUID() : std::string(GameConstant::EMPTY_HV_UID));
}

int FacebookManager::RoundToTenSeconds(double seconds) {
    const auto whole = static_cast<std::int64_t>(seconds);
    return static_cast<int>(whole / 10 * 10 + (whole % 10 >= 5 ? 10 : 0));
}
