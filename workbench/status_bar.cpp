// The status bar's texts and the progress bar during a run, and the error
// boxes.
//
//   part 0  the phase, with the attribute in the preliminaries and checking
//   part 1  no text: the progress bar lies over it during a run
//   part 2  the case counter while a case file is read
//
// The run thread and, in the checking phase, the pool's workers call these;
// they change the bars only by SendMessageA, which waits until the
// user-interface thread has handled the message.
#include <windows.h>
#include <commctrl.h>

#include "engine/engine.h"
#include "workbench/workbench.h"

HWND progress_control = nullptr;

namespace {

// The phase last set; written by the run thread, and by the user-interface
// thread while the results viewer loads (the run thread then waits).
int current_phase = PHASE_NONE;
// Cases counted for the current attribute, and the bar's last position;
// guarded by progress_mutex while the check's worker pool exists.
int gui_progress_count = 0;
int gui_progress_percent = 0;

void set_status_text(int part, const std::string& text) {
    if (status_bar) SendMessageA(status_bar, SB_SETTEXTA, part, reinterpret_cast<LPARAM>(text.c_str()));
}

}  // namespace

void create_progress_bar() {
    RECT client;
    GetClientRect(main_window, &client);
    const WindowBox b = progress_bar_box(client.left, client.right, client.bottom, status_bar_height);
    progress_control = CreateWindowExA(0, PROGRESS_CLASSA, nullptr, WS_CHILD | WS_VISIBLE | PBS_SMOOTH, b.x, b.y,
                                       b.width, b.height, main_window, nullptr, program_instance, nullptr);
    if (progress_control) SendMessageA(progress_control, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
}

void destroy_progress_bar() {
    if (!progress_control) return;
    DestroyWindow(progress_control);
    progress_control = nullptr;
}

void set_gui_phase(int phase) {
    current_phase = phase;
    set_status_text(0, phase_status_text(phase, nullptr));
}

void update_gui_progress(int n) {
    platform::MutexLock lock(progress_mutex);  // null outside the pool's life: no lock
    if (n < 0) {
        gui_progress_count = 0;
        const int att = -n;
        const bool named = att_name && att >= 1 && att <= max_att;
        set_status_text(0, phase_status_text(current_phase, named ? att_name[att] : nullptr));
    } else {
        gui_progress_count += n;
    }
    const int position = progress_position(gui_progress_count, max_case);
    if (position != gui_progress_percent) {
        gui_progress_percent = position;
        // A bar removed by Stop is a window that no longer exists: the
        // message then has no effect.
        HWND bar = progress_control;
        if (bar) SendMessageA(bar, PBM_SETPOS, position, 0);
    }
}

void set_counter_text(const char* label, int n) { set_status_text(2, counter_status_text(label, n)); }

void show_error_box(int kind, const char* name) {
    const std::string text = error_box_text(kind, name);
    MessageBoxA(main_window, text.c_str(), "Error", MB_ICONHAND | MB_OK);
}

void StatusBarProgress::set_phase(int phase) { set_gui_phase(phase); }
void StatusBarProgress::report(int n) { update_gui_progress(n); }
