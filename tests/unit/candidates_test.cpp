#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine_tables.h"

namespace {

// A node's tables of its discrete candidates, as plain numbers.
struct Tables {
    std::vector<int> counts;
    std::vector<double> sums;
    std::vector<double> squares;
    bool operator==(const Tables&) const = default;
};

// 100,000 cases of six discrete candidates (3 to 30 codes, N/A and missing
// among them) tabulated for a continuous and for a discrete target: over
// 2^19 cells, so with 8 workers the candidates are split among threads; the
// sums must be the same bits as one thread's.
Tables tabulate_with(int workers, bool continuous_target) {
    std::vector<std::vector<AttValue>> rows;
    std::uint32_t s = 3;
    const int values[6] = {3, 4, 7, 12, 30, 5};
    for (int i = 0; i < 100000; i++) {
        std::vector<AttValue> row;
        s = s * 1103515245u + 12345u;
        row.push_back(continuous_target ? cont(static_cast<float>((s >> 8) % 100000) * 0.37f) : code(2 + (s >> 16) % 9));
        for (int v : values) {
            s = s * 1103515245u + 12345u;
            const int r = static_cast<int>((s >> 16) % (v + 1));
            row.push_back(r == 0 ? MISSING_VALUE_BITS : code(r));
        }
        rows.push_back(row);
    }
    std::vector<TestAttribute> atts{continuous_target ? TestAttribute{"t"} : TestAttribute{"t", 10}};
    for (int v : values) atts.push_back({"d", v});
    build_tables(atts, rows);
    worker_count = workers;
    save_analysis = 0;
    max_conditions = 4;
    prepare_checking();
    target_att = 1;
    for (int i = 0; i <= max_case; i++) cases[i][0] = cases[i][1];
    PathContext* ctx = main_context;
    tabulate_discrete_attributes(0, max_case, 0, ctx);
    Tables t;
    for (int a = 2; a <= max_att; a++) {
        for (int v = 0; v <= max_att_val[a]; v++) {
            for (int c = 0; c <= (continuous_target ? 0 : 10); c++) t.counts.push_back(ctx->joint_counts[a][v][c]);
            if (continuous_target) {
                t.sums.push_back(ctx->code_target_sum[a][v]);
                t.squares.push_back(ctx->code_target_sumsq[a][v]);
            }
        }
    }
    release_set_up();
    return t;
}

TEST(TabulateDiscreteAttributes, SameTablesForAnyWorkerCount) {
    for (bool continuous_target : {true, false})
        EXPECT_TRUE(tabulate_with(1, continuous_target) == tabulate_with(8, continuous_target))
            << (continuous_target ? "continuous" : "discrete") << " target";
}

}  // namespace
