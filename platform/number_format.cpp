/*
 * A printf-style formatter that writes into a std::string. vformat_append walks the format text,
 * copies literal runs, parses each '%' specification into a Conversion, takes the matching
 * argument from the va_list and passes it to format_integer or format_floating. Every conversion
 * ends in emit, which applies the width. Numbers are converted with std::to_chars, which ignores
 * the locale. format_append, format_text, format_to_stream and format_to_buffer each own their
 * va_start/va_end pair and share vformat_append.
 */
#include "number_format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace platform {
namespace {

// One parsed specification. Every flag starts off and width 0 means no padding, so a bare "%d"
// leaves all fields at their defaults.
struct Conversion {
    bool left = false, plus = false, space = false, alt = false, zero = false;
    int width = 0;
    int precision = -1;  // -1: none given
    // 'H' and 'L' stand for the two-letter forms, so each length code fits in one char.
    char length = 0;     // 'H' hh, 'h', 'l', 'L' ll, 'z', 'j', 't'
    char conversion = 0;
};

// Pads body (already holding sign/prefix in prefix) to the width.
void emit(std::string& out, const Conversion& s, const std::string& prefix, const std::string& body,
          bool zero_pad_allowed) {
    const std::size_t len = prefix.size() + body.size();
    const std::size_t width = s.width > 0 ? static_cast<std::size_t>(s.width) : 0;
    // Width is a minimum, never a maximum, so content that is already long enough is written whole
    // and nothing is cut.
    if (len >= width) {
        out += prefix;
        out += body;
        return;
    }
    const std::size_t pad = width - len;
    if (s.left) {
        out += prefix;
        out += body;
        out.append(pad, ' ');
    } else if (s.zero && zero_pad_allowed) {
        out += prefix;
        out.append(pad, '0');
        out += body;
    } else {
        out.append(pad, ' ');
        out += prefix;
        out += body;
    }
}

// Widens a "e+dd" exponent to at least three digits.
void widen_exponent(std::string& body) {
    const std::size_t e = body.find_first_of("eE");
    if (e == std::string::npos || e + 1 >= body.size()) return;
    std::size_t digits_at = e + 1;
    if (body[digits_at] == '+' || body[digits_at] == '-') ++digits_at;
    const std::size_t digits = body.size() - digits_at;
    // For example, "1e+05" has digits_at 3 and two digits, so one '0' is inserted, giving
    // "1e+005".
    if (digits < 3) body.insert(digits_at, 3 - digits, '0');
}

void format_floating(std::string& out, const Conversion& s, double value) {
    std::string prefix;
    // signbit rather than value < 0, so -0.0 is written as "-0.000000".
    const bool negative = std::signbit(value);
    if (negative) prefix = "-";
    else if (s.plus) prefix = "+";
    else if (s.space) prefix = " ";
    const double magnitude = std::fabs(value);
    const bool upper = s.conversion == 'F' || s.conversion == 'E' || s.conversion == 'G';
    std::string body;
    if (!std::isfinite(magnitude)) {
        body = std::isnan(magnitude) ? "nan" : "inf";
        if (upper) for (char& c : body) c = static_cast<char>(c - 'a' + 'A');
        // Zero padding is refused, so "%05f" of infinity is padded with spaces.
        emit(out, s, prefix, body, false);
        return;
    }
    int precision = s.precision < 0 ? 6 : s.precision;
    // Precision is capped at 60 below, so fixed DBL_MAX (309 digits, a point and 60 decimals)
    // stays within the buffer.
    char buffer[400];  // fixed notation of DBL_MAX has 309 digits before the point
    std::to_chars_result r{};
    // Setting bit 0x20 turns an uppercase ASCII letter into its lowercase form, so 'F', 'E' and
    // 'G' share the branches of 'f', 'e' and 'g'.
    const char lower = static_cast<char>(s.conversion | 0x20);
    if (lower == 'f') {
        if (precision > 60) precision = 60;
        r = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed, precision);
    } else if (lower == 'e') {
        if (precision > 60) precision = 60;
        r = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific,
                          precision);
    } else {  // 'g'
        // A %g precision of 0 counts as 1 significant digit.
        if (precision == 0) precision = 1;
        if (precision > 60) precision = 60;
        r = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::general,
                          precision);
    }
    body.assign(buffer, r.ptr);
    if (s.alt && lower == 'g' && body.find('.') == std::string::npos) {
        // '#': keep the point (trailing zeros are not restored; unused here)
        const std::size_t e = body.find('e');
        // The point goes just before any exponent: "1e+05" becomes "1.e+05".
        body.insert(body.begin() + static_cast<std::ptrdiff_t>(e == std::string::npos ? body.size() : e), '.');
    }
    widen_exponent(body);
    if (upper) for (char& c : body) if (c == 'e') c = 'E';
    emit(out, s, prefix, body, true);
}

void format_integer(std::string& out, const Conversion& s, std::uint64_t magnitude, bool negative) {
    std::string prefix;
    // '+' and ' ' add a sign only for signed conversions, so "%+u" never gets one.
    if (negative) prefix = "-";
    else if (s.plus && (s.conversion == 'd' || s.conversion == 'i')) prefix = "+";
    else if (s.space && (s.conversion == 'd' || s.conversion == 'i')) prefix = " ";
    int base = 10;
    if (s.conversion == 'x' || s.conversion == 'X') base = 16;
    if (s.conversion == 'o') base = 8;
    char buffer[32];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, magnitude, base);
    std::string body(buffer, r.ptr);
    if (s.conversion == 'X') for (char& c : body) if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 32);
    if (s.precision >= 0) {
        // With precision 0, the value zero prints no digits at all; otherwise precision is a
        // minimum digit count filled with leading zeros.
        if (s.precision == 0 && magnitude == 0) body.clear();
        if (body.size() < static_cast<std::size_t>(s.precision))
            body.insert(0, static_cast<std::size_t>(s.precision) - body.size(), '0');
    }
    if (s.alt && magnitude != 0) {
        if (s.conversion == 'x') prefix += "0x";
        if (s.conversion == 'X') prefix += "0X";
        // '#' on octal adds a leading zero only when the digits do not already start with one, for
        // example after precision padding.
        if (s.conversion == 'o' && (body.empty() || body[0] != '0')) body.insert(body.begin(), '0');
    }
    // Once a precision is given, the '0' flag is ignored and the padding uses spaces.
    emit(out, s, prefix, body, s.precision < 0);
}

}  // namespace

void vformat_append(std::string& out, const char* f, std::va_list ap) {
    while (*f) {
        if (*f != '%') {
            // A whole literal run, up to the next '%' or the end, is appended in one call.
            const char* next = std::strchr(f, '%');
            if (!next) next = f + std::strlen(f);
            out.append(f, next);
            f = next;
            continue;
        }
        ++f;
        if (*f == '%') {
            out += '%';
            ++f;
            continue;
        }
        Conversion s;
        for (;; ++f) {
            if (*f == '-') s.left = true;
            else if (*f == '+') s.plus = true;
            else if (*f == ' ') s.space = true;
            else if (*f == '#') s.alt = true;
            else if (*f == '0') s.zero = true;
            else break;
        }
        // A '*' width is read from the arguments before the value itself; a negative width turns
        // on left justification.
        if (*f == '*') {
            s.width = va_arg(ap, int);
            if (s.width < 0) {
                s.left = true;
                s.width = -s.width;
            }
            ++f;
        } else {
            while (*f >= '0' && *f <= '9') s.width = s.width * 10 + (*f++ - '0');
        }
        if (*f == '.') {
            ++f;
            if (*f == '*') {
                s.precision = va_arg(ap, int);
                // A negative '*' precision counts as if no precision had been given.
                if (s.precision < 0) s.precision = -1;
                ++f;
            } else {
                // A '.' followed by no digits means precision 0.
                s.precision = 0;
                while (*f >= '0' && *f <= '9') s.precision = s.precision * 10 + (*f++ - '0');
            }
        }
        if (*f == 'h') {
            s.length = 'h';
            if (*++f == 'h') {
                s.length = 'H';
                ++f;
            }
        } else if (*f == 'l') {
            s.length = 'l';
            if (*++f == 'l') {
                s.length = 'L';
                ++f;
            }
        } else if (*f == 'z' || *f == 'j' || *f == 't') {
            s.length = *f++;
        }
        s.conversion = *f;
        // A format that ends inside a specification stops output there, and no argument is read
        // for it.
        if (!*f) break;
        ++f;
        switch (s.conversion) {
        case 'd':
        case 'i': {
            long long v;
            switch (s.length) {
            case 'l': v = va_arg(ap, long); break;
            case 'L': case 'j': v = va_arg(ap, long long); break;
            case 'z': case 't': v = static_cast<long long>(va_arg(ap, std::ptrdiff_t)); break;
            // Short and char arguments arrive promoted to int and are narrowed back here, so
            // (short)70000 prints as 4464.
            case 'h': v = static_cast<short>(va_arg(ap, int)); break;
            case 'H': v = static_cast<signed char>(va_arg(ap, int)); break;
            default: v = va_arg(ap, int); break;
            }
            const bool negative = v < 0;
            const std::uint64_t magnitude =
                negative ? static_cast<std::uint64_t>(0) - static_cast<std::uint64_t>(v)
                         : static_cast<std::uint64_t>(v);
            format_integer(out, s, magnitude, negative);
            break;
        }
        case 'u':
        case 'x':
        case 'X':
        case 'o': {
            std::uint64_t v;
            switch (s.length) {
            case 'l': v = va_arg(ap, unsigned long); break;
            case 'L': case 'j': v = va_arg(ap, unsigned long long); break;
            case 'z': case 't': v = va_arg(ap, std::size_t); break;
            case 'h': v = static_cast<unsigned short>(va_arg(ap, unsigned)); break;
            case 'H': v = static_cast<unsigned char>(va_arg(ap, unsigned)); break;
            default: v = va_arg(ap, unsigned); break;
            }
            format_integer(out, s, v, false);
            break;
        }
        case 'c': {
            const char c = static_cast<char>(va_arg(ap, int));
            emit(out, s, std::string(), std::string(1, c), false);
            break;
        }
        case 's': {
            const char* text = va_arg(ap, const char*);
            if (!text) text = "(null)";
            std::size_t n = std::strlen(text);
            if (s.precision >= 0 && static_cast<std::size_t>(s.precision) < n)
                n = static_cast<std::size_t>(s.precision);
            emit(out, s, std::string(), std::string(text, n), false);
            break;
        }
        case 'f': case 'F': case 'e': case 'E': case 'g': case 'G':
            format_floating(out, s, va_arg(ap, double));
            break;
        default:
            // An unknown conversion is written as it stands.
            out += '%';
            out += s.conversion;
            break;
        }
    }
}

void format_append(std::string& out, const char* format, ...) {
    std::va_list ap;
    va_start(ap, format);
    vformat_append(out, format, ap);
    va_end(ap);
}

std::string format_text(const char* format, ...) {
    std::string out;
    std::va_list ap;
    va_start(ap, format);
    vformat_append(out, format, ap);
    va_end(ap);
    return out;
}

namespace {

// format_to_stream with the values as a va_list.
int vformat_to_stream(std::FILE* stream, const char* format, std::va_list args) {
    std::string text;
    vformat_append(text, format, args);
    // Empty output returns 0 and writes nothing.
    if (text.empty()) return 0;
    const std::size_t n = std::fwrite(text.data(), 1, text.size(), stream);
    // A short write is reported as -1, not as a partial count.
    return n == text.size() ? static_cast<int>(n) : -1;
}

}  // namespace

int format_to_stream(std::FILE* stream, const char* format, ...) {
    std::va_list ap;
    va_start(ap, format);
    const int n = vformat_to_stream(stream, format, ap);
    va_end(ap);
    return n;
}

int format_to_buffer(char* buffer, std::size_t size, const char* format, ...) {
    std::string text;
    std::va_list ap;
    va_start(ap, format);
    vformat_append(text, format, ap);
    va_end(ap);
    if (size > 0) {
        // At most size - 1 bytes are copied and then terminated, and the return is the full
        // length: size 4 with "hello" stores "hel" and returns 5. With size 0 the buffer is not
        // touched.
        const std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
    }
    return static_cast<int>(text.size());
}

}  // namespace platform
