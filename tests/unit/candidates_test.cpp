#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine_tables.h"

namespace {

// Cases of value code v and target code t in a candidate's table, whether
// it holds dense rows or lists the cells that are not zero.
int joint_count(const JointCounts& table, int v, int t) {
    if (table.rows) return table.rows[v][t];
    for (int e = table.row_start[v]; e < table.row_start[v + 1]; e++)
        if (table.cell_target[e] == t) return table.cell_cases[e];
    return 0;
}

// A node's tables of its discrete candidates, as plain numbers.
struct Tables {
    std::vector<int> counts;
    std::vector<double> sums;
    std::vector<double> squares;
    bool operator==(const Tables&) const = default;
};

constexpr int TARGET_CODES = 10;

// 100,000 cases of seven discrete candidates (3 to 30 codes and one of
// 30,000, N/A and missing among them) under a continuous or a discrete
// target (codes 2..10, and now and then code 0, as a logical definition's
// unknown value is): over 2^19 cells, so with 8 workers the candidates are
// split among threads. Under the discrete target the long list has more
// cells than the node has cases, so its table lists them; the others are
// dense.
void build_node(bool continuous_target) {
    std::vector<std::vector<AttValue>> rows;
    std::uint32_t s = 3;
    const int values[7] = {3, 4, 7, 12, 30, 5, 30000};
    for (int i = 0; i < 100000; i++) {
        std::vector<AttValue> row;
        s = s * 1103515245u + 12345u;
        if (continuous_target) row.push_back(cont(static_cast<float>((s >> 8) % 100000) * 0.37f));
        else row.push_back(i % 997 == 0 ? 0 : code(2 + (s >> 16) % 9));
        for (int v : values) {
            s = s * 1103515245u + 12345u;
            const int r = static_cast<int>((s >> 16) % (v + 1));
            row.push_back(r == 0 ? MISSING_VALUE_BITS : code(r));
        }
        rows.push_back(row);
    }
    std::vector<TestAttribute> atts{continuous_target ? TestAttribute{"t"} : TestAttribute{"t", TARGET_CODES}};
    for (int v : values) atts.push_back({"d", v});
    build_tables(atts, rows);
}

// The node of all cases tabulated on main_context, with the given workers
// for the split tabulation; the test's reset frees it.
PathContext* tabulate_node(int workers, bool continuous_target) {
    build_node(continuous_target);
    set_up_check(workers, false);
    target_att = 1;
    set_working_values(0, max_case);
    tabulate_discrete_attributes(0, max_case, 0, main_context);
    return main_context;
}

Tables tabulate_with(int workers, bool continuous_target) {
    const PathContext* ctx = tabulate_node(workers, continuous_target);
    Tables t;
    for (int a = 2; a <= max_att; a++) {
        const JointCounts& table = ctx->joint_counts[a];
        for (int v = 0; v <= max_att_val[a]; v++) {
            t.counts.push_back(table.code_cases[v]);
            if (continuous_target) {
                t.sums.push_back(table.code_target_sum[v]);
                t.squares.push_back(table.code_target_sumsq[v]);
            } else {
                for (int c = 1; c <= TARGET_CODES; c++) t.counts.push_back(joint_count(table, v, c));
            }
        }
    }
    reset_run_state();
    return t;
}

class TabulateDiscreteAttributes : public RunStateTest {};

TEST_F(TabulateDiscreteAttributes, SameTablesForAnyWorkerCount) {
    for (bool continuous_target : {true, false})
        EXPECT_TRUE(tabulate_with(1, continuous_target) == tabulate_with(8, continuous_target))
            << (continuous_target ? "continuous" : "discrete") << " target";
}

// Every count of every table, dense or listed, is the count of the node's
// cases; a code's total leaves out the cases of target code 0, which no
// entropy reads; a listed code's entries come in increasing target code.
TEST_F(TabulateDiscreteAttributes, TablesHoldTheCountsOfTheNode) {
    const PathContext* ctx = tabulate_node(8, false);
    for (int a = 2; a <= max_att; a++) {
        const JointCounts& table = ctx->joint_counts[a];
        EXPECT_EQ(table.rows == nullptr, max_att_val[a] == 30000) << "attribute " << a;
        const int v_max = max_att_val[a];
        std::vector<int> expected(static_cast<std::size_t>(v_max + 1) * (TARGET_CODES + 1), 0);
        for (int i = 0; i <= max_case; i++)
            expected[static_cast<std::size_t>(cases[i][a] & VALUE_CODE_MASK) * (TARGET_CODES + 1) + cases[i][0]] += 1;
        for (int v = 0; v <= v_max; v++) {
            int total = 0;
            for (int c = 1; c <= TARGET_CODES; c++) {
                const int n = expected[static_cast<std::size_t>(v) * (TARGET_CODES + 1) + c];
                total += n;
                ASSERT_EQ(joint_count(table, v, c), n) << "attribute " << a << " code " << v << " target " << c;
            }
            ASSERT_EQ(table.code_cases[v], total) << "attribute " << a << " code " << v;
            if (!table.rows) {
                for (int e = table.row_start[v]; e < table.row_start[v + 1]; e++) {
                    ASSERT_GE(table.cell_cases[e], 1);
                    if (e > table.row_start[v]) {
                        ASSERT_LT(table.cell_target[e - 1], table.cell_target[e]);
                    }
                }
            }
        }
    }
}

}  // namespace
