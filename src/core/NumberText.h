#pragma once
// Numbers and lists in text: server option values, comma lists of ids and counts, level
// strings, file contents. An integer is decimal with an optional '-'; by default a '+' and
// blanks around it are allowed as well, and anything else (a fraction, a word, an overflow)
// is not a number. Readers that take less say so with IntRules.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace NumberText {

struct IntRules {
    enum class Blanks {
        None,  // the digits and their sign only
        Line,  // " \t\r\n" around them
        Any,   // every C white-space character around them (also '\v' and '\f')
    };
    Blanks blanks = Blanks::Line;
    bool plus = true; // a leading '+' ("+-1" is never a number)
};
// Digits, a sign, nothing else.
inline constexpr IntRules kDigitsOnly{IntRules::Blanks::None, false};

std::optional<int> ParseInt(std::string_view text, IntRules rules = {});
std::optional<std::int64_t> ParseInt64(std::string_view text, IntRules rules = {});
// A finite decimal number, a fraction allowed; blanks around it and a '+' allowed.
std::optional<double> ParseDouble(std::string_view text);
// Every piece, empty ones included: "1,,2" is three pieces, "" is one.
std::vector<std::string_view> Split(std::string_view text, char separator);

} // namespace NumberText
