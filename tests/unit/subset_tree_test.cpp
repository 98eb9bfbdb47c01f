#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine_tables.h"

namespace {

// Positions (as first read) of the cases in the current order.
std::vector<int> case_order(const std::vector<CaseRecord>& as_read) {
    std::vector<int> order;
    for (int i = 0; i <= max_case; i++)
        order.push_back(static_cast<int>(std::find(as_read.begin(), as_read.end(), cases[i]) - as_read.begin()));
    return order;
}

// The three-way quicksort exactly as the algorithm states it: the pivot at
// (lo + hi) / 2, the left part by recursion, the loop on the right part.
void plain_quicksort(std::vector<std::pair<float, int>>& e, int lo, int hi) {
    while (lo < hi) {
        const float pivot = e[(lo + hi) / 2].first;
        int i = lo;
        while (e[i].first < pivot) i++;
        int j = hi;
        while (e[j].first > pivot) j--;
        int k = i;
        while (k <= j) {
            if (e[k].first < pivot) std::swap(e[i++], e[k++]);
            else if (e[k].first > pivot) std::swap(e[j--], e[k]);
            else k++;
        }
        plain_quicksort(e, lo, i - 1);
        lo = j + 1;
    }
}

// Keys with many ties, long equal runs and sorted and reversed stretches,
// 30,000 cases: the parts above 8192 entries are sorted as jobs.
std::vector<float> awkward_keys() {
    std::vector<float> keys;
    std::uint32_t s = 7;
    for (int i = 0; i < 30000; i++) {
        s = s * 1103515245u + 12345u;
        if (i < 9000) keys.push_back(static_cast<float>((s >> 16) % 40));
        else if (i < 18500) keys.push_back(17.0f);
        else if (i < 24000) keys.push_back(static_cast<float>(i % 97) * 0.5f);
        else keys.push_back(static_cast<float>(30000 - i) * 0.01f);
    }
    return keys;
}

class SortCasesByAttribute : public RunStateTest {};

// Every worker count sorts into the order of the plain algorithm, ties
// included (later sampling picks cases by position).
TEST_F(SortCasesByAttribute, OrderOfThePlainQuicksortForAnyWorkerCount) {
    const std::vector<float> keys = awkward_keys();
    std::vector<std::pair<float, int>> expected;
    for (int i = 0; i < static_cast<int>(keys.size()); i++) expected.push_back({keys[i], i});
    plain_quicksort(expected, 0, static_cast<int>(expected.size()) - 1);
    std::vector<int> expected_order;
    for (const auto& e : expected) expected_order.push_back(e.second);

    std::vector<std::vector<AttValue>> rows;
    for (float k : keys) rows.push_back({cont(k)});
    for (int workers : {1, 8}) {
        build_tables({{"x"}}, rows);
        const std::vector<CaseRecord> as_read(cases, cases + max_case + 1);
        set_up_check(workers, 0);
        sort_cases_by_attribute(0, max_case, 1);
        EXPECT_EQ(case_order(as_read), expected_order) << workers << " workers";
        // An all-equal range keeps its order.
        sort_cases_by_attribute(9000, 18499, 1);
        EXPECT_EQ(case_order(as_read), expected_order) << workers << " workers";
        reset_run_state();
    }
}

// The move to the front of one branch's cases, scanning in position order.
void move_branch_to_front(std::vector<AttValue>& cells, std::vector<int>& order, int b, int& k) {
    int j = k;
    for (int i = k; i < static_cast<int>(cells.size()); i++) {
        const AttValue cell = cells[i];
        const bool meets = b == BRANCH_NA ? cell == NA_VALUE_BITS
                                          : cell != MISSING_VALUE_BITS && static_cast<int>(cell & VALUE_CODE_MASK) == b;
        if (meets) {
            std::swap(cells[i], cells[j]);
            std::swap(order[i], order[j]);
            j++;
        }
    }
    k = j;
}

class TestBranches : public RunStateTest {};

// A split by value of 6,000 cases (above the size at which a compact copy of
// the cells is partitioned) leaves the cases in the order of one move to the
// front per branch; N/A, missing and absent codes mixed in, with and
// without N/A in the data.
TEST_F(TestBranches, SplitByValueInTheOrderOfThePlainPartitions) {
    for (bool with_na : {true, false}) {
        std::vector<std::vector<AttValue>> rows;
        std::uint32_t s = 11;
        for (int i = 0; i < 6000; i++) {
            s = s * 1103515245u + 12345u;
            const int r = static_cast<int>((s >> 16) % 10);
            AttValue cell = code(2 + r % 5);  // codes 2..6; code 7 never occurs
            if (r == 7) cell = with_na ? NA_VALUE_BITS : code(3);
            if (r == 9 && i % 3 == 0) cell = MISSING_VALUE_BITS;
            rows.push_back({code(2 + i % 2), cell});
        }
        build_tables({{"t", 3}, {"v", 7}}, rows);
        const std::vector<CaseRecord> as_read(cases, cases + max_case + 1);
        set_up_check(1, 0);
        target_att = 1;
        min_subset_discrete = INT_MAX;  // no branch is tested: only the partition moves cases
        set_working_values(0, max_case);

        std::vector<AttValue> cells;
        for (int i = 0; i <= max_case; i++) cells.push_back(cases[i][2]);
        std::vector<int> expected(max_case + 1);
        for (int i = 0; i <= max_case; i++) expected[i] = i;
        int k = 100;  // the range 100..max_case; the cases before it stay
        for (int b = 1; b <= 7; b++) {
            if (b == BRANCH_NA && !has_na[2]) continue;
            std::vector<AttValue> tail(cells.begin() + 100, cells.end());
            std::vector<int> tail_order(expected.begin() + 100, expected.end());
            int kk = k - 100;
            move_branch_to_front(tail, tail_order, b, kk);
            std::copy(tail.begin(), tail.end(), cells.begin() + 100);
            std::copy(tail_order.begin(), tail_order.end(), expected.begin() + 100);
            k = kk + 100;
        }
        main_context->count = 0;
        test_branches(2, 7, 100, max_case, 0, nullptr, nullptr, main_context);
        EXPECT_EQ(case_order(as_read), expected) << (with_na ? "with" : "without") << " N/A";
        reset_run_state();
    }
}

}  // namespace
