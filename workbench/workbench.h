// workbench/: the desktop program. One main window with its menu, toolbar,
// status bar and data-set panel; the option dialogs; the runs on a run
// thread; the results viewer.
//
// Layering: this folder may include <windows.h>, workbench/logic/ and the
// folders below it (run/ and the stages it runs); no other folder includes
// it but the workbench's test drivers. The rules that
// need no window system live in workbench/logic/ so that the native tests
// reach them; the files here apply them to windows.
//
// Threads: every window belongs to the user-interface thread, the process's
// first thread, which owns the globals below unless a line says otherwise.
// A run thread (runs.cpp) reaches the windows only by SendMessageA,
// EnableMenuItem and InvalidateRect, so the user-interface thread must keep
// serving its messages during a run; it never waits for the run thread.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "workbench/logic/workbench_logic.h"

// ---------------------------------------------------------------------------
// Resources (resources/quorvex.rc)

constexpr int TOOLBAR_BITMAP_ID = 50;  // five 24 x 24 images
constexpr int MAIN_ICON_ID = 51;       // 32 x 32 and 16 x 16
constexpr int TOOLBAR_IMAGE_COUNT = 5;
constexpr int TOOLBAR_IMAGE_SIZE = 24;
constexpr int TOOLBAR_CONTROL_ID = 1;
constexpr int STATUS_BAR_CONTROL_ID = 2;

// Window classes; each class's menu resource carries the class's name.
constexpr const char* MAIN_CLASS_NAME = "Quorvex";
constexpr const char* RESULTS_CLASS_NAME = "ResWindow";
constexpr const char* MAIN_WINDOW_TITLE = " Quorvex";

// Sent by a run thread that ends without a report to show: the main window
// removes the progress bar (it belongs to the user-interface thread).
constexpr UINT RUN_ENDED_MESSAGE = WM_APP + 1;
// Posted by a run thread as its last act, with the run's number in wParam:
// the thread touches no window or file after it.
constexpr UINT RUN_FINISHED_MESSAGE = WM_APP + 2;

// ---------------------------------------------------------------------------
// Globals of the user-interface thread (main_window.cpp)

extern HINSTANCE program_instance;
extern HWND main_window;
extern HMENU main_menu;
extern HWND toolbar;
extern HWND status_bar;              // null until the main window is created
extern int status_bar_height;        // pixels, measured once at creation
extern HICON main_icon;              // 32 x 32 image of icon 51
extern int results_width;            // every results window, fixed at start-up
extern int results_height;
// The stem buffer; file_stem (data.h) points at it from the main window's
// creation on. Written only by Locate Data, which is greyed during a run.
extern char located_stem[STEM_CAPACITY];
// Per data-set file, 1 when it opened for reading at its last test. Written
// by the panel's repaint and by the end of a run; each entry is one byte
// that each writer sets to its own test's result.
extern std::uint8_t file_present[DATA_SET_FILE_COUNT];

LRESULT CALLBACK main_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
void apply_enable_pattern(const char* pattern);
// Whether command's item in menu, or its button on bar (null: none), is
// greyed. The window system sends no command for a greyed item or button;
// one that arrives all the same (posted by another program, or queued
// before the commands changed) does nothing.
bool command_is_disabled(HMENU menu, HWND bar, int command);
void test_data_set_files();
void destroy_progress_bar();

// ---------------------------------------------------------------------------
// Locate Data (locate_data.cpp)

// Shows the open-file dialog; on a choice leaves the new stem in stem
// (STEM_CAPACITY bytes) and returns 1; 0 when cancelled, failed, or when the
// chosen file's stem cannot name its data set's files (after a box).
int locate_data_file(HWND owner, char* stem);

// ---------------------------------------------------------------------------
// Help and WordPad (help_and_wordpad.cpp)

extern std::uint8_t help_opened;
extern const char* program_directory;  // null until Help is first chosen

void get_program_directory();
void show_help();
void close_help();
// Starts WordPad on file_name without waiting; 1 when it started, 0 after
// the warning box "Cannot find WordPad in Accessories folder".
int open_in_wordpad(const char* file_name);

// ---------------------------------------------------------------------------
// Option dialogs (option_dialogs.cpp)

INT_PTR CALLBACK check_options_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK inspect_options_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
void check_data_command();
void inspect_new_data_command();

// ---------------------------------------------------------------------------
// Status bar, progress bar and error boxes (status_bar.cpp)

extern HWND progress_control;  // null outside a run and after Stop

void create_progress_bar();
void set_gui_phase(int phase);
void update_gui_progress(int n);
void set_counter_text(const char* label, int n);
void show_error_box(int kind, const char* name);

// The engine's progress sink inside a workbench run: phases and counts go
// to the status bar and the progress bar.
class StatusBarProgress final : public ProgressSink {
public:
    void set_phase(int phase) override;
    void report(int n) override;
};

// ---------------------------------------------------------------------------
// Runs (runs.cpp)

// Set by Stop (user-interface thread), cleared when a run starts; read by
// the run thread and the pool's workers without a lock. Atomic, so those
// reads race with no write; a reader that sees the old value sees the new
// one at its next polling point.
extern std::atomic<bool> stop_requested;
extern int review_command;         // CMD_REVIEW_OUTPUT or CMD_REVIEW_NEW_OUTPUT
extern HANDLE run_thread_handle;   // closed by the user-interface thread
// User-interface thread: 1 from a run's start until its thread has posted
// RUN_FINISHED_MESSAGE (after finish_run), so while files may be written.
extern std::uint8_t run_in_progress;

// Start one run thread of the kind; the main window is then in its running
// state until the thread's finish_run restores the commands.
void start_check_run();
void start_inspect_run();
// Every end of a run passes here, on the run thread (number: the run's):
// re-test the files, restore the commands, show the report unless the user
// stopped the run or none was written, and post RUN_FINISHED_MESSAGE. The
// thread's routine returns right after it (a return, not the runtime's
// thread end, so destructors run).
void finish_run(bool report_written, std::uintptr_t number);
// The user-interface thread's side of RUN_FINISHED_MESSAGE: true when it
// ended the run in progress (not an earlier one's late message).
bool run_finished(WPARAM number);
// After the message loop: lets a run thread that has finished leave its
// routine before the process ends, and closes its handle.
void wait_for_finished_run();

// ---------------------------------------------------------------------------
// Results viewer (results_window.cpp, results_view.cpp, rich_text_copy.cpp,
// printing.cpp)
//
// At most one viewer exists. Its lines are result_lines (workbench_logic.h),
// loaded once at its creation; the globals below belong to the
// user-interface thread and describe the one viewer.

// The viewer's commands: its menu's, and the system menu's added item.
enum ResultsCommand : int {
    RESULTS_SWITCH_TO_WORDPAD = 1,
    RESULTS_EXIT = 7,
    RESULTS_PRINT = 31,
    RESULTS_SELECT_ALL = 32,
    RESULTS_COPY = 33,
};
// The print box's control that names the file.
constexpr int PRINT_BOX_FILE_CONTROL = 31;

extern HWND results_window;             // null when there is none
extern std::string results_file_name;   // "<stem>.<suffix>" of the report shown
extern HFONT plain_font;                // the report font, screen size
extern HFONT underline_font;            // the same, underlined
extern int char_width;                  // pixels per character cell, at least 1
extern int line_height;                 // pixels per text row, at least 1
extern int text_width;                  // pixels of the longest stored line
extern int top_line;                    // 0..v_scroll_max: the line in row 1
extern int h_scroll_pos;                // 0..h_scroll_max, in characters
// The selected lines run from the smaller to the larger end, both
// included; both -1: none; the moving end alone -1: from line 0.
extern int selection_anchor;
extern int selection_end;

LRESULT CALLBACK results_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Opens the viewer on "<stem>.<suffix>", closing an open one first; the box
// "Cannot open file" when the report cannot be read.
void open_results_window(const char* suffix);
void close_results_window();
// The report font's face (REPORT_FONT_FACE) in tenths of a point, its
// height following the device's vertical resolution by the font rule; the
// context's state is left as it was. It asks for a fixed-pitch modern
// font too, so that a device without the face still gets one whose
// columns line up.
HFONT create_report_font(HDC dc, int tenths, bool underline);
// The workbench's box for memory that ran out outside a run.
void show_allocation_box();

// Painting, scrolling and selecting (results_view.cpp).
void reset_results_view();
void size_results_view(HWND window, int width, int height);
void scroll_results_vertically(HWND window, int request, int thumb);
void scroll_results_horizontally(HWND window, int request, int thumb);
// The wheel turned by wheel_delta (WHEEL_DELTA a notch, positive away
// from the user): the system's lines per notch, or a page.
void turn_results_wheel(HWND window, int wheel_delta);
void press_results_key(HWND window, WPARAM key);
void press_results_button(HWND window, LPARAM position);
void drag_results_selection(HWND window, WPARAM buttons, LPARAM position);
void release_results_button(HWND window, LPARAM position);
void paint_results(HWND window);
void select_all_results(HWND window);

// Copy: the selection as rich text on the clipboard (rich_text_copy.cpp).
void copy_selected_results();

// Print: every stored line on the chosen printer (printing.cpp). While a
// document prints, the page loop keeps the lines it prints: a second Print
// is refused, and a viewer destroyed meanwhile leaves its lines to the page
// loop, which releases them when the document is done.
void print_results();
// Releases the viewer's lines, or hands them to the page loop that is
// printing them; result_lines is empty afterwards either way.
void release_viewer_lines();
INT_PTR CALLBACK print_abort_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
BOOL CALLBACK print_abort_proc(HDC context, int error);
