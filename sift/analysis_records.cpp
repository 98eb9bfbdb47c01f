// The numbered records of <stem>.sift: their formats as a check writes
// them, and the readers of their fields for an inspection. The records'
// table is in sift.h; what a check puts into them is the engine's
// (engine/check_records.cpp), what an inspection does with them inspect/'s
// (inspect/apply_records.cpp).
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/number_format.h"
#include "platform/number_parse.h"
#include "platform/platform.h"
#include "sift/sift.h"

// ---------------------------------------------------------------------------
// Writing

void write_end_record() { write_analysis_text(platform::format_text("%d\n", REC_END)); }

void write_attribute_record(int att) { write_analysis_text(platform::format_text("%d %d\n", REC_ATTRIBUTE, att)); }

void write_log_scale_record(int att) { write_analysis_text(platform::format_text("%d %d\n", REC_LOG_SCALE, att)); }

void write_limits_record(int att, double low, double high) {
    write_analysis_text(platform::format_text("%d %d %.8g %.8g\n", REC_LIMITS, att, low, high));
}

namespace {

int condition_record_type(int att, int branch) {
    if (branch == BRANCH_NA) return REC_VALUE_CONDITION;
    switch (condition_kind(att, target_att)) {
    case ConditionKind::continuous:
    case ConditionKind::ordered:
        return REC_THRESHOLD_CONDITION;
    case ConditionKind::subset:
        return REC_SUBSET_CONDITION;
    case ConditionKind::single:
        break;
    }
    return REC_VALUE_CONDITION;
}

void format_bits(std::string& out, int att, const std::uint8_t* bits) {
    const int bytes = value_bits_bytes(att);
    for (int i = 0; i < bytes; i++) platform::format_append(out, " %x", bits[i]);
}

}  // namespace

void format_condition_record(std::string& out, int depth, int att, int branch, float threshold,
                             const std::uint8_t* bits) {
    const int type = condition_record_type(att, branch);
    platform::format_append(out, "%d %d %d %d", type, depth, att, branch);
    if (type == REC_THRESHOLD_CONDITION) platform::format_append(out, " %.8g", static_cast<double>(threshold));
    else if (type == REC_SUBSET_CONDITION) format_bits(out, att, bits);
    out += '\n';
}

void format_discrete_test_head(std::string& out, int n, double dominant_share, int dominant) {
    platform::format_append(out, "%d %d %g %d", REC_DISCRETE_TEST, n, dominant_share, dominant);
}

void format_discrete_test_item(std::string& out, int code, double ratio) {
    platform::format_append(out, " %d %.5f", code, ratio);
}

void format_discrete_test_end(std::string& out) { out += " 0"; }

void format_continuous_test_record(std::string& out, int n, double mean, double sd, double low_fraction,
                                   double low_limit_value, double high_fraction, double high_limit_value) {
    platform::format_append(out, "%d %d %g %g %g %.8g %g %.8g", REC_CONTINUOUS_TEST, n, mean, sd, low_fraction,
                            low_limit_value, high_fraction, high_limit_value);
}

void format_discrete_caveat_item(std::string& out, int att, const std::uint8_t* bits) {
    platform::format_append(out, " %d", att);
    format_bits(out, att, bits);
}

void format_continuous_caveat_item(std::string& out, int att, double low, double high) {
    platform::format_append(out, " %d %.8g %.8g", att, low, high);
}

// ---------------------------------------------------------------------------
// Reading
//
// The fields are read as the scanf conversions "%d", "%g" and "%x" take
// them: white space skipped, then the longest run of characters that can
// belong to the number; the first character after it stays unread.
// Conversions go through the platform's readers.

namespace {

constexpr int NO_PENDING = -2;
constexpr int FIELD_CAPACITY = 512;  // a longer number is no field a writer makes

int pending_char = NO_PENDING;

int next_char() {
    if (pending_char != NO_PENDING) {
        const int c = pending_char;
        pending_char = NO_PENDING;
        return c;
    }
    const int c = platform::read_byte(analysis_file);
    // A read error is not the end of the file.
    if (c == EOF && std::ferror(analysis_file)) fail_analysis_read();
    return c;
}

void unread_char(int c) { pending_char = c; }

bool is_white_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(int c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

int first_field_char() {
    int c = next_char();
    while (is_white_space(c)) c = next_char();
    return c;
}

// Collects characters into a field text; false when it would not fit.
struct FieldText {
    char text[FIELD_CAPACITY];
    int length = 0;
    bool add(int c) {
        if (length >= FIELD_CAPACITY - 1) return false;
        text[length++] = static_cast<char>(c);
        text[length] = '\0';
        return true;
    }
};

// Appends the digits that start at c; returns the character after them.
int take_digits(FieldText& field, int c, bool& fits) {
    while (is_digit(c)) {
        fits = fits && field.add(c);
        c = next_char();
    }
    return c;
}

// Appends the sign at c, if it is one; returns the character after it.
int take_sign(FieldText& field, int c, bool& fits) {
    if (c != '+' && c != '-') return c;
    fits = fits && field.add(c);
    return next_char();
}

// integer := sign? digit+
bool scan_int(std::int32_t& value) {
    FieldText field;
    bool fits = true;
    int c = take_digits(field, take_sign(field, first_field_char(), fits), fits);
    unread_char(c);
    if (!fits || field.length == 0) return false;
    const char* end = nullptr;
    value = platform::parse_long32(field.text, &end);
    return end != field.text;
}

// number := sign? digit* ('.' digit*)? (('e' | 'E') sign? digit*)?
bool scan_float(float& value) {
    FieldText field;
    bool fits = true;
    int c = take_digits(field, take_sign(field, first_field_char(), fits), fits);
    if (c == '.') {
        fits = fits && field.add(c);
        c = take_digits(field, next_char(), fits);
    }
    if (c == 'e' || c == 'E') {
        fits = fits && field.add(c);
        c = take_digits(field, take_sign(field, next_char(), fits), fits);
    }
    unread_char(c);
    if (!fits || field.length == 0) return false;
    const char* end = nullptr;
    const double number = platform::parse_decimal(field.text, &end, false);
    if (end == field.text) return false;
    value = static_cast<float>(number);
    return true;
}

// hex := sign? ("0x" | "0X")? hex-digit+; the value saturates past 32 bits
// (every caller limits it to a byte).
bool scan_hex(std::int64_t& value) {
    int c = first_field_char();
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = next_char();
    }
    bool digits = false;
    std::int64_t v = 0;
    if (c == '0') {
        digits = true;
        c = next_char();
        if (c == 'x' || c == 'X') c = next_char();
    }
    for (; is_hex_digit(c); c = next_char()) {
        digits = true;
        const int d = is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
        v = v * 16 + d;
        if (v > UINT32_MAX) v = UINT32_MAX;
    }
    unread_char(c);
    value = negative ? -v : v;
    return digits;
}

}  // namespace

void refuse_analysis_entry(const char* entry) {
    report_error(MessageCode::sift_corrupted, entry, "");
    end_run(1);  // not reached: message 30 is fatal
}

void start_reading_records() { pending_char = NO_PENDING; }

int read_record_type() {
    std::int32_t type = 0;
    // The checker always ends the file with record 0: a file that ends
    // before it was cut short, and its missing tests would pass for cases
    // without anomalies.
    if (!scan_int(type)) refuse_analysis_entry(pending_char == EOF ? "EOF" : "entry");
    return type;
}

int read_int_field(const char* entry) {
    std::int32_t value = 0;
    if (!scan_int(value)) refuse_analysis_entry(entry);
    return value;
}

int read_int_field(const char* entry, int low, int high) {
    const int value = read_int_field(entry);
    if (value < low || value > high) refuse_analysis_entry(entry);
    return value;
}

float read_float_field(const char* entry) {
    float value = 0;
    if (!scan_float(value)) refuse_analysis_entry(entry);
    return value;
}

float read_finite_field(const char* entry) {
    const float value = read_float_field(entry);
    if (!std::isfinite(value)) refuse_analysis_entry(entry);
    return value;
}

float read_fraction_field(const char* entry) {
    const float value = read_float_field(entry);
    if (!(value >= 0.0f && value <= 1.0f)) refuse_analysis_entry(entry);
    return value;
}

void read_bit_set_field(int att, std::uint8_t* bits, const char* entry) {
    const int bytes = value_bits_bytes(att);
    for (int i = 0; i < bytes; i++) {
        std::int64_t value = 0;
        if (!scan_hex(value) || value < 0 || value > 0xFF) refuse_analysis_entry(entry);
        bits[i] = static_cast<std::uint8_t>(value);
    }
}

int read_record_char() { return next_char(); }

// The checker writes record 0 alone on the last line, followed only by its
// line feed. Anything else on its line or after it (a record type turned
// into 0, a second analysis appended) would leave tests unread while the
// inspection passed for complete. What a copy of the file may have done to
// its last line end is no content: a line end turned into CR LF (as the
// header and the records read too), a missing line feed, a Ctrl-Z that a
// Windows text copy appends.
void read_end_record() {
    int c = next_char();
    if (c == '\r') c = next_char();
    if (c == '\n') c = next_char();
    if (c == 0x1A) c = next_char();
    if (c != EOF) refuse_analysis_entry("0");
}
