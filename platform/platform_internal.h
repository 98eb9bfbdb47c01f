// Private to platform/: what its files share and nothing above it uses.
//
// The two 32-bit halves of an IEEE double, which the fixed elementary
// functions read and set to classify arguments and to cut a double into a
// high part and a remainder that multiply exactly.
//
// high word: sign (bit 31), biased exponent (bits 30..20), top 20 fraction
// bits; low word: the other 32 fraction bits.
//
// The registry of temporary files and their names, which the two system
// files share and guard as their handlers need.
#pragma once

#include <cstddef>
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

namespace platform {

// ---- the registry of temporary files --------------------------------------
//
// A slot's path is written while the slot is free and read only while it
// is used, and the flag is lock-free, so delete_registered_temporaries is
// safe in a signal handler: it calls remove (an async-signal-safe one
// there) for every registered path. At most TEMPORARY_SLOTS at a time are
// registered (a run has at most three: the analysis, the list and the
// workbench's report); one past them is not.
constexpr int TEMPORARY_SLOTS = 8;
void register_temporary(const char* path);
void unregister_temporary(const char* path);
void delete_registered_temporaries(void (*remove)(const char* path));

// ---- temporary names ------------------------------------------------------

// The longest last component of a name that the file systems take (bytes
// on Linux, characters on Windows).
constexpr std::size_t NAME_COMPONENT_LIMIT = 255;

// The next number of a temporary name of this process (1, 2, ...).
unsigned next_temporary_serial();

// The temporary name for target with serial n into name (capacity
// TEMPORARY_PATH_CAPACITY): `<target>.<process>-<n>.part` in full, or, when
// short, as long as target, whose last component keeps only as much of its
// start as leaves room for the tag. False when it does not fit, or when
// target's last component is too short to hold the tag in the short form.
bool form_temporary_name(const char* target, unsigned n, bool short_form, char* name);

// True when the full form of a temporary name for target would make a last
// component longer than NAME_COMPONENT_LIMIT.
bool temporary_component_too_long(const char* target, unsigned n);

}  // namespace platform
