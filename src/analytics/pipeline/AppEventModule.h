#pragma once
// Base of the event modules the hub fans analytics out to, and the names they share.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/EventParameters.h"
#include "engine/Component.h"

namespace AppEvents {

using platform::EventParameters;
using platform::EventValue;

class DeviceDataCollector;

struct GeneralAppEventNames {
    static constexpr std::string_view EVENT_APP_INSTALLED = "hv_app_installed";
    static constexpr std::string_view EVENT_APP_LAUNCHED = "hv_app_launched";
    static constexpr std::string_view EVENT_APP_ACTIVATED = "hv_app_activated";
    static constexpr std::string_view EVENT_APP_DEACTIVATED = "hv_app_deactivated";
    static constexpr std::string_view EVENT_APP_QUIT = "hv_app_quit";
    static constexpr std::string_view EVENT_TIME_SPENT = "hv_time_spent";
};

struct GeneralAppEventParams {
    static constexpr std::string_view PARAM_DEVICE_MODEL = "device_model";
    static constexpr std::string_view PARAM_INSTALL_ID = "device_id";
    static constexpr std::string_view PARAM_INSTALL_TIME = "install_time";
    static constexpr std::string_view PARAM_PLATFORM = "platform";
    static constexpr std::string_view PARAM_DEVICE_MANUFACTURER = "device_manufacturer";
    static constexpr std::string_view PARAM_DEVICE_OS_VERSION = "os_version";
    static constexpr std::string_view PARAM_APP_VERSION = "app_version";
    static constexpr std::string_view PARAM_TIMEZONE_OFFSET = "timezone_offset";
    static constexpr std::string_view PARAM_IS_FIRST_SESSION = "is_first_session";
    static constexpr std::string_view PARAM_SCREEN_RESOLUTION = "screen_resolution";
    static constexpr std::string_view PARAM_SCREEN_ORIENTATION = "screen_orientation";
    static constexpr std::string_view PARAM_DAYS_SINCE_INSTALL = "days_since_install";
    static constexpr std::string_view PARAM_LOCALE_CODE = "locale_code"; // no module writes it
    static constexpr std::string_view PARAM_LANGUAGE = "language";       // no module writes it
    static constexpr std::string_view PROP_USER_ID = "user_id";
    static constexpr std::string_view PROP_SESSION_ID = "session_id";
};

// The empty component a module runs its timed routines on.
class RoutineHost final : public engine::Component {};

class AppEventModule {
public:
    virtual ~AppEventModule() = default;
    AppEventModule(const AppEventModule&) = delete;
    AppEventModule& operator=(const AppEventModule&) = delete;

    virtual void Log(std::string_view eventName, std::optional<float> valueToSum,
                     const EventParameters& parameters) = 0;
    virtual void Init(const EventParameters& /*initParameters*/) {}
    virtual void SetUserAttribute(std::string_view /*attribute*/, const EventValue& /*value*/) {}
    virtual void SetUserID(const EventValue& /*value*/) {}
    virtual void OnAppLaunched() {}
    virtual void OnAppActivated() {}
    virtual void OnAppDeactivated() {}
    virtual void OnAppQuitted() {}
    // Keeps the device data, then reports the launch and the activation.
    virtual void OnAdded(std::shared_ptr<const DeviceDataCollector> data);

    // The same dictionary when no value is null, else a copy without the null values.
    virtual std::shared_ptr<const EventParameters> SanitizeParameters(
        std::shared_ptr<const EventParameters> parameters) const;
    // The same dictionary when it holds no more than `parameterCount` entries, else a new one
    // with the first `parameterCount` entries in ascending key order.
    virtual std::shared_ptr<const EventParameters> CapParameters(std::shared_ptr<const EventParameters> parameters,
                                                                 int parameterCount) const;

    const std::shared_ptr<const DeviceDataCollector>& deviceData() const { return deviceData_; }

protected:
    // A base constructor cannot reach an override, so each module calls Init from its own.
    AppEventModule() = default;

    std::shared_ptr<const DeviceDataCollector> deviceData_;
};

} // namespace AppEvents
