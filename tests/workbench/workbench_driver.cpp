// Drives the workbench under Wine as a user would, from another process:
// finds the main window by its class and caption, posts the main window's
// command numbers, fills and confirms the dialogs, and reads back window
// texts, enabled states, pixels of the data-set panel and the files written.
// Screenshots of the main window and of each dialog go to the screenshot
// folder.
//
// Usage: workbench_driver <workbench.exe> <scratch folder> <screenshot folder>
// (folders as Wine sees them; a Linux path "/x/y" is taken as "Z:\x\y").
// Prints one "ok" / "not ok" line per check and a closing count; the exit
// status is 0 only when every check passed.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "driver_support.h"

using namespace driver;

namespace {

constexpr int CMD_LOCATE = 1, CMD_CHECK = 2, CMD_STOP = 3, CMD_REVIEW = 4, CMD_INSPECT = 5, CMD_REVIEW_NEW = 6,
              CMD_EXIT = 7, CMD_HELP = 10, CMD_ABOUT = 11, CMD_NAMES = 20;
constexpr int LEVEL = 31, CONDITIONS = 32, DEFAULTS = 33, OUTPUTS = 34, SAVE_SIFT = 35, SAVE_LIST = 36;
// The governed commands in slot order, as the enable patterns list them.
constexpr int SLOT_COMMANDS[6] = {CMD_LOCATE, CMD_CHECK, CMD_REVIEW, CMD_INSPECT, CMD_REVIEW_NEW, CMD_STOP};
constexpr COLORREF PRESENT = RGB(0, 0, 127), ABSENT = RGB(155, 155, 155), STEM = RGB(155, 0, 0);

struct Workbench {
    PROCESS_INFORMATION process = {};
    HWND main = nullptr;
    HWND toolbar = nullptr;
    HWND status = nullptr;
    HWND menu_probe = nullptr;
    DWORD pid() const { return process.dwProcessId; }
};

Workbench wb;
std::string scratch;
std::string shots;
std::string probe_library;
std::string wordpad_in_prefix = "C:\\Program Files\\Windows NT\\Accessories\\wordpad.exe";

void shot(HWND window, const char* name) { driver::shot(window, shots, name); }

std::string enabled_pattern() {
    std::string s;
    for (int command : SLOT_COMMANDS)
        s += SendMessageA(wb.toolbar, TB_ISBUTTONENABLED, command, 0) ? 'Y' : 'N';
    return s;
}

char menu_letter(int command) {
    const int state = menu_state(wb.menu_probe, command);
    return state == -1 ? '?' : ((state & (MF_GRAYED | MF_DISABLED)) ? 'N' : 'Y');
}

std::string menu_pattern() {
    std::string s;
    for (int command : SLOT_COMMANDS) s += menu_letter(command);
    return s;
}

bool names_file_enabled() { return menu_letter(CMD_NAMES) == 'Y'; }

// The toolbar's and the menu's enabled states after a command, waited for.
void expect_pattern(const std::string& expected, const std::string& when) {
    wait_until([&] { return enabled_pattern() == expected; }, 10000);
    check(enabled_pattern() == expected, "toolbar " + expected + " " + when, "got " + enabled_pattern());
    check(menu_pattern() == expected, "menu " + expected + " " + when, "got " + menu_pattern());
}

void command(int id) { PostMessageA(wb.main, WM_COMMAND, id, 0); }

// A message box of the workbench with the caption; its texts are returned
// and the box is closed with OK.
std::string answer_box(const char* caption, const char* screenshot = nullptr) {
    return driver::answer_box(wb.pid(), caption, shots, screenshot ? screenshot : "");
}

HWND open_dialog(int id, const char* caption) {
    command(id);
    return wait_top_window(wb.pid(), "#32770", caption);
}

// The window with the keyboard focus in the thread that owns window.
HWND focus_of(HWND window) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
    return info.hwndFocus;
}

int trackbar(HWND dialog) { return static_cast<int>(SendDlgItemMessageA(dialog, LEVEL, TBM_GETPOS, 0, 0)); }
bool ticked(HWND dialog, int control) { return IsDlgButtonChecked(dialog, control) == BST_CHECKED; }
std::string field(HWND dialog, int control) { return text_of(GetDlgItem(dialog, control)); }

void close_dialog(HWND dialog, int button) {
    PostMessageA(dialog, WM_COMMAND, button, 0);
    check(wait_gone(dialog), "dialog closes");
}

// The check dialog's controls against expectations.
void expect_check_dialog(HWND d, int level, const char* conditions, const char* outputs, bool sift, bool list,
                         const std::string& when) {
    const std::string got = std::to_string(trackbar(d)) + " [" + field(d, CONDITIONS) + "] [" +
                            field(d, OUTPUTS) + "] " + (ticked(d, SAVE_SIFT) ? "1" : "0") +
                            (ticked(d, SAVE_LIST) ? "1" : "0");
    const std::string want = std::to_string(level) + " [" + conditions + "] [" + outputs + "] " +
                             (sift ? "1" : "0") + (list ? "1" : "0");
    check(got == want, "check dialog shows " + want + " " + when, "got " + got);
}

// Returns once the user-interface thread has finished what it was doing:
// a message sent from another thread is served only when that thread next
// waits for messages.
void sync_with_workbench() {
    DWORD_PTR r = 0;
    SendMessageTimeoutA(wb.main, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &r);
}

// After a dialog's OK the command starts the run (settings written, the
// commands in their running state, the progress bar shown); the run thread
// then restores the commands and has the bar removed.
void wait_run_end() {
    sync_with_workbench();
    const bool ended = wait_until(
        [] {
            return SendMessageA(wb.toolbar, TB_ISBUTTONENABLED, CMD_LOCATE, 0) != 0 &&
                   !FindWindowExA(wb.main, nullptr, PROGRESS_CLASSA, nullptr);
        },
        10000);
    check(ended, "the run ends: commands restored, progress bar removed");
}

// The data-set panel's line i: whether its text is drawn in colour.
RECT panel_line(int i) { return {120, 110 + 24 * i, 520, 134 + 24 * i}; }

void expect_panel(const char* present, const std::string& when) {
    std::string got;
    const bool ok = wait_until(
        [&] {
            got.clear();
            for (int i = 0; i < 7; i++) {
                const bool navy = client_area_has_colour(wb.main, panel_line(i), PRESENT);
                const bool grey = client_area_has_colour(wb.main, panel_line(i), ABSENT);
                got += navy && !grey ? '1' : (grey && !navy ? '0' : '?');
            }
            return got == present;
        },
        5000);
    check(ok, std::string("panel lines ") + present + " " + when, "got " + got);
}

// Locate Data through the open-file dialog's file-name field.
void locate(const std::string& full_name, const char* screenshot, const std::string& preselected = "") {
    HWND d = open_dialog(CMD_LOCATE, "Open");
    check(d != nullptr, "Locate Data shows the open-file dialog");
    if (!d) return;
    HWND name = file_name_field(d);
    if (!preselected.empty())
        check(text_of(name) == preselected, "open-file dialog preselects " + preselected, "got " + text_of(name));
    if (screenshot) shot(d, screenshot);
    SendMessageA(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(full_name.c_str()));
    PostMessageA(d, WM_COMMAND, IDOK, 0);
    check(wait_gone(d), "open-file dialog closes");
}

void make_data_sets() {
    const char* names = "a.\na: continuous.\nb: x, y.\n";
    CreateDirectoryA((scratch + "\\set1").c_str(), nullptr);
    write_file(scratch + "\\set1\\iris.names", names);
    write_file(scratch + "\\set1\\iris.data", "1,x\n2,y\n");
    write_file(scratch + "\\set1\\iris.quor", "\nreport\n");
    write_file(scratch + "\\set1\\iris.sift", "id=\"x\"\n");
    CreateDirectoryA((scratch + "\\set two").c_str(), nullptr);
    write_file(scratch + "\\set two\\my data.names", names);
    write_file(scratch + "\\set two\\my data.data", "1,x\n");
    write_file(scratch + "\\set two\\my data.sift", "id=\"x\"\n");
    write_file(scratch + "\\set two\\my data.cases", "3,y\n");
    write_file(scratch + "\\set two\\my data.newquor", "\nreport\n");
}

// ---------------------------------------------------------------------------

void start_up(const std::string& exe) {
    wb.main = start_workbench(exe, scratch, &wb.process);
    if (!wb.main) return;
    wb.toolbar = GetDlgItem(wb.main, 1);
    wb.status = GetDlgItem(wb.main, 2);
    wb.menu_probe = load_menu_probe(wb.process.hProcess, probe_library);
    check(wb.menu_probe != nullptr, "menu probe loaded into the workbench");
    check(menu_letter(CMD_HELP) == 'Y' && menu_letter(CMD_ABOUT) == 'Y' && menu_letter(CMD_EXIT) == 'Y',
          "Help, About and Exit enabled");
    check(class_of(wb.toolbar) == "ToolbarWindow32", "toolbar is control 1", class_of(wb.toolbar));
    check(class_of(wb.status) == "msctls_statusbar32", "status bar is control 2", class_of(wb.status));
    RECT r;
    GetWindowRect(wb.main, &r);
    check(r.right - r.left == 600 && r.bottom - r.top == 400, "main window is 600 x 400",
          std::to_string(r.right - r.left) + " x " + std::to_string(r.bottom - r.top));
    check(SendMessageA(wb.toolbar, TB_BUTTONCOUNT, 0, 0) == 11, "toolbar has 11 buttons");

    RECT client;
    GetClientRect(wb.main, &client);
    const int w = client.right;
    const std::vector<int> parts = status_parts(wb.process.hProcess, wb.status);
    check(parts == std::vector<int>{w / 2, 5 * w / 6, -1}, "status bar parts end at w/2, 5w/6 and the end",
          parts.size() == 3 ? std::to_string(parts[0]) + "," + std::to_string(parts[1]) : "count " +
                                  std::to_string(parts.size()));
    for (int part = 0; part < 3; part++)
        check(status_text(wb.process.hProcess, wb.status, part).empty(),
              "status part " + std::to_string(part) + " empty at start");

    expect_pattern("YNNNNN", "at start-up");
    check(!names_file_enabled(), "names file greyed at start-up");
    shot(wb.main, "main-window-start");
    const RECT panel = {30, 60, client.right, client.bottom - 30};
    check(!client_area_has_colour(wb.main, panel, PRESENT) && !client_area_has_colour(wb.main, panel, ABSENT) &&
              !client_area_has_colour(wb.main, panel, STEM),
          "panel blank before a data set is located");
}

void tooltips() {
    HWND tips = reinterpret_cast<HWND>(SendMessageA(wb.toolbar, TB_GETTOOLTIPS, 0, 0));
    check(tips != nullptr, "toolbar has tooltips");
    if (!tips) return;
    const struct {
        int command;
        const char* text;
    } expected[] = {{CMD_LOCATE, "Locate Data"},    {CMD_CHECK, "Check Data"},
                    {CMD_REVIEW, "Review Output"},  {CMD_INSPECT, "Inspect New Data"},
                    {CMD_REVIEW_NEW, "Review Output"}, {CMD_STOP, "Stop"}};
    for (const auto& e : expected) {
        struct Remote {
            TOOLINFOA info;
            char text[256];
        } r = {};
        RemoteBuffer remote(wb.process.hProcess, sizeof r);
        r.info.cbSize = sizeof r.info;
        r.info.hwnd = wb.toolbar;
        r.info.uId = e.command;
        r.info.lpszText = static_cast<char*>(remote.address()) + offsetof(Remote, text);
        remote.write(&r, sizeof r);
        SendMessageA(tips, TTM_GETTEXTA, sizeof r.text, reinterpret_cast<LPARAM>(remote.address()));
        remote.read(&r, sizeof r);
        r.text[sizeof r.text - 1] = '\0';
        check(std::string(r.text) == e.text, std::string("tooltip of command ") + std::to_string(e.command) +
                                                 " is \"" + e.text + "\"", std::string("got \"") + r.text + "\"");
    }
}

void about() {
    command(CMD_ABOUT);
    const std::string text = answer_box("Quorvex", "about-box");
    check(text == "Quorvex 2.02", "About shows \"Quorvex 2.02\"", text);
}

// A greyed command whose message arrives all the same does nothing: each
// opens no window and the commands stay as they were.
void greyed_commands_do_nothing(std::initializer_list<int> commands, const std::string& pattern,
                                const std::string& when) {
    for (int id : commands) {
        std::string opened;
        check(command_does_nothing(wb.pid(), wb.main, id, &opened),
              "greyed command " + std::to_string(id) + " does nothing " + when, opened);
    }
    expect_pattern(pattern, "after the greyed commands " + when);
}

// At start-up only Locate Data is enabled: Check Data, which would ask for
// options with no data set, and the rest do nothing.
void check_without_data() {
    greyed_commands_do_nothing({CMD_CHECK, CMD_STOP, CMD_REVIEW, CMD_INSPECT, CMD_REVIEW_NEW, CMD_NAMES},
                               "YNNNNN", "at start-up");
    check(!names_file_enabled(), "names file still greyed");
}

void locate_first_data_set() {
    locate(scratch + "\\set1\\iris.data", "open-file-dialog");
    expect_pattern("YYYNNN", "after locating iris (.quor, .sift, no .cases)");
    check(names_file_enabled(), "names file enabled once a stem exists");
    check(text_of(wb.main) == " Quorvex", "caption unchanged by Locate Data");
    expect_panel("1100110", "for iris");
    check(client_area_has_colour(wb.main, {90, 75, 490, 107}, STEM), "stem drawn in dark red");
    shot(wb.main, "main-window-located");
}

void check_dialog_and_settings() {
    const std::string qset = scratch + "\\set1\\iris.qset";
    // First check of a data set: the defaults; the trackbar and the edit
    // rules change the options; OK writes them.
    HWND d = open_dialog(CMD_CHECK, "Data Checking Options");
    if (!d) return check(false, "check dialog opens");
    expect_check_dialog(d, 50, "4 ", "", true, false, "at the first check");
    shot(d, "check-dialog");
    check(focus_of(d) == GetDlgItem(d, LEVEL), "the check dialog starts with the focus on the trackbar");
    SendDlgItemMessageA(d, LEVEL, TBM_SETPOS, TRUE, 37);
    check(type_into(GetDlgItem(d, OUTPUTS), "1234"), "Maximum outputs takes 1234 typed", field(d, OUTPUTS));
    click(d, SAVE_LIST);
    check(wait_until([&] { return ticked(d, SAVE_LIST); }), "Save list of case numbers ticks on a click");
    close_dialog(d, IDOK);
    wait_run_end();
    check(read_file(qset) == "37 4 123 1 1\n", "OK writes \"37 4 123 1 1\" (typed 1234 is 123)",
          read_file(qset));
    expect_pattern("YYYNNN", "after the check run ends");

    // Read back; Defaults shows the first check's values; Cancel keeps the file.
    d = open_dialog(CMD_CHECK, "Data Checking Options");
    if (!d) return check(false, "check dialog opens again");
    expect_check_dialog(d, 37, "4 ", "123 ", true, true, "from the settings file");
    click(d, DEFAULTS);
    wait_until([&] { return trackbar(d) == 50; }, 5000);
    expect_check_dialog(d, 50, "4 ", "", true, false, "after Defaults");
    close_dialog(d, IDCANCEL);
    check(read_file(qset) == "37 4 123 1 1\n", "Cancel leaves the settings file", read_file(qset));

    // A file of only two numbers: the three others take their defaults.
    write_file(qset, "37.5 2");
    d = open_dialog(CMD_CHECK, "Data Checking Options");
    if (!d) return check(false, "check dialog opens on two numbers");
    expect_check_dialog(d, 37, "2 ", "", true, false, "from \"37.5 2\"");
    close_dialog(d, IDOK);
    wait_run_end();
    check(read_file(qset) == "37 2 0 1 0\n", "\"37.5 2\" is written back as \"37 2 0 1 0\"", read_file(qset));

    // Save sift file off in the file; the box toggles; a cleared Maximum
    // conditions keeps the last number in it; a cleared Maximum outputs is all.
    write_file(qset, "60 3 25 0 0\n");
    d = open_dialog(CMD_CHECK, "Data Checking Options");
    if (!d) return check(false, "check dialog opens on five numbers");
    expect_check_dialog(d, 60, "3 ", "25 ", false, false, "from \"60 3 25 0 0\"");
    click(d, SAVE_SIFT);
    check(wait_until([&] { return ticked(d, SAVE_SIFT); }), "Save sift file ticks on a click");
    check(type_into(GetDlgItem(d, CONDITIONS), "7"), "Maximum conditions takes 7 typed");
    check(type_into(GetDlgItem(d, CONDITIONS), ""), "Maximum conditions cleared");
    check(type_into(GetDlgItem(d, OUTPUTS), ""), "Maximum outputs cleared");
    close_dialog(d, IDOK);
    wait_run_end();
    check(read_file(qset) == "60 7 0 1 0\n", "cleared fields: conditions keep 7, outputs all", read_file(qset));
}

void review_commands() {
    // Sent, not posted: when it returns the viewer of the last run has been
    // replaced, and no command is left in the queue to act later.
    DWORD_PTR sent = 0;
    SendMessageTimeoutA(wb.main, WM_COMMAND, CMD_REVIEW, 0, SMTO_NORMAL, 10000, &sent);
    HWND results = wait_top_window(wb.pid(), "ResWindow", " Results for iris");
    check(results != nullptr, "Review Output opens \" Results for iris\"");
    if (results) {
        // min(800, 3/4 of the work area's right edge) by min(600, 3/4 of its bottom edge).
        RECT work, r;
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        GetWindowRect(results, &r);
        const int w = static_cast<int>(std::min(800.0, 0.75 * work.right));
        const int h = static_cast<int>(std::min(600.0, 0.75 * work.bottom));
        check(r.right - r.left == w && r.bottom - r.top == h,
              "results window is " + std::to_string(w) + " x " + std::to_string(h),
              std::to_string(r.right - r.left) + " x " + std::to_string(r.bottom - r.top));
        PostMessageA(results, WM_CLOSE, 0, 0);
        check(wait_gone(results), "results window closes");
    }
    // A report deleted behind the program's back leaves its command enabled.
    const std::string report = scratch + "\\set1\\iris.quor";
    const bool moved = MoveFileA(report.c_str(), (report + ".away").c_str()) != 0;
    check(moved, "iris.quor moved away");
    command(CMD_REVIEW);
    const std::string text = answer_box("Error", "cannot-open-box");
    check(text == "Cannot open file iris\n" || text == "Cannot open file iris",
          "Review Output without .quor: the box \"Cannot open file iris\"", text);
    if (moved) MoveFileA((report + ".away").c_str(), report.c_str());
    greyed_commands_do_nothing({CMD_REVIEW_NEW, CMD_INSPECT}, "YYYNNN", "without .newquor and .cases");
}

// Stop while no run is in progress is greyed: its message changes nothing.
void stop_while_idle() {
    greyed_commands_do_nothing({CMD_STOP}, "YYYNNN", "while idle (Stop)");
    check(names_file_enabled(), "names file stays enabled");
}

void locate_second_data_set() {
    locate(scratch + "\\set two\\my data.data", nullptr, "iris.data");
    expect_pattern("YYNYYN", "after locating \"my data\" (.sift, .cases, .newquor, no .quor)");
    expect_panel("1101011", "for \"my data\"");
}

void inspection_dialog() {
    HWND d = open_dialog(CMD_INSPECT, "New Data Inspection Options");
    check(d != nullptr, "Inspect New Data shows \"New Data Inspection Options\"");
    if (!d) return;
    check(field(d, OUTPUTS).empty() && !ticked(d, SAVE_LIST), "inspection dialog opens empty and clear");
    shot(d, "inspect-dialog");
    check(type_into(GetDlgItem(d, OUTPUTS), "25"), "Maximum outputs takes 25 typed");
    click(d, SAVE_LIST);
    check(wait_until([&] { return ticked(d, SAVE_LIST); }), "inspection's Save list ticks on a click");
    click(d, DEFAULTS);
    check(wait_until([&] { return field(d, OUTPUTS).empty() && !ticked(d, SAVE_LIST); }, 5000),
          "Defaults empties Maximum outputs and clears the box");
    check(type_into(GetDlgItem(d, OUTPUTS), "12"), "Maximum outputs takes 12 typed");
    click(d, SAVE_LIST);
    close_dialog(d, IDOK);
    wait_run_end();
    expect_pattern("YYNYYN", "after the inspection run ends");
    d = open_dialog(CMD_INSPECT, "New Data Inspection Options");
    if (!d) return check(false, "inspection dialog opens again");
    check(field(d, OUTPUTS).empty() && !ticked(d, SAVE_LIST), "inspection dialog reopens empty and clear");
    // Escape reaches the dialog manager through the focused control.
    HWND focus = focus_of(d);
    PostMessageA(focus ? focus : d, WM_KEYDOWN, VK_ESCAPE, 1);
    check(wait_gone(d), "Escape cancels the inspection dialog");
    expect_pattern("YYNYYN", "after the cancelled inspection");
}

void wordpad() {
    command(CMD_NAMES);
    HWND editor = nullptr;
    wait_until([&] { return (editor = find_window_titled("my data.names")) != nullptr; }, 30000);
    check(editor != nullptr, "names file opens \"my data.names\" in WordPad (quoted name)");
    if (editor) {
        shot(editor, "wordpad-names-file");
        DWORD pid = 0;
        GetWindowThreadProcessId(editor, &pid);
        PostMessageA(editor, WM_CLOSE, 0, 0);
        wait_gone(editor);
    }
}

void wordpad_missing(const std::string& prefix_wordpad) {
    // With neither install path present: the warning box, captioned with
    // the file name.
    const std::string moved = prefix_wordpad + ".away";
    if (!MoveFileA(prefix_wordpad.c_str(), moved.c_str()))
        return check(false, "WordPad of the prefix moved away", prefix_wordpad);
    command(CMD_NAMES);
    const std::string text = answer_box("my data.names", "wordpad-missing-box");
    check(text == "Cannot find WordPad in Accessories folder", "without WordPad: the warning box", text);
    MoveFileA(moved.c_str(), prefix_wordpad.c_str());
}

void resized() {
    SetWindowPos(wb.main, nullptr, 0, 0, 700, 450, SWP_NOMOVE | SWP_NOZORDER);
    RECT client;
    GetClientRect(wb.main, &client);
    const int w = client.right;
    std::vector<int> parts;
    const bool ok = wait_until([&] {
        parts = status_parts(wb.process.hProcess, wb.status);
        return parts == std::vector<int>{w / 2, 5 * w / 6, -1};
    }, 5000);
    check(ok, "a resized window's status parts end at w/2, 5w/6 and the end");
    RECT bar, main;
    GetWindowRect(wb.status, &bar);
    GetWindowRect(wb.main, &main);
    POINT bottom = {0, client.bottom};
    ClientToScreen(wb.main, &bottom);
    check(bar.bottom == bottom.y && bar.right - bar.left == w, "the status bar follows the window's bottom edge");
    shot(wb.main, "main-window-resized");
}

void long_stem_refused() {
    // A data file whose name fits, while "<folder>\<stem>.newquor" would
    // not; a deep folder keeps the stem short enough to read in the box.
    const std::string deep = scratch + "\\set two\\" + std::string(150, 'd');
    CreateDirectoryA(deep.c_str(), nullptr);
    const std::string folder = deep + "\\";
    const std::size_t room = 259 - folder.size() - std::string(".newquor").size();
    const std::string stem(room + 1, 'L');
    const std::string full = folder + stem + ".data";
    if (full.size() >= 260) return check(false, "scratch folder short enough for the long-name test");
    write_file(full, "1,x\n");
    locate(full, nullptr);
    const std::string text = answer_box("Error", "name-too-long-box");
    check(text.find("is too long") != std::string::npos, "a stem too long to use is refused with a box", text);
    expect_pattern("YYNYYN", "after the refused stem");
    expect_panel("1101011", "still \"my data\" after the refused stem");
    DeleteFileA(full.c_str());
}

void help() {
    command(CMD_HELP);
    DWORD_PTR r = 0;
    const bool returned = wait_until(
        [&] { return SendMessageTimeoutA(wb.main, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &r) != 0; }, 30000);
    check(returned, "Help returns to the main window");
    HWND viewer = nullptr;
    wait_until([&] { return (viewer = find_window_titled("Quorvex Help")) != nullptr; }, 5000);
    // The viewer's caption is the help file's own title: the file beside
    // the program was found and read (its pages stay blank without a
    // browser engine in the test's prefix).
    check(viewer != nullptr, "Help shows QuorvexHelp.chm (\"Quorvex Help\")");
    if (viewer) shot(viewer, "help-window");
}

void exit_program() {
    command(CMD_EXIT);
    check(WaitForSingleObject(wb.process.hProcess, 20000) == WAIT_OBJECT_0, "Exit ends the program");
    DWORD code = 1;
    GetExitCodeProcess(wb.process.hProcess, &code);
    check(code == 0, "exit status 0", std::to_string(code));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::printf("usage: workbench_driver <workbench.exe> <scratch folder> <screenshot folder>\n");
        return 2;
    }
    const std::string exe = windows_path(argv[1]);
    scratch = windows_path(argv[2]);
    shots = windows_path(argv[3]);
    // The probe library lies beside the driver.
    char own[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, own, sizeof own);
    probe_library = own;
    probe_library = probe_library.substr(0, probe_library.find_last_of('\\') + 1) + "menu_probe.dll";
    CreateDirectoryA(scratch.c_str(), nullptr);
    CreateDirectoryA(shots.c_str(), nullptr);
    make_data_sets();

    start_up(exe);
    if (wb.main) {
        tooltips();
        about();
        check_without_data();
        locate_first_data_set();
        check_dialog_and_settings();
        review_commands();
        stop_while_idle();
        locate_second_data_set();
        inspection_dialog();
        wordpad();
        wordpad_missing(wordpad_in_prefix);
        long_stem_refused();
        resized();
        help();
        exit_program();
    }
    if (wb.process.hProcess && WaitForSingleObject(wb.process.hProcess, 0) == WAIT_TIMEOUT)
        TerminateProcess(wb.process.hProcess, 1);
    std::printf("%d passed, %d failed\n", passed_count(), failed_count());
    return failed_count() == 0 && passed_count() > 0 ? 0 : 1;
}
