// The workbench driver's tools: finding windows of a process, reading texts
// and states of another process's controls, typing, waiting and
// screenshots. Every wait is a poll with a time-out, never a bare sleep.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace driver {

constexpr DWORD DEFAULT_WAIT_MS = 15000;

// A Linux path "/x/y" as Wine names it ("Z:\\x\\y"); other paths with
// their slashes turned round.
std::string windows_path(std::string path);
void write_file(const std::string& name, const std::string& bytes);
// The file's bytes, or "<none>" when it cannot be read.
std::string read_file(const std::string& name);

// The names in folder that match pattern ("*.part", say), "." and ".."
// among them for "*".
std::vector<std::string> matching_names(const std::string& folder, const char* pattern);
// Deletes folder and everything in it.
void remove_folder(const std::string& folder);
// Suspends or resumes every thread of process pid; the number of threads
// it reached. A suspended process holds where it is, however long another
// takes.
int suspend_threads(DWORD pid, bool suspend);

// The checks' tally; each check prints one "ok" or "not ok" line.
void check(bool ok, const std::string& what, const std::string& detail = "");
int passed_count();
int failed_count();

// Polls test() every 20 ms until it holds or ms have passed.
bool wait_until(const std::function<bool()>& test, DWORD ms = DEFAULT_WAIT_MS);

std::string class_of(HWND window);
std::string text_of(HWND window);

// A visible top-level window of process pid with that class and title
// (an empty title: any), or null.
HWND find_top_window(DWORD pid, const char* class_name, const char* title);
HWND wait_top_window(DWORD pid, const char* class_name, const char* title, DWORD ms = DEFAULT_WAIT_MS);
bool wait_gone(HWND window, DWORD ms = DEFAULT_WAIT_MS);
// Any visible top-level window, of any process, whose title contains part.
HWND find_window_titled(const char* part);
// Any visible top-level window of process pid other than except, or null.
HWND other_top_window(DWORD pid, HWND except);
// Sends the main window the command (so that its handling has ended when
// the call returns) and tells whether it did nothing: the call returned at
// once and no window of process pid but main shows. A window that showed
// is described in *opened and cancelled. A box of the step before is
// waited out first.
bool command_does_nothing(DWORD pid, HWND main, int command, std::string* opened);

// The texts of a window's static children, joined by "|" (a message box's
// text, for instance), read without messages.
std::string static_texts(HWND window);

// Memory in another process, for the controls' messages that take pointers.
class RemoteBuffer {
public:
    RemoteBuffer(HANDLE process, std::size_t size);
    ~RemoteBuffer();
    void* address() const { return address_; }
    bool write(const void* data, std::size_t size) const;
    bool read(void* data, std::size_t size) const;
    RemoteBuffer(const RemoteBuffer&) = delete;
    RemoteBuffer& operator=(const RemoteBuffer&) = delete;
private:
    HANDLE process_;
    void* address_;
};

// Starts the workbench with folder as its current directory and waits for
// its main window (class "Quorvex", caption " Quorvex"); null when it does
// not appear. Both are checks.
HWND start_workbench(const std::string& exe, const std::string& folder, PROCESS_INFORMATION* process);
// The file-name field of the open-file dialog, in either of its layouts.
HWND file_name_field(HWND open_dialog);

// Loads the menu probe library into the process and waits for its window;
// null when it cannot.
HWND load_menu_probe(HANDLE process, const std::string& library);
// GetMenuState of a command in the main window's menu, read by the probe;
// -1 when unknown.
int menu_state(HWND probe, int command);
// The results window's scroll bar, read by the probe: its position, or
// with maximum its range's upper end; -1 when there is no results window.
int results_scroll(HWND probe, int bar, bool maximum = false);
// Sets the workbench's lines per wheel notch through the probe (for its
// process only); the number before it.
unsigned set_wheel_lines(HWND probe, unsigned lines);

std::string status_text(HANDLE process, HWND status_bar, int part);
std::vector<int> status_parts(HANDLE process, HWND status_bar);

// Types text into an edit control as keystrokes after selecting all of its
// text (so an empty text clears it), and waits until the field shows it.
bool type_into(HWND edit, const std::string& text);

// Sends a command as a control would: WM_COMMAND with BN_CLICKED.
void click(HWND dialog, int control);

// A 24-bit BMP of the window as it is on the screen, into path.
bool save_screenshot(HWND window, const std::string& path);
// A screenshot of the window as <folder>\\<name>.bmp once it has painted
// what it was sent; a check.
void shot(HWND window, const std::string& folder, const std::string& name);
// A message box of process pid with the caption: its texts, after a
// screenshot named shot_name (unless empty) and closing it with OK;
// "<no box>" when none appears.
std::string answer_box(DWORD pid, const char* caption, const std::string& shot_folder = "",
                       const std::string& shot_name = "");
// The screen's colour at a point of a window's client area.
COLORREF client_pixel(HWND window, int x, int y);
// Whether a client rectangle holds a pixel of exactly colour.
bool client_area_has_colour(HWND window, RECT area, COLORREF colour);

}  // namespace driver
