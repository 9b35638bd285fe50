/*
 * Looks up option text in a borrowed map and converts it on each call, keeping no results. Text
 * separates an absent key from a present one, NumberText does the parsing, and WarnMalformed
 * reports what could not be read; both flag readers get all of this through Strict. The map and
 * the characters behind `source_` are referenced, not copied, so both must outlive the object.
 */
#include "core/OptionValues.h"

#include "core/NumberText.h"
#include "engine/Debug.h"
#include "engine/FileSystem.h"
#include "engine/StringFormat.h"

const std::string* OptionValues::Text(std::string_view key) const {
    // The map's transparent comparator lets find take the string_view without building a string.
    // The pointer returned leads into the map and is good only while that entry stays there.
    const auto found = options_.find(key);
    return found == options_.end() ? nullptr : &found->second;
}

void OptionValues::WarnMalformed(std::string_view key, std::string_view value, std::string_view expected) const {
    // At most 32 characters of the value are quoted, so a very long one cannot flood the log.
    engine::Debug::LogWarning(engine::Format("{0} \"{1}\": \"{2}\" is not {3}; treated as absent", source_, key,
                                             engine::FileSystem::PrintableName(value.substr(0, 32)), expected));
}

std::optional<int> OptionValues::Strict(std::string_view key) const {
    const std::string* text = Text(key);
    if (!text) return std::nullopt;
    const std::optional<int> value = NumberText::ParseInt(*text);
    if (!value) WarnMalformed(key, *text, "an integer");
    return value;
}

std::optional<int> OptionValues::Lenient(std::string_view key, int fallback) const {
    const std::string* text = Text(key);
    if (!text) return std::nullopt;
    // The fallback covers text that is present but unreadable; an absent key has already returned
    // none above, so callers can tell the two apart.
    return NumberText::ParseInt(*text).value_or(fallback);
}

std::optional<double> OptionValues::Number(std::string_view key) const {
    const std::string* text = Text(key);
    if (!text) return std::nullopt;
    const std::optional<double> value = NumberText::ParseDouble(*text);
    if (!value) WarnMalformed(key, *text, "a number");
    return value;
}

std::optional<bool> OptionValues::Flag1(std::string_view key) const {
    const std::optional<int> value = Strict(key);
    if (!value) return std::nullopt;
    // A 2 is false here but true in FlagNonZero; 0 and 1 read the same in both.
    return *value == 1;
}

std::optional<bool> OptionValues::FlagNonZero(std::string_view key) const {
    const std::optional<int> value = Strict(key);
    if (!value) return std::nullopt;
    return *value != 0;
}

std::optional<std::vector<int>> OptionValues::List(std::string_view key, char separator) const {
    const std::string* text = Text(key);
    if (!text) return std::nullopt;
    std::vector<int> values;
    // One bad piece rejects the whole list, so no partial result gets out. "1,2," fails because
    // its third piece is empty, and an empty value fails for the same reason.
    for (std::string_view piece : NumberText::Split(*text, separator)) {
        const std::optional<int> value = NumberText::ParseInt(piece);
        if (!value) {
            WarnMalformed(key, *text, "a list of integers");
            return std::nullopt;
        }
        values.push_back(*value);
    }
    return values;
}
