// run/: the roads of the two programs, each from its options to its report,
// and the release and reset of a run's state. The console entries (apps/)
// and the workbench's run thread start here.
//
//   check:       options -> .names, .data, .test (data/) -> set-up, pool and
//                check, writing .sift as it goes (engine/, sift/) -> report
//                and .list (report/)
//   inspection:  options -> .sift header (sift/) -> .cases (data/) -> the
//                saved records applied (inspect/) -> report and .list
//                (report/)
//
// Layering: run/ includes inspect/, report/ and the folders below them;
// never workbench/.
#pragma once

#include "inspect/inspect.h"
#include "report/report.h"

// ---- the console programs' start (console_start.cpp) -----------------------

// The first call of a console program's main, before anything is written:
// standard output on a static buffer of its own (so message 8 can still be
// written when no memory is left), the file-size and broken-pipe signals
// ignored (a write past the limit or into a pipe nobody reads fails and is
// reported like any failed write), the handlers that delete the temporary
// files of the outputs being written when the process is interrupted or
// terminated, and a fresh run context on standard output. The workbench
// sets up its runs itself.
void start_console_program();

// ---- the checker (checker.cpp) --------------------------------------------

// The console checker: the floating-point mode, the banner, the options,
// then check_data_set with the progress file. Returns the exit status: 0
// after a complete check, else the status of the end that stopped it (a
// fatal diagnostic, the error limit, .names diagnostics, a bad option, -h,
// memory that ran out). An analysis it was writing is deleted, and an
// earlier one of the stem kept.
int checker_main(int argc, char** argv);
// Everything of a check after its options, for the console checker and the
// workbench's check run alike: `.names`, `.data` and `.test` read, the
// attribute lists, the run set-up and the pool, the analysis file opened
// with its header when saving, the check, the report and the "Time:" line
// measured from start_time. Progress goes to the run context's sink; every
// end other than the normal one is a RunEnd, after which the worker pool is
// stopped but the tables are left for the caller to release.
void check_data_set(double start_time);

// ---- the inspector (inspector.cpp) ------------------------------------------

// The console inspector: the banner, the options, inspect_data_set and the
// release of every table. Returns the exit status as checker_main does.
int inspector_main(int argc, char** argv);
// Everything of an inspection after its options, for the console inspector
// and the workbench's inspection run alike: the `.sift` header, the cases
// of `.cases`, the saved records applied, the report and the "Time:" line
// measured from start_time. Ends normally or by a RunEnd; the tables are
// left for the caller to release.
void inspect_data_set(double start_time);

// ---- the release and reset of a run (run_state.cpp) -------------------------

// Frees everything a check or an inspection allocated, owner by owner in a
// fixed order (the worker pool first); an analysis file still being written
// is deleted (an earlier one stays), since the run did not reach its end.
// The console inspector's end of run and the workbench's end of every run.
// Safe in any state, also twice. A step that leaves its tables held ends
// the process, with a line on standard error naming it.
void release_run_tables();
// The name of the first release step whose tables are not all released, or
// null when every one is.
const char* unreleased_run_step();
// Puts every global of an owner's table back to its start value; one that
// is not there afterwards ends the process, with a line on standard error
// naming it.
void reset_run_globals(std::span<const RunGlobal> globals);
// release_run_tables, then reset_run_globals for every owner's run globals
// (the worker count, the last file name, the analysis file's suffix, the
// counts and limits of the tables, the driver and the record writer), so
// the next run behaves as the first run of a fresh process would. The
// option settings and the stem are a run's inputs and stay as they were
// set (reset_option_settings puts them back); each check sets the worker
// count again after the reset.
void reset_run_state();
// The name of the first of the globals that reset_run_state puts back that
// is not at its start value, or null when all are.
const char* run_global_left_set();
