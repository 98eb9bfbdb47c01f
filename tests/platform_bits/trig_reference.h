// Arguments of the sine, cosine and tangent tests with the correctly rounded
// double of each result, as IEEE bits. The results were computed once with
// 3000-bit arithmetic and rounded to nearest; the routines under test must
// come within one unit in the last place of them.
//
// The arguments cover both zeros, subnormal and tiny values (where the
// polynomials are bypassed), the bounds of the kernels' ranges, values at
// and beside multiples of pi/2 as doubles and as floats, both sides of the
// bound between the two moderate reductions and the large one, large floats
// (where the C libraries of the two platforms were seen to differ), the
// largest double, and two doubles that come closest to a multiple of pi/2
// (where the reduction needs its widest window).
#pragma once

#include <array>
#include <cstdint>

struct TrigReference {
    std::uint64_t x;
    std::uint64_t sin;
    std::uint64_t cos;
    std::uint64_t tan;
};

inline constexpr std::array<TrigReference, 56> trig_references = {{
    {0x0000000000000000u, 0x0000000000000000u, 0x3ff0000000000000u, 0x0000000000000000u},  // +0
    {0x8000000000000000u, 0x8000000000000000u, 0x3ff0000000000000u, 0x8000000000000000u},  // -0
    {0x0000000000000001u, 0x0000000000000001u, 0x3ff0000000000000u, 0x0000000000000001u},  // smallest subnormal
    {0x81a56e1fc2f8f359u, 0x81a56e1fc2f8f359u, 0x3ff0000000000000u, 0x81a56e1fc2f8f359u},  // -1e-300
    {0x3e3fffffffffffffu, 0x3e3fffffffffffffu, 0x3ff0000000000000u, 0x3e3fffffffffffffu},  // 2^-27 - ulp
    {0x3e40000000000000u, 0x3e40000000000000u, 0x3ff0000000000000u, 0x3e40000000000000u},  // 2^-27
    {0x3e30000000000000u, 0x3e30000000000000u, 0x3ff0000000000000u, 0x3e30000000000000u},  // 2^-28
    {0x3ddb7cdfd9d7bdbbu, 0x3ddb7cdfd9d7bdbbu, 0x3ff0000000000000u, 0x3ddb7cdfd9d7bdbbu},  // 1e-10
    {0x3810000000000000u, 0x3810000000000000u, 0x3ff0000000000000u, 0x3810000000000000u},  // smallest normal float
    {0x3fb99999a0000000u, 0x3fb98eaed1ea022bu, 0x3fefd712f993a59bu, 0x3fb9af887db9f053u},  // 0.1 as float
    {0x3fd3333333333333u, 0x3fd2e9cd95baba33u, 0x3fee921dd42f09bau, 0x3fd3cc2a44e29998u},  // 0.3
    {0x3fe0000000000000u, 0x3fdeaee8744b05f0u, 0x3fec1528065b7d50u, 0x3fe17b4f5bf3474au},  // 0.5
    {0xbfe594af4f0d844du, 0xbfe3fb5210a73cf2u, 0x3fe8fe9f26eae490u, 0xbfe995054ea00c37u},  // -0.6744
    {0x3fe595810624dd2fu, 0x3fe3fbf5dcfbee76u, 0x3fe8fe1c310e58a8u, 0x3fe9965d147d8180u},  // 0.6745
    {0x3fe921fb54442d18u, 0x3fe6a09e667f3bccu, 0x3fe6a09e667f3bcdu, 0x3fefffffffffffffu},  // pi/4
    {0x3fe921fb54442d19u, 0x3fe6a09e667f3bcdu, 0x3fe6a09e667f3bccu, 0x3ff0000000000001u},  // pi/4 + ulp
    {0x3ff0000000000000u, 0x3feaed548f090ceeu, 0x3fe14a280fb5068cu, 0x3ff8eb245cbee3a6u},  // 1
    {0xbff8000000000000u, 0xbfefeb7a9b2c6d8bu, 0x3fb21bd54fc5f9a7u, 0xc02c33ed50b88777u},  // -1.5
    {0x3ff921fb54442d18u, 0x3ff0000000000000u, 0x3c91a62633145c07u, 0x434d02967c31cdb5u},  // pi/2
    {0x3ff921fb60000000u, 0x3feffffffffffff7u, 0xbe6777a5cf72ceccu, 0xc175d14946dc9897u},  // pi/2 as float
    {0xbff921fb54442d19u, 0xbff0000000000000u, 0xbca72cece675d1fdu, 0x433617a15494767au},  // -pi/2 - ulp
    {0x4002d97c7f3321d2u, 0x3fe6a09e667f3bcdu, 0xbfe6a09e667f3bccu, 0xbff0000000000001u},  // 3pi/4
    {0x4004000000000000u, 0x3fe326af0dcfcab1u, 0xbfe9a2f7ef858b7du, 0xbfe7e79b4e00bb15u},  // 2.5
    {0x400921fb54442d18u, 0x3ca1a62633145c07u, 0xbff0000000000000u, 0xbca1a62633145c07u},  // pi
    {0x400921fb60000000u, 0xbe7777a5cf72cec6u, 0xbfefffffffffffdeu, 0x3e7777a5cf72cedfu},  // pi as float
    {0x4012d97c7f3321d2u, 0xbff0000000000000u, 0xbcaa79394c9e8a0au, 0x4333570efd768923u},  // 3pi/2
    {0x401921fb54442d18u, 0xbcb1a62633145c07u, 0x3ff0000000000000u, 0xbcb1a62633145c07u},  // 2pi
    {0xc01921fb60000000u, 0xbe8777a5cf72ceadu, 0x3fefffffffffff76u, 0xbe8777a5cf72cf12u},  // -2pi as float
    {0x4024000000000000u, 0xbfe1689ef5f34f52u, 0xbfead9ac890c6b1fu, 0x3fe4bf5f34be3782u},  // 10
    {0x4073a28c59d5433bu, 0x3ce1b19140c0c0d5u, 0x3ff0000000000000u, 0x3ce1b19140c0c0d5u},  // 100pi
    {0xc05edd2f1a9fbe77u, 0x3fe9b9dadc41aeb6u, 0xbfe307e5980a1558u, 0xbff5a0fe5da94891u},  // -123.456
    {0x40f86a0000000000u, 0x3fa24daa9c527e96u, 0xbfeffac3841b3da7u, 0xbfa250a9d503313du},  // 1e5
    {0x412921f954442d18u, 0xbfeaed548f0b6f39u, 0x3fe14a280fb15013u, 0xbff8eb245cc67246u},  // 2^19 pi/2 - 1
    {0x412921fd54442d18u, 0x3feaed548f06aaa3u, 0x3fe14a280fb8bd05u, 0x3ff8eb245cb75506u},  // 2^19 pi/2 + 1
    {0x412e848000000000u, 0xbfd6664b2568d867u, 0x3fedf9df9906d32cu, 0xbfd7e9768ab734c0u},  // 1e6
    {0xc147f7ec60000000u, 0xbfb8a48e472c103bu, 0x3fefd9f51bd00420u, 0xbfb8c1fd10da73ccu},  // -1e6 pi as float
    {0x419406f400000000u, 0x3fef6c2d2afde644u, 0x3fc834e38a348af9u, 0x4014c503ab046639u},  // 8.4e7 as float
    {0x4197d78400000000u, 0x3fedcffca623a20bu, 0xbfd741b388a8c029u, 0xc004829e83f49589u},  // 1e8
    {0x41d0000000000000u, 0xbfe3c12353728cafu, 0x3fe92cb46a920144u, 0xbfe91c3c126f9d13u},  // 2^30
    {0xc202a05f20000000u, 0x3fdf334c7896a4e3u, 0x3febf098901c931au, 0x3fe1de000f443f50u},  // -1e10
    {0x430c6bf526340000u, 0x3feb76f88136cebau, 0xbfe06c154609d33fu, 0xbffac23600a95be4u},  // 1e15
    {0x4340000000000000u, 0xbfeb2a66c8f35586u, 0xbfe0e9918bb35aacu, 0x3ff9b33af5ae241fu},  // 2^53
    {0x4480f0cf064dd592u, 0xbfeb453ab76bf397u, 0x3fe0be2cef01c8f4u, 0xbffa0f79c1b6b257u},  // 1e22
    {0x47efffffe0000000u, 0xbfe0b33665089575u, 0x3feb4bf2c79bdfceu, 0xbfe393d94b4988c2u},  // largest float
    {0xc7d2ced320000000u, 0xbfefa73c39bcb220u, 0x3fc2cab9af0d9547u, 0xc01af35834f88576u},  // -1e38 as float
    {0x54b249ad2594c37du, 0xbfd85c5e5b929359u, 0x3fed9757496841f5u, 0xbfda5807d6f76f7du},  // 1e100
    {0x6974e718d7d7625au, 0xbfe49b644938c64cu, 0x3fe87b4df51f679eu, 0xbfeaef7845d41e88u},  // 1e200
    {0xfe37e43c8800759cu, 0x3fea2c16b010e385u, 0xbfe2699022adc4c1u, 0xbff6be411f37ac77u},  // -1e300
    {0x7fefffffffffffffu, 0x3f7452fc98b34e97u, 0xbfefffe62ecfab75u, 0xbf74530cfe729484u},  // largest double
    {0x7506ac5b262ca1ffu, 0x3ff0000000000000u, 0xbc214ae72e6ba22fu, 0xc3bd9ba9a7975636u},  // near a multiple of pi/2 (6381956970095103 2^797)
    {0x7506ac5b262ca1ffu, 0x3ff0000000000000u, 0xbc214ae72e6ba22fu, 0xc3bd9ba9a7975636u},  // near a multiple of pi/2 (5.319372648326541e255)
    {0x419406f400000000u, 0x3fef6c2d2afde644u, 0x3fc834e38a348af9u, 0x4014c503ab046639u},  // float 8.4e+07
    {0x419d6f3460000000u, 0xbfeebbb379000039u, 0xbfd1d4458ba19585u, 0x400b94838fad574cu},  // float 1.23457e+08
    {0x41e65a0bc0000000u, 0x3fef958b458cc91bu, 0xbfc4917f746fa4f0u, 0xc01891b289d24f04u},  // float 3e+09
    {0x429b48eb60000000u, 0xbfde76d32bb96cffu, 0x3fec2467983a6612u, 0xbfe151f3cac3727eu},  // float 7.5e+12
    {0x43b0a741a0000000u, 0x3fead4c0cbab8d9fu, 0x3fe170339363ecefu, 0x3ff89e3a35b718cau},  // float 1.2e+18
}};
