// workbench/logic/: the workbench's rules that need no window system, kept
// apart so that the native unit tests reach them: the data-set files and
// the panel's texts, the enable patterns, the settings file <stem>.qset,
// the option dialogs' field rules, the status-bar texts and the progress
// arithmetic, the names handed to the help viewer and to WordPad, and the
// results viewer's rules: loading a report into coded lines, the scroll and
// selection geometry, the rich text of a copy and the printed page.
//
// Layering: this folder includes run/ and the folders below it; it never
// includes <windows.h> or a header of workbench/ itself. The Win32 program (workbench/*.cpp) calls these functions and
// owns every window; the runs' bodies live here too.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "data/data.h"

// ---------------------------------------------------------------------------
// Command and control numbers

// The main window's commands, carried in the low word of WM_COMMAND's wParam.
enum WorkbenchCommand : int {
    CMD_LOCATE_DATA = 1,
    CMD_CHECK_DATA = 2,
    CMD_STOP = 3,
    CMD_REVIEW_OUTPUT = 4,
    CMD_INSPECT_NEW_DATA = 5,
    CMD_REVIEW_NEW_OUTPUT = 6,
    CMD_EXIT = 7,
    CMD_HELP = 10,
    CMD_ABOUT = 11,
    CMD_NAMES_FILE = 20,
};

// Controls of the option dialogs "CheckDB" and "InspectDB".
enum OptionControl : int {
    CTL_FILTER_LEVEL = 31,     // trackbar 0..100
    CTL_MAX_CONDITIONS = 32,   // edit field
    CTL_DEFAULTS = 33,         // push button
    CTL_MAX_OUTPUTS = 34,      // edit field
    CTL_SAVE_SIFT = 35,        // check box
    CTL_SAVE_CASE_LIST = 36,   // check box
};

// Room for the stem, with its terminator (the stem buffer of the workbench).
constexpr int STEM_CAPACITY = 512;
// Room for a full file name as the open-file dialog and fopen take it.
constexpr int FULL_NAME_CAPACITY = 260;

// ---------------------------------------------------------------------------
// The seven data-set files (data_set_panel.cpp), in panel order; file i is
// "<stem>.<suffix>" relative to the current directory.

constexpr int DATA_SET_FILE_COUNT = 7;
enum DataSetFileIndex : int {
    FILE_NAMES = 0, FILE_DATA = 1, FILE_TEST = 2, FILE_CASES = 3,
    FILE_QUOR = 4, FILE_SIFT = 5, FILE_NEWQUOR = 6,
};

struct DataSetFile {
    const char* suffix;       // without its point
    const char* description;  // the panel's text before the name
};
extern const std::array<DataSetFile, DATA_SET_FILE_COUNT> data_set_files;

// The longest suffix, with its point: every file name formed from a stem
// that is accepted has room for it.
constexpr const char* LONGEST_SUFFIX = ".newquor";

std::string data_set_file_name(const char* stem, int file);
// "%s  (%s.%s)": the description, then the name in parentheses.
std::string panel_line_text(const char* stem, int file);
// 1 for each file that opens for reading now (platform::open_file, which
// refuses a directory, and on Windows a device name), else 0.
void test_files_of_stem(const char* stem, std::uint8_t present[DATA_SET_FILE_COUNT]);

// The stem of a chosen data file's title (name and extension, no folder):
// a title ending in exactly ".data", and longer than that, loses it.
std::string stem_of_title(const char* title);

// Whether the files of a data set chosen as full_name (a full path ending
// in its title) can all be named: every "<folder>\<stem><suffix>" must fit
// in FULL_NAME_CAPACITY and the stem with its longest suffix in
// FILE_PATH_CAPACITY. An empty stem is never usable.
bool stem_is_usable(const char* full_name, const char* title);

// ---------------------------------------------------------------------------
// Enable patterns (enable_rules.cpp)
//
// A pattern is six letters 'Y' or 'N', one per slot; slot s governs
// enable_slot_command[s]. A slot is enabled when its letter is 'Y' and the
// data-set files it needs are present.

constexpr int ENABLE_SLOT_COUNT = 6;
extern const std::array<int, ENABLE_SLOT_COUNT> enable_slot_command;

constexpr const char* PATTERN_NO_DATA = "YNNNNN";
constexpr const char* PATTERN_IDLE = "YYYYYN";
constexpr const char* PATTERN_RUNNING = "NNNNNY";
constexpr const char* PATTERN_STOPPING = "NNNNNN";

// enabled[s] for each slot s.
void enabled_slots(const char* pattern, const std::uint8_t present[DATA_SET_FILE_COUNT],
                   bool enabled[ENABLE_SLOT_COUNT]);
// The Edit menu's "names file" follows the stem alone.
bool names_file_enabled(const char* stem);

// The toolbar's tooltip of a command, or "" for a command without a button.
const char* tooltip_text(int command);

// ---------------------------------------------------------------------------
// Settings file <stem>.qset (settings_file.cpp)

struct CheckSettings {
    float filtering_level;
    int max_conditions;
    int max_reported;            // 0: all
    std::uint8_t save_analysis;
    std::uint8_t save_case_numbers;
};

constexpr CheckSettings DEFAULT_CHECK_SETTINGS = {50.0f, 4, 0, 1, 0};

// The settings in a file's text; false (and the defaults) when it does not
// begin with two numbers.
bool parse_check_settings(const char* text, CheckSettings* settings);
// The file's one line, "%g %d %d %d %d\n".
std::string format_check_settings(const CheckSettings& settings);

// The option globals (data.h) as settings, and back.
CheckSettings current_check_settings();
void set_check_options(const CheckSettings& settings);

// Sets the five check options from <file_stem>.qset, or to the defaults.
void load_check_settings();
// Writes <file_stem>.qset; a file that cannot be written is skipped.
void save_check_settings();

// ---------------------------------------------------------------------------
// Option dialogs' field rules (dialog_fields.cpp)

// An edit field shows at most this many characters to its handler.
constexpr int FIELD_CHARS_READ = 3;

// The number a field's text begins with ("%d" of its first three
// characters); false when it begins with none.
bool field_leading_number(const char* text, int* number);
// Maximum conditions: a number replaces the option, no number keeps it;
// below 0 becomes 0.
int conditions_after_field(const char* text, int current);
// Maximum outputs: no number means 0 (all); below 0 becomes 0.
int outputs_after_field(const char* text);
// "%d " of the option, and for the outputs "" when it is 0 (all).
std::string conditions_field_text(int max_conditions);
std::string outputs_field_text(int max_reported);
// The trackbar's position for a level: its whole part, within 0..100.
int trackbar_position(float level);

// ---------------------------------------------------------------------------
// Status bar, progress bar and boxes (status_texts.cpp)

// Part 0: the phase's name, and in the preliminaries and the checking phase
// "%s %s" with an attribute's name (null: the name alone).
std::string phase_status_text(int phase, const char* att_name_or_null);
// Part 2: "%s %d", or "" when n < 0.
std::string counter_status_text(const char* label, int n);
// floor(100 count / (max_case + 1)); 0 while there are no cases.
int progress_position(long long count, int max_case);
// The right edges of the status bar's three parts for a client width.
std::array<int, 3> status_part_edges(int width);

struct WindowBox {
    int x, y, width, height;
};
// The progress bar created at a run's start, inside the status bar's
// middle part, for the client rectangle's left, right and bottom.
WindowBox progress_bar_box(int left, int right, int bottom, int status_height);
// Where WM_SIZE puts it: exactly over the middle part.
WindowBox progress_bar_box_sized(int width, int height, int status_height);

// Every results window's size for a work area's right and bottom edges.
WindowBox results_window_size(int work_right, int work_bottom);

enum ErrorBoxKind : int {
    ERROR_BOX_UNABLE_TO_OPEN = 2,   // a run's report file cannot be created
    ERROR_BOX_CANNOT_OPEN = 4,      // the results viewer cannot open a report
    ERROR_BOX_NAME_TOO_LONG = 5,    // Locate Data chose a file whose stem cannot be used
};
// The box's text with the one name formatted in.
std::string error_box_text(int kind, const char* name);

// ---------------------------------------------------------------------------
// Help and WordPad (handoffs.cpp)

// The directory of a program file's full path: the text before its last
// '/' or '\\', or "." when none follows the first character.
std::string program_directory_of(const char* module_path);
// "%s\\QuorvexHelp.chm".
std::string help_file_path(const std::string& directory);

// WordPad's two install paths, tried in this order.
extern const std::array<const char*, 2> wordpad_paths;
// The argument that names file_name to WordPad: quoted, so that blanks in
// the name do not split it (the runtime joins arguments with blanks).
std::string wordpad_argument(const char* file_name);

// ---------------------------------------------------------------------------
// Results viewer: the stored lines of a report (results_load.cpp)
//
// A report is read in pieces of at most REPORT_PIECE_SIZE - 1 characters
// (one line with its newline, or the next part of a longer line). Each
// piece is stored as one coded line:
//
//   coded line := { text | RUN_START code run-text [RUN_END] } NUL
//
// RUN_START and a code byte open a run of characters sharing a display
// code; RUN_END closes it when more text follows in the piece, so a run that
// reaches the piece's end is closed by the terminator. Two runs that meet
// write RUN_END and then the next RUN_START. Readers of a coded line stop at
// its first newline or its terminator; a run also ends there.

enum DisplayCode : unsigned char {
    DISPLAY_NONE = 0,
    DISPLAY_UNDERLINE = 3,
    DISPLAY_NAVY = 4,
    DISPLAY_RED = 5,
    DISPLAY_GREEN = 6,
};
constexpr char RUN_START = 0x01;
constexpr char RUN_END = 0x02;

// The reader's buffer: a piece holds at most 499 characters and its
// terminator.
constexpr int REPORT_PIECE_SIZE = 500;
// A tab expands to at most 8 blanks, so every piece fits expanded with its
// terminator and none is ever cut.
constexpr int EXPANDED_PIECE_CAPACITY = 8 * (REPORT_PIECE_SIZE - 1) + 1;
// The line array starts with this many entries and grows by half, by at
// least as many (grown_capacity): a report of many anomalies is loaded in
// time linear in its lines.
constexpr int RESULT_LINE_STEP = 10000;

// One piece after tab expansion, with a display code per character.
struct ReportPiece {
    char text[EXPANDED_PIECE_CAPACITY];           // NUL-terminated
    unsigned char codes[EXPANDED_PIECE_CAPACITY];  // DisplayCode of text[i], 0 for none
    int length;                                    // characters in text
};

// The viewer's stored lines, in file order; each entry is an owned coded
// line (malloc). Filled by load_result_lines on the user-interface thread,
// released by release_result_lines; nothing else writes them.
extern char** result_lines;      // result_line_capacity entries, null when none
extern int result_line_count;    // entries 0..result_line_count-1 are lines
extern int result_line_capacity;

// Copies piece into out, a tab writing blanks up to the next multiple of 8
// characters (at least one); every code is cleared.
void expand_tabs(const char* piece, ReportPiece* out);
// The banner's codes: underline through the first ']' (the whole line when
// it has none), navy after it.
void code_banner_piece(ReportPiece* piece);
// The codes of any later piece by the first colouring rule that matches;
// count_line_seen tells whether a piece beginning with a digit came before.
void code_report_piece(ReportPiece* piece, bool count_line_seen);
// The coded line of a coded piece.
std::string coded_line_of(const ReportPiece& piece);

// Reads the whole stream into result_lines (the first and third pieces are
// dropped, the second is the banner), releasing earlier lines first. The
// stream is left open for the caller to close. False when memory ran out:
// the lines stored until then stay.
[[nodiscard]] bool load_result_lines(std::FILE* stream);
void release_result_lines();
// Frees count coded lines and the array holding them (lines may be null
// when count is 0); for a line array taken over from result_lines.
void free_coded_lines(char** lines, int count);
// The greatest byte length of a stored line, codes and newline included,
// and at least 1.
int longest_result_line();

// One run of a coded line: text[0..length-1] all with one display code (0
// for plain text).
struct LineRun {
    const char* text;
    int length;
    int code;
};
// The runs of a coded line in order, up to its newline or terminator;
// empty plain runs are left out.
std::vector<LineRun> runs_of_line(const char* line);
// The line's characters without their codes, cut to max_chars (none when
// max_chars <= 0).
std::string plain_text_of_line(const char* line, int max_chars);

// ---------------------------------------------------------------------------
// Results viewer: geometry of scrolling and selecting (results_geometry.cpp)
//
// Line i is drawn in row i - top_line + 1 of the client area (row 0 is a
// margin); all divisions are integer divisions.

// The requests of WM_VSCROLL and WM_HSCROLL, numbered as the window system
// numbers them (LINELEFT, LINERIGHT, PAGELEFT, PAGERIGHT for horizontal).
enum ScrollRequest : int {
    SCROLL_LINE_UP = 0,
    SCROLL_LINE_DOWN = 1,
    SCROLL_PAGE_UP = 2,
    SCROLL_PAGE_DOWN = 3,
    SCROLL_THUMB_POSITION = 4,
    SCROLL_THUMB_TRACK = 5,
    SCROLL_TOP = 6,
    SCROLL_BOTTOM = 7,
};

// The largest top line: the last line comes to rest in the second-last
// full row.
int vertical_scroll_max(int line_count, int client_height, int line_height);
// The largest horizontal position, in characters.
int horizontal_scroll_max(int text_width, int client_width, int char_width);
// The lines to move for a vertical request (thumb: the 16-bit position the
// bar reports), clamped to 0..v_scroll_max.
int vertical_scroll_delta(int request, int thumb, int top_line, int rows, int v_scroll_max);
// The characters to move for a horizontal request, clamped likewise.
int horizontal_scroll_delta(int request, int thumb, int h_scroll_pos, int h_scroll_max);

// The mouse wheel. A notch turns the wheel by WHEEL_NOTCH units of delta
// (a positive delta turns it away from the user, up the text), and moves
// lines_per_notch lines, or a page (rows - 1 lines, at least 1) when it is
// WHEEL_PAGE. Parts of a notch add up in *remainder (delta units times
// lines, less than one line's worth) until they make a line; a turn the
// other way drops them. The result is the lines to move down (negative:
// up), before the view's own clamping; 0 lines per notch move nothing.
constexpr int WHEEL_NOTCH = 120;
constexpr unsigned WHEEL_PAGE = 0xFFFFFFFFu;
int wheel_scroll_lines(int* remainder, int wheel_delta, unsigned lines_per_notch, int rows);

// The first line a paint of the band from y = top reaches, and the line
// below the band's bottom.
int first_painted_line(int top_line, int top, int line_height);
int last_visible_line_of(int top_line, int bottom, int line_height);
// The line under the pointer at client y (the 16-bit coordinate read
// unsigned); -1 and past-the-text lines included.
int line_under_pointer(int top_line, int y, int line_height);

// What one mouse move with the button down does once the moving end has
// gone from old_end to new_end. last_visible_line holds the line below the
// last painted area; unless the move changes nothing it is set to the line
// below the client area's bottom, as the auto-scroll tests it.
enum class DragAction { nothing, scroll_down, scroll_up, repaint_band };
DragAction drag_action(int old_end, int new_end, int top_line, int client_bottom, int line_height, int line_count,
                       int* last_visible_line);
// The pixel band from y_top to y_bottom holding the lines between two ends.
struct PixelBand {
    int y_top, y_bottom;
};
PixelBand selection_band(int end_a, int end_b, int top_line, int line_height);

// The lines that Copy takes from a selection, first and last included; false
// when nothing is selected. A selection below the last line gives
// first > last (no lines).
bool copied_line_range(int anchor, int end, int line_count, int* first, int* last);

// ---------------------------------------------------------------------------
// Rich-text copy (rich_text.cpp)

// The document's first three lines, each ended by a newline: the header with
// the font table, the colour table, the paragraph and character defaults.
extern const char* const RICH_TEXT_PROLOGUE;
// Appends one coded line as rich text, without its line end; underline_open
// carries an underline run across lines.
void append_rich_text_line(const char* line, bool* underline_open, std::string* out);
// The whole document for lines[first..last] (none when first > last); the
// text starts with room for RICH_TEXT_STEP bytes and grows by half (by at
// least that many).
constexpr std::size_t RICH_TEXT_STEP = 10000;
std::string rich_text_document(const char* const* lines, int first, int last);

// ---------------------------------------------------------------------------
// Fonts and printed pages (page_layout.cpp)

// The report font: one face, in tenths of a point a size for the viewer on
// the screen and one for a printed page, each made by the font rule below.
constexpr const char* REPORT_FONT_FACE = "Courier";
constexpr int SCREEN_FONT_TENTHS = 90;   // 9 pt
constexpr int PRINTER_FONT_TENTHS = 80;  // 8 pt

// The font rule's device height: LOGPIXELSY times a size in tenths of a
// point over 72, in single precision, truncated.
int font_device_height(int logpixels_y, int tenths);
// The font's lfHeight for that height converted to logical units.
int font_height_of_logical(int logical_y);

// A printed page in the printer's text metrics. Lines are drawn 8 average
// characters from the left, 5 rows from the top; 5 rows stay free at the
// bottom and 8 characters at the right.
struct PageLayout {
    int line_height;      // tmHeight + tmExternalLeading
    int char_width;       // tmAveCharWidth
    int rows;             // VERTRES / line_height
    int lines_per_page;   // rows - 10; 0 or less: no page can hold a line
    int chars_per_line;   // HORZRES / char_width - 16, at least 0
    int left;             // x of every line: 8 char_width
    int top;              // y of a page's first line: 5 line_height; line j is line_height lower per j
};
PageLayout page_layout(int tm_height, int tm_external_leading, int tm_ave_char_width, int vertres, int horzres);
// The first line of each page for line_count lines; none when the layout
// holds no line.
std::vector<int> page_first_lines(int line_count, int lines_per_page);

// Runs without their windows (run_bodies.cpp). Every routine here runs on
// the run thread; the run context's sink, stop poll and case counter are
// the window side's.

// The report file of the run in progress, open only during a run; its
// path() names the latest report file opened. Its stream is the run's
// output, whose writes the run context checks.
extern OutputFile report_file;
// A write, the flush or the close of the report failed in the latest run:
// the run ended as after a fatal message, and clean_up_run deleted what it
// wrote, leaving an earlier report as it was. Cleared when a report file is
// opened.
extern std::uint8_t report_write_failed;
// clean_up_run is in progress; a second entry returns at once.
extern std::uint8_t cleanup_active;

// Opens <file_stem><suffix> with mode "w" as report_file, a whole file
// (written under its temporary name until clean_up_run), and makes its
// stream the run's output, with note_report_write_failure as its failure
// hook; false when it cannot be created (file_path names it).
bool open_report_file(const char* suffix);
// The run context's output_failed for the report: sets report_write_failed.
void note_report_write_failure();
// The option logs: "\n    Options:\n" and one line per option that differs
// from its default, in a fixed order; "" when none does.
std::string check_option_log();
std::string inspect_option_log();
// The console checker's work with the options of the dialog: banner,
// option log, minabnorm from the filtering level, the data set, the check,
// the report and the time line. Ends normally or by a RunEnd.
void check_run_body(double start_time);
// The console inspector's work with the options of the dialog: banner,
// option log, the saved analysis, the new cases, the records applied, the
// report and the time line. The analysis file is only read: the clean-up
// of an inspection never deletes it.
void inspect_run_body(double start_time);
// Closes the report file, checked, which puts it in place however the run
// ended, and releases every table of the run (an analysis file still being
// written is deleted); a report whose writing failed is deleted and an
// earlier one kept. The status bar goes through "Cleaning up" back to "".
void clean_up_run();

// The check dialog's options as the dialog shows them: outputs below 0 are
// all (0), and each flag is 0 or 1. No option is tested against a range.
void normalise_check_options();
