// inspect/: applying a saved analysis to new cases, and the release of the
// tables of a run (also used by the workbench after every run).
//
// Layering: inspect/ includes data/, engine/engine.h, sift/sift.h and
// platform/; never workbench/.
#pragma once

#include "data/data.h"
#include "engine/engine.h"
#include "sift/sift.h"

int inspector_main(int argc, char** argv);
void apply_saved_analysis();

void clean_up_inspection();
void free_anomaly_description(AnomalyDescription* description);
void free_cases();
void free_case_blocks();
void free_attribute_tables();
void free_string_array(char** array, int first, int last);
