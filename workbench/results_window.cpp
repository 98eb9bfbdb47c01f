// The results viewer's window: opening it on a report file, its creation
// (fonts, metrics, the report's lines), its destruction, and the dispatch
// of its messages to the view, the copy and the printing.
//
// The report is open only from open_results_window until the window's
// creation has loaded it; the lines do not follow later changes of the file.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "platform/number_format.h"
#include "platform/platform.h"
#include "workbench/workbench.h"

HWND results_window = nullptr;
std::string results_file_name;
HFONT plain_font = nullptr;
HFONT underline_font = nullptr;
int char_width = 1;
int line_height = 1;
int text_width = 1;
int top_line = 0;
int h_scroll_pos = 0;
int selection_anchor = -1;
int selection_end = -1;

namespace {

// The report between its opening and the window's creation, which reads and
// closes it.
std::FILE* results_stream = nullptr;

void close_results_stream() {
    if (results_stream) std::fclose(results_stream);
    results_stream = nullptr;
}

void on_create(HWND window) {
    HCURSOR previous = SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32514)));  // IDC_WAIT
    set_gui_phase(PHASE_REPORTING);
    HDC dc = GetDC(window);
    plain_font = create_report_font(dc, SCREEN_FONT_TENTHS, false);
    underline_font = create_report_font(dc, SCREEN_FONT_TENTHS, true);
    HGDIOBJ old_font = SelectObject(dc, plain_font);
    TEXTMETRICA metrics = {};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old_font);
    ReleaseDC(window, dc);
    // Every row and column computation divides by these: a font without
    // metrics still gets cells of one pixel.
    char_width = std::max(1, static_cast<int>(metrics.tmAveCharWidth));
    line_height = std::max(1, static_cast<int>(metrics.tmHeight + metrics.tmExternalLeading));

    // Memory that runs out keeps the lines loaded so far on show.
    if (!results_stream || !load_result_lines(results_stream)) show_allocation_box();
    close_results_stream();
    text_width = longest_result_line() * char_width;
    top_line = 0;
    h_scroll_pos = 0;
    selection_anchor = selection_end = -1;
    reset_results_view();
    SetCursor(previous);
    set_gui_phase(PHASE_NONE);
}

void on_destroy() {
    release_viewer_lines();
    results_window = nullptr;
    DeleteObject(plain_font);
    DeleteObject(underline_font);
    plain_font = underline_font = nullptr;
}

LRESULT on_command(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (command_is_disabled(GetMenu(window), nullptr, LOWORD(wparam))) return 0;
    switch (LOWORD(wparam)) {
    case RESULTS_PRINT: print_results(); return 0;
    case RESULTS_EXIT: SendMessageA(window, WM_CLOSE, 0, 0); return 0;
    case RESULTS_SELECT_ALL: select_all_results(window); return 0;
    case RESULTS_COPY: copy_selected_results(); return 0;
    default: return DefWindowProcA(window, message, wparam, lparam);
    }
}

}  // namespace

void open_results_window(const char* suffix) {
    close_results_window();
    results_file_name = platform::format_text("%s.%s", located_stem, suffix);
    // A name that Windows opens as a device is refused like a missing file.
    results_stream = platform::open_file(results_file_name.c_str(), "r");
    if (!results_stream) {
        show_error_box(ERROR_BOX_CANNOT_OPEN, located_stem);
        return;
    }
    const std::string title = platform::format_text(" Results for %s", located_stem);
    results_window = CreateWindowExA(0, RESULTS_CLASS_NAME, title.c_str(),
                                     WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL, CW_USEDEFAULT, CW_USEDEFAULT,
                                     results_width, results_height, nullptr, nullptr, program_instance, nullptr);
    // A window that could not be created never read the report.
    close_results_stream();
    if (!results_window) return;
    HMENU system_menu = GetSystemMenu(results_window, FALSE);
    AppendMenuA(system_menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(system_menu, MF_STRING, RESULTS_SWITCH_TO_WORDPAD, "Switch to &Wordpad");
    ShowWindow(results_window, SW_SHOWNORMAL);
    UpdateWindow(results_window);
}

void close_results_window() {
    if (results_window) DestroyWindow(results_window);
}


void show_allocation_box() {
    MessageBoxA(nullptr, "Cannot allocate sufficient memory", "Fatal Error", MB_ICONHAND | MB_OK);
}

LRESULT CALLBACK results_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_CREATE: on_create(window); return 0;
    case WM_SIZE: size_results_view(window, LOWORD(lparam), HIWORD(lparam)); return 0;
    case WM_VSCROLL: scroll_results_vertically(window, LOWORD(wparam), HIWORD(wparam)); return 0;
    case WM_HSCROLL: scroll_results_horizontally(window, LOWORD(wparam), HIWORD(wparam)); return 0;
    case WM_KEYDOWN: press_results_key(window, wparam); return 0;
    case WM_MOUSEWHEEL: turn_results_wheel(window, GET_WHEEL_DELTA_WPARAM(wparam)); return 0;
    case WM_LBUTTONDOWN: press_results_button(window, lparam); return 0;
    case WM_MOUSEMOVE: drag_results_selection(window, wparam, lparam); return 0;
    case WM_LBUTTONUP: release_results_button(window, lparam); return 0;
    case WM_PAINT: paint_results(window); return 0;
    case WM_COMMAND: return on_command(window, message, wparam, lparam);
    case WM_SYSCOMMAND:
        if (LOWORD(wparam) == RESULTS_SWITCH_TO_WORDPAD) {
            if (open_in_wordpad(results_file_name.c_str())) DestroyWindow(window);
            return 0;
        }
        break;
    case WM_DESTROY: on_destroy(); break;
    default: break;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}
