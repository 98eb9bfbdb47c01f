// The one printf-style formatter of the system.
//
// Every text the programs write goes through these routines, so numbers come
// out the same on Linux and Windows: floating conversions take their digits
// from std::to_chars (correctly rounded, ties to even, the same library code
// on both platforms) and write exponents with at least three digits
// (1e+006, 1.5e-007), the form of the system's own Windows runtime.
//
// Supported conversions: d i u x X o c s f F e E g G % with the flags
// "-+ #0", a width and a precision (numbers or '*'), and the length
// modifiers hh h l ll z j t (integers are taken as the modifier says).
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <string>

// Lets the compiler check a printf-style routine's arguments against its
// format (argument format_index; the values from first_index, 0 for a
// va_list). The dialect is the formatter's, the C standard's: GCC calls it
// gnu_printf, since MinGW's g++ takes plain printf for the Windows
// runtime's older dialect; clang knows only printf, which it checks in the
// standard dialect.
#if defined(__clang__)
#define QUORVEX_PRINTF_FORMAT(format_index, first_index) \
    __attribute__((format(printf, format_index, first_index)))
#else
#define QUORVEX_PRINTF_FORMAT(format_index, first_index) \
    __attribute__((format(gnu_printf, format_index, first_index)))
#endif

namespace platform {

// Appends the formatted text to out.
void vformat_append(std::string& out, const char* format, std::va_list args);
void format_append(std::string& out, const char* format, ...)
    QUORVEX_PRINTF_FORMAT(2, 3);

// The formatted text as a new string.
std::string format_text(const char* format, ...) QUORVEX_PRINTF_FORMAT(1, 2);

// Writes the formatted text to a stream; returns the number of bytes written,
// or -1 when the stream reported an error.
int format_to_stream(std::FILE* stream, const char* format, ...)
    QUORVEX_PRINTF_FORMAT(2, 3);

// snprintf-like: writes at most size - 1 bytes and a terminator (size > 0);
// returns the full length the text would have.
int format_to_buffer(char* buffer, std::size_t size, const char* format, ...)
    QUORVEX_PRINTF_FORMAT(3, 4);

}  // namespace platform
