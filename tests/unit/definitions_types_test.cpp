// Kind checking of definitions: message 21 with its pieces and operator
// names, and the check of lists that were not compiled here.
#include <gtest/gtest.h>

#include <string>

#include "data/data.h"
#include "definitions_support.h"

namespace {

// Attributes 1 to 5 in this order: a and b numeric, colour and shade value lists, size "discrete
// N". Each define call declares its attribute next, so the first definition is attribute 6.
std::vector<TestDeclaration> kinds_attributes() {
    return {
        {"a", 'c'},
        {"b", 'c'},
        {"colour", 'l', {"red", "green"}},
        {"shade", 'l', {"light", "dark"}},
        {"size", 'n', {"S"}},
    };
}

std::string message21(const char* piece, const char* complaint, const char* name = "d") {
    std::string s(1, '\n');
    s.append("*** line 1 of `t.names': in definition of attribute `").append(name).append("':\n\t`");
    s.append(piece).append("': ").append(complaint).append(1, '\n');
    return s;
}

// Each row gives the definition text, the piece of it the message quotes, and the complaint. One
// row covers each operator and function, plus the rules for blanks, cutting long pieces, text
// values and "?".
TEST(DefinitionTypes, Message21) {
    struct Case {
        const char* text;
        const char* piece;
        const char* complaint;
    };
    const Case table[] = {
        {"a + colour.", "a + colour", "non-arithmetic value with '+'"},
        {"colour - 1.", "colour - 1", "non-arithmetic value with '-'"},
        {"a * size.", "a * size", "non-arithmetic value with '*'"},
        {"a / colour.", "a / colour", "non-arithmetic value with '/'"},
        {"a % colour.", "a % colour", "non-arithmetic value with '%'"},
        {"colour ^ 2.", "colour ^ 2", "non-arithmetic value with '^'"},
        {"colour > 1.", "colour > 1", "non-arithmetic value with '>'"},
        {"colour >= 1.", "colour >= 1", "non-arithmetic value with '>='"},
        {"a < colour.", "a < colour", "non-arithmetic value with '<'"},
        {"a <= \"x\".", "a <= \"x\"", "non-arithmetic value with '<='"},
        {"colour = 1.", "colour = 1", "incompatible values with '='"},
        {"a = \"red\".", "a = \"red\"", "incompatible values with '='"},
        {"a != colour.", "a != colour", "incompatible values with '<>'"},
        {"a <> colour.", "a <> colour", "incompatible values with '<>'"},
        {"(a > 1) = 1.", "(a > 1) = 1", "incompatible values with '='"},
        {"(a > 1) = \"t\".", "(a > 1) = \"t\"", "incompatible values with '='"},
        {"(a > 1) + 1.", "(a > 1) + 1", "non-arithmetic value with '+'"},
        {"a and b > 1.", "a and b > 1", "non-logical value with 'and'"},
        {"a > 1 or colour.", "a > 1 or colour", "non-logical value with 'or'"},
        {"-(a > 1).", "-(a > 1)", "non-arithmetic value with 'unary -'"},
        {"-colour.", "-colour", "non-arithmetic value with 'unary -'"},
        {"sin(a > 1).", "sin(a > 1)", "non-arithmetic argument with 'sin'"},
        {"cos(colour).", "cos(colour)", "non-arithmetic argument with 'cos'"},
        {"tan(\"x\").", "tan(\"x\")", "non-arithmetic argument with 'tan'"},
        {"1 + log(colour).", "log(colour)", "non-arithmetic argument with 'log'"},
        {"exp(shade).", "exp(shade)", "non-arithmetic argument with 'exp'"},
        {"int(size).", "int(size)", "non-arithmetic argument with 'int'"},
        // A blank at the start of the construct is not shown; one the parser
        // stepped over after it is.
        {"a > 1 or ( colour ) .", "a > 1 or ( colour ) ", "non-logical value with 'or'"},
        // 23 characters are shown whole, 24 are cut to 10 + "..." + 10.
        {"11 + 1 + 1 + 1 + colour.", "11 + 1 + 1 + 1 + colour", "non-arithmetic value with '+'"},
        {"111 + 1 + 1 + 1 + colour.", "111 + 1 + ...1 + colour", "non-arithmetic value with '+'"},
        // A value that is a text has no cell to hold it.
        {"\"red\".", "\"red\"", "text value with ':='"},
        {"(\"red\").", "(\"red\")", "text value with ':='"},
        // "?" before a text is the missing value; at the start it is a number.
        {"? = colour.", "? = colour", "incompatible values with '='"},
    };
    // Fresh tables for each row keep the definition at attribute 6. They also keep it from seeing
    // a definition left by an earlier row.
    for (const Case& c : table) {
        DefinitionTables tables(kinds_attributes());
        EXPECT_EQ(tables.define("d", c.text), message21(c.piece, c.complaint)) << c.text;
        // A definition refused for its kind leaves the attribute ignored, with an empty list and
        // no values.
        EXPECT_EQ(special_status[max_att], SSTAT_IGNORED) << c.text;
        EXPECT_EQ(att_def[max_att][0].op, OP_END) << c.text;
        EXPECT_EQ(max_att_val[max_att], 0) << c.text;
    }
}

// Pairs of truths, two value lists, a list against "?", a "discrete N" attribute against N/A, and
// texts mixed with "and"/"or" are all accepted.
TEST(DefinitionTypes, AcceptedCombinations) {
    for (const char* text : {"(a > 1) = (b > 2).", "(a > 1) <> (b > 2).", "colour != shade.", "colour = ?.",
                             "size = N/A.", "colour = \"red\" and not_a_word > 1 or a = ?."}) {
        DefinitionTables tables(kinds_attributes());
        // Declared before define runs, so d becomes attribute 7 and the reference resolves.
        tables.declare({"not_a_word", 'c'});
        EXPECT_EQ(tables.define("d", text), "") << text;
        // An accepted definition keeps status 0. The tests take max_att_val 3 as the mark of a
        // logical result, as CompiledListsPass does.
        EXPECT_EQ(special_status[max_att], 0) << text;
        EXPECT_EQ(max_att_val[max_att], 3) << text;
    }
}

// In "a + colour + shade" the second '+' would also be refused, yet only one message is printed.
// The quoted piece keeps the blank the parser stepped over after "colour".
TEST(DefinitionTypes, OnlyTheFirstTypeErrorIsReported) {
    DefinitionTables tables(kinds_attributes());
    EXPECT_EQ(tables.define("d", "a + colour + shade."), message21("a + colour ", "non-arithmetic value with '+'"));
    EXPECT_EQ(error_count, 1);
    // A syntax error after a type error is not reported either.
    EXPECT_EQ(tables.define("e", "sin(colour) +."), message21("sin(colour)", "non-arithmetic argument with 'sin'", "e"));
    EXPECT_EQ(error_count, 1);
}

TEST(DefinitionTypes, ParsingGoesOnAfterATypeError) {
    // The parenthesis after the refused "+" must still be parsed, or the
    // definition would report a syntax error instead.
    DefinitionTables tables(kinds_attributes());
    // The same single message as in the test above is the whole output, so "(b)" parsed without a
    // syntax error.
    EXPECT_EQ(tables.define("d", "a + colour + (b)."), message21("a + colour ", "non-arithmetic value with '+'"));
}

// A chain of parenthesised right operands: 1+(1+(...(1)...)) keeps one
// operand pending per level, `levels` at the innermost.
std::string pending_chain(int levels) {
    // For example, levels 3 gives "1", then "1+(1+(1" after two steps, and finally "1+(1+(1)).".
    std::string text = "1";
    for (int i = 1; i < levels; i++) text += "+(1";
    return text.append(static_cast<std::size_t>(levels - 1), ')').append(1, '.');
}

// The deepest accepted chain adds DEFINITION_STACK_CELLS ones. It evaluates to 100, the same limit
// the refusal message states. One level more is refused.
TEST(DefinitionTypes, PendingOperandsAreBounded) {
    {
        DefinitionTables tables(kinds_attributes());
        EXPECT_EQ(tables.define("d", pending_chain(DEFINITION_STACK_CELLS)), "");
        // The chain refers to no attribute, so a record of missing values is enough to evaluate
        // it.
        const std::vector<AttValue> record = blank_record();
        EXPECT_EQ(bits_to_float(evaluate_definition(att_def[max_att], record.data())), 100.0f);
    }
    DefinitionTables tables(kinds_attributes());
    std::string expected(1, '\n');
    // The message quotes the input from where the limit was reached, cut off with "..".
    expected += "*** line 1 of `t.names': in definition of attribute `d':\n\tat `1)))))))))..': expect at most 100 "
                "pending operands\n";
    EXPECT_EQ(tables.define("d", pending_chain(DEFINITION_STACK_CELLS + 1)), expected);
    EXPECT_EQ(special_status[max_att], SSTAT_IGNORED);
    // As with a type error, the refused definition is ignored and its list is empty.
    EXPECT_EQ(att_def[max_att][0].op, OP_END);
}

// A refused text operand is released with its copy, also when its message
// is the one that ends the run (the sanitizer build finds a leak).
TEST(DefinitionTypes, RefusedTextOperandsAreReleased) {
    // The first "(1)" in a chain is the innermost operand, the only 1 followed directly by ')'.
    // That operand becomes the text "x".
    std::string text = pending_chain(DEFINITION_STACK_CELLS + 1);
    text.replace(text.find("(1)"), 3, "(\"x\")");
    {
        // In an ordinary run the refusal is reported and the list is left empty.
        DefinitionTables tables(kinds_attributes());
        const std::string out = tables.define("d", text);
        EXPECT_NE(out.find("expect at most 100 pending operands"), std::string::npos) << out;
        EXPECT_EQ(att_def[max_att][0].op, OP_END);
    }
    // With error_count already at ERROR_LIMIT, the limit message throws RunEnd from inside
    // read_definition. d is declared by hand because define is not used here.
    DefinitionTables tables(kinds_attributes());
    tables.declare({"d", 'c'});
    TextFile file(text);
    reset_token_reader();
    error_count = ERROR_LIMIT;
    CapturedOutput out;
    EXPECT_THROW(read_definition(file.get()), RunEnd);
    EXPECT_EQ(att_def[max_att][DEFINITION_STACK_CELLS].op, OP_END);  // the operands before it
}

// Lists the compiler makes pass the check of saved lists with the kind the
// compiler gave the attribute.
TEST(CheckDefinition, CompiledListsPass) {
    // Each text has to compile without a message before its list is checked.
    const char* texts[] = {
        "a + 1.", "-(a * b) ^ 2.", "sin(a) / log(b).", "a > 1.", "colour = \"red\" or size = ?.",
        "(a > 1) = (b > 2).", "colour != shade and a <= 2001/01/01.", "a = N/A.", "?.",
    };
    for (const char* text : texts) {
        DefinitionTables tables(kinds_attributes());
        ASSERT_EQ(tables.define("d", text), "") << text;
        // The kind the compiler recorded: max_att_val 3 for a logical result, anything else
        // numeric.
        const DefinitionValue expected = max_att_val[max_att] == 3 ? DefinitionValue::logical : DefinitionValue::numeric;
        // The compiled list is checked as the definition of the attribute it was compiled for.
        EXPECT_EQ(check_definition(att_def[max_att], max_att), expected) << text;
    }
    DefinitionTables tables(kinds_attributes());
    // The deepest chain the compiler accepts also passes the depth check of saved lists.
    ASSERT_EQ(tables.define("d", pending_chain(DEFINITION_STACK_CELLS)), "");
    EXPECT_EQ(check_definition(att_def[max_att], max_att), DefinitionValue::numeric);
}

TEST(CheckDefinition, ListsTheCompilerCannotMakeAreInvalid) {
    // Attributes a, b numeric, colour and shade lists, size "discrete N";
    // the list is checked as the definition of attribute 6.
    DefinitionTables tables(kinds_attributes());
    // A writable array, because text() takes a char* operand.
    char red[] = "red";
    // Every list ends in OP_END. A list holding only OP_END has no value and is invalid.
    const DefinitionElement end = element(OP_END);
    struct Case {
        const char* name;
        std::vector<DefinitionElement> list;
        DefinitionValue value;
    };
    // Lists are postfix. A list is valid only if it leaves exactly one numeric or logical value
    // and every operator gets operands of its kind. Attribute references must be to an earlier
    // attribute, from 1 up to the defined one minus one, that is not a "discrete N" one.
    const Case table[] = {
        {"number", {number(1), end}, DefinitionValue::numeric},
        {"logical", {element(OP_ATTRIBUTE, 3), text(red), element(OP_STR_NE), end}, DefinitionValue::logical},
        {"truths compared", {number(1), number(2), element(OP_LT), number(1), number(2), element(OP_GT),
                             element(OP_NE), end}, DefinitionValue::logical},
        {"nothing", {end}, DefinitionValue::invalid},
        {"two values", {number(1), number(2), end}, DefinitionValue::invalid},
        {"a text", {text(red), end}, DefinitionValue::invalid},
        {"a discrete attribute alone", {element(OP_ATTRIBUTE, 5), end}, DefinitionValue::invalid},
        {"operator first", {element(OP_ADD), end}, DefinitionValue::invalid},
        {"one operand short", {number(1), element(OP_MUL), end}, DefinitionValue::invalid},
        {"function without argument", {element(OP_SIN), end}, DefinitionValue::invalid},
        {"unknown op", {number(1), element(static_cast<DefinitionOp>(7)), end}, DefinitionValue::invalid},
        {"arithmetic on a text", {number(1), text(red), element(OP_ADD), end}, DefinitionValue::invalid},
        {"number as text", {number(1), number(2), element(OP_STR_EQ), end}, DefinitionValue::invalid},
        {"text and number equal", {text(red), number(2), element(OP_EQ), end}, DefinitionValue::invalid},
        {"and on numbers", {number(1), number(2), element(OP_AND), end}, DefinitionValue::invalid},
        {"ordered texts", {element(OP_ATTRIBUTE, 3), element(OP_ATTRIBUTE, 4), element(OP_GT), end},
         DefinitionValue::invalid},
        {"attribute 0", {element(OP_ATTRIBUTE, 0), number(1), element(OP_ADD), end}, DefinitionValue::invalid},
        {"itself", {element(OP_ATTRIBUTE, 6), number(1), element(OP_ADD), end}, DefinitionValue::invalid},
        {"a later one", {element(OP_ATTRIBUTE, 7), number(1), element(OP_ADD), end}, DefinitionValue::invalid},
        {"negative", {element(OP_ATTRIBUTE, -1), number(1), element(OP_ADD), end}, DefinitionValue::invalid},
    };
    // Every list is checked as the definition of attribute 6. That makes 6 "itself" and 7 "a later
    // one".
    for (const Case& c : table) EXPECT_EQ(check_definition(c.list.data(), 6), c.value) << c.name;

    // The evaluator's stack holds DEFINITION_STACK_CELLS pending operands.
    std::vector<DefinitionElement> deep(DEFINITION_STACK_CELLS, number(1));
    // All 100 ones are pending before the first OP_ADD, so the stack reaches
    // DEFINITION_STACK_CELLS at its deepest.
    for (int i = 1; i < DEFINITION_STACK_CELLS; i++) deep.push_back(element(OP_ADD));
    deep.push_back(end);
    EXPECT_EQ(check_definition(deep.data(), 6), DefinitionValue::numeric);
    // One more leading operand and one more OP_ADD keep the list balanced but need 101 pending
    // cells, so the list is refused.
    deep.insert(deep.begin(), number(1));
    deep.insert(deep.end() - 1, element(OP_ADD));
    EXPECT_EQ(check_definition(deep.data(), 6), DefinitionValue::invalid);
}

// The compiler never sees an ignored attribute (the label is one): its cell
// is never written, or holds a label offset.
TEST(CheckDefinition, ReferencesToIgnoredAttributesAreInvalid) {
    DefinitionTables tables(kinds_attributes());
    // Attribute a is marked ignored after the tables are built. The only difference between the
    // two lists is then that status.
    special_status[1] = SSTAT_IGNORED;
    const std::vector<DefinitionElement> ignored = {element(OP_ATTRIBUTE, 1), number(2), element(OP_MUL),
                                                    element(OP_END)};
    const std::vector<DefinitionElement> kept = {element(OP_ATTRIBUTE, 2), number(2), element(OP_MUL),
                                                 element(OP_END)};
    EXPECT_EQ(check_definition(ignored.data(), 6), DefinitionValue::invalid);
    EXPECT_EQ(check_definition(kept.data(), 6), DefinitionValue::numeric);
}

}  // namespace
