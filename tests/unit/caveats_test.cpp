#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine_tables.h"
#include "run/run.h"
#include "test_support.h"

namespace {

constexpr int A = 2;  // codes of the discrete attribute c
constexpr int B = 3;

// Attributes: the target t (1), a discrete c of codes N/A, a, b (2) and a
// continuous z (3). Each row gives c's code and z's cell.
struct Row {
    int c;
    AttValue z;
};

class CaveatTest : public RunStateTest {
protected:
    void build(const std::vector<Row>& rows) {
        std::vector<std::vector<AttValue>> cells;
        for (const Row& r : rows) cells.push_back({cont(1), code(r.c), r.z});
        build_tables({{"t"}, {"c", 3, 0, {"a", "b"}}, {"z"}}, cells);
        set_up_check(1, 1);
        target_att = 1;
        main_context->count = 0;  // a path: caveats apply
        main_context->text_length = 0;
        main_context->text[0] = '\0';
    }
    std::string text() const { return main_context->text; }
};

// 1000 cases: the candidate (position 0, value b), a reference of 200
// (positions 1..200) holding ref_b of b, the rest holding b up to total_b.
std::vector<Row> discrete_rows(int ref_b, int total_b) {
    std::vector<Row> rows(1000, Row{A, MISSING_VALUE_BITS});
    rows[0].c = B;
    int b = 1;
    for (int i = 1; i <= ref_b; i++, b++) rows[static_cast<std::size_t>(i)].c = B;
    for (int i = 201; b < total_b; i++, b++) rows[static_cast<std::size_t>(i)].c = B;
    return rows;
}

// A value held by 30% of all cases explains the candidate when it is rare
// in the reference: (2 + 1)/202 < 0.025, but not (5 + 1)/202; a value held
// by 24.9% never does.
TEST_F(CaveatTest, CommonValueRareInTheReference) {
    struct Case {
        int ref_b;
        int total_b;
        int remaining;
        const char* item;
    };
    for (const Case& k : {Case{2, 300, 1, " 2 8"}, Case{5, 300, 0, ""}, Case{2, 249, 0, ""}}) {
        build(discrete_rows(k.ref_b, k.total_b));
        EXPECT_EQ(apply_caveats(0, 0, 1, 200, main_context), k.remaining) << k.ref_b << " " << k.total_b;
        EXPECT_EQ(text(), k.item);
        reset_run_state();
    }
    build(discrete_rows(2, 300));
    main_context->count = -1;  // whole-data test: no caveats
    EXPECT_EQ(apply_caveats(0, 0, 1, 200, main_context), 0);
    EXPECT_EQ(text(), "");
}

// Reference z values 12 x -1, 12 x 1 and 0: mean 0, SD sqrt((1e-4 + 24)/24),
// normal range +-2.6700056; a candidate at 3 lies outside it. With one
// reference value missing only 24 are known and z explains nothing; a
// candidate whose z is missing is never explained.
TEST_F(CaveatTest, ContinuousValueOutsideTheNormalRange) {
    std::vector<Row> rows{{A, cont(3)}};
    for (int i = 0; i < 12; i++) rows.push_back({A, cont(-1)});
    for (int i = 0; i < 12; i++) rows.push_back({A, cont(1)});
    rows.push_back({A, cont(0)});
    build(rows);
    EXPECT_EQ(apply_caveats(0, 0, 1, 25, main_context), 1);
    EXPECT_EQ(text(), " 3 -2.6700056 2.6700056");
    reset_run_state();

    rows[25].z = MISSING_VALUE_BITS;
    build(rows);
    EXPECT_EQ(apply_caveats(0, 0, 1, 25, main_context), 0);
    reset_run_state();

    rows[25].z = cont(0);
    rows[0].z = NA_VALUE_BITS;
    build(rows);
    EXPECT_EQ(apply_caveats(0, 0, 1, 25, main_context), 0);
    EXPECT_EQ(text(), "");
}

// On log scale the range is judged on the logs (mean 2, SD 0.5000042) and
// written in the attribute's own units: exp(0.665) and exp(3.335).
TEST_F(CaveatTest, LogScaleLimitsInOwnUnits) {
    std::vector<Row> rows{{A, cont(static_cast<float>(std::exp(5.0)))}};
    for (int i = 0; i < 12; i++) rows.push_back({A, cont(static_cast<float>(std::exp(1.5)))});
    for (int i = 0; i < 12; i++) rows.push_back({A, cont(static_cast<float>(std::exp(2.5)))});
    rows.push_back({A, cont(static_cast<float>(std::exp(2.0)))});
    build(rows);
    log_scale[3] = 1;
    EXPECT_EQ(apply_caveats(0, 0, 1, 25, main_context), 1);
    EXPECT_EQ(text(), " 3 1.9444688 28.078697");
}

// Two attributes explain one candidate each: one item each, the lower
// attribute first; the candidate c explains is not judged by z.
TEST_F(CaveatTest, ItemsInAttributeOrder) {
    std::vector<Row> rows = discrete_rows(2, 300);
    rows[0].z = cont(5);     // explained by c already
    rows[1] = {A, cont(3)};  // a second candidate, explained by z
    rows[4].c = B;           // the reference 2..201 keeps two b
    for (int i = 0; i < 12; i++) rows[static_cast<std::size_t>(5 + i)].z = cont(-1);
    for (int i = 0; i < 12; i++) rows[static_cast<std::size_t>(17 + i)].z = cont(1);
    rows[29].z = cont(0);
    build(rows);
    EXPECT_EQ(apply_caveats(0, 1, 2, 201, main_context), 2);
    EXPECT_EQ(text(), " 2 8 3 -2.6700056 2.6700056");
}

}  // namespace
