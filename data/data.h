// data/: reading a data set into the global tables.
//
// This folder holds the diagnostics and allocation wrappers, the run
// context, the console option scanner and banner, the token reader, the
// `.names` reader with its definitions, the case reader and the date and
// time encodings. It sits directly on platform/ and is read by every later
// stage (sift/, engine/, inspect/, report/, run/, workbench/); it never
// includes a header of those folders nor an operating-system header. One
// name of a later folder appears here, declared only: the engine's
// AnomalyDescription, whose pointer a case record carries (set by
// engine/descriptions.cpp, read by the later stages; data/ only clears it).
//
// The tables are globals, filled by the reader of one stage and read by all
// later ones. Unless a comment says otherwise they are written only by the
// thread that runs the check or inspection (the main thread of a console
// program, the run thread of the workbench) before any worker starts, and
// are read-only while workers run.
#pragma once

#include <bit>
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <span>
#include <string>

#include "data/run_context.h"
#include "platform/platform.h"

struct AnomalyDescription;  // engine/engine.h

// ---------------------------------------------------------------------------
// Cells

// One attribute value of a case: the raw 32 bits of a float (continuous,
// date, time, timestamp), a value code (discrete) or a label-pool offset.
// Cells are copied and compared as bits, never as floats: under the
// checker's denormals-are-zero mode the N/A pattern reads as 0.0.
using AttValue = std::uint32_t;

constexpr AttValue MISSING_VALUE_BITS = 0x0E000000u;  // "?"
constexpr AttValue NA_VALUE_BITS = 1u;                // "N/A"
constexpr AttValue VALUE_CODE_MASK = 0x00FFFFFFu;     // discrete cells are masked before use
constexpr int FIRST_VALUE_CODE = 2;                   // listed / collected values start here

// Truth values of logical definitions. The case reader stores a logical
// attribute's unknown as MISSING_VALUE_BITS, so its cells hold only "?",
// LOGICAL_TRUE or LOGICAL_FALSE.
constexpr AttValue LOGICAL_UNKNOWN = 0;
constexpr AttValue LOGICAL_TRUE = 2;
constexpr AttValue LOGICAL_FALSE = 3;

inline float bits_to_float(AttValue bits) { return std::bit_cast<float>(bits); }
inline AttValue float_to_bits(float value) { return std::bit_cast<AttValue>(value); }

// special_status bits.
constexpr std::uint8_t SSTAT_IGNORED = 1;
constexpr std::uint8_t SSTAT_NOT_CHECKED = 2;
constexpr std::uint8_t SSTAT_DISCRETE_N = 4;
constexpr std::uint8_t SSTAT_ORDERED = 8;
constexpr std::uint8_t SSTAT_DATE = 16;
constexpr std::uint8_t SSTAT_TIME = 32;
constexpr std::uint8_t SSTAT_TIMESTAMP = 64;

// ---------------------------------------------------------------------------
// Diagnostics and run support (diagnostics.cpp)

constexpr int ERROR_LIMIT = 10;        // the 11th diagnostic of a run ends it
constexpr int FILE_PATH_CAPACITY = 512;

extern int error_count;                // diagnostics so far; read_names and reset_data_tables reset it
extern int input_line_number;          // line of the file being read
extern char file_path[FILE_PATH_CAPACITY];  // last name formed by open_stem_file
extern const char* file_stem;          // data-set stem; "undefined" until set
extern int worker_count;               // checker pool size, min(processors, 8)

// The diagnostics by name. The value is the message's number, which users
// know from the manual and which indexes the table of texts in
// diagnostics.cpp; numbers without a name are not used.
enum class MessageCode : int {
    cannot_open = 0,            // a file cannot be opened, read, or written whole (fatal)
    colon_expected = 1,         // .names: an attribute name not followed by ':' or ':='
    eof_in_attribute = 2,       // .names: the file ends inside an attribute's declaration
    only_one_value = 3,         // .names: a value list of one value (an unknown kind word reads as one)
    bad_value = 4,              // a case's value is not a number, or not in its attribute's list
    no_attributes = 5,          // .names: the file declares no attribute (and lists no class values)
    duplicate_attribute = 6,    // .names: a second attribute with a name already declared
    only_definitions = 7,       // .names: every attribute declared is defined, so the data give none
    out_of_memory = 8,          // memory runs out (fatal)
    too_many_values = 9,        // a discrete N attribute meets more values than N (the integer field is N)
    bad_discrete_count = 10,    // .names: discrete N with N out of range
    unknown_attribute = 11,     // .names: the list of included or excluded attributes names no attribute
    overlength_name = 13,       // a name or value longer than a token holds (fatal)
    unexpected_eof = 14,        // a case file ends in the middle of a case
    missing_name = 15,          // a delimiter with no name or value before it
    bad_date = 16,              // a case's date is not a valid date
    bad_time = 17,              // a case's time is not a valid time
    definition_syntax = 20,     // .names: a definition not well formed, or a bad date or time in it
    definition_type = 21,       // .names: a definition applies an operator to operands of the wrong kind
    defined_target = 22,        // .names: the target attribute is given a definition
    identical_attributes = 23,  // .names: a definition that is only another attribute
    bad_timestamp = 24,         // a case's timestamp is not a valid timestamp
    value_changed = 25,         // a continuous value, read or defined, that is not finite is made missing
    sift_corrupted = 30,        // a saved analysis that cannot be read as written (fatal)
};

// Writes message `code` with its fields (the table in diagnostics.cpp) to the
// run's output, counts it, and ends the run (throws RunEnd) when the message
// is fatal (cannot_open, out_of_memory, overlength_name, sift_corrupted) or
// the 11th of the run. too_many_values takes an integer. Inside a
// DeferredDiagnosticsScope it writes nothing and throws the message as a
// DeferredDiagnostic (message 8 as std::bad_alloc).
void report_error(MessageCode code, const char* a, const char* b);
void report_error(MessageCode code, const char* a, int b);

// A message met inside a DeferredDiagnosticsScope, with copies of its
// fields and of file_path as they were then (texts cut to fit).
struct DeferredDiagnostic {
    MessageCode code;
    int b_number;
    char a[FILE_PATH_CAPACITY];
    char b[64];
    char path[FILE_PATH_CAPACITY];
};
// Writes a deferred message on the run's own thread: file_path as it was,
// then report_error.
void report_deferred(const DeferredDiagnostic& diagnostic);

// The exit status of a run that an exception ended, for the entry of a
// program's road, called in its catch (...) handler once the unwinding has
// closed and deleted what it had to: a RunEnd's status; a std::bad_alloc
// (the C++ library's own allocations, or one raised again from a worker)
// becomes message 8 (or the workbench's notice) and status 1; any other
// exception goes on.
int run_end_status();

// Allocation that ends the run with message 8 on failure; a request of size 0
// gives null and allocates nothing.
void* malloc_or_die(std::uint64_t size);
void* calloc_or_die(std::uint64_t count, std::uint32_t size);
void* realloc_or_die(void* block, std::uint64_t size);

// Typed forms of the wrappers (count elements of T).
template <class T> T* calloc_array(std::uint64_t count) {
    return static_cast<T*>(calloc_or_die(count, static_cast<std::uint32_t>(sizeof(T))));
}
template <class T> T* realloc_array(T* block, std::uint64_t count) {
    if (count > UINT64_MAX / sizeof(T)) report_error(MessageCode::out_of_memory, "", "");
    return static_cast<T*>(realloc_or_die(block, count * sizeof(T)));
}

// The capacity (entries, slots or bytes) a table that holds `capacity` and
// must hold `needed` grows to: half as much again, but by at least `step`
// (so a small table grows as by fixed steps of that size) and to at least
// `needed`; never beyond `limit`, the most its counts, indexes or offsets
// allow (INT32_MAX at most for an int count). A need beyond limit ends the
// run with message 8, as memory that has run out. Growth by fixed steps
// copies the whole table at every step where realloc moves the block
// (Windows does), which is quadratic in its final size; growth by half
// keeps the copying linear.
std::int64_t grown_capacity(std::int64_t capacity, std::int64_t needed, std::int64_t step, std::int64_t limit);

// Grows table, of capacity entries, to hold `needed` (grown_capacity with an
// int count as the limit; the entries added are not initialised). capacity
// changes only once the block holds it.
template <class T> void grow_array(T*& table, int& capacity, std::int64_t needed, int step) {
    const int grown = static_cast<int>(grown_capacity(capacity, needed, step, INT32_MAX));
    table = realloc_array(table, static_cast<std::uint64_t>(grown));
    capacity = grown;
}

// A zeroed array of count T (calloc_array, so a failure ends the run with
// message 8) that is freed when its scope ends, also when the run ends
// inside it. Null for count 0.
template <class T> class ScratchArray {
public:
    explicit ScratchArray(std::uint64_t count) : items_(calloc_array<T>(count)) {}
    ~ScratchArray() { std::free(items_); }
    ScratchArray(const ScratchArray&) = delete;
    ScratchArray& operator=(const ScratchArray&) = delete;
    T* get() const { return items_; }
    T& operator[](std::size_t i) const { return items_[i]; }
private:
    T* items_;
};

// A copy of text in a block of its own (malloc_or_die).
char* copy_text(const char* text);

// Opens `<file_stem><suffix>` (the name is left in file_path). Mode "r"
// opens the file as bytes; the token reader turns CR LF into LF itself, so
// a file reads the same on every platform. Returns null when the file
// cannot be opened (a directory never opens) or its name does not fit
// file_path; when the open failed for want of memory the run ends with
// message 8 instead.
std::FILE* open_stem_file(const char* suffix, const char* mode);
// Forms `<file_stem><suffix>` in file_path as open_stem_file does; false
// when it does not fit (file_path then holds what fits).
bool form_stem_file_path(const char* suffix);
// After open_stem_file returned null: true when no file of that name exists
// (an optional file that is absent), false when one exists but cannot be
// opened, or its name does not fit.
bool stem_file_absent();

// A read error on an input file (file_path names it, or path does): message
// 0, never taken for the end of the file.
[[noreturn]] void fail_input_file(const char* path);

// The checked writes of the output files. write_output_bytes: false when the
// stream took fewer bytes. flush_output_stream: the flush and the error
// indicator (sticky: it also shows an earlier failed write), checked.
[[nodiscard]] bool write_output_bytes(std::FILE* stream, const char* text, std::size_t length);
[[nodiscard]] bool flush_output_stream(std::FILE* stream);

// How an output file named by the stem reaches its name.
enum class OutputKind {
    // Written under its own name, which it keeps however the run ends: the
    // progress file, which shows how far a run got.
    in_place,
    // Written under a temporary name beside it (`<name>.<process>-<n>.part`,
    // created exclusively, so two runs at once never share one) and put in
    // the place of the file of its name by its close, once whole: the
    // `.sift` and the `.list`, which a cut copy would pass for complete, and
    // the workbench's report, which two runs at once would mix (its clean-up
    // closes it, checked, however the run ends). A run that does not get so
    // far, for whatever reason, deletes the temporary file and leaves an
    // earlier file of the name as it was. Where a replacement would lose
    // what writing in place keeps (a device or pipe of that name, a
    // read-only file, other hard links, an owner the new file cannot have,
    // a folder that takes no new file: platform::open_replacement), the
    // file is written in place, and deleted when the run does not finish it.
    whole,
};

// An output file of a run named by the stem (the `.list`, the `.tmp`, the
// `.sift` a check writes, the workbench's report): every write, the flush
// and the close are checked as above. A file still open when the object
// goes (the run ended before finishing it) is closed and its partial text
// deleted, unless it was opened to be kept in place.
class OutputFile final : public TextWriter {
public:
    OutputFile() = default;
    ~OutputFile();
    // Opens <file_stem><suffix> with mode; false when it cannot be created
    // (file_path names it, also when its temporary file is what failed).
    [[nodiscard]] bool open(const char* suffix, const char* mode, OutputKind kind);
    // The same, with message 0 " for writing" when it cannot be created.
    void create(const char* suffix, const char* mode, OutputKind kind);
    bool is_open() const { return stream_ != nullptr; }
    // The open stream, or null, for a writer that checks its own writes
    // (the workbench's report is the run's output, written through
    // run_context.output).
    std::FILE* stream() const { return stream_; }
    // The name of the file opened last (never its temporary name); it
    // stays after the close.
    const char* path() const { return path_; }
    // The temporary name being written, or "" (in place, or not open).
    const char* temporary_path() const { return replacement_.temporary; }
    // Writing to a file that is not open does nothing. A failed write
    // closes the file, deletes what it wrote and ends the run with message
    // 0 naming the file.
    void write(const char* text, std::size_t length) override;
    // Hands what is buffered to the file, checked.
    void flush();
    // The end of the file: flush, error indicator and close, checked; a
    // whole file then takes its name. A failure is message 0 as above.
    void close();
    // The same end for a caller that goes on after a failure: what was
    // written is deleted and false returned, and nothing is reported.
    [[nodiscard]] bool close_checked();
    // The end of a file that a run left unfinished: closed unchecked and
    // what it wrote deleted, unless it is kept in place. What the
    // destructor does.
    void abandon();
    // The end of a file whose writing failed where its own writer checked
    // it: closed unchecked and deleted, even one kept in place.
    void discard();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

private:
    [[noreturn]] void fail();
    std::FILE* stream_ = nullptr;
    bool keep_when_abandoned_ = false;
    char path_[FILE_PATH_CAPACITY] = "";
    platform::Replacement replacement_;
};

// Closes a stream at the end of a scope, also when a diagnostic ends the run.
class StreamCloser {
public:
    explicit StreamCloser(std::FILE* stream) : stream_(stream) {}
    ~StreamCloser() { if (stream_) std::fclose(stream_); }
    void release() { stream_ = nullptr; }
    StreamCloser(const StreamCloser&) = delete;
    StreamCloser& operator=(const StreamCloser&) = delete;
private:
    std::FILE* stream_;
};

double get_time_seconds();
void set_worker_count();

// ---------------------------------------------------------------------------
// Option settings (set by the console mains or the workbench's dialogs, read
// by every stage)

extern float filtering_level;     // percent, 0..100
extern float minabnorm;           // abnormality threshold from the level
extern int max_conditions;        // 0..100
extern int max_reported;          // 0: all
extern std::uint8_t save_analysis;
extern std::uint8_t save_case_numbers;

// minabnorm for a filtering level L: 0.08 L + 4 below 50, else 0.24 L - 4.
float minabnorm_for_level(float level);
// The settings above, file_stem and the option scanner's position back to
// their values before any option was read (a process that runs the console
// programs' roads one after another, such as a test program, starts each
// from there), and the test of it.
void reset_option_settings();
bool option_settings_at_start();

// ---------------------------------------------------------------------------
// Console option scanner, banner, range check (options.cpp)

extern int option_index;          // next command-line word; 1 at start
extern char* option_word;         // word examined last
extern char* option_argument;     // argument of the last option, or null

int get_next_option(int argc, char** argv, const char* options);
// The next option of a console program's command line (get_next_option),
// or 0 after the last word. The first word is preceded by the heading
// "\n    Options:\n", whatever it holds. The options every program takes
// alike are taken here and not returned: "-f" (the stem, echoed), "-r" (case
// numbers saved, echoed) and "-h" (the usage text, which ends the run).
int next_console_option(int argc, char** argv, const char* options, const char* usage);
// Ends the run (status 1) after the complaint that option_word is no option
// of the program, and the program's usage text.
[[noreturn]] void refuse_unrecognised_option(const char* usage);
void print_banner(const char* subtitle);
// Ends the run with status 1 after the complaint when value is outside
// (float values widen exactly, so they print as their floats).
void check_option_range(double value, double low, double high);
// The same complaint for a value that has no number to print (beyond even
// the double range), shown as its text.
[[noreturn]] void refuse_option_value(const char* value_text, double low, double high);

// The options whose setting a run echoes, in the order of the workbench's
// option log.
enum class EchoedOption { filtering_level, max_conditions, max_reported, no_analysis_saved, case_numbers_saved };

// The heading above the echo lines.
constexpr const char* OPTION_ECHO_HEADING = "\n    Options:\n";

// The line that echoes option set to value, as the console programs write
// it when they read the option: the level as a percent ("%g"), the counts
// as integers, the two switches with no value.
std::string option_echo_line(EchoedOption option, double value);
// The line of an option with a value shown as value_text: a level beyond
// even the double range, as it was typed.
std::string option_echo_text(EchoedOption option, const char* value_text);
// Writes that line to the run's output.
void echo_option(EchoedOption option, double value);
// The lines of the options that a check (check) or else an inspection takes
// whose settings differ from their values before any option is read (the
// console programs' defaults), each with its setting, in the order above;
// "" when none does. The workbench's option log.
std::string changed_option_lines(bool check);

// The banner's date text in the Windows runtime's ctime form
// ("Wed Jan 02 02:03:55 1980\n": day of the month padded with a zero).
void format_banner_date(const std::tm& time, char out[32]);

// ---------------------------------------------------------------------------
// Token reader (token_reader.cpp)

constexpr int INPUT_LINE_CAPACITY = 10000;
constexpr int TOKEN_CAPACITY = 1000;
constexpr int END_OF_INPUT = -1;
constexpr int NO_STOP_CHARACTER = -2;  // the stop of case files: a colon is text

// The blanks of the input files: space, tab, carriage return, line feed.
constexpr bool is_blank_char(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

extern char input_line_buffer[INPUT_LINE_CAPACITY];  // current line, NUL-terminated
extern int token_delimiter;    // how the latest token ended: its character, '=' for ":=", END_OF_INPUT

// The next byte of the file (0..255) or END_OF_INPUT; refills the line
// buffer and counts the line when the current line is used up.
int read_input_char(std::FILE* file);
// Reads the next token into buffer (capacity bytes, TOKEN_CAPACITY from every
// caller). True: a token, possibly empty (message 15), with token_delimiter
// set. False: the file ended before any token character; buffer unchanged.
// stop is ':' for `.names`, NO_STOP_CHARACTER for case files.
bool read_token(std::FILE* file, char* buffer, int capacity, int stop);
// Empties the line buffer. Every reader calls it before its first line, so
// a file abandoned part-way (a run that ended) leaves nothing behind.
void reset_token_reader();
// True while the line buffer is empty and no stream is being read, as after
// reset_token_reader.
bool token_reader_at_reset();

// ---------------------------------------------------------------------------
// Definitions (definitions_parse.cpp, definitions_types.cpp,
// definitions_eval.cpp)
//
// An attribute declared "name := expression." has no value in the case
// files; its cell is computed from the cells of earlier attributes as each
// case is read. read_definition compiles the expression into att_def[att]:
// an array of DefinitionElements in postfix order (operands before the
// operator that combines them) ending with one OP_END. The checker saves the
// array in the analysis file and the inspector reads it back, so the op
// numbers below are part of that file format and never change.
//
// Grammar of the definition text (blanks may stand between any two tokens;
// keywords are case-sensitive and need no word boundary after them):
//
//   definition := or-expr '.'
//   or-expr    := and-expr { "or" and-expr }
//   and-expr   := comparison { "and" comparison }
//   comparison := sum [ ( ">=" | "<=" | "!=" | "<>" | ">" | "<" | "=" ) sum ]
//   sum        := [ '+' | '-' ] term { ( '+' | '-' ) term }
//   term       := factor { ( '*' | '/' | '%' ) factor }
//   factor     := atom { '^' atom }                  -- groups from the left
//   atom       := primary | '(' or-expr ')'
//   primary    := '"' text '"' | earlier-attribute-name | yyyy/mm/dd
//               | yyyy-mm-dd | hh:mm:ss | number | function '(' or-expr ')'
//               | '?' | "N/A"
//   function   := "sin" | "cos" | "tan" | "log" | "exp" | "int"

enum DefinitionOp : std::int16_t {
    OP_ATTRIBUTE = 0,   // push the cell (numeric) or value name (discrete) of an attribute
    OP_NUMBER = 1,      // push a numeric constant
    OP_STRING = 2,      // push a text constant (null: the missing value "?")
    OP_AND = 10,
    OP_OR = 11,
    OP_EQ = 20,         // numbers or truth values
    OP_NE = 21,
    OP_GT = 22,
    OP_GE = 23,
    OP_LT = 24,
    OP_LE = 25,
    OP_STR_EQ = 26,     // texts
    OP_STR_NE = 27,
    OP_ADD = 30,
    OP_SUB = 31,
    OP_NEG = 32,
    OP_MUL = 33,
    OP_DIV = 34,        // quotient rounded by the decimal scale of the dividend
    OP_MOD = 35,
    OP_POW = 36,
    OP_SIN = 40,        // OP_SIN + i is the i-th of sin, cos, tan, log, exp, int
    OP_COS = 41,
    OP_TAN = 42,
    OP_LOG = 43,
    OP_EXP = 44,
    OP_INT = 45,
    OP_END = 99,
};

// The eight-byte operand, by op:
//   OP_ATTRIBUTE  att: the attribute number, 1 .. (defined attribute - 1)
//   OP_STRING     text: an owned NUL-terminated copy, or null for "?"
//                 compared with a discrete value (null equals a missing value;
//                 an empty text does not)
//   OP_NUMBER     number: the constant in the first four bytes, any bit
//                 pattern: "?" is MISSING_VALUE_BITS and "N/A" NA_VALUE_BITS
//                 (copy it as bits, never through float arithmetic)
//   operators     number: 0.0;   OP_END: all eight bytes zero
// The compiler zeroes the operand before storing one of its members.
union DefinitionOperand {
    std::int64_t att;
    char* text;
    float number;
};

struct DefinitionElement {
    std::int16_t op;  // a DefinitionOp
    DefinitionOperand operand;
};
static_assert(sizeof(DefinitionElement) == 16);

// Bits of MISSING_VALUE_BITS and NA_VALUE_BITS as floats. read_definition
// sets both at every call, and so must a reader of saved definitions; "?"
// and "N/A" constants and the evaluator's missing result take their bits
// from them.
extern float missing_marker;
extern float na_marker;

// Nesting of '(' (also of a function's argument) that a definition may use;
// deeper text is refused with message 20, so compiling never exhausts the
// thread's stack.
constexpr int MAX_DEFINITION_NESTING = 200;

// Evaluation cells a definition may need: operands pending at once (a chain
// of parenthesised right operands needs one each). The compiler refuses a
// definition needing more with message 20, and a reader of saved
// definitions must refuse such a list, so the evaluator's fixed stack of
// this size always suffices.
constexpr int DEFINITION_STACK_CELLS = 100;

// Compiles the definition of attribute max_att, whose name and ":=" the
// token reader has just read, from the same input; on return the input
// stands after the line feed that ended the definition (or at the end of the
// file). Fills att_def[max_att]; a logical definition makes the attribute
// discrete with max_att_val 3 and the value names "??", "t", "f" for codes 1
// to 3. A definition in error (messages 20, 21, 23) leaves only OP_END and
// special_status SSTAT_IGNORED.
void read_definition(std::FILE* file);

// The cell of a defined attribute for the case record being built (cells
// 1 .. att - 1 filled): a float for a numeric definition, LOGICAL_TRUE,
// LOGICAL_FALSE or LOGICAL_UNKNOWN for a logical one (read_case stores the
// last as a missing value). Allocates nothing.
// Safe for any list that ends with OP_END: a step without its operands, or
// one beyond DEFINITION_STACK_CELLS, ends it with a missing result.
AttValue evaluate_definition(const DefinitionElement* definition, const AttValue* record);

// What a compiled list computes for attribute att, by the compiler's kind
// rules; for lists that were not compiled here (a reader of saved
// definitions). invalid: an op that no definition makes, an operator
// without its operands or with operands of the wrong kinds, more than
// DEFINITION_STACK_CELLS operands pending, a reference to an attribute not
// declared before att or to an ignored one (the compiler sees neither), or
// not exactly one value, or a text, at OP_END. A
// valid list never runs the evaluator's stack short or over and never
// takes a text for a number or the other way round. The list must end
// with OP_END; the attribute tables must hold attributes 1 .. att - 1.
enum class DefinitionValue { invalid, numeric, logical };
DefinitionValue check_definition(const DefinitionElement* list, int att);

// The power of ten (1 .. 1000000) whose decimals the value needs, within
// 2e-6 of its size; rounds quotients and sizes printed decimals.
std::int32_t find_decimal_scale(float value);

// ---------------------------------------------------------------------------
// Attribute tables (tables.cpp), indexed by attribute 1..max_att; entry 0
// belongs to no attribute.
//
// tables.cpp makes, grows and frees the five tables (the routines after
// them); read_names and the analysis-header reader make them through it.
// The per-attribute blocks the tables point to (names, value tables,
// definitions) are made by those readers and freed with the tables.
//
// Writers: read_names in a check (read_definition for a defined
// attribute), the analysis-header reader in an inspection. Later, and still
// only on the thread that runs the check or inspection while no worker
// runs: read_cases adds the codes a "discrete N" attribute collects
// (max_att_val, att_value_name, max_discr_val), the continuous preliminaries
// add SSTAT_NOT_CHECKED to an attribute of too many identical values, and
// the record application raises max_discr_val. While workers run every
// table is read-only, and any thread may read it.

extern int max_att;                   // number of attributes: read, defined and ignored ones alike
extern char** att_name;               // [1..max_att] the name, an owned text
extern std::uint8_t* special_status;  // [1..max_att] SSTAT_* bits, saved as "sstat"
extern int* max_att_val;              // [1..max_att] value codes including code 1 ("N/A"; 3 for
                                      //   a logical definition); 0 for continuous, date, time and
                                      //   timestamp attributes
extern char*** att_value_name;        // [1..max_att] for a discrete attribute its names by code
                                      //   1..max_att_val, owned texts, code 1 "N/A"; slot 0 of a
                                      //   "discrete N" table holds its limit (value_table_limit
                                      //   below); null for the other attributes
extern DefinitionElement** att_def;   // [1..max_att] the compiled definition (owned, ending with
                                      //   OP_END), or null for an attribute read from the cases
extern int label_att;                 // the label attribute (ignored; its cells are label_pool
                                      //   offsets), or 0: none
extern int target_att;                // the attribute under test: the loop counter of the check's
                                      //   phases and set by each inspection record 1, on the run's
                                      //   thread while no task runs; every engine routine reads it
extern int max_discr_val;             // the largest max_att_val of a discrete attribute, at least 3;
                                      //   sizes every per-code table of the engine
extern int attribute_list_mode;       // the .names attribute list: 0 none, 1 included, -1 excluded

// The five tables with `entries` entries each (attributes 0..entries - 1),
// zeroed, and max_att 0; earlier ones are released first
// (free_attribute_tables). The reader then sets max_att, below entries.
void create_attribute_tables(int entries);
// The five tables grown to `entries` entries, never fewer than they hold:
// the entries held keep their contents, the added ones are zeroed.
void grow_attribute_tables(int entries);
// Entries each of the five tables holds; 0 once they are released.
int attribute_table_entries();
// att's value list: `slots` zeroed slots (codes 1..slots - 1; slot 0 is
// unused or a "discrete N" limit) holding first_name as code 1, with
// max_att_val 1. It is freed with the attribute tables.
char** create_value_list(int att, int slots, const char* first_name = "N/A");
// Copies name in as code max_att_val + 1, first growing the list, which
// has `slots` slots, when the code would not fit (by half, grown_capacity;
// the slots added are zeroed).
void append_value_name(int att, const char* name, int& slots);
// Codes share a cell with other bits and are masked before use, so a list
// holds no code past VALUE_CODE_MASK: one more would read as another value.
constexpr int MAX_VALUE_CODE = static_cast<int>(VALUE_CODE_MASK);
inline bool value_list_full(int att) { return max_att_val[att] >= MAX_VALUE_CODE; }

// Slot 0 of a "discrete N" value table holds N + 1, the largest code the
// attribute may reach, stored as an integer in the pointer slot.
inline int value_table_limit(char** table) {
    return static_cast<int>(reinterpret_cast<std::intptr_t>(table[0]));
}
inline void set_value_table_limit(char** table, int limit) {
    table[0] = reinterpret_cast<char*>(static_cast<std::intptr_t>(limit));
}

inline bool is_discrete_att(int a) {
    return max_att_val[a] != 0 || (special_status[a] & SSTAT_DISCRETE_N) != 0;
}
inline bool is_continuous_att(int a) { return !is_discrete_att(a); }
inline bool target_is_continuous() { return !is_discrete_att(target_att); }
inline bool is_ordered_att(int a) { return (special_status[a] & SSTAT_ORDERED) != 0; }
// Whether the case files give a value of some attribute 1..max_att: one
// without a definition (a definition that failed keeps its list). Without
// one, the case reader would make every field of a file a case.
inline bool any_attribute_from_cases() {
    for (int a = 1; a <= max_att; a++)
        if (att_def[a] == nullptr) return true;
    return false;
}

inline int value_code(AttValue cell) { return static_cast<int>(cell & VALUE_CODE_MASK); }
// Bytes of a value bit set of attribute a: code c is bit c & 7 (least
// significant first) of byte c >> 3.
inline int value_bits_bytes(int a) { return (max_att_val[a] >> 3) + 1; }
inline bool value_bit(const std::uint8_t* bits, int code) { return (bits[code >> 3] >> (code & 7)) & 1; }
inline void set_value_bit(std::uint8_t* bits, int code) {
    bits[code >> 3] = static_cast<std::uint8_t>(bits[code >> 3] | (1u << (code & 7)));
}

// ---------------------------------------------------------------------------
// Conditions on attributes: how the check splits a subset, how the
// analysis file saves the split and how the report describes it.
//
// A condition is an attribute, a branch and, by the kind of the attribute,
// a threshold or a set of value codes. Branch 1 (N/A) takes the cases whose
// value is N/A, whatever the kind; the other branches by kind:
//
//   kind        attribute                              branch 2          branch 3
//   continuous  continuous, date, time, timestamp      value <= t        value > t
//   ordered     discrete "[ordered]"                   code <= t + 0.1   code > t + 0.1
//   subset      discrete of more than 3 codes, under   code in the set   code not in it
//               a continuous target
//   single      any other discrete attribute: branch b takes the cases of code b
//
// A missing value meets no condition, and an N/A value only branch 1.
constexpr int BRANCH_NA = 1;
constexpr int BRANCH_LEFT = 2;   // "<=" or "in"
constexpr int BRANCH_RIGHT = 3;  // ">" or "not in"

enum class ConditionKind { continuous, ordered, subset, single };

// The kind of a condition on att while target is the attribute under test.
// The target itself is read by the single-value rule (the discrete test
// moves the cases of one code to the front that way).
inline ConditionKind condition_kind(int att, int target) {
    if (att == target) return ConditionKind::single;
    if (!is_discrete_att(att)) return ConditionKind::continuous;
    if (is_ordered_att(att)) return ConditionKind::ordered;
    if (!is_discrete_att(target) && max_att_val[att] > 3) return ConditionKind::subset;
    return ConditionKind::single;
}

// An ordered threshold holds the highest code of branch 2, exactly or plus
// 0.1; the comparison allows for both.
inline bool ordered_code_at_or_below(int code, float threshold) {
    return static_cast<double>(code) <= static_cast<double>(threshold) + 0.1;
}

// The highest code that ordered_code_at_or_below admits under a threshold,
// which is never below 1 (the N/A code), so truncation is the floor.
inline int highest_code_at_or_below(float threshold) {
    return static_cast<int>(static_cast<double>(threshold) + 0.1);
}

// The index of the first of names[first..last] equal to text (exact,
// case-sensitive), or first - 1 when there is none.
int find_name(const char* text, char** names, int first, int last);
// Reads `.names` from the open stream into the tables (which must be
// released) and closes it; ends the run after the whole file when any
// diagnostic was given.
void read_names(std::FILE* file);

// ---------------------------------------------------------------------------
// Attribute run tables (tables.cpp), indexed 0..max_att (entry 0 belongs to
// no attribute): what a check decides about each attribute, which the
// analysis file saves and an inspection reads back. Made, zeroed, by the
// check's set-up (prepare_checking) and by the analysis-header reader;
// written only on the thread that runs the check or inspection while no
// worker runs: in a check by the set-up (att_prec) and the preliminaries
// (has_na, log_scale, the limits), in an inspection by the header reader
// (att_prec, the limits' start), records 2 and 3 (log_scale, the limits)
// and the record application (has_na).

extern std::uint8_t* log_scale;     // analysed on the natural-log scale
extern std::uint8_t* has_na;        // some case has N/A (an inspection: every attribute)
extern float* low_limit;            // raw values of the first and last case kept after the tails
extern float* high_limit;
extern std::uint8_t* att_prec;      // continuous kinds: decimals for printing (0..6 from the
                                    // check's set-up; a saved header may give up to 255)

// A limit that sets nothing aside: the largest float. Record 3 gives -/+ it
// for a tail the check did not cut, and an inspection starts every limit
// at it, so it tests exactly the values the check tested.
constexpr float NO_LIMIT = 3.4028235e38f;
static_assert(NO_LIMIT == FLT_MAX);

// The five tables, zeroed, for attributes 0..max_att; earlier ones are
// released first.
void create_attribute_run_tables();
void release_attribute_run_tables();
bool attribute_run_tables_released();

// ---------------------------------------------------------------------------
// Cases (read_cases.cpp)
//
// A case record is max_att + 4 cells: cell 0 the working value of the
// target, 1..max_att the values, max_att + 1 the score (float, 1.0 after
// reading; smaller is more unusual), the last two the AnomalyDescription
// pointer (null when none).

using CaseRecord = AttValue*;

// Case records are handed out from zeroed blocks, newest first, by
// alloc_case_record (read_cases only); a block lives until the run's
// release, so a record never moves and a pointer to it stays valid.
struct CaseBlock {
    AttValue* cells;      // case_block_records * case_record_cells zeroed cells
    int used;             // records handed out, 0..case_block_records
    CaseBlock* previous;  // the older block, or null
};

// Written by read_cases on the thread that runs the check or inspection,
// unless said otherwise.
extern CaseRecord* cases;            // [0..max_case] the case records; the engines reorder the
                                     //   pointers in place: the driver and the record application
                                     //   between tasks, each task only inside its own range
extern int max_case;                 // the last case (-1: none); while reading, the next free slot
extern int case_array_capacity;      // the last index `cases` has room for (-1: no array); a
                                     //   later case file appends up to it before it grows
extern CaseRecord* saved_case_order; // [0..max_case] the pointers in the order read, kept by the
                                     //   run before the check or the record application
                                     //   (keep_case_order); the driver copies it back into `cases`
                                     //   for every target (reorder_cases_as_kept), and the run
                                     //   makes it `cases` again
                                     //   before the report (restore_case_order)
extern int last_data_case;           // the last case from .data (later ones came from .test), set
                                     //   by the run; read by the report and the .list
extern CaseBlock* case_block_current;  // the newest block, the head of the chain, or null
extern int case_record_cells;        // cells per record, max_att + 4, set with the first block
extern int case_block_records;       // records per block: min(262144 / case_record_cells + 1, 8192)
extern char* label_pool;             // the label texts one after another, each terminated; a label
                                     //   cell holds its text's offset. Made by read_cases only when
                                     //   label_att != 0, from 32768 zeroed bytes, growing by half
                                     //   (grown_capacity), the bytes added zeroed; read by the report
extern int label_pool_used;          // bytes in use: the offset of the next text
extern int label_pool_capacity;      // bytes allocated, at most INT32_MAX rounded down to 32768s
extern int max_label_length;         // length of the longest label text read

inline float case_score(const AttValue* record) { return bits_to_float(record[max_att + 1]); }
inline void set_case_score(AttValue* record, float score) { record[max_att + 1] = float_to_bits(score); }
inline AnomalyDescription* case_description(const AttValue* record) {
    AnomalyDescription* d;
    std::memcpy(&d, record + max_att + 2, sizeof d);
    return d;
}
inline void set_case_description(AttValue* record, AnomalyDescription* d) {
    std::memcpy(record + max_att + 2, &d, sizeof d);
}

// Reads every case of the open stream into the case array and closes it;
// first starts a fresh array (and label pool), otherwise the cases are
// appended. Afterwards max_case is the last case.
void read_cases(std::FILE* file, bool first);
int store_label_text(const char* text);
CaseRecord alloc_case_record();
void release_last_case_record();

// The case order as read (tables.cpp), which the check and the record
// application change: keep_case_order copies `cases` into
// saved_case_order, a new block (an earlier copy is released first);
// restore_case_order makes that copy the case array, freeing the reordered
// one, and leaves saved_case_order null. A run that ends between the two
// leaves both arrays to free_cases. reorder_cases_as_kept puts `cases` back
// in the kept order and keeps the copy (the check does so for every target).
void keep_case_order();
void reorder_cases_as_kept();
void restore_case_order();

// ---------------------------------------------------------------------------
// Release and reset (tables.cpp). Every released pointer is left null, and
// each routine is safe to call again; run/'s release_run_tables calls
// them at the end of every run, after the later stages' releases.

// Frees entries first..last of array that are not null, then the array.
void free_string_array(char** array, int first, int last);
// The label pool, the case blocks, the case array and its copy in input
// order; max_case becomes -1. Called whether or not any case was read: a
// read that found no case still made the array.
void free_cases();
bool cases_released();
// The five attribute tables with their names, value names and definitions.
void free_attribute_tables();
bool attribute_tables_released();

// A global that a run leaves set and the next run must find at its start
// value. Each owner keeps one table of its run globals, every entry made
// from the global and its start value, and both the reset and the check
// after it are made from that table (run/'s reset_run_state and
// run_global_left_set), so a global is named once.
struct RunGlobal {
    const char* name;
    void (*reset)();     // puts the global back to its start value
    bool (*at_start)();  // the global holds its start value
};

// The entry of a number or a flag whose start value is start.
template <auto& global, auto start> constexpr RunGlobal run_global(const char* name) {
    return {name, [] { global = start; }, [] { return global == start; }};
}

// This folder's run globals: the counts and limits of its tables, the
// token reader's buffer, the error count, the input line, the timestamp
// base, the last file name and the worker count. Not among them: the
// option settings, the stem, and scratch that its routine sets afresh at
// every use (the option scanner's position, the definition compiler's
// buffers).
std::span<const RunGlobal> data_table_globals();
// Releases everything read_names and read_cases allocated and puts this
// folder's run globals back to their start values, ready for the next data
// set in the same process: this folder's part of run/'s reset_run_state,
// for the tests of this folder.
void reset_data_tables();

// ---------------------------------------------------------------------------
// Dates, times and timestamps (dates.cpp)

constexpr std::int64_t BAD_TIMESTAMP = 0x40000000;
extern int timestamp_base_day;   // day number of 1 June, 15 years before the base year

void set_timestamp_base(int year);
std::int64_t parse_timestamp(const char* text);
int parse_date(const char* text);
int parse_time(const char* text);

constexpr int FORMATTED_VALUE_CAPACITY = 64;  // holds every text format_value writes
void format_value(float value, int att, char* out);
void format_date(int day, char* out);
void format_time(int seconds, char* out);
