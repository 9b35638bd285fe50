/*
 * Represents one analytics event and renders it as a JSON record. The constructor fixes the name,
 * index and time, so rendering again later keeps the original moment. JSONify layers the caller's
 * extra properties and parameters with the event's own data, and AddJSONProperty converts each
 * value and, on request, lowercases its key.
 */
#include "analytics/pipeline/AppEventItem.h"

#include "analytics/pipeline/AppEventUtility.h"
#include "engine/Time.h"

namespace AppEvents {

std::string ToLowerKey(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

namespace {

engine::Json NumberOf(const EventValue& value) {
    return std::visit(
        [](const auto& v) -> engine::Json {
            using T = std::decay_t<decltype(v)>;
            // bool must be tested first, since it also counts as arithmetic and would otherwise be
            // written as true or false instead of 1 or 0.
            if constexpr (std::is_same_v<T, bool>) return v ? 1 : 0;
            else if constexpr (std::is_same_v<T, float>) return engine::ToJsonValue(v); // shortest float text
            else if constexpr (std::is_arithmetic_v<T>) return v;
            else return nullptr;
        },
        value);
}

} // namespace

AppEventItem::AppEventItem(int index, std::string eventName, std::optional<float> valueToSum,
                           EventParameters parameters, bool convertNull)
    : eventName_(std::move(eventName)), valueToSum_(valueToSum), index_(index), convertNull_(convertNull),
      parameters_(std::move(parameters)) {
    // One clock reading, so both stamps name the same moment.
    const std::int64_t micros = engine::Time::UtcNowMicros();
    // Whole seconds counted from EPOCH_START; the fraction is dropped by the integer division.
    timestamp_ = micros / 1'000'000 - AppEventUtility::EPOCH_START;
    isoTimestamp_ = AppEventUtility::IsoTimestamp(micros);
}

void AppEventItem::AddJSONProperty(engine::Json& object, std::string_view key, const EventValue& value,
                                   bool useLowercaseKey) const {
    const std::string name = useLowercaseKey ? ToLowerKey(key) : std::string(key);
    // Text and null are handled before NumberOf, which would turn both into a JSON null. A null
    // becomes "" when convertNull_ is set.
    if (const auto* text = std::get_if<std::string>(&value)) object[name] = *text;
    else if (platform::IsNull(value)) object[name] = convertNull_ ? engine::Json("") : engine::Json(nullptr);
    else object[name] = NumberOf(value);
}

engine::Json AppEventItem::JSONify(bool useLowercaseKey, const EventParameters* additionalProperties,
                                   const EventParameters* additionalParameters) const {
    engine::Json record = engine::Json::object();
    if (additionalProperties)
        for (const auto& [key, value] : *additionalProperties) AddJSONProperty(record, key, value, useLowercaseKey);

    engine::Json params = engine::Json::object();
    engine::Json hints = engine::Json::object();
    // The event's own parameters go first, so an additional one with the same final key replaces
    // the value.
    for (const EventParameters* source : {&parameters_, additionalParameters}) {
        if (!source) continue;
        for (const auto& [key, value] : *source) {
            AddJSONProperty(params, key, value, useLowercaseKey);
            // The hint uses the same key form as the parameter, so that the two can be matched.
            if (platform::IsFloating(value)) hints[useLowercaseKey ? ToLowerKey(key) : key] = "float";
        }
    }
    // Written after the loops so that these two entries win over parameters of the same name. An
    // event without a value to sum sends 0.
    params[KEY_SESSION_EVENTS] = index_;
    params[KEY_VALUE_TO_SUM] = valueToSum_ ? engine::ToJsonValue(*valueToSum_) : engine::Json(0);

    record[KEY_EVENT_TIME] = isoTimestamp_;
    record[KEY_EVENT_NAME] = useLowercaseKey ? ToLowerKey(eventName_) : eventName_;
    record[KEY_PARAMS] = std::move(params);
    record[KEY_PARAMS_TYPE_HINT] = std::move(hints);
    return record;
}

std::string AppEventItem::ToString() const { return engine::DumpJson(JSONify(false)); }

} // namespace AppEvents
