// Private to platform/: the two 32-bit halves of an IEEE double, which the
// fixed elementary functions read and set to classify arguments and to cut
// a double into a high part and a remainder that multiply exactly.
//
// high word: sign (bit 31), biased exponent (bits 30..20), top 20 fraction
// bits; low word: the other 32 fraction bits.
#pragma once

#include <cstdint>
#include <cstring>

namespace platform::words {

inline std::uint32_t high(double x) {
    std::uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    return static_cast<std::uint32_t>(u >> 32);
}

inline std::uint32_t low(double x) {
    std::uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    return static_cast<std::uint32_t>(u);
}

inline double from(std::uint32_t high_word, std::uint32_t low_word) {
    const std::uint64_t u = (static_cast<std::uint64_t>(high_word) << 32) | low_word;
    double x;
    std::memcpy(&x, &u, sizeof x);
    return x;
}

inline double with_high(double x, std::uint32_t high_word) { return from(high_word, low(x)); }

// x with its low word cleared: at most 21 significant bits, so that the
// product of two such parts, or of one and a 32-bit integer, is exact.
inline double with_low_zero(double x) { return from(high(x), 0); }

// 2^n for -1022 <= n <= 1023.
inline double power_of_two(int n) {
    return from(static_cast<std::uint32_t>(n + 1023) << 20, 0);
}

}  // namespace platform::words
