// The definition reader and compiler: gathering the text, the postfix lists
// it compiles to, and the syntax messages (20, 23) with their exact texts.
#include <gtest/gtest.h>

#include <string>

#include "data/data.h"
#include "data/data_internal.h"
#include "definitions_support.h"
#include "platform/number_format.h"

namespace {

// The list of attribute att as words: attribute names, numbers ("?" and
// "N/A" for the two patterns), quoted texts ("null" for none), op symbols.
std::string listing(int att) {
    // The walk ends only at OP_END, which closes every compiled list and the text. Names come from
    // att_name by index, so the two attributes called "a" print alike.
    std::string s;
    for (const DefinitionElement* e = att_def[att];; ++e) {
        if (!s.empty()) s += ' ';
        switch (e->op) {
        case OP_ATTRIBUTE: s += att_name[e->operand.att]; break;
        case OP_NUMBER: {
            AttValue bits;
            // The operand is read as raw bits, so the missing and N/A patterns are matched exactly
            // instead of compared as floats.
            std::memcpy(&bits, &e->operand, sizeof bits);
            if (bits == MISSING_VALUE_BITS) s += "?";
            else if (bits == NA_VALUE_BITS) s += "N/A";
            else s += platform::format_text("%g", e->operand.number);
            break;
        }
        case OP_STRING:
            // A null text is how "?" compiles on the text side of a string comparison, as "colour
            // = ?." shows.
            if (e->operand.text) s.append(1, '"').append(e->operand.text).append(1, '"');
            else s += "null";
            break;
        case OP_AND: s += "and"; break;
        case OP_OR: s += "or"; break;
        case OP_EQ: s += "="; break;
        case OP_NE: s += "<>"; break;
        case OP_GT: s += ">"; break;
        case OP_GE: s += ">="; break;
        case OP_LT: s += "<"; break;
        case OP_LE: s += "<="; break;
        case OP_STR_EQ: s += "s="; break;
        case OP_STR_NE: s += "s<>"; break;
        case OP_ADD: s += "+"; break;
        case OP_SUB: s += "-"; break;
        case OP_NEG: s += "neg"; break;
        case OP_MUL: s += "*"; break;
        case OP_DIV: s += "/"; break;
        case OP_MOD: s += "%"; break;
        case OP_POW: s += "^"; break;
        case OP_SIN: s += "sin"; break;
        case OP_COS: s += "cos"; break;
        case OP_TAN: s += "tan"; break;
        case OP_LOG: s += "log"; break;
        case OP_EXP: s += "exp"; break;
        case OP_INT: s += "int"; break;
        case OP_END: s += "end"; return s;
        // Any op without a word prints as "op" and its number, so an unexpected element shows up
        // in a failing listing.
        default: s += "op" + std::to_string(e->op); break;
        }
    }
}

// The names are chosen for the lexer: ab shares the prefix a, and colour, shade and size have
// value names. Note is of kind i, which a definition refuses as an operand. The second a shows
// that lookups take the first match.
std::vector<TestDeclaration> sample_attributes() {
    return {
        {"a", 'c'},
        {"b", 'c'},
        {"k", 'c'},
        {"x", 'c'},
        {"ab", 'c'},
        {"colour", 'l', {"red", "green"}},
        {"shade", 'l', {"light", "dark"}},
        {"size", 'n', {"S", "M"}},
        {"when", 'd'},
        {"note", 'i'},
        {"a", 'c'},  // a second "a": references go to the first
    };
}

// Unary minus binds looser than * and ^ (-a^2 is the negation of a^2) but tighter than binary
// minus. ^ associates left, and a leading + is dropped. = and <> become the string forms s= and
// s<> when a side is discrete. Dates with two-digit fields become day numbers: 2000/01/01 is
// 730426, plus the 366 days of 2000, gives 2001/01/01 as 730792. Times become seconds: 12:30:00 is
// 45000.
TEST(DefinitionCompiler, PostfixLists) {
    struct Case {
        const char* text;
        const char* list;
    };
    const Case table[] = {
        {"a + 0.", "a 0 + end"},
        {"a+b*k-x.", "a b k * + x - end"},
        {"-a-b.", "a neg b - end"},
        {"-a*b.", "a b * neg end"},
        {"-a^2.", "a 2 ^ neg end"},
        {"+a*2.", "a 2 * end"},
        {"a^b^k.", "a b ^ k ^ end"},
        {"a % 2 / b.", "a 2 % b / end"},
        {"42.", "42 end"},
        {"12.", "12 end"},
        {"3.+4.", "3 end"},                      // the point after 3 ends it; the rest is ignored
        {"1.5e3 + 2d1.", "1500 20 + end"},
        {"x > 1 orb > 2.", "x 1 > b 2 > or end"},  // no word boundary after a keyword
        {"a>1 and b<=2 or k<>3.", "a 1 > b 2 <= and k 3 <> or end"},
        {"a >= 1 and a != 2.", "a 1 >= a 2 <> and end"},
        {"(a > 1) = (b > 2).", "a 1 > b 2 > = end"},
        {"ab+1.", "ab 1 + end"},                 // the longest name wins
        {"colour = \"red\".", "colour \"red\" s= end"},
        {"colour != shade.", "colour shade s<> end"},
        {"colour <> \"red\" or size = \"S\".", "colour \"red\" s<> size \"S\" s= or end"},
        {"colour = ?.", "colour null s= end"},
        {"colour = N/A.", "colour \"N/A\" s= end"},
        {"a = ?.", "a ? = end"},
        {"a = N/A.", "a N/A = end"},
        {"a + ? .", "a ? + end"},
        {"?.", "? end"},                         // nothing before it: taken as a number
        {"N/A = a.", "N/A a = end"},
        {"when > 2001/01/01.", "when 730792 > end"},
        {"when < 2001-01-01.", "when 730792 < end"},
        {"a + 12:30:00.", "a 45000 + end"},
        {"a + 00:00:00.", "a 0 + end"},
        {"2001/1/1.", "2001 1 / 1 / end"},       // not a date without leading zeros
        {"sin(a) + cos(b) * tan(k) - log(x) ^ exp(a) + int(b).",
         "a sin b cos k tan * + x log a exp ^ - b int + end"},
        {"sin (a).", "a sin end"},
        {"( a + 1 ) * 2 .", "a 1 + 2 * end"},
        {"\"a b\" = colour.", "\"a b\" colour s= end"},
    };
    // Fresh tables for each case keep d at max_att, and status 0 means it was accepted.
    for (const Case& c : table) {
        DefinitionTables tables(sample_attributes());
        const std::string out = tables.define("d", c.text);
        EXPECT_EQ(out, "") << c.text;
        EXPECT_EQ(listing(max_att), c.list) << c.text;
        EXPECT_EQ(special_status[max_att], 0) << c.text;
    }
}

// The blank line before the first message of a run.
std::string opening() { return std::string(1, '\n'); }

std::string message20(const char* at, const char* expected, int line = 1) {
    return platform::format_text("*** line %d of `t.names': in definition of attribute `d':\n\tat `%s': expect %s\n",
                                 line, at, expected);
}

// Comparisons do not chain, and unary minus is taken only at the start. "sinus" matches sin and
// then fails at "us". OR in capitals is not the keyword. A definition cannot name itself or an
// attribute of kind i.
TEST(DefinitionCompiler, SyntaxMessages) {
    struct Case {
        const char* text;
        const char* at;
        const char* expected;
    };
    const Case table[] = {
        {"a < b < k.", "< k.", "'.' ending definition"},
        {"a == b.", "= b.", "attribute, value, or '('"},
        {"a +.", ".", "attribute, value, or '('"},
        {"a * -b.", "-b.", "attribute, value, or '('"},
        {"- -a.", "-a.", "attribute, value, or '('"},
        {".5.", ".5.", "attribute, value, or '('"},
        {"(a + 1.", ".", "')'"},
        {"sin a.", "a.", "'(' after function name"},
        {"sinus(a).", "us(a).", "'(' after function name"},
        {"sin(a.", ".", "')' after function argument"},
        {"colour = \"red.", "", "closing '\"'"},
        {"a OR b.", "OR b.", "'.' ending definition"},
        {"d + 1.", "d + 1.", "attribute, value, or '('"},      // its own name
        {"note + 1.", "note + 1.", "attribute, value, or '('"},  // ignored
        {"a a1234567890123.", "a123456789..", "'.' ending definition"},
        {"a 1234567890x.", "1234567890x.", "'.' ending definition"},   // 12 left: shown whole
        {"a 12345678901x.", "1234567890..", "'.' ending definition"},  // 13 left
    };
    // The at text shows up to twelve characters whole. A longer rest is cut to ten plus "..", as
    // the last three cases show.
    for (const Case& c : table) {
        DefinitionTables tables(sample_attributes());
        const std::string out = tables.define("d", c.text);
        EXPECT_EQ(out, opening() + message20(c.at, c.expected)) << c.text;
        // Every syntax error leaves d ignored, with no values and a list holding only OP_END.
        EXPECT_EQ(special_status[max_att], SSTAT_IGNORED) << c.text;
        EXPECT_EQ(max_att_val[max_att], 0) << c.text;
        EXPECT_EQ(listing(max_att), "end") << c.text;
    }
}

// Attribute names are matched as prefixes before function names. With an attribute s, "sin(s)."
// reads s and then fails at "in(s).".
TEST(DefinitionCompiler, AttributeNamesComeBeforeFunctions) {
    DefinitionTables tables({{"s", 'c'}});
    EXPECT_EQ(tables.define("d", "sin(s)."), opening() + message20("in(s).", "'.' ending definition"));
}

// Compiling stops at the first error, so the unclosed "sin(" adds no second message and
// error_count stays 1.
TEST(DefinitionCompiler, OnlyTheFirstSyntaxErrorIsReported) {
    DefinitionTables tables(sample_attributes());
    const std::string out = tables.define("d", "sin(a +.");
    EXPECT_EQ(out, opening() + message20(".", "attribute, value, or '('"));
    EXPECT_EQ(error_count, 1);
}

// A definition that reduces to one reference, even through parentheses or a leading +, is refused
// as identical. text[2] picks the expected name, since only "((colour))." has c at index 2.
TEST(DefinitionCompiler, IdenticalAttribute) {
    for (const char* text : {"a.", "(a).", "+a.", "((colour))."}) {
        DefinitionTables tables(sample_attributes());
        const std::string out = tables.define("d", text);
        const std::string other = text[2] == 'c' ? "colour" : "a";
        EXPECT_EQ(out, "\n*** line 1 of `t.names': attribute `d' is identical to attribute `" + other + "'\n")
            << text;
        EXPECT_EQ(special_status[max_att], SSTAT_IGNORED) << text;
        EXPECT_EQ(listing(max_att), "end") << text;
    }
}

// A date or time constant that fails to parse prints message 20 naming it, yet d still compiles.
// The constant takes the parsers' failure value: 0 for a date and -1 for a time.
TEST(DefinitionCompiler, BadDateAndTimeConstantsDoNotFailTheDefinition) {
    struct Case {
        const char* text;
        const char* constant;
        const char* expected;
        const char* list;
    };
    const Case table[] = {
        {"when > 2001/02/30.", "2001/02/30", "date", "when 0 > end"},
        {"a + 25:00:00.", "25:00:00", "time", "a -1 + end"},
        {"a + 12:60:00.", "12:60:00", "time", "a -1 + end"},
    };
    for (const Case& c : table) {
        DefinitionTables tables(sample_attributes());
        const std::string out = tables.define("d", c.text);
        EXPECT_EQ(out, opening() + message20(c.constant, c.expected)) << c.text;
        EXPECT_EQ(special_status[max_att], 0) << c.text;
        EXPECT_EQ(listing(max_att), c.list) << c.text;
    }
    // A later error of the same definition is still reported.
    DefinitionTables tables(sample_attributes());
    // A later error does make d ignored. Its message follows the date's with no second blank line.
    const std::string out = tables.define("d", "2001/02/30 + colour.");
    EXPECT_EQ(out, opening() + message20("2001/02/30", "date") +
                       "*** line 1 of `t.names': in definition of attribute `d':\n"
                       "\t`2001/02/30 + colour': non-arithmetic value with '+'\n");
    EXPECT_EQ(special_status[max_att], SSTAT_IGNORED);
}

TEST(DefinitionCompiler, LogicalDefinitionIsDiscrete) {
    DefinitionTables tables(sample_attributes());
    EXPECT_EQ(tables.define("d", "a > 1 and colour = \"red\"."), "");
    EXPECT_EQ(max_att_val[max_att], 3);
    ASSERT_NE(att_value_name[max_att], nullptr);
    EXPECT_EQ(att_value_name[max_att][0], nullptr);
    EXPECT_STREQ(att_value_name[max_att][1], "??");
    EXPECT_STREQ(att_value_name[max_att][2], "t");
    EXPECT_STREQ(att_value_name[max_att][3], "f");
    // A later definition sees it as a value name.
    EXPECT_EQ(tables.define("e", "d = \"t\"."), "");
    EXPECT_EQ(listing(max_att), "d \"t\" s= end");
    EXPECT_EQ(max_att_val[max_att], 3);
    // A numeric definition stays numeric.
    EXPECT_EQ(tables.define("g", "a * 2."), "");
    EXPECT_EQ(max_att_val[max_att], 0);
    EXPECT_EQ(att_value_name[max_att], nullptr);
}

// d, ignored after its error, is no name for later definitions: e fails at d as if it were
// unknown.
TEST(DefinitionCompiler, FailedDefinitionIsNoReference) {
    DefinitionTables tables(sample_attributes());
    tables.define("d", "a +.");
    const std::string out = tables.define("e", "d * 2.");
    EXPECT_EQ(out, "\n*** line 1 of `t.names': in definition of attribute `e':\n"
                   "\tat `d * 2.': expect attribute, value, or '('\n");
}

// following is the next unread character of the input, showing where gathering stopped. Text is
// gathered line by line until a line ends in a point, possibly after blanks or a comment. A point
// inside a line does not end gathering, but compiling still stops at the first point after a
// complete expression. Inside quotes, runs of blanks collapse to one and a backslash makes the
// next character plain text.
TEST(DefinitionGathering, TextAndWhereTheInputStands) {
    struct Case {
        const char* name;
        std::string input;
        const char* list;
        int following;  // next character of the input afterwards
    };
    const Case table[] = {
        {"one line", "a + 1.\nz", "a 1 + end", 'z'},
        {"point then blanks", "a + 1.  \t\nz", "a 1 + end", 'z'},
        {"several lines", "a +\n 1\n * b.\nz", "a 1 b * + end", 'z'},
        // A line ending in "a + 1. b" does not end it; compiling stops at the
        // first point after a complete expression.
        {"point inside a line", "a + 1. b\nz: continuous\nc.\ny", "a 1 + end", 'y'},
        {"end of file supplies the point", "a + 1", "a 1 + end", END_OF_INPUT},
        {"end of file after the point", "a + 1.", "a 1 + end", END_OF_INPUT},
        {"comment", "a + | b.\n 1.\nz", "a 1 + end", 'z'},
        {"comment after the point", "a + 1. | note\nz", "a 1 + end", 'z'},
        {"escaped point does not end", "colour = \"r\\.\"\n.\nz", "colour \"r.\" s= end", 'z'},
        {"escaped bar is text", "colour = \"r\\|g\".\nz", "colour \"r|g\" s= end", 'z'},
        {"blanks collapse in quotes", "colour = \"a   b\".\nz", "colour \"a b\" s= end", 'z'},
        {"escape at the end of the file", "a + 1\\", "a 1 + end", END_OF_INPUT},
        {"carriage returns", "a +\r\n1.\r\nz", "a 1 + end", 'z'},
    };
    for (const Case& c : table) {
        DefinitionTables tables(sample_attributes());
        EXPECT_EQ(tables.define("d", c.input), "") << c.name;
        EXPECT_EQ(listing(max_att), c.list) << c.name;
        EXPECT_EQ(tables.following, c.following) << c.name;
    }
}

TEST(DefinitionGathering, LineOfTheMessageIsWhereTheTextEnded) {
    DefinitionTables tables(sample_attributes());
    // Messages name the line where the gathered text ended, here 3, not the line where the
    // definition began.
    EXPECT_EQ(tables.define("d", "a +\n\n+ 1.\n"), opening() + message20("+ 1.", "attribute, value, or '('", 3));
}

// a + 1 + 2 + ... : 1 + 2k elements and OP_END. The list grows by 100 while
// it holds less than 200, then by half; the text, gathered in a buffer that
// grows the same way from 50 bytes, compiles whole.
TEST(DefinitionCompiler, ListGrowsByHundredsThenByHalf) {
    // Each case gives the terms, the elements before OP_END (terms * 2 - 1) and the final
    // capacity. For 400 terms, 799 elements plus OP_END need 800 cells, and the capacity grows
    // 100, 200, 300, 450, 675, then 675 + 337 = 1012.
    struct Case { int terms, elements, capacity; };
    const Case table[] = {{50, 99, 100}, {75, 149, 200}, {150, 299, 300}, {151, 301, 450}, {400, 799, 1012}};
    for (const Case& c : table) {
        std::string text = "a", list = "a";
        for (int i = 1; i < c.terms; i++) {
            const std::string number = std::to_string(i);
            text.append(1, '+').append(number);
            list.append(1, ' ').append(number).append(" +");
        }
        DefinitionTables tables(sample_attributes());
        EXPECT_EQ(tables.define("d", text + "."), "") << c.terms;
        EXPECT_EQ(element_count, c.elements) << c.terms;
        EXPECT_EQ(element_capacity, c.capacity) << c.terms;
        // OP_END sits right after the counted elements, so element_count leaves it out.
        EXPECT_EQ(att_def[max_att][c.elements].op, OP_END) << c.terms;
        EXPECT_EQ(listing(max_att), list + " end") << c.terms;
    }
}

// MAX_DEFINITION_NESTING levels of parentheses compile, and one level more is refused with message
// 20. So are 2000 nested calls of sin.
TEST(DefinitionCompiler, NestingIsBounded) {
    auto nested = [](int levels) {
        return std::string(static_cast<std::size_t>(levels), '(') + "a" +
               std::string(static_cast<std::size_t>(levels), ')') + ".";
    };
    {
        DefinitionTables tables(sample_attributes());
        // 200 levels compile (and reduce to a single reference).
        const std::string out = tables.define("d", "1 + " + nested(MAX_DEFINITION_NESTING));
        EXPECT_EQ(out, "");
        EXPECT_EQ(listing(max_att), "1 a + end");
    }
    {
        DefinitionTables tables(sample_attributes());
        const std::string out = tables.define("d", std::string("1 + ").append(nested(MAX_DEFINITION_NESTING + 1)));
        // At the refusal the text left is "a", then MAX_DEFINITION_NESTING + 1 closing parentheses
        // and the point. It is shown as "a" with nine of them and "..".
        EXPECT_EQ(out, opening() + message20(std::string(1, 'a').append(9, ')').append("..").c_str(), "at most 200 nested '('"));
        EXPECT_EQ(special_status[max_att], SSTAT_IGNORED);
    }
    {
        // Function arguments nest too; far deeper text is refused, not a crash.
        DefinitionTables tables(sample_attributes());
        std::string text;
        for (int i = 0; i < 2000; i++) text += "sin(";
        const std::string out = tables.define("d", text + "a.");
        EXPECT_EQ(out, opening() + message20("sin(sin(si..", "at most 200 nested '('"));
    }
}

class DefinitionsInTheNamesFile : public RunStateTest {};

// A quotient that is not finite reaches the case reader's check as a
// product does: message 25 and a missing cell. An infinite divisor gives
// missing at once, without a message.
TEST_F(DefinitionsInTheNamesFile, NonFiniteQuotientIsChangedToMissingWithMessage25) {
    struct Case {
        const char* definition;
        const char* output;
    };
    const Case table[] = {
        {"exp(x) * 2", "\n*** line 1 of `t.data': value of `q' changed to `?'\n"},
        {"exp(x) / 2", "\n*** line 1 of `t.data': value of `q' changed to `?'\n"},
        {"(0 - exp(x)) / 4", "\n*** line 1 of `t.data': value of `q' changed to `?'\n"},
        {"2 / exp(x)", ""},
    };
    // Attribute q is number 3 after x and t, so cases[0][3] is its cell, and max_case 0 means the
    // one line was read. With x = 1000, exp(x) is infinite.
    for (const Case& c : table) {
        const ReadResult names = read_names_text(std::string("t.\nx: continuous.\nt: a, b.\nq := ") + c.definition +
                                                 ".\n");
        ASSERT_EQ(names.output, "") << c.definition;
        const ReadResult data = read_cases_text("1000, a\n");
        EXPECT_EQ(data.output, c.output) << c.definition;
        ASSERT_EQ(max_case, 0);
        EXPECT_EQ(cases[0][3], MISSING_VALUE_BITS) << c.definition;
    }
}

// The whole road: definitions in a `.names` file, values computed as the
// cases are read (they take no value from the case file).
TEST_F(DefinitionsInTheNamesFile, ValuesAsCasesAreRead) {
    // Attributes are numbered x 1, colour 2, big 3, half 4, huge 5, tag 6 and both 7. In case 2
    // the missing x spreads: big is unknown and stored as missing, and half and huge are missing.
    // Both is f, because unknown and false (colour green, code 3) is false.
    const ReadResult names = read_names_text(
        "t.\n"
        "x: continuous.\n"
        "colour: red, green.\n"
        "big := x > 5.\n"
        "half := x / 2.\n"
        "huge := exp(x).\n"
        "tag: discrete 3.\n"
        "both := big = \"t\" and colour = \"red\".\n");
    ASSERT_EQ(names.output, "");
    ASSERT_EQ(max_att, 7);
    EXPECT_EQ(max_att_val[3], 3);  // big, logical
    EXPECT_EQ(max_att_val[4], 0);  // half, numeric
    const ReadResult data = read_cases_text("10, red, a\n?, green, b\n1000, red, a\n");
    // exp(1000) is not finite: the case reader makes it missing.
    EXPECT_EQ(data.output, "\n*** line 3 of `t.data': value of `huge' changed to `?'\n");
    ASSERT_EQ(max_case, 2);
    const AttValue expected[3][7] = {
        {float_to_bits(10), 2, LOGICAL_TRUE, float_to_bits(5), float_to_bits(22026.4658f), 2, LOGICAL_TRUE},
        // big is unknown for a missing x, which the reader stores as a missing value
        {MISSING_VALUE_BITS, 3, MISSING_VALUE_BITS, MISSING_VALUE_BITS, MISSING_VALUE_BITS, 3, LOGICAL_FALSE},
        {float_to_bits(1000), 2, LOGICAL_TRUE, float_to_bits(500), MISSING_VALUE_BITS, 2, LOGICAL_TRUE},
    };
    for (int c = 0; c <= max_case; c++)
        for (int a = 1; a <= max_att; a++) EXPECT_EQ(cases[c][a], expected[c][a - 1]) << "case " << c << " att " << a;
    reset_data_tables();
}

TEST_F(DefinitionsInTheNamesFile, ErrorsEndTheRunAfterTheFile) {
    // Neither the target x's definition nor the syntax error in bad stops the reading. Bad stays
    // attribute 3, now ignored, and w, attribute 5, compiles to z 2 *, so its third element is the
    // multiplication. ended reports that the run stops after the file.
    const ReadResult r = read_names_text(
        "x.\n"
        "y: continuous.\n"
        "x := y + 1.\n"
        "bad := y +.\n"
        "z: continuous.\n"
        "w := z * 2.\n");
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.output,
              "\n*** line 3 of `t.names': cannot define target attribute `x'\n"
              "*** line 4 of `t.names': in definition of attribute `bad':\n\tat `.': expect attribute, value, or '('\n");
    EXPECT_EQ(max_att, 5);  // the rest of the file was read
    EXPECT_EQ(special_status[3], SSTAT_IGNORED);
    EXPECT_EQ(att_def[5][2].op, OP_MUL);
    reset_data_tables();
}

}  // namespace
