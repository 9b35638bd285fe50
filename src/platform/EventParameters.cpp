/*
 * Spells boxed event values as text or numbers and joins whole parameter lists into one debug
 * line. The value functions dispatch on the type held in the variant. Both ParametersForLog
 * overloads go through one joining template and differ only in the function that spells a value.
 * For a key judged secret the mask is written instead, and its value is not even converted.
 */
#include "platform/EventParameters.h"

#include <array>
#include <charconv>

#include "engine/HttpRedaction.h"

namespace platform {
namespace {

template <class Number>
std::string ShortestText(Number number) {
    // The shortest form of a double needs at most 24 characters, so 64 leaves room. to_chars
    // writes no terminator, which is why the text is cut at `end`.
    std::array<char, 64> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number);
    if (error != std::errc()) return {};
    return std::string(buffer.data(), end);
}

template <class Value>
std::string JoinForLog(const OrderedParameters<Value>& parameters, std::string (*text)(const Value&)) {
    std::string out = "{";
    for (const auto& [key, value] : parameters) {
        // `out` already holds the brace, so a size above 1 means an earlier entry was written.
        if (out.size() > 1) out += ", ";
        out += key;
        out += ": ";
        out += engine::HttpRedaction::IsSecretName(key) ? std::string(engine::HttpRedaction::kMask) : text(value);
    }
    out += "}";
    return out;
}

std::string Identity(const std::string& value) { return value; }

} // namespace

std::string EventValueText(const EventValue& value) {
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(int v) const { return std::to_string(v); }
        std::string operator()(std::int64_t v) const { return std::to_string(v); }
        // Kept as a float: 0.1f gives "0.1", while widening it to double first would give
        // "0.10000000149011612".
        std::string operator()(float v) const { return ShortestText(v); }
        std::string operator()(double v) const { return ShortestText(v); }
        std::string operator()(bool v) const { return v ? "True" : "False"; }
        std::string operator()(const std::string& v) const { return v; }
    };
    return std::visit(Visitor{}, value);
}

bool IsNull(const EventValue& value) { return std::holds_alternative<std::monostate>(value); }

bool IsFloating(const EventValue& value) {
    return std::holds_alternative<float>(value) || std::holds_alternative<double>(value);
}

std::optional<double> NumericValue(const EventValue& value) {
    return std::visit(
        [](const auto& v) -> std::optional<double> {
            using T = std::decay_t<decltype(v)>;
            // The int64 case can round: beyond 2^53 a double no longer holds every whole number.
            if constexpr (std::is_same_v<T, bool>) return v ? 1.0 : 0.0;
            else if constexpr (std::is_arithmetic_v<T>) return static_cast<double>(v);
            else return std::nullopt;
        },
        value);
}

std::string ParametersForLog(const EventParameters& parameters) { return JoinForLog(parameters, &EventValueText); }
std::string ParametersForLog(const TextParameters& parameters) { return JoinForLog(parameters, &Identity); }

} // namespace platform
