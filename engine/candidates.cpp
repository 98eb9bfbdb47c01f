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
#include <cstdlib>
#include <utility>

#include "engine/engine.h"

namespace {

// Candidate filter at a node of the given depth.
bool is_candidate(int a, int depth, const PathContext* ctx) {
    if (a == target_att || (special_status[a] & SSTAT_IGNORED)) return false;
    return depth < max_conditions || ctx->att_uses[a] > 0;
}

void evaluate_continuous_on_sample(int start, int last, int depth, bool second, PathContext* ctx) {
    const double kept_entropy = ctx->subset_entropy;
    const double kept_sd = ctx->subset_sd;
    shuffle_cases(start, last, sample_size);
    const int end = start + sample_size - 1;
    if (target_is_continuous()) {
        const WorkingSums sums = sum_working_values(start, end);
        ctx->subset_sd = compute_standard_deviation(sample_size, sums.sum, sums.sumsq);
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

// The tables of a node. Every candidate's table is sized by its own value
// count V and the target's T, never by max_discr_val; all of them lie in
// one zeroed block (node_tables), each piece starting on 8 bytes and each
// candidate's table on a cache line of its own, so that the threads of a
// split tabulation, which write different candidates, share no line:
//
//   target       pieces of a candidate                       ints or doubles
//   continuous   code_cases, code_target_sum, _sumsq         3 (V + 1)
//   discrete     code_cases, rows and their cells            (V + 1) (T + 2) and V + 1 pointers
//                or code_cases, row_start, the listed cells  V + 1 + V + 2 + 2 n
//
// Dense rows are taken when they are no larger than the list, whose n
// entries bound the cells of a node of n cases that are not zero.
std::uint64_t piece(std::uint64_t bytes) { return (bytes + 7) & ~static_cast<std::uint64_t>(7); }

constexpr std::uint64_t CACHE_LINE = 64;
std::uint64_t whole_lines(std::uint64_t bytes) { return (bytes + CACHE_LINE - 1) & ~(CACHE_LINE - 1); }

bool dense_rows(int v_max, int t_max, int n) {
    const std::uint64_t cells = (static_cast<std::uint64_t>(v_max) + 1) * (static_cast<std::uint64_t>(t_max) + 1);
    return cells <= 2 * static_cast<std::uint64_t>(n) + static_cast<std::uint64_t>(v_max) + 2;
}

std::uint64_t table_bytes(int v_max, int t_max, int n, bool continuous_target) {
    const std::uint64_t codes = static_cast<std::uint64_t>(v_max) + 1;
    const std::uint64_t counts = piece(codes * sizeof(int));
    if (continuous_target) return whole_lines(counts + 2 * piece(codes * sizeof(double)));
    if (dense_rows(v_max, t_max, n))
        return whole_lines(counts + piece(codes * sizeof(int*)) +
                           piece(codes * (static_cast<std::uint64_t>(t_max) + 1) * sizeof(int)));
    return whole_lines(counts + piece((codes + 1) * sizeof(int)) + 2 * piece(static_cast<std::uint64_t>(n) * sizeof(int)));
}

// Hands out the pieces of the block in order.
struct BlockCursor {
    std::uint8_t* next;
    template <class T> T* take(std::uint64_t count) {
        T* p = reinterpret_cast<T*>(next);
        next += piece(count * sizeof(T));
        return p;
    }
    void next_line() {
        const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(next);
        next += whole_lines(at) - at;
    }
};

void lay_out_table(JointCounts* table, int att, int t_max, int n, bool continuous_target, BlockCursor* block) {
    const int v_max = max_att_val[att];
    const std::uint64_t codes = static_cast<std::uint64_t>(v_max) + 1;
    *table = JointCounts{};
    table->code_cases = block->take<int>(codes);
    if (continuous_target) {
        table->code_target_sum = block->take<double>(codes);
        table->code_target_sumsq = block->take<double>(codes);
    } else if (dense_rows(v_max, t_max, n)) {
        table->rows = block->take<int*>(codes);
        int* cells = block->take<int>(codes * (static_cast<std::uint64_t>(t_max) + 1));
        for (int v = 0; v <= v_max; v++)
            table->rows[v] = cells + static_cast<std::size_t>(v) * (static_cast<std::size_t>(t_max) + 1);
    } else {
        table->row_start = block->take<int>(codes + 1);
        table->cell_target = block->take<int>(static_cast<std::uint64_t>(n));
        table->cell_cases = block->take<int>(static_cast<std::uint64_t>(n));
    }
}

// The listed cells of one candidate, from the node's cases with a target
// code of 1..T in increasing target code: a count per code gives each
// code's entries, the cases are placed in them in that order (so each
// code's target codes come out increasing), and a run of one target code
// becomes one entry.
void tabulate_listed(JointCounts* table, int att, const CaseRecord* by_target, int count) {
    const int v_max = max_att_val[att];
    int* start = table->row_start;
    int* target = table->cell_target;
    for (int i = 0; i < count; i++) start[value_code(by_target[i][att]) + 1] += 1;
    for (int v = 0; v <= v_max; v++) table->code_cases[v] = start[v + 1];
    for (int v = 1; v <= v_max + 1; v++) start[v] += start[v - 1];
    for (int i = 0; i < count; i++) target[start[value_code(by_target[i][att])]++] = value_code(by_target[i][0]);
    // Each start[v] has moved on to where code v + 1 begins: move them back.
    for (int v = v_max; v >= 1; v--) start[v] = start[v - 1];
    start[0] = 0;
    int w = 0;
    for (int v = 0; v <= v_max; v++) {
        int r = start[v];
        const int end = start[v + 1];
        start[v] = w;
        while (r < end) {
            const int t = target[r];
            int run = 0;
            for (; r < end && target[r] == t; r++) run++;
            target[w] = t;
            table->cell_cases[w] = run;
            w++;
        }
    }
    start[v_max + 1] = w;
}

// Cells visited (cases x candidates) from which a node's tabulation is
// split among threads.
constexpr std::int64_t PARALLEL_TABULATION_MIN = 1 << 19;

struct TabulationWork {
    int first;
    int last;
    int count;  // candidates
    int parts;
    const CaseRecord* by_target;  // listed tables: the node's cases with a target code 1..T, by code
    int by_target_count;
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
                JointCounts& table = ctx->joint_counts[a];
                table.code_cases[v] += 1;
                table.code_target_sum[v] += x;
                table.code_target_sumsq[v] += x * x;
            }
        }
        return;
    }
    const int t_max = max_att_val[target_att];
    ScratchArray<int> dense(static_cast<std::uint64_t>(w.count));
    int dense_count = 0;
    for (int c = part; c < w.count; c += w.parts) {
        if (ctx->joint_counts[list[c]].rows) dense[dense_count++] = list[c];
        else tabulate_listed(&ctx->joint_counts[list[c]], list[c], w.by_target, w.by_target_count);
    }
    if (dense_count == 0) return;
    for (int i = w.first; i <= w.last; i++) {
        const AttValue* record = cases[i];
        const int t = value_code(record[0]);
        for (int c = 0; c < dense_count; c++) {
            const int a = dense[c];
            ctx->joint_counts[a].rows[value_code(record[a])][t] += 1;
        }
    }
    for (int c = 0; c < dense_count; c++) {
        const JointCounts& table = ctx->joint_counts[dense[c]];
        for (int v = 0; v <= max_att_val[dense[c]]; v++) {
            int sum = 0;
            for (int t = 1; t <= t_max; t++) sum += table.rows[v][t];
            table.code_cases[v] = sum;
        }
    }
}

}  // namespace

void tabulate_discrete_attributes(int first, int last, int depth, PathContext* ctx) {
    release_node_tables(ctx);
    const bool continuous = target_is_continuous();
    const int t_max = max_att_val[target_att];
    const int n = last - first + 1;
    int k_count = 0;
    std::uint64_t bytes = 0;
    bool listed = false;
    for (int a = 1; a <= max_att; a++) {
        if (!is_discrete_att(a) || !is_candidate(a, depth, ctx)) continue;
        ctx->candidates[k_count++] = a;
        bytes += table_bytes(max_att_val[a], t_max, n, continuous);
        listed = listed || (!continuous && !dense_rows(max_att_val[a], t_max, n));
    }
    if (k_count == 0) return;
    ctx->node_tables = calloc_array<std::uint8_t>(bytes + CACHE_LINE);
    BlockCursor block{ctx->node_tables};
    for (int c = 0; c < k_count; c++) {
        block.next_line();
        lay_out_table(&ctx->joint_counts[ctx->candidates[c]], ctx->candidates[c], t_max, n, continuous, &block);
    }

    // For the listed tables, the node's cases by target code (codes 1..T).
    ScratchArray<CaseRecord> by_target(listed ? static_cast<std::uint64_t>(n) : 0);
    int by_target_count = 0;
    if (listed) {
        ScratchArray<int> start(static_cast<std::uint64_t>(t_max) + 2);
        for (int i = first; i <= last; i++) {
            const int t = value_code(cases[i][0]);
            if (t >= 1) start[t + 1] += 1;
        }
        for (int t = 1; t <= t_max + 1; t++) start[t] += start[t - 1];
        for (int i = first; i <= last; i++) {
            const int t = value_code(cases[i][0]);
            if (t >= 1) by_target[start[t]++] = cases[i];
        }
        by_target_count = start[t_max];
    }

    TabulationWork work{first, last, k_count, 1, by_target.get(), by_target_count, ctx};
    const int parts = parallel_parts();
    // Each candidate's table is summed in case order whichever thread does
    // it, so splitting the candidates among threads changes no bit.
    if (parts > 1 && k_count > 1 && static_cast<std::int64_t>(n) * k_count >= PARALLEL_TABULATION_MIN) {
        work.parts = std::min(parts, k_count);
        run_parts(work.parts, tabulate_part, &work);
    } else {
        tabulate_part(&work, 0);
    }
}

void release_node_tables(PathContext* ctx) {
    std::free(ctx->node_tables);
    ctx->node_tables = nullptr;
}

void evaluate_splits_full(int first, int last, int depth, PathContext* ctx) {
    ctx->sampling_fraction = 1;
    for (int a = 1; a <= max_att; a++) {
        ctx->gain[a] = -1;
        if (is_candidate(a, depth, ctx)) evaluate_split_attribute(a, first, last, ctx);
    }
    release_node_tables(ctx);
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
    release_node_tables(ctx);

    double best_score = NO_GAIN;
    bool found = false;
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
        const double g = split_score(ctx->gain[a], ctx->split_info[a]);
        ctx->gain[a] = -1;
        if (g > 0.7 * best_score || ctx->att_uses[a] > 0) evaluate_split_attribute(a, first, last, ctx);
    }
}

void evaluate_split_attribute(int att, int first, int last, PathContext* ctx) {
    ctx->att_uses[att] += 1;
    const int k = has_missing[att] ? move_missing_to_front(att, first, last) : first;
    const bool first_use = ctx->att_uses[att] <= 1;
    const bool continuous_target = target_is_continuous();
    // A single-value condition is taken once on a path; the other kinds
    // may cut an attribute again below (an ordered one of two values only
    // under a discrete target).
    switch (condition_kind(att, target_att)) {
    case ConditionKind::continuous:
        if (continuous_target) evaluate_threshold_split_continuous_target(att, k, last, ctx);
        else evaluate_threshold_split_discrete_target(att, k, last, ctx);
        break;
    case ConditionKind::ordered:
        if (!continuous_target) evaluate_ordered_split_discrete_target(att, k, last, ctx);
        else if (max_att_val[att] > 3 || first_use) evaluate_discrete_split_continuous_target(att, k, last, ctx);
        break;
    case ConditionKind::subset:
        evaluate_discrete_split_continuous_target(att, k, last, ctx);
        break;
    case ConditionKind::single:
        if (!first_use) break;
        if (continuous_target) evaluate_discrete_split_continuous_target(att, k, last, ctx);
        else evaluate_value_split_discrete_target(att, k, last, ctx);
        break;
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
