/*
 * Checks text formatting with numbered items, widths, standard number specs and custom digit
 * patterns. Tables of cases feed two parameterised tests: well-formed strings must give the exact
 * text silently, while broken ones must keep the bad item as written and log a single warning.
 * Both fixtures share a base that captures log lines, which is how warnings are counted. The plain
 * tests at the end cover the variadic call, the group separator and single values.
 */
#include "engine/StringFormat.h"

#include "engine/Debug.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace engine {
namespace {

struct StringFormatCase {
    const char* format;
    std::vector<FormatArg> args;
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. It makes a failing case show its format string instead of raw bytes.
void PrintTo(const StringFormatCase& c, std::ostream* os) { *os << '"' << c.format << '"'; }

class StringFormatTest : public ::testing::TestWithParam<StringFormatCase> {
protected:
    void SetUp() override {
        Debug::SetConsoleOutput(false);
        Debug::CaptureLines(true);
        Debug::ClearCapturedLines();
    }
    void TearDown() override {
        Debug::CaptureLines(false);
        Debug::ClearCapturedLines();
    }
};

// Good format strings: the exact text and no warning.
class StringFormatGood : public StringFormatTest {};

TEST_P(StringFormatGood, GivesTextWithoutWarning) {
    const StringFormatCase& c = GetParam();
    // The group separator is passed in, so these cases do not depend on the global one that
    // another test changes.
    EXPECT_EQ(FormatList(c.format, c.args, ","), c.expected);
    EXPECT_TRUE(Debug::CapturedLines().empty());
}

// Doubled braces stand for one literal brace, so "{{{0}}}" is "{", the item, then "}". A positive
// width pads on the left and a negative one on the right, and text longer than the width is not
// cut. Padding comes after the number is formatted: "1,234" has five characters and gets three
// spaces to reach 8.
INSTANTIATE_TEST_SUITE_P(Composite, StringFormatGood, ::testing::Values(
    StringFormatCase{"[POPUP] Add : {0}", {"Shop"}, "[POPUP] Add : Shop"},
    StringFormatCase{"{1} {0} {1}", {"a", "b"}, "b a b"},
    StringFormatCase{"{{{0}}} }}{{", {7}, "{7} }{"},
    StringFormatCase{"no items", {}, "no items"},
    StringFormatCase{"[{0,5}][{0,-5}]", {42}, "[   42][42   ]"},
    StringFormatCase{"[{0,3}]", {"abcdef"}, "[abcdef]"},
    StringFormatCase{"[{0,4}]", {"\xC3\xA9"}, "[   \xC3\xA9]"},   // width counts characters, not bytes
    StringFormatCase{"[{0,7:N0}]", {1234567}, "[1,234,567]"},
    StringFormatCase{"[{0,8:N0}]", {1234}, "[   1,234]"}));

INSTANTIATE_TEST_SUITE_P(DefaultText, StringFormatGood, ::testing::Values(
    StringFormatCase{"{0} {1} {2}", {0.5, 3.0, -2.25}, "0.5 3 -2.25"},
    StringFormatCase{"{0} {1}", {0.1f, 0.1 + 0.2}, "0.1 0.30000000000000004"},
    StringFormatCase{"{0} {1} {2}", {0.0001, 0.00001, 1e20}, "0.0001 1E-05 1E+20"},
    StringFormatCase{"{0} {1}", {123456789012345.0, -0.0}, "123456789012345 0"},
    StringFormatCase{"{0} {1}", {true, false}, "True False"},
    StringFormatCase{"{0} {1}", {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::uint64_t>::max()},
         "-9223372036854775808 18446744073709551615"},
    StringFormatCase{"{0} {1} {2}", {std::nan(""), -INFINITY, INFINITY}, "NaN -Infinity Infinity"},
    StringFormatCase{"{0}{1}{2}", {'x', static_cast<const char*>(nullptr), std::string_view("v")}, "xv"},
    StringFormatCase{"{0:N0}", {"text ignores specs"}, "text ignores specs"}));

// The D width counts digits without the sign, so -7 becomes "-07". Halves round away from zero,
// giving 3 and -3 for 2.5 and -2.5, and a result that rounds to zero drops its minus. Rounding can
// also add a digit and a group: 999.5 becomes "1,000".
INSTANTIATE_TEST_SUITE_P(StandardSpecs, StringFormatGood, ::testing::Values(
    StringFormatCase{"{0:D2} {1:D2} {2:D5} {3:D}", {7, -7, 0, 123}, "07 -07 00000 123"},
    StringFormatCase{"{0:F1} {1:F0} {2:F0} {3:F2} {4:F}", {2.25, 2.5, -2.5, 5, 1.5}, "2.3 3 -3 5.00 1.50"},
    // Rounding works on the shortest decimal form, so what reads as 1.005 rounds up.
    StringFormatCase{"{0:F2} {1:F2}", {1.005, 2.675f}, "1.01 2.68"},
    StringFormatCase{"{0:F1}", {-0.04}, "0.0"},
    StringFormatCase{"{0:N0} {1:N2} {2:N0} {3:N0} {4:N}", {1234567, 1234.567, 999.5, -1234, 0}, "1,234,567 1,234.57 1,000 -1,234 0.00"},
    StringFormatCase{"{0:N1}", {99999.95}, "100,000.0"},
    StringFormatCase{"{0:P0} {1:P1}", {0.5, 0.1234}, "50% 12.3%"},
    StringFormatCase{"{0:E2} {1:e}", {12345.0, 0.0}, "1.23E+004 0.000000e+000"},
    StringFormatCase{"{0:G3} {1:G} {2:R}", {12345, 0.5, 0.25f}, "1.23E+04 0.5 0.25"}));

// In a pattern 0 forces a digit and # shows one only if needed, so 0 with "#" gives nothing. A
// comma after the last digit place divides by 1000: 1234567 becomes 1234.567 and rounds to
// "1,235". Sections split by semicolons serve positive, negative and zero values. Digits fill the
// places from the right around literals, so 1234 in "00:00" reads "12:34".
INSTANTIATE_TEST_SUITE_P(CustomPatterns, StringFormatGood, ::testing::Values(
    StringFormatCase{"{0:0.00} {1:0.00} {2:0.0}", {0.125, -0.001, 0.05}, "0.13 0.00 0.1"},
    StringFormatCase{"{0:0} {1:0}", {2.5, -2.5}, "3 -3"},
    StringFormatCase{"{0:00} {1:00}", {5, 123}, "05 123"},
    StringFormatCase{"{0:#,0} {1:#,##0} {2:#,##0} {3:#,0.0}", {1234567, 999, 0, 1234.56}, "1,234,567 999 0 1,234.6"},
    StringFormatCase{"{0:0.#} {1:0.#} {2:0.##}", {3, 3.25, 3.10}, "3 3.3 3.1"},
    StringFormatCase{"[{0:#}] {1:#.##} {2:.00}", {0, 0.5, 12.5}, "[] .5 12.50"},
    StringFormatCase{"{0:0%} {1:#,0,}", {0.256, 1234567}, "26% 1,235"},
    StringFormatCase{"{0:+0;-0;zero} {1:+0;-0;zero} {2:+0;-0;zero} {3:0;(0)}", {5, -5, 0, -3}, "+5 -5 zero (3)"},
    StringFormatCase{"{0:0.0;-0.0;nil}", {0.01}, "nil"},   // rounds to zero: the zero section
    StringFormatCase{"{0:0.0 'pts'} {1:\\#0} {2:00:00}", {2, 5, 1234}, "2.0 pts #5 12:34"}));

// Broken format strings: the bad item stays as written, the rest still formats, one warning.
class StringFormatBad : public StringFormatTest {};

TEST_P(StringFormatBad, LeavesBadItemAndWarnsOnce) {
    const StringFormatCase& c = GetParam();
    EXPECT_EQ(FormatList(c.format, c.args, ","), c.expected);
    // One line for the whole call, even when the string holds several bad items, and it quotes the
    // format string so the caller can be found.
    ASSERT_EQ(Debug::CapturedLines().size(), 1U);
    EXPECT_EQ(Debug::CapturedLines()[0].level, LogLevel::Warning);
    EXPECT_TRUE(Debug::HasLine(c.format));
}

// An unclosed item ends where the next brace opens, so "{0 {1}" keeps "{0 " and still formats the
// second item. D is refused for 1.5 because it takes whole numbers only.
INSTANTIATE_TEST_SUITE_P(Errors, StringFormatBad, ::testing::Values(
    StringFormatCase{"{1} and {0}", {"a"}, "{1} and a"},
    StringFormatCase{"left {0", {1}, "left {0"},
    StringFormatCase{"{0:N0", {1}, "{0:N0"},
    StringFormatCase{"{x} {0}", {1}, "{x} 1"},
    StringFormatCase{"{} {0,} {0}", {1}, "{} {0,} 1"},
    StringFormatCase{"{0 {1}", {"a", "b"}, "{0 b"},
    StringFormatCase{"a } b", {}, "a } b"},
    StringFormatCase{"{0:Q2} {0}", {5}, "{0:Q2} 5"},
    StringFormatCase{"{0:D2}", {1.5}, "{0:D2}"},
    StringFormatCase{"{9999999}", {1}, "{9999999}"},
    StringFormatCase{"{5} {6} } {", {}, "{5} {6} } {"}));

TEST_F(StringFormatTest, VariadicFormatTakesEveryArgumentKind) {
    const std::string name = "Mia";
    const std::string_view view = "view";
    const unsigned short small = 7;
    EXPECT_EQ(Format("{0}|{1}|{2}|{3}|{4}|{5}|{6}|{7}", name, view, "lit", small, -3L, 1.5f, 2.5, true),
              "Mia|view|lit|7|-3|1.5|2.5|True");
    EXPECT_EQ(Format("{0:N0}", 1234567LL), "1,234,567");
}

TEST_F(StringFormatTest, GroupSeparatorIsTheCallersChoice) {
    // Only the group separator changes; the decimal point stays a dot, so 9876.5 becomes
    // "9.876.50" here.
    EXPECT_EQ(FormatList("{0:N0} {1:#,0.00}", std::vector<FormatArg>{1234567, 9876.5}, "."), "1.234.567 9.876.50");
    EXPECT_EQ(FormatValue(1234567, "N0", " "), "1 234 567");

    SetNumberGroupSeparator("'");
    EXPECT_EQ(Format("{0:N0}", 1234567), "1'234'567");
    EXPECT_EQ(FormatValue(1234, "#,0"), "1'234");
    // The separator is global, so it must be put back for later tests. The checks above are
    // EXPECTs, which carry on after a failure, so this line is still reached.
    SetNumberGroupSeparator(",");
    EXPECT_EQ(Format("{0:N0}", 1234567), "1,234,567");
}

TEST_F(StringFormatTest, FormatValueMatchesToString) {
    EXPECT_EQ(FormatValue(1234567u, "N0"), "1,234,567");
    EXPECT_EQ(FormatValue(3.0), "3");
    EXPECT_EQ(FormatValue(4, "D3"), "004");
    EXPECT_TRUE(Debug::CapturedLines().empty());

    // A spec the value cannot take: the plain text, and a warning.
    EXPECT_EQ(FormatValue(1.5, "Q"), "1.5");
    // A single value has no item to leave in place, so a bad spec falls back to the default text,
    // unlike FormatList, which keeps the braces.
    EXPECT_EQ(FormatValue(2.5, "D2"), "2.5");
    EXPECT_EQ(Debug::CapturedLines().size(), 2U);
}

} // namespace
} // namespace engine
