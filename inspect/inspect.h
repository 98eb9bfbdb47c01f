// inspect/: applying a saved analysis to new cases: the numbered records
// that follow the header replay the check's tests on them.
//
// Layering: inspect/ includes engine/ (the partition and description
// routines it shares with the check) and the folders below it; never
// report/, run/ or workbench/.
//
// Everything here runs on one thread (the console inspector's main thread,
// or the workbench's run thread).
#pragma once

#include <cstdint>

#include "data/data.h"
#include "engine/engine.h"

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
// description scratch allowed_values; none of the split scratch). The
// record is apply_records.cpp's; its blocks are made by
// allocate_path_context and freed by free_context (engine/).
extern PathContext* inspection_context;
// max_att entries (the checker writes at most one caveat per attribute);
// caveat_count of them belong to the current test record.
extern Caveat* caveats;
extern int caveat_count;

void release_record_tables();
bool record_tables_released();

// ---------------------------------------------------------------------------
// The application (apply_records.cpp)

// Reads the numbered records from analysis_file (open just after the
// header) until record 0, and gives the new cases the scores and
// descriptions of the tests that flag them. A malformed record is message
// 30 naming its entry.
void apply_saved_analysis();
