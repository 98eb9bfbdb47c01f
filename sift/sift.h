// sift/: the saved analysis <stem>.sift (header and numbered records) and
// the report of possible anomalies with its case-number list <stem>.list.
//
// Layering: sift/ includes data/, engine/engine.h (for the description and
// context records) and platform/; never inspect/ or workbench/.
#pragma once

#include <cstddef>
#include <cstdio>
#include <ctime>
#include <string>

#include "data/data.h"
#include "engine/engine.h"

// ---- analysis-file header (analysis_header.cpp) --------------------------
//
// Only the thread that runs the check or the inspection (the main thread,
// or the workbench's run thread) opens, writes, reads or closes the file;
// workers never touch it.

extern std::FILE* analysis_file;          // the open analysis file, or null
extern const char* analysis_file_suffix;  // suffix it was opened under; "" at start

// Makes <stem><suffix> the open analysis file: nothing when it already is;
// otherwise an open file is ended with "\n" (when written) and closed, and
// the new one is opened and its header written or read.
void switch_analysis_file(const char* suffix, bool write);
// Opens <stem><suffix> "wb" and writes the header; the records follow it.
void write_analysis_header(const char* suffix);
// Opens <stem><suffix> "rb" and rebuilds the attribute tables from its
// header, leaving analysis_file just after the line feed that ends the
// minabnorm entry. A malformed header is message 30 naming the entry.
void read_analysis_header(const char* suffix);

// The one way text reaches the analysis file while it is written (header,
// records, the driver's "1" and "0" records). A failed write reports
// message 0 with " for writing", deletes the partial file and ends the run.
// Does nothing when no file is open.
void write_analysis_text(const char* text, std::size_t length);
// The same for a text formatted by the one formatter.
void write_analysis_format(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
// Closes the analysis file and sets analysis_file to null. For a written
// file the flush, the stream's error indicator and the close are checked
// like every write; the indicator is sticky, so this also catches a failed
// write made through any other stream routine since the file was opened.
void close_analysis_file();

// Ends the analysis file of a run that stopped before its end: a file being
// written is closed, unchecked, and deleted, since an analysis without its
// final record 0 would be read by an inspection as complete; a file being
// read is closed. Nothing when no file is open.
void discard_analysis_file();

// The id entry, with its line feed, for a header written at local_now: the
// release and a date whose year is the year of the check's timestamp base
// when one is set (so an inspection rebuilds the same base), else the local
// date.
std::string format_analysis_id(const std::tm& local_now);

// Turns the quoted text that begins (with its opening '"') at text into its
// plain characters in place and returns text. The characters consumed
// between the end of the plain text and the closing quote become '-', so
// the next '"' after the plain text's terminator is the closing quote.
char* unquote_token(char* text);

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
// The end of a run in a process that runs many: the analysis file discarded
// (deleted when it was still being written) and the record writer's globals
// back to their start values.
void release_analysis_state();

// ---- report (report.cpp) --------------------------------------------------

void report_anomalies();
