// x^y of our own: within one unit in the last place of the correctly rounded
// result over the reference pairs (exact where the result overflows or
// underflows to zero), the C standard's values for zeros, infinities, NaN
// and negative bases, and agreement with the C library on exact powers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/number_format.h"
#include "platform/platform.h"
#include "tests/platform_bits/double_bits.h"
#include "tests/platform_bits/pow_reference.h"

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

TEST(FixedPow, WithinOneUlpOfTheCorrectlyRoundedResult) {
    for (const PowReference& r : pow_references) {
        const double x = from_bits(r.x);
        const double y = from_bits(r.y);
        const double expected = from_bits(r.pow);
        const double got = platform::fixed_pow(x, y);
        SCOPED_TRACE(platform::format_text("pow(%.17g, %.17g) = %.17g, expected %.17g", x, y, got, expected));
        if (std::isinf(expected) || expected == 0) {
            EXPECT_EQ(bits_of(got), bits_of(expected));
        } else {
            EXPECT_LE(ulps_apart(got, expected), 1);
        }
    }
}

TEST(FixedPow, SpecialValues) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double x, y, expected;  // a NaN expected means any NaN
    };
    const Case table[] = {
        {nan, 0.0, 1.0},   {nan, -0.0, 1.0},  {1.0, nan, 1.0},   {1.0, inf, 1.0},  {-1.0, inf, 1.0},
        {-1.0, -inf, 1.0}, {nan, 2.0, nan},   {2.0, nan, nan},   {-8.0, 1.0 / 3.0, nan},
        {-1.0, 0.5, nan},  {-inf, 0.5, inf},
        // zeros: odd whole exponents keep the sign
        {0.0, -3.0, inf},  {-0.0, -3.0, -inf}, {-0.0, -2.0, inf}, {-0.0, -0.5, inf}, {0.0, -inf, inf},
        {0.0, 3.0, 0.0},   {-0.0, 3.0, -0.0},  {-0.0, 2.0, 0.0},  {-0.0, 0.5, 0.0},  {0.0, inf, 0.0},
        // infinite exponents
        {0.5, -inf, inf},  {-0.5, -inf, inf},  {2.0, -inf, 0.0},  {0.5, inf, 0.0},   {-2.0, inf, inf},
        // infinite bases
        {-inf, -3.0, -0.0}, {-inf, -2.0, 0.0}, {-inf, 3.0, -inf}, {-inf, 2.0, inf},  {inf, -0.5, 0.0},
        {inf, 0.5, inf},
        // negative bases with whole exponents
        {-2.0, 3.0, -8.0}, {-2.0, 2.0, 4.0},   {-2.0, -1.0, -0.5}, {-0.5, 1e300, 0.0},
        {-3.0, 9007199254740993.0 * 2, inf},
    };
    for (const Case& c : table) {
        const double got = platform::fixed_pow(c.x, c.y);
        SCOPED_TRACE(platform::format_text("pow(%g, %g) = %g", c.x, c.y, got));
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(got));
        } else {
            EXPECT_EQ(bits_of(got), bits_of(c.expected));
        }
    }
}

// Powers that are exact in double come out exact: small whole powers of
// small whole numbers, and square roots of squares.
TEST(FixedPow, ExactPowers) {
    for (int base = -12; base <= 12; ++base) {
        double expected = 1.0;
        for (int e = 0; e <= 14; ++e) {
            EXPECT_EQ(platform::fixed_pow(base, e), expected) << base << "^" << e;
            expected *= base;
        }
    }
    for (int k = 1; k <= 1000; ++k) EXPECT_EQ(platform::fixed_pow(static_cast<double>(k) * k, 0.5), k);
}

}  // namespace
