#pragma once
// Numbers in server text: option values, comma lists of ids and counts. The server's
// integers are decimal with an optional sign; surrounding blanks are allowed, anything
// else (a fraction, a word, an overflow) is not a number.
#include <optional>
#include <string_view>
#include <vector>

namespace NumberText {

std::optional<int> ParseInt(std::string_view text);
// A finite decimal number, a fraction allowed.
std::optional<double> ParseDouble(std::string_view text);
// Every piece, empty ones included: "1,,2" is three pieces, "" is one.
std::vector<std::string_view> Split(std::string_view text, char separator);

} // namespace NumberText
