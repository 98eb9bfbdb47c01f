// The definition evaluator on a few cases, the rounding of quotients, the
// decimal scale, and evaluation under the checker's floating-point mode.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "data/data.h"
#include "definitions_support.h"
#include "platform/number_format.h"
#include "platform/number_parse.h"
#include "platform/platform.h"

namespace {

// Attribute numbers follow the declaration order of eval_attributes from 1. FIRST_DEFINED is the
// number the first definition receives, which the tests use to index att_def.
enum Att { X = 1, Y, COLOUR, WHEN, AT, SIZE, FIRST_DEFINED };

// Six source attributes are declared, with the value names given for colour and size. Their order
// fixes the numbers in Att.
std::vector<TestDeclaration> eval_attributes() {
    return {
        {"x", 'c'},
        {"y", 'c'},
        {"colour", 'l', {"red", "green", "blue"}},
        {"when", 'd'},
        {"at", 't'},
        {"size", 'n', {"S", "M"}},
    };
}

// A cell written as text: "?" missing, "N/A", "t", "f", "u" (the logical
// codes), "inf", "-inf" or a number.
AttValue cell(const std::string& text) {
    // The special texts are matched before any parsing, so "?" and "N/A" give their bit patterns
    // rather than a number. Anything else is parsed as a decimal and narrowed to float.
    if (text == "?") return MISSING_VALUE_BITS;
    if (text == "N/A") return NA_VALUE_BITS;
    if (text == "t") return LOGICAL_TRUE;
    if (text == "f") return LOGICAL_FALSE;
    if (text == "u") return LOGICAL_UNKNOWN;
    if (text == "inf") return float_to_bits(std::numeric_limits<float>::infinity());
    if (text == "-inf") return float_to_bits(-std::numeric_limits<float>::infinity());
    return float_to_bits(static_cast<float>(platform::parse_decimal(text.c_str(), nullptr, false)));
}

// show prints a cell in the same words cell reads, so a failure shows "?" or "t" instead of raw
// bits. Nine significant digits are enough to tell any two floats apart.
std::string show(AttValue bits) {
    switch (bits) {
    case MISSING_VALUE_BITS: return "?";
    case NA_VALUE_BITS: return "N/A";
    case LOGICAL_TRUE: return "t";
    case LOGICAL_FALSE: return "f";
    case LOGICAL_UNKNOWN: return "u";
    default: return platform::format_text("%.9g", bits_to_float(bits));
    }
}

// The four cases: x, y, colour, when, at, size (records of the current
// tables' size).
std::vector<std::vector<AttValue>> sample_cases() {
    // Discrete cells hold value codes, not floats. Colour code 2 is red, since "colour = red" is
    // true only for case 1. Size code 3 is M, since "size = M" is true only for case 4. Case 2's
    // size is N/A and case 3's is missing, the reverse of x's layout.
    const AttValue red = 2, blue = 4, na = NA_VALUE_BITS, missing = MISSING_VALUE_BITS;
    const AttValue rows[4][6] = {
        {cell("1"), cell("3"), red, cell("739251"), cell("43200"), 2},
        {missing, na, missing, missing, missing, na},
        {na, cell("8"), na, cell("730426"), cell("30"), missing},
        {cell("-2.5"), cell("0"), blue, missing, cell("86399"), 3},
    };
    std::vector<std::vector<AttValue>> records;
    for (const auto& row : rows) {
        std::vector<AttValue> record = blank_record();
        // Only slots X to SIZE are filled; slot 0 and the defined attributes' slots keep what
        // blank_record gave them.
        for (int a = X; a < FIRST_DEFINED; a++) record[static_cast<std::size_t>(a)] = row[a - 1];
        records.push_back(record);
    }
    return records;
}

TEST(DefinitionEvaluator, ValuesOnFourCases) {
    struct Case {
        const char* text;
        std::vector<const char*> values;  // one per case, or one for all
    };
    const Case table[] = {
        // arithmetic; missing and N/A operands give missing
        {"x + y", {"4", "?", "?", "-2.5"}},
        {"x - y * 2", {"-5", "?", "?", "-2.5"}},
        {"x + ?", {"?"}},
        {"-x", {"-1", "?", "?", "2.5"}},
        {"x % 2", {"1", "?", "?", "-0.5"}},
        {"x ^ 2", {"1", "?", "?", "6.25"}},
        {"-x ^ 2", {"-1", "?", "?", "-6.25"}},
        {"2 ^ 3 ^ 2", {"64"}},
        {"(-2) ^ 3", {"-8"}},
        {"10 ^ 0.3", {"1.99526238"}},
        {"1.0001 ^ 3000", {"1.34990573"}},
        {"(-2) ^ 0.5", {"?"}},
        {"(-8) ^ (1/3)", {"?"}},  // 1/3 is 0.3
        // quotients keep the dividend's decimals and one more per factor ten of the divisor
        {"x / y", {"0.3", "?", "?", "?"}},
        {"2 / 3", {"0.7"}},
        {"1 / 8", {"0.1"}},
        {"10 / 4", {"2.5"}},
        {"100 / 7", {"14.3"}},
        {"5 / 1000", {"0.005"}},
        {"1.5 / 0.5", {"3"}},
        {"1 / 0.3", {"3"}},
        {"0.25 / 3", {"0.083"}},
        {"0.000001 / 30000", {"3e-11"}},  // a scale beyond 32-bit integers
        {"x / 0", {"?"}},
        {"0 / x", {"0", "?", "?", "0"}},
        // a non-finite dividend stays non-finite, for the case reader's
        // message 25; an infinite divisor gives missing at once
        {"exp(1000) / 2", {"inf"}},
        {"(0 - exp(1000)) / 3", {"-inf"}},
        {"1 / exp(1000)", {"?"}},
        // functions
        {"log(x)", {"0", "?", "?", "?"}},
        {"log(0)", {"?"}},
        {"int(x)", {"1", "?", "?", "-2"}},
        {"int(2.5)", {"3"}},
        {"int(-2.6)", {"-3"}},
        {"exp(0) + sin(0) + cos(0) + tan(0)", {"2"}},
        {"int(1000 * sin(1))", {"841"}},
        // large arguments, where the platforms' C libraries round differently
        {"sin(84000000)", {"0.981955111"}},
        {"cos(10000000000)", {"0.873119652"}},
        {"tan(3000000000)", {"-6.14228249"}},
        // constants alone
        {"?", {"?"}},
        {"N/A", {"N/A"}},
        // comparisons
        {"x = ?", {"f", "t", "f", "f"}},
        {"x > ?", {"u"}},
        {"x = N/A", {"f", "f", "t", "f"}},
        {"x > 0", {"t", "u", "u", "f"}},
        {"x >= 1", {"t", "u", "u", "f"}},
        {"x < 1", {"f", "u", "u", "t"}},
        {"x <= -2.5", {"f", "u", "u", "t"}},
        {"x <> 1", {"f", "t", "t", "t"}},
        {"x = -2.5", {"f", "f", "f", "t"}},
        {"colour = ?", {"f", "t", "f", "f"}},
        {"colour = N/A", {"f", "f", "t", "f"}},
        {"colour = \"red\"", {"t", "f", "f", "f"}},
        {"colour != \"red\"", {"f", "t", "t", "t"}},
        {"colour <> ?", {"t", "f", "t", "t"}},
        {"size = \"M\"", {"f", "f", "f", "t"}},
        {"size = N/A", {"f", "t", "f", "f"}},
        {"size = ?", {"f", "f", "t", "f"}},
        // three-valued and / or
        {"x > 0 and y < 5", {"t", "u", "f", "f"}},  // unknown and false is false
        {"x > 0 or y < 5", {"t", "u", "u", "t"}},   // unknown or false is unknown
        {"x > 0 and y > 5", {"f", "u", "u", "f"}},  // unknown and true is unknown
        {"x > 0 or y > 5", {"t", "u", "t", "f"}},   // unknown or true is true
        {"(x > 0) = (y > 0)", {"t", "t", "f", "t"}},
        {"(x > 0) <> (y > 0)", {"f", "f", "t", "f"}},
        // dates and times
        {"when + 1", {"739252", "?", "730427", "?"}},
        {"when > 2001/01/01", {"t", "u", "f", "u"}},
        {"when = 2024-02-29", {"t", "f", "f", "f"}},
        {"at < 12:00:01", {"t", "u", "t", "f"}},
        {"at - 00:00:30", {"43170", "?", "0", "86369"}},
    };
    // Fresh tables for each expression make d the last attribute, max_att, with no definition left
    // from an earlier row.
    for (const Case& c : table) {
        DefinitionTables tables(eval_attributes());
        // define returns the printed messages, so an empty string means the text, with its closing
        // point, compiled.
        ASSERT_EQ(tables.define("d", std::string(c.text) + "."), "") << c.text;
        const auto records = sample_cases();
        for (std::size_t i = 0; i < records.size(); i++) {
            // A single expected value stands for all four cases.
            const std::string expected = c.values.size() == 1 ? c.values[0] : c.values[i];
            const AttValue got = evaluate_definition(att_def[max_att], records[i].data());
            EXPECT_EQ(show(got), show(cell(expected))) << c.text << " case " << i + 1;
            // When the bits differ, the floats are compared as well, so the failure shows both
            // numbers.
            if (cell(expected) != got) {
                EXPECT_EQ(bits_to_float(got), bits_to_float(cell(expected)));
            }
        }
    }
}

TEST(DefinitionEvaluator, DefinedAttributesFeedLaterOnes) {
    DefinitionTables tables(eval_attributes());
    ASSERT_EQ(tables.define("big", "x > 0."), "");
    ASSERT_EQ(tables.define("twice", "x * 2."), "");
    ASSERT_EQ(tables.define("both", "big = \"t\" and twice > 1."), "");
    auto records = sample_cases();
    std::vector<std::string> both;
    for (auto& record : records) {
        // Each result is stored before the next definition runs, because later definitions read
        // their inputs from the record.
        for (int a = FIRST_DEFINED; a <= max_att; a++)
            record[static_cast<std::size_t>(a)] = evaluate_definition(att_def[a], record.data());
        both.push_back(show(record[static_cast<std::size_t>(max_att)]));
    }
    // An unknown "big" is code 0, which pushes no name: it is not "t".
    EXPECT_EQ(both, (std::vector<std::string>{"t", "f", "f", "f"}));
}

// Under flush-to-zero with denormals read as zero, the four equality tests must still tell zero,
// N/A and the two truth values apart, and -0 must still equal 0.
TEST(DefinitionEvaluator, EqualityIgnoresTheCheckersFloatingPointMode) {
    DefinitionTables tables(eval_attributes());
    ASSERT_EQ(tables.define("d", "x = N/A."), "");
    ASSERT_EQ(tables.define("e", "x = 0."), "");
    ASSERT_EQ(tables.define("g", "(x > 0) = (y > 0)."), "");
    ASSERT_EQ(tables.define("h", "x <> 0."), "");
    std::vector<AttValue> zero = blank_record(), na = blank_record();
    zero[X] = float_to_bits(0.0f);
    zero[Y] = float_to_bits(1.0f);
    na[X] = NA_VALUE_BITS;
    std::vector<AttValue> negative_zero = zero;
    negative_zero[X] = float_to_bits(-0.0f);

    // The mode is set only around the evaluations and put back before any expectation runs.
    platform::set_flush_to_zero_mode();
    // This guard ensures the mode took effect; otherwise the results below would prove nothing
    // about it.
    ASSERT_TRUE(platform::denormals_are_zero());
    const AttValue zero_is_na = evaluate_definition(att_def[FIRST_DEFINED], zero.data());
    const AttValue na_is_zero = evaluate_definition(att_def[FIRST_DEFINED + 1], na.data());
    const AttValue truths_equal = evaluate_definition(att_def[FIRST_DEFINED + 2], zero.data());
    const AttValue na_not_zero = evaluate_definition(att_def[FIRST_DEFINED + 3], na.data());
    const AttValue signed_zero = evaluate_definition(att_def[FIRST_DEFINED + 1], negative_zero.data());
    platform::set_default_fp_mode();

    EXPECT_EQ(zero_is_na, LOGICAL_FALSE);
    EXPECT_EQ(na_is_zero, LOGICAL_FALSE);
    EXPECT_EQ(truths_equal, LOGICAL_FALSE);  // false (x > 0) against true (y > 0)
    EXPECT_EQ(na_not_zero, LOGICAL_TRUE);
    EXPECT_EQ(signed_zero, LOGICAL_TRUE);    // -0 = 0
}

// These lists are built by hand and passed straight to evaluate_definition, skipping the compiler.
// Each shape must still give a cell. Stack underflow, an attribute index outside the record and
// arithmetic on a text give missing. An unknown op is skipped, and leftover operands leave the
// first pushed cell as the result.
TEST(DefinitionEvaluator, MalformedListsGiveMissingNotACrash) {
    DefinitionTables tables(eval_attributes());
    char red[] = "red";
    struct Case {
        const char* name;
        std::vector<DefinitionElement> list;
        const char* value;
    };
    const Case table[] = {
        {"nothing pushed", {element(OP_END)}, "?"},
        {"operator without operands", {element(OP_ADD), element(OP_END)}, "?"},
        {"one operand short", {number(1), element(OP_MUL), element(OP_END)}, "?"},
        {"function without argument", {element(OP_SIN), element(OP_END)}, "?"},
        {"attribute out of range", {element(OP_ATTRIBUTE, 999), element(OP_END)}, "?"},
        {"negative attribute", {element(OP_ATTRIBUTE, -1), element(OP_END)}, "?"},
        {"arithmetic on a text", {text(red), number(1), element(OP_ADD), element(OP_END)}, "?"},
        {"text comparison of numbers", {number(1), number(2), element(OP_STR_EQ), element(OP_END)}, "t"},
        {"unknown op skipped", {number(5), element(static_cast<DefinitionOp>(7)), element(OP_END)}, "5"},
        {"first cell is the result", {number(5), number(6), element(OP_END)}, "5"},
    };
    const std::vector<AttValue> record = blank_record();
    for (const Case& c : table)
        EXPECT_EQ(show(evaluate_definition(c.list.data(), record.data())), show(cell(c.value))) << c.name;
    // More operands pending than the stack holds.
    std::vector<DefinitionElement> deep(DEFINITION_STACK_CELLS + 1, number(1));
    deep.push_back(element(OP_END));
    // The overflowing list gives missing.
    EXPECT_EQ(evaluate_definition(deep.data(), record.data()), MISSING_VALUE_BITS);
    // Ending the list one element earlier leaves exactly DEFINITION_STACK_CELLS numbers, which
    // fit; the first pushed, 1, is the result.
    deep[DEFINITION_STACK_CELLS] = element(OP_END);
    EXPECT_EQ(bits_to_float(evaluate_definition(deep.data(), record.data())), 1.0f);
}

TEST(DecimalScale, PowersOfTen) {
    struct Case {
        float value;
        std::int32_t scale;
    };
    const Case table[] = {
        {0.0f, 1},      {3.0f, 1},          {-7.0f, 1},        {2.5f, 10},         {-2.5f, 10},
        {0.1f, 10},     {0.25f, 100},       {123.456f, 1000},  {0.000003f, 1000000}, {1.0e-6f, 1000000},
        {1.5e-7f, 1000000}, {250000.5f, 1}, {3.0e9f, 1},
        {std::numeric_limits<float>::infinity(), 1},
        {std::numeric_limits<float>::quiet_NaN(), 1},
    };
    for (const Case& c : table) EXPECT_EQ(find_decimal_scale(c.value), c.scale) << c.value;
}

}  // namespace
