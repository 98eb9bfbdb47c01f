// Sine, cosine and tangent of the system, the same bits on every platform.
//
// The C libraries of Linux and Windows round sin and cos differently in the
// last bit for some arguments (seen from about 8.4e7 upwards), and those
// bits reach the cells of defined attributes. These routines use only IEEE
// double additions, subtractions, multiplications and divisions in a fixed
// order (the build forbids contraction) and exact integer arithmetic, so
// they give the same result everywhere, within one unit in the last place
// of the true value.
//
// Method: x = n (pi/2) + y with |y| <= pi/4, y held as a sum y0 + y1 of two
// doubles with |y1| <= ulp(y0) / 2; then sin, cos or tan of y from minimax
// polynomials on [-pi/4, pi/4], chosen by n mod 4 (sin, cos) or n mod 2
// (tan). The reduction is exact enough for every finite double:
//   |x| <= 3pi/4          one subtraction of pi/2 in three pieces;
//   |x| < 2^19 pi/2       Cody-Waite: n from x 2/pi, then n pi/2 taken off
//                         in 33-bit pieces (the products are exact), with a
//                         second and third piece when the first cancels;
//   larger                Payne-Hanek: x = m 2^e with m a 53-bit integer is
//                         multiplied by a 256-bit window of the bits of 2/pi
//                         that starts just above the weight where the
//                         product's bits become multiples of 4, so the
//                         integer part mod 4 and 128 fraction bits of
//                         x 2/pi come out exact; the fraction times pi/2
//                         is formed in integers too.
// The closest a double comes to a multiple of pi/2 is about 2^-61 of pi/2,
// so the 128 fraction bits leave more than 60 correct bits in y.
//
// The kernel polynomials and the moderate-range reduction follow the
// freely distributable elementary-function library whose notice follows;
// their coefficients are transcribed from it.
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
#include <cstdint>

#include "platform_internal.h"
#include "platform.h"

namespace platform {

namespace {

using words::high;
using words::low;
using words::power_of_two;
using words::with_low_zero;

// The bits of 2/pi after the binary point, 32 to a word, most significant
// first: word k holds the bits of weight 2^-(32k+1) .. 2^-(32k+32). The
// reduction of the largest double (exponent 1023) reads up to word 37.
constexpr std::array<std::uint32_t, 40> two_over_pi_bits = {
    0xa2f9836e, 0x4e441529, 0xfc2757d1, 0xf534ddc0, 0xdb629599, 0x3c439041,
    0xfe5163ab, 0xdebbc561, 0xb7246e3a, 0x424dd2e0, 0x06492eea, 0x09d1921c,
    0xfe1deb1c, 0xb129a73e, 0xe88235f5, 0x2ebb4484, 0xe99c7026, 0xb45f7e41,
    0x3991d639, 0x835339f4, 0x9c845f8b, 0xbdf9283b, 0x1ff897ff, 0xde05980f,
    0xef2f118b, 0x5a0a6d1f, 0x6d367ecf, 0x27cb09b7, 0x4f463f66, 0x9e5fea2d,
    0x7527bac7, 0xebe5f17b, 0x3d0739f7, 0x8a5292ea, 0x6bfb5fb1, 0x1f8d5d08,
    0x56033046, 0xfc7b6bab, 0xf0cfbc20, 0x9af4361d,
};

// floor(pi/2 * 2^127) in 32-bit words, least significant first.
constexpr std::array<std::uint32_t, 4> pi_over_two_fixed = {
    0x80dc1cd1, 0xc4c6628b, 0x2168c234, 0xc90fdaa2,
};

// Bits pos .. pos+31 of a little-endian number of 32-bit words; words past
// the end read as zero.
template <std::size_t N>
std::uint32_t bit_field(const std::array<std::uint32_t, N>& number, int pos) {
    const std::size_t i = static_cast<std::size_t>(pos) / 32;
    const int shift = pos % 32;
    std::uint64_t w = i < N ? number[i] : 0;
    if (i + 1 < N) w |= static_cast<std::uint64_t>(number[i + 1]) << 32;
    return static_cast<std::uint32_t>(w >> shift);
}

// a * b for little-endian numbers of 32-bit words.
template <std::size_t A, std::size_t B>
std::array<std::uint32_t, A + B> multiply(const std::array<std::uint32_t, A>& a,
                                          const std::array<std::uint32_t, B>& b) {
    std::array<std::uint32_t, A + B> product{};
    for (std::size_t i = 0; i < A; ++i) {
        std::uint64_t carry = 0;
        for (std::size_t j = 0; j < B; ++j) {
            const std::uint64_t t = static_cast<std::uint64_t>(a[i]) * b[j] + product[i + j] + carry;
            product[i + j] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        product[i + B] = static_cast<std::uint32_t>(carry);
    }
    return product;
}

struct Reduced {
    int n;      // the multiple of pi/2 taken off (only n mod 4 is kept for large x)
    double y0;  // x - n pi/2 = y0 + y1, |y0| <= pi/4 (slightly more near the bounds)
    double y1;
};

// Payne-Hanek reduction of |x| >= 2^19 pi/2 (any finite double).
Reduced reduce_large(double x) {
    const std::uint32_t hx = high(x);
    const int e = static_cast<int>((hx >> 20) & 0x7ff) - 1023 - 52;  // x = m 2^e
    const std::array<std::uint32_t, 2> m = {low(x), (hx & 0x000fffff) | 0x00100000};

    // Bits of 2/pi of weight 2^-i with i <= e - 2 add multiples of 4 to
    // x 2/pi and are skipped a word at a time; the window's first word k0
    // therefore has 32 k0 <= e - 2, and the 256 bits read leave a tail below
    // 2^(53 + 33 - 256) in the product.
    const int k0 = e >= 2 ? (e - 2) / 32 : 0;
    std::array<std::uint32_t, 8> window{};
    for (int j = 0; j < 8; ++j) window[7 - j] = two_over_pi_bits[k0 + j];
    const std::array<std::uint32_t, 10> product = multiply(m, window);
    // The product's bit t has weight 2^0: it is m * window * 2^(e - 32 k0 - 256).
    const int t = 256 + 32 * k0 - e;

    int n = static_cast<int>(bit_field(product, t) & 3);
    std::array<std::uint32_t, 4> fraction{};
    for (int j = 0; j < 4; ++j) fraction[j] = bit_field(product, t - 128 + 32 * j);
    const bool negative = (fraction[3] & 0x80000000u) != 0;
    if (negative) {  // fraction >= 1/2: round n up, y = (fraction - 1) pi/2
        n = (n + 1) & 3;
        std::uint64_t borrow = 1;
        for (auto& word : fraction) {
            const std::uint64_t t2 = static_cast<std::uint64_t>(static_cast<std::uint32_t>(~word)) + borrow;
            word = static_cast<std::uint32_t>(t2);
            borrow = t2 >> 32;
        }
    }

    // Normalise the fraction so that its top bit is bit 127: value
    // fraction * 2^-(128 + shift).
    int shift = 0;
    while (shift < 128 && (fraction[3] & 0x80000000u) == 0) {
        for (int j = 3; j > 0; --j) fraction[j] = (fraction[j] << 1) | (fraction[j - 1] >> 31);
        fraction[0] <<= 1;
        ++shift;
    }
    Reduced r{n, 0.0, 0.0};
    if (shift == 128) return r;  // x 2/pi a whole number: no double does this

    // y = fraction * (pi/2 2^127) * 2^-(255 + shift); h = its top 128 bits,
    // y = h * 2^-(127 + shift) with h >= 2^126.
    const std::array<std::uint32_t, 8> y_fixed = multiply(fraction, pi_over_two_fixed);
    const std::uint64_t top = (static_cast<std::uint64_t>(y_fixed[7]) << 32) | y_fixed[6];
    const int cut = (top >> 63) != 0 ? 11 : 10;
    const std::uint64_t head = top >> cut;  // 53 bits
    const std::uint64_t rest = ((top & ((std::uint64_t{1} << cut) - 1)) << 32) | y_fixed[5];  // <= 43 bits
    const double hi = static_cast<double>(static_cast<std::int64_t>(head)) * power_of_two(64 + cut - 127 - shift);
    const double lo = (static_cast<double>(static_cast<std::int64_t>(rest)) +
                       static_cast<double>(y_fixed[4]) * power_of_two(-32)) *
                      power_of_two(32 - 127 - shift);
    r.y0 = hi + lo;
    r.y1 = lo - (r.y0 - hi);  // exact: |lo| < ulp(hi)
    if (negative != ((hx & 0x80000000u) != 0)) {
        r.y0 = -r.y0;
        r.y1 = -r.y1;
    }
    if ((hx & 0x80000000u) != 0) r.n = (4 - r.n) & 3;
    return r;
}

// x - n pi/2 for pi/4 < |x| (finite).
Reduced reduce(double x) {
    constexpr double invpio2 = 6.36619772367581382433e-01;  // 0x3FE45F30 6DC9C883
    constexpr double pio2_1 = 1.57079632673412561417e+00;   // 0x3FF921FB 54400000, first 33 bits of pi/2
    constexpr double pio2_1t = 6.07710050650619224932e-11;  // 0x3DD0B461 1A626331, pi/2 - pio2_1
    constexpr double pio2_2 = 6.07710050630396597660e-11;   // 0x3DD0B461 1A600000, next 33 bits
    constexpr double pio2_2t = 2.02226624879595063154e-21;  // 0x3BA3198A 2E037073, pi/2 - pio2_1 - pio2_2
    constexpr double pio2_3 = 2.02226624871116645580e-21;   // 0x3BA3198A 2E000000, next 33 bits
    constexpr double pio2_3t = 8.47842766036889956997e-32;  // 0x397B839A 252049C1, the rest

    const std::uint32_t hx = high(x);
    const std::uint32_t ix = hx & 0x7fffffff;
    const bool negative = (hx & 0x80000000u) != 0;
    Reduced r{0, 0.0, 0.0};

    if (ix <= 0x4002d97c) {  // |x| < 3pi/4: n = +-1
        // Near pi/2 itself (high word 0x3ff921fb) the first piece cancels
        // 33 bits, so the second piece is needed too.
        if (!negative) {
            double z = x - pio2_1;
            if (ix != 0x3ff921fb) {
                r.y0 = z - pio2_1t;
                r.y1 = (z - r.y0) - pio2_1t;
            } else {
                z -= pio2_2;
                r.y0 = z - pio2_2t;
                r.y1 = (z - r.y0) - pio2_2t;
            }
            r.n = 1;
        } else {
            double z = x + pio2_1;
            if (ix != 0x3ff921fb) {
                r.y0 = z + pio2_1t;
                r.y1 = (z - r.y0) + pio2_1t;
            } else {
                z += pio2_2;
                r.y0 = z + pio2_2t;
                r.y1 = (z - r.y0) + pio2_2t;
            }
            r.n = -1;
        }
        return r;
    }
    if (ix > 0x413921fb) return reduce_large(x);  // |x| > 2^19 pi/2

    const double ax = negative ? -x : x;
    const int n = static_cast<int>(ax * invpio2 + 0.5);
    const double fn = n;
    double rem = ax - fn * pio2_1;  // fn * pio2_1 is exact: n < 2^20
    double w = fn * pio2_1t;
    // The exponent lost in rem - w tells how many leading bits cancelled;
    // each further piece of pi/2 is taken off while more than 16 (then 49)
    // bits of the result could be wrong.
    const int j = static_cast<int>(ix >> 20);
    r.y0 = rem - w;
    int lost = j - static_cast<int>((high(r.y0) >> 20) & 0x7ff);
    if (lost > 16) {
        double t = rem;
        w = fn * pio2_2;
        rem = t - w;
        w = fn * pio2_2t - ((t - rem) - w);
        r.y0 = rem - w;
        lost = j - static_cast<int>((high(r.y0) >> 20) & 0x7ff);
        if (lost > 49) {
            t = rem;
            w = fn * pio2_3;
            rem = t - w;
            w = fn * pio2_3t - ((t - rem) - w);
            r.y0 = rem - w;
        }
    }
    r.y1 = (rem - r.y0) - w;
    r.n = n;
    if (negative) {
        r.y0 = -r.y0;
        r.y1 = -r.y1;
        r.n = -n;
    }
    return r;
}

// sin(x + y) for |x| <= pi/4, y the tail of x (|y| <= ulp(x) / 2); with
// has_tail false y is taken as zero. sin(x) = x + x^3 (S1 + x^2 R(x^2)).
double kernel_sin(double x, double y, bool has_tail) {
    constexpr double S1 = -1.66666666666666324348e-01;  // 0xBFC55555 55555549
    constexpr double S2 = 8.33333333332248946124e-03;   // 0x3F811111 1110F8A6
    constexpr double S3 = -1.98412698298579493134e-04;  // 0xBF2A01A0 19C161D5
    constexpr double S4 = 2.75573137070700676789e-06;   // 0x3EC71DE3 57B1FE7D
    constexpr double S5 = -2.50507602534068634195e-08;  // 0xBE5AE5E6 8A2B9CEB
    constexpr double S6 = 1.58969099521155010221e-10;   // 0x3DE5D93A 5ACFD57C

    if ((high(x) & 0x7fffffff) < 0x3e400000) return x;  // |x| < 2^-27: sin x rounds to x
    const double z = x * x;
    const double v = z * x;
    const double r = S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)));
    if (!has_tail) return x + v * (S1 + z * r);
    return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

// cos(x + y) for |x| <= pi/4, y the tail of x.
// cos(x) = 1 - x^2/2 + x^4 C(x^2); for |x| >= 0.3 the constant qx (about
// x^2/4) is taken off 1 and x^2/2 first, so that 1 - qx is exact and the
// remaining subtraction loses nothing.
double kernel_cos(double x, double y) {
    constexpr double C1 = 4.16666666666666019037e-02;   // 0x3FA55555 5555554C
    constexpr double C2 = -1.38888888888741095749e-03;  // 0xBF56C16C 16C15177
    constexpr double C3 = 2.48015872894767294178e-05;   // 0x3EFA01A0 19CB1590
    constexpr double C4 = -2.75573143513906633035e-07;  // 0xBE927E4F 809C52AD
    constexpr double C5 = 2.08757232129817482790e-09;   // 0x3E21EE9E BDB4B1C4
    constexpr double C6 = -1.13596475577881948265e-11;  // 0xBDA8FAE9 BE8838D4

    const std::uint32_t ix = high(x) & 0x7fffffff;
    if (ix < 0x3e400000) return 1.0;  // |x| < 2^-27: cos x rounds to 1
    const double z = x * x;
    const double r = z * (C1 + z * (C2 + z * (C3 + z * (C4 + z * (C5 + z * C6)))));
    if (ix < 0x3FD33333) return 1.0 - (0.5 * z - (z * r - x * y));  // |x| < 0.3
    const double qx = ix > 0x3fe90000 ? 0.28125 : words::from(ix - 0x00200000, 0);  // x^2/4 roughly
    const double hz = 0.5 * z - qx;
    const double a = 1.0 - qx;
    return a - (hz - (z * r - x * y));
}

// -1 / w for w = x + r, to nearly full precision: the quotient's leading
// part t from the divisor's leading part z, corrected by t (1 + t z + t v).
double negative_reciprocal(double w, double x, double r) {
    const double z = with_low_zero(w);
    const double v = r - (z - x);
    const double a = -1.0 / w;
    const double t = with_low_zero(a);
    const double s = 1.0 + t * z;
    return t + a * (s + t * v);
}

// tan(x + y) (tangent true) or -1/tan(x + y) (tangent false) for
// |x| <= pi/4, y the tail of x. tan(x) = x + x^3 T(x^2); above 0.6744 the
// argument is moved to pi/4 - x and the result taken from the addition
// formula for tan(pi/4 - x).
double kernel_tan(double x, double y, bool tangent) {
    constexpr std::array<double, 13> T = {
        3.33333333333334091986e-01,   // 0x3FD55555 55555563
        1.33333333333201242699e-01,   // 0x3FC11111 1110FE7A
        5.39682539762260521377e-02,   // 0x3FABA1BA 1BB341FE
        2.18694882948595424599e-02,   // 0x3F9664F4 8406D637
        8.86323982359930005737e-03,   // 0x3F8226E3 E96E8493
        3.59207910759131235356e-03,   // 0x3F6D6D22 C9560328
        1.45620945432529025516e-03,   // 0x3F57DBC8 FEE08315
        5.88041240820264096874e-04,   // 0x3F4344D8 F2F26501
        2.46463134818469906812e-04,   // 0x3F3026F7 1A8D1068
        7.81794442939557092300e-05,   // 0x3F147E88 A03792A6
        7.14072491382608190305e-05,   // 0x3F12B80F 32F0A7E9
        -1.85586374855275456654e-05,  // 0xBEF375CB DB605373
        2.59073051863633712884e-05,   // 0x3EFB2A70 74BF7AD4
    };
    constexpr double pio4 = 7.85398163397448278999e-01;    // 0x3FE921FB 54442D18
    constexpr double pio4lo = 3.06161699786838301793e-17;  // 0x3C81A626 33145C07

    const std::uint32_t hx = high(x);
    const std::uint32_t ix = hx & 0x7fffffff;
    if (ix < 0x3e300000) {  // |x| < 2^-28
        if (tangent) return x;
        if ((ix | low(x)) == 0) return 1.0 / words::from(ix, 0);  // -1/tan(+-0): +inf
        return negative_reciprocal(x + y, x, y);
    }
    const bool big = ix >= 0x3FE59428;  // |x| >= 0.6744
    if (big) {
        if ((hx >> 31) != 0) {
            x = -x;
            y = -y;
        }
        const double z = pio4 - x;
        const double w = pio4lo - y;
        x = z + w;
        y = 0.0;
    }
    const double z = x * x;
    double w = z * z;
    // Odd and even coefficients in two interleaved Horner chains.
    double r = T[1] + w * (T[3] + w * (T[5] + w * (T[7] + w * (T[9] + w * T[11]))));
    double v = z * (T[2] + w * (T[4] + w * (T[6] + w * (T[8] + w * (T[10] + w * T[12])))));
    const double s = z * x;
    r = y + z * (s * (r + v) + y);
    r += T[0] * s;
    w = x + r;
    if (big) {
        v = tangent ? 1.0 : -1.0;
        const double sign = (hx >> 31) != 0 ? -1.0 : 1.0;
        return sign * (v - 2.0 * (x - (w * w / (w + v) - r)));
    }
    if (tangent) return w;
    return negative_reciprocal(w, x, r);
}

constexpr std::uint32_t pio4_high = 0x3fe921fb;  // |x| <= pi/4 (and a little more) needs no reduction

}  // namespace

double fixed_sin(double x) {
    const std::uint32_t ix = high(x) & 0x7fffffff;
    if (ix <= pio4_high) return kernel_sin(x, 0.0, false);
    if (ix >= 0x7ff00000) return x - x;  // inf or NaN: NaN
    const Reduced r = reduce(x);
    switch (r.n & 3) {
    case 0: return kernel_sin(r.y0, r.y1, true);
    case 1: return kernel_cos(r.y0, r.y1);
    case 2: return -kernel_sin(r.y0, r.y1, true);
    default: return -kernel_cos(r.y0, r.y1);
    }
}

double fixed_cos(double x) {
    const std::uint32_t ix = high(x) & 0x7fffffff;
    if (ix <= pio4_high) return kernel_cos(x, 0.0);
    if (ix >= 0x7ff00000) return x - x;
    const Reduced r = reduce(x);
    switch (r.n & 3) {
    case 0: return kernel_cos(r.y0, r.y1);
    case 1: return -kernel_sin(r.y0, r.y1, true);
    case 2: return -kernel_cos(r.y0, r.y1);
    default: return kernel_sin(r.y0, r.y1, true);
    }
}

double fixed_tan(double x) {
    const std::uint32_t ix = high(x) & 0x7fffffff;
    if (ix <= pio4_high) return kernel_tan(x, 0.0, true);
    if (ix >= 0x7ff00000) return x - x;
    const Reduced r = reduce(x);
    return kernel_tan(r.y0, r.y1, (r.n & 1) == 0);
}

}  // namespace platform
