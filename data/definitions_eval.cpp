// Definitions are not evaluated yet: every defined cell is missing.
#include "data/data.h"

AttValue evaluate_definition(const DefinitionElement*, const AttValue*) { return MISSING_VALUE_BITS; }
