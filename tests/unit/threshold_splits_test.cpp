#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/engine.h"

namespace {

TEST(RoundThreshold, MidpointRoundedToTheCoarsestPowerThatFits) {
    struct Row { float lo, hi, expected; };
    const Row rows[] = {
        {0.9f, 1.3f, 1.0f},        // 1 lies in [0.9, 1.298)
        {0.9f, 1.0f, 0.95f},       // 1 is not below 0.9995; 0.95 at 10^-2
        {1234.5f, 1240.0f, 1237.0f},
        {1201.0f, 1299.0f, 1250.0f},
        {3.0f, 4.0f, 3.0f},        // both whole at 10^0: the search stops, lo
        {2.0f, 3.0f, 2.0f},        // 3 is not below 2.995
        {-0.5f, 2.0f, 0.0f},       // zero lies between them
        {-3.7f, -3.2f, -3.4f},
    };
    for (const Row& r : rows) EXPECT_EQ(round_threshold(r.lo, r.hi), r.expected) << r.lo << " " << r.hi;
}

TEST(StandardDeviation, FloorAndFallbacks) {
    EXPECT_EQ(compute_standard_deviation(1, 5, 25), 1e38);
    // Two identical values: sqrt(1e-4 / 1).
    EXPECT_NEAR(compute_standard_deviation(2, 10, 50), 0.01, 1e-12);
    // Rounding that makes the squared deviations negative.
    EXPECT_EQ(compute_standard_deviation(3, 3.0000001, 3), 1e-10);
}

TEST(TotalEntropy, CountsTimesBits) {
    double table[6] = {0, 0, 1, 1.584962500721156, 2, 2.321928094887362};
    log2_table = table;
    const int counts[3] = {0, 2, 2};
    EXPECT_DOUBLE_EQ(compute_total_entropy(counts, 1, 2), 4.0);
    const int pure[3] = {0, 4, 0};
    EXPECT_DOUBLE_EQ(compute_total_entropy(pure, 1, 2), 0.0);
    log2_table = nullptr;
}

}  // namespace
