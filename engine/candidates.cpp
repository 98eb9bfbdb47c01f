// Candidate splits of a node: which attributes are candidates, the per-node
// tables of the discrete ones, full and sampled evaluation, and the
// known-share scaling that puts every candidate on one scale.
//
// A node of more than 5 x sample_size cases scores its continuous
// candidates on two disjoint random samples; only those that score above
// 0.7 of the best sampled score, or are already on the path, are scored
// again on the whole node. Branch tests (and their analysis records) run
// only when the whole node is scored.
#include <algorithm>
#include <utility>

#include "engine/engine.h"

namespace {

constexpr double NO_GAIN = 1e-6;

// Candidate filter at a node of the given depth.
bool is_candidate(int a, int depth, const PathContext* ctx) {
    if (a == target_att || (special_status[a] & SSTAT_IGNORED)) return false;
    return depth < max_conditions || ctx->att_uses[a] > 0;
}

double split_score(double gain, double split_info) {
    return target_is_continuous() ? gain : gain / (split_info + 1e-6);
}

void evaluate_continuous_on_sample(int start, int last, int depth, bool second, PathContext* ctx) {
    const double kept_entropy = ctx->subset_entropy;
    const double kept_sd = ctx->subset_sd;
    shuffle_cases(start, last, sample_size);
    const int end = start + sample_size - 1;
    if (target_is_continuous()) {
        double s = 0;
        double ss = 0;
        for (int i = start; i <= end; i++) {
            const double w = working_value(cases[i]);
            s += w;
            ss += w * w;
        }
        ctx->subset_sd = compute_standard_deviation(sample_size, s, ss);
    } else {
        count_target_values(start, end, ctx);
        ctx->subset_entropy = compute_total_entropy(ctx->target_counts, 1, max_att_val[target_att]) / sample_size;
    }
    for (int a = 1; a <= max_att; a++) {
        if (!is_continuous_att(a) || !is_candidate(a, depth, ctx)) continue;
        const double kept_gain = ctx->gain[a];
        const double kept_info = ctx->split_info[a];
        const float kept_threshold = ctx->threshold[a];
        ctx->gain[a] = -1;
        evaluate_split_attribute(a, start, end, ctx);
        if (second && split_score(kept_gain, kept_info) > split_score(ctx->gain[a], ctx->split_info[a])) {
            ctx->gain[a] = kept_gain;
            ctx->split_info[a] = kept_info;
            ctx->threshold[a] = kept_threshold;
        }
    }
    ctx->subset_entropy = kept_entropy;
    ctx->subset_sd = kept_sd;
}

// Cells visited (cases x candidates) from which a node's tabulation is
// split among threads.
constexpr std::int64_t PARALLEL_TABULATION_MIN = 1 << 19;

struct TabulationWork {
    int first;
    int last;
    int count;  // candidates
    int parts;
    PathContext* ctx;
};

// Tabulates the candidates part, part + parts, ... of the context's list.
void tabulate_part(void* argument, int part) {
    const TabulationWork& w = *static_cast<const TabulationWork*>(argument);
    PathContext* ctx = w.ctx;
    const int* list = ctx->candidates;
    if (target_is_continuous()) {
        for (int i = w.first; i <= w.last; i++) {
            const AttValue* record = cases[i];
            const double x = working_value(record);
            for (int c = part; c < w.count; c += w.parts) {
                const int a = list[c];
                const int v = value_code(record[a]);
                ctx->joint_counts[a][v][0] += 1;
                ctx->code_target_sum[a][v] += x;
                ctx->code_target_sumsq[a][v] += x * x;
            }
        }
    } else {
        for (int i = w.first; i <= w.last; i++) {
            const AttValue* record = cases[i];
            const int t = value_code(record[0]);
            for (int c = part; c < w.count; c += w.parts) {
                const int a = list[c];
                ctx->joint_counts[a][value_code(record[a])][t] += 1;
            }
        }
    }
}

}  // namespace

void tabulate_discrete_attributes(int first, int last, int depth, PathContext* ctx) {
    const bool continuous = target_is_continuous();
    const int t_max = max_att_val[target_att];
    int k_count = 0;
    for (int a = 1; a <= max_att; a++) {
        if (!is_discrete_att(a) || !is_candidate(a, depth, ctx)) continue;
        ctx->candidates[k_count++] = a;
        int** joint = ctx->joint_counts[a];
        for (int v = 0; v <= max_att_val[a]; v++) {
            if (continuous) {
                ctx->code_target_sumsq[a][v] = 0;
                ctx->code_target_sum[a][v] = 0;
                joint[v][0] = 0;
            } else {
                std::fill(joint[v] + 1, joint[v] + 1 + t_max, 0);
            }
        }
    }
    if (k_count == 0) return;
    TabulationWork work{first, last, k_count, 1, ctx};
    const int parts = parallel_parts();
    // Each candidate's table is summed in case order whichever thread does
    // it, so splitting the candidates among threads changes no bit.
    if (parts > 1 && k_count > 1 && static_cast<std::int64_t>(last - first + 1) * k_count >= PARALLEL_TABULATION_MIN) {
        work.parts = std::min(parts, k_count);
        run_parts(work.parts, tabulate_part, &work);
    } else {
        tabulate_part(&work, 0);
    }
}

void evaluate_splits_full(int first, int last, int depth, PathContext* ctx) {
    ctx->sampling_fraction = 1;
    for (int a = 1; a <= max_att; a++) {
        ctx->gain[a] = -1;
        if (is_candidate(a, depth, ctx)) evaluate_split_attribute(a, first, last, ctx);
    }
}

void evaluate_splits_sampled(int first, int last, int depth, PathContext* ctx) {
    const int n = last - first + 1;
    for (int a = 1; a <= max_att; a++) {
        ctx->gain[a] = -1;
        if (is_discrete_att(a) && is_candidate(a, depth, ctx)) evaluate_split_attribute(a, first, last, ctx);
    }
    ctx->sampling_fraction = static_cast<double>(sample_size) / n;
    evaluate_continuous_on_sample(first, last, depth, false, ctx);
    evaluate_continuous_on_sample(first + sample_size, last, depth, true, ctx);
    ctx->sampling_fraction = 1;

    double best_score = NO_GAIN;
    bool found = false;
    const bool continuous_target = target_is_continuous();
    for (int a = 1; a <= max_att; a++) {
        const double score = split_score(ctx->gain[a], ctx->split_info[a]);
        if (score > best_score) {
            best_score = score;
            found = true;
        }
    }
    if (!found) return;
    for (int a = 1; a <= max_att; a++) {
        if (!is_continuous_att(a) || ctx->gain[a] <= NO_GAIN) continue;
        const double g = continuous_target ? ctx->gain[a] : ctx->gain[a] / (ctx->split_info[a] + 1e-6);
        ctx->gain[a] = -1;
        if (g > 0.7 * best_score || ctx->att_uses[a] > 0) evaluate_split_attribute(a, first, last, ctx);
    }
}

void evaluate_split_attribute(int att, int first, int last, PathContext* ctx) {
    ctx->att_uses[att] += 1;
    const int k = has_missing[att] ? move_missing_to_front(att, first, last) : first;
    const bool first_use = ctx->att_uses[att] <= 1;
    const bool continuous_target = target_is_continuous();
    if (is_continuous_att(att)) {
        if (continuous_target) evaluate_threshold_split_continuous_target(att, k, last, ctx);
        else evaluate_threshold_split_discrete_target(att, k, last, ctx);
    } else if (continuous_target) {
        if (max_att_val[att] > 3 || first_use) evaluate_discrete_split_continuous_target(att, k, last, ctx);
    } else if (is_ordered_att(att)) {
        evaluate_ordered_split_discrete_target(att, k, last, ctx);
    } else if (first_use) {
        evaluate_value_split_discrete_target(att, k, last, ctx);
    }
    if (ctx->gain[att] > NO_GAIN) {
        const double known_share = static_cast<double>(last - k + 1) / (last - first + 1);
        ctx->gain[att] *= known_share;
        ctx->split_info[att] = std::max(ctx->split_info[att], 0.5);
    }
    ctx->att_uses[att] -= 1;
}

void shuffle_cases(int base, int last, int count) {
    const int n = last - base + 1;
    for (int i = 0; i < count; i++) {
        int j = i + static_cast<int>((n - i) * random_table[i]);
        // A product that rounds up to n - i would pick a position past the range.
        if (j > n - 1) j = n - 1;
        std::swap(cases[base + i], cases[base + j]);
    }
}
