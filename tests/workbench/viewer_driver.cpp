// Drives the workbench's results viewer under Wine from another process: a
// real report written by the console checker, opened with Review Output;
// its colours on the screen; Select All and Copy against the rich text the
// logic library makes for the same file; Copy without a selection and with
// the clipboard held; keys, the scroll bar's thumb, the wheel, mouse
// selection with auto-scroll; Print without a printer; WordPad and Exit.
// Then, when run-viewer has a print server for it (QUORVEX_PRINT_HANDSHAKE names the
// folder where the two agree), a second workbench prints for real: a short
// report, a long one closed and printed again while it spools, and one
// cancelled with Escape in the print box. Screenshots go to the screenshot
// folder, with the text each held document must carry.
//
// Usage: viewer_driver <workbench.exe> <scratch folder> <screenshot folder>
// (as run-driver passes them, started by run-viewer). quorvex.exe lies beside the workbench. Prints
// one "ok" / "not ok" line per check and a closing count; the exit status is
// 0 only when every check passed.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "driver_support.h"
#include "workbench/workbench.h"

using namespace driver;

namespace {

constexpr int CMD_LOCATE = 1, CMD_REVIEW = 4, CMD_REVIEW_NEW = 6, CMD_EXIT = 7;
constexpr int VIEW_WORDPAD = 1, VIEW_EXIT = 7, VIEW_PRINT = 31, VIEW_SELECT_ALL = 32, VIEW_COPY = 33;
constexpr COLORREF NAVY = RGB(0, 0, 128), RED = RGB(255, 0, 0), GREEN = RGB(0, 128, 0),
                   YELLOW = RGB(255, 255, 0);

struct Workbench {
    PROCESS_INFORMATION process = {};
    HWND main = nullptr;
    HWND probe = nullptr;
    DWORD pid() const { return process.dwProcessId; }
};

Workbench wb;
std::string scratch;  // the data set's folder
std::string shots;
std::string program_folder;  // the workbench's, with quorvex.exe and the probe
UINT rtf_format = 0;

// The text metrics of the report font on a device, made by the
// workbench's own create_report_font (linked in from the workbench).
TEXTMETRICA report_font_metrics(HDC dc, int tenths) {
    HFONT f = create_report_font(dc, tenths, false);
    HGDIOBJ old = SelectObject(dc, f);
    TEXTMETRICA tm = {};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    DeleteObject(f);
    return tm;
}

// Whether the report font that create_report_font makes on a device is
// fixed-pitch: its metrics say so, and ten narrow letters are as wide as
// ten wide ones. face gets the face the device's font mapper chose.
bool report_font_is_fixed(HDC dc, int tenths, std::string* face) {
    HFONT f = create_report_font(dc, tenths, false);
    HGDIOBJ old = SelectObject(dc, f);
    TEXTMETRICA tm = {};
    GetTextMetricsA(dc, &tm);
    char name[LF_FACESIZE] = "";
    GetTextFaceA(dc, sizeof name, name);
    SIZE narrow = {}, wide = {};
    GetTextExtentPoint32A(dc, "iiiiiiiiii", 10, &narrow);
    GetTextExtentPoint32A(dc, "WWWWWWWWWW", 10, &wide);
    SelectObject(dc, old);
    DeleteObject(f);
    *face = name;
    // The bit TMPF_FIXED_PITCH set means a variable pitch.
    return !(tm.tmPitchAndFamily & TMPF_FIXED_PITCH) && narrow.cx > 0 && narrow.cx == wide.cx;
}

// The viewer's cell size: the report font's screen size.
int view_line_height = 0;
int view_char_width = 0;

void measure_view_font() {
    HDC dc = GetDC(nullptr);
    const TEXTMETRICA tm = report_font_metrics(dc, SCREEN_FONT_TENTHS);
    std::string face;
    const bool fixed = report_font_is_fixed(dc, SCREEN_FONT_TENTHS, &face);
    ReleaseDC(nullptr, dc);
    view_line_height = tm.tmHeight + tm.tmExternalLeading;
    view_char_width = tm.tmAveCharWidth;
    check(fixed, "the viewer's font on the screen is fixed-pitch (" + face + ")");
}

// Runs the console checker in the data set's folder, its standard output
// into report; its exit status.
DWORD run_checker(const std::string& stem, const std::string& report) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE out = CreateFileA(report.c_str(), GENERIC_WRITE, 0, &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
    if (out == INVALID_HANDLE_VALUE) return 99;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = out;
    si.hStdError = out;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    const std::string exe = program_folder + "quorvex.exe";
    std::string line = "\"" + exe + "\" -f " + stem;
    PROCESS_INFORMATION p = {};
    DWORD code = 98;
    if (CreateProcessA(exe.c_str(), &line[0], nullptr, nullptr, TRUE, 0, nullptr, scratch.c_str(), &si, &p)) {
        WaitForSingleObject(p.hProcess, 60000);
        GetExitCodeProcess(p.hProcess, &code);
        CloseHandle(p.hThread);
        CloseHandle(p.hProcess);
    }
    CloseHandle(out);
    return code;
}

// A report of many lines, some wider than the window: room to scroll both
// ways. Lines 2..4 are the option echo.
std::string long_report(int blocks) {
    std::string text =
        "\nQuorvex [Release 2.02]  \tTue Dec 15 10:48:21 2026\n----------------------\n\n"
        "    Options:\n\tApplication `hospital'\n\tMaximum outputs 500\n\n"
        "Read 1000 cases (7 attributes) from hospital.cases\n\n" +
        std::to_string(blocks) + " possible anomalies identified\n\n";
    for (int i = 1; i <= blocks; i++) {
        const std::string n = std::to_string(i);
        text += "case " + n + ": (label P" + std::string(4 - std::min<std::size_t>(4, n.size()), '0') + n +
                ")  [0." + std::to_string(100 + i % 900).substr(0, 3) + "]\n";
        text += "\tage = " + std::to_string(90 + i % 10) + "  (39 cases, mean 7, 38 <= 15)" +
                (i % 7 == 0 ? std::string(120, '.') : std::string()) + "\n";
        text += "\t    ward in {maternity, paediatric} [maternity]\n\n";
    }
    return text + "\nTime: 0.1 secs\n";
}

const std::string ZERO_REPORT =
    "\nQuorvex [Release 2.02]  \tTue Dec 15 10:48:21 2026\n----------------------\n\n"
    "    Options:\n\tApplication `hospital'\n\n"
    "Read 3 cases (7 attributes) from hospital.cases\n\n"
    "0 possible anomalies identified\n\n\nTime: 0.0 secs\n";

// The stored lines of a report file as the viewer loads them.
std::vector<std::string> lines_of(const std::string& file) {
    std::vector<std::string> lines;
    std::FILE* f = std::fopen(file.c_str(), "r");
    if (!f) return lines;
    if (load_result_lines(f))
        for (int i = 0; i < result_line_count; i++) lines.emplace_back(result_lines[i]);
    std::fclose(f);
    release_result_lines();
    return lines;
}

std::string expected_rich_text(const std::vector<std::string>& lines, int first, int last) {
    std::vector<const char*> pointers;
    for (const std::string& l : lines) pointers.push_back(l.c_str());
    return rich_text_document(pointers.data(), first, last);
}

// ---------------------------------------------------------------------------
// The clipboard, read and written from the driver's side.

std::vector<UINT> clipboard_formats() {
    std::vector<UINT> formats;
    if (!OpenClipboard(nullptr)) return formats;
    for (UINT f = 0; (f = EnumClipboardFormats(f)) != 0;) formats.push_back(f);
    CloseClipboard();
    return formats;
}

std::string clipboard_data(UINT format) {
    if (!OpenClipboard(nullptr)) return "<not opened>";
    std::string text = "<none>";
    HANDLE data = GetClipboardData(format);
    if (data) {
        const char* bytes = static_cast<const char*>(GlobalLock(data));
        if (bytes) {
            const SIZE_T size = GlobalSize(data);
            text.assign(bytes, strnlen(bytes, size));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

void put_clipboard_text(const std::string& text) {
    if (!OpenClipboard(nullptr)) return;
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
}

// ---------------------------------------------------------------------------

void command(int id) { PostMessageA(wb.main, WM_COMMAND, id, 0); }

void sync(HWND window) {
    DWORD_PTR r = 0;
    SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &r);
}

// Sends a message and returns once the viewer has handled it. Messages
// sent from another thread are served before posted ones, so everything
// whose order matters goes this way; only what opens a modal box (whose
// message loop would hold the reply) is posted.
void send(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    DWORD_PTR r = 0;
    SendMessageTimeoutA(window, message, wparam, lparam, SMTO_NORMAL, 20000, &r);
}

void start(const std::string& exe) {
    wb.main = start_workbench(exe, scratch, &wb.process);
    if (!wb.main) return;
    wb.probe = load_menu_probe(wb.process.hProcess, program_folder + "menu_probe.dll");
    check(wb.probe != nullptr, "probe loaded into the workbench");
}

void locate(const std::string& full_name) {
    command(CMD_LOCATE);
    HWND d = wait_top_window(wb.pid(), "#32770", "Open");
    check(d != nullptr, "Locate Data shows the open-file dialog");
    if (!d) return;
    SendMessageA(file_name_field(d), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(full_name.c_str()));
    PostMessageA(d, WM_COMMAND, IDOK, 0);
    check(wait_gone(d), "open-file dialog closes");
}

HWND open_viewer(int review_command) {
    command(review_command);
    HWND viewer = wait_top_window(wb.pid(), "ResWindow", " Results for hospital");
    if (viewer) sync(viewer);
    return viewer;
}

void close_viewer(HWND viewer) {
    send(viewer, WM_COMMAND, VIEW_EXIT, 0);
    check(wait_gone(viewer), "Exit closes the viewer");
}

int scroll_pos(int bar) { return results_scroll(wb.probe, bar); }

// Posts a message and waits for the scroll position to settle on want.
void expect_scroll(HWND viewer, UINT message, WPARAM wparam, int bar, int want, const std::string& what) {
    send(viewer, message, wparam, 0);
    wait_until([&] { return scroll_pos(bar) == want; }, 3000);
    check(scroll_pos(bar) == want, what + ": position " + std::to_string(want),
          "got " + std::to_string(scroll_pos(bar)));
}

// Client rectangle of text row r (line top_line + r - 1).
RECT row_rect(HWND viewer, int row) {
    RECT client;
    GetClientRect(viewer, &client);
    return {0, row * view_line_height, client.right, (row + 1) * view_line_height};
}

LPARAM at_row(int row) { return MAKELPARAM(3 * view_char_width, row * view_line_height + 2); }

// ---------------------------------------------------------------------------

void real_report(const std::string& report) {
    HWND viewer = open_viewer(CMD_REVIEW);
    check(viewer != nullptr, "Review Output opens \" Results for hospital\"");
    if (!viewer) return;
    const std::vector<std::string> lines = lines_of(report);
    check(lines.size() > 10, "the report has lines", std::to_string(lines.size()));
    shot(viewer, shots, "viewer-report");

    RECT client;
    GetClientRect(viewer, &client);
    // Navy: the banner's date, the read line, headings; red: the count
    // line and the anomalous values.
    check(wait_until([&] { return client_area_has_colour(viewer, row_rect(viewer, 1), NAVY); }, 3000),
          "the banner's date is navy");
    check(client_area_has_colour(viewer, client, RED), "the count line and values are red");
    check(!client_area_has_colour(viewer, client, GREEN), "no green in a report of 4 anomalies");
    check(!client_area_has_colour(viewer, client, YELLOW), "nothing selected at first");

    // Copy with nothing selected: the warning, and the clipboard unchanged.
    put_clipboard_text("driver's text");
    PostMessageA(viewer, WM_COMMAND, VIEW_COPY, 0);
    const std::string warning = answer_box(wb.pid(), "Copy", shots, "copy-nothing-box");
    check(warning == "Nothing to copy -- ignored", "Copy without a selection: \"Nothing to copy -- ignored\"",
          warning);
    check(clipboard_data(CF_TEXT) == "driver's text", "the clipboard is left as it was",
          clipboard_data(CF_TEXT));

    // Select All and Copy: exactly the logic library's document, and only
    // that format.
    send(viewer, WM_COMMAND, VIEW_SELECT_ALL, 0);
    sync(viewer);
    check(wait_until([&] { return client_area_has_colour(viewer, row_rect(viewer, 1), YELLOW); }, 3000),
          "Select All shows the yellow band");
    send(viewer, WM_COMMAND, VIEW_COPY, 0);
    const std::string want = expected_rich_text(lines, 0, static_cast<int>(lines.size()) - 1);
    std::string got;
    wait_until([&] { return (got = clipboard_data(rtf_format)) == want; }, 5000);
    check(got == want, "Select All, Copy: the clipboard holds the report's rich text byte for byte",
          "got " + std::to_string(got.size()) + " bytes, want " + std::to_string(want.size()));
    check(got.find("\\ul Quorvex [Release 2.02]\\ulnone \\cf1 ") != std::string::npos,
          "the banner's paragraph begins underlined, then navy");
    check(got.find("\\cf2 4 possible anomalies identified\\par\\cf0\n") != std::string::npos,
          "the count line copies red");
    check(got.find("ward in \\{maternity, paediatric\\}") != std::string::npos, "braces are escaped");
    const std::vector<UINT> formats = clipboard_formats();
    check(formats == std::vector<UINT>{rtf_format}, "the clipboard offers only \"Rich Text Format\"",
          std::to_string(formats.size()) + " formats");
    shot(viewer, shots, "viewer-selected-all");

    // The clipboard held open elsewhere: the box, and nothing replaced.
    if (OpenClipboard(nullptr)) {
        PostMessageA(viewer, WM_COMMAND, VIEW_COPY, 0);
        const std::string error = answer_box(wb.pid(), "Copy", shots, "copy-cannot-open-box");
        CloseClipboard();
        check(error == "Cannot open clipboard", "Copy while the clipboard is held: \"Cannot open clipboard\"",
              error);
        check(clipboard_data(rtf_format) == want, "the earlier copy stays on the clipboard");
    } else {
        check(false, "the driver opens the clipboard");
    }

    // Print without a printer: the print dialog itself says so and fails,
    // and nothing else happens.
    PostMessageA(viewer, WM_COMMAND, VIEW_PRINT, 0);
    const std::string refusal = answer_box(wb.pid(), "Print", shots, "print-without-printer");
    check(refusal.find("install a printer") != std::string::npos,
          "Print without a printer: the print dialog asks for a printer", refusal);
    sync(viewer);
    check(find_top_window(wb.pid(), "#32770", "Printing results file") == nullptr,
          "no \"Printing results file\" box without a printer");
    check(IsWindowEnabled(wb.main) != 0, "the main window stays enabled");
    close_viewer(viewer);
}

void zero_report(const std::string& report) {
    write_file(report, ZERO_REPORT);
    HWND viewer = open_viewer(CMD_REVIEW_NEW);
    check(viewer != nullptr, "Review New Output opens the inspection report");
    if (!viewer) return;
    // Lines: 0 banner, 1 blank, 2 Options, 3 application, 4 blank, 5 read,
    // 6 blank, 7 the count line (row 8).
    check(wait_until([&] { return client_area_has_colour(viewer, row_rect(viewer, 8), GREEN); }, 3000),
          "a count of 0 anomalies is green");
    check(!client_area_has_colour(viewer, row_rect(viewer, 8), RED), "and not red");
    send(viewer, WM_COMMAND, VIEW_SELECT_ALL, 0);
    send(viewer, WM_COMMAND, VIEW_COPY, 0);
    const std::vector<std::string> lines = lines_of(report);
    const std::string want = expected_rich_text(lines, 0, static_cast<int>(lines.size()) - 1);
    wait_until([&] { return clipboard_data(rtf_format) == want; }, 5000);
    check(clipboard_data(rtf_format) == want, "the zero report copies as the logic library's document");
    check(want.find("\\cf3 0 possible anomalies identified") != std::string::npos,
          "the green count line copies as \"\\cf3 \"");
    shot(viewer, shots, "viewer-zero-report");
    close_viewer(viewer);
}

void scrolling_and_selection(const std::string& report) {
    write_file(report, long_report(120));
    HWND viewer = open_viewer(CMD_REVIEW_NEW);
    check(viewer != nullptr, "Review New Output opens the long report");
    if (!viewer) return;
    const std::vector<std::string> lines = lines_of(report);
    const int count = static_cast<int>(lines.size());
    RECT client;
    GetClientRect(viewer, &client);
    const int rows = client.bottom / view_line_height;
    const int v_max = std::max(0, count - rows + 2);
    check(results_scroll(wb.probe, SB_VERT, true) == v_max,
          "vertical range 0.." + std::to_string(v_max) + " for " + std::to_string(count) + " lines in " +
              std::to_string(rows) + " rows",
          "got " + std::to_string(results_scroll(wb.probe, SB_VERT, true)));
    check(scroll_pos(SB_VERT) == 0 && scroll_pos(SB_HORZ) == 0, "the view starts at the top left");

    expect_scroll(viewer, WM_KEYDOWN, VK_NEXT, SB_VERT, rows - 1, "Page Down moves one line less than the rows");
    expect_scroll(viewer, WM_KEYDOWN, VK_DOWN, SB_VERT, rows, "Down moves one line");
    expect_scroll(viewer, WM_KEYDOWN, VK_UP, SB_VERT, rows - 1, "Up moves one line back");
    expect_scroll(viewer, WM_KEYDOWN, VK_PRIOR, SB_VERT, 0, "Page Up moves back to the top");
    expect_scroll(viewer, WM_KEYDOWN, VK_END, SB_VERT, v_max, "End moves to the bottom");
    shot(viewer, shots, "viewer-bottom");
    expect_scroll(viewer, WM_KEYDOWN, VK_NEXT, SB_VERT, v_max, "Page Down at the bottom stays");
    expect_scroll(viewer, WM_KEYDOWN, VK_HOME, SB_VERT, 0, "Home moves to the top");
    expect_scroll(viewer, WM_KEYDOWN, VK_RIGHT, SB_HORZ, 8, "Right scrolls 8 characters");
    expect_scroll(viewer, WM_HSCROLL, SB_LINERIGHT, SB_HORZ, 9, "the bar's right arrow scrolls 1");
    expect_scroll(viewer, WM_KEYDOWN, VK_LEFT, SB_HORZ, 1, "Left scrolls 8 back");
    expect_scroll(viewer, WM_KEYDOWN, VK_LEFT, SB_HORZ, 0, "and stops at the left edge");
    expect_scroll(viewer, WM_KEYDOWN, 'A', SB_VERT, 0, "other keys do nothing");
    expect_scroll(viewer, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 10), SB_VERT, 10, "dragging the thumb moves the view");
    expect_scroll(viewer, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 20), SB_VERT, 10, "releasing the thumb moves nothing");
    expect_scroll(viewer, WM_VSCROLL, SB_TOP, SB_VERT, 0, "the bar's top request");

    // The wheel moves the system's lines per notch, parts of a notch add up,
    // and with a page per notch it moves as Page Down does.
    const unsigned system_lines = set_wheel_lines(wb.probe, 3);
    const auto wheel = [](int delta) { return MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(delta))); };
    expect_scroll(viewer, WM_MOUSEWHEEL, wheel(-WHEEL_DELTA), SB_VERT, 3,
                  "a wheel notch towards the user moves 3 lines");
    expect_scroll(viewer, WM_MOUSEWHEEL, wheel(-WHEEL_DELTA / 2), SB_VERT, 4, "half a notch moves 1 of its 1.5 lines");
    expect_scroll(viewer, WM_MOUSEWHEEL, wheel(-WHEEL_DELTA / 2), SB_VERT, 6, "and the next half the rest");
    expect_scroll(viewer, WM_MOUSEWHEEL, wheel(2 * WHEEL_DELTA), SB_VERT, 0, "two notches away move back to the top");
    expect_scroll(viewer, WM_MOUSEWHEEL, wheel(WHEEL_DELTA), SB_VERT, 0, "and no further");
    set_wheel_lines(wb.probe, 5);
    expect_scroll(viewer, WM_MOUSEWHEEL, wheel(-WHEEL_DELTA), SB_VERT, 5, "with 5 lines per notch a notch moves 5");
    set_wheel_lines(wb.probe, WHEEL_PAGESCROLL);
    expect_scroll(viewer, WM_MOUSEWHEEL, wheel(-WHEEL_DELTA), SB_VERT, 5 + rows - 1,
                  "with a page per notch a notch moves one line less than the rows");
    expect_scroll(viewer, WM_MOUSEWHEEL, wheel(-100 * WHEEL_DELTA), SB_VERT, v_max,
                  "a hundred pages stop at the bottom");
    set_wheel_lines(wb.probe, system_lines);
    expect_scroll(viewer, WM_KEYDOWN, VK_HOME, SB_VERT, 0, "Home after the wheel");

    // Press on line 2 (row 3), drag to line 4 (row 5), release there.
    send(viewer, WM_LBUTTONDOWN, MK_LBUTTON, at_row(3));
    send(viewer, WM_MOUSEMOVE, MK_LBUTTON, at_row(5));
    send(viewer, WM_LBUTTONUP, 0, at_row(5));
    sync(viewer);
    bool band = wait_until([&] { return client_area_has_colour(viewer, row_rect(viewer, 5), YELLOW); }, 3000);
    check(band && client_area_has_colour(viewer, row_rect(viewer, 3), YELLOW) &&
              client_area_has_colour(viewer, row_rect(viewer, 4), YELLOW),
          "dragging from line 2 to line 4 selects them");
    check(!client_area_has_colour(viewer, row_rect(viewer, 1), YELLOW) &&
              !client_area_has_colour(viewer, row_rect(viewer, 7), YELLOW),
          "the lines around stay unselected");
    const RECT margin = {0, 3 * view_line_height, view_char_width, 6 * view_line_height};
    check(!client_area_has_colour(viewer, margin, YELLOW), "the left margin cell stays white");
    shot(viewer, shots, "viewer-selection");
    send(viewer, WM_COMMAND, VIEW_COPY, 0);
    std::string want = expected_rich_text(lines, 2, 4);
    wait_until([&] { return clipboard_data(rtf_format) == want; }, 5000);
    check(clipboard_data(rtf_format) == want, "Copy puts lines 2 to 4 on the clipboard");

    // Dragging into the last full row scrolls one line per move; into the
    // margin row back up until line 0 is at the top.
    send(viewer, WM_LBUTTONDOWN, MK_LBUTTON, at_row(3));
    for (int i = 0; i < 3; i++) send(viewer, WM_MOUSEMOVE, MK_LBUTTON, at_row(rows - 1));
    sync(viewer);
    wait_until([&] { return scroll_pos(SB_VERT) == 3; }, 3000);
    check(scroll_pos(SB_VERT) == 3, "three moves in the last full row scroll three lines down",
          "got " + std::to_string(scroll_pos(SB_VERT)));
    for (int i = 0; i < 5; i++) send(viewer, WM_MOUSEMOVE, MK_LBUTTON, at_row(0));
    sync(viewer);
    wait_until([&] { return scroll_pos(SB_VERT) == 0; }, 3000);
    check(scroll_pos(SB_VERT) == 0, "moves in the margin row scroll back to line 0 and no further",
          "got " + std::to_string(scroll_pos(SB_VERT)));
    // Released in the margin row at the top: from line 0 to the anchor.
    send(viewer, WM_LBUTTONUP, 0, at_row(0));
    send(viewer, WM_COMMAND, VIEW_COPY, 0);
    want = expected_rich_text(lines, 0, 2);
    wait_until([&] { return clipboard_data(rtf_format) == want; }, 5000);
    check(clipboard_data(rtf_format) == want, "released in the margin row: Copy takes lines 0 to 2");

    // A click below the text after End: a selection past the last line
    // copies the prologue and the closing brace only.
    send(viewer, WM_KEYDOWN, VK_END, 0);
    send(viewer, WM_LBUTTONDOWN, MK_LBUTTON, at_row(rows));
    send(viewer, WM_LBUTTONUP, 0, at_row(rows));
    send(viewer, WM_COMMAND, VIEW_COPY, 0);
    want = std::string(RICH_TEXT_PROLOGUE) + "}";
    wait_until([&] { return clipboard_data(rtf_format) == want; }, 5000);
    check(clipboard_data(rtf_format) == want, "a click below the text copies an empty document",
          clipboard_data(rtf_format).substr(std::string(RICH_TEXT_PROLOGUE).size(), 120));
    close_viewer(viewer);
}

void switch_to_wordpad() {
    HWND viewer = open_viewer(CMD_REVIEW);
    if (!viewer) return check(false, "viewer opens for WordPad");
    PostMessageA(viewer, WM_SYSCOMMAND, VIEW_WORDPAD, 0);
    HWND editor = nullptr;
    wait_until([&] { return (editor = find_window_titled("hospital.quor")) != nullptr; }, 30000);
    check(editor != nullptr, "Switch to Wordpad opens hospital.quor in WordPad");
    check(wait_gone(viewer), "and the viewer closes");
    if (editor) {
        PostMessageA(editor, WM_CLOSE, 0, 0);
        wait_gone(editor);
    }
}

// ---------------------------------------------------------------------------
// Printing to the queue of the private print server that run-viewer starts.
// Its queue is stopped, so every document Wine sends stays in the server's
// spool folder as the PostScript Wine made; run-viewer turns each into PDF
// and checks its pages against the expectation files written here.

std::string print_spool;  // Windows form of the spool folder; empty: no server

// The documents held in the spool: "d<job>-001" files.
int held_jobs() {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((print_spool + "\\d*-001").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int n = 0;
    do n++;
    while (FindNextFileA(search, &found));
    FindClose(search);
    return n;
}

// The documents Wine's spooler holds: each is a file "<job>.SPL" in the
// system's spool folder from the start of the document (StartDoc) until it
// is sent (Wine 8 keeps the file of an abandoned one).
std::vector<std::string> spooled_documents() {
    char system[MAX_PATH] = "";
    GetSystemDirectoryA(system, sizeof system);
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((std::string(system) + "\\spool\\PRINTERS\\*.SPL").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do names.push_back(found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

// The layout of the print server's queue, which is Wine's default printer.
// Named, not asked for: in a Wine session only the first process that loads
// the spooler library takes in the print server's printers, and that must
// be the workbench, so the driver never links it.
PageLayout printer_layout() {
    HDC dc = CreateDCA("WINSPOOL", "QuorvexPDF", nullptr, nullptr);
    if (!dc) return {};
    const TEXTMETRICA tm = report_font_metrics(dc, PRINTER_FONT_TENTHS);
    const PageLayout page = page_layout(tm.tmHeight, tm.tmExternalLeading, tm.tmAveCharWidth,
                                        GetDeviceCaps(dc, VERTRES), GetDeviceCaps(dc, HORZRES));
    DeleteDC(dc);
    return page;
}

// What job number job of the spool must hold: a first line with the layout
// ("layout <line height> <char width> <lines per page> <chars per line>
// <left> <top>"), then each page's lines, cut as printing cuts them, each
// page ended by a form feed.
void write_print_expectation(int job, const std::vector<std::string>& lines, const PageLayout& page) {
    std::string text = "layout " + std::to_string(page.line_height) + " " + std::to_string(page.char_width) +
                       " " + std::to_string(page.lines_per_page) + " " + std::to_string(page.chars_per_line) +
                       " " + std::to_string(page.left) + " " + std::to_string(page.top) + "\n";
    const int count = static_cast<int>(lines.size());
    for (const int first : page_first_lines(count, page.lines_per_page)) {
        for (int j = 0; j < page.lines_per_page && first + j < count; j++)
            text += plain_text_of_line(lines[static_cast<std::size_t>(first + j)].c_str(), page.chars_per_line) +
                    "\n";
        text += "\f";
    }
    write_file(shots + "\\print-expected-" + std::to_string(job) + ".txt", text);
}

// Print, and OK in the print dialog, which starts from the default printer.
// The viewer commands given are posted right behind the OK: the dialog's
// loop ends with the OK, so they wait in the queue until the printing
// serves the thread's messages.
bool print_through_dialog(HWND viewer, std::initializer_list<int> then = {}) {
    PostMessageA(viewer, WM_COMMAND, VIEW_PRINT, 0);
    HWND dialog = wait_top_window(wb.pid(), "#32770", "Print");
    if (!dialog) return false;
    static int shown = 0;
    if (shown++ == 0) shot(dialog, shots, "print-dialog");
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    for (int command : then) PostMessageA(viewer, WM_COMMAND, command, 0);
    return wait_gone(dialog);
}

HWND focus_of(HWND window) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
    return info.hwndFocus;
}

// Whether the workbench's user-interface thread serves a message within
// ten seconds.
bool workbench_responds() {
    DWORD_PTR r = 0;
    return SendMessageTimeoutA(wb.main, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &r) != 0;
}

void print_report(const std::string& report) {
    write_file(report, long_report(120));
    HWND viewer = open_viewer(CMD_REVIEW_NEW);
    if (!viewer) return check(false, "viewer opens for printing");
    const PageLayout page = printer_layout();
    check(page.lines_per_page > 0, "the print server's queue is a printer of Wine's",
          "lines per page " + std::to_string(page.lines_per_page));
    HDC printer = CreateDCA("WINSPOOL", "QuorvexPDF", nullptr, nullptr);
    std::string face = "<no printer>";
    const bool fixed = printer && report_font_is_fixed(printer, PRINTER_FONT_TENTHS, &face);
    check(fixed, "the report font on the printer is fixed-pitch (" + face + ")");
    if (printer) DeleteDC(printer);
    const int jobs = held_jobs();
    check(print_through_dialog(viewer), "Print shows the print dialog, and OK closes it");
    check(wait_until([&] { return held_jobs() == jobs + 1; }, 60000), "the document reaches the print server");
    sync(viewer);
    check(IsWindowEnabled(wb.main) != 0, "after printing the main window is enabled again");
    check(find_top_window(wb.pid(), "#32770", "Printing results file") == nullptr, "and the print box is gone");
    check(wait_until([&] { return focus_of(viewer) == viewer; }, 3000), "and the focus is on the viewer");
    write_print_expectation(jobs + 1, lines_of(report), page);
    close_viewer(viewer);
}

// While a long document prints: Print again is refused, and Exit closes the
// viewer without taking the lines from the page loop. During the spooling
// the user-interface thread serves messages only from the abort procedure,
// between pages, so every wait here is long.
void print_while_closing(const std::string& report) {
    write_file(report, long_report(1500));
    HWND viewer = open_viewer(CMD_REVIEW_NEW);
    if (!viewer) return check(false, "viewer opens on the long report");
    const int jobs = held_jobs();
    const DWORD start = GetTickCount();
    // Print again and Exit, queued behind the OK (posted once the dialog
    // had gone, they could come after the document started, and Wine would
    // serve them only after its last page): the abort procedure serves
    // them when the document starts, with the page loop running.
    check(print_through_dialog(viewer, {VIEW_PRINT, VIEW_EXIT}), "Print of a long report");
    HWND box = wait_top_window(wb.pid(), "#32770", "Printing results file", 20000);
    check(box != nullptr, "the box \"Printing results file\" shows while pages are spooled");
    if (!box) return;
    std::printf("# box at %lu ms\n", GetTickCount() - start);
    check(IsWindowEnabled(wb.main) == 0, "the main window is disabled while printing");
    check(wait_gone(viewer, 120000), "Exit closes the viewer while the document prints");
    std::printf("# viewer gone at %lu ms, %d held\n", GetTickCount() - start, held_jobs() - jobs);
    check(IsWindow(box) && IsWindowVisible(box), "the document was still printing when the viewer closed");
    // The thread's messages are served after every page, not only when the
    // document starts: a message sent now is answered while pages remain.
    const bool answered = workbench_responds();
    check(answered && IsWindow(box) && IsWindowVisible(box), "the workbench answers between pages");
    check(save_screenshot(box, shots + "\\print-box.bmp"), "screenshot print-box");
    check(static_texts(box) == "Sending|hospital.newquor|to print spooler.",
          "the box: \"Sending\", the file, \"to print spooler.\"", static_texts(box));
    check(find_top_window(wb.pid(), "#32770", "Print") == nullptr, "a second Print while printing is refused");
    wait_until([&] { return held_jobs() == jobs + 1; }, 300000);
    std::printf("# document held at %lu ms\n", GetTickCount() - start);
    check(wait_gone(box, 300000), "the print box goes when the document is done");
    std::printf("# the long document printed in %lu ms\n", GetTickCount() - start);
    check(find_top_window(wb.pid(), "#32770", "Print") == nullptr, "no print dialog came after it either");
    check(held_jobs() == jobs + 1, "the document reaches the server whole");
    const bool responds = workbench_responds();
    check(responds && wait_until([&] { return IsWindowEnabled(wb.main) != 0; }, 5000),
          "the workbench goes on, its main window enabled",
          std::string(responds ? "responds" : "does not respond") +
              (IsWindowEnabled(wb.main) ? ", enabled" : ", disabled"));
    write_print_expectation(jobs + 1, lines_of(report), printer_layout());
}

// Escape in the print box acts as Cancel: the box goes and the main window
// is enabled at once, the page loop stops after its page and the document
// is abandoned, none of it sent. Escape is pressed once the spooler holds
// the new document: StartDoc has then returned, so the abort procedure
// that it calls first cannot take the Cancel (the document would then never
// start, whatever the page loop did), and the page loop sees it and must
// abandon the document (AbortDoc; EndDoc would send the pages so far).
// Wine's spooler sends a document to the server within EndDoc, so once
// Print works again, the page loop having returned, the server's spool
// folder says whether anything was sent: no wait. (run-viewer counts the
// server's documents once more after the workbench has ended.) The viewer
// shows report, the long one left by the print before.
void print_cancelled() {
    HWND viewer = open_viewer(CMD_REVIEW_NEW);
    if (!viewer) return check(false, "viewer opens to cancel a print");
    const int jobs = held_jobs();
    const std::vector<std::string> before = spooled_documents();
    check(print_through_dialog(viewer), "Print of the long report again");
    HWND box = wait_top_window(wb.pid(), "#32770", "Printing results file", 20000);
    check(box != nullptr, "the print box shows");
    if (!box) return close_viewer(viewer);
    std::vector<std::string> spooled;
    const bool started = wait_until([&] { return (spooled = spooled_documents()).size() > before.size(); }, 60000);
    check(started && IsWindowVisible(box), "the document starts: the spooler holds it while the box shows",
          std::to_string(spooled.size()) + " spooled, " + std::to_string(before.size()) + " before");
    check(workbench_responds() && IsWindowVisible(box), "a message sent while pages are spooled is answered");
    PostMessageA(GetDlgItem(box, IDCANCEL), WM_KEYDOWN, VK_ESCAPE, 1);
    DWORD start = GetTickCount();
    check(wait_gone(box, 60000), "Escape in the print box closes it");
    check(IsWindowEnabled(wb.main) != 0, "and enables the main window with it");
    check(wait_until([&] { return focus_of(viewer) == viewer; }, 5000), "the focus is on the viewer");
    // Print is refused until the page loop has ended; then it shows the
    // print dialog, which is cancelled.
    HWND dialog = nullptr;
    while (!dialog && GetTickCount() - start < 60000) {
        PostMessageA(viewer, WM_COMMAND, VIEW_PRINT, 0);
        dialog = wait_top_window(wb.pid(), "#32770", "Print", 1000);
    }
    check(dialog != nullptr, "after Cancel the page loop ends and Print works again");
    std::printf("# the print ended %lu ms after Escape\n", GetTickCount() - start);
    check(dialog && held_jobs() == jobs, "the cancelled document is abandoned, none of it sent",
          std::to_string(held_jobs() - jobs) + " sent");
    if (dialog) {
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        check(wait_gone(dialog), "the print dialog is cancelled");
    }
    close_viewer(viewer);
}

void exit_program() {
    command(CMD_EXIT);
    check(WaitForSingleObject(wb.process.hProcess, 20000) == WAIT_OBJECT_0, "Exit ends the program");
}

void end_workbench() {
    if (wb.process.hProcess && WaitForSingleObject(wb.process.hProcess, 0) == WAIT_TIMEOUT)
        TerminateProcess(wb.process.hProcess, 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::printf("usage: viewer_driver <workbench.exe> <scratch folder> <screenshot folder>\n");
        return 2;
    }
    const std::string exe = windows_path(argv[1]);
    program_folder = exe.substr(0, exe.find_last_of('\\') + 1);
    scratch = windows_path(argv[2]);
    shots = windows_path(argv[3]);
    CreateDirectoryA(scratch.c_str(), nullptr);
    CreateDirectoryA(shots.c_str(), nullptr);
    rtf_format = RegisterClipboardFormatA("Rich Text Format");
    measure_view_font();

    // The data set and its real report, by the console checker.
    const std::string examples = windows_path(QUORVEX_SOURCE_DIR "/examples");
    write_file(scratch + "\\hospital.names", read_file(examples + "\\hospital.names"));
    write_file(scratch + "\\hospital.data", read_file(examples + "\\hospital.data"));
    const std::string report = scratch + "\\hospital.quor";
    const DWORD status = run_checker("hospital", report);
    check(status == 0, "quorvex.exe -f hospital writes hospital.quor", "status " + std::to_string(status));

    // run-viewer names a print server socket for the whole Wine session
    // (the workbench's printer list follows the server reachable when it
    // starts) and starts the server only once asked: first no printer,
    // whatever the machine has.
    // The inspection report exists before Locate Data, which enables
    // Review New Output only for a data set that has one.
    write_file(scratch + "\\hospital.newquor", ZERO_REPORT);
    start(exe);
    if (wb.main) {
        locate(scratch + "\\hospital.data");
        real_report(report);
        zero_report(scratch + "\\hospital.newquor");
        scrolling_and_selection(scratch + "\\hospital.newquor");
        switch_to_wordpad();
        exit_program();
    }
    end_workbench();

    char handshake[MAX_PATH] = "";
    if (GetEnvironmentVariableA("QUORVEX_PRINT_HANDSHAKE", handshake, sizeof handshake)) {
        const std::string folder = windows_path(handshake);
        write_file(folder + "\\want-printer", "");
        std::string spool;
        wait_until([&] {
            spool = read_file(folder + "\\printer-ready");
            return spool != "<none>" || read_file(folder + "\\no-printer") != "<none>";
        }, 60000);
        if (spool != "<none>" && !spool.empty()) {
            print_spool = windows_path(spool);
            wb = Workbench();
            start(exe);
            if (wb.main) {
                locate(scratch + "\\hospital.data");
                print_report(scratch + "\\hospital.newquor");
                print_while_closing(scratch + "\\hospital.newquor");
                print_cancelled();
                exit_program();
            }
            end_workbench();
        } else {
            std::printf("# no print server: real printing not exercised\n");
        }
    } else {
        std::printf("# no print server: real printing not exercised\n");
    }
    std::printf("%d passed, %d failed\n", passed_count(), failed_count());
    return failed_count() == 0 && passed_count() > 0 ? 0 : 1;
}
