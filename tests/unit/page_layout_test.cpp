// The font rule's heights and the printed page: rows, margins, lines per
// page and the pages of a report.
#include <gtest/gtest.h>

#include "workbench/logic/workbench_logic.h"

TEST(PageLayout, FontHeights) {
    const struct {
        int dpi, tenths, device_y, height;
    } cases[] = {
        {96, 90, 120, -12},   // the viewer's 9 pt on a 96 dpi screen
        {120, 90, 150, -15},
        {600, 80, 666, -67},  // printing's 8 pt at 600 dpi: 666.67 truncated, then rounded
        {300, 80, 333, -33},
        {72, 80, 80, -8},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(font_device_height(c.dpi, c.tenths), c.device_y) << c.dpi;
        EXPECT_EQ(font_height_of_logical(c.device_y), c.height) << c.dpi;
    }
    // A mapping that turns the y axis over gives the same height.
    EXPECT_EQ(font_height_of_logical(-666), -67);
    EXPECT_EQ(font_height_of_logical(4), 0);
}

TEST(PageLayout, PageOfSeventyRows) {
    // 67-pixel rows on a page 70 rows high, 40-pixel characters on 4800.
    const PageLayout page = page_layout(60, 7, 40, 70 * 67 + 30, 4800);
    EXPECT_EQ(page.line_height, 67);
    EXPECT_EQ(page.char_width, 40);
    EXPECT_EQ(page.rows, 70);
    EXPECT_EQ(page.lines_per_page, 60);
    EXPECT_EQ(page.chars_per_line, 104);
    EXPECT_EQ(page.left, 320);
    EXPECT_EQ(page.top, 335);
    // 130 lines: 0..59, 60..119 and 120..129.
    EXPECT_EQ(page_first_lines(130, page.lines_per_page), (std::vector<int>{0, 60, 120}));
    EXPECT_EQ(page_first_lines(120, 60), (std::vector<int>{0, 60}));
    EXPECT_EQ(page_first_lines(0, 60), std::vector<int>{});
}

TEST(PageLayout, PagesTooSmallPrintNothing) {
    // Ten rows or fewer leave no line between the margins: no pages at
    // all, where stepping by 0 or less lines would never end.
    EXPECT_EQ(page_layout(10, 0, 5, 100, 400).lines_per_page, 0);
    EXPECT_EQ(page_first_lines(130, 0), std::vector<int>{});
    EXPECT_LT(page_layout(10, 0, 5, 50, 400).lines_per_page, 0);
    EXPECT_EQ(page_first_lines(130, -5), std::vector<int>{});
    EXPECT_EQ(page_first_lines(5, 1), (std::vector<int>{0, 1, 2, 3, 4}));
    // Narrow pages print no characters; fonts without metrics no lines.
    EXPECT_EQ(page_layout(10, 0, 50, 1000, 500).chars_per_line, 0);
    EXPECT_EQ(page_layout(0, 0, 5, 1000, 500).lines_per_page, 0);
    EXPECT_EQ(page_layout(10, 0, 0, 1000, 500).chars_per_line, 0);
}
