/*
 * Parses numbers by narrowing a string view step by step (blanks off both ends, then one plus
 * sign) and handing the rest to std::from_chars, which has to consume it to the last character.
 * ParseInt and ParseInt64 share one template, and ParseDouble follows the same path with fixed
 * blank rules. No text is copied: the pieces from Split point into the caller's text, which must
 * outlive them.
 */
#include "core/NumberText.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace {

using NumberText::IntRules;

std::string_view Trimmed(std::string_view text, IntRules::Blanks blanks) {
    const auto blank = [blanks](char c) {
        // The cast matters for bytes above 127: where char is signed they would reach isspace as
        // negative values, which is undefined behaviour.
        if (blanks == IntRules::Blanks::Any) return std::isspace(static_cast<unsigned char>(c)) != 0;
        return blanks == IntRules::Blanks::Line && (c == ' ' || c == '\t' || c == '\r' || c == '\n');
    };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// from_chars takes no leading '+'.
std::string_view WithoutPlus(std::string_view text) {
    // "+-1" keeps its plus so that from_chars rejects it; stripped, it would read as -1. A lone
    // "+" is kept too and fails the same way.
    return text.size() > 1 && text.front() == '+' && text[1] != '-' ? text.substr(1) : text;
}

template <class T>
std::optional<T> ParseWhole(std::string_view text, IntRules rules) {
    std::string_view digits = Trimmed(text, rules.blanks);
    if (rules.plus) digits = WithoutPlus(digits);
    T value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars reports success for "12a" and stops at the 'a', so the comparison of `end` is
    // what rejects trailing text. Overflow arrives through `ec`.
    if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

} // namespace

namespace NumberText {

std::optional<int> ParseInt(std::string_view text, IntRules rules) { return ParseWhole<int>(text, rules); }

std::optional<std::int64_t> ParseInt64(std::string_view text, IntRules rules) {
    return ParseWhole<std::int64_t>(text, rules);
}

std::optional<double> ParseDouble(std::string_view text) {
    const std::string_view digits = WithoutPlus(Trimmed(text, IntRules::Blanks::Line));
    double value = 0;
    const auto [end, ec] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed);
    // Fixed format stops at the 'e' of "1e5", which the `end` check then rejects. The words "inf"
    // and "nan" do parse, so isfinite has to turn them away.
    if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        // "1,,2" gives "1" (start becomes 2), an empty piece (start becomes 3), then "2" from the
        // final branch. After a separator at the very end, start equals the size, which substr
        // accepts, giving an empty last piece.
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

} // namespace NumberText
