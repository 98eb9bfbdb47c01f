// The definition reader: gathers the text of "name := expression." from the
// `.names` input and compiles it by recursive descent into postfix
// DefinitionElements (the grammar is in data.h).
//
// Gathering. The text runs to the first line feed before which the last
// character that was neither white space nor escaped is '.'; comments ('|'
// to the end of the line) do not count, '\\' takes the next character
// literally, and white space collapses to single blanks, so the text never
// begins with a blank and never holds two in a row. The end of the file
// ends it too (a missing final '.' is supplied). Quotes mean nothing here.
//
// Parsing. Every level notes where its construct begins (for message 21) and
// skips at most one blank where it starts or matches a literal; that is all
// the white-space handling the parser needs. A level that fails returns
// false after the failure has been reported where it was found; only the
// first syntax error of a definition (message 20) is printed. Type errors
// (message 21) do not stop the parse, but a refused element is not
// appended.
#include <array>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "data/data.h"
#include "data/data_internal.h"
#include "platform/number_parse.h"

char* definition_text = nullptr;
int parse_position = 0;
bool definition_failed = false;
int element_count = 0;
int element_capacity = 0;

namespace {

int definition_text_capacity = 0;  // bytes allocated for definition_text

constexpr int TEXT_STEP = 50;         // the text starts with this many bytes and grows by half
constexpr int SHOWN_REMAINDER = 12;   // message 20 shows at most this much of the text
constexpr int INITIAL_ELEMENTS = 100;
constexpr int INITIAL_TYPE_STACK = 50;

// The literal tables, matched in their order (so ">=" before ">", "<>"
// before "<"), each literal with the op it makes.
struct Literal {
    const char* text;
    DefinitionOp op;
};

// "!=" and "<>" make OP_NE, and "=" OP_EQ, unless the right operand is a
// text (OP_STR_NE, OP_STR_EQ).
constexpr std::array<Literal, 7> relational_operators = {{
    {">=", OP_GE}, {"<=", OP_LE}, {"!=", OP_NE}, {"<>", OP_NE}, {">", OP_GT}, {"<", OP_LT}, {"=", OP_EQ},
}};
constexpr std::array<Literal, 2> sum_operators = {{{"+", OP_ADD}, {"-", OP_SUB}}};
constexpr std::array<Literal, 3> product_operators = {{{"*", OP_MUL}, {"/", OP_DIV}, {"%", OP_MOD}}};
constexpr std::array<Literal, 6> function_names = {{
    {"sin", OP_SIN}, {"cos", OP_COS}, {"tan", OP_TAN}, {"log", OP_LOG}, {"exp", OP_EXP}, {"int", OP_INT},
}};

int nesting_depth = 0;  // or-expressions being parsed, one per '(' level
constexpr const char* TOO_DEEP = "at most 200 nested '('";
static_assert(MAX_DEFINITION_NESTING == 200, "TOO_DEEP names the bound");

// ---- gathering ------------------------------------------------------------

void append_definition_char(char c) {
    const int n = parse_position;
    if (c == ' ' && (n == 0 || definition_text[n - 1] == ' ')) return;
    if (n + 1 >= definition_text_capacity)
        grow_array(definition_text, definition_text_capacity, static_cast<std::int64_t>(n) + 2, TEXT_STEP);
    definition_text[n] = c;
    definition_text[n + 1] = '\0';
    parse_position = n + 1;
}

void read_definition_text(std::FILE* file) {
    definition_text_capacity = TEXT_STEP;
    definition_text = static_cast<char*>(calloc_or_die(static_cast<std::uint64_t>(TEXT_STEP), 1));
    parse_position = 0;
    bool ends_with_point = false;
    for (;;) {
        int c = read_input_char(file);
        if (c == '|') {
            do c = read_input_char(file);
            while (c != '\n' && c != END_OF_INPUT);
        }
        if (c == END_OF_INPUT) {
            if (!ends_with_point) append_definition_char('.');
            return;
        }
        if (c == '\n') {
            if (ends_with_point) return;
            c = ' ';
        }
        if (c == ' ' || c == '\t' || c == '\r') {
            append_definition_char(' ');
        } else if (c == '\\') {
            c = read_input_char(file);
            // An escape at the very end of the file escapes nothing: the
            // text ends as at any end of file.
            if (c == END_OF_INPUT) {
                if (!ends_with_point) append_definition_char('.');
                return;
            }
            append_definition_char(static_cast<char>(c));
        } else {
            append_definition_char(static_cast<char>(c));
            ends_with_point = c == '.';
        }
    }
}

// ---- matching -------------------------------------------------------------

void skip_blank() {
    if (definition_text[parse_position] == ' ') parse_position += 1;
}

// True when the text at the position (after one blank) begins with literal.
bool match_literal(const char* literal) {
    skip_blank();
    const char* here = definition_text + parse_position;
    if (*here == '\0') return false;
    return std::strncmp(here, literal, std::strlen(literal)) == 0;
}

// The first literal of the table that matches, or null.
template <std::size_t N>
const Literal* match_literal_in_table(const std::array<Literal, N>& table) {
    for (const Literal& literal : table)
        if (match_literal(literal.text)) return &literal;
    return nullptr;
}

// The attribute declared before the one being defined, not ignored, whose
// name is the longest prefix of the text (the lower number of equal ones);
// 0 when none. A name of no characters names nothing.
int match_attribute_name() {
    skip_blank();
    const char* here = definition_text + parse_position;
    int best = 0;
    std::size_t best_length = 0;
    for (int att = 1; att < max_att; att++) {
        if ((special_status[att] & SSTAT_IGNORED) || !att_name[att]) continue;
        const std::size_t n = std::strlen(att_name[att]);
        if (n > best_length && std::strncmp(here, att_name[att], n) == 0) {
            best = att;
            best_length = n;
        }
    }
    return best;
}

void report_syntax_error(const char* expected) { report_syntax_error_at(parse_position, expected); }

bool is_digit_at(const char* text, int offset) { return text[offset] >= '0' && text[offset] <= '9'; }

bool digits_at(const char* text, std::initializer_list<int> offsets) {
    for (int i : offsets)
        if (!is_digit_at(text, i)) return false;
    return true;
}

// yyyy/mm/dd or yyyy-mm-dd, by the shape only. The checks stop at the first
// character that does not fit, so they never read past the terminator.
bool looks_like_date(const char* text) {
    return digits_at(text, {0, 1, 2, 3}) && (text[4] == '/' || text[4] == '-') && digits_at(text, {5, 6}) &&
           text[7] == text[4] && digits_at(text, {8, 9});
}

bool looks_like_time(const char* text) {
    return digits_at(text, {0, 1}) && text[2] == ':' && digits_at(text, {3, 4}) && text[5] == ':' &&
           digits_at(text, {6, 7});
}

DefinitionOperand no_operand() {
    DefinitionOperand none;
    none.att = 0;
    return none;
}

void emit_number(float value, int start) { emit_definition_element(OP_NUMBER, value, no_operand(), start); }

// The list owns the text once the element is appended; until then it is
// released here, also when the refusal's message ends the run.
void emit_text(char* text, int start) {
    std::unique_ptr<char, decltype(&std::free)> owned(text, &std::free);
    DefinitionOperand operand = no_operand();
    operand.text = text;
    if (emit_definition_element(OP_STRING, 0.0f, operand, start) != 0) owned.release();
}

// A constant beginning with a digit: a date, a time or a number. Rejected
// dates and times are reported but do not fail the definition.
void parse_constant(int start) {
    const char* here = definition_text + parse_position;
    if (looks_like_date(here)) {
        char date[11];
        std::memcpy(date, here, 10);
        date[10] = '\0';
        const int day = parse_date(date);
        if (day == 0) report_error(MessageCode::definition_syntax, date, "date");
        emit_number(static_cast<float>(day), start);
        parse_position += 10;
        return;
    }
    if (looks_like_time(here)) {
        char time[9];
        std::memcpy(time, here, 8);
        time[8] = '\0';
        const int seconds = parse_time(time);
        if (seconds < 0) report_error(MessageCode::definition_syntax, time, "time");
        emit_number(static_cast<float>(seconds), start);
        parse_position += 8;
        return;
    }
    const char* end = here;
    const double value = platform::parse_decimal(here, &end, true);
    // "12." is the number 12 followed by the point that ends the definition.
    if (end - here > 1 && end[-1] == '.') end -= 1;
    emit_number(static_cast<float>(value), start);
    parse_position += static_cast<int>(end - here);
}

bool parse_or_expr();

enum class Primary { found, absent, failed };

// primary := '"' text '"' | attribute | constant | function '(' or-expr ')'
//          | '?' | "N/A"
Primary parse_primary() {
    const int start = parse_position;
    skip_blank();
    const char* here = definition_text + parse_position;

    if (*here == '"') {
        const char* close = std::strchr(here + 1, '"');
        if (!close) {
            parse_position += static_cast<int>(std::strlen(here));
            report_syntax_error("closing '\"'");
            return Primary::failed;
        }
        const std::size_t n = static_cast<std::size_t>(close - here - 1);
        char* text = static_cast<char*>(malloc_or_die(n + 1));
        std::memcpy(text, here + 1, n);
        text[n] = '\0';
        emit_text(text, start);
        parse_position += static_cast<int>(n + 2);
        return Primary::found;
    }

    if (const int att = match_attribute_name()) {
        parse_position += static_cast<int>(std::strlen(att_name[att]));
        DefinitionOperand operand = no_operand();
        operand.att = att;
        emit_definition_element(OP_ATTRIBUTE, 0.0f, operand, start);
        return Primary::found;
    }

    if (*here >= '0' && *here <= '9') {
        parse_constant(start);
        return Primary::found;
    }

    if (const Literal* function = match_literal_in_table(function_names)) {
        parse_position += 3;
        if (!match_literal("(")) {
            report_syntax_error("'(' after function name");
            return Primary::failed;
        }
        parse_position += 1;
        if (!parse_or_expr()) return Primary::failed;
        if (!match_literal(")")) {
            report_syntax_error("')' after function argument");
            return Primary::failed;
        }
        parse_position += 1;
        emit_operator(function->op, start);
        return Primary::found;
    }

    // "?" and "N/A" take the form of the operand before them: numbers
    // beside a number, texts (null for "?") beside a value name.
    if (match_literal("?")) {
        parse_position += 1;
        if (top_operand_kind() == KIND_NUMERIC) emit_number(missing_marker, start);
        else emit_text(nullptr, start);
        return Primary::found;
    }
    if (match_literal("N/A")) {
        parse_position += 3;
        if (top_operand_kind() == KIND_NUMERIC) emit_number(na_marker, start);
        else emit_text(copy_text("N/A"), start);
        return Primary::found;
    }
    return Primary::absent;
}

// atom := primary | '(' or-expr ')'
bool parse_atom() {
    switch (parse_primary()) {
    case Primary::found: return true;
    case Primary::failed: return false;
    case Primary::absent: break;
    }
    if (!match_literal("(")) {
        report_syntax_error("attribute, value, or '('");
        return false;
    }
    parse_position += 1;
    if (!parse_or_expr()) return false;
    if (!match_literal(")")) {
        report_syntax_error("')'");
        return false;
    }
    parse_position += 1;
    return true;
}

// factor := atom { '^' atom }
bool parse_factor() {
    const int start = parse_position;
    if (!parse_atom()) return false;
    while (match_literal("^")) {
        parse_position += 1;
        if (!parse_atom()) return false;
        emit_operator(OP_POW, start);
    }
    return true;
}

// term := factor { ('*' | '/' | '%') factor }
bool parse_term() {
    const int start = parse_position;
    if (!parse_factor()) return false;
    while (const Literal* product = match_literal_in_table(product_operators)) {
        parse_position += 1;
        if (!parse_factor()) return false;
        emit_operator(product->op, start);
    }
    return true;
}

// sum := ['+' | '-'] term { ('+' | '-') term }; the sign applies to the
// whole first term.
bool parse_sum() {
    const int start = parse_position;
    skip_blank();
    bool negate = false;
    if (match_literal("+")) {
        parse_position += 1;
    } else if (match_literal("-")) {
        negate = true;
        parse_position += 1;
    }
    if (!parse_term()) return false;
    if (negate) emit_operator(OP_NEG, start);
    while (const Literal* sum = match_literal_in_table(sum_operators)) {
        parse_position += 1;
        if (!parse_term()) return false;
        emit_operator(sum->op, start);
    }
    return true;
}

// comparison := sum [relational sum]; "=" and "<>" ("!=") compare texts
// when the right operand is one.
bool parse_comparison() {
    const int start = parse_position;
    if (!parse_sum()) return false;
    const Literal* relation = match_literal_in_table(relational_operators);
    if (!relation) return true;
    parse_position += static_cast<int>(std::strlen(relation->text));
    if (!parse_sum()) return false;
    DefinitionOp op = relation->op;
    if (top_operand_kind() == KIND_STRING) {
        if (op == OP_EQ) op = OP_STR_EQ;
        else if (op == OP_NE) op = OP_STR_NE;
    }
    emit_operator(op, start);
    return true;
}

// and-expr := comparison { "and" comparison }
bool parse_and_expr() {
    const int start = parse_position;
    if (!parse_comparison()) return false;
    while (match_literal("and")) {
        parse_position += 3;
        if (!parse_comparison()) return false;
        emit_operator(OP_AND, start);
    }
    return true;
}

// Counts one level of or-expression nesting for a scope.
struct NestingLevel {
    NestingLevel() { nesting_depth += 1; }
    ~NestingLevel() { nesting_depth -= 1; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;
};

// or-expr := and-expr { "or" and-expr }
bool parse_or_expr() {
    NestingLevel level;
    if (nesting_depth > MAX_DEFINITION_NESTING + 1) {  // the outermost level has no '('
        // Beyond this the recursion could exhaust the stack of a worker or
        // run thread; no real definition nests this deep.
        report_syntax_error(TOO_DEEP);
        return false;
    }
    const int start = parse_position;
    skip_blank();
    if (!parse_and_expr()) return false;
    while (match_literal("or")) {
        parse_position += 2;
        if (!parse_and_expr()) return false;
        emit_operator(OP_OR, start);
    }
    return true;
}

// Releases the compiler's buffers and closes the list with OP_END however
// read_definition is left, so the attribute tables never hold an
// unterminated list (a diagnostic may end the run part-way).
struct CompilerScope {
    CompilerScope() {
        definition_text = nullptr;
        type_stack = nullptr;
        type_stack_top = 0;
        type_stack_capacity = 0;
        element_count = 0;
        element_capacity = 0;
        nesting_depth = 0;
    }
    ~CompilerScope() {
        if (att_def && att_def[max_att]) {
            DefinitionElement& end = att_def[max_att][element_count];
            end.op = OP_END;
            end.operand.att = 0;
        }
        std::free(definition_text);
        std::free(type_stack);
        definition_text = nullptr;
        type_stack = nullptr;
        type_stack_top = 0;
        type_stack_capacity = 0;
    }
    CompilerScope(const CompilerScope&) = delete;
    CompilerScope& operator=(const CompilerScope&) = delete;
};

// Drops the elements of a failed definition with the texts they own.
void discard_elements() {
    DefinitionElement* list = att_def[max_att];
    for (int i = 0; i < element_count; i++) {
        if (list[i].op == OP_STRING) {
            std::free(list[i].operand.text);
            list[i].operand.text = nullptr;
        }
    }
    element_count = 0;
}

}  // namespace

void report_syntax_error_at(int position, const char* expected) {
    if (definition_failed) return;
    char* here = definition_text + position;
    if (std::strlen(here) > SHOWN_REMAINDER) {
        here[SHOWN_REMAINDER - 2] = '.';
        here[SHOWN_REMAINDER - 1] = '.';
    }
    report_error(MessageCode::definition_syntax, here, expected);
    definition_failed = true;
}

void read_definition(std::FILE* file) {
    missing_marker = bits_to_float(MISSING_VALUE_BITS);
    na_marker = bits_to_float(NA_VALUE_BITS);
    CompilerScope scope;

    read_definition_text(file);
    parse_position = 0;
    definition_failed = false;

    type_stack_capacity = INITIAL_TYPE_STACK;
    type_stack = calloc_array<DefinitionKind>(INITIAL_TYPE_STACK);
    element_capacity = INITIAL_ELEMENTS;
    att_def[max_att] = calloc_array<DefinitionElement>(INITIAL_ELEMENTS);

    const bool parsed = parse_or_expr();
    const int expression_end = parse_position;
    if (!match_literal(".")) report_syntax_error("'.' ending definition");

    if (!definition_failed && parsed) {
        const DefinitionElement* list = att_def[max_att];
        const DefinitionValue whole = definition_value(type_stack_top > 0 ? type_stack[0] : KIND_NUMERIC);
        if (element_count == 1 && list[0].op == OP_ATTRIBUTE) {
            report_error(MessageCode::identical_attributes, att_name[list[0].operand.att], nullptr);
            definition_failed = true;
        } else if (whole == DefinitionValue::invalid) {
            // A text: the evaluator would leave a pointer as the attribute's
            // value.
            parse_position = expression_end;
            report_type_error(0, "text value", ":=");
        } else if (whole == DefinitionValue::logical) {
            int slots = 4;
            create_value_list(max_att, slots, "??");
            append_value_name(max_att, "t", slots);
            append_value_name(max_att, "f", slots);
        } else {
            max_att_val[max_att] = 0;
        }
    }
    if (definition_failed) {
        special_status[max_att] = SSTAT_IGNORED;
        discard_elements();
    }
}
