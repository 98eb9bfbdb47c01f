// The release and reset of a run's state, for a process that runs many
// checks and inspections one after another (the workbench): after
// release_run_tables every table of the run is freed, and after
// reset_run_state every global of the run also holds its start value, so
// the next run behaves as the first run of a fresh process would.
#include "inspect/inspect.h"

void release_run_tables() {
    // The pool first: no worker may still run while the tables it reads go.
    release_check_state();
    // Before the inspection's release, which closes the analysis file with
    // its checks: a file still open for writing belongs to a check that did
    // not reach its end.
    release_analysis_state();
    // The tables of either kind of run: the record application's, the
    // cases, the attribute tables and the descriptions.
    clean_up_inspection();
}

void reset_run_state() {
    release_run_tables();
    reset_data_tables();
}
