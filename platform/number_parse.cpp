/*
 * Converts decimal and integer text into double and 32-bit values without the C library's strtod
 * or strtol. parse_decimal collects the significant digits and a decimal shift, rebuilds the text
 * as "0.<digits>e<n>" and lets std::from_chars round it. parse_long32 adds up the digits in a
 * 64-bit value and saturates. Both set end to where reading stopped, or to text when nothing
 * converts.
 */
#include "number_parse.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace platform {
namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

double parse_decimal(const char* text, const char** end, bool allow_d_exponent) {
    const char* p = text;
    while (is_blank(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';

    // Mantissa digits, copied without leading zeros; the decimal exponent of
    // the first kept digit is tracked so an out-of-range result can be told
    // apart as overflow or underflow.
    std::string digits;
    long long point_shift = 0;  // value = 0.digits * 10^(point_shift) before the exponent
    bool any_digit = false;
    while (is_digit(*p)) {
        any_digit = true;
        // Leading zeros are dropped, and each kept integer digit moves the point one place to the
        // right.
        if (!digits.empty() || *p != '0') {
            digits += *p;
            ++point_shift;
        }
        ++p;
    }
    if (*p == '.') {
        const char* q = p + 1;
        if (is_digit(*q) || any_digit) {
            p = q;
            while (is_digit(*p)) {
                any_digit = true;
                // Zeros after the point that come before the first kept digit move the point left
                // instead: ".05" gives digits "5" and shift -1.
                if (digits.empty() && *p == '0') --point_shift;
                else digits += *p;
                ++p;
            }
        }
    }
    if (!any_digit) {
        if (end) *end = text;
        return 0.0;
    }
    long long exponent = 0;
    // The exponent letter is taken only when digits follow it; otherwise p stays on the letter.
    if (*p == 'e' || *p == 'E' || (allow_d_exponent && (*p == 'd' || *p == 'D'))) {
        const char* q = p + 1;
        bool exp_negative = false;
        if (*q == '+' || *q == '-') exp_negative = *q++ == '-';
        if (is_digit(*q)) {
            while (is_digit(*q)) {
                // Further digits still advance q but no longer grow the value, so the exponent
                // cannot overflow.
                if (exponent < 100000000) exponent = exponent * 10 + (*q - '0');
                ++q;
            }
            if (exp_negative) exponent = -exponent;
            p = q;
        }
    }
    if (end) *end = p;
    if (digits.empty()) return negative ? -0.0 : 0.0;

    // Normalised text "0.<digits>e<shift>" for the correctly rounded conversion.
    const long long total_exponent = point_shift + exponent;
    // For "0.0125e3" the digits are "125" with shift -1 and exponent 3, so the text is "0.125e2",
    // which is 12.5.
    std::string normal = "0." + digits + "e" + std::to_string(total_exponent);
    double value = 0.0;
    const auto r = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    // from_chars leaves value unchanged here, so the sign of the total exponent decides between
    // infinity and zero.
    if (r.ec == std::errc::result_out_of_range) {
        value = total_exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
}

std::int32_t parse_long32(const char* text, const char** end) {
    const char* p = text;
    while (is_blank(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (!is_digit(*p)) {
        if (end) *end = text;
        return 0;
    }
    long long v = 0;
    bool overflow = false;
    while (is_digit(*p)) {
        if (!overflow) {
            v = v * 10 + (*p - '0');
            // Adding stops just past 2147483648, the magnitude of the negative limit, so v stays
            // small and later digits are only skipped.
            if (v > 2147483648LL) overflow = true;
        }
        ++p;
    }
    if (end) *end = p;
    if (negative) {
        if (overflow || v > 2147483648LL) return std::numeric_limits<std::int32_t>::min();
        return static_cast<std::int32_t>(-v);
    }
    if (overflow || v > 2147483647LL) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v);
}

}  // namespace platform
