// The release and reset of a run's state, in one place: the console
// inspector's end of run, and the end and start of every run in a process
// that runs many checks and inspections one after another (the workbench).
//
// Each step is the release of one owner, which frees only its own tables
// and leaves their pointers null, so every step is safe in any state and
// twice; release_steps lists them in the order they run, each with the
// owner's test that it holds nothing any more. After the release, each of
// reset_steps puts the globals of one owner back to their start values;
// the owner's check beside its reset names the first one that is not.
#include <array>
#include <cassert>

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

struct ResetStep {
    void (*reset)();
    const char* (*left_set)();
};

constexpr auto reset_steps = std::to_array<ResetStep>({
    {reset_check_driver, check_driver_left_set},
    {reset_record_writer, record_writer_left_set},
    {reset_analysis_suffix, analysis_suffix_left_set},
    {reset_data_tables, data_tables_left_set},
});

}  // namespace

void release_run_tables() {
    for (const ReleaseStep& step : release_steps) step.release();
    assert(unreleased_run_step() == nullptr);
}

const char* unreleased_run_step() {
    for (const ReleaseStep& step : release_steps)
        if (!step.released()) return step.name;
    return nullptr;
}

void reset_run_state() {
    release_run_tables();
    for (const ResetStep& step : reset_steps) step.reset();
    assert(run_global_left_set() == nullptr);
}

const char* run_global_left_set() {
    for (const ResetStep& step : reset_steps)
        if (const char* name = step.left_set()) return name;
    return nullptr;
}
