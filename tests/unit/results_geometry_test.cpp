// The results viewer's scroll ranges and steps, painted rows, the line
// under the pointer, the drag's auto-scroll, the wheel and the lines a copy
// takes.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "workbench/logic/workbench_logic.h"

TEST(ResultsGeometry, ScrollRanges) {
    // 100 lines in 30 full rows of 16 pixels (and a partial row).
    EXPECT_EQ(vertical_scroll_max(100, 30 * 16 + 7, 16), 72);
    // At the bottom, line 99 is drawn in row 99 - 72 + 1 = 28, the
    // second-last full row.
    EXPECT_EQ(99 - vertical_scroll_max(100, 30 * 16, 16) + 1, 28);
    EXPECT_EQ(vertical_scroll_max(5, 30 * 16, 16), 0);
    EXPECT_EQ(horizontal_scroll_max(800, 500, 8), 39);   // 300 / 8 + 2
    EXPECT_EQ(horizontal_scroll_max(100, 500, 8), 0);    // -400 / 8 + 2 is negative
    EXPECT_EQ(horizontal_scroll_max(495, 500, 8), 2);    // -5 / 8 truncates toward zero
    EXPECT_EQ(horizontal_scroll_max(490, 500, 8), 1);    // -10 / 8 is -1
}

TEST(ResultsGeometry, VerticalSteps) {
    const struct {
        int request, thumb, top_line, rows, v_max, want;
    } cases[] = {
        {SCROLL_LINE_UP, 0, 5, 30, 72, -1},
        {SCROLL_LINE_UP, 0, 0, 30, 72, 0},  // clamped at the top
        {SCROLL_LINE_DOWN, 0, 5, 30, 72, 1},
        {SCROLL_LINE_DOWN, 0, 72, 30, 72, 0},
        {SCROLL_PAGE_DOWN, 0, 0, 30, 72, 29},  // one line less than the full rows
        {SCROLL_PAGE_DOWN, 0, 0, 1, 72, 1},    // one row, or none: one line
        {SCROLL_PAGE_DOWN, 0, 0, 0, 72, 1},
        {SCROLL_PAGE_DOWN, 0, 60, 30, 72, 12},
        {SCROLL_PAGE_UP, 0, 40, 30, 72, -29},
        {SCROLL_PAGE_UP, 0, 40, 0, 72, -1},
        {SCROLL_PAGE_UP, 0, 10, 30, 72, -10},
        {SCROLL_THUMB_POSITION, 50, 10, 30, 72, 0},  // the release moves nothing
        {SCROLL_THUMB_TRACK, 50, 10, 30, 72, 40},
        {SCROLL_TOP, 0, 33, 30, 72, -33},
        {SCROLL_BOTTOM, 0, 33, 30, 72, 39},
        {8 /* end of scroll */, 0, 33, 30, 72, 0},
        // The 16-bit thumb against the low 16 bits of the top line.
        {SCROLL_THUMB_TRACK, 70010 % 65536, 70000, 30, 100000, 10},
        {SCROLL_THUMB_TRACK, 65541 % 65536, 65530, 30, 100000, 11},
        {SCROLL_THUMB_TRACK, 65520, 65540, 30, 100000, -20},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vertical_scroll_delta(c.request, c.thumb, c.top_line, c.rows, c.v_max), c.want)
            << "request " << c.request << " at " << c.top_line;
}

TEST(ResultsGeometry, HorizontalSteps) {
    const struct {
        int request, thumb, pos, h_max, want;
    } cases[] = {
        {SCROLL_LINE_UP, 0, 3, 40, -1},  {SCROLL_LINE_DOWN, 0, 3, 40, 1},
        {SCROLL_PAGE_UP, 0, 3, 40, -3},  // clamped to the left edge
        {SCROLL_PAGE_DOWN, 0, 3, 40, 8}, {SCROLL_PAGE_DOWN, 0, 36, 40, 4},
        {SCROLL_THUMB_TRACK, 20, 3, 40, 17}, {SCROLL_THUMB_POSITION, 20, 3, 40, 0},
        {SCROLL_TOP, 0, 3, 40, 0},  // no top or bottom request across
    };
    for (const auto& c : cases)
        EXPECT_EQ(horizontal_scroll_delta(c.request, c.thumb, c.pos, c.h_max), c.want) << "request " << c.request;
}

TEST(ResultsGeometry, WheelLines) {
    // Each case turns the wheel by the deltas in order, from no remainder;
    // want holds the lines moved after each (positive: down the text).
    const struct {
        const char* what;
        unsigned lines_per_notch;
        int rows;
        std::vector<int> deltas, want;
    } cases[] = {
        {"a notch up, then down", 3, 30, {120, -120}, {-3, 3}},
        {"two notches at once", 3, 30, {240}, {-6}},
        {"half notches add up", 3, 30, {-60, -60, -60}, {1, 2, 1}},
        {"thirds of a notch at one line each", 1, 30, {40, 40, 40, 40}, {0, 0, -1, 0}},
        {"a turn back starts afresh", 1, 30, {-100, 100, 20}, {0, 0, -1}},
        {"page mode: one line less than the rows", WHEEL_PAGE, 30, {-120, 120}, {29, -29}},
        {"page mode with one row or none: one line", WHEEL_PAGE, 1, {-120}, {1}},
        {"page mode, no rows", WHEEL_PAGE, 0, {240}, {-2}},
        {"no lines per notch", 0, 30, {120, -360}, {0, 0}},
        {"any lines per notch in range", 0xFFFFFFFEu, 30, {-32767}, {INT_MAX}},
    };
    for (const auto& c : cases) {
        int remainder = 0;
        std::vector<int> got;
        for (int delta : c.deltas) {
            got.push_back(wheel_scroll_lines(&remainder, delta, c.lines_per_notch, c.rows));
            EXPECT_LT(std::abs(remainder), WHEEL_NOTCH) << c.what;
        }
        EXPECT_EQ(got, c.want) << c.what;
    }
}

TEST(ResultsGeometry, RowsAndPointer) {
    EXPECT_EQ(first_painted_line(10, 0, 16), 9);    // row 0 shows the margin
    EXPECT_EQ(first_painted_line(0, 0, 16), 0);
    EXPECT_EQ(first_painted_line(10, 40, 16), 11);
    EXPECT_EQ(last_visible_line_of(10, 487, 16), 40);
    EXPECT_EQ(line_under_pointer(0, 5, 16), -1);    // the margin row at the top
    EXPECT_EQ(line_under_pointer(7, 5, 16), 6);     // the line above the top line
    EXPECT_EQ(line_under_pointer(7, 16, 16), 7);
    EXPECT_EQ(line_under_pointer(0, 65535, 16), 4094);
}

TEST(ResultsGeometry, DragAutoScroll) {
    // 100 lines, 16-pixel rows, a client area of 30 full rows (480 pixels).
    int last = 30;
    // Moving within one line far from the bottom: nothing, last unchanged.
    EXPECT_EQ(drag_action(5, 5, 0, 480, 16, 100, &last), DragAction::nothing);
    EXPECT_EQ(last, 30);
    EXPECT_EQ(drag_action(5, 9, 0, 480, 16, 100, &last), DragAction::repaint_band);
    // The last full row (line 28 at top 0): one line down per move.
    EXPECT_EQ(drag_action(27, 28, 0, 480, 16, 100, &last), DragAction::scroll_down);
    EXPECT_EQ(drag_action(28, 28, 0, 480, 16, 100, &last), DragAction::scroll_down);
    EXPECT_EQ(last, 30);
    // Over no line (past the text): no scrolling.
    last = 102;
    EXPECT_EQ(drag_action(99, 100, 72, 480, 16, 100, &last), DragAction::repaint_band);
    // The margin row while line 0 is not at the top: up; at the top: not.
    EXPECT_EQ(drag_action(10, 9, 10, 480, 16, 100, &last), DragAction::scroll_up);
    EXPECT_EQ(drag_action(0, -1, 0, 480, 16, 100, &last), DragAction::repaint_band);
    EXPECT_EQ(drag_action(-1, -1, 0, 480, 16, 100, &last), DragAction::nothing);

    const PixelBand band = selection_band(12, 7, 5, 16);
    EXPECT_EQ(band.y_top, 32);      // row of line 7 (row 3) minus one row
    EXPECT_EQ(band.y_bottom, 144);  // below row of line 12 (row 8)
}

TEST(ResultsGeometry, CopiedLines) {
    int first = -9, last = -9;
    EXPECT_FALSE(copied_line_range(-1, -1, 10, &first, &last));
    ASSERT_TRUE(copied_line_range(3, 7, 10, &first, &last));
    EXPECT_EQ(first, 3);
    EXPECT_EQ(last, 7);
    ASSERT_TRUE(copied_line_range(7, 3, 10, &first, &last));
    EXPECT_EQ(first, 3);
    ASSERT_TRUE(copied_line_range(4, -1, 10, &first, &last));  // released in the margin row
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 4);
    ASSERT_TRUE(copied_line_range(2, 25, 10, &first, &last));  // dragged past the text
    EXPECT_EQ(last, 9);
    ASSERT_TRUE(copied_line_range(14, 12, 10, &first, &last));  // a click under the text
    EXPECT_GT(first, last);
    ASSERT_TRUE(copied_line_range(0, -1, 0, &first, &last));  // Select All with no lines
    EXPECT_GT(first, last);
}
