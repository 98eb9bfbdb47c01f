// The subset tree of one target attribute.
//
// The root holds every case that takes part in the target's check; a node
// is split by a condition on another attribute into branches, and each
// non-empty branch becomes a child task of the pool. A node covers the
// positions first..last of `cases`; expanding, evaluating and partitioning
// reorder only that range, and a child's range lies inside its parent's, so
// concurrent tasks never share a position.
//
// Which cases meet a condition follows the kind of its attribute: the
// table beside ConditionKind (data/data.h). The target itself is always
// read by the single-value rule.
//
// Depth: the number of distinct attributes among the split attributes of a
// task's path, plus the pass number. While depth >= max_conditions only
// attributes already on the path are candidates; where a node chose a new
// attribute, the best split on one already on the path is kept as its
// alternative, and later passes (deepen_subset_tree) put alternatives in
// place one level of the budget further up.
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/engine.h"

namespace {

ConditionKind kind_of(int att) { return condition_kind(att, target_att); }

// Moves the cases of first..last that satisfy `meets` to the front, in
// position order, keeping their relative order; returns the position after.
template <class Meets> int move_to_front(int first, int last, Meets meets) {
    int j = first;
    for (int i = first; i <= last; i++) {
        if (meets(cases[i])) {
            std::swap(cases[i], cases[j]);
            j++;
        }
    }
    return j;
}

// From this many cases a split by value of more than 3 branches partitions
// a compact copy of (cell, case) pairs instead of the case records.
constexpr int CACHED_PARTITION_MIN = 4096;

struct CellCase {
    AttValue cell;
    CaseRecord record;
};

// The branches 1..branch_count of a split by value of first..last, made by
// exactly the swaps of partition_by_condition, branch after branch, but on
// pairs that hold the attribute's cell, so each scan reads one array. After
// each branch its cases are written back to `cases` and visit(k, e - 1) is
// called for a non-empty one; the cases that meet no branch are written
// back at the end.
template <class Visit> void partition_by_values(int att, int branch_count, int first, int last, Visit visit) {
    const int n = last - first + 1;
    ScratchArray<CellCase> pairs(static_cast<std::uint64_t>(n));
    CellCase* e = pairs.get() - first;
    for (int i = first; i <= last; i++) e[i] = CellCase{cases[i][att], cases[i]};
    int k = first;
    for (int b = 1; b <= branch_count; b++) {
        int j = k;
        if (b != BRANCH_NA || has_na[att]) {
            for (int i = k; i <= last; i++) {
                const AttValue cell = e[i].cell;
                const bool meets = b == BRANCH_NA ? cell == NA_VALUE_BITS
                                                  : cell != MISSING_VALUE_BITS && value_code(cell) == b;
                if (meets) {
                    std::swap(e[i], e[j]);
                    j++;
                }
            }
        }
        for (int i = k; i < j; i++) cases[i] = e[i].record;
        if (j > k) visit(k, j - 1);
        k = j;
    }
    for (int i = k; i <= last; i++) cases[i] = e[i].record;
}

bool use_cached_partition(int att, int branch_count, int first, int last) {
    return branch_count > 3 && last - first + 1 >= CACHED_PARTITION_MIN &&
           kind_of(att) == ConditionKind::single;
}

SubsetNode* new_subset_node(SubsetNode* parent, int branch) {
    SubsetNode* node = calloc_array<SubsetNode>(1);
    node->split_type = SPLIT_LEAF;
    node->parent = parent;
    node->branch_in_parent = branch;
    return node;
}

std::uint8_t* copy_bits(const std::uint8_t* bits, int att) {
    const int n = value_bits_bytes(att);
    std::uint8_t* copy = calloc_array<std::uint8_t>(static_cast<std::uint64_t>(n));
    std::memcpy(copy, bits, static_cast<std::size_t>(n));
    return copy;
}

void set_node_split(SubsetNode* node, int att, float threshold, const std::uint8_t* bits) {
    node->split_att = att;
    switch (kind_of(att)) {
    case ConditionKind::continuous:
    case ConditionKind::ordered:
        node->split_type = SPLIT_THRESHOLD;
        node->branch_count = 3;
        node->threshold = threshold;
        break;
    case ConditionKind::subset:
        node->split_type = SPLIT_SUBSET;
        node->branch_count = 3;
        node->subset_bits = copy_bits(bits, att);
        break;
    case ConditionKind::single:
        node->split_type = SPLIT_BY_VALUE;
        node->branch_count = max_att_val[att];
        break;
    }
    node->branches = calloc_array<SubsetNode*>(static_cast<std::uint64_t>(node->branch_count) + 1);
}

struct Choice {
    int att;  // -1: none
    double score;
};

// The attribute with the best score above 1e-6; ties go to the lower number.
Choice choose_best_split_attribute(bool only_used, const PathContext* ctx) {
    Choice best{-1, NO_GAIN};
    for (int a = 1; a <= max_att; a++) {
        if (only_used && ctx->att_uses[a] == 0) continue;
        const double score = split_score(ctx->gain[a], ctx->split_info[a]);
        if (score > best.score) best = Choice{a, score};
    }
    return best;
}

void split_node_into_branches(SubsetNode* node, int first, int last, int depth) {
    const int a = node->split_att;
    int k = has_missing[a] ? move_missing_to_front(a, first, last) : first;
    report_progress(k - first);
    if (use_cached_partition(a, node->branch_count, k, last)) {
        partition_by_values(a, node->branch_count, k, last, [&](int from, int to) {
            push_subset_task(from, to, depth, &node->branches[value_code(cases[from][a])], node,
                             value_code(cases[from][a]));
        });
        return;
    }
    for (int b = 1; b <= node->branch_count; b++) {
        const int e = partition_by_condition(a, b, k, last, node->threshold, node->subset_bits);
        if (e > k) push_subset_task(k, e - 1, depth, &node->branches[b], node, b);
        k = e;
    }
}

void free_node_children(SubsetNode* node) {
    if (node->split_type == SPLIT_LEAF) return;
    for (int b = 1; b <= node->branch_count; b++) free_subset_tree(node->branches[b]);
    std::free(node->subset_bits);
    std::free(node->branches);
    node->subset_bits = nullptr;
    node->branches = nullptr;
}

// Three-way quicksort of sort_buffer[lo..hi] by key. Each step partitions
// the range into keys below, equal to and above the pivot; the two outer
// parts are then sorted independently, so the result does not depend on
// the order in which they are sorted nor on the thread that sorts them.
// A part of at least PARALLEL_SORT_MIN entries becomes a job that an idle
// worker may take; otherwise the smaller part is sorted by recursion and
// the larger by the loop, which bounds the depth by log2 of the range.
constexpr int PARALLEL_SORT_MIN = 1 << 13;

struct SortJob {
    int lo;
    int hi;
    JobGroup* group;
};

void quicksort_by_key(int lo, int hi, JobGroup* group);

void run_sort_job(void* argument) {
    const SortJob job = *static_cast<SortJob*>(argument);
    std::free(argument);
    quicksort_by_key(job.lo, job.hi, job.group);
}

void quicksort_by_key(int lo, int hi, JobGroup* group) {
    SortEntry* e = sort_buffer;
    while (lo < hi) {
        const float pivot = e[lo + (hi - lo) / 2].key;
        int i = lo;
        while (e[i].key < pivot) i++;
        int j = hi;
        while (e[j].key > pivot) j--;
        int k = i;
        while (k <= j) {
            if (e[k].key < pivot) {
                std::swap(e[i], e[k]);
                i++;
                k++;
            } else if (e[k].key > pivot) {
                std::swap(e[j], e[k]);
                j--;
            } else {
                k++;
            }
        }
        const bool left_smaller = i - lo < hi - j;
        const int large_lo = left_smaller ? j + 1 : lo;
        const int large_hi = left_smaller ? hi : i - 1;
        if (group && large_hi - large_lo + 1 >= PARALLEL_SORT_MIN) {
            SortJob* job = calloc_array<SortJob>(1);
            *job = SortJob{large_lo, large_hi, group};
            try {
                submit_job(group, run_sort_job, job);
            } catch (...) {
                std::free(job);  // never queued
                throw;
            }
            if (left_smaller) hi = i - 1;
            else lo = j + 1;
        } else if (left_smaller) {
            quicksort_by_key(lo, i - 1, group);
            lo = j + 1;
        } else {
            quicksort_by_key(j + 1, hi, group);
            hi = i - 1;
        }
    }
}

}  // namespace

void expand_subset_node(int first, int last, int depth, SubsetNode* parent, int branch,
                        SubsetNode** slot, PathContext* ctx) {
    *slot = nullptr;
    std::memset(ctx->att_uses + 1, 0, sizeof(int) * static_cast<std::size_t>(max_att));
    rebuild_condition_path(parent, branch, ctx);
    const int n = last - first + 1;
    ctx->sampling_fraction = 1;
    if (target_is_continuous()) {
        if (n < 2 * min_subset_continuous) {
            report_progress(n);
            return;
        }
        const WorkingSums sums = sum_working_values(first, last);
        ctx->subset_sd = compute_standard_deviation(n, sums.sum, sums.sumsq);
    } else {
        const int t_max = max_att_val[target_att];
        bool single = n < 2 * min_subset_discrete;
        if (!single) {
            count_target_values(first, last, ctx);
            for (int c = 1; c <= t_max && !single; c++) single = ctx->target_counts[c] == n;
        }
        if (single) {
            report_progress(n);
            return;
        }
        ctx->subset_entropy = compute_total_entropy(ctx->target_counts, 1, t_max) / n;
    }

    SubsetNode* node = new_subset_node(parent, branch);
    *slot = node;
    node->first_case = first;
    node->last_case = last;
    tabulate_discrete_attributes(first, last, depth, ctx);
    if (n > 5LL * sample_size) evaluate_splits_sampled(first, last, depth, ctx);
    else evaluate_splits_full(first, last, depth, ctx);
    if (save_analysis && ctx->text && ctx->text_length > 0) {
        node->analysis_text = copy_text(ctx->text);
        ctx->text_length = 0;
        ctx->text[0] = '\0';
    }

    const Choice best = choose_best_split_attribute(false, ctx);
    if (best.att < 0) {
        report_progress(n);
        return;
    }
    const int a = best.att;
    set_node_split(node, a, ctx->threshold[a], ctx->best_bits[a]);
    if (ctx->att_uses[a] == 0) {
        depth += 1;
        const Choice alt = choose_best_split_attribute(true, ctx);
        if (alt.att >= 0) {
            node->alt_att = alt.att;
            node->alt_threshold = ctx->threshold[alt.att];
            if (kind_of(alt.att) == ConditionKind::subset)
                node->alt_subset_bits = copy_bits(ctx->best_bits[alt.att], alt.att);
        }
    }
    split_node_into_branches(node, first, last, depth);
}

void rebuild_condition_path(const SubsetNode* node, int branch, PathContext* ctx) {
    if (!node) {
        ctx->count = 0;
        return;
    }
    rebuild_condition_path(node->parent, node->branch_in_parent, ctx);
    store_path_condition(node->split_att, branch, node->threshold, node->subset_bits, ctx);
    ctx->att_uses[node->split_att] += 1;
    ctx->count += 1;
}

int partition_by_condition(int att, int branch, int first, int last, float threshold,
                           const std::uint8_t* bits) {
    if (branch == BRANCH_NA) {
        if (!has_na[att]) return first;
        return move_to_front(first, last, [att](const AttValue* r) { return r[att] == NA_VALUE_BITS; });
    }
    const bool left = branch == BRANCH_LEFT;
    auto known = [](AttValue cell) { return cell != MISSING_VALUE_BITS && cell != NA_VALUE_BITS; };
    switch (kind_of(att)) {
    case ConditionKind::continuous:
        return move_to_front(first, last, [=](const AttValue* r) {
            const AttValue cell = r[att];
            return known(cell) && (bits_to_float(cell) <= threshold) == left;
        });
    case ConditionKind::ordered:
        return move_to_front(first, last, [=](const AttValue* r) {
            const AttValue cell = r[att];
            return known(cell) && ordered_code_at_or_below(value_code(cell), threshold) == left;
        });
    case ConditionKind::subset:
        return move_to_front(first, last, [=](const AttValue* r) {
            const AttValue cell = r[att];
            return known(cell) && value_bit(bits, value_code(cell)) == left;
        });
    case ConditionKind::single:
        break;
    }
    return move_to_front(first, last, [=](const AttValue* r) {
        const AttValue cell = r[att];
        return cell != MISSING_VALUE_BITS && value_code(cell) == branch;
    });
}

int move_missing_to_front(int att, int first, int last) {
    return move_to_front(first, last, [att](const AttValue* r) { return r[att] == MISSING_VALUE_BITS; });
}

void test_branches(int att, int branch_count, int first, int last, float threshold,
                   const std::uint8_t* bits, const JointCounts* counts, PathContext* ctx) {
    const bool continuous = target_is_continuous();
    auto test = [&](int from, int to, int b) {
        store_path_condition(att, b, threshold, bits, ctx);
        if (continuous) {
            test_continuous_subset(from, to, false, ctx);
        } else if (!counts) {
            test_discrete_subset(from, to, nullptr, ctx);
        } else {
            test_discrete_subset(from, to, branch_counts(counts, b, ctx), ctx);
            release_branch_counts(counts, b, ctx);
        }
    };
    if (use_cached_partition(att, branch_count, first, last)) {
        partition_by_values(att, branch_count, first, last, [&](int from, int to) {
            test(from, to, cases[from][att] == NA_VALUE_BITS ? BRANCH_NA : value_code(cases[from][att]));
        });
        return;
    }
    int k = first;
    for (int b = 1; b <= branch_count; b++) {
        const int e = partition_by_condition(att, b, k, last, threshold, bits);
        if (e > k) test(k, e - 1, b);
        k = e;
    }
}

void deepen_subset_tree(int depth, SubsetNode** slot, SubsetNode* parent, int branch, PathContext* ctx) {
    (void)parent;
    (void)branch;
    SubsetNode* node = *slot;
    if (!node || node->split_type == SPLIT_LEAF) return;
    // The ancestors' split attributes, marked in the use counts of the
    // worker's own context (the next task it expands clears them).
    int* on_path = ctx->att_uses;
    std::memset(on_path + 1, 0, sizeof(int) * static_cast<std::size_t>(max_att));
    for (const SubsetNode* up = node->parent; up; up = up->parent) on_path[up->split_att] = 1;
    if (depth >= max_conditions && node->alt_att != 0) {
        free_node_children(node);
        set_node_split(node, node->alt_att, node->alt_threshold, node->alt_subset_bits);
        std::free(node->alt_subset_bits);
        node->alt_subset_bits = nullptr;
        node->alt_att = 0;
        split_node_into_branches(node, node->first_case, node->last_case, depth);
        return;
    }
    if (!on_path[node->split_att]) depth += 1;
    for (int b = 1; b <= node->branch_count; b++) deepen_subset_tree(depth, &node->branches[b], node, b, ctx);
}

void free_subset_tree(SubsetNode* node) {
    if (!node) return;
    free_node_children(node);
    std::free(node->alt_subset_bits);
    std::free(node->analysis_text);
    std::free(node);
}

void sort_cases_by_attribute(int first, int last, int att) {
    for (int i = first; i <= last; i++) sort_buffer[i] = SortEntry{bits_to_float(cases[i][att]), cases[i]};
    if (last - first + 1 >= PARALLEL_SORT_MIN && parallel_parts() > 1) {
        // Every job of the group must have ended before the group goes,
        // also when the sort ends the run.
        JobGroup group;
        run_owner_share(&group, [&] { quicksort_by_key(first, last, &group); });
        finish_jobs(&group);
    } else {
        quicksort_by_key(first, last, nullptr);
    }
    for (int i = first; i <= last; i++) cases[i] = sort_buffer[i].record;
}
