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
#include <cstdlib>
#include <cstring>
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

// The outcome of one kind rule.
enum class KindCheck { passed, refused, unknown_op, underflow };

// Applies the rule of op to stack[0 .. *top - 1], which has room for one more
// entry. pushed is the kind an operand op pushes. On refusal *error is the
// complaint and the stack is unchanged.
KindCheck apply_kind_rule(DefinitionOp op, DefinitionKind pushed, DefinitionKind* stack, int* top,
                          const char** error) {
    int n = *top;
    switch (op) {
    case OP_ATTRIBUTE:
    case OP_NUMBER:
    case OP_STRING:
        stack[n] = pushed;
        *top = n + 1;
        return KindCheck::passed;
    default:
        break;
    }
    const bool binary = (op >= OP_AND && op <= OP_OR) || (op >= OP_EQ && op <= OP_STR_NE) ||
                        (op >= OP_ADD && op <= OP_SUB) || (op >= OP_MUL && op <= OP_POW);
    const bool unary = op == OP_NEG || (op >= OP_SIN && op <= OP_INT);
    if (!binary && !unary) return KindCheck::unknown_op;
    if (n < (binary ? 2 : 1)) return KindCheck::underflow;
    const DefinitionKind right = stack[n - 1];
    const DefinitionKind left = binary ? stack[n - 2] : right;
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
    if (!ok) return KindCheck::refused;
    if (binary) n -= 1;
    stack[n - 1] = result;
    *top = n;
    return KindCheck::passed;
}

// Frees a block at the end of a scope.
struct FreeOnExit {
    void* block;
    ~FreeOnExit() { std::free(block); }
};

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
    const char* error = "";
    if (apply_kind_rule(op, pushed, type_stack, &type_stack_top, &error) != KindCheck::passed) {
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

bool definition_is_well_formed(const DefinitionElement* definition, int count, int att) {
    if (!definition || count <= 0) return false;
    auto* stack = static_cast<DefinitionKind*>(malloc_or_die(static_cast<std::uint64_t>(count)));
    FreeOnExit release{stack};
    int top = 0;
    for (int i = 0; i < count; i++) {
        const DefinitionElement& element = definition[i];
        if (element.op == OP_END) {
            return top == 1 && stack[0] != KIND_STRING;
        }
        DefinitionKind pushed = KIND_NUMERIC;
        if (element.op == OP_ATTRIBUTE) {
            const std::int64_t ref = element.operand.att;
            if (ref < 1 || ref >= att || ref > max_att) return false;
            pushed = attribute_kind(static_cast<int>(ref));
        } else if (element.op == OP_STRING) {
            pushed = KIND_STRING;
        }
        const char* error = "";
        if (apply_kind_rule(static_cast<DefinitionOp>(element.op), pushed, stack, &top, &error) !=
            KindCheck::passed)
            return false;
    }
    return false;  // no OP_END
}
