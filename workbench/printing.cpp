// Print: every stored line of the viewer on the printer chosen in the print
// dialog, in the report font's printer size without display codes, with the
// modeless box "PrintDlgBox" offering Cancel while the pages are spooled.
//
// Everything runs on the user-interface thread. The spooler calls
// print_abort_proc from inside the page calls, and the page loop after
// every page; it dispatches every waiting message of the thread, so the
// viewer's own commands can arrive in the middle of the page loop. The
// main window is disabled meanwhile; the viewer is not. Two rules keep
// the page loop's state its own:
//   - a second Print while a document prints is refused;
//   - the page loop keeps its own reference to the lines, and a viewer
//     destroyed meanwhile (Exit, its close box, WordPad, a new viewer)
//     leaves them to it; it releases them when the document is done.
#include <windows.h>

#include "workbench/workbench.h"

namespace {

constexpr const char* PRINT_BOX_NAME = "PrintDlgBox";

// The print box while it exists; null once a command of it has destroyed it.
HWND abort_dialog = nullptr;
// Set by any command of the print box (Cancel, Enter, Escape); cleared when
// printing starts. Read by the abort procedure and the page loop.
std::uint8_t print_aborted = 0;

// The lines being printed, from the print dialog's OK to the document's
// end; printed_lines_orphaned when the viewer that owned them has gone.
bool printing_active = false;
char** printed_lines = nullptr;
int printed_line_count = 0;
bool printed_lines_orphaned = false;

// The print dialog's device context, null when it was cancelled or failed.
// The dialog starts from the default printer every time.
HDC choose_printer() {
    PRINTDLGA dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = main_window;
    dialog.Flags = PD_RETURNDC | PD_HIDEPRINTTOFILE;
    dialog.nCopies = 1;
    const BOOL chosen = PrintDlgA(&dialog);
    // The dialog allocates the printer's settings for its caller; only the
    // context is used, so they are freed at once.
    if (dialog.hDevMode) GlobalFree(dialog.hDevMode);
    if (dialog.hDevNames) GlobalFree(dialog.hDevNames);
    return chosen ? dialog.hDC : nullptr;
}

// The pages of the document; stops at a page error or after the page on
// which Cancel was chosen.
//
// The abort procedure is called here after every page as well: a spooler
// may call it only when the document starts, and then the thread's windows
// would be served, and a Cancel seen, only after the last page.
void print_pages(HDC dc, const PageLayout& page) {
    for (const int first : page_first_lines(printed_line_count, page.lines_per_page)) {
        // Both page calls report failure as a value of 0 or less.
        if (StartPage(dc) <= 0) return;
        for (int j = 0; j < page.lines_per_page && first + j < printed_line_count; j++) {
            const std::string text = plain_text_of_line(printed_lines[first + j], page.chars_per_line);
            TextOutA(dc, page.left, page.top + j * page.line_height, text.c_str(), static_cast<int>(text.size()));
        }
        if (EndPage(dc) <= 0) return;
        if (!print_abort_proc(dc, 0)) return;
    }
}

void print_document(HDC dc) {
    SetAbortProc(dc, print_abort_proc);
    HFONT font = create_report_font(dc, PRINTER_FONT_TENTHS, false);
    HGDIOBJ old_font = SelectObject(dc, font);
    TEXTMETRICA metrics = {};
    GetTextMetricsA(dc, &metrics);
    const PageLayout page = page_layout(metrics.tmHeight, metrics.tmExternalLeading, metrics.tmAveCharWidth,
                                        GetDeviceCaps(dc, VERTRES), GetDeviceCaps(dc, HORZRES));
    // A page too small for a line between its margins starts no document.
    if (page.lines_per_page > 0) {
        DOCINFOA document = {};
        document.cbSize = sizeof document;
        document.lpszDocName = results_file_name.c_str();
        if (StartDocA(dc, &document) > 0 && !print_aborted) print_pages(dc, page);
        // A cancelled document is abandoned, as a spooler that saw the
        // abort procedure refuse would have abandoned it, not sent with
        // the pages it has so far.
        if (print_aborted)
            AbortDoc(dc);
        else
            EndDoc(dc);
    }
    SelectObject(dc, old_font);
    DeleteDC(dc);
    DeleteObject(font);
}

}  // namespace

void print_results() {
    if (result_line_count == 0 || printing_active) return;
    HDC dc = choose_printer();
    if (!dc) return;
    printing_active = true;
    printed_lines = result_lines;
    printed_line_count = result_line_count;
    printed_lines_orphaned = false;

    EnableWindow(main_window, FALSE);
    print_aborted = 0;
    abort_dialog = CreateDialogParamA(program_instance, PRINT_BOX_NAME, main_window, print_abort_dialog_proc, 0);
    SetDlgItemTextA(abort_dialog, PRINT_BOX_FILE_CONTROL, results_file_name.c_str());
    print_document(dc);
    if (!print_aborted) {
        EnableWindow(main_window, TRUE);
        DestroyWindow(abort_dialog);
        abort_dialog = nullptr;
    }

    if (printed_lines_orphaned) free_coded_lines(printed_lines, printed_line_count);
    printed_lines = nullptr;
    printed_line_count = 0;
    printed_lines_orphaned = false;
    printing_active = false;
    if (results_window) SetFocus(results_window);
}

void release_viewer_lines() {
    if (printing_active && result_lines == printed_lines) {
        printed_lines_orphaned = true;
        result_lines = nullptr;
        result_line_count = 0;
        result_line_capacity = 0;
        return;
    }
    release_result_lines();
}

INT_PTR CALLBACK print_abort_dialog_proc(HWND dialog, UINT message, WPARAM, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        EnableMenuItem(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_GRAYED);
        return TRUE;
    case WM_COMMAND:
        // Cancel, and Enter or Escape in the box, all abandon the document.
        print_aborted = 1;
        EnableWindow(GetParent(dialog), TRUE);
        DestroyWindow(dialog);
        abort_dialog = nullptr;
        return TRUE;
    default: return FALSE;
    }
}

BOOL CALLBACK print_abort_proc(HDC, int) {
    MSG message;
    while (!print_aborted && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (abort_dialog && IsDialogMessageA(abort_dialog, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return !print_aborted;
}
