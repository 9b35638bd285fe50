/*
 * Checks a language table's text against the JSON grammar and copies out its usable rows in one
 * forward pass. LanguageTable::Parse builds a budget from the size setting and hands it to a
 * Reader, whose Table walks the outer array while Value recurses into whatever each element holds.
 * The helpers share the cursor pos_, and a false from one of them ends the whole read, so the
 * cursor is not restored on failure. Until Table copies a row, the elements are views into the
 * caller's text.
 */
#include "core/locale/LanguageTable.h"

#include <array>

#include "core/NumberText.h"
#include "engine/Debug.h"
#include "engine/Json.h"
#include "engine/Settings.h"
#include "engine/StringFormat.h"

namespace {

enum class Kind { Null, Scalar, String, Array, Object };

// Both views point into the text being read and own nothing; content stays empty for kinds other
// than String.
struct Element {
    Kind kind = Kind::Null;
    std::string_view raw;      // the element's source text
    std::string_view content;  // for strings: between the quotes
};

// A single pass over the text. Each Parse* leaves pos_ after what it read, or returns false.
class Reader {
public:
    Reader(std::string_view text, const engine::JsonBudget& budget) : s_(text), counter_(budget) {}

    const engine::JsonBudgetCounter& counter() const { return counter_; }

    std::optional<std::vector<LanguageRow>> Table() {
        // The outer array is charged to the budget by hand, as one value and one level, because it
        // is read here and not through Value.
        if (!counter_.Bytes(s_.size()) || !counter_.Value() || !counter_.Enter()) return std::nullopt;
        // A UTF-8 byte order mark is three bytes that JSON's grammar has no place for, so it is
        // stepped over first.
        if (s_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
        SkipSpace();
        if (!Take('[')) return std::nullopt;

        std::vector<LanguageRow> rows;
        // Counts skipped rows too: a table holding only unusable rows yields an empty list, while
        // an empty array yields no table.
        std::size_t elements = 0;
        SkipSpace();
        if (!Take(']')) {
            for (;;) {
                Element element;
                std::array<Element, 3> items;
                std::size_t itemCount = 0;
                if (!Value(2, element, &items, &itemCount)) return std::nullopt; // the table itself is level 1
                ++elements;
                // The id is copied raw, so a string id keeps its quotes (7 stays 7, "7" stays "7"
                // in quotes), while key and text are copied without theirs.
                if (IsRow(element, items, itemCount))
                    rows.push_back({std::string(items[0].raw), std::string(items[1].content),
                                    std::string(items[2].content)});
                SkipSpace();
                // After a comma another value must follow: in "[1,]" the next Value meets the
                // bracket, tries it as a number and fails.
                if (Take(',')) continue;
                if (Take(']')) break;
                return std::nullopt;
            }
        }
        SkipSpace();
        // Anything but white space after the closing bracket makes the text invalid.
        if (pos_ != s_.size() || elements == 0) return std::nullopt;
        return rows;
    }

private:
    // Elements past the third are allowed and ignored. The count is tested first because unfilled
    // items keep their default kind, Null.
    static bool IsRow(const Element& element, const std::array<Element, 3>& items, std::size_t count) {
        return element.kind == Kind::Array && count >= 3 && items[0].kind != Kind::Null &&
               items[1].kind == Kind::String && items[2].kind == Kind::String;
    }

    // Any JSON value. For an array, `items` (when given) receives its first three elements.
    bool Value(int depth, Element& out, std::array<Element, 3>* items, std::size_t* itemCount) {
        // Tested before any recursion, so the depth of the calls is bounded by the constant and
        // not by the text.
        if (depth > LanguageTable::kMaxDepth) return false;
        if (!counter_.Value()) return false;
        SkipSpace();
        if (AtEnd()) return false;
        // Taken after the white space, so an element's raw text starts at its first character.
        const std::size_t start = pos_;
        switch (s_[pos_]) {
        case '"': {
            std::string_view content;
            if (!String(content)) return false;
            out = {Kind::String, Since(start), content};
            return true;
        }
        case '[': {
            ++pos_;
            if (!counter_.Enter()) return false;
            std::size_t count = 0;
            SkipSpace();
            if (!Take(']')) {
                for (;;) {
                    Element child;
                    if (!Value(depth + 1, child, nullptr, nullptr)) return false;
                    // Children are read with null items, so only the row's own first three
                    // elements are recorded, not those of arrays nested in it.
                    if (items && count < items->size()) (*items)[count] = child;
                    ++count;
                    SkipSpace();
                    if (Take(',')) continue;
                    if (Take(']')) break;
                    return false;
                }
            }
            counter_.Leave();
            if (itemCount) *itemCount = count;
            out = {Kind::Array, Since(start), {}};
            return true;
        }
        case '{': {
            ++pos_;
            if (!counter_.Enter()) return false;
            SkipSpace();
            if (!Take('}')) {
                for (;;) {
                    // Also reached after a comma, where String insists on another quoted name, so
                    // a trailing comma in an object is refused.
                    SkipSpace();
                    std::string_view name;
                    if (!String(name)) return false;
                    SkipSpace();
                    if (!Take(':')) return false;
                    if (!counter_.Member()) return false;
                    Element member;
                    if (!Value(depth + 1, member, nullptr, nullptr)) return false;
                    SkipSpace();
                    if (Take(',')) continue;
                    if (Take('}')) break;
                    return false;
                }
            }
            counter_.Leave();
            out = {Kind::Object, Since(start), {}};
            return true;
        }
        case 't':
            if (!Word("true")) return false;
            out = {Kind::Scalar, Since(start), {}};
            return true;
        case 'f':
            if (!Word("false")) return false;
            out = {Kind::Scalar, Since(start), {}};
            return true;
        case 'n':
            if (!Word("null")) return false;
            out = {Kind::Null, Since(start), {}};
            return true;
        // Whatever starts no other kind must be a number; a stray character fails in Digits.
        default:
            if (!Number()) return false;
            out = {Kind::Scalar, Since(start), {}};
            return true;
        }
    }

    // At an opening quote; `content` is what lies between the quotes, escapes and all.
    bool String(std::string_view& content) {
        if (!Take('"')) return false;
        const std::size_t start = pos_;
        while (!AtEnd()) {
            // Unsigned, because with a signed char the bytes of UTF-8 text would be negative and
            // fail the control character test below.
            const auto c = static_cast<unsigned char>(s_[pos_]);
            if (c == '"') {
                content = s_.substr(start, pos_ - start);
                ++pos_;
                return true;
            }
            if (c < 0x20) return false;
            ++pos_;
            if (c != '\\') continue;
            if (AtEnd()) return false;
            // The escaped character is consumed here, so an escaped quote does not end the string
            // at the top of the loop.
            const char escaped = s_[pos_++];
            switch (escaped) {
            case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
                break;
            case 'u':
                for (int i = 0; i < 4; ++i)
                    if (AtEnd() || !IsHex(s_[pos_++])) return false;
                break;
            default:
                return false;
            }
        }
        return false;
    }

    // Reads the longest number it can and leaves the rest: for 01 it stops after the 0, and the
    // caller then fails because a 1 is neither a comma nor a closing bracket.
    bool Number() {
        Take('-');
        if (Take('0')) {
            // a leading zero stands alone
        } else if (!Digits()) {
            return false;
        }
        if (Take('.') && !Digits()) return false;
        if (Take('e') || Take('E')) {
            // At most one sign is taken, so 1e+-5 fails in Digits.
            if (!Take('+')) Take('-');
            if (!Digits()) return false;
        }
        return true;
    }

    bool Digits() {
        const std::size_t start = pos_;
        while (!AtEnd() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
        return pos_ > start;
    }

    bool Word(std::string_view word) {
        if (s_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }

    static bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

    void SkipSpace() {
        while (!AtEnd() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) ++pos_;
    }
    bool Take(char c) {
        if (AtEnd() || s_[pos_] != c) return false;
        ++pos_;
        return true;
    }
    bool AtEnd() const { return pos_ >= s_.size(); }
    std::string_view Since(std::size_t start) const { return s_.substr(start, pos_ - start); }

    std::string_view s_;
    std::size_t pos_ = 0;
    engine::JsonBudgetCounter counter_;
};

} // namespace

// An unset setting gives the default quietly; "abc", "0" or "-5" gives it with a warning. It is
// read anew on each Parse, so a changed setting applies to the next table.
std::size_t LanguageTable::MaxBytes() {
    const std::string text = engine::Settings::Get(kMaxBytesSetting);
    const std::optional<int> bytes = text.empty() ? std::nullopt : NumberText::ParseInt(text);
    if (!text.empty() && (!bytes || *bytes <= 0))
        engine::Debug::LogWarning(engine::Format("[LanguageTable] setting {0} is not a positive byte count; using {1}",
                                                 kMaxBytesSetting, kDefaultMaxBytes));
    return bytes && *bytes > 0 ? static_cast<std::size_t>(*bytes) : kDefaultMaxBytes;
}

std::optional<std::vector<LanguageRow>> LanguageTable::Parse(std::string_view text) {
    engine::JsonBudget budget = engine::JsonBudget::ForBytes(MaxBytes());
    budget.maxDepth = kMaxDepth;
    Reader reader(text, budget);
    std::optional<std::vector<LanguageRow>> rows = reader.Table();
    // The counter has an error only when a limit was passed; plain malformed text returns none
    // without a warning, and the caller decides what to log.
    if (!rows && !reader.counter().error().empty())
        engine::Debug::LogWarning("[LanguageTable] not read: " + reader.counter().error());
    return rows;
}
