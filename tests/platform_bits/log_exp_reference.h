// Arguments of the logarithm and exponential tests with the correctly
// rounded result of each, as IEEE bits, computed once with 400-bit
// arithmetic and rounded to nearest (subnormal results to the nearest
// multiple of 2^-1074, ties to even); the float logarithm's results are
// rounded to float the same way, from the exact logarithm.
//
// The arguments cover the exact cases (log 1, exp 0), the logarithm's
// paths: powers of 2, bases within 2^-20 of 1 at several scales, both sides
// of the bounds of the branch that adds half of f^2 and of the reduction's
// bound near sqrt 2, subnormal bases, the largest double, zeros and
// infinity; the exponential's: arguments below 2^-28 (1 + x), both sides of
// the bounds near ln2 / 2 and 1.5 ln2 where the reduction changes, floats
// widened to double (the evaluator's operands), both sides of the overflow
// and underflow bounds, subnormal results and infinities.
#pragma once

#include <array>
#include <cstdint>

// The bits of an argument and of the function's correctly rounded result.
template <typename Bits>
struct UnaryReference {
    Bits x;
    Bits result;
};

inline constexpr std::array<UnaryReference<std::uint64_t>, 40> log_references = {{
    {0x3ff0000000000000u, 0x0000000000000000u},  // 1: exactly 0
    {0x4000000000000000u, 0x3fe62e42fefa39efu},  // 2: f = 0, k = 1
    {0x3fe0000000000000u, 0xbfe62e42fefa39efu},  // 0.5: f = 0, k = -1
    {0x7e70000000000000u, 0x4085a92d6d005c94u},  // 2^1000
    {0x3ff0000000000001u, 0x3cafffffffffffffu},  // 1 + 2^-52: within 2^-20 of 1, k = 0
    {0x3fefffffffffffffu, 0xbca0000000000000u},  // 1 - 2^-53
    {0x3ff0000080000000u, 0x3e9fffff800002abu},  // 1 + 2^-21
    {0x3fefffff00000000u, 0xbea0000040000155u},  // 1 - 2^-21
    {0x4000000080000000u, 0x3fe62e43fefa35efu},  // 2 + 2^-20: within 2^-20 of 1 after scaling, k = 1
    {0x3fcfffff80000000u, 0xbff62e433efa3a6fu},  // (1 - 2^-22) / 4: within 2^-20, k = -2
    {0x3ff0000200000000u, 0x3ebffffe00002aabu},  // 1 + 2^-19: the polynomial, f small
    {0x3feffffc00000000u, 0xbec0000100001555u},  // 1 - 2^-19
    {0x3ff61479ffffffffu, 0x3fd49d018ee476f7u},  // below the lower bound of the hfsq branch
    {0x3ff6147a00000000u, 0x3fd49d018ee476fau},  // the lower bound of the hfsq branch
    {0x3ff6b85100000000u, 0x3fd67126ed7cbb58u},  // its upper bound
    {0x3ff6b85200000000u, 0x3fd67129be9d3c0eu},  // above its upper bound
    {0x4006147a00000000u, 0x3ff03e61e3363ab6u},  // 2 x the lower bound of the hfsq branch, k = 1
    {0x3ff6a09bffffffffu, 0x3fd62e3c34ea818cu},  // below the reduction's bound near sqrt 2
    {0x3ff6a09c00000000u, 0x3fd62e3c34ea818eu},  // the reduction's bound near sqrt 2
    {0x3ff6a09e667f3bcdu, 0x3fd62e42fefa39f0u},  // sqrt 2
    {0x3fe6a09e667f3bcdu, 0xbfd62e42fefa39eeu},  // sqrt 2 / 2
    {0x3ff8000000000000u, 0x3fd9f323ecbf984cu},  // 1.5
    {0x3fe8000000000000u, 0xbfd269621134db92u},  // 0.75
    {0x4008000000000000u, 0x3ff193ea7aad030bu},  // 3
    {0x4005bf0a8b145769u, 0x3ff0000000000000u},  // e
    {0x4024000000000000u, 0x40026bb1bbb55516u},  // 10
    {0x3fb999999999999au, 0xc0026bb1bbb55515u},  // 0.1
    {0x3fb99999a0000000u, 0xc0026bb1b9b55516u},  // float 0.1
    {0x405edd2f20000000u, 0x401343774ff0808cu},  // float 123.456
    {0x419406f400000000u, 0x40323f0f4f459945u},  // float 8.4e7
    {0x01a56e1fc2f8f359u, 0xc085963447f87fb5u},  // 1e-300
    {0x7e37e43c8800759cu, 0x4085963447f87fb5u},  // 1e300
    {0x0010000000000000u, 0xc086232bdd7abcd2u},  // smallest normal
    {0x000fffffffffffffu, 0xc086232bdd7abcd2u},  // largest subnormal
    {0x000012688b70e62bu, 0xc0864e69394d9508u},  // 1e-310, subnormal
    {0x0000000000000001u, 0xc0874385446d71c3u},  // smallest subnormal
    {0x7fefffffffffffffu, 0x40862e42fefa39efu},  // largest double
    {0x0000000000000000u, 0xfff0000000000000u},  // +0: -infinity
    {0x8000000000000000u, 0xfff0000000000000u},  // -0: -infinity
    {0x7ff0000000000000u, 0x7ff0000000000000u},  // +infinity
}};

inline constexpr std::array<UnaryReference<std::uint64_t>, 44> exp_references = {{
    {0x0000000000000000u, 0x3ff0000000000000u},  // +0: exactly 1
    {0x8000000000000000u, 0x3ff0000000000000u},  // -0
    {0x3e20000000000000u, 0x3ff0000000800000u},  // 2^-29: 1 + x
    {0xbe20000000000000u, 0x3fefffffff000000u},  // -2^-29
    {0x0000000000000001u, 0x3ff0000000000000u},  // smallest subnormal
    {0x3e30000000000000u, 0x3ff0000001000000u},  // 2^-28: the polynomial, k = 0
    {0xbe30000000000000u, 0x3feffffffe000000u},  // -2^-28
    {0x3ee4f8b588e368f1u, 0x3ff0000a7c5e340eu},  // 1e-5
    {0x3fd62e42ffffffffu, 0x3ff6a09e66dbc8d9u},  // the largest x of k = 0 (near ln2 / 2)
    {0x3fd62e4300000000u, 0x3ff6a09e66dbc8d9u},  // k = 1 from here
    {0xbfd62e4300000000u, 0x3fe6a09e6622aec0u},  // k = -1 from here
    {0x3fe0000000000000u, 0x3ffa61298e1e069cu},  // 0.5: k = 1
    {0xbfe0000000000000u, 0x3fe368b2fc6f960au},  // -0.5: k = -1
    {0x3ff0a2b1ffffffffu, 0x4006a09e0d126a08u},  // the largest x with k = 1 (near 1.5 ln2)
    {0x3ff0a2b200000000u, 0x4006a09e0d126a0au},  // k from the rounded quotient from here
    {0xbff0a2b200000000u, 0x3fd6a09ebfec0ef1u},  // the same, negative
    {0x3ff0000000000000u, 0x4005bf0a8b145769u},  // 1
    {0xbff0000000000000u, 0x3fd78b56362cef38u},  // -1
    {0x3fe62e42fefa39efu, 0x4000000000000000u},  // ln 2
    {0x4000000000000000u, 0x401d8e64b8d4ddaeu},  // 2
    {0x4024000000000000u, 0x40d5829dcf950560u},  // 10
    {0xc024000000000000u, 0x3f07cd79b5647c9bu},  // -10
    {0x3fb999999999999au, 0x3ff1aec7b35a00d4u},  // 0.1
    {0x3fb99999a0000000u, 0x3ff1aec7b3cb2c38u},  // float 0.1
    {0xc0059999a0000000u, 0x3fb1346159907fa9u},  // float -2.7
    {0x405edd2f20000000u, 0x4b11428f8fe4acceu},  // float 123.456
    {0x4059000000000000u, 0x48f3494a9b171bf5u},  // 100
    {0xc059000000000000u, 0x36ea8c1f14e2af5du},  // -100
    {0x4085e00000000000u, 0x7f0d945df4f8ec8eu},  // 700
    {0x4086280000000000u, 0x7fdd422d2be5dc9bu},  // 709
    {0x40862e42fefa39efu, 0x7fefffffffffff2au},  // the overflow bound: the largest finite result
    {0x40862e42fefa39f0u, 0x7ff0000000000000u},  // just above it: infinity
    {0x408f400000000000u, 0x7ff0000000000000u},  // 1000: infinity
    {0xc086200000000000u, 0x0017c8ab2288c9abu},  // -708: a normal result
    {0xc086232bdd7abcd2u, 0x001000000000007cu},  // about 2^-1022
    {0xc086240000000000u, 0x000e6cf6d08897acu},  // -708.5: subnormal, k < -1021
    {0xc086800000000000u, 0x0000000993b4dc95u},  // -720: subnormal
    {0xc087200000000000u, 0x0000000000000055u},  // -740: subnormal
    {0xc087480000000000u, 0x0000000000000001u},  // -745: rounds to 2^-1074
    {0xc0874910d52d3051u, 0x0000000000000001u},  // the underflow bound: 2^-1074
    {0xc0874910d52d3052u, 0x0000000000000000u},  // just below it: 0
    {0xc08f400000000000u, 0x0000000000000000u},  // -1000: 0
    {0x7ff0000000000000u, 0x7ff0000000000000u},  // +infinity
    {0xfff0000000000000u, 0x0000000000000000u},  // -infinity: 0
}};

inline constexpr std::array<UnaryReference<std::uint32_t>, 20> logf_references = {{
    {0x3f800000u, 0x00000000u},  // 1: exactly 0
    {0x40000000u, 0x3f317218u},  // 2
    {0x3f000000u, 0xbf317218u},  // 0.5
    {0x3f800001u, 0x33ffffffu},  // 1 + 2^-23
    {0x3f7fffffu, 0xb3800000u},  // 1 - 2^-24
    {0x3fc00000u, 0x3ecf991fu},  // 1.5
    {0x3fb504f3u, 0x3eb17217u},  // float sqrt 2
    {0x402df854u, 0x3f7fffffu},  // float e
    {0x40400000u, 0x3f8c9f54u},  // 3
    {0x41200000u, 0x40135d8eu},  // 10
    {0x3dcccccdu, 0xc0135d8eu},  // float 0.1
    {0x3eaaaaabu, 0xbf8c9f54u},  // float 1/3
    {0x42f6e979u, 0x409a1bbau},  // float 123.456
    {0x4ca037a0u, 0x4191f87au},  // float 8.4e7
    {0x006ce3eeu, 0xc2aeff18u},  // float 1e-38, below the smallest normal float
    {0x7e967699u, 0x42aeff18u},  // float 1e38
    {0x00000001u, 0xc2ce8ed0u},  // smallest subnormal float
    {0x7f7fffffu, 0x42b17218u},  // largest float
    {0x00000000u, 0xff800000u},  // +0: -infinity
    {0x7f800000u, 0x7f800000u},  // +infinity
}};
