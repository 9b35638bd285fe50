#pragma once
// Reader of the language-table text: one JSON array of rows, each row [id, key, text].
//
// Strings are taken exactly as they stand between their quotes: escapes are checked for
// well-formedness but not decoded, because the tables keep "\\n" as the line-break mark that
// the lookup turns into a line feed. A row that is not an array of at least three non-null
// elements, or whose key or text is not a string, is skipped. The whole text must be valid
// JSON; anything else is not a table.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct LanguageRow {
    std::string id;    // the id element as the file writes it (any JSON value)
    std::string key;   // string contents, undecoded
    std::string text;  // string contents, undecoded
};

class LanguageTable {
public:
    // Arrays and objects nested deeper than this (the table itself is level 1) are refused,
    // so hostile text cannot exhaust the stack.
    static constexpr int kMaxDepth = 256;
    // Tables are downloaded, so their size cap is a setting: a few times the largest table.
    static constexpr std::string_view kMaxBytesSetting = "limits.language_table_bytes";
    static constexpr std::size_t kDefaultMaxBytes = std::size_t{1} << 20;
    static std::size_t MaxBytes();

    // The valid rows in file order; none when the text is not a JSON array with elements
    // (an empty text, an empty array and malformed JSON included), or when the text passes the
    // budget of MaxBytes() (a warning says which limit).
    static std::optional<std::vector<LanguageRow>> Parse(std::string_view text);
};
