// Workbench runs: one check or one inspection of the located data set on a
// run thread of its own.
//
// A run starts from an option dialog's OK (option_dialogs.cpp), which has
// already put the main window in its running state (only Stop enabled) and
// created the progress bar. The run thread does the console program's work
// with the run context pointed at the workbench (report file, status bar,
// stop flag, case counter), and every way out of it passes through
// finish_run, which restores the commands and, unless the user stopped the
// run or no report was written, sends the review command so that the
// user-interface thread opens the results viewer while the run waits.
//
// The run thread's handle stays with the user-interface thread, which closes
// it before the next run starts; by then the thread has passed finish_run
// (the commands that start a run are greyed until it does).
#include <windows.h>
#include <process.h>

#include "engine/engine.h"
#include "workbench/workbench.h"

volatile std::uint8_t stop_requested = 0;
int review_command = CMD_REVIEW_OUTPUT;
HANDLE run_thread_handle = nullptr;

namespace {

// The check: for now the thread ends at once, as a run that wrote no report.
unsigned __stdcall run_check_thread(void*) {
    finish_run(false);
    return 0;
}

// The inspection: as the check, for now.
unsigned __stdcall run_inspect_thread(void*) {
    finish_run(false);
    return 0;
}

void start_run_thread(unsigned(__stdcall* body)(void*)) {
    if (run_thread_handle) CloseHandle(run_thread_handle);
    stop_requested = 0;
    run_thread_handle = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, body, nullptr, 0, nullptr));
    // A thread that cannot start ends the run at once, on this thread: the
    // commands must not stay in their running state.
    if (!run_thread_handle) finish_run(false);
}

}  // namespace

void start_check_run() { start_run_thread(run_check_thread); }
void start_inspect_run() { start_run_thread(run_inspect_thread); }

void finish_run(bool report_written) {
    test_data_set_files();
    apply_enable_pattern(PATTERN_IDLE);
    if (report_written && !stop_requested)
        SendMessageA(main_window, WM_COMMAND, review_command, 0);
    else
        SendMessageA(main_window, RUN_ENDED_MESSAGE, 0, 0);
    set_gui_phase(PHASE_NONE);
    InvalidateRect(main_window, nullptr, TRUE);
}
