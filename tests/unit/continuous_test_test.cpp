#include <gtest/gtest.h>

#include "engine_tables.h"
#include "run/run.h"
#include "test_support.h"

namespace {

// One continuous attribute x with the given values; the whole-data test
// runs on main_context as the screening of x sets it up (no path, no tail
// cut, the working values on the plain scale) and its record text is
// returned.
std::string whole_data_record(const std::vector<float>& values) {
    std::vector<std::vector<AttValue>> rows;
    for (float v : values) rows.push_back({cont(v)});
    build_tables({{"x"}}, rows);
    set_up_check(1, 1);
    start_check_driver();
    target_att = 1;
    const int first = start_screening();
    set_working_values(first, max_case);
    test_continuous_subset(first, max_case, false, main_context);
    std::string text = main_context->text;
    reset_run_state();
    return text;
}

class ContinuousTest : public RunStateTest {};

TEST_F(ContinuousTest, TooSmallSubsetWritesNothing) {
    std::vector<float> v;
    for (int i = 0; i < 34; i++) v.push_back(static_cast<float>(i));
    EXPECT_EQ(whole_data_record(v), "");
}

// Equal quartiles: the estimate fails (mean 0, SD 1e38), nothing is an
// outlier and both ends are tested with fractions 1 and the extreme values.
TEST_F(ContinuousTest, EqualQuartilesGiveFractionsOne) {
    std::vector<float> v(40, 5.0f);
    v[0] = 1.0f;
    v[39] = 9.0f;
    EXPECT_EQ(whole_data_record(v), "22 40 0 1e+038 1 1 1 9\n");
}

// 39 values 100..138 and 300: k = 2, the middle 102..137 gives mean 119.5
// and SD sqrt(3885.0001 / 35) x 42 / 38 = 11.6447; the gap between 138
// (1.59 SD) and 300 (15.5 SD) is 13.9 SD, so
// 300 is the one high outlier and the high limit is 138; the low end has
// none (fraction 1, limit 100).
TEST_F(ContinuousTest, GapMakesOneHighOutlier) {
    std::vector<float> v;
    for (int i = 0; i < 39; i++) v.push_back(100.0f + i);
    v.push_back(300.0f);
    EXPECT_EQ(whole_data_record(v), "22 40 119.5 11.6447 1 100 0.975 138\n");
}

// 100..156, 220, 300, 380: k = 3, mean 129.5, SD 17.3881; the walk from
// 156 (1.52 SD) meets 220 (5.20) and 300 (9.81) with steps below 5.33 SD, so
// it passes minabnorm before any gap and the high end is not tested.
TEST_F(ContinuousTest, FarValueWithoutGapStopsTheEnd) {
    std::vector<float> v;
    for (int i = 0; i < 57; i++) v.push_back(100.0f + i);
    v.push_back(220.0f);
    v.push_back(300.0f);
    v.push_back(380.0f);
    EXPECT_EQ(whole_data_record(v), "22 60 129.5 17.3881 1 100 0 0\n");
}

}  // namespace
