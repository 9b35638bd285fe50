#pragma once
// The analytics dictionary: text keys to boxed values, kept in insertion order (records
// write their parameters in the order they were set).
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace AppEvents {

// A boxed parameter value. monostate is the null a caller may pass.
using EventValue = std::variant<std::monostate, bool, int, std::int64_t, float, double, std::string>;

bool IsNull(const EventValue& value);
bool IsFloating(const EventValue& value); // float or double
// The value as a number (bools as 1 or 0); none for text and null.
std::optional<double> NumericValue(const EventValue& value);

class EventParameters {
public:
    using Entry = std::pair<std::string, EventValue>;

    EventParameters() = default;
    EventParameters(std::initializer_list<Entry> entries);

    // Sets a key; an existing key keeps its place and takes the new value.
    void Set(std::string_view key, EventValue value);
    bool Remove(std::string_view key);
    const EventValue* Find(std::string_view key) const;
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

    friend bool operator==(const EventParameters&, const EventParameters&) = default;

private:
    std::vector<Entry> entries_;
};

} // namespace AppEvents
