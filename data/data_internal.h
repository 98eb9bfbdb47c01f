// data/ private header: state shared by the files of this folder only.
#pragma once

#include <cstdint>

#include "data/data.h"

// ---------------------------------------------------------------------------
// Definition compiler (definitions_parse.cpp, definitions_types.cpp)
//
// One definition is compiled at a time, on the thread that reads the
// `.names` file; read_definition sets all of this up anew for each
// definition and releases the buffers at its end (also when a diagnostic
// ends the run on the way).

// The kind of one operand not yet combined, as the evaluator will see it.
enum DefinitionKind : char {
    KIND_LOGICAL = 'B',  // a truth value: comparison, "and", "or"
    KIND_NUMERIC = 'N',  // numeric attribute, constant, arithmetic, function
    KIND_STRING = 'S',   // value name of a discrete attribute, quoted text
};

extern char* definition_text;           // gathered text, NUL-terminated, never two blanks in a row
extern int parse_position;              // index of the next character to parse
extern bool definition_failed;          // set by the first syntax or type error
extern int element_count;               // elements of att_def[max_att] in use
extern int element_capacity;            // elements allocated (one is kept for OP_END)

// The type stack mirrors the evaluation stack: type_stack[0 .. top-1], the
// last entry being the most recent operand. It never shrinks below the
// operands an operator takes, because operators are appended only after
// their operands parsed.
extern DefinitionKind* type_stack;
extern int type_stack_top;
extern int type_stack_capacity;

// The kind of the most recent operand; KIND_NUMERIC when there is none yet
// (a definition that begins with "?" or "N/A" takes them as numbers).
DefinitionKind top_operand_kind();

// The value of a definition whose whole expression is of this kind: a text
// has no cell, so it is no value of an attribute.
DefinitionValue definition_value(DefinitionKind whole);

// Type-checks the element and appends it to att_def[max_att]; start is the
// position in definition_text where the construct producing it began.
// Returns the new element count, or 0 when the check failed (message 21 for
// the first error of the definition) and nothing was appended.
int emit_definition_element(DefinitionOp op, float value, DefinitionOperand operand, int start);
int emit_operator(DefinitionOp op, int start);

// Message 20 for the first error of the definition, quoting the text from
// position on (a remainder of more than 12 characters is cut to 10 and "..").
void report_syntax_error_at(int position, const char* expected);

// Message 21 for the first error of the definition, quoting the text from
// start to parse_position.
void report_type_error(int start, const char* error, const char* operator_name);
