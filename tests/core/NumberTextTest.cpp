// The one integer reader and splitter: what each set of rules accepts around the digits.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/NumberText.h"

namespace {

using NumberText::IntRules;
using Blanks = IntRules::Blanks;

} // namespace

TEST(NumberTextTest, IntegersAcceptWhatTheirRulesAllowAroundTheDigits) {
    // By the cases below, the default rules take a leading plus and blanks such as space, \r and
    // \n. They refuse \v and \f, which Blanks::Any alone accepts.
    constexpr IntRules kLenient{};
    constexpr IntRules kAnySpace{Blanks::Any, true};
    constexpr IntRules kPlusOnly{Blanks::None, true};
    constexpr IntRules kLineNoPlus{Blanks::Line, false};
    // A minus sign still counts as part of the number under these rules: "-7" reads as -7. A plus
    // or a blank is what gets refused.
    constexpr IntRules kDigits = NumberText::kDigitsOnly;
    const struct {
        const char* text;
        // The rows fill these columns by position, so their order must match the members here. An
        // empty optional means the whole text is refused, even when it starts with digits, as
        // "1.5" does.
        std::optional<int> lenient, anySpace, plusOnly, lineNoPlus, digits;
    } cases[] = {
        {"42", 42, 42, 42, 42, 42},
        {"-7", -7, -7, -7, -7, -7},
        {"+5", 5, 5, 5, std::nullopt, std::nullopt},
        {" 7\r\n", 7, 7, std::nullopt, 7, std::nullopt},
        {"\v3\f", std::nullopt, 3, std::nullopt, std::nullopt, std::nullopt},
        {"+-5", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"+", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"  ", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"4 0", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"1.5", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"2147483647", 2147483647, 2147483647, 2147483647, 2147483647, 2147483647},
        {"2147483648", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"+ 5", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.text << "'");
        EXPECT_EQ(NumberText::ParseInt(c.text, kLenient), c.lenient);
        EXPECT_EQ(NumberText::ParseInt(c.text, kAnySpace), c.anySpace);
        EXPECT_EQ(NumberText::ParseInt(c.text, kPlusOnly), c.plusOnly);
        EXPECT_EQ(NumberText::ParseInt(c.text, kLineNoPlus), c.lineNoPlus);
        EXPECT_EQ(NumberText::ParseInt(c.text, kDigits), c.digits);
    }
    // This value is 2^53 + 1, the first whole number a double cannot hold. A reader that went
    // through floating point would return ...992.
    EXPECT_EQ(NumberText::ParseInt64("9007199254740993", kDigits), std::int64_t{9007199254740993});
    // One below the smallest 64-bit value: it is refused, neither wrapped nor clamped.
    EXPECT_EQ(NumberText::ParseInt64("-9223372036854775809", kDigits), std::nullopt);
}

TEST(NumberTextTest, SplitKeepsEveryPieceEmptyOnesIncluded) {
    using Pieces = std::vector<std::string_view>;
    // Empty text still gives one piece, an empty one, so a caller never gets an empty list here.
    EXPECT_EQ(NumberText::Split("", '/'), Pieces{""});
    EXPECT_EQ(NumberText::Split("b1_20/", '/'), (Pieces{"b1_20", ""}));
    // Two separators make three pieces. The extra parentheses keep the macro from splitting its
    // arguments at the commas inside the braces.
    EXPECT_EQ(NumberText::Split("1,,2", ','), (Pieces{"1", "", "2"}));
    EXPECT_EQ(NumberText::Split("//", '/'), (Pieces{"", "", ""}));
}
