// Status-bar texts, progress arithmetic, layout and the error boxes' texts.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "workbench/logic/workbench_logic.h"

// Each phase code maps to a fixed text. Only the checking and preliminaries phases append the
// attribute name passed in, and PHASE_NONE and an unknown code such as 99 both give the empty
// text.
TEST(StatusTexts, PhaseTexts) {
    EXPECT_EQ(phase_status_text(PHASE_NONE, nullptr), "");
    EXPECT_EQ(phase_status_text(PHASE_READING_TRAINING, nullptr), "Reading training data");
    EXPECT_EQ(phase_status_text(PHASE_CHECKING, "age"), "Checking age");
    EXPECT_EQ(phase_status_text(PHASE_PRELIMINARIES, "age"), "Preliminaries age");
    EXPECT_EQ(phase_status_text(PHASE_REPORTING, "age"), "Reporting anomalies");  // no attribute there
    EXPECT_EQ(phase_status_text(PHASE_CLEANING_UP, nullptr), "Cleaning up");
    EXPECT_EQ(phase_status_text(99, nullptr), "");
}

// A negative count gives the empty text, but zero is still shown as "Case 0".
TEST(StatusTexts, CounterText) {
    EXPECT_EQ(counter_status_text("Case", 100), "Case 100");
    EXPECT_EQ(counter_status_text("Case", 0), "Case 0");
    EXPECT_EQ(counter_status_text("Case", -1), "");
}

// The position is the count times 100 divided by the total plus one, floored: with 249 the divisor
// is 250, so 125 gives 50 and 3 gives 1. A total of -1 makes the divisor 0, and the result is then
// 0.
TEST(StatusTexts, ProgressPosition) {
    EXPECT_EQ(progress_position(0, 249), 0);
    EXPECT_EQ(progress_position(125, 249), 50);
    EXPECT_EQ(progress_position(3, 249), 1);    // 1.2 floors to 1
    EXPECT_EQ(progress_position(250, 249), 100);
    EXPECT_EQ(progress_position(500, 249), 200);  // not capped; the bar's range shows it full
    EXPECT_EQ(progress_position(7, -1), 0);       // no cases: no division by zero
    EXPECT_EQ(progress_position(4000000000000LL, 0), 1000000000);
}

// The status parts split the width in half and end the second part 100 short of it: 600 gives 300
// and 500, and 599 gives 299 and 499 by integer halving. The -1 makes the last part run to the
// right edge.
TEST(StatusTexts, Layout) {
    EXPECT_EQ(status_part_edges(600), (std::array<int, 3>{300, 500, -1}));
    EXPECT_EQ(status_part_edges(599), (std::array<int, 3>{299, 499, -1}));
    const WindowBox bar = progress_bar_box(0, 584, 342, 20);
    EXPECT_EQ(bar.x, 294);
    EXPECT_EQ(bar.y, 325);  // 342 - (int) 17.0
    EXPECT_EQ(bar.width, 192);
    EXPECT_EQ(bar.height, 16);
    const WindowBox sized = progress_bar_box_sized(584, 342, 20);
    EXPECT_EQ(sized.x, 292);
    EXPECT_EQ(sized.y, 322);
    EXPECT_EQ(sized.width, 194);
    EXPECT_EQ(sized.height, 20);
}

// The results window takes three quarters of the given area, so 1024 by 728 gives 768 by 546. A
// larger area gives at most 800 by 600.
TEST(StatusTexts, ResultsWindowSize) {
    WindowBox a = results_window_size(1024, 728);
    EXPECT_EQ(a.width, 768);
    EXPECT_EQ(a.height, 546);
    WindowBox b = results_window_size(1920, 1040);
    EXPECT_EQ(b.width, 800);
    EXPECT_EQ(b.height, 600);
}

// The texts are checked in full, line feeds included. The long-name case adds 18 characters for
// "Cannot open file " and its closing line feed.
TEST(StatusTexts, ErrorBoxTexts) {
    EXPECT_EQ(error_box_text(ERROR_BOX_UNABLE_TO_OPEN, "C:\\Program Files\\Samples\\iris.quor"),
              "Unable to open file C:\\Program Files\\Samples\\iris.quor.\nIf you are running an application in "
              "the\nSamples folder, please copy the folder\nto your desktop and try again.");
    EXPECT_EQ(error_box_text(ERROR_BOX_CANNOT_OPEN, "iris"), "Cannot open file iris\n");
    // Texts are built to their length: a long name is never cut or overrun.
    const std::string longer(3000, 'n');
    EXPECT_EQ(error_box_text(ERROR_BOX_CANNOT_OPEN, longer.c_str()).size(), 3000u + 18u);
}
