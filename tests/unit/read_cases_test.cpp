// The case reader: values of every kind, collected discrete values, the
// messages of bad values, case records from blocks, the label pool, the
// case array across two files, and the workbench's counter and stop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/data.h"
#include "platform/number_parse.h"
#include "test_support.h"

namespace {

std::string line(int n, const std::string& text, const char* path = "t.data") {
    return numbered("*** line ", n) + " of `" + path + "': " + text + "\n";
}

// Continuous values are stored as the bits of a float in an AttValue cell, so a cell is read back
// through bits_to_float.
float value(int c, int att) { return bits_to_float(cases[c][att]); }

// Attribute numbers follow the order of the lines, from num at 1 to name at 8. A case line
// therefore carries eight values, and the ignored attribute skip still takes a token.
constexpr const char* MIXED_NAMES =
    "t.\n"
    "num: continuous.\n"
    "day: date.\n"
    "clock: time.\n"
    "stamp: timestamp.\n"
    "colour: red, green.\n"
    "tag: discrete 3.\n"
    "skip: ignore.\n"
    "name: label.\n";

// Every test reading these names starts from them afresh, with the timestamp base set the same
// way.
void load_mixed() {
    const ReadResult r = read_names_text(MIXED_NAMES);
    ASSERT_EQ(r.output, "");
    set_timestamp_base(2024);
}

class ReadCases : public RunStateTest {};

// 1e3 and 1.5d2 give 1000 and 150, so d is read as an exponent letter. Slashes and dashes give the
// same date. 12:30:05 gives 12*3600 + 30*60 + 5 = 45005. Stamps two minutes apart differ by 2. A
// full stop after "first" ends the case and is not part of the label.
TEST_F(ReadCases, ValuesOfEveryKind) {
    load_mixed();
    const ReadResult r = read_cases_text(
        "1e3, 2024/02/29, 12:30:05, 2009/06/01 00:02:00, green, b, junk, first.\n"
        "1.5d2,2024-02-29,00:00:00,2009-06-01 00:00:00,red,a,x,second\n"
        "?, ?, ?, ?, ?, ?, ?, ?\n"
        "N/A, N/A, N/A, N/A, N/A, N/A, N/A, N/A\n");
    EXPECT_EQ(r.output, "");
    ASSERT_EQ(max_case, 3);
    EXPECT_EQ(value(0, 1), 1000.0f);
    EXPECT_EQ(value(1, 1), 150.0f);
    EXPECT_EQ(value(0, 2), 739251.0f);
    EXPECT_EQ(value(1, 2), 739251.0f);
    EXPECT_EQ(value(0, 3), 45005.0f);
    EXPECT_EQ(value(0, 4), 2.0f);
    EXPECT_EQ(value(1, 4), 0.0f);
    // Listed values take codes from 2 in list order, so red is 2 and green is 3. Collected values
    // take the next free code in order of first appearance.
    EXPECT_EQ(cases[0][5], 3u);
    EXPECT_EQ(cases[1][5], 2u);
    EXPECT_EQ(cases[0][6], 2u);  // "b" collected first
    EXPECT_EQ(cases[1][6], 3u);
    // Labels are offsets into label_pool. A label keeps "?" and "N/A" as text, while attributes 1
    // to 6 store the missing and N/A bits instead.
    EXPECT_STREQ(label_pool + cases[0][8], "first");
    EXPECT_STREQ(label_pool + cases[1][8], "second");
    EXPECT_STREQ(label_pool + cases[2][8], "?");
    EXPECT_STREQ(label_pool + cases[3][8], "N/A");
    // 6 is the length of "second", the longest label read.
    EXPECT_EQ(max_label_length, 6);
    for (int a = 1; a <= 6; a++) {
        EXPECT_EQ(cases[2][a], MISSING_VALUE_BITS) << a;
        EXPECT_EQ(cases[3][a], NA_VALUE_BITS) << a;
    }
    for (int c = 0; c <= 3; c++) {
        EXPECT_EQ(case_score(cases[c]), 1.0f);
        EXPECT_EQ(case_description(cases[c]), nullptr);
    }
    // Two collected values, codes 2 and 3, leave 3 as the highest code of tag.
    EXPECT_EQ(max_att_val[6], 3);
    EXPECT_STREQ(att_value_name[6][2], "b");
}

// In each row one value is bad and the rest are missing. The case is still stored, with its bad
// cell made missing. One error does not end the run, and the output begins with a newline before
// the first message.
TEST_F(ReadCases, BadValues) {
    struct Case {
        const char* name;
        const char* data;
        int att;
        std::string output;
    };
    const Case table[] = {
        {"not a number", "12abc,?,?,?,?,?,?,n", 1, line(1, "bad value of `12abc' for attribute `num'")},
        {"empty number", ",?,?,?,?,?,?,n", 1,
         line(1, "missing name or value before `,'") + line(1, "bad value of `' for attribute `num'")},
        {"hexadecimal", "0x10,?,?,?,?,?,?,n", 1, line(1, "bad value of `0x10' for attribute `num'")},
        {"infinity word", "inf,?,?,?,?,?,?,n", 1, line(1, "bad value of `inf' for attribute `num'")},
        {"beyond float", "1e39,?,?,?,?,?,?,n", 1, line(1, "value of `num' changed to `?'")},
        {"bad date", "?,2024/02/30,?,?,?,?,?,n", 2, line(1, "bad date `2024/02/30' for attribute `day'")},
        {"date of year 0", "?,0000/01/01,?,?,?,?,?,n", 2, line(1, "bad date `0000/01/01' for attribute `day'")},
        {"bad time", "?,?,24:00:00,?,?,?,?,n", 3, line(1, "bad time `24:00:00' for attribute `clock'")},
        {"bad timestamp", "?,?,?,2024/02/29,?,?,?,n", 4,
         line(1, "bad timestamp `2024/02/29' for attribute `stamp'")},
        {"far timestamp", "?,?,?,9999/01/01 00:00:00,?,?,?,n", 4,
         line(1, "bad timestamp `9999/01/01 00:00:00' for attribute `stamp'")},
        {"outside the list", "?,?,?,?,blue,?,?,n", 5, line(1, "bad value of `blue' for attribute `colour'")},
        {"list is case-sensitive", "?,?,?,?,Red,?,?,n", 5, line(1, "bad value of `Red' for attribute `colour'")},
    };
    for (const Case& c : table) {
        load_mixed();
        const ReadResult r = read_cases_text(c.data);
        // The names are read again for each row, so every row starts from no cases.
        EXPECT_EQ(r.output, "\n" + c.output) << c.name;
        EXPECT_FALSE(r.ended) << c.name;
        ASSERT_EQ(max_case, 0) << c.name;
        EXPECT_EQ(cases[0][c.att], MISSING_VALUE_BITS) << c.name;
    }
}

TEST_F(ReadCases, CollectedValuesAndTheirLimit) {
    load_mixed();
    const ReadResult r = read_cases_text(
        "?,?,?,?,?,p,?,n\n?,?,?,?,?,q,?,n\n?,?,?,?,?,p,?,n\n?,?,?,?,?,r,?,n\n?,?,?,?,?,s,?,n\n?,?,?,?,?,t,?,n\n");
    EXPECT_EQ(r.output, std::string("\n")
                            .append(line(5, "too many values for attribute `tag' (max 3)"))
                            .append(line(6, "too many values for attribute `tag' (max 3)")));
    const AttValue expected[] = {2, 3, 2, 4, 4, 4};
    for (int c = 0; c <= 5; c++) EXPECT_EQ(cases[c][6], expected[c]) << c;
    EXPECT_EQ(max_att_val[6], 4);
    EXPECT_STREQ(att_value_name[6][4], "r");
    EXPECT_EQ(max_discr_val, 4);

    // New cases of an inspection add no value and say nothing.
    const ReadResult inspected = read_cases_text("?,?,?,?,?,q,?,n\n?,?,?,?,?,zz,?,n\n", "t.cases");
    EXPECT_EQ(inspected.output, "");
    EXPECT_EQ(cases[0][6], 3u);
    EXPECT_EQ(cases[1][6], MISSING_VALUE_BITS);
    EXPECT_EQ(max_att_val[6], 4);
}

// The same three cases must come out whatever the layout. Cases may be ended by line ends, by full
// stops on one line, or by both. A line break after a comma continues the case. CRLF line ends are
// accepted, and the last line may lack a line end.
TEST_F(ReadCases, LayoutOfCasesOverLines) {
    const char* names = "t.\na: continuous.\nb: x, y.\nc: continuous.\n";
    const std::vector<std::string> layouts = {
        "1,x,2\n3,y,4\n5,x,6\n",
        "1,x,2. 3,y,4. 5,x,6.\n",
        "1,x,2. 3,y,4.\n5,x,6.\n",
        "1,\nx,\n2\n3,y,\n4\n5,x,6",
        "1,x,\r\n2\r\n3,\r\ny,4\r\n5,x,6.\r\n",
    };
    for (const std::string& data : layouts) {
        read_names_text(names);
        const ReadResult r = read_cases_text(data);
        EXPECT_EQ(r.output, "") << data;
        ASSERT_EQ(max_case, 2) << data;
        for (int c = 0; c <= 2; c++) {
            EXPECT_EQ(value(c, 1), 2.0f * c + 1) << data;
            // Only the middle case has y, whose listed code is 3; x is 2.
            EXPECT_EQ(cases[c][2], c == 1 ? 3u : 2u) << data;
            EXPECT_EQ(value(c, 3), 2.0f * c + 2) << data;
        }
    }
}

// The third case has one of its two values when the file ends. It draws a message and is not kept:
// two cases remain, and the current block counts two records used.
TEST_F(ReadCases, EndOfFileInsideACase) {
    read_names_text("t.\na: continuous.\nb: continuous.\n");
    const ReadResult r = read_cases_text("1,2\n3,4\n5\n");
    EXPECT_EQ(r.output, std::string("\n").append(line(3, "unexpected end of file")));
    EXPECT_FALSE(r.ended);
    EXPECT_EQ(max_case, 1);
    EXPECT_EQ(case_block_current->used, 2);
}

TEST_F(ReadCases, NoCases) {
    read_names_text("t.\na: continuous.\n");
    // Empty text, or a line holding only a comment after |, gives no case at all, with max_case at
    // -1.
    for (const char* data : {"", "\n| nothing here\n"}) {
        const ReadResult r = read_cases_text(data);
        EXPECT_EQ(r.output, "");
        EXPECT_EQ(max_case, -1);
    }
}

TEST_F(ReadCases, ErrorLimitLeavesTheCompleteCases) {
    read_names_text("t.\na: continuous.\nb: continuous.\n");
    std::string data = "1,1\n2,2\n";
    for (int i = 0; i < 11; i++) data += "1,bad\n";
    const ReadResult r = read_cases_text(data);
    EXPECT_TRUE(r.ended);
    EXPECT_NE(r.output.find(line(13, "bad value of `bad' for attribute `b'") + "\nError limit exceeded\n"),
              std::string::npos);
    EXPECT_EQ(max_case, 11);  // the two good cases and ten with a bad value
}

TEST_F(ReadCases, BlockSizes) {
    struct Case { int atts; int cells; int records; };
    // A record has four cells more than the attributes. Records per block fall as records grow:
    // 8192 at 14 cells, 2521 at 104, 262 at 1004.
    for (const Case& c : {Case{10, 14, 8192}, Case{100, 104, 2521}, Case{1000, 1004, 262}}) {
        std::string names = "t.\n";
        for (int a = 1; a <= c.atts; a++) names += numbered("a", a) + ": ignore.\n";
        read_names_text(names);
        alloc_case_record();
        EXPECT_EQ(case_record_cells, c.cells);
        EXPECT_EQ(case_block_records, c.records);
    }
}

TEST_F(ReadCases, RecordsFromBlocks) {
    read_names_text("t.\na: continuous.\n");
    std::string data;
    // 8192 * 2 + 5 cases fill two blocks of 8192 and put 5 in a third. Blocks are chained through
    // previous back to null.
    const int n = 8192 * 2 + 5;
    for (int i = 0; i < n; i++) data += std::to_string(i) + "\n";
    const ReadResult r = read_cases_text(data);
    EXPECT_EQ(r.output, "");
    ASSERT_EQ(max_case, n - 1);
    for (int c = 0; c < n; c++) ASSERT_EQ(value(c, 1), static_cast<float>(c));
    EXPECT_EQ(case_block_current->used, 5);
    ASSERT_NE(case_block_current->previous, nullptr);
    EXPECT_EQ(case_block_current->previous->previous->previous, nullptr);
    // Case 8192 is the first record of the second block, so its cells begin that block.
    EXPECT_EQ(cases[8192], case_block_current->previous->cells);
}

TEST_F(ReadCases, ReleasedRecordIsHandedOutAgain) {
    read_names_text("t.\na: continuous.\n");
    CaseRecord first = alloc_case_record();
    // The released record is the next one handed out: the same pointer comes back.
    release_last_case_record();
    EXPECT_EQ(alloc_case_record(), first);
}

TEST_F(ReadCases, AppendedFile) {
    read_names_text("t.\na: continuous.\n");
    std::string data, test;
    for (int i = 0; i < 150; i++) data += std::to_string(i) + "\n";
    for (int i = 0; i < 3000; i++) test += std::to_string(1000 + i) + "\n";
    read_cases_text(data);
    ASSERT_EQ(max_case, 149);
    // With false the cases are appended to those read before, so 3000 more take the last index
    // from 149 to 3149.
    read_cases_text(test, "t.test", false);
    ASSERT_EQ(max_case, 3149);
    EXPECT_EQ(value(149, 1), 149.0f);
    EXPECT_EQ(value(150, 1), 1000.0f);
    EXPECT_EQ(value(3149, 1), 3999.0f);

    // With true the case array starts over. An empty .data followed by one .test case leaves that
    // case at index 0.
    read_cases_text("", "t.data", true);
    read_cases_text("5\n", "t.test", false);
    ASSERT_EQ(max_case, 0);
    EXPECT_EQ(value(0, 1), 5.0f);

    // A .test that fits in the room the .data read left takes no growth.
    read_cases_text(data);
    const int capacity = case_array_capacity;
    // After 150 cases the array has room for more than 160, so ten appended cases leave its
    // capacity unchanged.
    ASSERT_GT(capacity, 160);
    read_cases_text("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n", "t.test", false);
    EXPECT_EQ(max_case, 159);
    EXPECT_EQ(case_array_capacity, capacity);
    EXPECT_EQ(value(159, 1), 10.0f);
}

// 1,000 labels of about 900 bytes: the pool grows past several steps (32768
// bytes, then by half), keeps every text, and its bytes after the last text
// are zeroed as it grew.
TEST_F(ReadCases, LabelPoolGrows) {
    read_names_text("t.\nname: label.\n");
    std::string data;
    const std::string long_label(900, 'L');
    const int n = 1000;
    for (int i = 0; i < n; i++) data += long_label + std::to_string(i) + "\n";
    read_cases_text(data);
    ASSERT_EQ(max_case, n - 1);
    EXPECT_GE(label_pool_capacity, label_pool_used);
    // Each label is 900 'L's plus up to three digits, and 1000 of them need more than 20 steps of
    // 32768 bytes.
    EXPECT_GT(label_pool_used, 32768 * 20);
    for (int c = 0; c < n; c++) EXPECT_EQ(label_pool + cases[c][1], long_label + std::to_string(c));
    for (int b = label_pool_used; b < label_pool_capacity; b++) ASSERT_EQ(label_pool[b], '\0') << b;
    // 903 is 900 plus the three digits of 999.
    EXPECT_EQ(max_label_length, 903);
}

// Offsets are 32-bit cells: a text that the pool at its largest size (the
// largest multiple of 32768 within INT32_MAX) cannot hold is message 8,
// given before the pool is touched.
TEST_F(ReadCases, LabelPoolAtItsLimitIsMessage8) {
    // 2147483647 / 32768 truncates to 65535, so largest is 65535 * 32768 = 2147450880.
    constexpr int largest = INT32_MAX / 32768 * 32768;
    read_names_text("t.\nname: label.\n");
    ASSERT_EQ(read_cases_text("a\n").output, "");
    // The counts of a pool at its largest size with one byte left; the
    // block stays the small one read_cases made, and nothing is written.
    label_pool_capacity = largest;
    label_pool_used = largest - 1;
    CapturedOutput out;
    error_count = 0;
    // The failure leaves by throwing RunEnd after printing its message, and both counts stay as
    // they were.
    EXPECT_THROW(store_label_text("x"), RunEnd);
    EXPECT_EQ(out.text(), "\n*** unable to allocate sufficient memory\n");
    EXPECT_EQ(label_pool_capacity, largest);
    EXPECT_EQ(label_pool_used, largest - 1);
}

TEST_F(ReadCases, DefinedAttributesTakeNoToken) {
    read_names_text("t.\na: continuous.\nb: continuous.\nc: continuous.\n");
    // A constant definition of 5 makes b computed, so each case line gives only a and c.
    DefinitionElement def[2] = {};
    def[0].op = OP_NUMBER;
    def[0].operand.number = 5.0f;
    def[1].op = OP_END;
    att_def[2] = def;  // b is computed, so each case has two values
    const ReadResult r = read_cases_text("1,3\n4,6\n");
    // The definition is a local array, so it is detached before it goes out of scope.
    att_def[2] = nullptr;
    EXPECT_EQ(r.output.find("bad value"), std::string::npos) << r.output;
    ASSERT_EQ(max_case, 1);
    EXPECT_EQ(value(0, 1), 1.0f);
    EXPECT_EQ(value(0, 3), 3.0f);
    EXPECT_EQ(value(1, 3), 6.0f);
}

// A logical definition's unknown is stored as "?" is, so that the check and
// the inspector set it aside as a missing value; a numeric definition's 0 is
// a value, and true and false keep their codes.
TEST_F(ReadCases, LogicalUnknownIsAMissingValue) {
    const ReadResult names = read_names_text(
        "t.\n"
        "x: continuous.\n"
        "c: red, green.\n"
        "big := x > 5.\n"
        "zero := x - x.\n"
        "either := x > 5 or c = \"red\".\n"
        "not_big := big = \"f\".\n");
    ASSERT_EQ(names.output, "");
    const ReadResult r = read_cases_text("10,green\n1,green\n?,green\n?,red\nN/A,green\n");
    EXPECT_EQ(r.output, "");
    ASSERT_EQ(max_case, 4);
    // The attributes are x at 1, c at 2, big at 3, zero at 4, either at 5 and not_big at 6.
    constexpr AttValue M = MISSING_VALUE_BITS, T = LOGICAL_TRUE, F = LOGICAL_FALSE;
    const struct {
        const char* x;
        AttValue big, zero, either, not_big;
    } rows[] = {
        {"10", T, 0, T, F},   // x - x is 0.0, all bits clear
        {"1", F, 0, F, T},
        {"?", M, M, M, F},    // unknown or false is unknown; a missing big = "f" is false
        {"? red", M, M, T, F},  // unknown or true is true
        {"N/A", M, M, M, F},  // an ordering comparison with N/A is unknown
    };
    for (int c = 0; c <= max_case; c++) {
        SCOPED_TRACE(rows[c].x);
        EXPECT_EQ(cases[c][3], rows[c].big);
        EXPECT_EQ(cases[c][4], rows[c].zero);
        EXPECT_EQ(cases[c][5], rows[c].either);
        EXPECT_EQ(cases[c][6], rows[c].not_big);
    }
}

TEST_F(ReadCases, ContinuousValuesAsTheDecimalReaderGivesThem) {
    // Plain decimals take a short road; every text must give the bits that
    // the general reader and a conversion to float give.
    std::vector<std::string> texts = {
        "0", "-0", "+7", "5.", ".5", "0.1", "123.456", "-2.5", "999999999999999", "1234567890123456",
        "0.000000000000001", "0.0000000000000001", "16777217", "3.4028235e38", "1.5d2", "7E-3", "00012.50",
        "340282346638528859811704183484516925440", "1.17549435e-38", "0.30000000000000004",
    };
    std::uint64_t seed = 12345;
    for (int i = 0; i < 2000; i++) {
        // A 64-bit linear congruential step gives the same texts on every run. Different bit
        // ranges supply the whole part (below 100000), a count of 0 to 9 decimals and the fraction
        // digits. Every third text is negative.
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        const int whole = static_cast<int>((seed >> 33) % 100000);
        const int decimals = static_cast<int>((seed >> 20) % 10);
        std::string t = numbered(i % 3 == 0 ? "-" : "", whole);
        // The substring keeps the point and the first `decimals` characters after it, so a count
        // of 0 gives an integer.
        if (decimals) t += numbered(".", static_cast<long long>((seed >> 3) % 1000000000)).substr(0, 1 + static_cast<std::size_t>(decimals));
        texts.push_back(t);
    }
    std::string data;
    for (const std::string& t : texts) data += t + "\n";
    read_names_text("t.\na: continuous.\n");
    const ReadResult r = read_cases_text(data);
    EXPECT_EQ(r.output, "");
    ASSERT_EQ(max_case + 1, static_cast<int>(texts.size()));
    for (std::size_t c = 0; c < texts.size(); c++) {
        // The expected float is the general reader's double converted to float. Comparing the
        // stored bits also tells -0 from 0.
        const float expected = static_cast<float>(platform::parse_decimal(texts[c].c_str(), nullptr, true));
        EXPECT_EQ(cases[c][1], float_to_bits(expected)) << texts[c];
    }
}

// The hooks below capture nothing, so they reach the test's state through these globals.
std::vector<int> counter_calls;
bool stop_now = false;

TEST_F(ReadCases, CaseCounterAndStop) {
    read_names_text("t.\na: continuous.\n");
    std::string data;
    for (int i = 0; i < 250; i++) data += "1\n";
    run_context.case_counter = [](int index) { counter_calls.push_back(index); };
    counter_calls.clear();
    read_cases_text(data);
    // With 250 cases the counter is called at 100 and 200, then with -1 once reading ends.
    EXPECT_EQ(counter_calls, (std::vector<int>{100, 200, -1}));

    counter_calls.clear();
    run_context.stop_requested = [] { return stop_now; };
    stop_now = true;
    // With a stop requested the read ends after one case, and the counter still gets its closing
    // -1.
    const ReadResult stopped = read_cases_text(data);
    EXPECT_TRUE(stopped.ended);
    EXPECT_EQ(counter_calls, (std::vector<int>{-1}));
    EXPECT_EQ(max_case, 0);
    // The hooks are cleared so that later reads run without them.
    run_context.case_counter = nullptr;
    run_context.stop_requested = nullptr;
    stop_now = false;
}

}  // namespace

// A table of many value names is looked up through an index; it must give
// what the plain scan gives: collected codes in order of appearance, the
// first of two equal listed names, no value added from new cases.
TEST_F(ReadCases, ManyValuesLookedUpAsTheScanFindsThem) {
    // id allows 3000 collected values. list holds 40 names, the last a second v7.
    std::string names = "t.\nid: discrete 3000.\nlist: ";
    for (int v = 0; v < 40; v++) {
        if (v) names.append(", ");
        names.append("v").append(std::to_string(v == 39 ? 7 : v));
    }
    names += ".\n";
    ASSERT_EQ(read_names_text(names).output, "");
    std::string data;
    for (int c = 0; c < 5000; c++)
        data.append(numbered("k", (c * 7919) % 2500)).append(numbered(",v", c % 40 == 39 ? 7 : c % 40)).append("\n");
    ASSERT_EQ(read_cases_text(data).output, "");
    ASSERT_EQ(max_att_val[1], 2501);
    for (int c = 0; c < 5000; c++) {
        // find_name scans the names from code 1 to the highest, so the code it returns is the
        // plain scan's answer.
        const int code = find_name(numbered("k", (c * 7919) % 2500).c_str(), att_value_name[1], 1, max_att_val[1]);
        ASSERT_EQ(cases[c][1], static_cast<AttValue>(code)) << c;
        // Name v at list position v has code 2 + v. The second v7 is found as the first, code 9.
        ASSERT_EQ(cases[c][2], static_cast<AttValue>(2 + (c % 40 == 39 ? 7 : c % 40))) << c;  // "v7" twice: code 9
    }
    // In an inspection, k5 is found and "new" becomes missing without a message. v39 is not a
    // listed name, so it is reported.
    const ReadResult inspected = read_cases_text("k5,v3\nnew,v39\n", "t.cases");
    EXPECT_EQ(inspected.output, "\n*** line 2 of `t.cases': bad value of `v39' for attribute `list'\n");
    EXPECT_EQ(cases[0][1], static_cast<AttValue>(find_name("k5", att_value_name[1], 1, max_att_val[1])));
    EXPECT_EQ(cases[1][1], MISSING_VALUE_BITS);
    EXPECT_EQ(max_att_val[1], 2501);
}
