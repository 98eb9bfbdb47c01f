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
// Tables of the record application (apply_records.cpp, which alone uses
// them). All are made by apply_saved_analysis, written only by it, and
// released by release_record_tables.
void release_record_tables();
bool record_tables_released();

// ---------------------------------------------------------------------------
// The application (apply_records.cpp)

// Reads the numbered records from analysis_file (open just after the
// header) until record 0, and gives the new cases the scores and
// descriptions of the tests that flag them. A malformed record is message
// 30 naming its entry.
void apply_saved_analysis();
