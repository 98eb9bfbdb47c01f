// The results viewer's window: opening it on a report file and closing it.
// At most one viewer exists; its state is kept in globals of the
// user-interface thread.
//
// The report's loading, painting, scrolling, selection, copying and
// printing join the viewer's window procedure here; until then the window
// shows its title and menu only.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "platform/number_format.h"
#include "workbench/workbench.h"

HWND results_window = nullptr;

namespace {

constexpr int SWITCH_TO_WORDPAD_COMMAND = 1;  // added to the system menu
constexpr int RESULTS_EXIT_COMMAND = 7;

// "<stem>.<suffix>" of the report shown; also the name given to WordPad.
std::string results_file_name;

}  // namespace

void open_results_window(const char* suffix) {
    close_results_window();
    results_file_name = platform::format_text("%s.%s", located_stem, suffix);
    std::FILE* report = std::fopen(results_file_name.c_str(), "r");
    if (!report) {
        show_error_box(ERROR_BOX_CANNOT_OPEN, located_stem);
        return;
    }
    std::fclose(report);
    const std::string title = platform::format_text(" Results for %s", located_stem);
    results_window = CreateWindowExA(0, RESULTS_CLASS_NAME, title.c_str(),
                                     WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL, CW_USEDEFAULT, CW_USEDEFAULT,
                                     results_width, results_height, nullptr, nullptr, program_instance, nullptr);
    if (!results_window) return;
    HMENU system_menu = GetSystemMenu(results_window, FALSE);
    AppendMenuA(system_menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(system_menu, MF_STRING, SWITCH_TO_WORDPAD_COMMAND, "Switch to &Wordpad");
    ShowWindow(results_window, SW_SHOWNORMAL);
    UpdateWindow(results_window);
}

void close_results_window() {
    if (results_window) DestroyWindow(results_window);
}

LRESULT CALLBACK results_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wparam) == RESULTS_EXIT_COMMAND) {
            SendMessageA(window, WM_CLOSE, 0, 0);
            return 0;
        }
        break;
    case WM_SYSCOMMAND:
        if (LOWORD(wparam) == SWITCH_TO_WORDPAD_COMMAND) {
            if (open_in_wordpad(results_file_name.c_str())) DestroyWindow(window);
            return 0;
        }
        break;
    case WM_DESTROY:
        results_window = nullptr;
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}
