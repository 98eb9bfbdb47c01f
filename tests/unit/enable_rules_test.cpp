// The enable patterns and the files each command needs.
#include <gtest/gtest.h>

#include <string>

#include "workbench/logic/workbench_logic.h"

namespace {
// The enabled slots as a pattern-like text, for readable expectations.
std::string enabled_text(const char* pattern, const char* present_files) {
    std::uint8_t present[DATA_SET_FILE_COUNT];
    for (int i = 0; i < DATA_SET_FILE_COUNT; i++) present[i] = present_files[i] == '1';
    bool enabled[ENABLE_SLOT_COUNT];
    enabled_slots(pattern, present, enabled);
    std::string s;
    for (bool e : enabled) s += e ? 'Y' : 'N';
    return s;
}
}  // namespace

TEST(EnableRules, PatternsAndNeededFiles) {
    struct Case {
        const char* pattern;
        const char* present;  // names data test cases quor sift newquor
        const char* enabled;  // Locate Check Review Inspect ReviewNew Stop
    };
    const Case cases[] = {
        {PATTERN_NO_DATA, "0000000", "YNNNNN"},
        {PATTERN_NO_DATA, "1111111", "YNNNNN"},
        {PATTERN_IDLE, "0000000", "YYNNNN"},  // Check Data needs no file, not even .names
        {PATTERN_IDLE, "1100100", "YYYNNN"},
        {PATTERN_IDLE, "1100110", "YYYNNN"},  // .sift without .cases: no inspection
        {PATTERN_IDLE, "0001000", "YYNNNN"},  // .cases without .sift
        {PATTERN_IDLE, "1101011", "YYNYYN"},
        {PATTERN_IDLE, "1111111", "YYYYYN"},
        {PATTERN_RUNNING, "1111111", "NNNNNY"},
        {PATTERN_STOPPING, "1111111", "NNNNNN"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(enabled_text(c.pattern, c.present), c.enabled) << c.pattern << " " << c.present;
}

TEST(EnableRules, SlotsGovernTheirCommands) {
    EXPECT_EQ(enable_slot_command[0], CMD_LOCATE_DATA);
    EXPECT_EQ(enable_slot_command[3], CMD_INSPECT_NEW_DATA);
    EXPECT_EQ(enable_slot_command[5], CMD_STOP);
}

TEST(EnableRules, NamesFileFollowsTheStem) {
    EXPECT_FALSE(names_file_enabled(""));
    EXPECT_TRUE(names_file_enabled("iris"));
}

TEST(EnableRules, Tooltips) {
    EXPECT_STREQ(tooltip_text(CMD_LOCATE_DATA), "Locate Data");
    EXPECT_STREQ(tooltip_text(CMD_STOP), "Stop");
    EXPECT_STREQ(tooltip_text(CMD_REVIEW_NEW_OUTPUT), "Review Output");  // shares command 4's text
    EXPECT_STREQ(tooltip_text(CMD_EXIT), "");
    EXPECT_STREQ(tooltip_text(0), "");
}
