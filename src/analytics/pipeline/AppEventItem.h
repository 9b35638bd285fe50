#pragma once
// One pooled analytics event and its upload form.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/EventParameters.h"
#include "engine/Json.h"

namespace AppEvents {

using platform::EventParameters;
using platform::EventValue;

class AppEventItem {
public:
    static constexpr std::string_view KEY_EVENT_NAME = "event_name";
    static constexpr std::string_view KEY_PARAMS = "params";
    static constexpr std::string_view KEY_PARAMS_TYPE_HINT = "params_type_hint";
    static constexpr std::string_view KEY_EVENT_TIME = "event_time";
    static constexpr std::string_view KEY_VALUE_TO_SUM = "value_to_sum";
    static constexpr std::string_view KEY_SESSION_EVENTS = "session_step";

    // Stamped with the UTC now, as Unix seconds and as ISO text.
    AppEventItem(int index, std::string eventName, std::optional<float> valueToSum, EventParameters parameters,
                 bool convertNull);

    // The upload record: the additional properties first, then "event_time", "event_name",
    // "params" (event parameters, then additional ones, a later key replacing an earlier one,
    // then "session_step" and "value_to_sum") and "params_type_hint".
    engine::Json JSONify(bool useLowercaseKey, const EventParameters* additionalProperties = nullptr,
                         const EventParameters* additionalParameters = nullptr) const;
    // The bare record as text, for logs.
    std::string ToString() const;

    const std::string& eventName() const { return eventName_; }
    std::optional<float> valueToSum() const { return valueToSum_; }
    std::int64_t timestamp() const { return timestamp_; }
    const std::string& isoTimestamp() const { return isoTimestamp_; }
    int index() const { return index_; }
    bool convertNull() const { return convertNull_; }
    const EventParameters& parameters() const { return parameters_; }

private:
    void AddJSONProperty(engine::Json& object, std::string_view key, const EventValue& value,
                         bool useLowercaseKey) const;

    std::string eventName_;
    std::optional<float> valueToSum_;
    std::int64_t timestamp_ = 0;
    std::string isoTimestamp_;
    int index_ = 0;
    bool convertNull_ = false;
    EventParameters parameters_;
};

// ASCII lower case, as the record keys are written.
std::string ToLowerKey(std::string_view text);

} // namespace AppEvents
