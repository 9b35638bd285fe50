#pragma once
// Composite format strings as the game writes them: "{0}", "{1,-5}", "{0:N0}", "{0:0.00}",
// "{{" and "}}". Numbers use "." as the decimal point and a settable group separator.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace engine {

// One argument of a format call. Text is borrowed: the argument lives for one call only.
class FormatArg {
public:
    using Value = std::variant<std::int64_t, std::uint64_t, double, float, bool, char, std::string_view>;

    template <typename T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
    FormatArg(T v) {   // implicit: Format() builds these from its arguments
        if constexpr (std::is_signed_v<T>) {
            value_ = static_cast<std::int64_t>(v);
        } else {
            value_ = static_cast<std::uint64_t>(v);
        }
    }
    FormatArg(bool v) : value_(v) {}
    FormatArg(char v) : value_(v) {}
    FormatArg(float v) : value_(v) {}
    FormatArg(double v) : value_(v) {}
    FormatArg(long double v) : value_(static_cast<double>(v)) {}
    FormatArg(std::string_view v) : value_(v) {}
    FormatArg(const std::string& v) : value_(std::string_view(v)) {}
    FormatArg(const char* v) : value_(v ? std::string_view(v) : std::string_view()) {}

    const Value& value() const { return value_; }

private:
    Value value_;
};

// The core: formats with the current group separator, or with the one given.
std::string FormatList(std::string_view format, std::span<const FormatArg> args);
std::string FormatList(std::string_view format, std::span<const FormatArg> args,
                       std::string_view groupSeparator);

template <typename... Args>
std::string Format(std::string_view format, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return FormatList(format, {});
    } else {
        const FormatArg list[] = {FormatArg(args)...};
        return FormatList(format, list);
    }
}

// One value with one format specifier, as value.ToString("N0") would give. An empty spec is
// the default text. A spec the value cannot take logs a warning and gives the default text.
std::string FormatValue(const FormatArg& value, std::string_view spec = {});
std::string FormatValue(const FormatArg& value, std::string_view spec, std::string_view groupSeparator);

// Thousands separator used by "N" and "#,0"; "," until changed.
void SetNumberGroupSeparator(std::string separator);
std::string NumberGroupSeparator();

} // namespace engine
