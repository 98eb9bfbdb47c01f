// The font rule's heights and the layout of a printed page.
#include <algorithm>
#include <cmath>

#include "workbench/logic/workbench_logic.h"

namespace {

constexpr int POINTS_PER_INCH = 72;
constexpr int MARGIN_ROWS = 5;       // at the top and at the bottom
constexpr int MARGIN_CHARACTERS = 8;  // at the left and at the right

}  // namespace

int font_device_height(int logpixels_y, int tenths) {
    const float y = static_cast<float>(logpixels_y) * static_cast<float>(tenths) / static_cast<float>(POINTS_PER_INCH);
    return static_cast<int>(y);
}

int font_height_of_logical(int logical_y) {
    return -static_cast<int>(std::fabs(static_cast<double>(logical_y)) / 10.0 + 0.5);
}

PageLayout page_layout(int tm_height, int tm_external_leading, int tm_ave_char_width, int vertres, int horzres) {
    PageLayout layout = {};
    layout.line_height = tm_height + tm_external_leading;
    layout.char_width = tm_ave_char_width;
    layout.left = MARGIN_CHARACTERS * layout.char_width;
    layout.top = MARGIN_ROWS * layout.line_height;
    // A device that reports no height or width for the font has no rows to
    // divide into: such a page holds no line.
    if (layout.line_height <= 0 || layout.char_width <= 0) return layout;
    layout.rows = vertres / layout.line_height;
    layout.lines_per_page = layout.rows - 2 * MARGIN_ROWS;
    layout.chars_per_line = std::max(0, horzres / layout.char_width - 2 * MARGIN_CHARACTERS);
    return layout;
}

std::vector<int> page_first_lines(int line_count, int lines_per_page) {
    std::vector<int> firsts;
    // A page of at most 10 rows holds no line between its margins: no page
    // is printed, rather than pages that each move on by nothing.
    if (lines_per_page <= 0) return firsts;
    for (long long g = 0; g < line_count; g += lines_per_page) firsts.push_back(static_cast<int>(g));
    return firsts;
}
