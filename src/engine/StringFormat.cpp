/*
 * Turns text with numbered placeholders, or a single value, into a string. FormatList scans the
 * text, ParseItem cuts out a placeholder, and FormatOne formats its argument by default, by a
 * standard letter or by a custom pattern. Numbers first become a Decimal, so rounding and layout
 * work on decimal digits and not on binary fractions. A format that does not fit comes back as no
 * value, which the public functions turn into a warning and readable text. The group separator is
 * shared state behind a mutex, copied once per call.
 */
#include "engine/StringFormat.h"

#include "engine/Debug.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <mutex>
#include <optional>
#include <vector>

namespace engine {
namespace {

std::mutex separatorMutex;
// Call with separatorMutex held. The string is never deleted, so it can still be used while static
// objects are destroyed at exit.
std::string& SeparatorStorage() {
    static std::string* separator = new std::string(",");
    return *separator;
}

// A number as decimal digits: value = 0.d1d2d3... x 10^scale. No leading or trailing zeros
// in digits; empty digits is zero.
struct Decimal {
    bool negative = false;
    std::string digits;
    // 123.45 is "12345" with scale 3, and 0.00123 is "123" with scale -2.
    int scale = 0;

    bool IsZero() const { return digits.empty(); }

    // Removing a leading zero moves the point, so scale drops with it: "0012" at scale 3 becomes
    // "12" at scale 1. Trailing zeros leave scale alone.
    void Trim() {
        while (!digits.empty() && digits.back() == '0') {
            digits.pop_back();
        }
        std::size_t lead = 0;
        while (lead < digits.size() && digits[lead] == '0') {
            ++lead;
        }
        digits.erase(0, lead);
        scale -= static_cast<int>(lead);
        if (digits.empty()) {
            scale = 0;
        }
    }

    // Keeps the first `keep` digits, rounding half away from zero.
    void RoundTo(int keep) {
        // Nothing to cut; At supplies zeros for positions past the end.
        if (keep >= static_cast<int>(digits.size())) {
            return;
        }
        // The first digit lies beyond the one that decides the rounding, so the result is zero:
        // 0.04 has scale -1, and no decimals means keep -1.
        if (keep < 0) {
            digits.clear();
            scale = 0;
            return;
        }
        const bool up = digits[static_cast<std::size_t>(keep)] >= '5';
        digits.resize(static_cast<std::size_t>(keep));
        if (up) {
            // The carry runs through nines: "996" kept to two digits becomes "00", then "100" with
            // scale one higher, and Trim leaves "1".
            int i = keep - 1;
            while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') {
                digits[static_cast<std::size_t>(i)] = '0';
                --i;
            }
            // Also taken when keep is 0: 0.5 without decimals loses its only digit and becomes "1"
            // at scale 1.
            if (i < 0) {
                digits.insert(digits.begin(), '1');
                ++scale;
            } else {
                ++digits[static_cast<std::size_t>(i)];
            }
        }
        Trim();
    }

    // The integer part takes `scale` digits, so 2.675 (scale 1) to two decimals keeps three and
    // gives 2.68.
    void RoundToDecimals(int decimals) { RoundTo(scale + decimals); }

    // Digit at position pos counted from the first significant digit; zeros outside.
    char At(int pos) const {
        return pos >= 0 && pos < static_cast<int>(digits.size()) ? digits[static_cast<std::size_t>(pos)] : '0';
    }

    // Integer part without leading zeros ("" below one).
    std::string IntegerDigits() const {
        std::string out;
        for (int i = 0; i < scale; ++i) {
            out += At(i);
        }
        return out;
    }

    // With a negative scale the first positions lie before the digits and come out as zeros: 0.05
    // (scale -1) gives "05" for a count of 2.
    std::string FractionDigits(int count) const {
        std::string out;
        for (int k = 0; k < count; ++k) {
            out += At(scale + k);
        }
        return out;
    }
};

enum class Kind { Integer, Floating, Other };

struct NumberValue {
    Kind kind = Kind::Other;
    Decimal number;
    bool isFloat = false;        // single precision: fewer digits before the exponent form
    bool special = false;        // NaN or infinity
    std::string specialText;
};

template <typename F>
Decimal FromFloating(F v) {
    Decimal d;
    // A negative zero keeps the flag, but Sign ignores it.
    d.negative = std::signbit(v);
    if (v == 0) {
        return d;
    }
    std::array<char, 64> buf{};
    // Without a precision, to_chars gives the shortest digits that read back as the same F, so
    // 0.1f yields just "1". NaN and infinity must be sorted out before, since their text has no
    // exponent to find.
    const auto result = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(v), std::chars_format::scientific);
    const std::string_view text(buf.data(), static_cast<std::size_t>(result.ptr - buf.data()));
    const std::size_t e = text.find('e');
    for (std::size_t i = 0; i < e; ++i) {
        if (text[i] != '.') {
            d.digits += text[i];
        }
    }
    int exponent = 0;
    std::string_view expText = text.substr(e + 1);
    // from_chars does not accept a leading plus.
    if (!expText.empty() && expText.front() == '+') {
        expText.remove_prefix(1);
    }
    std::from_chars(expText.data(), expText.data() + expText.size(), exponent);
    // The printed form has its point after the first digit, Decimal before it: 1234.5 is
    // 1.2345e+03 and gets scale 4.
    d.scale = exponent + 1;
    d.Trim();
    return d;
}

// An integer's scale is its digit count: 42 is "42" with scale 2. Zero keeps empty digits.
Decimal FromUnsigned(std::uint64_t magnitude, bool negative) {
    Decimal d;
    d.negative = negative;
    if (magnitude != 0) {
        d.digits = std::to_string(magnitude);
        d.scale = static_cast<int>(d.digits.size());
    }
    return d;
}

template <typename F>
NumberValue FloatingValue(F v, bool isFloat) {
    NumberValue n;
    n.kind = Kind::Floating;
    n.isFloat = isFloat;
    // These values have no digits. They carry ready text, which the formatters return before they
    // look at `number`.
    if (std::isnan(v)) {
        n.special = true;
        n.specialText = "NaN";
    } else if (std::isinf(v)) {
        n.special = true;
        n.specialText = v < 0 ? "-Infinity" : "Infinity";
    } else {
        n.number = FromFloating(v);
    }
    return n;
}

NumberValue ToNumber(const FormatArg::Value& value) {
    if (const auto* i = std::get_if<std::int64_t>(&value)) {
        NumberValue n;
        n.kind = Kind::Integer;
        const bool negative = *i < 0;
        // Through unsigned so the most negative value has a magnitude too.
        const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(*i) : static_cast<std::uint64_t>(*i);
        n.number = FromUnsigned(magnitude, negative);
        return n;
    }
    if (const auto* u = std::get_if<std::uint64_t>(&value)) {
        NumberValue n;
        n.kind = Kind::Integer;
        n.number = FromUnsigned(*u, false);
        return n;
    }
    if (const auto* d = std::get_if<double>(&value)) {
        return FloatingValue(*d, false);
    }
    // Kept apart from double so the digits are the shortest for a float; widened first, 0.1f would
    // show as 0.10000000149011612.
    if (const auto* f = std::get_if<float>(&value)) {
        return FloatingValue(*f, true);
    }
    return {};
}

// A value rounded to zero loses its minus: -0.004 with two decimals is "0.00".
std::string Sign(const Decimal& d) { return d.negative && !d.IsZero() ? "-" : ""; }

std::string Group(const std::string& integerDigits, std::string_view separator) {
    std::string out;
    const std::size_t n = integerDigits.size();
    for (std::size_t i = 0; i < n; ++i) {
        out += integerDigits[i];
        // Groups are counted from the units: in "1234567" the digits 1 and 4 have 6 and 3 digits
        // after them, which gives 1,234,567 with a comma.
        const std::size_t fromRight = n - 1 - i;
        if (fromRight > 0 && fromRight % 3 == 0) {
            out += separator;
        }
    }
    return out;
}

// "F" and "N": integer part, then exactly `decimals` digits.
std::string Fixed(Decimal d, int decimals, bool grouped, std::string_view separator) {
    // Rounding comes first because it can add an integer digit: 9.996 to two decimals is 10.00.
    d.RoundToDecimals(decimals);
    std::string integer = d.IntegerDigits();
    if (integer.empty()) {
        integer = "0";
    }
    std::string out = Sign(d) + (grouped ? Group(integer, separator) : integer);
    if (decimals > 0) {
        out += '.';
        out += d.FractionDigits(decimals);
    }
    return out;
}

// minDigits pads and never cuts: with 2, an exponent of 5 gives "05" and 120 stays "120".
std::string Exponent(int exponent, int minDigits, bool plusSign) {
    std::string digits = std::to_string(std::abs(exponent));
    if (static_cast<int>(digits.size()) < minDigits) {
        digits.insert(0, static_cast<std::size_t>(minDigits) - digits.size(), '0');
    }
    return (exponent < 0 ? "-" : (plusSign ? "+" : "")) + digits;
}

// "E": one digit, `decimals` more, then the exponent with at least three digits.
std::string Scientific(Decimal d, int decimals, char letter) {
    // One digit stands before the point, so one more than `decimals` is kept: 12345 with two
    // decimals gives 1.23E+004.
    d.RoundTo(decimals + 1);
    std::string out = Sign(d);
    out += d.At(0);
    if (decimals > 0) {
        out += '.';
        for (int k = 1; k <= decimals; ++k) {
            out += d.At(k);
        }
    }
    // Scale counts from a point before the first digit, the printed exponent from one after it.
    // Zero has scale 0 and would otherwise show -1.
    const int exponent = d.IsZero() ? 0 : d.scale - 1;
    return out + letter + Exponent(exponent, 3, true);
}

// "G" and the default text: plain digits, or the exponent form when the number is too
// large for `maxDigits` or below 0.0001.
std::string General(const Decimal& d, int maxDigits, char letter) {
    if (d.IsZero()) {
        return "0";
    }
    std::string out = Sign(d);
    // 0.0001 has scale -3 and stays plain; 0.00001 has scale -4 and prints as 1E-05.
    if (d.scale > maxDigits || d.scale < -3) {
        out += d.digits[0];
        if (d.digits.size() > 1) {
            out += '.';
            out += d.digits.substr(1);
        }
        return out + letter + Exponent(d.scale - 1, 2, true);
    }
    // Below one, -scale zeros stand between the point and the digits: 0.05 has scale -1 and needs
    // one.
    if (d.scale <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-d.scale), '0');
        return out + d.digits;
    }
    out += d.IntegerDigits();
    // Digits past the scale are the fraction. The double 1500 is "15" at scale 4: IntegerDigits
    // fills it up to "1500", and no point follows.
    if (static_cast<int>(d.digits.size()) > d.scale) {
        out += '.';
        out += d.digits.substr(static_cast<std::size_t>(d.scale));
    }
    return out;
}

std::string DefaultNumber(const NumberValue& n) {
    if (n.special) {
        return n.specialText;
    }
    if (n.kind == Kind::Integer) {
        return Sign(n.number) + (n.number.IsZero() ? "0" : n.number.IntegerDigits());
    }
    // The limit grows with the digit count, so a 16-digit whole number stays plain, while 1e15,
    // one digit at scale 16, exceeds 15 and prints as 1E+15.
    const int threshold = n.isFloat ? 7 : 15;
    return General(n.number, std::max(static_cast<int>(n.number.digits.size()), threshold), 'E');
}

// Letter plus up to two digits is a standard specifier; anything else is a custom pattern.
bool IsStandard(std::string_view spec, char& letter, int& precision) {
    if (spec.empty() || spec.size() > 3) {
        return false;
    }
    const char c = spec[0];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) {
        return false;
    }
    // -1 stands for no precision given; Standard then uses the letter's own default.
    precision = -1;
    if (spec.size() > 1) {
        precision = 0;
        for (const char digit : spec.substr(1)) {
            if (digit < '0' || digit > '9') {
                // So "kg" is a custom pattern of two literals, while a lone "k" counts as standard
                // and is refused by Standard.
                return false;
            }
            precision = precision * 10 + (digit - '0');
        }
    }
    letter = c;
    return true;
}

// Returns no value for an unknown letter or a kind that does not fit, such as "D" with a floating
// number.
std::optional<std::string> Standard(const NumberValue& n, char letter, int precision, std::string_view separator) {
    const char upper = static_cast<char>(letter >= 'a' ? letter - 'a' + 'A' : letter);
    if (n.special) {
        if (upper == 'D') {
            return std::nullopt;
        }
        return n.specialText;
    }
    switch (upper) {
    case 'D': {
        if (n.kind != Kind::Integer) {
            return std::nullopt;
        }
        std::string digits = n.number.IsZero() ? "0" : n.number.IntegerDigits();
        // Here precision is a minimum digit count that leaves out the sign: -42 as "D5" gives
        // "-00042".
        if (static_cast<int>(digits.size()) < precision) {
            digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
        }
        return Sign(n.number) + digits;
    }
    case 'F':
        return Fixed(n.number, precision < 0 ? 2 : precision, false, separator);
    case 'N':
        return Fixed(n.number, precision < 0 ? 2 : precision, true, separator);
    case 'P': {
        Decimal d = n.number;
        // Moving the point two places multiplies by 100 without binary error: 0.256 goes from
        // scale 0 to 2 and prints as 25.60%. A zero must stay at scale 0, or IntegerDigits would
        // return "00".
        if (!d.IsZero()) {
            d.scale += 2;
        }
        return Fixed(d, precision < 0 ? 2 : precision, true, separator) + "%";
    }
    case 'E':
        return Scientific(n.number, precision < 0 ? 6 : precision, letter == 'e' ? 'e' : 'E');
    case 'G':
    case 'R': {
        const char e = (letter == 'g' || letter == 'r') ? 'e' : 'E';
        // "G0" acts like a plain "G", and "R" ignores its precision. Integers take the plain form
        // here, however long they are.
        if (precision <= 0 || upper == 'R') {
            if (n.kind == Kind::Integer) {
                return DefaultNumber(n);
            }
            const int threshold = n.isFloat ? 7 : 15;
            return General(n.number, std::max(static_cast<int>(n.number.digits.size()), threshold), e);
        }
        Decimal d = n.number;
        d.RoundTo(precision);
        // The precision is also the limit for plain digits: 1234 as "G2" rounds to "12" at scale 4
        // and gives 1.2E+03.
        return General(d, precision, e);
    }
    default:
        return std::nullopt;
    }
}

// ---- custom patterns such as "#,##0.00", "0.#", "0%", "+0;-0;zero" ----

struct Section {
    // A view into the spec, walked a second time by ApplySection, so the spec must outlive the
    // Section.
    std::string_view text;
    int intPlaceholders = 0;
    int firstIntZero = -1;     // index among the integer placeholders
    int fracPlaceholders = 0;
    int lastFracZero = 0;      // fraction digits always shown
    bool grouped = false;
    int thousandsScale = 0;    // trailing commas divide by 1000 each
    int percent = 0;
};

// Calls onChar(kind, c) for each character: kind 'l' literal, else the pattern character.
template <typename F>
void WalkPattern(std::string_view text, F&& onChar) {
    // ParseSection and ApplySection both read patterns through this loop, so their placeholder
    // counts agree.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            // A backslash at the very end is dropped.
            if (i + 1 < text.size()) {
                onChar('l', text[++i]);
            }
        } else if (c == '\'' || c == '"') {
            // The quote marks are not passed on. Without a closing one, the rest of the text is
            // literal.
            std::size_t j = i + 1;
            while (j < text.size() && text[j] != c) {
                onChar('l', text[j++]);
            }
            i = j;
        } else if (c == '0' || c == '#' || c == '.' || c == ',' || c == '%') {
            onChar(c, c);
        } else {
            onChar('l', c);
        }
    }
}

Section ParseSection(std::string_view text) {
    Section s;
    s.text = text;
    bool inFraction = false;
    // What a comma means depends on what follows: a digit placeholder makes it grouping, the point
    // or the section's end makes it a division by 1000. "#,##0" groups, and "0,," has a
    // thousandsScale of 2.
    int pendingCommas = 0;
    WalkPattern(text, [&](char kind, char) {
        switch (kind) {
        case '0':
        case '#':
            if (!inFraction) {
                if (kind == '0' && s.firstIntZero < 0) {
                    s.firstIntZero = s.intPlaceholders;
                }
                ++s.intPlaceholders;
                if (pendingCommas > 0) {
                    s.grouped = true;
                    pendingCommas = 0;
                }
            } else {
                ++s.fracPlaceholders;
                if (kind == '0') {
                    // Counts up to the last '0', so a '#' before it is forced too: "0.#0" shows
                    // two digits even for 1.
                    s.lastFracZero = s.fracPlaceholders;
                }
            }
            break;
        case '.':
            if (!inFraction) {
                inFraction = true;
                s.thousandsScale += pendingCommas;
                pendingCommas = 0;
            }
            break;
        case ',':
            // A comma before the first integer placeholder or after the point has no effect.
            if (!inFraction && s.intPlaceholders > 0) {
                ++pendingCommas;
            }
            break;
        case '%':
            ++s.percent;
            break;
        default:
            break;
        }
    });
    if (!inFraction) {
        s.thousandsScale += pendingCommas;
    }
    return s;
}

// A ';' splits only outside quotes and escapes, and only the first two do, so the result has one
// to three sections.
std::vector<std::string_view> SplitSections(std::string_view spec) {
    std::vector<std::string_view> sections;
    std::size_t start = 0;
    for (std::size_t i = 0; i < spec.size(); ++i) {
        const char c = spec[i];
        if (c == '\\') {
            ++i;
        } else if (c == '\'' || c == '"') {
            const std::size_t close = spec.find(c, i + 1);
            i = close == std::string_view::npos ? spec.size() : close;
        } else if (c == ';' && sections.size() < 2) {
            sections.push_back(spec.substr(start, i - start));
            start = i + 1;
        }
    }
    sections.push_back(spec.substr(std::min(start, spec.size())));
    return sections;
}

// Percent signs and commas move the point before rounding, so the decimals apply to the number as
// shown: 0.1234 in "0.0%" becomes 12.34 and then 12.3.
Decimal ScaleForSection(Decimal d, const Section& s) {
    if (!d.IsZero()) {
        d.scale += 2 * s.percent - 3 * s.thousandsScale;
    }
    d.RoundToDecimals(s.fracPlaceholders);
    return d;
}

// Expects a value already scaled and rounded for this section by ScaleForSection.
std::string ApplySection(const Decimal& rounded, const Section& s, bool withSign, std::string_view separator) {
    std::string integer = rounded.IntegerDigits();
    // Each placeholder from the first '0' on must show a digit: "#,##0" has it at index 3 of 4 and
    // forces one digit, "0##" forces three.
    const int mandatory = s.firstIntZero >= 0 ? s.intPlaceholders - s.firstIntZero : 0;
    if (static_cast<int>(integer.size()) < mandatory) {
        integer.insert(0, static_cast<std::size_t>(mandatory) - integer.size(), '0');
    }
    std::string fraction = rounded.FractionDigits(s.fracPlaceholders);
    // 1.5 in "0.0##" starts with "500" and is cut to "5", as only one fraction digit is forced.
    while (static_cast<int>(fraction.size()) > s.lastFracZero && fraction.back() == '0') {
        fraction.pop_back();
    }

    const int n = static_cast<int>(integer.size());
    std::string out;
    auto emitDigit = [&](int index) {
        out += integer[static_cast<std::size_t>(index)];
        // Separators follow the digit's place in the number, wherever the comma stands in the
        // pattern.
        const int fromRight = n - 1 - index;
        if (s.grouped && fromRight > 0 && fromRight % 3 == 0) {
            out += separator;
        }
    };
    auto emitAllInteger = [&] {
        for (int i = 0; i < n; ++i) {
            emitDigit(i);
        }
    };

    int intSeen = 0;
    int fracSeen = 0;
    bool inFraction = false;
    WalkPattern(s.text, [&](char kind, char c) {
        switch (kind) {
        case '0':
        case '#':
            if (!inFraction) {
                const int fromRight = s.intPlaceholders - 1 - intSeen;
                if (intSeen == 0) {
                    // Digits beyond the pattern's width all come out at its first placeholder.
                    for (int i = 0; i < n - s.intPlaceholders; ++i) {
                        emitDigit(i);
                    }
                }
                // A placeholder to the left of the number's first digit writes nothing: 42 in
                // "#,##0" uses only the last two.
                if (fromRight < n) {
                    emitDigit(n - 1 - fromRight);
                }
                ++intSeen;
            } else {
                if (fracSeen < static_cast<int>(fraction.size())) {
                    out += fraction[static_cast<std::size_t>(fracSeen)];
                }
                ++fracSeen;
            }
            break;
        case '.':
            if (!inFraction) {
                inFraction = true;
                // With no integer placeholder, the integer digits come out at the point: 12.5 in
                // ".0" gives "12.5".
                if (s.intPlaceholders == 0) {
                    emitAllInteger();
                }
                // The point is left out when no fraction digit remains: 3 in "0.##" gives "3".
                if (!fraction.empty()) {
                    out += '.';
                }
            }
            break;
        case ',':
            break;
        case '%':
            out += '%';
            break;
        default:
            out += c;
            break;
        }
    });
    // The minus goes before literals too: -5 in "$0" gives "-$5".
    if (withSign && rounded.negative && !rounded.IsZero()) {
        out.insert(0, "-");
    }
    return out;
}

std::string Custom(const NumberValue& n, std::string_view spec, std::string_view separator) {
    if (n.special) {
        return n.specialText;
    }
    const std::vector<std::string_view> parts = SplitSections(spec);
    const Decimal& value = n.number;
    std::size_t index = 0;
    // The section is chosen by the value before rounding: the third for zero, the second for
    // negatives. An empty or absent one falls back to the first.
    if (value.IsZero() && parts.size() >= 3 && !parts[2].empty()) {
        index = 2;
    } else if (value.negative && !value.IsZero() && parts.size() >= 2 && !parts[1].empty()) {
        index = 1;
    }
    const Section section = ParseSection(parts[index]);
    Decimal rounded = ScaleForSection(value, section);
    // A value that rounds to zero shows as zero.
    if (index != 2 && rounded.IsZero() && parts.size() >= 3 && !parts[2].empty()) {
        // The zero section has its own placeholders, so it starts from a fresh zero: 0.2 in
        // "0;-0;zero" gives "zero".
        const Section zero = ParseSection(parts[2]);
        return ApplySection(ScaleForSection(Decimal{}, zero), zero, false, separator);
    }
    // The negative section writes its own sign.
    return ApplySection(rounded, section, index == 0, separator);
}

// Text, bool and char ignore the spec. With an empty spec there is always a result, which
// FormatValue relies on.
std::optional<std::string> FormatOne(const FormatArg::Value& value, std::string_view spec, std::string_view separator) {
    if (const auto* text = std::get_if<std::string_view>(&value)) {
        return std::string(*text);
    }
    if (const auto* b = std::get_if<bool>(&value)) {
        return std::string(*b ? "True" : "False");
    }
    if (const auto* c = std::get_if<char>(&value)) {
        return std::string(1, *c);
    }
    const NumberValue n = ToNumber(value);
    if (spec.empty()) {
        return DefaultNumber(n);
    }
    char letter = 0;
    int precision = -1;
    if (IsStandard(spec, letter, precision)) {
        return Standard(n, letter, precision, separator);
    }
    return Custom(n, spec, separator);
}

// Width counts characters, not bytes: UTF-8 continuation bytes do not add.
std::size_t CharCount(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        // Continuation bytes have the form 10xxxxxx, so a two-byte letter counts once.
        return (static_cast<unsigned char>(c) & 0xC0U) != 0x80U;
    }));
}

bool ReadNumber(std::string_view format, std::size_t& i, int& out) {
    const std::size_t start = i;
    out = 0;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
        // Six digits at most keep `out` at 999999 or below, so it cannot overflow.
        if (i - start >= 6) {
            return false;   // nobody writes a million arguments or columns
        }
        out = out * 10 + (format[i] - '0');
        ++i;
    }
    return i > start;
}

void SkipSpaces(std::string_view format, std::size_t& i) {
    while (i < format.size() && format[i] == ' ') {
        ++i;
    }
}

struct Item {
    int index = 0;
    // Minimum width: positive pads on the left, negative on the right.
    int alignment = 0;
    std::string_view spec;
};

// Parses "{index[,alignment][:spec]}" starting at the '{'; i ends past the '}'.
bool ParseItem(std::string_view format, std::size_t& i, Item& item) {
    // When parsing fails, i stays where it stopped, and the caller works out where to go on.
    ++i;
    SkipSpaces(format, i);
    if (!ReadNumber(format, i, item.index)) {
        return false;
    }
    SkipSpaces(format, i);
    if (i < format.size() && format[i] == ',') {
        ++i;
        SkipSpaces(format, i);
        const bool left = i < format.size() && format[i] == '-';
        if (left) {
            ++i;
        }
        if (!ReadNumber(format, i, item.alignment)) {
            return false;
        }
        if (left) {
            item.alignment = -item.alignment;
        }
        SkipSpaces(format, i);
    }
    if (i < format.size() && format[i] == ':') {
        const std::size_t start = ++i;
        // The spec is taken as it stands, spaces included. A brace ends it even inside quotes.
        while (i < format.size() && format[i] != '}' && format[i] != '{') {
            ++i;
        }
        item.spec = format.substr(start, i - start);
    }
    if (i >= format.size() || format[i] != '}') {
        return false;
    }
    ++i;
    return true;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

} // namespace

std::string FormatList(std::string_view format, std::span<const FormatArg> args) {
    // One copy for the whole call, so a change made meanwhile cannot mix separators in one text.
    const std::string separator = NumberGroupSeparator();
    return FormatList(format, args, separator);
}

std::string FormatList(std::string_view format, std::span<const FormatArg> args, std::string_view groupSeparator) {
    std::string out;
    out.reserve(format.size() + 16 * args.size());
    std::string problem;
    // Only the first problem is kept, so a call logs at most one warning.
    auto fail = [&](std::string what) {
        if (problem.empty()) {
            problem = std::move(what);
        }
    };

    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        // Doubled braces must be tested before single ones, or "{{" would be read as a broken
        // placeholder.
        if (c == '{' && i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            i += 2;
        } else if (c == '}' && i + 1 < format.size() && format[i + 1] == '}') {
            out += '}';
            i += 2;
        } else if (c == '}') {
            fail("unmatched '}' at " + std::to_string(i));
            out += '}';
            ++i;
        } else if (c == '{') {
            const std::size_t start = i;
            Item item;
            if (!ParseItem(format, i, item)) {
                // Leave the broken item as text, up to its '}' or the next '{'.
                const std::size_t end = format.find_first_of("{}", start + 1);
                // A '}' belongs to the broken item, but a '{' may start a good one: in "{x{0}" the
                // "{x" stays as text and {0} is still filled in.
                i = end == std::string_view::npos ? format.size()
                                                  : (format[end] == '}' ? end + 1 : end);
                out.append(format.substr(start, i - start));
                fail("bad placeholder at " + std::to_string(start));
                continue;
            }
            const std::string_view placeholder = format.substr(start, i - start);
            // The index cannot be negative, since ReadNumber accepts no sign, so the upper bound
            // is enough.
            if (item.index >= static_cast<int>(args.size())) {
                out.append(placeholder);
                fail("index " + std::to_string(item.index) + " out of range (" + std::to_string(args.size()) +
                     " arguments)");
                continue;
            }
            std::optional<std::string> text =
                FormatOne(args[static_cast<std::size_t>(item.index)].value(), item.spec, groupSeparator);
            if (!text) {
                out.append(placeholder);
                fail("format \"" + std::string(item.spec) + "\" does not fit argument " + std::to_string(item.index));
                continue;
            }
            const std::size_t width = static_cast<std::size_t>(std::abs(item.alignment));
            const std::size_t length = CharCount(*text);
            // Text at or above the width is written whole, never cut.
            if (length < width) {
                if (item.alignment > 0) {
                    out.append(width - length, ' ');
                    out += *text;
                } else {
                    out += *text;
                    out.append(width - length, ' ');
                }
            } else {
                out += *text;
            }
        } else {
            // The character at i is not a brace here, so the run has at least one character and
            // the loop moves on.
            const std::size_t end = std::min(format.find_first_of("{}", i), format.size());
            out.append(format.substr(i, end - i));
            i = end;
        }
    }
    if (!problem.empty()) {
        Debug::LogWarning("[FORMAT] " + problem + " in " + Quoted(format));
    }
    return out;
}

std::string FormatValue(const FormatArg& value, std::string_view spec) {
    const std::string separator = NumberGroupSeparator();
    return FormatValue(value, spec, separator);
}

std::string FormatValue(const FormatArg& value, std::string_view spec, std::string_view groupSeparator) {
    if (std::optional<std::string> text = FormatOne(value.value(), spec, groupSeparator)) {
        return *std::move(text);
    }
    Debug::LogWarning("[FORMAT] format " + Quoted(spec) + " does not fit the value");
    // The empty spec fits every kind of value, so this result can be dereferenced without a test.
    return *FormatOne(value.value(), {}, groupSeparator);
}

void SetNumberGroupSeparator(std::string separator) {
    std::lock_guard lock(separatorMutex);
    SeparatorStorage() = std::move(separator);
}

// Returns a copy, because a reference would be read after the lock is released.
std::string NumberGroupSeparator() {
    std::lock_guard lock(separatorMutex);
    return SeparatorStorage();
}

} // namespace engine
