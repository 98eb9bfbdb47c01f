// The part of a workbench run that needs no window, shared by the run
// thread (workbench/runs.cpp) and the native tests: the report file, the
// option logs, the bodies of a check and of an inspection, the clean-up at
// the run's end, and the check options as the dialog shows them.
//
// A run, on its run thread:
//   reset_run_state()                      every global at its start value but
//                                          the options and the stem
//   set_worker_count()                     checks only: the pool's size
//   the run context pointed at the workbench
//   open_report_file(".quor" / ".newquor")  or the box, and no run
//   check_run_body / inspect_run_body      ends normally or by a RunEnd
//   clean_up_run()                          report closed, every table freed
//   finish_run                              the window side: commands, viewer
//
// The report is a whole file: written under a temporary name beside it
// and put in its place by clean_up_run, the one end of every run (finished,
// a fatal message, the error limit, a Stop, memory that ran out), so an
// earlier report stays while a run goes on, two runs at once leave one
// run's report whole, and a stopped run's partial report is in place for
// Review Output. A workbench ended by force leaves its temporary file and
// the earlier report. A report whose writing failed (a full disk) ends the
// run as a fatal message does; it must not pass for a complete one, so
// clean_up_run deletes its temporary file (the earlier report stays), and
// the run thread shows the box of a report that cannot be written in place
// of the viewer.
#include <string>

#include "run/run.h"
#include "workbench/logic/workbench_logic.h"

OutputFile report_file;
std::uint8_t report_write_failed = 0;
std::uint8_t cleanup_active = 0;

namespace {

// The console programs' echo lines of the options that differ from their
// defaults, under the heading the console programs write before their
// first option.
std::string option_log(bool check) {
    const std::string lines = changed_option_lines(check);
    return lines.empty() ? lines : OPTION_ECHO_HEADING + lines;
}

}  // namespace

bool open_report_file(const char* suffix) {
    report_write_failed = 0;
    if (!report_file.open(suffix, "w", OutputKind::whole)) return false;
    run_context.output = report_file.stream();
    run_context.output_failed = note_report_write_failure;
    return true;
}

void note_report_write_failure() { report_write_failed = 1; }

std::string check_option_log() { return option_log(true); }

std::string inspect_option_log() { return option_log(false); }

void check_run_body(double start_time) {
    print_banner("");
    out_text(check_option_log().c_str());
    minabnorm = minabnorm_for_level(filtering_level);
    check_data_set(start_time);
    // What is still buffered is part of the report too.
    if (!flush_run_output()) end_run(1);
}

void inspect_run_body(double start_time) {
    print_banner(" Inspector");
    out_text(inspect_option_log().c_str());
    inspect_data_set(start_time);
    if (!flush_run_output()) end_run(1);
}

void clean_up_run() {
    if (cleanup_active) return;
    cleanup_active = 1;
    set_progress_phase(PHASE_CLEANING_UP);
    report_progress(0);
    if (report_file.is_open()) {
        run_context.output = stdout;
        // However the run ended, what it wrote takes the report's name, so
        // that the viewer opens it. A report that lost lines would be shown
        // as if complete: it goes, the earlier one stays, and the run thread
        // tells the user instead of opening the viewer.
        if (report_write_failed) report_file.discard();
        else if (!report_file.close_checked()) report_write_failed = 1;
    }
    release_run_tables();
    cleanup_active = 0;
    set_progress_phase(PHASE_NONE);
    // No cases are left: the position is 0, not a division by zero.
    report_progress(0);
}

void normalise_check_options() {
    // What the dialog shows: an empty Maximum outputs field (all) for a
    // number below 1, a ticked box for any number but 0.
    if (max_reported < 0) max_reported = 0;
    save_analysis = save_analysis ? 1 : 0;
    save_case_numbers = save_case_numbers ? 1 : 0;
}
