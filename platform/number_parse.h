// The one reader of numeric text, the same on Linux and Windows.
//
// Decimal numbers (the syntax of the system's own Windows runtime's strtod):
//
//   number   := blanks* sign? mantissa exponent?
//   blanks   := ' ' | '\t' | '\n' | '\v' | '\f' | '\r'
//   sign     := '+' | '-'
//   mantissa := digit+ ('.' digit*)? | '.' digit+
//   exponent := ('e' | 'E' | 'd' | 'D') sign? digit+      -- d/D only when allowed
//
// No hexadecimal form, no "inf" or "nan", no locale. An exponent letter not
// followed by digits is not part of the number. A value beyond the double
// range is +-infinity; one below it is +-0 (or the nearest denormal).
//
// Integers have 32-bit long semantics on both platforms (strtol, base 10):
// blanks, sign, digits; out of range saturates at -2147483648 / 2147483647.
#pragma once

#include <cstdint>

namespace platform {

// Converts the longest prefix of text that forms a number. *end (when not
// null) points after it, or at text when nothing converts (then 0 is
// returned).
double parse_decimal(const char* text, const char** end, bool allow_d_exponent);

// 32-bit strtol in base 10, saturating; *end as above.
std::int32_t parse_long32(const char* text, const char** end);

}  // namespace platform
