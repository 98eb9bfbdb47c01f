// x to the power y, the same bits on every platform.
//
// The C libraries of Linux and Windows round pow differently: on a sample of
// float arguments widened to double, one result in eight differed in its
// last bits, so a result rounded to a float can differ too when it lies
// near the middle of two floats. This routine uses only IEEE double
// additions, subtractions, multiplications, divisions and the square root
// (all correctly rounded) in a fixed order, and exact integer operations on
// the words of doubles, so it gives the same result everywhere, within one
// unit in the last place.
//
// Method: pow(x, y) = 2^(y log2 x). log2 |x| is formed as t1 + t2, t1 with
// its low word zero, to about 80 bits: |x| = 2^n a with a near 1 or near
// 1.5, s = (a - b) / (a + b) for b = 1 or 1.5, log2 a = log2 b +
// 2/(3 ln 2) (3 s + s^3 + s^5 R(s^2)) with every step split into a high part
// and a tail. y is split alike, so y log2 x = p_h + p_l exactly enough, and
// 2^(p_h + p_l) = 2^n 2^z with |z| <= 1/2 comes from the exponential's
// polynomial. Special values follow the C standard's rules for pow.
//
// The algorithm and its coefficients follow the freely distributable
// elementary-function library whose notice follows.
//
// ====================================================
// Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved.
//
// Developed at SunSoft, a Sun Microsystems, Inc. business.
// Permission to use, copy, modify, and distribute this
// software is freely granted, provided that this notice
// is preserved.
// ====================================================
#include <array>
#include <cmath>
#include <cstdint>

#include "platform_internal.h"
#include "platform.h"

namespace platform {

namespace {

using words::high;
using words::low;
using words::with_high;
using words::with_low_zero;

constexpr std::array<double, 2> bp = {1.0, 1.5};
constexpr std::array<double, 2> dp_h = {0.0, 5.84962487220764160156e-01};  // 0x3FE2B803 40000000, log2(1.5) high
constexpr std::array<double, 2> dp_l = {0.0, 1.35003920212974897128e-08};  // 0x3E4CFDEB 43CFD006, its tail
constexpr double two53 = 9007199254740992.0;
constexpr double huge = 1.0e300;
constexpr double tiny = 1.0e-300;
// (3/2)(log(a) - 2s - (2/3)s^3) / s^4 as a polynomial in s^2
constexpr double L1 = 5.99999999999994648725e-01;  // 0x3FE33333 33333303
constexpr double L2 = 4.28571428578550184252e-01;  // 0x3FDB6DB6 DB6FABFF
constexpr double L3 = 3.33333329818377432918e-01;  // 0x3FD55555 518F264D
constexpr double L4 = 2.72728123808534006489e-01;  // 0x3FD17460 A91D4101
constexpr double L5 = 2.30660745775561754067e-01;  // 0x3FCD864A 93C9DB65
constexpr double L6 = 2.06975017800338417784e-01;  // 0x3FCA7E28 4A454EEF
// exp(r) = 1 + 2r / (R(r) - r), R(r) = r - r^2 P(r^2)
constexpr double P1 = 1.66666666666666019037e-01;   // 0x3FC55555 5555553E
constexpr double P2 = -2.77777777770155933842e-03;  // 0xBF66C16C 16BEBD93
constexpr double P3 = 6.61375632143793436117e-05;   // 0x3F11566A AF25DE2C
constexpr double P4 = -1.65339022054652515390e-06;  // 0xBEBBBD41 C5D26BF1
constexpr double P5 = 4.13813679705723846039e-08;   // 0x3E663769 72BEA4D0
constexpr double lg2 = 6.93147180559945286227e-01;     // 0x3FE62E42 FEFA39EF, ln 2
constexpr double lg2_h = 6.93147182464599609375e-01;   // 0x3FE62E43 00000000
constexpr double lg2_l = -1.90465429995776804525e-09;  // 0xBE205C61 0CA86C39
constexpr double ovt = 8.0085662595372944372e-17;      // 1024 - log2(largest double + ulp/2)
constexpr double cp = 9.61796693925975554329e-01;      // 0x3FEEC709 DC3A03FD, 2/(3 ln 2)
constexpr double cp_h = 9.61796700954437255859e-01;    // 0x3FEEC709 E0000000
constexpr double cp_l = -7.02846165095275826516e-09;   // 0xBE3E2FE0 145B01F5
constexpr double ivln2 = 1.44269504088896338700e+00;   // 0x3FF71547 652B82FE, 1/ln 2
constexpr double ivln2_h = 1.44269502162933349609e+00; // 0x3FF71547 60000000, 24 bits
constexpr double ivln2_l = 1.92596299112661746887e-08; // 0x3E54AE0B F85DDF44

// How y stands as an exponent of a negative base.
enum class Integral { NOT_INTEGER, ODD, EVEN };

Integral classify_exponent(std::uint32_t iy, std::uint32_t ly) {
    if (iy >= 0x43400000) return Integral::EVEN;  // |y| >= 2^53
    if (iy < 0x3ff00000) return Integral::NOT_INTEGER;
    const int k = static_cast<int>(iy >> 20) - 0x3ff;  // exponent, 0..52
    if (k > 20) {
        const std::uint32_t j = ly >> (52 - k);
        if ((j << (52 - k)) == ly) return (j & 1) != 0 ? Integral::ODD : Integral::EVEN;
    } else if (ly == 0) {
        const std::uint32_t j = iy >> (20 - k);
        if ((j << (20 - k)) == iy) return (j & 1) != 0 ? Integral::ODD : Integral::EVEN;
    }
    return Integral::NOT_INTEGER;
}

// z 2^n for z in [1/2, 2] whose product may be subnormal: the first product
// is exact, so only the second rounds.
double scale(double z, int n) {
    if (n >= -1021) return with_high(z, high(z) + (static_cast<std::uint32_t>(n) << 20));
    return z * words::power_of_two(n + 64) * words::power_of_two(-64);
}

}  // namespace

double fixed_pow(double x, double y) {
    const auto hx = static_cast<std::int32_t>(high(x));
    const auto hy = static_cast<std::int32_t>(high(y));
    const std::uint32_t lx = low(x);
    const std::uint32_t ly = low(y);
    std::uint32_t ix = static_cast<std::uint32_t>(hx) & 0x7fffffff;
    const std::uint32_t iy = static_cast<std::uint32_t>(hy) & 0x7fffffff;

    if ((iy | ly) == 0) return 1.0;                   // x^0 = 1, also for NaN x
    if (hx == 0x3ff00000 && lx == 0) return 1.0;      // 1^y = 1, also for NaN y
    if (ix > 0x7ff00000 || (ix == 0x7ff00000 && lx != 0) ||
        iy > 0x7ff00000 || (iy == 0x7ff00000 && ly != 0)) {
        return x + y;  // NaN
    }

    const Integral y_kind = hx < 0 ? classify_exponent(iy, ly) : Integral::NOT_INTEGER;

    if (ly == 0) {
        if (iy == 0x7ff00000) {  // y = +-inf
            if (((ix - 0x3ff00000) | lx) == 0) return 1.0;  // (-1)^+-inf
            if (ix >= 0x3ff00000) return hy >= 0 ? y : 0.0;  // |x| > 1
            return hy < 0 ? -y : 0.0;                         // |x| < 1
        }
        if (iy == 0x3ff00000) return hy < 0 ? 1.0 / x : x;  // y = +-1
        if (hy == 0x40000000) return x * x;                  // y = 2
        if (hy == 0x3fe00000 && hx >= 0) return std::sqrt(x);  // y = 0.5, x >= +0
    }

    double ax = words::from(ix, lx);
    if (lx == 0 && (ix == 0x7ff00000 || ix == 0 || ix == 0x3ff00000)) {  // x = +-0, +-inf, -1
        double z = ax;
        if (hy < 0) z = 1.0 / z;
        if (hx < 0) {
            if (ix == 0x3ff00000 && y_kind == Integral::NOT_INTEGER) {
                z = (z - z) / (z - z);  // (-1)^non-integer: NaN
            } else if (y_kind == Integral::ODD) {
                z = -z;
            }
        }
        return z;
    }

    if (hx < 0 && y_kind == Integral::NOT_INTEGER) return (x - x) / (x - x);  // negative^non-integer: NaN
    const double sign = hx < 0 && y_kind == Integral::ODD ? -1.0 : 1.0;

    double t1;
    double t2;
    if (iy > 0x41e00000) {  // |y| > 2^31
        if (iy > 0x43f00000) {  // |y| > 2^64: overflows or underflows unless x is 1
            if (ix <= 0x3fefffff) return hy < 0 ? huge * huge : tiny * tiny;
            if (ix >= 0x3ff00000) return hy > 0 ? huge * huge : tiny * tiny;
        }
        if (ix < 0x3fefffff) return hy < 0 ? sign * huge * huge : sign * tiny * tiny;
        if (ix > 0x3ff00000) return hy > 0 ? sign * huge * huge : sign * tiny * tiny;
        // |1 - x| <= 2^-20: log(x) = t - t^2/2 + t^3/3 - t^4/4 suffices.
        const double t = ax - 1.0;  // 20 trailing zeros
        const double w = (t * t) * (0.5 - t * (0.3333333333333333333333 - t * 0.25));
        // u is exact (24 bits of ivln2_h times the 21 of t_h); t itself has
        // up to 33 bits, and a rounded u would cost about 2^-54 relative,
        // which a large y magnifies to hundreds of units in the result.
        const double t_h = with_low_zero(t);
        const double u = ivln2_h * t_h;
        const double v = (ivln2_h * (t - t_h) + t * ivln2_l) - w * ivln2;
        t1 = with_low_zero(u + v);
        t2 = v - (t1 - u);
    } else {
        int n = 0;
        if (ix < 0x00100000) {  // subnormal x
            ax *= two53;
            n -= 53;
            ix = high(ax);
        }
        n += static_cast<int>(ix >> 20) - 0x3ff;
        const std::uint32_t j = ix & 0x000fffff;
        ix = j | 0x3ff00000;  // a in [1, 2)
        int k;
        if (j <= 0x3988E) {         // a < sqrt(3/2)
            k = 0;
        } else if (j < 0xBB67A) {   // a < sqrt(3)
            k = 1;
        } else {                    // a / 2 in [sqrt(3)/2, 1)
            k = 0;
            n += 1;
            ix -= 0x00100000;
        }
        ax = with_high(ax, ix);

        // ss = s_h + s_l = (a - b) / (a + b)
        double u = ax - bp[k];
        double v = 1.0 / (ax + bp[k]);
        const double ss = u * v;
        const double s_h = with_low_zero(ss);
        double t_h = words::from(((ix >> 1) | 0x20000000) + 0x00080000 + (static_cast<std::uint32_t>(k) << 18), 0);
        double t_l = ax - (t_h - bp[k]);  // t_h + t_l = a + b, t_h with 21 bits
        const double s_l = v * ((u - s_h * t_h) - s_h * t_l);
        // log(a / b) in units of 2/(3 ln 2): 3 s + s^3 + s^5 R
        double s2 = ss * ss;
        double r = s2 * s2 * (L1 + s2 * (L2 + s2 * (L3 + s2 * (L4 + s2 * (L5 + s2 * L6)))));
        r += s_l * (s_h + ss);
        s2 = s_h * s_h;
        t_h = with_low_zero(3.0 + s2 + r);
        t_l = r - ((t_h - 3.0) - s2);
        u = s_h * t_h;
        v = s_l * t_h + t_l * ss;
        const double p_h = with_low_zero(u + v);
        const double p_l = v - (p_h - u);
        const double z_h = cp_h * p_h;
        const double z_l = cp_l * p_h + p_l * cp + dp_l[k];
        // log2 |x| = n + dp_h + z_h + z_l
        const double t = n;
        t1 = with_low_zero(((z_h + z_l) + dp_h[k]) + t);
        t2 = z_l - (((t1 - t) - dp_h[k]) - z_h);
    }

    // (y1 + y2)(t1 + t2) with y1 the high part of y
    const double y1 = with_low_zero(y);
    const double p_l = (y - y1) * t1 + y * t2;
    double p_h = y1 * t1;
    double z = p_l + p_h;
    auto j = static_cast<std::int32_t>(high(z));
    const std::uint32_t i = low(z);
    if (j >= 0x40900000) {  // z >= 1024
        if (((static_cast<std::uint32_t>(j) - 0x40900000) | i) != 0) return sign * huge * huge;
        if (p_l + ovt > z - p_h) return sign * huge * huge;
    } else if ((static_cast<std::uint32_t>(j) & 0x7fffffff) >= 0x4090cc00) {  // z <= -1075
        if (((static_cast<std::uint32_t>(j) - 0xc090cc00) | i) != 0) return sign * tiny * tiny;
        if (p_l <= z - p_h) return sign * tiny * tiny;
    }

    // 2^(p_h + p_l) = 2^n 2^(p_h - n + p_l), n the nearest integer for |z| > 1/2
    const std::uint32_t iz = static_cast<std::uint32_t>(j) & 0x7fffffff;
    int k = static_cast<int>(iz >> 20) - 0x3ff;
    int n = 0;
    if (iz > 0x3fe00000) {
        const auto m = static_cast<std::uint32_t>(j + (0x00100000 >> (k + 1)));
        k = static_cast<int>((m & 0x7fffffff) >> 20) - 0x3ff;
        const double t = words::from(m & ~(0x000fffffu >> k), 0);
        n = static_cast<int>(((m & 0x000fffff) | 0x00100000) >> (20 - k));
        if (j < 0) n = -n;
        p_h -= t;
    }
    const double t = with_low_zero(p_l + p_h);
    const double u = t * lg2_h;
    const double v = (p_l - (t - p_h)) * lg2 + t * lg2_l;
    z = u + v;  // (p_h + p_l) ln 2
    const double w = v - (z - u);
    const double tt = z * z;
    const double c = z - tt * (P1 + tt * (P2 + tt * (P3 + tt * (P4 + tt * P5))));
    const double r = (z * c) / (c - 2.0) - (w + z * w);
    z = 1.0 - (r - z);
    return sign * scale(z, n);
}

}  // namespace platform
