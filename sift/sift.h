// sift/: the saved analysis <stem>.sift, its format in both directions. A
// check writes it (the header when it opens the file, the numbered records
// as it checks); an inspection reads it back (the header rebuilds the
// attribute tables, the records are the tests it applies). The stream, the
// header's writer and reader, and the records' formats and field readers
// all live here, so the file's grammar is in one folder.
//
// Layering: sift/ includes data/ and platform/ only; never engine/,
// inspect/, report/, run/ or workbench/.
//
// Only the thread that runs the check or the inspection (the main thread,
// or the workbench's run thread) opens, writes, reads or closes the file;
// workers never touch it (a check's workers form their records as text,
// which the main thread writes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include "data/data.h"

// ---------------------------------------------------------------------------
// The analysis file as a stream (analysis_file.cpp). Written "wb" and read
// "rb", so lines end in a bare line feed on every platform. At most one of
// the two is open at a time.

extern OutputFile analysis_output;  // the analysis file a check writes; not open otherwise
extern std::FILE* analysis_file;    // the analysis file an inspection reads (the header reader
                                    //   and the record field readers take their bytes from
                                    //   it), or null; never a file being written

// Opens <stem><suffix> "wb" as analysis_output (write; a whole output,
// which takes its name at its close) or "rb" as analysis_file; false when
// it cannot be opened (file_path names it).
bool open_analysis_file(const char* suffix, bool write);
// The analysis file is open and was opened for writing.
bool analysis_file_is_written();
// The one way text reaches the analysis file while it is written (header,
// records). A failed write reports message 0 with " for writing", deletes
// the partial file (an earlier analysis stays) and ends the run. Does
// nothing when no file is open.
void write_analysis_text(const char* text, std::size_t length);
void write_analysis_text(const std::string& text);
// Closes the analysis file: one being read is closed and analysis_file
// set to null; for one being written the flush, the stream's error
// indicator and the close are checked like every write (the indicator is
// sticky, so this also catches a failed write made through any other stream
// routine since the file was opened), and a failure deletes it and ends the
// run with message 0 " for writing"; a whole file then takes its name,
// replacing an earlier analysis. Nothing when no file is open.
void close_analysis_file();
// A read error on the analysis file being read: message 0 naming it (a read
// error is never taken for the end of the file).
[[noreturn]] void fail_analysis_read();

// Ends the analysis file of a run that stopped before its end: a file being
// written is closed, unchecked, and deleted, since an analysis without its
// final record 0 would be read by an inspection as complete (an earlier
// analysis of the stem stays as it was); a file being read is closed.
// Nothing when no file is open.
void discard_analysis_file();
// No analysis file is open, for reading or writing.
bool analysis_file_released();

// ---------------------------------------------------------------------------
// The header (analysis_header.cpp): the attribute tables, the label and
// minabnorm, written when a check opens the file and read back when an
// inspection opens it.

extern const char* analysis_file_suffix;  // suffix it was opened under; "" at start

// Makes <stem><suffix> the open analysis file: nothing when it already is;
// otherwise an open file is ended with "\n" (when written) and closed, and
// the new one is opened and its header written or read.
void switch_analysis_file(const char* suffix, bool write);
// Opens <stem><suffix> "rb" and rebuilds the attribute tables from its
// header, leaving analysis_file just after the line feed that ends the
// minabnorm entry. A malformed header is message 30 naming the entry.
void read_analysis_header(const char* suffix);
// The header's run globals (data.h's RunGlobal): analysis_file_suffix,
// "" while no file has been switched to.
std::span<const RunGlobal> analysis_header_globals();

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

// ---------------------------------------------------------------------------
// The numbered records (analysis_records.cpp): their formats as a check
// writes them, and the readers of their fields for an inspection.
//
// After the header, <stem>.sift holds one line per record; its first number
// is the type. The writer formats the fields with the one formatter; the
// reader takes each back with the matching scanf conversion ("%d", "%g" for
// "%.8g" and "%.5f", "%x") and refuses a record that does not read with
// message 30 naming the entry shown. The last record is always 0, alone on
// the file's last line: a file that ends before it was cut short, and is
// refused as entry "EOF"; anything after the 0 but its line end is entry "0".
//
//   type  name                     written as                        fields                                   entry
//   0     REC_END                  "0\n"                             the end of the analysis; the end of the   "0"
//                                                                    file follows
//   1     REC_ATTRIBUTE            "1 %d\n"                          the attribute whose tests follow         "1"
//   2     REC_LOG_SCALE            "2 %d\n"                          an attribute tested on log scale         "2"
//   3     REC_LIMITS               "3 %d %.8g %.8g\n"                attribute, low and high limit (raw;      "3"
//                                                                    -/+3.4028235e+038: no tail cut)
//   11    REC_VALUE_CONDITION      "11 %d %d %d\n"                   depth, attribute, value code (1: N/A)    "11"
//   12    REC_THRESHOLD_CONDITION  "12 %d %d %d %.8g\n"              depth, attribute, branch 2|3, threshold  "12"
//   13    REC_SUBSET_CONDITION     "13 %d %d %d" bits "\n"           depth, attribute, branch 2|3, bit set    "13", a byte "13+"
//   21    REC_DISCRETE_TEST        "21 %d %g %d" (" %d %.5f")* " 0"  n, dominant share, dominant code,        "21", a code "21+",
//                                  items "\n"                        (unusual code, ratio)*, end mark 0       a ratio "21++"
//   22    REC_CONTINUOUS_TEST      "22 %d %g %g %g %.8g %g %.8g"     n, mean, SD, low fraction, low limit,    "22"
//                                  items "\n"                        high fraction, high limit
//   any other type                                                                                            "entry"
//
//   bits  := (" %x")*        (max_att_val[att] >> 3) + 1 bytes, first byte first;
//                            code c is bit c & 7 (least significant first) of byte c >> 3
//   items := (" %d" item)*   caveats in increasing attribute number, each led by its blank;
//                            an item that does not read is entry "caveat"
//   item  := bits            for a discrete attribute: the codes that excuse a case
//          | " %.8g %.8g"    for a continuous one: the normal range outside which a value excuses
//
// A condition's depth is its index in the path (0 at the root); a condition
// at depth d narrows the cases that meet conditions 0..d - 1. A condition
// on branch 1 (N/A) is type 11 whatever the attribute; otherwise its type
// follows the kind of its attribute (condition_kind, data.h): 12 for a
// continuous or ordered one, 13 for a subset, 11 (the branch is the value
// code) for a single-value one.
enum AnalysisRecord : int {
    REC_END = 0, REC_ATTRIBUTE = 1, REC_LOG_SCALE = 2, REC_LIMITS = 3,                  // the end, a target, its screening
    REC_VALUE_CONDITION = 11, REC_THRESHOLD_CONDITION = 12, REC_SUBSET_CONDITION = 13,  // conditions
    REC_DISCRETE_TEST = 21, REC_CONTINUOUS_TEST = 22,                                   // tests
};

// Writing. Records 0 to 3 go to the analysis file at once; the conditions
// and tests are formed as text (appended to out), which the check keeps
// with its subset tree and writes in tree order.
void write_end_record();
void write_attribute_record(int att);
void write_log_scale_record(int att);
void write_limits_record(int att, double low, double high);
// A condition at depth on att (the target being target_att), its line end
// included.
void format_condition_record(std::string& out, int depth, int att, int branch, float threshold,
                             const std::uint8_t* bits);
// Record 21 up to its items: its head, then one item per unusual code,
// then the end mark.
void format_discrete_test_head(std::string& out, int n, double dominant_share, int dominant);
void format_discrete_test_item(std::string& out, int code, double ratio);
void format_discrete_test_end(std::string& out);
// Record 22 up to its items.
void format_continuous_test_record(std::string& out, int n, double mean, double sd, double low_fraction,
                                   double low_limit_value, double high_fraction, double high_limit_value);
// The caveat items that follow a test record.
void format_discrete_caveat_item(std::string& out, int att, const std::uint8_t* bits);
void format_continuous_caveat_item(std::string& out, int att, double low, double high);

// Reading, from analysis_file just after the header. Each field is read as
// the scanf conversion of its format would read it ("%d", "%g", "%x":
// white space skipped, then the longest run of characters that can belong
// to the number); a field that does not read, or lies outside the range
// given, is message 30 naming entry, which ends the run.
void start_reading_records();
// The type of the next record. The end of the file is message 30 "EOF" (the
// file was cut before its record 0), a type that is no number "entry".
int read_record_type();
int read_int_field(const char* entry);
int read_int_field(const char* entry, int low, int high);
// Any number "%g" reads, infinities of an overflow included.
float read_float_field(const char* entry);
float read_finite_field(const char* entry);
// A share or a fraction: 0..1.
float read_fraction_field(const char* entry);
// The bytes of a bit set of attribute att into bits.
void read_bit_set_field(int att, std::uint8_t* bits, const char* entry);
// The next character, unread by any field (the caveat list is told by its
// blanks).
int read_record_char();
// Record 0, once its type is read: nothing may follow but its line end
// (a line feed, CR LF, or none) and a Ctrl-Z.
void read_end_record();
// Message 30 naming entry, which ends the run: a header entry or a record
// that does not read, or whose numbers do not fit what a check writes or
// what the tables hold.
[[noreturn]] void refuse_analysis_entry(const char* entry);
