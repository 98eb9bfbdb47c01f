// Splits on discrete candidate attributes, all scored from the node's
// per-code tables (tabulate_discrete_attributes) without touching the cases:
//
//   continuous target: a two-value split (codes N/A, 2, 3) or a grouping of
//     the codes into a left and a right set by a greedy search, scored by the
//     reduction of the standard deviation;
//   discrete target: one branch per value code, or for an ordered attribute
//     a cut between two adjacent codes, scored by information gain.
#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/engine.h"

namespace {

void evaluate_two_value_split(int att, int first, int last, PathContext* ctx) {
    const JointCounts& table = ctx->joint_counts[att];
    for (int b = 1; b <= 3; b++) {
        ctx->branch_size[b] = table.code_cases[b];
        ctx->branch_sum[b] = table.code_target_sum[b];
        ctx->branch_sumsq[b] = table.code_target_sumsq[b];
    }
    const double v = compute_sd_reduction(ctx);
    ctx->gain[att] = v < NO_GAIN ? -1 : v;
    if (ctx->sampling_fraction >= 1 && ctx->gain[att] > NO_GAIN)
        test_branches(att, 3, first, last, ctx->threshold[att], nullptr, nullptr, ctx);
}

// A code that the greedy grouping moves, with its target mean.
struct MovingCode {
    double mean;
    int code;
};

// Greedy grouping: codes leave the left set one at a time (an ordered
// attribute's highest code, otherwise the code with the highest target
// mean, the lowest code on a tie); each grouping that leaves both sides at
// least mf cases is scored, and a later one must be better by more than
// 1e-6. A code's mean does not change while codes move, so the codes leave
// in one sorted order, taken once: by decreasing code, or by decreasing
// mean and then increasing code.
void evaluate_subset_split_continuous_target(int att, int first, int last, PathContext* ctx) {
    const int v_max = max_att_val[att];
    const double mf = min_subset_continuous * ctx->sampling_fraction;
    const JointCounts& table = ctx->joint_counts[att];
    const int* totals = table.code_cases;
    const double* code_sum = table.code_target_sum;
    const double* code_sumsq = table.code_target_sumsq;
    ctx->branch_size[1] = totals[1];
    ctx->branch_sum[1] = code_sum[1];
    ctx->branch_sumsq[1] = code_sumsq[1];
    ctx->branch_size[2] = 0;
    ctx->branch_sum[2] = ctx->branch_sumsq[2] = 0;
    for (int v = 2; v <= v_max; v++) {
        ctx->branch_size[2] += totals[v];
        ctx->branch_sum[2] += code_sum[v];
        ctx->branch_sumsq[2] += code_sumsq[v];
    }
    ctx->branch_size[3] = 0;
    ctx->branch_sum[3] = ctx->branch_sumsq[3] = 0;
    // The codes with cases in the node, in the order they leave the left set.
    ScratchArray<MovingCode> order(static_cast<std::uint64_t>(v_max));
    int moving = 0;
    for (int v = 2; v <= v_max; v++)
        if (totals[v] > 0) order[moving++] = MovingCode{code_sum[v] / totals[v], v};
    if (is_ordered_att(att)) {
        std::reverse(order.get(), order.get() + moving);
    } else {
        std::sort(order.get(), order.get() + moving, [](const MovingCode& a, const MovingCode& b) {
            return a.mean > b.mean || (a.mean == b.mean && a.code < b.code);
        });
    }
    double best = -NO_GAIN;
    int best_step = -1;
    for (int step = 0; step < moving; step++) {
        const int m = order[step].code;
        ctx->branch_size[2] -= totals[m];
        ctx->branch_sum[2] -= code_sum[m];
        ctx->branch_sumsq[2] -= code_sumsq[m];
        ctx->branch_size[3] += totals[m];
        ctx->branch_sum[3] += code_sum[m];
        ctx->branch_sumsq[3] += code_sumsq[m];
        if (ctx->branch_size[2] >= mf && ctx->branch_size[3] >= mf) {
            const double v = compute_sd_reduction(ctx);
            if (v > best + NO_GAIN) {
                best = v;
                best_step = step;
                ctx->gain[att] = v;
                ctx->threshold[att] = static_cast<float>(m - 1);
            }
        }
    }
    if (best_step >= 0) {
        // The left set of the best grouping: the codes that leave after it.
        std::uint8_t* bits = ctx->best_bits[att];
        std::memset(bits, 0, static_cast<std::size_t>(value_bits_bytes(att)));
        for (int step = best_step + 1; step < moving; step++) set_value_bit(bits, order[step].code);
    }
    if (ctx->sampling_fraction >= 1 && ctx->gain[att] > NO_GAIN)
        test_branches(att, 3, first, last, ctx->threshold[att], ctx->best_bits[att], nullptr, ctx);
}

// compute_total_entropy of row v of a table, target codes 1..T. A listed
// row holds the same non-zero counts in the same order, so the result is the
// same bits (EntropySum).
double row_entropy(const JointCounts& table, int v) {
    if (table.rows) return compute_total_entropy(table.rows[v], 1, max_att_val[target_att]);
    EntropySum sum;
    for (int e = table.row_start[v]; e < table.row_start[v + 1]; e++) sum.add(table.cell_cases[e]);
    return sum.total();
}

// Adds sign x row v of a table to the dense row `to` (target codes 1..T).
void add_row(const JointCounts& table, int v, int sign, int* to) {
    if (table.rows) {
        const int* from = table.rows[v];
        for (int t = 1; t <= max_att_val[target_att]; t++) to[t] += sign * from[t];
        return;
    }
    for (int e = table.row_start[v]; e < table.row_start[v + 1]; e++) to[table.cell_target[e]] += sign * table.cell_cases[e];
}

}  // namespace

void count_target_values(int first, int last, PathContext* ctx) {
    int* counts = ctx->target_counts;
    std::memset(counts + 1, 0, sizeof(int) * static_cast<std::size_t>(max_att_val[target_att]));
    for (int i = first; i <= last; i++) counts[value_code(cases[i][0])]++;
}

const int* branch_counts(const JointCounts* counts, int b, PathContext* ctx) {
    if (counts->rows) return counts->rows[b];
    add_row(*counts, b, 1, ctx->branch_row);
    return ctx->branch_row;
}

void release_branch_counts(const JointCounts* counts, int b, PathContext* ctx) {
    if (counts->rows) return;
    for (int e = counts->row_start[b]; e < counts->row_start[b + 1]; e++) ctx->branch_row[counts->cell_target[e]] = 0;
}

void evaluate_discrete_split_continuous_target(int att, int first, int last, PathContext* ctx) {
    if (max_att_val[att] == 3) evaluate_two_value_split(att, first, last, ctx);
    else evaluate_subset_split_continuous_target(att, first, last, ctx);
}

void evaluate_value_split_discrete_target(int att, int first, int last, PathContext* ctx) {
    const int v_max = max_att_val[att];
    const double mf = min_subset_discrete * ctx->sampling_fraction;
    const JointCounts& table = ctx->joint_counts[att];
    const int* totals = table.code_cases;
    const int n = last - first + 1;
    int large = 0;
    for (int v = 1; v <= v_max; v++)
        if (totals[v] >= mf) large++;
    if (large < 2) return;
    // The information gain over the branches 1..V (compute_information_gain
    // over rows 1..V): the entropy of a code without cases is exactly 0, and
    // a sum that starts at 0 and adds only entropies, which are never below
    // 0, keeps its bits when such a term is left out.
    double sum = 0;
    for (int v = 1; v <= v_max; v++)
        if (totals[v] > 0) sum += row_entropy(table, v);
    ctx->gain[att] = information_gain(ctx->subset_entropy, sum, n);
    ctx->split_info[att] = compute_total_entropy(totals, 1, v_max) / n;
    if (ctx->gain[att] <= NO_GAIN) ctx->gain[att] = -1;
    if (ctx->sampling_fraction >= 1 && ctx->gain[att] > NO_GAIN)
        test_branches(att, v_max, first, last, 0, nullptr, &table, ctx);
}

// Rows 1 (N/A), 2 (left: codes 2..j - 1) and 3 (right: codes j..V) of
// branch_target_counts carry the cut's target counts; moving code j from
// right to left adds its row to one and takes it from the other.
void evaluate_ordered_split_discrete_target(int att, int first, int last, PathContext* ctx) {
    const int v_max = max_att_val[att];
    const int t_max = max_att_val[target_att];
    const double mf = min_subset_discrete * ctx->sampling_fraction;
    const JointCounts& table = ctx->joint_counts[att];
    const int* totals = table.code_cases;
    const int n = last - first + 1;
    if (v_max < 3) return;
    const int g0 = totals[0];
    const int g1 = totals[1];
    int left = totals[2];
    int right = 0;
    for (int v = 3; v <= v_max; v++) right += totals[v];
    int** rows = ctx->branch_target_counts;
    for (int r = 1; r <= 3; r++) std::memset(rows[r] + 1, 0, sizeof(int) * static_cast<std::size_t>(t_max));
    add_row(table, 1, 1, rows[1]);
    add_row(table, 2, 1, rows[2]);
    for (int v = 3; v <= v_max; v++) add_row(table, v, 1, rows[3]);
    double best = -NO_GAIN;
    double best_split_info = 0;
    int cut = -1;
    // A code without cases leaves the rows as they were, so the next cut
    // would score the same bits and cannot beat this one: it is not scored.
    bool moved = true;
    for (int j = 3; j <= v_max; j++) {
        if (moved && left >= mf && right >= mf) {
            const double g = compute_information_gain(3, n, ctx);
            if (g > best + NO_GAIN) {
                best = g;
                cut = j - 1;
                const int groups[4] = {g0, g1, left, right};
                best_split_info = compute_total_entropy(groups, 0, 3) / n;
                for (int r = 1; r <= 3; r++)
                    std::memcpy(ctx->best_branch_target_counts[r] + 1, rows[r] + 1,
                                sizeof(int) * static_cast<std::size_t>(t_max));
            }
        }
        moved = totals[j] > 0;
        if (moved) {
            add_row(table, j, 1, rows[2]);
            add_row(table, j, -1, rows[3]);
        }
        left += totals[j];
        right -= totals[j];
    }
    if (best > NO_GAIN) {
        ctx->gain[att] = best;
        ctx->split_info[att] = best_split_info;
        ctx->threshold[att] = static_cast<float>(cut + 0.1);
        std::uint8_t* bits = ctx->best_bits[att];
        std::memset(bits, 0, static_cast<std::size_t>(value_bits_bytes(att)));
        for (int c = 2; c <= cut; c++) set_value_bit(bits, c);
        if (ctx->sampling_fraction >= 1) {
            JointCounts best_rows{};
            best_rows.rows = ctx->best_branch_target_counts;
            test_branches(att, 3, first, last, ctx->threshold[att], bits, &best_rows, ctx);
        }
    }
}
