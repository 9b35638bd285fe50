#pragma once
// Settings of the in-house uploader, and their dictionary form the uploader reads.
#include <string>
#include <string_view>

#include "platform/EventParameters.h"

namespace AppEvents {

using platform::EventParameters;
using platform::EventValue;

class HalvindEventsSetting {
public:
    static constexpr std::string_view SETTING_ENDPOINT = "SETTING_ENDPOINT";
    static constexpr std::string_view SETTING_API_KEY = "SETTING_API_KEY";
    static constexpr std::string_view SETTING_CONTEXTUAL_SESSION_TOLERANCE = "SETTING_CONTEXTUAL_SESSION_TOLERANCE";
    static constexpr std::string_view SETTING_FLUSH_SIZE = "SETTING_FLUSH_SIZE";
    static constexpr std::string_view SETTING_INIT_FLUSH_INTERVAL = "SETTING_INIT_FLUSH_INTERVAL";
    static constexpr std::string_view SETTING_FLUSH_INTERVAL_INCREMENT = "SETTING_FLUSH_INTERVAL_INCREMENT";
    static constexpr std::string_view SETTING_MIN_FLUSH_INTERVAL = "SETTING_MIN_FLUSH_INTERVAL";
    static constexpr std::string_view SETTING_MAX_FLUSH_INTERVAL = "SETTING_MAX_FLUSH_INTERVAL";

    // Where the batches go on the analytics server.
    static constexpr std::string_view kEventsPath = "/stream/api/v1/events";
    // The deployment's settings (engine::Settings): the server address and its key.
    static constexpr std::string_view kEndpointSettingKey = "analytics.endpoint";
    static constexpr std::string_view kApiKeySettingKey = "analytics.api-key";

    HalvindEventsSetting(std::string endpoint, std::string apiKey);

    static HalvindEventsSetting Build(std::string endpoint, std::string apiKey, int contextualSessionTolerance,
                                      int flushSize, float initialFlushInterval, float flushIntervalIncrement,
                                      float minFlushInterval, float maxFlushInterval);
    // What the game runs with: the address from "analytics.endpoint" with the events path
    // added (empty when the setting is: the uploader then sends nothing), the key from
    // "analytics.api-key", a 1800 s session tolerance, 30 events a batch and flushes every
    // 10 s growing by 60 s up to 180 s.
    static HalvindEventsSetting FromSettings();

    // The eight setting keys: the texts as texts, the two counts as ints, the intervals as floats.
    EventParameters PackAsDict() const;

    std::string endpoint;
    std::string apiKey;
    int contextualSessionTolerance = 1800;
    int flushSize = 30;
    float initialFlushInterval = 0.f;
    float flushIntervalIncrement = 60.f;
    float minFlushInterval = 10.f;
    float maxFlushInterval = 300.f;
};

} // namespace AppEvents
