// The results viewer's scroll ranges, scroll steps, painted rows and the
// selection's lines, in pixels of the client area and in lines or
// characters. Line i sits in row i - top_line + 1; row 0 is a margin.
#include <algorithm>
#include <climits>

#include "workbench/logic/workbench_logic.h"

namespace {

constexpr int PAGE_CHARACTERS = 8;
// The scroll bar reports a thumb position in 16 bits; a drag step of less
// than this many lines is taken as the nearer of the two wrap-arounds.
constexpr int THUMB_RANGE = 65536;
constexpr int THUMB_WRAP = 50000;

int clamped(int delta, int position, int maximum) { return std::clamp(delta, -position, maximum - position); }

}  // namespace

int vertical_scroll_max(int line_count, int client_height, int line_height) {
    return std::max(0, line_count - client_height / line_height + 2);
}

int horizontal_scroll_max(int text_width, int client_width, int char_width) {
    return std::max(0, (text_width - client_width) / char_width + 2);
}

int vertical_scroll_delta(int request, int thumb, int top_line, int rows, int v_scroll_max) {
    int delta = 0;
    switch (request) {
    case SCROLL_LINE_UP: delta = -1; break;
    case SCROLL_LINE_DOWN: delta = 1; break;
    case SCROLL_PAGE_UP: delta = std::min(-1, 1 - rows); break;
    case SCROLL_PAGE_DOWN: delta = std::max(1, rows - 1); break;
    case SCROLL_THUMB_TRACK:
        delta = thumb - top_line % THUMB_RANGE;
        if (delta < -THUMB_WRAP) delta += THUMB_RANGE;
        if (delta > THUMB_WRAP) delta -= THUMB_RANGE;
        break;
    case SCROLL_TOP: delta = -top_line; break;
    case SCROLL_BOTTOM: delta = v_scroll_max - top_line; break;
    default: break;  // the thumb's release and the end of a scroll move nothing
    }
    return clamped(delta, top_line, v_scroll_max);
}

int horizontal_scroll_delta(int request, int thumb, int h_scroll_pos, int h_scroll_max) {
    int delta = 0;
    switch (request) {
    case SCROLL_LINE_UP: delta = -1; break;
    case SCROLL_LINE_DOWN: delta = 1; break;
    case SCROLL_PAGE_UP: delta = -PAGE_CHARACTERS; break;
    case SCROLL_PAGE_DOWN: delta = PAGE_CHARACTERS; break;
    case SCROLL_THUMB_TRACK: delta = thumb - h_scroll_pos; break;
    default: break;
    }
    return clamped(delta, h_scroll_pos, h_scroll_max);
}

int wheel_scroll_lines(int* remainder, int wheel_delta, unsigned lines_per_notch, int rows) {
    const long long per_notch = lines_per_notch == WHEEL_PAGE ? std::max(1, rows - 1) : lines_per_notch;
    if (per_notch == 0) {
        *remainder = 0;
        return 0;
    }
    if ((*remainder < 0 && wheel_delta > 0) || (*remainder > 0 && wheel_delta < 0)) *remainder = 0;
    // In 64 bits: a delta of up to 32767 either way times any lines per
    // notch the system may hold.
    const long long units = *remainder + static_cast<long long>(wheel_delta) * per_notch;
    const long long lines = units / WHEEL_NOTCH;
    *remainder = static_cast<int>(units - lines * WHEEL_NOTCH);
    return static_cast<int>(std::clamp(-lines, -static_cast<long long>(INT_MAX), static_cast<long long>(INT_MAX)));
}

int first_painted_line(int top_line, int top, int line_height) { return std::max(0, top_line + top / line_height - 1); }

int last_visible_line_of(int top_line, int bottom, int line_height) { return top_line + bottom / line_height; }

int line_under_pointer(int top_line, int y, int line_height) { return top_line + y / line_height - 1; }

DragAction drag_action(int old_end, int new_end, int top_line, int client_bottom, int line_height, int line_count,
                       int* last_visible_line) {
    // A move within the same line far from the bottom rows changes nothing.
    if (new_end == old_end && new_end < *last_visible_line - 2) return DragAction::nothing;
    *last_visible_line = last_visible_line_of(top_line, client_bottom, line_height);
    // The pointer in the last full row, or the partial row below it, over a
    // line that exists.
    if (new_end >= *last_visible_line - 2 && new_end < line_count) return DragAction::scroll_down;
    // The pointer in the margin row while line 0 is not at the top.
    if (new_end < top_line && new_end >= 0) return DragAction::scroll_up;
    return old_end != new_end ? DragAction::repaint_band : DragAction::nothing;
}

PixelBand selection_band(int end_a, int end_b, int top_line, int line_height) {
    const int lo = std::min(end_a, end_b);
    const int hi = std::max(end_a, end_b);
    return {(lo - top_line) * line_height, (hi - top_line + 2) * line_height};
}

bool copied_line_range(int anchor, int end, int line_count, int* first, int* last) {
    int lo = std::min(anchor, end);
    int hi = std::max(anchor, end);
    if (lo < 0) {
        // Both ends unset: nothing selected. The moving end alone unset (a
        // release in the margin row at the top) selects from line 0.
        if (hi < 0) return false;
        lo = 0;
    }
    if (hi >= line_count) hi = line_count - 1;
    *first = lo;
    *last = hi;
    return true;
}
