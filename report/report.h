// report/: the report of possible anomalies, the last stage of a check and
// of an inspection alike, with its case-number list <stem>.list.
//
// Layering: report/ includes engine/ (the descriptions it prints) and the
// folders below it; never inspect/, run/ or workbench/.
#pragma once

#include "engine/engine.h"

// The count line and one block per possible anomaly, most unusual first,
// to the run's output; the .list when save_case_numbers is set. The cases
// must be in the order read (the road restores it before the report).
void report_anomalies();
