// The definition evaluator and the decimal scale of a value.
//
// A compiled list is run on a stack of cells, one per operand not yet
// combined. Missing ("?") and N/A operands are carried through: arithmetic
// and functions on them give a missing value, ordering comparisons the
// truth value unknown, and "and" / "or" combine truth values three-valued:
//
//   and      T  F  U          or       T  F  U
//   T        T  F  U          T        T  T  T
//   F        F  F  F          F        T  F  U
//   U        U  F  U          U        T  U  U
//
// The stack is a fixed array of DEFINITION_STACK_CELLS cells; the compiler
// and the reader of saved definitions refuse lists that need more.
//
// Comparisons work on the cells' bits, with the result an IEEE single-
// precision comparison gives when denormals are not flushed. The N/A pattern
// and the truth codes 2 and 3 are denormals, so under the checker's
// denormals-are-zero mode a float comparison would find N/A equal to 0 and
// every two truth values equal; on the bits, the checker and the inspector
// agree.
//
// Arithmetic widens the 32-bit operands to double, computes there and
// rounds the result to float; log and exp are the platform's fixed ones, so
// the values are the same on every platform. Nothing here tests a result
// for being finite (the case reader does), except that a quotient by an
// infinite divisor is missing: its decimal scaling would never end.
#include <cmath>
#include <cstring>

#include "data/data.h"
#include "platform/platform.h"

namespace {

constexpr AttValue SIGN_BIT = 0x80000000u;
constexpr AttValue MAGNITUDE_BITS = 0x7FFFFFFFu;
constexpr AttValue EXPONENT_BITS = 0x7F800000u;

// One stack cell: a number or truth code in bits, or a borrowed text (value
// names belong to att_value_name, quoted texts to the list). Both fields are
// always set, a number with a null text and a text with the missing bits,
// so even a list whose kinds do not fit never reads a stale pointer.
struct Cell {
    AttValue bits;
    const char* text;
};

// The cells an op combines from the top of the stack: 2 for the operators
// of two operands, 1 for the others; 0 for operands (which push one cell),
// OP_END, and unknown ops, which are skipped.
constexpr int operands_taken(int op) {
    switch (op) {
    case OP_AND: case OP_OR:
    case OP_EQ: case OP_NE: case OP_GT: case OP_GE: case OP_LT: case OP_LE:
    case OP_STR_EQ: case OP_STR_NE:
    case OP_ADD: case OP_SUB: case OP_MUL: case OP_DIV: case OP_MOD: case OP_POW: return 2;
    case OP_NEG:
    case OP_SIN: case OP_COS: case OP_TAN: case OP_LOG: case OP_EXP: case OP_INT: return 1;
    default: return 0;
    }
}

AttValue missing_bits() { return float_to_bits(missing_marker); }

bool is_missing_or_na(AttValue bits) { return bits == MISSING_VALUE_BITS || bits == NA_VALUE_BITS; }
bool is_nan(AttValue bits) { return (bits & MAGNITUDE_BITS) > EXPONENT_BITS; }
bool is_finite(AttValue bits) { return (bits & EXPONENT_BITS) != EXPONENT_BITS; }

double widen(AttValue bits) { return static_cast<double>(bits_to_float(bits)); }
AttValue narrow(double value) { return float_to_bits(static_cast<float>(value)); }
AttValue truth(bool value) { return value ? LOGICAL_TRUE : LOGICAL_FALSE; }

// a == b as IEEE floats: unequal when either is not a number, equal when
// the bits agree or both are zeros of either sign.
bool floats_equal(AttValue a, AttValue b) {
    if (is_nan(a) || is_nan(b)) return false;
    return a == b || ((a | b) & MAGNITUDE_BITS) == 0;
}

// A key that orders floats (not NaN) as their values: -0 and +0 alike.
std::int64_t float_order(AttValue bits) {
    const std::int64_t magnitude = bits & MAGNITUDE_BITS;
    return (bits & SIGN_BIT) ? -magnitude : magnitude;
}

// The value name a discrete cell pushes: null for a missing value or code 0.
// Code 1 is "N/A" for every discrete attribute, also where a table was
// rebuilt without it.
const char* value_name(int att, AttValue cell) {
    if (cell == MISSING_VALUE_BITS) return nullptr;
    const AttValue code = cell & VALUE_CODE_MASK;
    if (code == 0) return nullptr;
    char** names = att_value_name ? att_value_name[att] : nullptr;
    if (names && code <= static_cast<AttValue>(max_att_val[att])) return names[code];
    return code == 1 ? "N/A" : nullptr;
}

Cell number_cell(AttValue bits) { return {bits, nullptr}; }
Cell text_cell(const char* text) { return {MISSING_VALUE_BITS, text}; }

Cell attribute_cell(std::int64_t att, const AttValue* record) {
    if (att < 1 || att > max_att) return number_cell(missing_bits());
    const int a = static_cast<int>(att);
    if (!is_discrete_att(a)) return number_cell(record[a]);
    return text_cell(value_name(a, record[a]));
}

// The rounded quotient: the dividend's decimals, plus one for each division
// by ten that brings the divisor's size down to at most 1. The scale is a
// double: as a 32-bit integer it would overflow for a divisor of 10000 or
// more under a dividend of six decimals.
AttValue rounded_quotient(AttValue a, AttValue b) {
    double divisor = widen(b);
    const double q = widen(a) / divisor;
    double p = find_decimal_scale(bits_to_float(a));
    while (std::fabs(divisor) > 1) {
        divisor /= 10;
        p *= 10;
    }
    return narrow(std::floor(q * p + 0.5) / p);
}

AttValue binary_number(int op, AttValue a, AttValue b) {
    if (is_missing_or_na(a) || is_missing_or_na(b)) return missing_bits();
    const double x = widen(a);
    const double y = widen(b);
    switch (op) {
    case OP_ADD: return narrow(x + y);
    case OP_SUB: return narrow(x - y);
    case OP_MUL: return narrow(x * y);
    case OP_DIV:
        // An infinite divisor would never end the scaling; a zero one has no
        // quotient. Any other non-finite operand gives a non-finite quotient,
        // which the case reader makes missing with message 25, as it does a
        // product that overflows.
        if (y == 0 || std::isinf(y)) return missing_bits();
        if (!is_finite(a) || !is_finite(b)) return narrow(x / y);
        return rounded_quotient(a, b);
    case OP_MOD: return narrow(std::fmod(x, y));
    default:  // OP_POW
        if (x < 0 && std::floor(y) != y) return missing_bits();
        return narrow(platform::fixed_pow(x, y));
    }
}

AttValue unary_number(int op, AttValue bits) {
    if (is_missing_or_na(bits)) return missing_bits();
    const double x = widen(bits);
    switch (op) {
    case OP_NEG: return narrow(0.0 - x);
    case OP_SIN: return narrow(platform::fixed_sin(x));
    case OP_COS: return narrow(platform::fixed_cos(x));
    case OP_TAN: return narrow(platform::fixed_tan(x));
    case OP_LOG: return x <= 0 ? missing_bits() : narrow(platform::fixed_log(x));
    case OP_EXP: return narrow(platform::fixed_exp(x));
    default: return narrow(std::floor(x + 0.5));  // OP_INT: halves round upwards
    }
}

AttValue ordering(int op, AttValue a, AttValue b) {
    if (is_missing_or_na(a) || is_missing_or_na(b)) return LOGICAL_UNKNOWN;
    if (is_nan(a) || is_nan(b)) return LOGICAL_FALSE;
    const std::int64_t x = float_order(a);
    const std::int64_t y = float_order(b);
    switch (op) {
    case OP_GT: return truth(x > y);
    case OP_GE: return truth(x >= y);
    case OP_LT: return truth(x < y);
    default: return truth(x <= y);  // OP_LE
    }
}

bool texts_equal(const char* a, const char* b) {
    if (!a || !b) return a == b;
    return std::strcmp(a, b) == 0;
}

AttValue logical_and(AttValue a, AttValue b) {
    if (a == LOGICAL_FALSE || b == LOGICAL_FALSE) return LOGICAL_FALSE;
    if (a == LOGICAL_UNKNOWN || b == LOGICAL_UNKNOWN) return LOGICAL_UNKNOWN;
    return LOGICAL_TRUE;
}

AttValue logical_or(AttValue a, AttValue b) {
    if (a == LOGICAL_TRUE || b == LOGICAL_TRUE) return LOGICAL_TRUE;
    if (a == LOGICAL_UNKNOWN || b == LOGICAL_UNKNOWN) return LOGICAL_UNKNOWN;
    return LOGICAL_FALSE;
}

Cell combine(int op, const Cell& left, const Cell& right) {
    const AttValue a = left.bits;
    const AttValue b = right.bits;
    switch (op) {
    case OP_AND: return number_cell(logical_and(a, b));
    case OP_OR: return number_cell(logical_or(a, b));
    case OP_EQ: return number_cell(truth(floats_equal(a, b)));
    case OP_NE: return number_cell(truth(!floats_equal(a, b)));
    case OP_GT: case OP_GE: case OP_LT: case OP_LE: return number_cell(ordering(op, a, b));
    case OP_STR_EQ: return number_cell(truth(texts_equal(left.text, right.text)));
    case OP_STR_NE: return number_cell(truth(!texts_equal(left.text, right.text)));
    default: return number_cell(binary_number(op, a, b));
    }
}

}  // namespace

AttValue evaluate_definition(const DefinitionElement* definition, const AttValue* record) {
    Cell stack[DEFINITION_STACK_CELLS];
    int n = 0;
    for (const DefinitionElement* element = definition;; ++element) {
        const int op = element->op;
        if (op == OP_END) return n > 0 ? stack[0].bits : missing_bits();
        const int taken = operands_taken(op);
        if (n < taken) return missing_bits();
        switch (op) {
        case OP_ATTRIBUTE:
        case OP_NUMBER:
        case OP_STRING: {
            if (n >= DEFINITION_STACK_CELLS) return missing_bits();
            if (op == OP_ATTRIBUTE) {
                stack[n] = attribute_cell(element->operand.att, record);
            } else if (op == OP_STRING) {
                stack[n] = text_cell(element->operand.text);
            } else {
                AttValue bits;
                std::memcpy(&bits, &element->operand, sizeof bits);
                stack[n] = number_cell(bits);
            }
            n += 1;
            break;
        }
        default:
            if (taken == 2) {
                stack[n - 2] = combine(op, stack[n - 2], stack[n - 1]);
                n -= 1;
            } else if (taken == 1) {
                stack[n - 1] = number_cell(unary_number(op, stack[n - 1].bits));
            }
            break;  // unknown ops change nothing
        }
    }
}

std::int32_t find_decimal_scale(float value) {
    const double tolerance = 2e-6 * std::fabs(static_cast<double>(value));
    double whole;
    const float fraction = static_cast<float>(std::modf(static_cast<double>(value), &whole));
    for (std::int32_t c = 100000; c >= 1; c /= 10) {
        const float scaled = static_cast<float>(c) * fraction;  // single precision, as the scale is defined
        const double rounded = std::floor(static_cast<double>(scaled) + 0.5) / c;
        if (std::fabs(rounded - fraction) > tolerance) return 10 * c;
    }
    return 1;
}
