#include "analytics/pipeline/DeviceDataCollector.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/KeyValueStore.h"
#include "engine/Random.h"
#include "engine/StringFormat.h"
#include "engine/Time.h"
#include "platform/DeviceBridge.h"

namespace AppEvents {
namespace {

constexpr std::int64_t kSecondsPerDay = 86'400;

std::int64_t FloorDiv(std::int64_t value, std::int64_t divisor) {
    std::int64_t quotient = value / divisor;
    if (value % divisor != 0 && value < 0) --quotient;
    return quotient;
}

// The event utility's clocks (whole UTC seconds, the local day number, the round-trip
// UTC text); these move to AppEventUtility once it lands with the uploader.
int DaysFromEpochLocalAt(std::int64_t utcSeconds) {
    return static_cast<int>(FloorDiv(utcSeconds + engine::Time::LocalUtcOffsetSeconds(), kSecondsPerDay));
}

// "2026-01-01T09:30:00.1234560Z": seven fraction digits, as the round-trip form has them.
std::string IsoTimestampAt(std::int64_t utcMicros) {
    using namespace std::chrono;
    const sys_time<microseconds> at{microseconds(utcMicros)};
    const sys_days day = floor<days>(at);
    const year_month_day date{day};
    const hh_mm_ss<microseconds> clock{at - day};
    return engine::Format("{0:D4}-{1:D2}-{2:D2}T{3:D2}:{4:D2}:{5:D2}.{6:D7}Z", static_cast<int>(date.year()),
                          static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                          clock.hours().count(), clock.minutes().count(), clock.seconds().count(),
                          clock.subseconds().count() * 10);
}

// A random GUID in its 36-character form (version 4, lower-case hex, 8-4-4-4-12).
std::string NewGuid() {
    engine::Pcg32 generator(engine::Random::NextInstanceSeed(), engine::Random::NextInstanceSeed());
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const std::uint32_t word = generator.NextU32();
        for (std::size_t b = 0; b < 4; ++b) bytes[i + b] = static_cast<std::uint8_t>(word >> (8 * b));
    }
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);

    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0x0F];
    }
    return text;
}

// The Unix seconds an install id starts with, when it does.
std::optional<std::int64_t> InstallIdSeconds(std::string_view installId) {
    const std::size_t dash = installId.find('-');
    if (dash == 0 || dash == std::string_view::npos) return std::nullopt;
    std::int64_t seconds = 0;
    const auto [end, error] = std::from_chars(installId.data(), installId.data() + dash, seconds);
    if (error != std::errc() || end != installId.data() + dash) return std::nullopt;
    return seconds;
}

std::string_view LanguageName(engine::SystemLanguage language) {
    using engine::SystemLanguage;
    switch (language) {
    case SystemLanguage::English: return "English";
    case SystemLanguage::Korean: return "Korean";
    case SystemLanguage::Japanese: return "Japanese";
    case SystemLanguage::ChineseSimplified: return "ChineseSimplified";
    case SystemLanguage::ChineseTraditional: return "ChineseTraditional";
    case SystemLanguage::German: return "German";
    case SystemLanguage::French: return "French";
    case SystemLanguage::Spanish: return "Spanish";
    case SystemLanguage::Italian: return "Italian";
    case SystemLanguage::Portuguese: return "Portuguese";
    case SystemLanguage::Russian: return "Russian";
    case SystemLanguage::Thai: return "Thai";
    case SystemLanguage::Vietnamese: return "Vietnamese";
    case SystemLanguage::Indonesian: return "Indonesian";
    case SystemLanguage::Turkish: return "Turkish";
    case SystemLanguage::Arabic: return "Arabic";
    case SystemLanguage::Dutch: return "Dutch";
    case SystemLanguage::Polish: return "Polish";
    }
    return "Unknown";
}

std::string CurrentPosixLocale() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return value;
    }
    return {};
}

} // namespace

DeviceDataCollector::DeviceDataCollector() {
    CreateInstallID();
    CollectDeviceData();
}

void DeviceDataCollector::CreateInstallID() {
    // An empty id would send every record without a device: count it as no install yet.
    if (engine::Prefs::HasKey(KEY_INSTALL_ID) && !engine::Prefs::GetString(KEY_INSTALL_ID).empty()) {
        installID_ = engine::Prefs::GetString(KEY_INSTALL_ID);
        installTime_ = engine::Prefs::GetString(KEY_INSTALL_TIME);
        installDayFromEpoch_ = engine::Prefs::GetInt(KEY_INSTALL_DAY_FROM_EPOCH);
        FillMissingInstallValues();
        return;
    }

    const std::int64_t nowMicros = engine::Time::UtcNowMicros();
    const std::int64_t now = FloorDiv(nowMicros, 1'000'000);
    installID_ = std::to_string(now) + "-" + NewGuid();
    installTime_ = IsoTimestampAt(nowMicros);
    installDayFromEpoch_ = DaysFromEpochLocalAt(now);
    engine::Prefs::SetString(KEY_INSTALL_ID, installID_);
    engine::Prefs::SetString(KEY_INSTALL_TIME, installTime_);
    engine::Prefs::SetInt(KEY_INSTALL_DAY_FROM_EPOCH, installDayFromEpoch_);
}

// A missing day would put every event some twenty thousand days after the install: take
// the install moment from the id's own seconds instead.
void DeviceDataCollector::FillMissingInstallValues() {
    const bool hasTime = engine::Prefs::HasKey(KEY_INSTALL_TIME);
    const bool hasDay = engine::Prefs::HasKey(KEY_INSTALL_DAY_FROM_EPOCH);
    if (hasTime && hasDay) return;

    const std::int64_t installedAt = InstallIdSeconds(installID_).value_or(engine::Time::UtcNowSeconds());
    if (!hasTime) {
        installTime_ = IsoTimestampAt(installedAt * 1'000'000);
        engine::Prefs::SetString(KEY_INSTALL_TIME, installTime_);
    }
    if (!hasDay) {
        installDayFromEpoch_ = DaysFromEpochLocalAt(installedAt);
        engine::Prefs::SetInt(KEY_INSTALL_DAY_FROM_EPOCH, installDayFromEpoch_);
    }
    engine::Debug::LogWarning("[AppEvents] Install record incomplete: filled in from the install id");
}

void DeviceDataCollector::CollectDeviceData() {
    const platform::DeviceBridge& bridge = platform::DeviceBridge::Current();
    // Off Android the build description has nothing to say: the OS names itself, and the
    // maker and model stay unknown rather than pretending to be a phone.
    osVersion_ = bridge.ReadBuildField(platform::BuildField::VersionRelease).value_or(engine::Application::operatingSystem());
    manufacturer_ = bridge.ReadBuildField(platform::BuildField::Manufacturer).value_or(std::string(kUnknownDeviceField));
    deviceModel_ = bridge.ReadBuildField(platform::BuildField::Model).value_or(std::string(kUnknownDeviceField));

    platformType_ = manufacturer_.find("Amazon") != std::string::npos ? "Amazon" : "Android";
    appVersion_ = engine::Application::version();
    // Integer division truncates toward zero: +5:30 is 5, -3:30 is -3.
    timeOffset_ = engine::Time::LocalUtcOffsetSeconds() / 3600;
    localeCode_ = CultureName(CurrentPosixLocale());
    language_ = std::string(LanguageName(engine::Application::systemLanguage()));
}

std::string DeviceDataCollector::screenResolution() const {
    return std::to_string(engine::Screen::width()) + "x" + std::to_string(engine::Screen::height());
}

std::string DeviceDataCollector::screenOrientation() const {
    // A desktop window has no sensor: its shape is its orientation.
    return engine::Screen::width() > engine::Screen::height() ? "LandscapeLeft" : "Portrait";
}

std::string DeviceDataCollector::CultureName(std::string_view posixLocale) {
    // language[_territory][.codeset][@modifier]
    const std::size_t end = posixLocale.find_first_of(".@");
    std::string name(posixLocale.substr(0, end));
    if (name == "C" || name == "POSIX") return {};
    for (char& c : name)
        if (c == '_') c = '-';
    return name;
}

} // namespace AppEvents
