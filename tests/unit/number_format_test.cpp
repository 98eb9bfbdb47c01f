// The one formatter: three-digit exponents and the same digits everywhere.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>

#include "platform/number_format.h"

using platform::format_text;

// Each expectation requires an exponent of at least three digits, so 1e6 gives "1e+006" rather
// than the C standard's minimum of two digits, while 300 and 310 stay as they are.
TEST(NumberFormat, ExponentsHaveAtLeastThreeDigits) {
    EXPECT_EQ(format_text("%g", 1e6), "1e+006");
    EXPECT_EQ(format_text("%g", 1.5e-7), "1.5e-007");
    EXPECT_EQ(format_text("%.8g", -3.4028235e38), "-3.4028235e+038");
    EXPECT_EQ(format_text("%.*g", 7, 1234567.8), "1234568");
    EXPECT_EQ(format_text("%.*g", 3, 1234567.8), "1.23e+006");
    EXPECT_EQ(format_text("%e", 12345.678), "1.234568e+004");
    EXPECT_EQ(format_text("%E", 1e-300), "1.000000E-300");
    EXPECT_EQ(format_text("%g", 1e100), "1e+100");
    EXPECT_EQ(format_text("%g", 2.5e-310), "2.5e-310");  // a denormal keeps its digits
}

TEST(NumberFormat, GeneralFormAsPrintf) {
    struct Case { const char* format; double value; const char* text; };
    const Case cases[] = {
        {"%g", 0.0, "0"},          {"%g", -0.0, "-0"},        {"%g", 100000.0, "100000"},
        {"%g", 123456.5, "123456"}, {"%g", 0.0001, "0.0001"}, {"%g", 0.00001, "1e-005"},
        {"%g", 8.0, "8"},          {"%g", 0.9765625, "0.976562"},  // tie to even
        {"%.5f", 0.015625, "0.01562"}, {"%.3f", 0.0625, "0.062"},   {"%.1f", 0.05, "0.1"},
        {"%.5f", 1.0, "1.00000"},  {"%.2f", 99.995, "100.00"},      {"%f", 1.5, "1.500000"},
        {"%g", 3.4028235e38, "3.40282e+038"},
    };
    for (const Case& c : cases) EXPECT_EQ(format_text(c.format, c.value), c.text) << c.format;
}

// A precision cuts a string, as "abcdefgh" becomes five characters. "*" takes its width, 4, from
// the arguments. A width pads on the left unless "-" pads on the right.
TEST(NumberFormat, WidthsFlagsAndIntegers) {
    EXPECT_EQ(format_text("%-21.21s|", "abc"), "abc                  |");
    EXPECT_EQ(format_text("%-5.5s|", "abcdefgh"), "abcde|");
    EXPECT_EQ(format_text("%*s|", 4, ""), "    |");
    EXPECT_EQ(format_text("%d %d %x %x", -7, 2147483647, 255u, 0u), "-7 2147483647 ff 0");
    EXPECT_EQ(format_text("%02d:%d%d", 3, 0, 9), "03:09");
    EXPECT_EQ(format_text("%c\"%d\"", '=', -3), "=\"-3\"");
    EXPECT_EQ(format_text("%5.1f|%-6g|%+d", 2.25, 1.5, 4), "  2.2|1.5   |+4");
    EXPECT_EQ(format_text("%ld %lld %zu", 5L, -6LL, static_cast<std::size_t>(7)), "5 -6 7");
    EXPECT_EQ(format_text("100%%"), "100%");
}

// Like snprintf, the return value is the full length, 10. Only five characters and the terminator
// fit the 6 bytes of small.
TEST(NumberFormat, BufferIsBounded) {
    char small[6];
    EXPECT_EQ(platform::format_to_buffer(small, sizeof small, "%s", "abcdefghij"), 10);
    EXPECT_STREQ(small, "abcde");
}
