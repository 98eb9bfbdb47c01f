// The release and reset of a run's state, in one place: the console
// inspector's end of run, and the end and start of every run in a process
// that runs many checks and inspections one after another (the workbench).
//
// Each step is the release of one owner, which frees only its own tables
// and leaves their pointers null, so every step is safe in any state and
// twice; release_steps lists them in the order they run, each with the
// owner's test that it holds nothing any more. After the release, the
// reset puts back the run globals of every owner in run_global_tables,
// each owner's table giving both the reset of a global and the test that
// it is at its start value.
//
// Both end with their check, which runs in every build: an owner that
// still holds something, or a global off its start value, is a broken
// invariant (run_state_broken).
#include <array>
#include <cstdio>
#include <cstdlib>

#include "run/run.h"

namespace {

struct ReleaseStep {
    const char* name;
    void (*release)();
    bool (*released)();
};

constexpr auto release_steps = std::to_array<ReleaseStep>({
    // First: no worker may still run while the tables it reads go.
    {"worker pool", stop_thread_pool, thread_pool_released},
    // A check that ended inside an attribute left its tree.
    {"subset tree", release_subset_tree, subset_tree_released},
    // Before anything else touches the file: one still open for writing
    // belongs to a check that did not reach its end and is deleted; one
    // being read is closed.
    {"analysis file", discard_analysis_file, analysis_file_released},
    {"check set-up tables", release_checking_data, checking_data_released},
    {"record application tables", release_record_tables, record_tables_released},
    {"attribute run tables", release_attribute_run_tables, attribute_run_tables_released},
    {"anomaly descriptions", free_anomaly_descriptions, anomaly_descriptions_released},
    {"cases", free_cases, cases_released},
    {"attribute tables", free_attribute_tables, attribute_tables_released},
});

constexpr auto run_global_tables = std::to_array<std::span<const RunGlobal> (*)()>({
    check_driver_globals,
    record_writer_globals,
    analysis_header_globals,
    data_table_globals,
});

const char* first_left_set(std::span<const RunGlobal> globals) {
    for (const RunGlobal& g : globals)
        if (!g.at_start()) return g.name;
    return nullptr;
}

// The process ends: a later run would start from this one's leftovers, unseen.
[[noreturn]] void run_state_broken(const char* what, const char* name) {
    // What the run wrote to standard output is kept (the inspector's whole
    // report); the line goes to standard error, which the console programs
    // have.
    std::fflush(stdout);
    std::fprintf(stderr, "*** internal error: %s: %s\n", what, name);
    std::abort();
}

}  // namespace

void release_run_tables() {
    for (const ReleaseStep& step : release_steps) step.release();
    if (const char* step = unreleased_run_step()) run_state_broken("a release left tables held", step);
}

const char* unreleased_run_step() {
    for (const ReleaseStep& step : release_steps)
        if (!step.released()) return step.name;
    return nullptr;
}

void reset_run_globals(std::span<const RunGlobal> globals) {
    for (const RunGlobal& g : globals) g.reset();
    if (const char* name = first_left_set(globals)) run_state_broken("a reset left a global set", name);
}

void reset_run_state() {
    release_run_tables();
    for (const auto globals : run_global_tables) reset_run_globals(globals());
}

const char* run_global_left_set() {
    for (const auto globals : run_global_tables)
        if (const char* name = first_left_set(globals())) return name;
    return nullptr;
}
