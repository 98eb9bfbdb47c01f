// Prints the bits of our sine, cosine, tangent, power, logarithms and
// exponential, so that one expected file checks that Linux and Windows
// compute the same results.
//
// Output, all numbers as 16 hex digits of IEEE bits (8 for floats):
//   <x> <sin x> <cos x> <tan x>      one line per trigonometric argument
//   <x> <y> <x^y>                    one line per power pair
//   sweep <function> <count> <hash>  one line per function: sin, cos, tan, pow
//   <x> <log x>                      one line per logarithm argument
//   <x> <exp x>                      one line per exponential argument
//   <x> <logf x>                     one line per float logarithm argument
//   sweep <function> <count> <hash>  one line per function: log, logf, exp
// The sweeps take float arguments spread over every exponent and both signs
// (every 4099th bit pattern, infinities and NaN skipped); the power pairs
// each such pattern as the base, made positive unless the exponent is
// whole, with the next of a cycle of exponents that definitions use; both
// logarithms take the pattern's magnitude. The hash is 64-bit FNV-1a over
// the result bits (a float result widened to double).
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/number_format.h"
#include "platform/platform.h"
#include "tests/platform_bits/double_bits.h"
#include "tests/platform_bits/log_exp_reference.h"
#include "tests/platform_bits/pow_reference.h"
#include "tests/platform_bits/trig_reference.h"

namespace {

unsigned long long hex_arg(double x) { return static_cast<unsigned long long>(bits_of(x)); }

struct Hash {
    std::uint64_t value = 0xcbf29ce484222325u;
    void add(double x) {
        std::uint64_t u = bits_of(x);
        for (int i = 0; i < 8; ++i, u >>= 8) {
            value ^= u & 0xff;
            value *= 0x100000001b3u;
        }
    }
};

}  // namespace

int main() {
    for (const TrigReference& r : trig_references) {
        const double x = from_bits(r.x);
        platform::format_to_stream(stdout, "%016llx %016llx %016llx %016llx\n", hex_arg(x),
                                   hex_arg(platform::fixed_sin(x)), hex_arg(platform::fixed_cos(x)),
                                   hex_arg(platform::fixed_tan(x)));
    }
    for (const PowReference& r : pow_references) {
        const double x = from_bits(r.x);
        const double y = from_bits(r.y);
        platform::format_to_stream(stdout, "%016llx %016llx %016llx\n", hex_arg(x), hex_arg(y),
                                   hex_arg(platform::fixed_pow(x, y)));
    }

    constexpr float exponents[] = {2.0f, 0.5f, 3.0f, -1.0f, 1.5f, 0.3f, -2.7f, 10.0f, 0.333333343f, -0.5f, 7.0f, 1.1f, -4.0f};
    constexpr std::size_t exponent_count = sizeof exponents / sizeof exponents[0];
    Hash sin_hash, cos_hash, tan_hash, pow_hash, log_hash, logf_hash, exp_hash;
    long count = 0;
    for (std::uint64_t pattern = 0; pattern <= 0xffffffffu; pattern += 4099) {
        const auto word = static_cast<std::uint32_t>(pattern);
        if ((word & 0x7f800000u) == 0x7f800000u) continue;  // infinities and NaN
        float f;
        std::memcpy(&f, &word, sizeof f);
        const double x = f;
        sin_hash.add(platform::fixed_sin(x));
        cos_hash.add(platform::fixed_cos(x));
        tan_hash.add(platform::fixed_tan(x));
        const double y = exponents[static_cast<std::size_t>(count) % exponent_count];
        pow_hash.add(platform::fixed_pow(x < 0 && std::floor(y) != y ? -x : x, y));
        log_hash.add(platform::fixed_log(std::fabs(x)));
        logf_hash.add(platform::fixed_logf(std::fabs(f)));
        exp_hash.add(platform::fixed_exp(x));
        ++count;
    }
    platform::format_to_stream(stdout, "sweep sin %ld %016llx\n", count, static_cast<unsigned long long>(sin_hash.value));
    platform::format_to_stream(stdout, "sweep cos %ld %016llx\n", count, static_cast<unsigned long long>(cos_hash.value));
    platform::format_to_stream(stdout, "sweep tan %ld %016llx\n", count, static_cast<unsigned long long>(tan_hash.value));
    platform::format_to_stream(stdout, "sweep pow %ld %016llx\n", count, static_cast<unsigned long long>(pow_hash.value));

    const auto print_results = [](const auto& references, double (*function)(double)) {
        for (const auto& r : references) {
            const double x = from_bits(r.x);
            platform::format_to_stream(stdout, "%016llx %016llx\n", hex_arg(x), hex_arg(function(x)));
        }
    };
    print_results(log_references, platform::fixed_log);
    print_results(exp_references, platform::fixed_exp);
    for (const auto& r : logf_references) {
        const auto x = std::bit_cast<float>(r.x);
        platform::format_to_stream(stdout, "%08x %08x\n", static_cast<unsigned>(r.x),
                                   static_cast<unsigned>(std::bit_cast<std::uint32_t>(platform::fixed_logf(x))));
    }
    platform::format_to_stream(stdout, "sweep log %ld %016llx\n", count, static_cast<unsigned long long>(log_hash.value));
    platform::format_to_stream(stdout, "sweep logf %ld %016llx\n", count, static_cast<unsigned long long>(logf_hash.value));
    platform::format_to_stream(stdout, "sweep exp %ld %016llx\n", count, static_cast<unsigned long long>(exp_hash.value));
    return 0;
}
