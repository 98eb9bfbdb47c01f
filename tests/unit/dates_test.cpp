// Dates, times and timestamps: parsing, the day numbers, the timestamp base
// and the printed forms.
#include <gtest/gtest.h>

#include <string>

#include "data/data.h"
#include "test_support.h"

namespace {

// The timestamp base is a global of the run: the reset puts it back.
class Dates : public RunStateTest {};

// Day numbers count from 0000/03/01 as day 1, so adjacent dates differ by one: 2023/12/31 is
// 739191, and adding 31 days of January and 29 of February gives 2024/02/29 as 739251. Every
// malformed or impossible date returns 0. This includes 1900/02/29 (not a leap year), a one-digit
// month, the wrong separator and a trailing blank.
TEST_F(Dates, ParseDate) {
    struct Case { const char* text; int day; };
    const Case table[] = {
        {"2024/02/29", 739251}, {"2024-02-29", 739251}, {"2000/01/01", 730426}, {"0000/03/01", 1},
        {"2000/02/29", 730485}, {"2024/03/01", 739252}, {"2023/12/31", 739191},
        {"2023/02/29", 0},      {"1900/02/29", 0},      {"2024/04/31", 0},      {"2024/13/01", 0},
        {"2024/00/10", 0},      {"2024/01/00", 0},      {"2024/01/32", 0},      {"2024/1/01", 0},
        {"2024/01-01", 0},      {"2024.01.01", 0},      {"2024/0a/01", 0},      {"2024/01/01 ", 0},
        {"", 0},
        // A year that is no number reads as year 0.
        {"yyyy/03/01", 1},
    };
    // Each failure is streamed with its input text, so a wrong entry in the table names itself.
    for (const Case& c : table) EXPECT_EQ(parse_date(c.text), c.day) << c.text;
    // Dates before 0000/03/01 fall below day 1, so only the bound is checked, not an exact value.
    EXPECT_LT(parse_date("0000/01/01"), 1);
}

// Results are seconds since midnight: 12:30:05 is 12*3600 + 30*60 + 5 = 45005. A field of the
// wrong width, a wrong separator or an hour, minute or second out of range gives -1. Letters in a
// two-character field read as 0 instead.
TEST_F(Dates, ParseTime) {
    struct Case { const char* text; int seconds; };
    const Case table[] = {
        {"23:59:59", 86399}, {"00:00:00", 0}, {"12:30:05", 45005}, {"24:00:00", -1}, {"12:60:00", -1},
        {"12:00:60", -1},    {"1:00:00", -1}, {"12-00-00", -1},    {"12:00:000", -1},
        // A field that is no number reads as 0.
        {"ab:00:07", 7},
    };
    for (const Case& c : table) EXPECT_EQ(parse_time(c.text), c.seconds) << c.text;
}

// The base day follows from the year passed in. For both years shown, it lands on the first of
// June fifteen years earlier (2024 gives 2009/06/01, 2000 gives 1985/06/01). The fixture's reset
// restores it for later tests.
TEST_F(Dates, TimestampBase) {
    set_timestamp_base(2024);
    EXPECT_EQ(timestamp_base_day, 733865);
    EXPECT_EQ(timestamp_base_day, parse_date("2009/06/01"));
    set_timestamp_base(2000);
    EXPECT_EQ(timestamp_base_day, parse_date("1985/06/01"));
}

// Results are minutes from the base day, rounded to the nearest: 00:01:29 gives 1 and 00:01:30
// gives 2. A day before the base gives negative minutes, rounded the same way. Blanks between date
// and time may repeat, but at least one is needed. A bad date, a bad time or trailing text gives
// BAD_TIMESTAMP.
TEST_F(Dates, ParseTimestamp) {
    set_timestamp_base(2024);
    struct Case { const char* text; std::int64_t minutes; };
    const Case table[] = {
        {"2009/06/01 00:00:00", 0},
        {"2009/06/01 00:01:29", 1},
        {"2009/06/01 00:01:30", 2},
        {"2009-05-31 23:59:00", -1},
        {"2000/01/01 23:59:29", -4950721},
        {"2000/01/01 23:59:30", -4950720},
        {"2009/06/01   00:00:00", 0},
        {"2009/06/0100:00:00", BAD_TIMESTAMP},
        {"2009/06/01 0:00:00", BAD_TIMESTAMP},
        {"2009/02/30 00:00:00", BAD_TIMESTAMP},
        {"2009/06/01 24:00:00", BAD_TIMESTAMP},
        {"2009/06/01 00:00:00x", BAD_TIMESTAMP},
        {"short", BAD_TIMESTAMP},
    };
    for (const Case& c : table) EXPECT_EQ(parse_timestamp(c.text), c.minutes) << c.text;
    // Far in the future: 1e9 minutes or more, which the case reader rejects.
    EXPECT_GE(parse_timestamp("9999/12/31 00:00:00"), 1000000000);
}

// This round trip covers every eleventh day from 1000/01/01 to 9999/12/31. ASSERT stops at the
// first mismatch so one bad rule does not flood the output.
TEST_F(Dates, FormatDateIsTheInverseOfParseDate) {
    char out[FORMATTED_VALUE_CAPACITY];
    const int first = parse_date("1000/01/01");
    const int last = parse_date("9999/12/31");
    for (int day = first; day <= last; day += 11) {
        format_date(day, out);
        ASSERT_EQ(parse_date(out), day) << out;
    }
    // Outside the round trip, years print without leading zeros, so day 1 is "0/03/01". Days below
    // 1 print "?", and days past 9999/12/31 keep counting up to the largest int.
    struct Case { int day; const char* text; };
    const Case table[] = {
        {1, "0/03/01"}, {0, "?"}, {-7, "?"}, {parse_date("0005/03/01"), "5/03/01"},
        {739251, "2024/02/29"}, {parse_date("9999/12/31") + 1, "10000/01/01"},
        {2147483647, "5879610/09/08"},
    };
    for (const Case& c : table) {
        format_date(c.day, out);
        EXPECT_STREQ(out, c.text) << c.day;
    }
}

// format_time does not reject out-of-range counts: 86400 prints as 24:00:00 and 360000 as
// 100:00:00. The negative count's text is pinned exactly.
TEST_F(Dates, FormatTime) {
    char out[FORMATTED_VALUE_CAPACITY];
    struct Case { int seconds; const char* text; };
    const Case table[] = {
        {0, "00:00:00"}, {86399, "23:59:59"}, {86400, "24:00:00"}, {45005, "12:30:05"},
        {-5, "00:00:0-5"}, {360000, "100:00:00"},
    };
    for (const Case& c : table) {
        format_time(c.seconds, out);
        EXPECT_STREQ(out, c.text) << c.seconds;
    }
}

// The same float prints by its attribute's kind: slots 1 to 3 are marked timestamp, date and time,
// and slot 4 is plain. For timestamps, 1439.6 minutes stays on the base day as 24:00:00, while
// 1440 starts the next day. A date value below day 1 prints "?".
TEST_F(Dates, FormatValueByKind) {
    create_attribute_tables(5);
    max_att = 4;
    const std::uint8_t status[5] = {0, SSTAT_TIMESTAMP, SSTAT_DATE, SSTAT_TIME, 0};
    for (int a = 1; a <= 4; a++) special_status[a] = status[a];
    set_timestamp_base(2024);
    struct Case { float value; int att; const char* text; };
    const Case table[] = {
        {0.0f, 1, "2009/06/01 00:00:00"},
        {1439.6f, 1, "2009/06/01 24:00:00"},
        {1440.0f, 1, "2009/06/02 00:00:00"},
        {-1.0f, 1, "2009/05/31 23:59:00"},
        {-4950720.0f, 1, "2000/01/02 00:00:00"},
        {739251.9f, 2, "2024/02/29"},
        {0.5f, 2, "?"},
        {86399.5f, 3, "23:59:59"},
        {1234567.8f, 4, "1234568"},
        {0.000125f, 4, "0.000125"},
        {1.5e-10f, 4, "1.5e-010"},
        {-3e12f, 4, "-3e+012"},
        // Values far outside the scales stay inside the buffer.
        {3e38f, 1, "? 00:00:00"},
        {-3e38f, 2, "?"},
        {1e20f, 3, "-59652-3:-1-4:0-8"},
    };
    for (const Case& c : table) {
        char out[FORMATTED_VALUE_CAPACITY];
        format_value(c.value, c.att, out);
        EXPECT_STREQ(out, c.text) << c.value;
    }
}

}  // namespace
