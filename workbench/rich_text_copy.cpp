// Copy: the viewer's selected lines as one rich-text document on the
// clipboard, the only format offered. The clipboard owns the memory block
// once it has accepted it; a block it refused is freed here.
#include <windows.h>

#include <cstring>
#include <new>

#include "workbench/workbench.h"

namespace {

// Registered at the first Copy and kept for the program's life.
UINT rtf_clipboard_format = 0;

void copy_box(const char* text, UINT icon) { MessageBoxA(results_window, text, "Copy", icon | MB_OK); }

// A movable block holding text and its terminator; null when memory ran out.
HGLOBAL global_copy_of(const std::string& text) {
    HGLOBAL block = GlobalAlloc(GHND, text.size() + 1);
    if (!block) return nullptr;
    void* bytes = GlobalLock(block);
    if (!bytes) {
        GlobalFree(block);
        return nullptr;
    }
    std::memcpy(bytes, text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    return block;
}

// Hands the block to the clipboard; false (after its box) when the
// clipboard did not take it.
bool hand_to_clipboard(HGLOBAL block) {
    if (!OpenClipboard(results_window)) {
        copy_box("Cannot open clipboard", MB_ICONERROR);
        return false;
    }
    if (!EmptyClipboard()) {
        copy_box("Cannot clear clipboard", MB_ICONERROR);
        CloseClipboard();
        return false;
    }
    if (!SetClipboardData(rtf_clipboard_format, block)) {
        copy_box("Cannot copy to clipboard", MB_ICONERROR);
        CloseClipboard();
        return false;
    }
    if (!CloseClipboard()) copy_box("Cannot close clipboard", MB_ICONERROR);
    return true;
}

}  // namespace

void copy_selected_results() {
    if (rtf_clipboard_format == 0) rtf_clipboard_format = RegisterClipboardFormatA("Rich Text Format");
    int first = 0, last = 0;
    if (!copied_line_range(selection_anchor, selection_end, result_line_count, &first, &last)) {
        copy_box("Nothing to copy -- ignored", MB_ICONWARNING);
        return;
    }
    HCURSOR previous = SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32514)));  // IDC_WAIT
    // Memory that runs out abandons the copy and leaves the clipboard as
    // it was.
    HGLOBAL block = nullptr;
    try {
        block = global_copy_of(rich_text_document(result_lines, first, last));
    } catch (const std::bad_alloc&) {
        block = nullptr;
    }
    if (!block)
        show_allocation_box();
    else if (!hand_to_clipboard(block))
        GlobalFree(block);
    SetCursor(previous);
}
