// The IEEE bits of doubles and floats for the tests of our elementary
// functions, and the distance of two doubles, or two floats, in units in the
// last place.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

inline std::uint64_t bits_of(double x) {
    std::uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}

inline double from_bits(std::uint64_t u) {
    double x;
    std::memcpy(&x, &u, sizeof x);
    return x;
}

// Doubles (and floats) mapped onto the integers in their order, both zeros
// to 0, so that the difference of two is their distance in units in the
// last place.
inline std::int64_t ordered(double x) {
    const std::uint64_t u = bits_of(x);
    const auto magnitude = static_cast<std::int64_t>(u & 0x7fffffffffffffffu);
    return (u >> 63) != 0 ? -magnitude : magnitude;
}

inline std::int64_t ordered(float x) {
    const auto u = std::bit_cast<std::uint32_t>(x);
    const auto magnitude = static_cast<std::int64_t>(u & 0x7fffffffu);
    return (u >> 31) != 0 ? -magnitude : magnitude;
}

template <typename Number>
std::int64_t ulps_apart(Number a, Number b) {
    const std::int64_t d = ordered(a) - ordered(b);
    return d < 0 ? -d : d;
}
