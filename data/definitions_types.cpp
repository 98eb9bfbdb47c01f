// Type checking of definitions. Every element the compiler makes passes
// here before it is appended, against a stack of operand kinds that
// mirrors, height for height, the stack the evaluator builds for each case;
// a list that was not compiled here (a saved definition) is checked against
// the same rules, the one table kind_rules, by check_definition.
//
// A refused element leaves the stack unchanged; the definition has then
// failed and is reduced to OP_END, so the mismatch that follows between
// text and stack does not matter.
#include <array>
#include <string>

#include "data/data.h"
#include "data/data_internal.h"

DefinitionKind* type_stack = nullptr;
int type_stack_top = 0;
int type_stack_capacity = 0;

namespace {

// The type stack never holds more than DEFINITION_STACK_CELLS kinds (a
// further operand is refused), so its fixed step makes it grow twice at
// most; the element list grows with the definition's length, by half.
constexpr int TYPE_STACK_STEP = 50;
constexpr int ELEMENT_STEP = 100;
constexpr int WHOLE_PIECE_LENGTH = 23;   // longer pieces are cut to 10 + "..." + 10
constexpr int PIECE_END_LENGTH = 10;
constexpr const char* TOO_MANY_PENDING = "at most 100 pending operands";
static_assert(DEFINITION_STACK_CELLS == 100, "TOO_MANY_PENDING names the bound");

constexpr char SAME_KIND = '=';  // needs: both operands of one kind, whichever

// The kind rule of one op: the cells it takes from the stack (0 for an
// operand, which pushes one), the kind each must have, the kind it leaves,
// the complaint of message 21 and the operator's name there ("<>" also
// where the text said "!="). Every op a list may hold is here.
struct KindRule {
    DefinitionOp op;
    int operands;
    char needs;
    DefinitionKind result;  // OP_ATTRIBUTE: by the attribute (attribute_kind)
    const char* error;
    const char* name;
};

constexpr std::array<KindRule, 26> kind_rules = {{
    {OP_ATTRIBUTE, 0, 0, KIND_NUMERIC, "", ""},
    {OP_NUMBER, 0, 0, KIND_NUMERIC, "", ""},
    {OP_STRING, 0, 0, KIND_STRING, "", ""},
    {OP_AND, 2, KIND_LOGICAL, KIND_LOGICAL, "non-logical value", "and"},
    {OP_OR, 2, KIND_LOGICAL, KIND_LOGICAL, "non-logical value", "or"},
    {OP_EQ, 2, SAME_KIND, KIND_LOGICAL, "incompatible values", "="},
    {OP_NE, 2, SAME_KIND, KIND_LOGICAL, "incompatible values", "<>"},
    {OP_GT, 2, KIND_NUMERIC, KIND_LOGICAL, "non-arithmetic value", ">"},
    {OP_GE, 2, KIND_NUMERIC, KIND_LOGICAL, "non-arithmetic value", ">="},
    {OP_LT, 2, KIND_NUMERIC, KIND_LOGICAL, "non-arithmetic value", "<"},
    {OP_LE, 2, KIND_NUMERIC, KIND_LOGICAL, "non-arithmetic value", "<="},
    {OP_STR_EQ, 2, KIND_STRING, KIND_LOGICAL, "incompatible values", "="},
    {OP_STR_NE, 2, KIND_STRING, KIND_LOGICAL, "incompatible values", "<>"},
    {OP_ADD, 2, KIND_NUMERIC, KIND_NUMERIC, "non-arithmetic value", "+"},
    {OP_SUB, 2, KIND_NUMERIC, KIND_NUMERIC, "non-arithmetic value", "-"},
    {OP_NEG, 1, KIND_NUMERIC, KIND_NUMERIC, "non-arithmetic value", "unary -"},
    {OP_MUL, 2, KIND_NUMERIC, KIND_NUMERIC, "non-arithmetic value", "*"},
    {OP_DIV, 2, KIND_NUMERIC, KIND_NUMERIC, "non-arithmetic value", "/"},
    {OP_MOD, 2, KIND_NUMERIC, KIND_NUMERIC, "non-arithmetic value", "%"},
    {OP_POW, 2, KIND_NUMERIC, KIND_NUMERIC, "non-arithmetic value", "^"},
    {OP_SIN, 1, KIND_NUMERIC, KIND_NUMERIC, "non-arithmetic argument", "sin"},
    {OP_COS, 1, KIND_NUMERIC, KIND_NUMERIC, "non-arithmetic argument", "cos"},
    {OP_TAN, 1, KIND_NUMERIC, KIND_NUMERIC, "non-arithmetic argument", "tan"},
    {OP_LOG, 1, KIND_NUMERIC, KIND_NUMERIC, "non-arithmetic argument", "log"},
    {OP_EXP, 1, KIND_NUMERIC, KIND_NUMERIC, "non-arithmetic argument", "exp"},
    {OP_INT, 1, KIND_NUMERIC, KIND_NUMERIC, "non-arithmetic argument", "int"},
}};

// The rule of op, or null for a number that is no op of a list (OP_END
// ends a list and is never checked).
const KindRule* find_kind_rule(int op) {
    for (const KindRule& rule : kind_rules)
        if (rule.op == op) return &rule;
    return nullptr;
}

DefinitionKind attribute_kind(int att) { return is_discrete_att(att) ? KIND_STRING : KIND_NUMERIC; }

enum class KindCheck { passed, wrong_kinds, too_many_pending };

// Applies the rule to stack[0 .. height - 1], which has room for one more
// entry. An operand pushes its kind (for OP_ATTRIBUTE the kind of attribute
// att) unless DEFINITION_STACK_CELLS are pending already; an operator
// replaces its operands by its result when they are there and of its
// kinds. On failure the stack is unchanged.
KindCheck apply_kind_rule(const KindRule& rule, int att, DefinitionKind* stack, int& height) {
    if (rule.operands == 0) {
        if (height >= DEFINITION_STACK_CELLS) return KindCheck::too_many_pending;
        stack[height++] = rule.op == OP_ATTRIBUTE ? attribute_kind(att) : rule.result;
        return KindCheck::passed;
    }
    // The compiler appends operators only after their operands; a list
    // read from a file may not.
    if (height < rule.operands) return KindCheck::wrong_kinds;
    const DefinitionKind* operands = stack + height - rule.operands;
    for (int i = 0; i < rule.operands; i++) {
        const char needed = rule.needs == SAME_KIND ? static_cast<char>(operands[0]) : rule.needs;
        if (operands[i] != needed) return KindCheck::wrong_kinds;
    }
    height -= rule.operands - 1;
    stack[height - 1] = rule.result;
    return KindCheck::passed;
}

}  // namespace

DefinitionKind top_operand_kind() {
    return type_stack_top > 0 ? type_stack[type_stack_top - 1] : KIND_NUMERIC;
}

void report_type_error(int start, const char* error, const char* name) {
    if (definition_failed) return;
    definition_failed = true;
    const int length = parse_position > start ? parse_position - start : 0;
    const char* piece = definition_text + start;
    std::string shown;
    if (length <= WHOLE_PIECE_LENGTH) {
        shown.assign(piece, static_cast<std::size_t>(length));
    } else {
        shown.assign(piece, PIECE_END_LENGTH);
        shown += "...";
        shown.append(definition_text + parse_position - PIECE_END_LENGTH, PIECE_END_LENGTH);
    }
    const std::string complaint = std::string(error) + " with '" + name + "'";
    report_error(MessageCode::definition_type, shown.c_str(), complaint.c_str());
}

int emit_definition_element(DefinitionOp op, float value, DefinitionOperand operand, int start) {
    if (definition_text[start] == ' ') start += 1;

    if (type_stack_top >= type_stack_capacity) {
        type_stack_capacity += TYPE_STACK_STEP;
        type_stack = realloc_array(type_stack, static_cast<std::uint64_t>(type_stack_capacity));
    }
    const KindRule* rule = find_kind_rule(op);
    if (!rule) return 0;  // the compiler makes only ops of the table
    const int att = op == OP_ATTRIBUTE ? static_cast<int>(operand.att) : 0;
    switch (apply_kind_rule(*rule, att, type_stack, type_stack_top)) {
    case KindCheck::passed: break;
    case KindCheck::too_many_pending: report_syntax_error_at(start, TOO_MANY_PENDING); return 0;
    case KindCheck::wrong_kinds: report_type_error(start, rule->error, rule->name); return 0;
    }

    if (element_count >= element_capacity - 1)
        grow_array(att_def[max_att], element_capacity, static_cast<std::int64_t>(element_count) + 2, ELEMENT_STEP);
    DefinitionElement& element = att_def[max_att][element_count];
    element.op = op;
    element.operand.att = 0;
    if (op == OP_ATTRIBUTE || op == OP_STRING) element.operand = operand;
    else element.operand.number = value;
    element_count += 1;
    return element_count;
}

int emit_operator(DefinitionOp op, int start) {
    DefinitionOperand none;
    none.att = 0;
    return emit_definition_element(op, 0.0f, none, start);
}

DefinitionValue definition_value(DefinitionKind whole) {
    switch (whole) {
    case KIND_LOGICAL: return DefinitionValue::logical;
    case KIND_NUMERIC: return DefinitionValue::numeric;
    default: return DefinitionValue::invalid;  // a text has no cell
    }
}

DefinitionValue check_definition(const DefinitionElement* list, int att) {
    DefinitionKind stack[DEFINITION_STACK_CELLS];
    int height = 0;
    for (const DefinitionElement* element = list; element->op != OP_END; ++element) {
        const KindRule* rule = find_kind_rule(element->op);
        if (!rule) return DefinitionValue::invalid;
        // A definition refers only to attributes declared before it, and
        // never to an ignored one (the label among them): the case reader
        // leaves their cells unwritten or fills them with label offsets.
        const bool reference = element->op == OP_ATTRIBUTE;
        if (reference && (element->operand.att < 1 || element->operand.att >= att ||
                          (special_status[element->operand.att] & SSTAT_IGNORED)))
            return DefinitionValue::invalid;
        const int referenced = reference ? static_cast<int>(element->operand.att) : 0;
        if (apply_kind_rule(*rule, referenced, stack, height) != KindCheck::passed) return DefinitionValue::invalid;
    }
    return height == 1 ? definition_value(stack[0]) : DefinitionValue::invalid;
}
