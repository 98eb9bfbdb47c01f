// sift/: the header of the saved analysis <stem>.sift, the report of
// possible anomalies with its case-number list <stem>.list, and the
// checker's main, which runs the whole road of a check and ends with the
// report.
//
// Layering: sift/ includes data/, engine/engine.h (the analysis file and
// its records, the descriptions the report prints) and platform/; never
// inspect/ or workbench/.
#pragma once

#include <ctime>
#include <string>

#include "data/data.h"
#include "engine/engine.h"

// ---- analysis-file header (analysis_header.cpp) --------------------------
//
// Only the thread that runs the check or the inspection (the main thread,
// or the workbench's run thread) opens, writes, reads or closes the file;
// workers never touch it. The stream and the records are engine/'s.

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

// ---- report (report.cpp) --------------------------------------------------

void report_anomalies();

// ---- the checker's main (checker_main.cpp) -------------------------------

int checker_main(int argc, char** argv);
// Everything of a check after its options, for the console checker and the
// workbench's check run alike: `.names`, `.data` and `.test` read, the
// attribute lists, the run set-up, the analysis file opened with its header
// when saving, the check, the report and the "Time:" line measured from
// start_time. Progress goes to the run context's sink; every end other
// than the normal one is a RunEnd, after which the worker pool is stopped
// but the tables are left for the caller to release.
void check_data_set(double start_time);
