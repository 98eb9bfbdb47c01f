#include <gtest/gtest.h>

#include <string>

#include "engine_tables.h"
#include "run/run.h"
#include "test_support.h"

namespace {

// A discrete target t of the given codes (incl. N/A, none missing) over the
// given cells; the test runs on main_context as the screening of t sets it
// up (no path, the working values), over first..last, and the record text
// it wrote is returned.
std::string discrete_record(int values, const std::vector<int>& codes, int first, int last) {
    std::vector<std::vector<AttValue>> rows;
    for (int c : codes) rows.push_back({code(c)});
    build_tables({{"t", values, 0, {"a", "b", "c", "d", "e"}}}, rows);
    minabnorm = 8;  // the ratio limit 1/64 of the tests below
    set_up_check(1, true);
    start_check_driver();
    target_att = 1;
    set_working_values(start_screening(), max_case);
    test_discrete_subset(first, last, nullptr, main_context);
    return main_context->text;
}

class DiscreteTest : public RunStateTest {};

// Values that no case holds have ratio 1/(n + 2): listed once n + 2 reaches
// minabnorm^2 = 64. No case can be marked when every case has the dominant
// value.
TEST_F(DiscreteTest, AbsentValuesListedFromSixtyTwoCases) {
    EXPECT_EQ(discrete_record(6, std::vector<int>(61, 2), 0, 60), "");
    reset_run_state();
    EXPECT_EQ(discrete_record(6, std::vector<int>(62, 2), 0, 61).rfind("21 62 0.999984 2 1 0.0156", 0), 0u);
    reset_run_state();
    EXPECT_EQ(discrete_record(6, std::vector<int>(63, 2), 0, 62),
              "21 63 0.999984 2 1 0.01538 3 0.01538 4 0.01538 5 0.01538 6 0.01538 0\n");
    EXPECT_EQ(description_count, 0);
}

// Subset 0..99: 99 a and one b; 200 more b outside it make b's share of
// all 300 cases 0.67, so its ratio is 1 / 67 = 0.0149 <= 1/64 and the b case
// is marked with that score. N/A (absent, no case at all) is listed at
// 1/102. With four b in the subset (more than k(100) = 3) nothing is written.
TEST_F(DiscreteTest, CommonValueRareInTheSubsetIsMarked) {
    std::vector<int> codes(300, 3);
    for (int i = 0; i < 100; i++) codes[static_cast<std::size_t>(i)] = i == 40 ? 3 : 2;
    EXPECT_EQ(discrete_record(3, codes, 0, 99), "21 100 0.98999 2 1 0.00980 3 0.01493 0\n");
    ASSERT_EQ(description_count, 1);
    const AnomalyDescription* d = descriptions[0];
    EXPECT_EQ(d->center, 2.0f);
    EXPECT_EQ(d->normal_fraction, 1.0f - 1.0f / 100.0f);
    EXPECT_EQ(d->subset_size, 100);
    EXPECT_EQ(d->condition_count, 0);
    // The dominant cases come first, the marked one last.
    EXPECT_EQ(cases[99][1], code(3));
    EXPECT_EQ(case_description(cases[99]), d);
    EXPECT_EQ(case_score(cases[99]), static_cast<float>(1 / (201.0 / 300 * 100)));
    for (int i = 0; i < 99; i++) EXPECT_EQ(case_description(cases[i]), nullptr);
    reset_run_state();

    for (int i = 41; i < 44; i++) codes[static_cast<std::size_t>(i)] = 3;
    EXPECT_EQ(discrete_record(3, codes, 0, 99), "");
    EXPECT_EQ(description_count, 0);
}

// Only an absent value is unusual: the record is written, closed right after
// " 0", and no case is marked.
TEST_F(DiscreteTest, OnlyAbsentValueUnusualMarksNothing) {
    std::vector<int> codes(100, 2);
    codes[7] = 3;
    EXPECT_EQ(discrete_record(3, codes, 0, 99), "21 100 0.98999 2 1 0.00980 0\n");
    EXPECT_EQ(description_count, 0);
}

}  // namespace
