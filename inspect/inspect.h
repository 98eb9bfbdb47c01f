// inspect/: applying a saved analysis to new cases, and the release of the
// tables of a run (also used by the workbench after every run).
//
// Layering: inspect/ includes data/, engine/engine.h, sift/sift.h and
// platform/; never workbench/.
//
// The road of an inspection: the `.sift` header rebuilds the attribute
// tables (sift/), the cases of `.cases` are read with them (data/), then
// apply_saved_analysis replays the numbered records on the new cases and
// the shared report prints what they flagged. Everything here runs on one
// thread (the console main, or the workbench's run thread).
#pragma once

#include <cstdint>

#include "data/data.h"
#include "engine/engine.h"
#include "sift/sift.h"

// ---------------------------------------------------------------------------
// Tables of the record application (apply_records.cpp). All are made by
// apply_saved_analysis, written only by it, and released by
// release_record_tables.

// Another attribute that excuses a case of the current test: a discrete
// one by its value codes, a continuous one by a normal range.
struct Caveat {
    int att;
    std::uint8_t* value_bits;  // (max_discr_val >> 3) + 1 bytes: codes that excuse a case
    float low;                 // continuous att: a known value outside low..high excuses
    float high;
};

// Bit set of the subset condition (record 13) being read:
// (max_discr_val >> 3) + 1 bytes.
extern std::uint8_t* condition_bits_buffer;
// Scores of the discrete test (record 21) being applied, by value code
// 0..max_discr_val; 1 means not unusual.
extern float* value_score;
// Last position of the active block after k conditions, k = 0..
// depth_table_capacity - 1: entry 0 set by record 1, entry d + 1 by a
// condition at depth d. Grows with the path.
extern int* depth_last_case;
extern int depth_table_capacity;
// The condition path of the records read (path, count, att_uses and the
// description scratch allowed_values; none of the split scratch).
extern PathContext* inspection_context;
// max_att entries (the checker writes at most one caveat per attribute);
// caveat_count of them belong to the current test record.
extern Caveat* caveats;
extern int caveat_count;

void release_record_tables();
bool record_tables_released();

// ---------------------------------------------------------------------------
// The inspector (inspector_main.cpp, apply_records.cpp)

int inspector_main(int argc, char** argv);
// Everything of an inspection after its options, for the console inspector
// and the workbench's inspection run alike: the `.sift` header, the cases
// of `.cases`, the saved records applied, the report and the "Time:" line
// measured from start_time. Ends normally or by a RunEnd; the tables are
// left for the caller to release.
void inspect_data_set(double start_time);
// Reads the numbered records from analysis_file (open just after the
// header) until record 0 or the end of the file, and gives the new cases
// the scores and descriptions of the tests that flag them. A malformed
// record is message 30 naming its entry.
void apply_saved_analysis();

// ---------------------------------------------------------------------------
// The release and reset of a run (run_state.cpp)

// Frees everything a check or an inspection allocated, owner by owner in a
// fixed order (the worker pool first); an analysis file still being written
// is deleted, since the run did not reach its end. The console inspector's
// end of run and the workbench's end of every run. Safe in any state, also
// twice.
void release_run_tables();
// The name of the first release step whose tables are not all released, or
// null when every one is.
const char* unreleased_run_step();
// release_run_tables, then every global of the run back to its start value,
// so the next run behaves as the first run of a fresh process would.
void reset_run_state();
