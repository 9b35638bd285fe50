#include "analytics/pipeline/DeviceDataCollector.h"

#include "analytics/pipeline/AppEventUtility.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "core/NumberText.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/KeyValueStore.h"
#include "engine/Time.h"
#include "platform/DeviceBridge.h"

namespace AppEvents {
namespace {

// The Unix seconds an install id starts with, when it does.
std::optional<std::int64_t> InstallIdSeconds(std::string_view installId) {
    const std::size_t dash = installId.find('-');
    if (dash == 0 || dash == std::string_view::npos) return std::nullopt;
    return NumberText::ParseInt64(installId.substr(0, dash), NumberText::kDigitsOnly);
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
    const std::int64_t now = nowMicros / 1'000'000; // one reading for the id, the time and the day
    installID_ = std::to_string(now) + "-" + AppEventUtility::NewGuid();
    installTime_ = AppEventUtility::IsoTimestamp(nowMicros);
    installDayFromEpoch_ = AppEventUtility::GetDaysFromEpochLocal(now);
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
        installTime_ = AppEventUtility::IsoTimestamp(installedAt * 1'000'000);
        engine::Prefs::SetString(KEY_INSTALL_TIME, installTime_);
    }
    if (!hasDay) {
        installDayFromEpoch_ = AppEventUtility::GetDaysFromEpochLocal(installedAt);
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
