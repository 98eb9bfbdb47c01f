#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine_tables.h"

namespace {

struct Split {
    double gain;
    double split_info;
    float threshold;
    int bits;          // first byte of the attribute's bit set
    std::string text;  // records of the branch tests
    bool listed;       // the candidate's table listed its cells
    bool operator==(const Split&) const = default;
};

// Scores attribute 2 as a candidate of the node of all cases, the target
// being attribute 1. Unless test_branches is set no branch is tested (a
// fraction just below 1 keeps mf at 34.99...); with it the records of the
// branch tests are kept.
Split score_candidate(const std::vector<TestAttribute>& atts, const std::vector<std::vector<AttValue>>& rows,
                      bool test_branches = false) {
    build_tables(atts, rows);
    set_up_check(1, test_branches);
    start_check_driver();
    target_att = 1;
    PathContext* ctx = main_context;
    ctx->count = 0;
    set_working_values(0, max_case);
    if (target_is_continuous()) {
        double s = 0, ss = 0;
        for (int i = 0; i <= max_case; i++) {
            const double w = working_value(cases[i]);
            s += w;
            ss += w * w;
        }
        ctx->subset_sd = compute_standard_deviation(max_case + 1, s, ss);
    } else {
        count_target_values(0, max_case, ctx);
        ctx->subset_entropy = compute_total_entropy(ctx->target_counts, 1, max_att_val[1]) / (max_case + 1);
    }
    tabulate_discrete_attributes(0, max_case, 0, ctx);
    ctx->sampling_fraction = test_branches ? 1 : 0.9999;
    ctx->gain[2] = -1;
    evaluate_split_attribute(2, 0, max_case, ctx);
    const Split s{ctx->gain[2], ctx->split_info[2], ctx->threshold[2], ctx->best_bits[2][0],
                  ctx->text ? ctx->text : "", ctx->joint_counts[2].row_start != nullptr};
    reset_run_state();
    return s;
}

class DiscreteSplits : public RunStateTest {};

// Codes 2, 3, 4 with target means 5, 9 and 7 (40 cases each): code 3 leaves
// the left set first, then code 4. Left {2, 4} against {3} and left {2}
// against {3, 4} reduce the SD alike (the same two groups of 40 and 80), so
// the earlier grouping stands: bits {2, 4}, threshold 3 - 1.
TEST_F(DiscreteSplits, GreedyGroupingKeepsTheEarlierOfNearEqualGroupings) {
    std::vector<std::vector<AttValue>> rows;
    const float means[3] = {5, 9, 7};
    for (int c = 2; c <= 4; c++)
        for (int i = 0; i < 40; i++) rows.push_back({cont(means[c - 2]), code(c)});
    const Split s = score_candidate({{"y"}, {"v", 5}}, rows);
    EXPECT_GT(s.gain, 1e-6);
    EXPECT_EQ(s.bits, (1 << 2) | (1 << 4));
    EXPECT_EQ(s.threshold, 2.0f);
}

// Codes 2, 3, 4 with target means 9, 9 and 5: of the two highest means the
// lower code leaves the left set first, so the right side grows {2}, then
// {2, 3}, which separates the means fully: left {4}, threshold 3 - 1.
TEST_F(DiscreteSplits, GreedyGroupingMovesTheLowerCodeOfEqualMeansFirst) {
    std::vector<std::vector<AttValue>> rows;
    const float means[3] = {9, 9, 5};
    for (int c = 2; c <= 4; c++)
        for (int i = 0; i < 40; i++) rows.push_back({cont(means[c - 2] + 0.01f * (i % 4)), code(c)});
    const Split s = score_candidate({{"y"}, {"v", 5}}, rows);
    EXPECT_GT(s.gain, 1e-6);
    EXPECT_EQ(s.bits, 1 << 4);
    EXPECT_EQ(s.threshold, 2.0f);
}

// An ordered attribute of codes 2..5 under a continuous target: the right
// side grows from the top ({5}, {4, 5}, {3, 4, 5}); with target 1 for codes
// 2 and 3 and 2 for codes 4 and 5 the best right side is {4, 5}, stored as
// threshold 3 (codes up to 3 on the left).
TEST_F(DiscreteSplits, OrderedAttributeUnderContinuousTargetCutsFromTheTop) {
    std::vector<std::vector<AttValue>> rows;
    for (int c = 2; c <= 5; c++)
        for (int i = 0; i < 40; i++) rows.push_back({cont(c <= 3 ? 1.0f + 0.01f * i : 2.0f + 0.01f * i), code(c)});
    const Split s = score_candidate({{"y"}, {"band", 5, SSTAT_ORDERED}}, rows);
    EXPECT_GT(s.gain, 1e-6);
    EXPECT_EQ(s.threshold, 3.0f);
}

// An ordered attribute of codes 2..5 under a discrete target, target code 2
// for codes 2 and 3 and code 3 for codes 4 and 5, 40 cases each, and 60
// cases missing the attribute: the cut after code 3 separates the target
// fully (gain 1 bit per known case, scaled by the known share 160 / 220);
// threshold 3.1 with bit set {2, 3}; the split information counts the four
// groups 60, 0, 80, 80 over the 160 known cases.
TEST_F(DiscreteSplits, OrderedCutUnderDiscreteTarget) {
    std::vector<std::vector<AttValue>> rows;
    for (int c = 2; c <= 5; c++)
        for (int i = 0; i < 40; i++) rows.push_back({code(c <= 3 ? 2 : 3), code(c)});
    for (int i = 0; i < 60; i++) rows.push_back({code(2 + i % 2), MISSING_VALUE_BITS});
    const Split s = score_candidate({{"t", 3}, {"band", 5, SSTAT_ORDERED}}, rows);
    EXPECT_EQ(s.threshold, static_cast<float>(3.1));
    EXPECT_EQ(s.bits, (1 << 2) | (1 << 3));
    // Target entropy over all 220 cases: 110 + 110 of codes 2, 3 (1 bit);
    // both branches pure, so the gain is 1 - 0, then x 160 / 220.
    EXPECT_NEAR(s.gain, 160.0 / 220.0, 1e-12);
    const double info = (220 * std::log2(220.0) - 60 * std::log2(60.0) - 2 * 80 * std::log2(80.0)) / 160;
    EXPECT_NEAR(s.split_info, info, 1e-12);
}

// A split by value needs two codes with at least mf cases: N/A with 40 cases
// and one value with 40 qualify; a single value holding every case does not.
TEST_F(DiscreteSplits, SplitByValueNeedsTwoLargeCodes) {
    std::vector<std::vector<AttValue>> rows;
    for (int i = 0; i < 40; i++) rows.push_back({code(2), NA_VALUE_BITS});
    for (int i = 0; i < 40; i++) rows.push_back({code(3), code(4)});
    EXPECT_GT(score_candidate({{"t", 3}, {"v", 5}}, rows).gain, 1e-6);
    rows.clear();
    for (int i = 0; i < 80; i++) rows.push_back({code(2 + i % 2), code(4)});
    EXPECT_EQ(score_candidate({{"t", 3}, {"v", 5}}, rows).gain, -1);
}

// A discrete target of codes 2 and 3 and a candidate of codes 2..4 and N/A:
// code 2 holds 150 cases of target 2 and one of 3, code 3 the reverse, code
// 4 a mix, N/A 40 cases of target 2. Declared with 5 codes the candidate's
// table has dense rows; declared with 400 (codes 6..400 unused) it lists its
// cells. The value split and the ordered cut, with the records of their
// branch tests (which mark the odd case of codes 2 and 3), are the same
// bits either way.
TEST_F(DiscreteSplits, ListedTableScoresAndTestsAsDenseRows) {
    std::vector<std::vector<AttValue>> rows;
    for (int c = 2; c <= 3; c++) {
        for (int i = 0; i < 150; i++) rows.push_back({code(c), code(c)});
        rows.push_back({code(5 - c), code(c)});
    }
    for (int i = 0; i < 80; i++) rows.push_back({code(2 + i % 2), code(4)});
    for (int i = 0; i < 40; i++) rows.push_back({code(2), NA_VALUE_BITS});
    for (const std::uint8_t status : {std::uint8_t{0}, SSTAT_ORDERED}) {
        const Split dense = score_candidate({{"t", 3}, {"v", 5, status}}, rows, true);
        Split listed = score_candidate({{"t", 3}, {"v", 400, status}}, rows, true);
        EXPECT_FALSE(dense.listed);
        EXPECT_TRUE(listed.listed);
        listed.listed = false;
        EXPECT_GT(dense.gain, 1e-6) << "status " << int{status};
        EXPECT_NE(dense.text.find("\n21 151 "), std::string::npos) << dense.text;
        EXPECT_TRUE(dense == listed) << "status " << int{status} << "\n" << dense.text << "\n" << listed.text;
    }
}

}  // namespace
