// Arguments of the power tests with the correctly rounded double of x^y, as
// IEEE bits, computed once with 4000-bit arithmetic and rounded to nearest
// (subnormal results to the nearest multiple of 2^-1074, ties to even).
//
// The pairs cover square roots and other fractional powers, negative bases
// with whole exponents, floats widened to double (the evaluator's
// operands), subnormal bases, bases near the bounds sqrt(3/2) and sqrt(3)
// of the logarithm's two intervals, bases within 2^-20 of 1 with exponents
// beyond 2^31 (a path of its own), results at the edges of the double range
// (2^1023, 2^-1022, 2^-1074, subnormal ones) and overflows and underflows.
#pragma once

#include <array>
#include <cstdint>

struct PowReference {
    std::uint64_t x;
    std::uint64_t y;
    std::uint64_t pow;
};

inline constexpr std::array<PowReference, 41> pow_references = {{
    {0x4000000000000000u, 0x3fe0000000000000u, 0x3ff6a09e667f3bcdu},  // square root of 2
    {0x4000000000000000u, 0xbfe0000000000000u, 0x3fe6a09e667f3bcdu},  // 2^-0.5
    {0x4024000000000000u, 0x3fd3333333333333u, 0x3fffec982d5bb8afu},  // 10^0.3
    {0xc000000000000000u, 0x4008000000000000u, 0xc020000000000000u},  // (-2)^3
    {0xc000000000000000u, 0xc008000000000000u, 0xbfc0000000000000u},  // (-2)^-3
    {0xbff8000000000000u, 0x4044000000000000u, 0x416517168a4523fdu},  // (-1.5)^40
    {0x4008000000000000u, 0x4044000000000000u, 0x43e517168a4523fdu},  // 3^40
    {0x4005bf0a8b145769u, 0x4005bf0a8b145769u, 0x402e4efb75e45278u},  // e-ish
    {0x3fb99999a0000000u, 0x3fd3333340000000u, 0x3fe009b9c9046e92u},  // float 0.1^float 0.3
    {0x405edd2f20000000u, 0x4004000000000000u, 0x4104ac21620e4181u},  // float 123.456^2.5
    {0x4202a05f20000000u, 0xc00d99999999999au, 0x3841039d428a8b7bu},  // 1e10^-3.7
    {0x3f50624dd2f1a9fcu, 0x4059a00000000000u, 0x0016bd3d7ae36eb0u},  // 0.001^102.5
    {0x47efffffe0000000u, 0x3fe0000000000000u, 0x43efffffeffffffcu},  // largest float^0.5
    {0x380b38fb80000000u, 0xbff0000000000000u, 0x47d2ced33e959a74u},  // float 1e-38^-1
    {0x47efffffe0000000u, 0xc022000000000000u, 0x0000000000000000u},  // largest float^-9
    {0x7fe1ccf385ebc8a0u, 0x3feff7ced916872bu, 0x7fd184667e692373u},  // 1e308^0.999
    {0x0000000000000001u, 0x3f847ae147ae147bu, 0x3f4328df6e1fea76u},  // smallest subnormal^0.01
    {0x0000000000000001u, 0xbf50624dd2f1a9fcu, 0x4000d793c403a4e3u},  // smallest subnormal^-0.001
    {0x3ff000001ad7f29bu, 0x41e65a0bc0000000u, 0x5afc05a56d6753a4u},  // 1.0000001^3e9 (|y| > 2^31, x within 2^-20 of 1)
    {0x3fefffffca501acbu, 0xc1e65a0bc0000000u, 0x5afc05dbe8fcc5f9u},  // 0.9999999^-3e9
    {0x3ff000001ad7f29bu, 0x41cdcd6500000000u, 0x48f349445c228792u},  // 1.0000001^1e9
    {0x3ff0000000400000u, 0x4270000000000000u, 0x7ff0000000000000u},  // 1 + 2^-30 ^ 2^40
    {0x4000000000000000u, 0x408ffc0000000000u, 0x7fe6a09e667f3bcdu},  // 2^1023.5, near the largest double
    {0x4024000000000000u, 0x4073500000000000u, 0x7ff0000000000000u},  // 10^309 overflow
    {0xc024000000000000u, 0x4073500000000000u, 0xfff0000000000000u},  // (-10)^309 overflow
    {0x4000000000000000u, 0x408ff80000000000u, 0x7fe0000000000000u},  // 2^1023
    {0x4000000000000000u, 0xc08ff00000000000u, 0x0010000000000000u},  // 2^-1022
    {0x4000000000000000u, 0xc090c80000000000u, 0x0000000000000001u},  // 2^-1074
    {0x4000000000000000u, 0xc090cc0000000000u, 0x0000000000000000u},  // 2^-1075 rounds to 0
    {0x4000000000000000u, 0xc090ca0000000000u, 0x0000000000000001u},  // 2^-1074.5
    {0x3fe0000000000000u, 0x4090c53333333333u, 0x0000000000000002u},  // 0.5^1073.3 subnormal
    {0x4024000000000000u, 0xc074000000000000u, 0x00000000000007e8u},  // 10^-320 subnormal
    {0x401c000000000000u, 0xbfb999999999999au, 0x3fea576b3ddd09b4u},  // 7^-0.1
    {0x3ff8000000000000u, 0x408f400000000000u, 0x647f2dd011353699u},  // 1.5^1000
    {0x419406f400000000u, 0x3ff4ccccc0000000u, 0x4212a63956749e3fu},  // float 8.4e7^1.3
    {0x3ff3985f06f69446u, 0x401ecccccccccccdu, 0x40130cbb169ccf55u},  // 1.2247 (near sqrt 3/2)^7.7
    {0x3ffbb6ae7d566cf4u, 0xc01ecccccccccccdu, 0x3f8dce9702beaeb1u},  // 1.7321 (near sqrt 3)^-7.7
    {0x3fffff972474538fu, 0x4040a66666666666u, 0x4203aa60ca36e46du},  // 1.9999^33.3
    {0xbfe8000000000000u, 0xc014000000000000u, 0xc010db20a88f4696u},  // (-0.75)^-5
    {0xc008000000000000u, 0x4340000000000001u, 0x7ff0000000000000u},  // (-3)^2^53
    {0x3fe8000000000000u, 0x4450000000000000u, 0x0000000000000000u},  // 0.75^2^70 underflow
}};
