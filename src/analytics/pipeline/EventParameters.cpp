/*
 * Keeps parameters in one flat vector searched from the front, so lookups are linear and iteration
 * follows insertion order. Set is the only way a key is added, which keeps keys unique. The free
 * functions classify a boxed value by its held type.
 */
#include "analytics/pipeline/EventParameters.h"

#include <algorithm>

namespace AppEvents {

bool IsNull(const EventValue& value) { return std::holds_alternative<std::monostate>(value); }

bool IsFloating(const EventValue& value) {
    return std::holds_alternative<float>(value) || std::holds_alternative<double>(value);
}

std::optional<double> NumericValue(const EventValue& value) {
    return std::visit(
        [](const auto& v) -> std::optional<double> {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>) return v ? 1.0 : 0.0;
            else if constexpr (std::is_arithmetic_v<T>) return static_cast<double>(v);
            else return std::nullopt;
        },
        value);
}

EventParameters::EventParameters(std::initializer_list<Entry> entries) {
    // A repeated key keeps its first place and takes its last value: a=1, b=2, a=3 ends as a=3,
    // b=2.
    for (const auto& [key, value] : entries) Set(key, value);
}

void EventParameters::Set(std::string_view key, EventValue value) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [key](const Entry& e) { return e.first == key; });
    if (it != entries_.end()) it->second = std::move(value);
    else entries_.emplace_back(std::string(key), std::move(value));
}

bool EventParameters::Remove(std::string_view key) {
    return std::erase_if(entries_, [key](const Entry& e) { return e.first == key; }) != 0;
}

// The pointer aims into entries_, so a later Set that adds a key, or a Remove, can leave it
// dangling.
const EventValue* EventParameters::Find(std::string_view key) const {
    auto it = std::find_if(entries_.begin(), entries_.end(), [key](const Entry& e) { return e.first == key; });
    return it == entries_.end() ? nullptr : &it->second;
}

} // namespace AppEvents
