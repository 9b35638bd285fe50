/*
 * Turns the deployment's analytics address and key, plus fixed batching numbers, into the
 * dictionary the uploader reads. FromSettings cleans the address and hands everything to Build,
 * which fills one object; PackAsDict then copies its fields out under the setting keys.
 */
#include "analytics/pipeline/HalvindEventsSetting.h"

#include "engine/Settings.h"

namespace AppEvents {

// Sets only the two texts; the numbers keep the header's defaults, among them a 300 s maximum
// interval.
HalvindEventsSetting::HalvindEventsSetting(std::string endpointUrl, std::string key)
    : endpoint(std::move(endpointUrl)), apiKey(std::move(key)) {}

HalvindEventsSetting HalvindEventsSetting::Build(std::string endpoint, std::string apiKey,
                                                 int contextualSessionTolerance, int flushSize,
                                                 float initialFlushInterval, float flushIntervalIncrement,
                                                 float minFlushInterval, float maxFlushInterval) {
    HalvindEventsSetting s(std::move(endpoint), std::move(apiKey));
    s.contextualSessionTolerance = contextualSessionTolerance;
    s.flushSize = flushSize;
    s.initialFlushInterval = initialFlushInterval;
    s.flushIntervalIncrement = flushIntervalIncrement;
    s.minFlushInterval = minFlushInterval;
    s.maxFlushInterval = maxFlushInterval;
    return s;
}

HalvindEventsSetting HalvindEventsSetting::FromSettings() {
    // Trailing slashes go first because kEventsPath starts with one: "host//" ends as
    // "host/stream/api/v1/events". An address of slashes alone becomes empty and gets no path.
    std::string address = engine::Settings::Get(kEndpointSettingKey);
    while (!address.empty() && address.back() == '/') address.pop_back();
    std::string endpoint = address.empty() ? std::string() : address + std::string(kEventsPath);
    // The four floats go by position (initial, increment, minimum, maximum), so a swap would still
    // compile.
    return Build(std::move(endpoint), engine::Settings::Get(kApiKeySettingKey), 1800, 30, 0.f, 60.f, 10.f, 180.f);
}

EventParameters HalvindEventsSetting::PackAsDict() const {
    return {
        {std::string(SETTING_ENDPOINT), endpoint},
        {std::string(SETTING_API_KEY), apiKey},
        {std::string(SETTING_CONTEXTUAL_SESSION_TOLERANCE), contextualSessionTolerance},
        {std::string(SETTING_FLUSH_SIZE), flushSize},
        {std::string(SETTING_INIT_FLUSH_INTERVAL), initialFlushInterval},
        {std::string(SETTING_FLUSH_INTERVAL_INCREMENT), flushIntervalIncrement},
        {std::string(SETTING_MIN_FLUSH_INTERVAL), minFlushInterval},
        {std::string(SETTING_MAX_FLUSH_INTERVAL), maxFlushInterval},
    };
}

} // namespace AppEvents
