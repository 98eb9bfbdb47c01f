// The check: the phase "Preliminaries" that screens every attribute that is
// not ignored, the phase "Checking" that grows and searches a subset tree
// for every checked attribute, one pass per condition level handed to the
// pool, and the end of the analysis file. check_cases, the check a run
// makes, keeps the case order, makes the run tables (prepare_checking), the
// worker pool (create_thread_pool) and, when saving, the analysis file with
// its header before the phases, and restores the case order after them.
//
// target_att is the loop counter of both phases; every engine routine takes
// the attribute under test from it. Between two top-level pushes no task
// runs, so everything here outside push_subset_task is single-threaded.
#include <algorithm>
#include <utility>

#include "engine/engine.h"

int min_subset_continuous = 35;
int min_subset_discrete = 35;
int low_tail_first = 0;
int low_tail_last = -1;
int high_tail_first = 0;
std::uint8_t attribute_header_printed = 0;
int sample_size = 0;

namespace {

// Root of the current target's subset tree; null between attributes. The
// slot of each pass's top-level task.
SubsetNode* subset_tree_root = nullptr;

bool is_ignored(int att) { return (special_status[att] & SSTAT_IGNORED) != 0; }
bool is_checked(int att) { return (special_status[att] & (SSTAT_IGNORED | SSTAT_NOT_CHECKED)) == 0; }

void screen_attribute() {
    report_progress(-target_att);
    const int e = start_screening();
    if (e >= max_case) return;  // fewer than two known values
    if (is_continuous_att(target_att)) {
        prepare_continuous_attribute(e);
    } else if (save_analysis) {
        set_working_values(e, max_case);
        test_discrete_subset(e, max_case, nullptr, main_context);
    }
    if (save_analysis && main_context->text_length > 0) {
        write_attribute_record(target_att);
        write_analysis_text(main_context->text, static_cast<std::size_t>(main_context->text_length));
        main_context->text_length = 0;
        main_context->text[0] = '\0';
    }
}

// Sets aside the cases of the low and high tails cut by the preliminaries:
// low-tail cases move to the front, high-tail ones to the back.
void cut_tails(int& g, int& j) {
    const float low = low_limit[target_att];
    const float high = high_limit[target_att];
    int l = g;
    while (l <= j) {
        const float v = bits_to_float(cases[l][target_att]);
        if (v < low) {
            std::swap(cases[l], cases[g]);
            g++;
            l++;
        } else if (v > high) {
            std::swap(cases[l], cases[j]);
            j--;
        } else {
            l++;
        }
    }
}

void check_attribute() {
    report_progress(-target_att);
    reorder_cases_as_kept();
    int g = has_missing[target_att] ? move_missing_to_front(target_att, 0, max_case) : 0;
    int j = max_case;
    const bool continuous = is_continuous_att(target_att);
    if (continuous) {
        if (has_na[target_att]) g = partition_by_condition(target_att, BRANCH_NA, g, j, 0, nullptr);
        low_tail_first = g;
        cut_tails(g, j);
        low_tail_last = g - 1;
        high_tail_first = j + 1;
    }
    if (g > 0) report_progress(g);
    set_working_values(g, j);
    int m = 5;
    if (!continuous) m = has_na[target_att] ? max_att_val[target_att] : max_att_val[target_att] - 1;
    // In 64 bits: a discrete attribute may have more than a million codes.
    // A size that does not fit 32 bits can never be drawn (no node is that
    // large), so it stays at the largest int.
    const std::int64_t size = 2000LL * m;
    sample_size = size > INT32_MAX ? INT32_MAX : static_cast<int>(size);

    subset_tree_root = nullptr;
    const int passes = std::max(1, max_conditions);
    for (int p = 0; p < passes; p++) {
        push_subset_task(g, j, p, &subset_tree_root, nullptr, 0);
        write_subset_tree_records(subset_tree_root);
    }
    free_subset_tree(subset_tree_root);
    subset_tree_root = nullptr;
}

}  // namespace

void start_check_driver() {
    min_subset_continuous = min_subset_discrete =
        static_cast<int>(std::max(35.0, 0.005 * (max_case + 1)));
    low_tail_first = 0;
    low_tail_last = -1;
    high_tail_first = max_case + 1;
}

int start_screening() {
    attribute_header_printed = 0;
    const int e = move_missing_to_front(target_att, 0, max_case);
    has_missing[target_att] = e > 0;
    if (e > 0 && is_checked(target_att)) {
        out_printf("\n    while checking %s:\n", att_name[target_att]);
        out_printf(e > 1 ? "\texcluding %d missing values\n" : "\texcluding %d missing value\n", e);
        attribute_header_printed = 1;
    }
    if (e < max_case) {  // two known values or more: the whole-set tests follow
        attribute_record_written = 0;
        main_context->count = -1;
    }
    return e;
}

void set_working_values(int first, int last) {
    const bool logged = is_continuous_att(target_att) && log_scale[target_att];
    for (int i = first; i <= last; i++) {
        const AttValue cell = cases[i][target_att];
        cases[i][0] = logged ? float_to_bits(platform::fixed_logf(bits_to_float(cell))) : cell;
    }
}

namespace {

// The two phases of a check over the read cases and the end of the
// analysis file. Needs the run set-up (prepare_checking) made, the worker
// pool started and, when saving, the analysis file open with its header
// written.
void check_all_attributes() {
    start_check_driver();

    for (target_att = 1; target_att <= max_att; target_att++)
        if (!is_ignored(target_att)) screen_attribute();

    set_progress_phase(PHASE_CHECKING);
    for (target_att = 1; target_att <= max_att; target_att++)
        if (is_checked(target_att)) check_attribute();

    if (save_analysis && analysis_file_is_written()) {
        write_end_record();
        close_analysis_file();
    }
}

}  // namespace

void check_cases() {
    keep_case_order();
    set_progress_phase(PHASE_PRELIMINARIES);
    // The header's precisions come from the set-up.
    prepare_checking();
    create_thread_pool();
    if (save_analysis) switch_analysis_file(".sift", true);
    check_all_attributes();
    restore_case_order();
}

void release_subset_tree() {
    free_subset_tree(subset_tree_root);
    subset_tree_root = nullptr;
}

bool subset_tree_released() { return subset_tree_root == nullptr; }

namespace {

constexpr RunGlobal driver_globals[] = {
    run_global<min_subset_continuous, 35>("min_subset_continuous"),
    run_global<min_subset_discrete, 35>("min_subset_discrete"),
    run_global<low_tail_first, 0>("low_tail_first"),
    run_global<low_tail_last, -1>("low_tail_last"),
    run_global<high_tail_first, 0>("high_tail_first"),
    run_global<attribute_header_printed, 0>("attribute_header_printed"),
    run_global<sample_size, 0>("sample_size"),
};

}  // namespace

std::span<const RunGlobal> check_driver_globals() { return driver_globals; }
