// Splits on discrete candidate attributes, all scored from the node's
// per-code tables (tabulate_discrete_attributes) without touching the cases:
//
//   continuous target: a two-value split (codes N/A, 2, 3) or a grouping of
//     the codes into a left and a right set by a greedy search, scored by the
//     reduction of the standard deviation;
//   discrete target: one branch per value code, or for an ordered attribute
//     a cut between two adjacent codes, scored by information gain.
#include <cstring>
#include <utility>

#include "engine/engine.h"

namespace {

constexpr double NO_GAIN = 1e-6;

void evaluate_two_value_split(int att, int first, int last, PathContext* ctx) {
    int** joint = ctx->joint_counts[att];
    for (int b = 1; b <= 3; b++) {
        ctx->branch_size[b] = joint[b][0];
        ctx->branch_sum[b] = ctx->code_target_sum[att][b];
        ctx->branch_sumsq[b] = ctx->code_target_sumsq[att][b];
    }
    const double v = compute_sd_reduction(ctx);
    ctx->gain[att] = v < NO_GAIN ? -1 : v;
    if (ctx->sampling_fraction >= 1 && ctx->gain[att] > NO_GAIN)
        test_branches(att, 3, first, last, ctx->threshold[att], nullptr, nullptr, ctx);
}

// Greedy grouping: codes leave the left set one at a time (an ordered
// attribute's highest code, otherwise the code with the highest target
// mean, the lowest code on a tie); each grouping that leaves both sides at
// least mf cases is scored, and a later one must be better by more than
// 1e-6.
void evaluate_subset_split_continuous_target(int att, int first, int last, PathContext* ctx) {
    const int v_max = max_att_val[att];
    const double mf = min_subset_continuous * ctx->sampling_fraction;
    int** joint = ctx->joint_counts[att];
    int* totals = ctx->branch_totals;
    for (int v = 1; v <= v_max; v++) {
        totals[v] = joint[v][0];
        ctx->code_sum[v] = ctx->code_target_sum[att][v];
        ctx->code_sumsq[v] = ctx->code_target_sumsq[att][v];
    }
    ctx->branch_size[1] = totals[1];
    ctx->branch_sum[1] = ctx->code_sum[1];
    ctx->branch_sumsq[1] = ctx->code_sumsq[1];
    ctx->branch_size[2] = 0;
    ctx->branch_sum[2] = ctx->branch_sumsq[2] = 0;
    for (int v = 2; v <= v_max; v++) {
        ctx->branch_size[2] += totals[v];
        ctx->branch_sum[2] += ctx->code_sum[v];
        ctx->branch_sumsq[2] += ctx->code_sumsq[v];
    }
    ctx->branch_size[3] = 0;
    ctx->branch_sum[3] = ctx->branch_sumsq[3] = 0;
    std::uint8_t* left = ctx->left_set;
    left[0] = left[1] = 0;
    for (int v = 2; v <= v_max; v++) left[v] = totals[v] > 0;
    const bool ordered = is_ordered_att(att);
    double best = -NO_GAIN;
    for (int step = 0; step < v_max - 1; step++) {
        int m = 0;
        if (ordered) {
            for (int v = v_max; v >= 2 && m == 0; v--)
                if (left[v]) m = v;
        } else {
            double best_mean = 0;
            for (int v = 2; v <= v_max; v++) {
                if (!left[v]) continue;
                const double mean = ctx->code_sum[v] / totals[v];
                if (m == 0 || mean > best_mean) {
                    m = v;
                    best_mean = mean;
                }
            }
        }
        if (m == 0) break;
        left[m] = 0;
        ctx->branch_size[2] -= totals[m];
        ctx->branch_sum[2] -= ctx->code_sum[m];
        ctx->branch_sumsq[2] -= ctx->code_sumsq[m];
        ctx->branch_size[3] += totals[m];
        ctx->branch_sum[3] += ctx->code_sum[m];
        ctx->branch_sumsq[3] += ctx->code_sumsq[m];
        if (ctx->branch_size[2] >= mf && ctx->branch_size[3] >= mf) {
            const double v = compute_sd_reduction(ctx);
            if (v > best + NO_GAIN) {
                best = v;
                ctx->gain[att] = v;
                ctx->threshold[att] = static_cast<float>(m - 1);
                std::uint8_t* bits = ctx->best_bits[att];
                std::memset(bits, 0, static_cast<std::size_t>(value_bits_bytes(att)));
                for (int c = 2; c <= v_max; c++)
                    if (left[c]) set_value_bit(bits, c);
            }
        }
    }
    if (ctx->sampling_fraction >= 1 && ctx->gain[att] > NO_GAIN)
        test_branches(att, 3, first, last, ctx->threshold[att], ctx->best_bits[att], nullptr, ctx);
}

// Rows 0..V of the candidate's table into branch_target_counts, with their
// sums in branch_totals.
void copy_joint_counts(int att, PathContext* ctx) {
    const int t_max = max_att_val[target_att];
    int** joint = ctx->joint_counts[att];
    for (int v = 0; v <= max_att_val[att]; v++) {
        int* row = ctx->branch_target_counts[v];
        int sum = 0;
        for (int t = 1; t <= t_max; t++) {
            row[t] = joint[v][t];
            sum += row[t];
        }
        ctx->branch_totals[v] = sum;
    }
}

}  // namespace

void count_target_values(int first, int last, PathContext* ctx) {
    int* counts = ctx->target_counts;
    std::memset(counts + 1, 0, sizeof(int) * static_cast<std::size_t>(max_att_val[target_att]));
    for (int i = first; i <= last; i++) counts[value_code(cases[i][0])]++;
}

void evaluate_discrete_split_continuous_target(int att, int first, int last, PathContext* ctx) {
    if (max_att_val[att] == 3) evaluate_two_value_split(att, first, last, ctx);
    else evaluate_subset_split_continuous_target(att, first, last, ctx);
}

void evaluate_value_split_discrete_target(int att, int first, int last, PathContext* ctx) {
    const int v_max = max_att_val[att];
    const double mf = min_subset_discrete * ctx->sampling_fraction;
    copy_joint_counts(att, ctx);
    const int n = last - first + 1;
    int large = 0;
    for (int v = 1; v <= v_max; v++)
        if (ctx->branch_totals[v] >= mf) large++;
    if (large < 2) return;
    ctx->gain[att] = compute_information_gain(v_max, n, ctx);
    ctx->split_info[att] = compute_total_entropy(ctx->branch_totals, 1, v_max) / n;
    if (ctx->gain[att] <= NO_GAIN) ctx->gain[att] = -1;
    if (ctx->sampling_fraction >= 1 && ctx->gain[att] > NO_GAIN)
        test_branches(att, v_max, first, last, 0, nullptr, ctx->branch_target_counts, ctx);
}

void evaluate_ordered_split_discrete_target(int att, int first, int last, PathContext* ctx) {
    const int v_max = max_att_val[att];
    const int t_max = max_att_val[target_att];
    const double mf = min_subset_discrete * ctx->sampling_fraction;
    copy_joint_counts(att, ctx);
    const int n = last - first + 1;
    int** rows = ctx->branch_target_counts;
    const int g0 = ctx->branch_totals[0];
    const int g1 = ctx->branch_totals[1];
    int left = ctx->branch_totals[2];
    int right = 0;
    for (int v = 3; v <= v_max; v++) right += ctx->branch_totals[v];
    if (v_max < 3) return;
    // The right row is built in the spare row V + 1 and swapped into row 3
    // for the gain; code 3's own row then sits at V + 1.
    int* spare = rows[v_max + 1];
    std::memset(spare + 1, 0, sizeof(int) * static_cast<std::size_t>(t_max));
    for (int v = 3; v <= v_max; v++)
        for (int t = 1; t <= t_max; t++) spare[t] += rows[v][t];
    std::swap(rows[3], rows[v_max + 1]);
    int* right_row = rows[3];
    int* left_row = rows[2];
    double best = -NO_GAIN;
    double best_split_info = 0;
    int cut = -1;
    for (int j = 3; j <= v_max; j++) {
        if (left >= mf && right >= mf) {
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
        const int* own = j == 3 ? rows[v_max + 1] : rows[j];
        for (int t = 1; t <= t_max; t++) {
            left_row[t] += own[t];
            right_row[t] -= own[t];
        }
        left += ctx->branch_totals[j];
        right -= ctx->branch_totals[j];
    }
    std::swap(rows[3], rows[v_max + 1]);
    if (best > NO_GAIN) {
        ctx->gain[att] = best;
        ctx->split_info[att] = best_split_info;
        ctx->threshold[att] = static_cast<float>(cut + 0.1);
        std::uint8_t* bits = ctx->best_bits[att];
        std::memset(bits, 0, static_cast<std::size_t>(value_bits_bytes(att)));
        for (int c = 2; c <= cut; c++) set_value_bit(bits, c);
        if (ctx->sampling_fraction >= 1)
            test_branches(att, 3, first, last, ctx->threshold[att], bits, ctx->best_branch_target_counts, ctx);
    }
}
