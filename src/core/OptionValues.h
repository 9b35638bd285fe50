#pragma once
// Typed reads of a server option dictionary, one mode per kind of option. Each returns
// none when the key is absent; a value that the mode cannot read is logged as a warning
// (naming the key) and also gives none, so the caller applies the option's absent rule
// instead of failing the rest of the pass.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class OptionValues {
public:
    using Dictionary = std::map<std::string, std::string, std::less<>>;

    // `source` names the pass in warnings, e.g. "[GameDataManager] option".
    OptionValues(const Dictionary& options, std::string_view source) : options_(options), source_(source) {}

    const std::string* Text(std::string_view key) const;
    // A decimal integer.
    std::optional<int> Strict(std::string_view key) const;
    // A decimal integer, or `fallback` for any other text (not logged: the server's words
    // are expected here).
    std::optional<int> Lenient(std::string_view key, int fallback) const;
    // A decimal number, a fraction allowed.
    std::optional<double> Number(std::string_view key) const;
    // An integer: true only for 1.
    std::optional<bool> Flag1(std::string_view key) const;
    // An integer: true unless 0.
    std::optional<bool> FlagNonZero(std::string_view key) const;
    // Integers joined by `separator`; none when any piece is not one.
    std::optional<std::vector<int>> List(std::string_view key, char separator) const;

private:
    void WarnMalformed(std::string_view key, std::string_view value, std::string_view expected) const;

    const Dictionary& options_;
    std::string_view source_;
};
