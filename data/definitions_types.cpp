// Type checking of definitions: every element passes here before it is
// appended, against a stack of operand kinds that mirrors, height for
// height, the stack the evaluator builds for each case.
//
//   op                      operands            result    error text
//   OP_ATTRIBUTE            -                   S discrete attribute, else N
//   OP_NUMBER / OP_STRING   -                   N / S
//   OP_AND, OP_OR           B B                 B         "non-logical value"
//   OP_EQ, OP_NE            the same kind       B         "incompatible values"
//   OP_GT .. OP_LE          N N                 B         "non-arithmetic value"
//   OP_STR_EQ, OP_STR_NE    S S                 B         "incompatible values"
//   OP_ADD .. OP_POW        N N                 N         "non-arithmetic value"
//   OP_NEG                  N                   N         "non-arithmetic value"
//   OP_SIN .. OP_INT        N                   N         "non-arithmetic argument"
//
// A refused element leaves the stack unchanged; the definition has then
// failed and is reduced to OP_END, so the mismatch that follows between
// text and stack does not matter.
#include <string>

#include "data/data.h"
#include "data/data_internal.h"

DefinitionKind* type_stack = nullptr;
int type_stack_top = 0;
int type_stack_capacity = 0;

namespace {

constexpr int TYPE_STACK_STEP = 50;
constexpr int ELEMENT_STEP = 100;
constexpr int WHOLE_PIECE_LENGTH = 23;   // longer pieces are cut to 10 + "..." + 10
constexpr int PIECE_END_LENGTH = 10;
constexpr const char* TOO_MANY_PENDING = "at most 100 pending operands";
static_assert(DEFINITION_STACK_CELLS == 100, "TOO_MANY_PENDING names the bound");

// The operator as message 21 names it ("<>" also where the text said "!=").
const char* operator_name(DefinitionOp op) {
    switch (op) {
    case OP_AND: return "and";
    case OP_OR: return "or";
    case OP_EQ: case OP_STR_EQ: return "=";
    case OP_NE: case OP_STR_NE: return "<>";
    case OP_GT: return ">";
    case OP_GE: return ">=";
    case OP_LT: return "<";
    case OP_LE: return "<=";
    case OP_ADD: return "+";
    case OP_SUB: return "-";
    case OP_NEG: return "unary -";
    case OP_MUL: return "*";
    case OP_DIV: return "/";
    case OP_MOD: return "%";
    case OP_POW: return "^";
    case OP_SIN: return "sin";
    case OP_COS: return "cos";
    case OP_TAN: return "tan";
    case OP_LOG: return "log";
    case OP_EXP: return "exp";
    case OP_INT: return "int";
    default: return "";
    }
}

DefinitionKind attribute_kind(int att) { return is_discrete_att(att) ? KIND_STRING : KIND_NUMERIC; }

// Applies the rule of op to the type stack (which has room for one more
// entry); pushed is the kind an operand op pushes. False, with the
// complaint in *error, when the operands are of the wrong kinds; the stack
// is then unchanged.
bool check_operand_types(DefinitionOp op, DefinitionKind pushed, const char** error) {
    DefinitionKind* stack = type_stack;
    int n = type_stack_top;
    switch (op) {
    case OP_ATTRIBUTE:
    case OP_NUMBER:
    case OP_STRING:
        stack[n] = pushed;
        type_stack_top = n + 1;
        return true;
    default:
        break;
    }
    const bool unary = op == OP_NEG || (op >= OP_SIN && op <= OP_INT);
    // Operators are appended only after their operands, so these entries
    // exist; the test keeps a broken invariant from reading outside.
    if (n < (unary ? 1 : 2)) return false;
    const DefinitionKind right = stack[n - 1];
    const DefinitionKind left = unary ? right : stack[n - 2];
    bool ok = false;
    DefinitionKind result = KIND_NUMERIC;
    switch (op) {
    case OP_AND:
    case OP_OR:
        ok = left == KIND_LOGICAL && right == KIND_LOGICAL;
        *error = "non-logical value";
        result = KIND_LOGICAL;
        break;
    case OP_EQ:
    case OP_NE:
        ok = left == right;
        *error = "incompatible values";
        result = KIND_LOGICAL;
        break;
    case OP_GT:
    case OP_GE:
    case OP_LT:
    case OP_LE:
        ok = left == KIND_NUMERIC && right == KIND_NUMERIC;
        *error = "non-arithmetic value";
        result = KIND_LOGICAL;
        break;
    case OP_STR_EQ:
    case OP_STR_NE:
        ok = left == KIND_STRING && right == KIND_STRING;
        *error = "incompatible values";
        result = KIND_LOGICAL;
        break;
    case OP_NEG:
        ok = right == KIND_NUMERIC;
        *error = "non-arithmetic value";
        break;
    default:
        if (unary) {
            ok = right == KIND_NUMERIC;
            *error = "non-arithmetic argument";
        } else {
            ok = left == KIND_NUMERIC && right == KIND_NUMERIC;
            *error = "non-arithmetic value";
        }
        break;
    }
    if (!ok) return false;
    if (!unary) n -= 1;
    stack[n - 1] = result;
    type_stack_top = n;
    return true;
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
    report_error(21, shown.c_str(), complaint.c_str());
}

int emit_definition_element(DefinitionOp op, float value, DefinitionOperand operand, int start) {
    if (definition_text[start] == ' ') start += 1;

    if (type_stack_top >= type_stack_capacity) {
        type_stack_capacity += TYPE_STACK_STEP;
        type_stack = realloc_array(type_stack, static_cast<std::uint64_t>(type_stack_capacity));
    }
    DefinitionKind pushed = KIND_NUMERIC;
    if (op == OP_ATTRIBUTE) pushed = attribute_kind(static_cast<int>(operand.att));
    else if (op == OP_STRING) pushed = KIND_STRING;
    if ((op == OP_ATTRIBUTE || op == OP_NUMBER || op == OP_STRING) && type_stack_top >= DEFINITION_STACK_CELLS) {
        report_syntax_error_at(start, TOO_MANY_PENDING);
        return 0;
    }
    const char* error = "";
    if (!check_operand_types(op, pushed, &error)) {
        report_type_error(start, error, operator_name(op));
        return 0;
    }

    if (element_count >= element_capacity - 1) {
        element_capacity += ELEMENT_STEP;
        att_def[max_att] = realloc_array(att_def[max_att], static_cast<std::uint64_t>(element_capacity));
    }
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
