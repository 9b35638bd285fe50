#pragma once
// The install-attribution SDK as the game uses it: a start with the developer key and
// the app id, the customer user id, named events with text parameters, the SDK's id for
// this install, and the conversion data it hands over once, as JSON text.
//
// Desktop: nothing is attributed. Calls are recorded in the log at debug level; the
// developer key and the customer user id never are, and secret-looking parameter values
// ("HV_UID") are masked. There is no install id and no conversion data ever arrives.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/EventParameters.h"
#include "platform/PlatformService.h"

namespace platform {

class InstallAttribution : public PlatformService<InstallAttribution> {
public:
    // Where the developer key comes from (engine::Settings); empty by default.
    static constexpr std::string_view kDevKeySetting = "attribution.dev-key";

    virtual ~InstallAttribution() = default;

    virtual void Init(std::string_view devKey, std::string_view appId) = 0;
    virtual void SetCustomerUserId(std::string_view userId) = 0;
    virtual void TrackEvent(std::string_view eventName, const TextParameters& parameters) = 0;
    // The SDK's id for this install; empty while it has none.
    virtual std::string InstallId() const = 0;
    // The conversion data as JSON text once the SDK has handed it over; none until then.
    virtual std::optional<std::string> ConversionData() const = 0;

    static std::unique_ptr<InstallAttribution> CreateDesktop();
};

} // namespace platform
