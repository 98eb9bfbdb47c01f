// Threshold splits on continuous candidate attributes (continuous, date,
// time, timestamp): three branches, N/A, "<= t" and "> t", with the best cut
// between two adjacent distinct values, scored by the reduction of the
// standard deviation of the working value (continuous target) or by the
// information gain (discrete target). Also the statistics shared by the
// tests and the other evaluators.
//
// mf = minimum subset size x sampling_fraction: the smallest branch a cut
// may leave, scaled down on a sample.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/engine.h"

namespace {

float attribute_value(int position, int att) { return bits_to_float(cases[position][att]); }

void add_to_branch(PathContext* ctx, int b, double w) {
    ctx->branch_size[b] += 1;
    ctx->branch_sum[b] += w;
    ctx->branch_sumsq[b] += w * w;
}

void remove_from_branch(PathContext* ctx, int b, double w) {
    ctx->branch_size[b] -= 1;
    ctx->branch_sum[b] -= w;
    ctx->branch_sumsq[b] -= w * w;
}

// Tests the three branches of a cut at `cut` of the sorted known range
// k..last (N/A cases at first..k - 1), each as the tentative condition.
void test_cut_branches(int att, int first, int k, int cut, int last, int* const* counts, PathContext* ctx) {
    const float t = ctx->threshold[att];
    const bool continuous = target_is_continuous();
    const int from[4] = {0, first, k, cut + 1};
    const int to[4] = {0, k - 1, cut, last};
    for (int b = 1; b <= 3; b++) {
        if (from[b] > to[b]) continue;
        store_path_condition(att, b, t, nullptr, ctx);
        if (continuous) test_continuous_subset(from[b], to[b], false, ctx);
        else test_discrete_subset(from[b], to[b], counts[b], ctx);
    }
}

// Powers of ten 10^6 .. 10^-5 in single precision.
constexpr float POWERS_OF_TEN[12] = {1e6f, 1e5f, 1e4f, 1e3f, 1e2f, 1e1f, 1.0f,
                                     1e-1f, 1e-2f, 1e-3f, 1e-4f, 1e-5f};

}  // namespace

WorkingSums sum_working_values(int first, int last) {
    WorkingSums sums{0, 0};
    for (int i = first; i <= last; i++) add_working_value(&sums, working_value(cases[i]));
    return sums;
}

double compute_standard_deviation(int n, double s, double ss) {
    if (n < 2) return 1e38;
    const double q = s * s / n;
    if (q > ss) return 1e-10;
    return std::sqrt((1e-4 - q + ss) / (n - 1));
}

double compute_sd_reduction(PathContext* ctx) {
    double total = 0;
    double weighted = 0;
    for (int b = 1; b <= 3; b++) {
        const int n = ctx->branch_size[b];
        if (n < 2) continue;
        total += n;
        weighted += n * compute_standard_deviation(n, ctx->branch_sum[b], ctx->branch_sumsq[b]);
    }
    if (total == 0) return -1;  // no branch of two cases: no reduction
    return ctx->subset_sd - weighted / total;
}

double compute_total_entropy(const int* counts, int lo, int hi) {
    EntropySum sum;
    for (int i = lo; i <= hi; i++) sum.add(counts[i]);
    return sum.total();
}

double compute_information_gain(int rows, int n, PathContext* ctx) {
    if (n == 0) return -1;
    const int t_max = max_att_val[target_att];
    double sum = 0;
    for (int r = 1; r <= rows; r++) sum += compute_total_entropy(ctx->branch_target_counts[r], 1, t_max);
    return information_gain(ctx->subset_entropy, sum, n);
}

namespace {

// compute_information_gain(3, n, ctx) with the entropy of row 1 given: the
// N/A row does not change during a scan, and 0 + e1 is e1, so the sum and
// the result are the same bits.
double gain_of_rows(double row1_entropy, const int* left, const int* right, int t_max, int n,
                    double subset_entropy) {
    double sum = row1_entropy;
    sum += compute_total_entropy(left, 1, t_max);
    sum += compute_total_entropy(right, 1, t_max);
    return information_gain(subset_entropy, sum, n);
}

double information_gain_with_row1(double row1_entropy, int n, PathContext* ctx) {
    return gain_of_rows(row1_entropy, ctx->branch_target_counts[2], ctx->branch_target_counts[3],
                        max_att_val[target_att], n, ctx->subset_entropy);
}

// The gain scan of a long sorted range split among threads. The counts at
// the start of every chunk come from one pass of integer moves; each chunk
// then replays its own moves and stores the gain of every cut (minus
// infinity where the value does not increase), and the choice of the best
// cut is made afterwards in position order with the same rule as the plain
// scan. Every gain is the same function of the same counts, so the result
// is the same bits.
constexpr int PARALLEL_SCAN_MIN = 1 << 16;

struct GainScan {
    int att;
    int start;      // first cut position
    int end;        // last cut position
    int chunk;      // positions per part
    int t_max;
    int n;
    double row1_entropy;
    double subset_entropy;
    int** snapshots;  // per part: left row then right row, t_max + 1 each
    double* gains;    // per position start..end
};

void move_target(int* left, int* right, int position) {
    const int t = value_code(cases[position][0]);
    right[t]--;
    left[t]++;
}

void scan_gains_part(void* argument, int part) {
    const GainScan& g = *static_cast<const GainScan*>(argument);
    const int from = g.start + part * g.chunk;
    const int to = std::min(g.end, from + g.chunk - 1);
    int* left = g.snapshots[part];
    int* right = left + g.t_max + 1;
    for (int i = from; i <= to; i++) {
        move_target(left, right, i);
        g.gains[i - g.start] =
            bits_to_float(cases[i + 1][g.att]) > bits_to_float(cases[i][g.att])
                ? gain_of_rows(g.row1_entropy, left, right, g.t_max, g.n, g.subset_entropy)
                : -HUGE_VAL;
    }
}

struct BestCut {
    double gain;        // -NO_GAIN when no cut beat it
    int cut;            // -1: none
    double split_info;  // of the best cut
};

// The best cut of the discrete-target scan over cut positions start..end of
// the sorted known range k..last (N/A cases at first..k - 1), split into
// chunks among `parts` threads; rows 2 and 3 of branch_target_counts hold
// the counts before the move of case `start`, row 1 the N/A counts. Leaves
// what the plain scan leaves: branch_totals 2 and 3 of the last cut scored,
// and rows 1..3 of the best cut in best_branch_target_counts.
BestCut scan_cuts_in_parallel(int att, int first, int k, int start, int end, int last, double row1_entropy,
                              int parts, PathContext* ctx) {
    const int t_max = max_att_val[target_att];
    const int n = last - first + 1;
    int** rows = ctx->branch_target_counts;
    const int length = end - start + 1;
    const int chunk = (length + parts - 1) / parts;
    const int used = (length + chunk - 1) / chunk;
    const std::size_t row_ints = static_cast<std::size_t>(t_max) + 1;
    const std::uint64_t block_ints = static_cast<std::uint64_t>(used) * 2 * row_ints;
    ScratchArray<int*> snapshots(static_cast<std::uint64_t>(used));
    ScratchArray<int> block(block_ints);
    ScratchArray<double> gains(static_cast<std::uint64_t>(length));
    for (int p = 0; p < used; p++) {
        int* snapshot = block.get() + static_cast<std::size_t>(p) * 2 * row_ints;
        snapshots[p] = snapshot;
        std::memcpy(snapshot, rows[2], sizeof(int) * row_ints);
        std::memcpy(snapshot + row_ints, rows[3], sizeof(int) * row_ints);
        const int to = std::min(end, start + (p + 1) * chunk - 1);
        for (int i = start + p * chunk; i <= to; i++) move_target(rows[2], rows[3], i);
    }
    GainScan scan{att, start, end, chunk, t_max, n, row1_entropy, ctx->subset_entropy,
                  snapshots.get(), gains.get()};
    // The parts replay the snapshots; a copy of the chunk starts rebuilds
    // the counts at the chosen cut.
    ScratchArray<int> starts(block_ints);
    std::memcpy(starts.get(), block.get(), sizeof(int) * static_cast<std::size_t>(block_ints));
    run_parts(used, scan_gains_part, &scan);
    BestCut best{-NO_GAIN, -1, 0};
    int last_cut = -1;
    for (int i = start; i <= end; i++) {
        const double g = gains[static_cast<std::size_t>(i - start)];
        if (g == -HUGE_VAL) continue;
        last_cut = i;
        if (g > best.gain + NO_GAIN) {
            best.gain = g;
            best.cut = i;
        }
    }
    if (last_cut >= 0) {
        ctx->branch_totals[2] = last_cut - k + 1;
        ctx->branch_totals[3] = last - last_cut;
    }
    if (best.cut >= 0) {
        const int part = (best.cut - start) / chunk;
        int* left = ctx->best_branch_target_counts[2];
        int* right = ctx->best_branch_target_counts[3];
        const int* snapshot = starts.get() + static_cast<std::size_t>(part) * 2 * row_ints;
        std::memcpy(left + 1, snapshot + 1, sizeof(int) * static_cast<std::size_t>(t_max));
        std::memcpy(right + 1, snapshot + row_ints + 1, sizeof(int) * static_cast<std::size_t>(t_max));
        for (int i = start + part * chunk; i <= best.cut; i++) move_target(left, right, i);
        std::memcpy(ctx->best_branch_target_counts[1] + 1, rows[1] + 1, sizeof(int) * static_cast<std::size_t>(t_max));
        const int totals[4] = {0, k - first, best.cut - k + 1, last - best.cut};
        best.split_info = compute_total_entropy(totals, 1, 3) / n;
    }
    return best;
}

}  // namespace

float round_threshold(float lo, float hi) {
    if (lo <= 0 && 0 < hi) return 0;
    const float upper = hi - static_cast<float>(0.005 * (hi - lo));
    const float mid = (lo + hi) * 0.5f;
    for (const float p : POWERS_OF_TEN) {
        const float quotient = mid / p;
        const float r = static_cast<float>(std::floor(static_cast<double>(quotient) + 0.5) * p);
        if (lo <= r && r < upper) return r;
        if (std::fabs(std::fmod(static_cast<double>(lo), static_cast<double>(p))) < 1e-6 &&
            std::fabs(std::fmod(static_cast<double>(hi), static_cast<double>(p))) < 1e-6)
            break;
    }
    return lo;
}

void evaluate_threshold_split_continuous_target(int att, int first, int last, PathContext* ctx) {
    const double mf = min_subset_continuous * ctx->sampling_fraction;
    if (2 * mf > last - first + 1) return;
    for (int b = 1; b <= 3; b++) {
        ctx->branch_size[b] = 0;
        ctx->branch_sum[b] = ctx->branch_sumsq[b] = 0;
    }
    int k = first;
    for (int i = first; i <= last; i++) {
        const double w = working_value(cases[i]);
        if (cases[i][att] == NA_VALUE_BITS) {
            add_to_branch(ctx, 1, w);
            std::swap(cases[k], cases[i]);
            k++;
        } else {
            add_to_branch(ctx, 3, w);
        }
    }
    sort_cases_by_attribute(k, last, att);
    double best = -NO_GAIN;
    int cut = -1;
    const double bound = last - mf;
    const double left_minimum = k - 1 + mf;
    for (int i = k; i <= bound; i++) {
        const double w = working_value(cases[i]);
        remove_from_branch(ctx, 3, w);
        add_to_branch(ctx, 2, w);
        if (attribute_value(i + 1, att) > attribute_value(i, att) && i >= left_minimum) {
            const double v = compute_sd_reduction(ctx);
            if (v > best + NO_GAIN) {
                best = v;
                cut = i;
            }
        }
    }
    if (best > NO_GAIN) {
        ctx->gain[att] = best;
        ctx->threshold[att] = round_threshold(attribute_value(cut, att), attribute_value(cut + 1, att));
        if (ctx->sampling_fraction >= 1) test_cut_branches(att, first, k, cut, last, nullptr, ctx);
    }
}

void evaluate_threshold_split_discrete_target(int att, int first, int last, PathContext* ctx) {
    const int t_max = max_att_val[target_att];
    int** rows = ctx->branch_target_counts;
    for (int r = 0; r <= 3; r++) std::memset(rows[r] + 1, 0, sizeof(int) * static_cast<std::size_t>(t_max));
    for (int r = 0; r <= 3; r++) ctx->branch_totals[r] = 0;
    int k = first;
    for (int i = first; i <= last; i++) {
        const int t = value_code(cases[i][0]);
        if (cases[i][att] == NA_VALUE_BITS) {
            rows[1][t]++;
            std::swap(cases[k], cases[i]);
            k++;
        } else {
            rows[3][t]++;
        }
    }
    const double mf = min_subset_discrete * ctx->sampling_fraction;
    if (2 * mf > last - k + 1) return;
    const int n = last - first + 1;
    ctx->branch_totals[1] = k - first;
    sort_cases_by_attribute(k, last, att);
    const int preload_last = static_cast<int>(std::floor(k - 2 + mf));
    for (int i = k; i <= preload_last; i++) {
        const int t = value_code(cases[i][0]);
        rows[3][t]--;
        rows[2][t]++;
    }
    double best = -NO_GAIN;
    double best_split_info = 0;
    int cut = -1;
    const double bound = last - mf;
    const double row1_entropy = compute_total_entropy(rows[1], 1, t_max);
    const int start = static_cast<int>(k - 1 + mf);
    const int scan_end = bound >= start ? static_cast<int>(std::floor(bound)) : start - 1;
    const int parts = parallel_parts();
    if (parts > 1 && scan_end - start + 1 >= PARALLEL_SCAN_MIN) {
        const BestCut found = scan_cuts_in_parallel(att, first, k, start, scan_end, last, row1_entropy, parts, ctx);
        best = found.gain;
        cut = found.cut;
        best_split_info = found.split_info;
    } else {
        for (int i = start; i <= bound; i++) {
            const int t = value_code(cases[i][0]);
            rows[3][t]--;
            rows[2][t]++;
            if (attribute_value(i + 1, att) > attribute_value(i, att)) {
                ctx->branch_totals[2] = i - k + 1;
                ctx->branch_totals[3] = last - i;
                const double g = information_gain_with_row1(row1_entropy, n, ctx);
                if (g > best + NO_GAIN) {
                    best = g;
                    cut = i;
                    best_split_info = compute_total_entropy(ctx->branch_totals, 1, 3) / n;
                    for (int r = 1; r <= 3; r++)
                        std::memcpy(ctx->best_branch_target_counts[r] + 1, rows[r] + 1,
                                    sizeof(int) * static_cast<std::size_t>(t_max));
                }
            }
        }
    }
    if (best > NO_GAIN) {
        ctx->gain[att] = best;
        ctx->split_info[att] = best_split_info;
        ctx->threshold[att] = round_threshold(attribute_value(cut, att), attribute_value(cut + 1, att));
        if (ctx->sampling_fraction >= 1)
            test_cut_branches(att, first, k, cut, last, ctx->best_branch_target_counts, ctx);
    }
}
