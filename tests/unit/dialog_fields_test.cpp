// The option dialogs' field rules.
#include <gtest/gtest.h>

#include "workbench/logic/workbench_logic.h"

TEST(DialogFields, OnlyTheFirstThreeCharactersCount) {
    struct Case {
        const char* text;
        int current;
        int conditions;  // Maximum conditions after the field
        int outputs;     // Maximum outputs after the field
    };
    const Case cases[] = {
        {"1234", 4, 123, 123},
        {"12", 4, 12, 12},
        {"7 ", 4, 7, 7},     // the dialog's own "%d " text
        {" 25", 4, 25, 25},  // leading blanks are skipped
        {"", 6, 6, 0},       // cleared: conditions keep the last number, outputs mean all
        {"abc", 6, 6, 0},
        {"   9", 4, 4, 0},   // three blanks fill the three characters: no number
        {"-5", 4, 0, 0},     // below 0 becomes 0
        {"0", 4, 0, 0},
        {"", -3, 0, 0},      // a negative option from the settings file becomes 0 too
    };
    for (const Case& c : cases) {
        EXPECT_EQ(conditions_after_field(c.text, c.current), c.conditions) << '"' << c.text << '"';
        EXPECT_EQ(outputs_after_field(c.text), c.outputs) << '"' << c.text << '"';
    }
}

TEST(DialogFields, TextsTheDialogsShow) {
    EXPECT_EQ(conditions_field_text(4), "4 ");
    EXPECT_EQ(conditions_field_text(0), "0 ");
    EXPECT_EQ(outputs_field_text(0), "");
    EXPECT_EQ(outputs_field_text(-2), "");
    EXPECT_EQ(outputs_field_text(25), "25 ");
}

TEST(DialogFields, TrackbarTakesTheWholePartWithinItsRange) {
    EXPECT_EQ(trackbar_position(50.0f), 50);
    EXPECT_EQ(trackbar_position(37.5f), 37);
    EXPECT_EQ(trackbar_position(99.99f), 99);
    EXPECT_EQ(trackbar_position(0.0f), 0);
    EXPECT_EQ(trackbar_position(-5.0f), 0);
    EXPECT_EQ(trackbar_position(1e30f), 100);
}
