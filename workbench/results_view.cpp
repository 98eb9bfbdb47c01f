// The results viewer's view: painting the coded lines with their colours
// and the yellow selection band, the scroll bars, keys and wheel, and selecting
// whole lines with the mouse, with auto-scroll while dragging into the top
// or bottom rows. Row r of the client area spans r to r + 1 line heights;
// line i is in row i - top_line + 1, and text starts one character cell in
// from the left at h_scroll_pos 0.
#include <windows.h>

#include <algorithm>
#include <array>

#include "workbench/workbench.h"

namespace {

// Set by the last WM_SIZE; the scroll ranges follow from them.
int client_width = 0;
int client_height = 0;
int v_scroll_max = 0;  // the largest top_line
int h_scroll_max = 0;  // the largest h_scroll_pos
// The line below the last painted area (or, while dragging, below the
// client area): where the drag's auto-scroll starts.
int last_visible_line = 0;
// Parts of a wheel notch not yet worth a line.
int wheel_remainder = 0;

constexpr COLORREF BLACK = RGB(0, 0, 0);
constexpr COLORREF WHITE = RGB(255, 255, 255);
constexpr COLORREF SELECTED = RGB(255, 255, 0);

// The text colour of a run by its display code; black for the underline
// run, plain text and any other code.
COLORREF run_colour(int code) {
    switch (code) {
    case DISPLAY_NAVY: return RGB(0, 0, 128);
    case DISPLAY_RED: return RGB(255, 0, 0);
    case DISPLAY_GREEN: return RGB(0, 128, 0);
    default: return BLACK;
    }
}

struct KeyScroll {
    WPARAM key;
    UINT message;
    int request;
};
// Left and Right move by 8 characters, as the bar's page steps do.
constexpr std::array<KeyScroll, 8> key_scrolls = {{
    {VK_PRIOR, WM_VSCROLL, SB_PAGEUP},
    {VK_NEXT, WM_VSCROLL, SB_PAGEDOWN},
    {VK_END, WM_VSCROLL, SB_BOTTOM},
    {VK_HOME, WM_VSCROLL, SB_TOP},
    {VK_LEFT, WM_HSCROLL, SB_PAGELEFT},
    {VK_UP, WM_VSCROLL, SB_LINEUP},
    {VK_RIGHT, WM_HSCROLL, SB_PAGERIGHT},
    {VK_DOWN, WM_VSCROLL, SB_LINEDOWN},
}};

static_assert(SCROLL_LINE_UP == SB_LINEUP && SCROLL_LINE_DOWN == SB_LINEDOWN && SCROLL_PAGE_UP == SB_PAGEUP &&
              SCROLL_PAGE_DOWN == SB_PAGEDOWN && SCROLL_THUMB_POSITION == SB_THUMBPOSITION &&
              SCROLL_THUMB_TRACK == SB_THUMBTRACK && SCROLL_TOP == SB_TOP && SCROLL_BOTTOM == SB_BOTTOM &&
              SB_LINELEFT == SB_LINEUP && SB_PAGERIGHT == SB_PAGEDOWN);
static_assert(WHEEL_NOTCH == WHEEL_DELTA && WHEEL_PAGE == WHEEL_PAGESCROLL);

// The lines a wheel notch moves when the system cannot say.
constexpr UINT DEFAULT_WHEEL_LINES = 3;

bool is_selected(int line) {
    return line >= std::min(selection_anchor, selection_end) && line <= std::max(selection_anchor, selection_end);
}

// The line under the pointer; y is the 16-bit coordinate read unsigned.
int pointer_line(LPARAM position) {
    return line_under_pointer(top_line, static_cast<int>(HIWORD(position)), line_height);
}

void repaint_all(HWND window) { InvalidateRect(window, nullptr, TRUE); }

// Repaints the rows between the moving end's old and new lines.
void repaint_band(HWND window, int old_end, int new_end) {
    const PixelBand band = selection_band(old_end, new_end, top_line, line_height);
    const RECT rows = {0, band.y_top, client_width, band.y_bottom};
    InvalidateRect(window, &rows, TRUE);
}

void set_top_line(HWND window, int line) {
    top_line = line;
    SetScrollPos(window, SB_VERT, top_line, TRUE);
    repaint_all(window);
}

// Moves the view delta lines down (already clamped to the range), the
// pixels already drawn with it, and paints the uncovered rows at once.
void move_view_down(HWND window, int delta) {
    if (delta == 0) return;
    top_line += delta;
    ScrollWindow(window, 0, -line_height * delta, nullptr, nullptr);
    SetScrollPos(window, SB_VERT, top_line, TRUE);
    UpdateWindow(window);
}

void paint_line(HDC dc, int line) {
    SetBkColor(dc, is_selected(line) ? SELECTED : WHITE);
    int x = char_width * (1 - h_scroll_pos);
    const int y = line_height * (line - top_line + 1);
    for (const LineRun& run : runs_of_line(result_lines[line])) {
        if (run.code == DISPLAY_UNDERLINE)
            SelectObject(dc, underline_font);
        else
            SetTextColor(dc, run_colour(run.code));
        TextOutA(dc, x, y, run.text, run.length);
        x += char_width * run.length;
        SelectObject(dc, plain_font);
        SetTextColor(dc, BLACK);
    }
}

}  // namespace

void reset_results_view() {
    v_scroll_max = 0;
    h_scroll_max = 0;
    last_visible_line = 0;
    wheel_remainder = 0;
}

void size_results_view(HWND window, int width, int height) {
    client_width = width;
    client_height = height;
    if (result_line_count > 0) {
        v_scroll_max = vertical_scroll_max(result_line_count, client_height, line_height);
        top_line = std::min(top_line, v_scroll_max);
        SetScrollRange(window, SB_VERT, 0, v_scroll_max, FALSE);
        SetScrollPos(window, SB_VERT, top_line, TRUE);
    }
    if (text_width > 0) {
        h_scroll_max = horizontal_scroll_max(text_width, client_width, char_width);
        h_scroll_pos = std::min(h_scroll_pos, h_scroll_max);
        SetScrollRange(window, SB_HORZ, 0, h_scroll_max, FALSE);
        SetScrollPos(window, SB_HORZ, h_scroll_pos, TRUE);
    }
}

void scroll_results_vertically(HWND window, int request, int thumb) {
    move_view_down(window, vertical_scroll_delta(request, thumb, top_line, client_height / line_height, v_scroll_max));
}

void turn_results_wheel(HWND window, int wheel_delta) {
    // Read at every turn: the user may change it while the viewer is open.
    UINT lines_per_notch = DEFAULT_WHEEL_LINES;
    if (!SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines_per_notch, 0))
        lines_per_notch = DEFAULT_WHEEL_LINES;
    const int lines = wheel_scroll_lines(&wheel_remainder, wheel_delta, lines_per_notch, client_height / line_height);
    move_view_down(window, std::clamp(lines, -top_line, v_scroll_max - top_line));
}

void scroll_results_horizontally(HWND window, int request, int thumb) {
    const int delta = horizontal_scroll_delta(request, thumb, h_scroll_pos, h_scroll_max);
    if (delta == 0) return;
    h_scroll_pos += delta;
    ScrollWindow(window, -char_width * delta, 0, nullptr, nullptr);
    SetScrollPos(window, SB_HORZ, h_scroll_pos, TRUE);
    UpdateWindow(window);
}

void press_results_key(HWND window, WPARAM key) {
    for (const KeyScroll& k : key_scrolls)
        if (k.key == key) SendMessageA(window, k.message, static_cast<WPARAM>(k.request), 0);
}

void press_results_button(HWND window, LPARAM position) {
    selection_anchor = selection_end = std::max(0, pointer_line(position));
    repaint_all(window);
}

void drag_results_selection(HWND window, WPARAM buttons, LPARAM position) {
    if (!(buttons & MK_LBUTTON)) return;
    const int old_end = selection_end;
    selection_end = pointer_line(position);
    RECT client;
    GetClientRect(window, &client);
    switch (drag_action(old_end, selection_end, top_line, client.bottom, line_height, result_line_count,
                        &last_visible_line)) {
    // One line per move; the drag scrolls only while the pointer moves.
    case DragAction::scroll_down: set_top_line(window, std::min(top_line + 1, v_scroll_max)); break;
    case DragAction::scroll_up: set_top_line(window, top_line - 1); break;
    case DragAction::repaint_band: repaint_band(window, old_end, selection_end); break;
    case DragAction::nothing: break;
    }
}

void release_results_button(HWND window, LPARAM position) {
    const int old_end = selection_end;
    // Not limited below: a release in the margin row at the top gives -1,
    // which selects from line 0.
    selection_end = pointer_line(position);
    if (old_end != selection_end) repaint_band(window, old_end, selection_end);
}

void paint_results(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    HGDIOBJ old_font = SelectObject(dc, plain_font);
    const int first = first_painted_line(top_line, paint.rcPaint.top, line_height);
    last_visible_line = last_visible_line_of(top_line, paint.rcPaint.bottom, line_height);
    const int end = std::min(result_line_count, last_visible_line);
    for (int line = first; line < end; line++) paint_line(dc, line);
    SelectObject(dc, old_font);
    EndPaint(window, &paint);
}

void select_all_results(HWND window) {
    selection_anchor = 0;
    selection_end = result_line_count - 1;
    repaint_all(window);
}
