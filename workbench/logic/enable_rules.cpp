// Which commands an enable pattern leaves enabled, and the tooltips.
#include "workbench/logic/workbench_logic.h"

namespace {

constexpr int NO_FILE = -1;

// The data-set files each slot needs besides its letter 'Y'.
struct SlotNeeds {
    int first;
    int second;
};
constexpr std::array<SlotNeeds, ENABLE_SLOT_COUNT> slot_needs = {{
    {NO_FILE, NO_FILE},        // Locate Data
    {NO_FILE, NO_FILE},        // Check Data
    {FILE_QUOR, NO_FILE},      // Review Output
    {FILE_SIFT, FILE_CASES},   // Inspect New Data
    {FILE_NEWQUOR, NO_FILE},   // Review New Output
    {NO_FILE, NO_FILE},        // Stop
}};

bool has(const std::uint8_t present[DATA_SET_FILE_COUNT], int file) {
    return file == NO_FILE || present[file] == 1;
}

struct Tooltip {
    int command;
    const char* text;
};
// Review New Output shares Review Output's image and its tooltip.
constexpr std::array<Tooltip, 6> tooltips = {{
    {CMD_LOCATE_DATA, "Locate Data"},
    {CMD_CHECK_DATA, "Check Data"},
    {CMD_STOP, "Stop"},
    {CMD_REVIEW_OUTPUT, "Review Output"},
    {CMD_INSPECT_NEW_DATA, "Inspect New Data"},
    {CMD_REVIEW_NEW_OUTPUT, "Review Output"},
}};

}  // namespace

const std::array<int, ENABLE_SLOT_COUNT> enable_slot_command = {
    CMD_LOCATE_DATA, CMD_CHECK_DATA, CMD_REVIEW_OUTPUT, CMD_INSPECT_NEW_DATA, CMD_REVIEW_NEW_OUTPUT, CMD_STOP,
};

void enabled_slots(const char* pattern, const std::uint8_t present[DATA_SET_FILE_COUNT],
                   bool enabled[ENABLE_SLOT_COUNT]) {
    for (int s = 0; s < ENABLE_SLOT_COUNT; s++) {
        const SlotNeeds& needs = slot_needs[static_cast<std::size_t>(s)];
        enabled[s] = pattern[s] == 'Y' && has(present, needs.first) && has(present, needs.second);
    }
}

bool names_file_enabled(const char* stem) { return stem[0] != '\0'; }

const char* tooltip_text(int command) {
    for (const Tooltip& t : tooltips)
        if (t.command == command) return t.text;
    return "";
}
