// The one decimal reader and the 32-bit integer reader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/number_parse.h"

using platform::parse_decimal;
using platform::parse_long32;

// With d true, 'd' marks an exponent as 'e' does: "1.5d2" reads as 150 with the flag and stops at
// the 'd' without it. An exponent marker with no digits after it is left unread, so "1e" and "1e+"
// end after the "1". Hex prefixes, inf and nan are not read, and text with no digits consumes
// nothing and gives 0.
TEST(NumberParse, DecimalSyntax) {
    struct Case { const char* text; bool d; double value; int consumed; };
    const Case cases[] = {
        {"50", false, 50, 2},      {" -2.5", false, -2.5, 5},  {"+.5", false, 0.5, 3},
        {"1.", false, 1, 2},       {"1e3", false, 1000, 3},    {"1.5d2", true, 150, 5},
        {"1.5d2", false, 1.5, 3},  {"1e", false, 1, 1},        {"1e+", false, 1, 1},
        {"0x10", false, 0, 1},     {"inf", false, 0, 0},       {"nan", false, 0, 0},
        {".", false, 0, 0},        {"-", false, 0, 0},         {"", false, 0, 0},
        {"50x", false, 50, 2},     {"0.1", false, 0.1, 3},     {"007", false, 7, 3},
        {"1E-2", false, 0.01, 4},  {"123456789012345678901234567890", false, 1.2345678901234568e29, 30},
    };
    for (const Case& c : cases) {
        const char* end = nullptr;
        const double v = parse_decimal(c.text, &end, c.d);
        EXPECT_EQ(v, c.value) << c.text;
        EXPECT_EQ(end - c.text, c.consumed) << c.text;
    }
}

// Results above double's range become a signed infinity, and those below it become zero. A zero
// mantissa gives 0 however large its exponent. 1e39 fits a double but not a float, so narrowing it
// yields HUGE_VALF.
TEST(NumberParse, OutOfRange) {
    EXPECT_TRUE(std::isinf(parse_decimal("1e400", nullptr, false)));
    EXPECT_TRUE(std::signbit(parse_decimal("-1e400", nullptr, false)));
    EXPECT_EQ(parse_decimal("1e-400", nullptr, false), 0.0);
    EXPECT_EQ(parse_decimal("0e999999999999", nullptr, false), 0.0);
    EXPECT_EQ(static_cast<float>(parse_decimal("1e39", nullptr, false)), HUGE_VALF);
}

// Out-of-range values clamp to the 32-bit limits, yet every digit is still consumed:
// "-99999999999" gives the minimum with all 12 characters read. A lone sign consumes nothing.
TEST(NumberParse, Long32Saturates) {
    struct Case { const char* text; int value; int consumed; };
    const Case cases[] = {
        {"42", 42, 2},
        {" -3", -3, 3},
        {"4294967297", 2147483647, 10},
        {"-99999999999", -2147483647 - 1, 12},
        {"2147483648", 2147483647, 10},
        {"-2147483648", -2147483647 - 1, 11},
        {"12x", 12, 2},
        {"x", 0, 0},
        {"+", 0, 0},
    };
    for (const Case& c : cases) {
        const char* end = nullptr;
        EXPECT_EQ(parse_long32(c.text, &end), c.value) << c.text;
        EXPECT_EQ(end - c.text, c.consumed) << c.text;
    }
}
