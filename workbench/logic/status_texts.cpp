// The status bar's texts, the progress arithmetic, the layout of the status
// bar's parts and of the progress bar, and the texts of the error boxes.
#include <cmath>

#include "engine/engine.h"
#include "platform/number_format.h"
#include "workbench/logic/workbench_logic.h"

std::string phase_status_text(int phase, const char* att_name_or_null) {
    const char* name = progress_phase_name(phase);
    if ((phase == PHASE_PRELIMINARIES || phase == PHASE_CHECKING) && att_name_or_null)
        return platform::format_text("%s %s", name, att_name_or_null);
    return name;
}

std::string counter_status_text(const char* label, int n) {
    return n >= 0 ? platform::format_text("%s %d", label, n) : std::string();
}

int progress_position(long long count, int max_case) {
    // Before any case is read (or after the cases are freed) there is no
    // total to divide by.
    if (max_case < 0) return 0;
    const double position = std::floor(100.0 * static_cast<double>(count) / (max_case + 1.0));
    // The count is not capped; the bar's range (0..100) shows a full bar
    // beyond it, and the conversion must stay inside int.
    if (position > 1e9) return 1000000000;
    if (position < 0) return 0;
    return static_cast<int>(position);
}

std::array<int, 3> status_part_edges(int width) { return {width / 2, 5 * width / 6, -1}; }

WindowBox progress_bar_box(int left, int right, int bottom, int status_height) {
    return {(left + right) / 2 + 2, bottom - static_cast<int>(0.85 * status_height), right / 3 - 2,
            static_cast<int>(0.8 * status_height)};
}

WindowBox progress_bar_box_sized(int width, int height, int status_height) {
    return {width / 2, height - status_height, width / 3, status_height};
}

WindowBox results_window_size(int work_right, int work_bottom) {
    const double w = 0.75 * work_right;
    const double h = 0.75 * work_bottom;
    return {0, 0, static_cast<int>(w < 800 ? w : 800), static_cast<int>(h < 600 ? h : 600)};
}

std::string error_box_text(int kind, const char* name) {
    switch (kind) {
    case ERROR_BOX_UNABLE_TO_OPEN:
        return platform::format_text(
            "Unable to open file %s.\nIf you are running an application in the\nSamples folder, please copy the folder\n"
            "to your desktop and try again.",
            name);
    case ERROR_BOX_CANNOT_OPEN:
        return platform::format_text("Cannot open file %s\n", name);
    case ERROR_BOX_NAME_TOO_LONG:
        return platform::format_text("The name of %s is too long: the files of its data set cannot be named.", name);
    default:
        return name;
    }
}
