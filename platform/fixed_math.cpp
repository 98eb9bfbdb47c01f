// The logarithm and exponential of the system, the same bits on every
// platform.
//
// The C libraries of Linux and Windows round log, logf and exp differently
// in the last bit for a small share of arguments, and those bits reach the
// saved analysis and the report (working values on log scale, entropies,
// caveat limits, means shown on log scale). These routines use only IEEE
// double additions, multiplications and divisions in a fixed order (the
// build forbids contraction), so they give the same result everywhere. The
// algorithms are the classic argument reductions with minimax polynomials,
// accurate to less than one unit in the last place.
//
// fixed_log and fixed_exp are transcriptions, with the same constants and
// steps, of the C routines of the freely distributable math library, whose
// notice is kept here as it asks:
//
// ====================================================
// Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved.
//
// Developed at SunPro, a Sun Microsystems, Inc. business.
// Permission to use, copy, modify, and distribute this
// software is freely granted, provided that this notice
// is preserved.
// ====================================================

#include <cstdint>
#include <cstring>

#include "platform.h"

namespace platform {

namespace {

std::uint32_t high_word(double x) {
    std::uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    return static_cast<std::uint32_t>(u >> 32);
}

std::uint32_t low_word(double x) {
    std::uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    return static_cast<std::uint32_t>(u);
}

double with_high_word(double x, std::uint32_t high) {
    std::uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    u = (static_cast<std::uint64_t>(high) << 32) | (u & 0xffffffffu);
    std::memcpy(&x, &u, sizeof u);
    return x;
}

constexpr double ln2_hi = 6.93147180369123816490e-01;  // 0x3fe62e42fee00000
constexpr double ln2_lo = 1.90821492927058770002e-10;  // 0x3dea39ef35793c76

}  // namespace

// log(x): x = 2^k (1 + f) with sqrt(2)/2 < 1 + f < sqrt(2); with
// s = f / (2 + f), log(1 + f) = f - s (f - R(s^2)), R a degree-14 minimax
// polynomial in s.
double fixed_log(double x) {
    constexpr double two54 = 1.80143985094819840000e+16;
    constexpr double Lg1 = 6.666666666666735130e-01;
    constexpr double Lg2 = 3.999999999940941908e-01;
    constexpr double Lg3 = 2.857142874366239149e-01;
    constexpr double Lg4 = 2.222219843214978396e-01;
    constexpr double Lg5 = 1.818357216161805012e-01;
    constexpr double Lg6 = 1.531383769920937332e-01;
    constexpr double Lg7 = 1.479819860511658591e-01;

    std::int32_t hx = static_cast<std::int32_t>(high_word(x));
    const std::uint32_t lx = low_word(x);
    std::int32_t k = 0;
    if (hx < 0x00100000) {  // x < 2^-1022: zero, negative or subnormal
        if (((hx & 0x7fffffff) | static_cast<std::int32_t>(lx)) == 0) return -1.0 / 0.0;
        if (hx < 0) return (x - x) / 0.0;
        k -= 54;
        x *= two54;
        hx = static_cast<std::int32_t>(high_word(x));
    }
    if (hx >= 0x7ff00000) return x + x;
    k += (hx >> 20) - 1023;
    hx &= 0x000fffff;
    const std::int32_t i0 = (hx + 0x95f64) & 0x100000;
    x = with_high_word(x, static_cast<std::uint32_t>(hx | (i0 ^ 0x3ff00000)));
    k += i0 >> 20;
    const double f = x - 1.0;
    const double dk = static_cast<double>(k);
    if ((0x000fffff & (2 + hx)) < 3) {  // -2^-20 <= f < 2^-20
        if (f == 0.0) return k == 0 ? 0.0 : dk * ln2_hi + dk * ln2_lo;
        const double R = f * f * (0.5 - 0.33333333333333333 * f);
        if (k == 0) return f - R;
        return dk * ln2_hi - ((R - dk * ln2_lo) - f);
    }
    const double s = f / (2.0 + f);
    const double z = s * s;
    std::int32_t i = hx - 0x6147a;
    const double w = z * z;
    const std::int32_t j = 0x6b851 - hx;
    const double t1 = w * (Lg2 + w * (Lg4 + w * Lg6));
    const double t2 = z * (Lg1 + w * (Lg3 + w * (Lg5 + w * Lg7)));
    i |= j;
    const double R = t2 + t1;
    if (i > 0) {
        const double hfsq = 0.5 * f * f;
        if (k == 0) return f - (hfsq - s * (hfsq + R));
        return dk * ln2_hi - ((hfsq - (s * (hfsq + R) + dk * ln2_lo)) - f);
    }
    if (k == 0) return f - s * (f - R);
    return dk * ln2_hi - ((s * (f - R) - dk * ln2_lo) - f);
}

float fixed_logf(float x) { return static_cast<float>(fixed_log(static_cast<double>(x))); }

// exp(x): x = k ln2 + r with |r| <= ln2 / 2; exp(r) from a degree-5 minimax
// polynomial in r^2 (Remez), then scaled by 2^k.
double fixed_exp(double x) {
    constexpr double o_threshold = 7.09782712893383973096e+02;
    constexpr double u_threshold = -7.45133219101941108420e+02;
    constexpr double invln2 = 1.44269504088896338700e+00;
    constexpr double twom1000 = 9.33263618503218878990e-302;
    constexpr double huge = 1.0e+300;
    constexpr double P1 = 1.66666666666666019037e-01;
    constexpr double P2 = -2.77777777770155933842e-03;
    constexpr double P3 = 6.61375632143793436117e-05;
    constexpr double P4 = -1.65339022054652515390e-06;
    constexpr double P5 = 4.13813679705723846039e-08;

    std::uint32_t hx = high_word(x);
    const int xsb = static_cast<int>((hx >> 31) & 1);
    hx &= 0x7fffffff;
    if (hx >= 0x40862E42) {  // |x| >= 709.78...
        if (hx >= 0x7ff00000) {
            if (((hx & 0xfffff) | low_word(x)) != 0) return x + x;  // NaN
            return xsb == 0 ? x : 0.0;
        }
        if (x > o_threshold) return huge * huge;
        if (x < u_threshold) return twom1000 * twom1000;
    }
    double hi = 0.0;
    double lo = 0.0;
    int k = 0;
    if (hx > 0x3fd62e42) {  // |x| > ln2 / 2
        if (hx < 0x3FF0A2B2) {  // and |x| < 1.5 ln2
            hi = xsb == 0 ? x - ln2_hi : x + ln2_hi;
            lo = xsb == 0 ? ln2_lo : -ln2_lo;
            k = 1 - xsb - xsb;
        } else {
            k = static_cast<int>(invln2 * x + (xsb == 0 ? 0.5 : -0.5));
            const double t = k;
            hi = x - t * ln2_hi;  // exact: t * ln2_hi has few bits
            lo = t * ln2_lo;
        }
        x = hi - lo;
    } else if (hx < 0x3e300000) {  // |x| < 2^-28
        return 1.0 + x;
    }
    const double t = x * x;
    const double c = x - t * (P1 + t * (P2 + t * (P3 + t * (P4 + t * P5))));
    if (k == 0) return 1.0 - ((x * c) / (c - 2.0) - x);
    double y = 1.0 - ((lo - (x * c) / (2.0 - c)) - hi);
    if (k >= -1021) {
        return with_high_word(y, high_word(y) + (static_cast<std::uint32_t>(k) << 20));
    }
    y = with_high_word(y, high_word(y) + (static_cast<std::uint32_t>(k + 1000) << 20));
    return y * twom1000;
}

}  // namespace platform
