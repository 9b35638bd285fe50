#pragma once
// What the in-house uploader says about the install and the device: a persistent install
// id with its time and local day, the device's model, OS and maker, the app version, the
// time-zone offset, and the screen as it is at the moment of asking.
//
// The install values are made on the first start of an install and kept in the device
// store; the device values are read once, when the collector is made.
#include <string>
#include <string_view>
#include <utility>

namespace AppEvents {

class DeviceDataCollector {
public:
    static constexpr std::string_view KEY_INSTALL_ID = "GAE_INSTALL_ID";
    static constexpr std::string_view KEY_INSTALL_TIME = "GAE_INSTALL_TIME";
    static constexpr std::string_view KEY_INSTALL_DAY_FROM_EPOCH = "GAE_INSTALL_DAY_FROM_EPOCH";

    // What stands in for a build field the device bridge cannot give (off Android).
    static constexpr std::string_view kUnknownDeviceField = "Unknown";

    // Reads the install record (making it on the first start), then the device values.
    DeviceDataCollector();

    const std::string& installID() const { return installID_; }
    const std::string& installTime() const { return installTime_; }
    int installDayFromEpoch() const { return installDayFromEpoch_; }
    const std::string& deviceModel() const { return deviceModel_; }
    const std::string& osVersion() const { return osVersion_; }
    const std::string& platformType() const { return platformType_; }
    const std::string& manufacturer() const { return manufacturer_; }
    const std::string& appVersion() const { return appVersion_; }
    int timeOffset() const { return timeOffset_; }
    const std::string& localeCode() const { return localeCode_; }
    const std::string& language() const { return language_; }

    // Read from the screen at each call; nothing is kept.
    std::string screenResolution() const;   // "1080x1920"
    std::string screenOrientation() const;  // "Portrait", "LandscapeLeft", ...

    void SetInstallID(std::string value) { installID_ = std::move(value); }
    void SetInstallTime(std::string value) { installTime_ = std::move(value); }
    void SetInstallDayFromEpoch(int value) { installDayFromEpoch_ = value; }
    void SetDeviceModel(std::string value) { deviceModel_ = std::move(value); }
    void SetOsVersion(std::string value) { osVersion_ = std::move(value); }
    void SetPlatformType(std::string value) { platformType_ = std::move(value); }
    void SetManufacturer(std::string value) { manufacturer_ = std::move(value); }
    void SetAppVersion(std::string value) { appVersion_ = std::move(value); }
    void SetTimeOffset(int value) { timeOffset_ = value; }
    void SetLocaleCode(std::string value) { localeCode_ = std::move(value); }
    void SetLanguage(std::string value) { language_ = std::move(value); }

    // "ko_KR.UTF-8" -> "ko-KR"; "C", "POSIX" and "" -> "" (the invariant culture).
    static std::string CultureName(std::string_view posixLocale);

private:
    void CreateInstallID();
    void FillMissingInstallValues();
    void CollectDeviceData();

    std::string installID_;
    std::string installTime_;
    int installDayFromEpoch_ = 0;
    std::string deviceModel_;
    std::string osVersion_;
    std::string platformType_;
    std::string manufacturer_;
    std::string appVersion_;
    int timeOffset_ = 0;
    std::string localeCode_;
    std::string language_;
};

} // namespace AppEvents
