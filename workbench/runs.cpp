// Workbench runs: one check or one inspection of the located data set on a
// run thread of its own.
//
// A run starts from an option dialog's OK (option_dialogs.cpp), which has
// already put the main window in its running state (only Stop enabled) and
// created the progress bar. The run thread resets the run state, opens the
// report file, points the run context at the workbench (report file,
// "Fatal Error" box, status bar, stop flag, case counter) and does the
// console program's work (workbench/logic/run_bodies.cpp). Every way out of
// it, a RunEnd included, passes through clean_up_run, which puts the report
// in place (it is written under a temporary name until then), and then
// finish_run, which restores the commands and, unless the user stopped the
// run or no report was written, sends the review command so that the
// user-interface thread opens the results viewer on the report in place
// while the run waits. A report that could not be written whole is deleted
// by the clean-up, an earlier one staying, and its box stands in for the
// viewer.
//
// The two threads share no lock. The run thread reaches the windows only by
// SendMessageA, PostMessageA, EnableMenuItem and InvalidateRect; the
// user-interface thread never waits for it while it may still send. Its
// last act is to post RUN_FINISHED_MESSAGE with the run's number: from then
// on it touches no window and no file, so the main window may close.
#include <windows.h>
#include <process.h>

#include <atomic>
#include <new>
#include <string>

#include "engine/engine.h"
#include "run/run.h"
#include "workbench/workbench.h"

std::atomic<bool> stop_requested{false};
int review_command = CMD_REVIEW_OUTPUT;
HANDLE run_thread_handle = nullptr;
std::uint8_t run_in_progress = 0;

namespace {

// Numbers the runs of the process; the run thread's argument carries its
// own, so that a late RUN_FINISHED_MESSAGE never ends a later run.
std::uintptr_t run_number = 0;

StatusBarProgress status_bar_progress;

// The "Fatal Error" box of the run in progress was shown: allocation
// failures on several threads at once (the pool's workers) show one box.
std::atomic<bool> allocation_box_shown{false};

void show_allocation_box() {
    if (allocation_box_shown.exchange(true)) return;
    MessageBoxA(nullptr, "Cannot allocate sufficient memory", "Fatal Error", MB_ICONHAND | MB_OK);
}

bool stop_poll() { return stop_requested.load(); }

// The case reader's counter: index > 0 shows "Case %d", -1 clears it.
void show_case_counter(int index) { set_counter_text("Case", index); }

// The full name of a file named relative to the current directory.
std::string full_file_name(const char* name) {
    char full[MAX_PATH];
    const DWORD n = GetFullPathNameA(name, sizeof full, full, nullptr);
    return n > 0 && n < sizeof full ? std::string(full, n) : std::string(name);
}

enum class RunKind { check, inspection };

void run(RunKind kind, std::uintptr_t number) {
    const bool check = kind == RunKind::check;
    const double start = get_time_seconds();
    reset_run_state();
    // After the reset, which puts the count back to 1; an inspection uses
    // no pool.
    if (check) set_worker_count();
    allocation_box_shown.store(false);
    run_context = RunContext{};
    run_context.allocation_notice = show_allocation_box;
    run_context.progress = &status_bar_progress;
    run_context.stop_requested = stop_poll;
    run_context.case_counter = show_case_counter;
    // The report becomes the run's output, with its failure hook.
    bool opened = false;
    try {
        opened = open_report_file(check ? ".quor" : ".newquor");
    } catch (const RunEnd&) {
        // Memory ran out while the report was opened: the allocation box
        // has been shown, and no report was created (an earlier one stays).
        finish_run(false, number);
        return;
    }
    if (!opened) {
        show_error_box(ERROR_BOX_UNABLE_TO_OPEN, full_file_name(file_path).c_str());
        finish_run(false, number);
        return;
    }
    try {
        if (check) check_run_body(start);
        else inspect_run_body(start);
    } catch (...) {
        // A fatal message, the error limit, `.names` diagnostics, a Stop or
        // memory that ran out (the allocation box, through the run
        // context's notice): the clean-up puts what was written in place.
        (void)run_end_status();
    }
    clean_up_run();
    if (report_write_failed) {
        // The report lost lines (a full disk): clean_up_run deleted it,
        // leaving an earlier report as it was, and the box of a report that
        // cannot be written stands in for the viewer, as when it cannot be
        // created.
        show_error_box(ERROR_BOX_UNABLE_TO_OPEN, full_file_name(report_file.path()).c_str());
        finish_run(false, number);
        return;
    }
    finish_run(true, number);
}

unsigned __stdcall run_check_thread(void* argument) {
    run(RunKind::check, reinterpret_cast<std::uintptr_t>(argument));
    return 0;
}

unsigned __stdcall run_inspect_thread(void* argument) {
    run(RunKind::inspection, reinterpret_cast<std::uintptr_t>(argument));
    return 0;
}

void start_run_thread(unsigned(__stdcall* body)(void*)) {
    // The previous run thread has posted its end; it may still be leaving
    // its routine, which a closed handle does not disturb.
    if (run_thread_handle) CloseHandle(run_thread_handle);
    stop_requested.store(false);
    run_in_progress = 1;
    run_number += 1;
    void* argument = reinterpret_cast<void*>(run_number);
    run_thread_handle = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, body, argument, 0, nullptr));
    // A thread that cannot start ends the run at once, on this thread: the
    // commands must not stay in their running state.
    if (!run_thread_handle) finish_run(false, run_number);
}

}  // namespace

void start_check_run() { start_run_thread(run_check_thread); }
void start_inspect_run() { start_run_thread(run_inspect_thread); }

void finish_run(bool report_written, std::uintptr_t number) {
    test_data_set_files();
    apply_enable_pattern(PATTERN_IDLE);
    if (report_written && !stop_requested.load())
        SendMessageA(main_window, WM_COMMAND, review_command, 0);
    else
        SendMessageA(main_window, RUN_ENDED_MESSAGE, 0, 0);
    set_gui_phase(PHASE_NONE);
    InvalidateRect(main_window, nullptr, TRUE);
    PostMessageA(main_window, RUN_FINISHED_MESSAGE, static_cast<WPARAM>(number), 0);
}

bool run_finished(WPARAM number) {
    if (number != run_number) return false;
    run_in_progress = 0;
    return true;
}

void wait_for_finished_run() {
    // Only a run that has posted its end is waited for: it sends nothing
    // more, so the wait cannot hold up a message it needs served.
    if (run_thread_handle && !run_in_progress) WaitForSingleObject(run_thread_handle, INFINITE);
    if (run_thread_handle) CloseHandle(run_thread_handle);
    run_thread_handle = nullptr;
}
