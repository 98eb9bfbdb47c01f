#include <gtest/gtest.h>

#include <string>

#include "engine_tables.h"
#include "test_support.h"

namespace {

class RunSetup : public RunStateTest {};

// The random table of 10 cases holds (10 / 2) + 1 draws, taken after the
// 2230 discarded by the reseed. The values come from a separate coding of
// the subtractive generator over 55 doubles (seed 0.314159285, positions
// 21 i mod 55, six warm-up sweeps against position k + 30, lag 31).
TEST_F(RunSetup, RandomTableOfTenCases) {
    build_tables({{"x"}}, std::vector<std::vector<AttValue>>(10, {cont(1)}));
    worker_count = 1;
    prepare_checking();
    create_thread_pool();
    ASSERT_EQ(random_table_size, 6);
    const double expected[6] = {0.5494265473758588, 0.2715234594416466, 0.9739732228800401,
                                0.7040688759943056, 0.45095821855235985, 0.30587176574191766};
    for (int i = 0; i < 6; i++) EXPECT_EQ(random_table[i], expected[i]) << i;
}

// The table is capped at 2000 draws per value of max(5, max_discr_val).
// Only an ignored attribute: nothing reads the (absent) case records.
TEST_F(RunSetup, RandomTableCap) {
    for (const auto& [values, size] : {std::pair{5, 10000}, std::pair{12, 24000}}) {
        build_tables({{"x", 0, SSTAT_IGNORED}}, {});
        max_case = 999999;
        max_discr_val = values;
        prepare_checking();
        EXPECT_EQ(random_table_size, size);
        max_case = -1;
        reset_run_state();
    }
}

// Shares of all cases per code, codes 0 (missing) and 1 (N/A) included;
// print precision from the decimals of the values.
TEST_F(RunSetup, ValueSharesAndPrecisions) {
    build_tables({{"c", 3, 0, {"a", "b"}}, {"x"}, {"w"}, {"d", 0, SSTAT_DATE}},
                 {{MISSING_VALUE_BITS, cont(1.5f), cont(3), cont(738000)},
                  {code(2), cont(2.25f), cont(-7), cont(738001)},
                  {code(2), MISSING_VALUE_BITS, cont(100000), MISSING_VALUE_BITS},
                  {NA_VALUE_BITS, NA_VALUE_BITS, NA_VALUE_BITS, cont(1)}});
    worker_count = 1;
    prepare_checking();
    create_thread_pool();
    const double* f = value_frequency[1];
    EXPECT_EQ(f[0], 0.25);
    EXPECT_EQ(f[1], 0.25);
    EXPECT_EQ(f[2], 0.5);
    EXPECT_EQ(f[3], 0.0);
    EXPECT_TRUE(has_missing[1]);
    EXPECT_TRUE(has_na[1]);
    EXPECT_EQ(value_frequency[2], nullptr);
    EXPECT_EQ(att_prec[1], 0);
    EXPECT_EQ(att_prec[2], 2);
    EXPECT_EQ(att_prec[3], 0);
    EXPECT_EQ(att_prec[4], 0);
}

}  // namespace
