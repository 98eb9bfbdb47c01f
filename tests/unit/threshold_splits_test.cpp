#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine_tables.h"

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

namespace {

// What a discrete-target threshold evaluation leaves.
struct ScanResult {
    double gain;
    double split_info;
    float threshold;
    std::vector<int> best_counts;  // rows 1..3, codes 1..T
    std::vector<AttValue> x_order;  // x of each case, in the order the scan left them
    bool operator==(const ScanResult&) const = default;
};

// 80,000 cases, a target of 11 codes that follows x in bands, x with many
// ties and N/A: the scan over the cuts is longer than 2^16 positions, so
// with 8 workers it is cut into chunks, and near-equal gains of cuts in
// different chunks must still go to the first.
ScanResult scan_with(int workers, int band) {
    std::vector<std::vector<AttValue>> rows;
    std::uint32_t s = 5;
    for (int i = 0; i < 80000; i++) {
        s = s * 1103515245u + 12345u;
        const int x = static_cast<int>((s >> 16) % 400);
        s = s * 1103515245u + 12345u;
        const int noise = static_cast<int>((s >> 16) % 100);
        const int t = noise < 70 ? 2 + (x / band) % 10 : 2 + noise % 10;
        rows.push_back({code(t), noise == 99 ? NA_VALUE_BITS : cont(static_cast<float>(x))});
    }
    build_tables({{"t", 11}, {"x"}}, rows);
    set_up_check(workers, 0);
    target_att = 1;
    has_na[2] = 1;
    min_subset_discrete = 70;
    set_working_values(0, max_case);
    PathContext* ctx = main_context;
    count_target_values(0, max_case, ctx);
    ctx->subset_entropy = compute_total_entropy(ctx->target_counts, 1, 11) / (max_case + 1);
    ctx->sampling_fraction = 0.5;  // mf 35, and no branch tests
    ctx->gain[2] = -1;
    evaluate_threshold_split_discrete_target(2, 0, max_case, ctx);
    ScanResult r{ctx->gain[2], ctx->split_info[2], ctx->threshold[2], {}, {}};
    for (int i = 0; i <= max_case; i++) r.x_order.push_back(cases[i][2]);
    for (int row = 1; row <= 3; row++)
        for (int c = 1; c <= 11; c++) r.best_counts.push_back(ctx->best_branch_target_counts[row][c]);
    reset_run_state();
    return r;
}

class ThresholdSplitDiscreteTarget : public RunStateTest {};

TEST_F(ThresholdSplitDiscreteTarget, SameCutForAnyWorkerCount) {
    for (int band : {40, 400, 7}) {
        const ScanResult one = scan_with(1, band);
        const ScanResult eight = scan_with(8, band);
        EXPECT_GT(one.gain, 1e-6) << band;
        EXPECT_EQ(one.gain, eight.gain) << band;
        EXPECT_EQ(one.split_info, eight.split_info) << band;
        EXPECT_EQ(one.threshold, eight.threshold) << band;
        EXPECT_EQ(one.best_counts, eight.best_counts) << band;
        EXPECT_TRUE(one.x_order == eight.x_order) << band;
    }
}

}  // namespace
