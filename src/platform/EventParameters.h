#pragma once
// Parameters of an analytics event as the SDKs and the game's own uploader take them:
// text keys in the order they were first set, each with one boxed value. Events carry
// a few dozen entries at most, so a flat list beats a hashed map here.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

// A boxed parameter value; monostate is a null the caller passed.
using EventValue = std::variant<std::monostate, bool, int, std::int64_t, float, double, std::string>;

// The value's text form as the events spell it: decimal numbers in their shortest exact
// form ("1.5"), "True"/"False", the text itself, and "" for null.
std::string EventValueText(const EventValue& value);

bool IsNull(const EventValue& value);
bool IsFloating(const EventValue& value); // float or double
// The value as a number, bools as 1 or 0; none for text and null.
std::optional<double> NumericValue(const EventValue& value);

template <class Value>
class OrderedParameters {
public:
    using Entry = std::pair<std::string, Value>;

    OrderedParameters() = default;
    OrderedParameters(std::initializer_list<Entry> entries) {
        for (const Entry& entry : entries) Set(entry.first, entry.second);
    }

    // A key already present keeps its place and takes the new value.
    void Set(std::string_view key, Value value) {
        if (Value* present = FindMutable(key)) {
            *present = std::move(value);
            return;
        }
        entries_.emplace_back(std::string(key), std::move(value));
    }

    const Value* Find(std::string_view key) const {
        auto it = std::find_if(entries_.begin(), entries_.end(), [key](const Entry& e) { return e.first == key; });
        return it == entries_.end() ? nullptr : &it->second;
    }
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }

    bool Remove(std::string_view key) {
        auto it = std::find_if(entries_.begin(), entries_.end(), [key](const Entry& e) { return e.first == key; });
        if (it == entries_.end()) return false;
        entries_.erase(it);
        return true;
    }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

    bool operator==(const OrderedParameters&) const = default;

private:
    Value* FindMutable(std::string_view key) {
        auto it = std::find_if(entries_.begin(), entries_.end(), [key](const Entry& e) { return e.first == key; });
        return it == entries_.end() ? nullptr : &it->second;
    }

    std::vector<Entry> entries_;
};

using EventParameters = OrderedParameters<EventValue>;
using TextParameters = OrderedParameters<std::string>;

// "{KEY: value, ...}" for a debug line, with the values of secret-looking keys (ids,
// tokens, keys: "HV_UID", "PLAYER_UID") masked.
std::string ParametersForLog(const EventParameters& parameters);
std::string ParametersForLog(const TextParameters& parameters);

} // namespace platform
