// Check Data and Inspect New Data: the option dialogs "CheckDB" and
// "InspectDB", the settings file around the check dialog, and the start of
// a run once the user confirms.
//
// The dialogs write the option globals (data.h) directly, while no run is
// in progress (both commands are greyed during a run); the run thread
// started after OK only reads them. Changes made in a dialog that is then
// cancelled never reach a run: the next check dialog loads the settings
// file again, and the inspection dialog resets its two options.
#include <windows.h>
#include <commctrl.h>

#include "workbench/workbench.h"

namespace {

// What a field's handler reads: FIELD_CHARS_READ characters and the end.
std::string field_text(HWND dialog, int control) {
    char text[FIELD_CHARS_READ + 1] = {};
    GetDlgItemTextA(dialog, control, text, sizeof text);
    return text;
}

void show_flag(HWND dialog, int control, std::uint8_t flag) {
    CheckDlgButton(dialog, control, flag ? BST_CHECKED : BST_UNCHECKED);
}

// A flag read from a settings file may hold any byte; a click turns any
// set value off, so the box never seems stuck.
std::uint8_t toggled(std::uint8_t flag) { return flag ? 0 : 1; }

void fill_check_controls(HWND dialog) {
    SetDlgItemTextA(dialog, CTL_MAX_CONDITIONS, conditions_field_text(max_conditions).c_str());
    SetDlgItemTextA(dialog, CTL_MAX_OUTPUTS, outputs_field_text(max_reported).c_str());
    show_flag(dialog, CTL_SAVE_SIFT, save_analysis);
    show_flag(dialog, CTL_SAVE_CASE_LIST, save_case_numbers);
    HWND level = GetDlgItem(dialog, CTL_FILTER_LEVEL);
    SendMessageA(level, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
    SendMessageA(level, TBM_SETPOS, TRUE, trackbar_position(filtering_level));
    SendMessageA(level, TBM_SETTICFREQ, 10, 0);
}

void reset_inspect_options(HWND dialog) {
    max_reported = 0;
    save_case_numbers = 0;
    show_flag(dialog, CTL_SAVE_CASE_LIST, 0);
}

// The controls the two dialogs share; true when the id was one of them.
bool shared_control_command(HWND dialog, int control) {
    switch (control) {
    case CTL_MAX_OUTPUTS:
        max_reported = outputs_after_field(field_text(dialog, CTL_MAX_OUTPUTS).c_str());
        return true;
    case CTL_SAVE_CASE_LIST:
        save_case_numbers = toggled(save_case_numbers);
        show_flag(dialog, CTL_SAVE_CASE_LIST, save_case_numbers);
        return true;
    default:
        return false;
    }
}

void start_run_state(int review) {
    close_results_window();
    apply_enable_pattern(PATTERN_RUNNING);
    create_progress_bar();
    review_command = review;
}

}  // namespace

// The field handlers run on every notification of their field (focus, text
// change), not only on a change: the notification code is not looked at.
INT_PTR CALLBACK check_options_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    if (message == WM_INITDIALOG) {
        fill_check_controls(dialog);
        return TRUE;  // the focus stays with the first tab stop, the trackbar
    }
    if (message != WM_COMMAND) return FALSE;
    const int control = LOWORD(wparam);
    switch (control) {
    case IDOK: {
        filtering_level = static_cast<float>(SendDlgItemMessageA(dialog, CTL_FILTER_LEVEL, TBM_GETPOS, 0, 0));
        // A check runs with what the dialog shows. The two fields hold any
        // number of up to three digits: no table of the engine is sized by
        // them, and more conditions than attributes only add passes that
        // find nothing to deepen.
        normalise_check_options();
        EndDialog(dialog, IDOK);
        return TRUE;
    }
    case IDCANCEL:
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    case CTL_MAX_CONDITIONS:
        max_conditions = conditions_after_field(field_text(dialog, CTL_MAX_CONDITIONS).c_str(), max_conditions);
        return TRUE;
    case CTL_DEFAULTS:
        set_check_options(DEFAULT_CHECK_SETTINGS);
        fill_check_controls(dialog);
        return TRUE;
    case CTL_SAVE_SIFT:
        save_analysis = toggled(save_analysis);
        show_flag(dialog, CTL_SAVE_SIFT, save_analysis);
        return TRUE;
    default:
        return shared_control_command(dialog, control) ? TRUE : FALSE;
    }
}

INT_PTR CALLBACK inspect_options_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    if (message == WM_INITDIALOG) {
        reset_inspect_options(dialog);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    const int control = LOWORD(wparam);
    switch (control) {
    case IDOK:
        EndDialog(dialog, IDOK);
        return TRUE;
    case IDCANCEL:
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    case CTL_DEFAULTS:
        reset_inspect_options(dialog);
        SetDlgItemTextA(dialog, CTL_MAX_OUTPUTS, "");
        return TRUE;
    default:
        return shared_control_command(dialog, control) ? TRUE : FALSE;
    }
}

void check_data_command() {
    load_check_settings();
    const INT_PTR answer = DialogBoxParamA(program_instance, "CheckDB", main_window, check_options_dialog_proc, 0);
    if (answer != IDOK) return;
    if (!located_stem[0]) {
        MessageBoxA(main_window, "Must first locate data.", "Quorvex", MB_ICONEXCLAMATION | MB_OK);
        return;
    }
    start_run_state(CMD_REVIEW_OUTPUT);
    // Written before the run reads anything, so a run that fails or is
    // stopped still leaves these settings behind.
    save_check_settings();
    start_check_run();
}

void inspect_new_data_command() {
    const INT_PTR answer =
        DialogBoxParamA(program_instance, "InspectDB", main_window, inspect_options_dialog_proc, 0);
    if (answer != IDOK) return;
    start_run_state(CMD_REVIEW_NEW_OUTPUT);
    start_inspect_run();
}
