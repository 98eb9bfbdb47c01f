// The logarithms and exponential of our own: within one unit in the last
// place of the correctly rounded result over the reference arguments (exact
// where the result is exact, infinite or zero), and NaN where the result is
// not a real number.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/number_format.h"
#include "platform/platform.h"
#include "tests/platform_bits/double_bits.h"
#include "tests/platform_bits/log_exp_reference.h"

namespace {

// Zero, one and the infinities are exact results; the rest may be one unit
// away.
template <typename Number>
std::int64_t allowed_ulps(Number expected) {
    return std::isinf(expected) || expected == 0 || expected == 1 ? 0 : 1;
}

template <typename Number, typename Bits, std::size_t count>
void expect_near(const char* name, Number (*function)(Number),
                 const std::array<UnaryReference<Bits>, count>& references) {
    for (const UnaryReference<Bits>& r : references) {
        const auto x = std::bit_cast<Number>(r.x);
        const auto expected = std::bit_cast<Number>(r.result);
        const Number got = function(x);
        SCOPED_TRACE(platform::format_text("%s(%.17g) = %.17g, expected %.17g", name, static_cast<double>(x),
                                           static_cast<double>(got), static_cast<double>(expected)));
        EXPECT_LE(ulps_apart(got, expected), allowed_ulps(expected));
    }
}

TEST(FixedLogExp, WithinOneUlpOfTheCorrectlyRoundedResult) {
    expect_near("log", platform::fixed_log, log_references);
    expect_near("exp", platform::fixed_exp, exp_references);
    expect_near("logf", platform::fixed_logf, logf_references);
}

TEST(FixedLogExp, NanWhereTheResultIsNoRealNumber) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const double x : {-1.0, -std::numeric_limits<double>::denorm_min(), -inf, nan}) {
        SCOPED_TRACE(platform::format_text("x = %g", x));
        EXPECT_TRUE(std::isnan(platform::fixed_log(x)));
    }
    for (const float x : {-1.0f, -std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(platform::format_text("x = %g", static_cast<double>(x)));
        EXPECT_TRUE(std::isnan(platform::fixed_logf(x)));
    }
    EXPECT_TRUE(std::isnan(platform::fixed_exp(nan)));
    EXPECT_TRUE(std::isnan(platform::fixed_exp(-nan)));
}

}  // namespace
