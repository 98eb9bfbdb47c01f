// Sine, cosine and tangent of our own: within one unit in the last place of
// the correctly rounded result over the reference arguments, signed zeros
// kept, NaN for infinities and NaN, odd and even symmetry exact, and
// agreement with the C library where that is accurate.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "platform/number_format.h"
#include "platform/platform.h"
#include "tests/platform_bits/double_bits.h"
#include "tests/platform_bits/trig_reference.h"

namespace {

std::string hex(double x) { return platform::format_text("%016llx", static_cast<unsigned long long>(bits_of(x))); }

TEST(FixedTrig, WithinOneUlpOfTheCorrectlyRoundedResult) {
    for (const TrigReference& r : trig_references) {
        const double x = from_bits(r.x);
        SCOPED_TRACE(platform::format_text("x = %.17g (%s)", x, hex(x).c_str()));
        EXPECT_LE(ulps_apart(platform::fixed_sin(x), from_bits(r.sin)), 1) << hex(platform::fixed_sin(x));
        EXPECT_LE(ulps_apart(platform::fixed_cos(x), from_bits(r.cos)), 1) << hex(platform::fixed_cos(x));
        EXPECT_LE(ulps_apart(platform::fixed_tan(x), from_bits(r.tan)), 1) << hex(platform::fixed_tan(x));
    }
}

TEST(FixedTrig, SignedZerosAndTinyArguments) {
    EXPECT_EQ(bits_of(platform::fixed_sin(-0.0)), bits_of(-0.0));
    EXPECT_EQ(bits_of(platform::fixed_tan(-0.0)), bits_of(-0.0));
    EXPECT_EQ(bits_of(platform::fixed_sin(0.0)), 0u);
    EXPECT_EQ(platform::fixed_cos(-0.0), 1.0);
    const double tiny = std::numeric_limits<double>::denorm_min();
    EXPECT_EQ(platform::fixed_sin(-tiny), -tiny);
    EXPECT_EQ(platform::fixed_tan(tiny), tiny);
    EXPECT_EQ(platform::fixed_cos(tiny), 1.0);
}

TEST(FixedTrig, InfinitiesAndNanGiveNan) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const double x : {inf, -inf, nan}) {
        EXPECT_TRUE(std::isnan(platform::fixed_sin(x)));
        EXPECT_TRUE(std::isnan(platform::fixed_cos(x)));
        EXPECT_TRUE(std::isnan(platform::fixed_tan(x)));
    }
}

// Random doubles of every exponent: sin and tan are odd and cos even, bit
// for bit (the reductions of x and -x mirror each other), and sin^2 + cos^2
// stays within a few units of 1 (a wrong quadrant or a lost part of the
// reduced argument breaks one or the other).
TEST(FixedTrig, SymmetryAndPythagorasOverEveryExponent) {
    std::mt19937_64 random(20261215);
    int checked = 0;
    while (checked < 20000) {
        const double x = from_bits(random() & 0x7fffffffffffffffu);
        if (!std::isfinite(x)) continue;
        ++checked;
        const double s = platform::fixed_sin(x);
        const double c = platform::fixed_cos(x);
        ASSERT_EQ(bits_of(platform::fixed_sin(-x)), bits_of(-s)) << hex(x);
        ASSERT_EQ(bits_of(platform::fixed_cos(-x)), bits_of(c)) << hex(x);
        ASSERT_EQ(bits_of(platform::fixed_tan(-x)), bits_of(-platform::fixed_tan(x))) << hex(x);
        ASSERT_NEAR(s * s + c * c, 1.0, 1e-15) << hex(x);
        if (std::fabs(c) > 1e-3) {
            ASSERT_NEAR(platform::fixed_tan(x), s / c, 1e-12 * std::fabs(s / c)) << hex(x);
        }
    }
}

// Up to pi/4, where no reduction is needed, both platforms' C libraries are
// accurate, so the polynomials must come within one unit of them. (Further
// out the Windows library is up to 19 units off near the zeros of sin and
// cos, so there only the correctly rounded references above are a sound
// yardstick.)
TEST(FixedTrig, AgreesWithTheCLibraryUpToQuarterTurn) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> uniform(-0.785, 0.785);
    for (int i = 0; i < 100000; ++i) {
        const double x = uniform(random);
        ASSERT_LE(ulps_apart(platform::fixed_sin(x), std::sin(x)), 1) << hex(x);
        ASSERT_LE(ulps_apart(platform::fixed_cos(x), std::cos(x)), 1) << hex(x);
        ASSERT_LE(ulps_apart(platform::fixed_tan(x), std::tan(x)), 1) << hex(x);
    }
}

}  // namespace
