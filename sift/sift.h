// sift/: the saved analysis <stem>.sift (header and numbered records) and
// the report of possible anomalies with its case-number list <stem>.list.
//
// Layering: sift/ includes data/, engine/engine.h (for the description and
// context records) and platform/; never inspect/ or workbench/.
#pragma once

#include <cstdio>

#include "data/data.h"
#include "engine/engine.h"

// ---- analysis-file header (analysis_header.cpp) --------------------------

extern std::FILE* analysis_file;          // the open analysis file, or null
extern const char* analysis_file_suffix;  // suffix it was opened under

void switch_analysis_file(const char* suffix, bool write);
void write_analysis_header(const char* suffix);
void read_analysis_header(const char* suffix);

// ---- analysis records (analysis_records.cpp) ------------------------------

extern std::uint8_t attribute_record_written;
extern int written_condition_depth;

void append_analysis_text(const char* text, PathContext* ctx);
void append_analysis_format(PathContext* ctx, const char* format, ...)
    __attribute__((format(gnu_printf, 2, 3)));
void write_tentative_condition_record(PathContext* ctx);
void write_discrete_test_record(int dominant, int others, int n, const int* counts, PathContext* ctx);
void write_continuous_test_record(float mean, float sd, int n, float low_fraction, float low_limit_value,
                                  float high_fraction, float high_limit_value, PathContext* ctx);
void append_discrete_caveat_item(int att, const std::uint8_t* bits, PathContext* ctx);
void append_continuous_caveat_item(int att, double low, double high, PathContext* ctx);
void write_subset_tree_records(SubsetNode* root);
void write_condition_path_records(PathContext* ctx);
void set_case_anomaly(int position, AnomalyDescription* description, float score);

// ---- report (report.cpp) --------------------------------------------------

void report_anomalies();
