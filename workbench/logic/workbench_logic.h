// workbench/logic/: the workbench's rules that need no window system, kept
// apart so that the native unit tests reach them: the data-set files and
// the panel's texts, the enable patterns, the settings file <stem>.qset,
// the option dialogs' field rules, the status-bar texts and the progress
// arithmetic, and the names handed to the help viewer and to WordPad.
//
// Layering: this folder includes data/, engine/engine.h and platform/; it
// never includes <windows.h> or a header of workbench/ itself. The Win32
// program (workbench/*.cpp) calls these functions and owns every window.
#pragma once

#include <array>
#include <cstdint>
#include <string>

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

constexpr const char* WORKBENCH_RELEASE = "2.02";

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
// 1 for each file that opens for reading now, else 0.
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
