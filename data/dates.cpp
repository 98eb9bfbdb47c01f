// Dates, times and timestamps: their text forms and their cell encodings.
//
//   date      := YYYY sep MM sep DD        sep both '/' or both '-'
//   time      := HH ':' MM ':' SS
//   timestamp := date blank+ time
//
// A date cell holds its day number: days since 0000-02-29 in the proleptic
// Gregorian calendar (0000-03-01 is day 1). A time cell holds seconds since
// midnight. A timestamp cell holds whole minutes since midnight at the start
// of timestamp_base_day (1 June, 15 years before the base year), negative
// before it. The day-number formula counts years from March, so the leap
// day is the last day of its year.
#include <cmath>
#include <cstring>

#include "data/data.h"
#include "platform/number_format.h"

int timestamp_base_day = 0;

namespace {

// Days from 0000-03-01 to 1 March of the March-based year y (y >= 0).
std::int64_t days_before_year(std::int64_t y) { return 365 * y + y / 4 - y / 100 + y / 400; }

// Days of the March-based year before month m' (1 = March .. 12 = February).
int days_before_month(int m) { return (367 * m) / 12 - 30; }

// A float as an int the way the x86 conversion gives it: truncated, and
// INT_MIN for values outside the range and for NaN.
int truncate_to_int(double value) {
    if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
    return static_cast<int>(value);
}

int format_date_to(int day, char* out, std::size_t size) {
    if (day <= 0) return platform::format_to_buffer(out, size, "?");
    // The March-based year: the last y with days_before_year(y) < day.
    std::int64_t y = (static_cast<std::int64_t>(day) * 400) / 146097;
    while (y > 0 && days_before_year(y) >= day) y--;
    while (days_before_year(y + 1) < day) y++;
    const int in_year = static_cast<int>(day - days_before_year(y));  // 1..366
    int m = 12;
    while (days_before_month(m) >= in_year) m--;
    const int d = in_year - days_before_month(m);
    const int year = static_cast<int>(m <= 10 ? y : y + 1);
    const int month = m <= 10 ? m + 2 : m - 10;
    return platform::format_to_buffer(out, size, "%d/%d%d/%d%d", year, month / 10, month % 10, d / 10, d % 10);
}

int format_time_to(int seconds, char* out, std::size_t size) {
    const int h = seconds / 3600;
    const int m = (seconds % 3600) / 60;
    const int s = seconds % 60;
    return platform::format_to_buffer(out, size, "%d%d:%d%d:%d%d", h / 10, h % 10, m / 10, m % 10, s / 10, s % 10);
}

// The number the n digits at text give; 0 when one of them is no digit.
int parse_digits(const char* text, int n) {
    int value = 0;
    for (int i = 0; i < n; i++) {
        const char c = text[i];
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

int parse_date(const char* text) {
    if (std::strlen(text) != 10) return 0;
    if (!((text[4] == '/' && text[7] == '/') || (text[4] == '-' && text[7] == '-'))) return 0;
    const int year = parse_digits(text, 4);
    const int month = parse_digits(text + 5, 2);
    const int day = parse_digits(text + 8, 2);
    if (month < 1 || month > 12 || day < 1 || day > 31) return 0;
    if (day == 31 && (month == 4 || month == 6 || month == 9 || month == 11)) return 0;
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    if (month == 2 && (day > 29 || (day == 29 && !leap))) return 0;
    const int m = month >= 3 ? month - 2 : month + 10;
    const int y = month >= 3 ? year : year - 1;
    return day + 365 * y + y / 4 - y / 100 + y / 400 + (367 * m) / 12 - 30;
}

int parse_time(const char* text) {
    if (std::strlen(text) != 8 || text[2] != ':' || text[5] != ':') return -1;
    const int hours = parse_digits(text, 2);
    const int minutes = parse_digits(text + 3, 2);
    const int seconds = parse_digits(text + 6, 2);
    if (hours < 24 && minutes < 60 && seconds < 60) return hours * 3600 + minutes * 60 + seconds;
    return -1;
}

std::int64_t parse_timestamp(const char* text) {
    if (std::strlen(text) < 19 || !is_blank_char(static_cast<unsigned char>(text[10]))) return BAD_TIMESTAMP;
    char date[11];
    std::memcpy(date, text, 10);
    date[10] = '\0';
    const int day = parse_date(date);
    const char* rest = text + 11;
    while (is_blank_char(static_cast<unsigned char>(*rest))) rest++;
    const int seconds = parse_time(rest);
    if (day > 0 && seconds != -1)
        return (static_cast<std::int64_t>(day) - timestamp_base_day) * 1440 + (seconds + 30) / 60;
    return BAD_TIMESTAMP;
}

void set_timestamp_base(int year) {
    const int y = year - 15;
    timestamp_base_day = 365 * y + y / 4 - y / 100 + y / 400 + 93;
}

void format_date(int day, char* out) { format_date_to(day, out, FORMATTED_VALUE_CAPACITY); }

void format_time(int seconds, char* out) { format_time_to(seconds, out, FORMATTED_VALUE_CAPACITY); }

void format_value(float value, int att, char* out) {
    const std::size_t size = FORMATTED_VALUE_CAPACITY;
    const std::uint8_t status = special_status[att];
    if (status & SSTAT_TIMESTAMP) {
        const float quotient = value / 1440.0f;
        const double d = std::floor(static_cast<double>(quotient));
        int n = format_date_to(truncate_to_int(timestamp_base_day + d), out, size);
        if (n < 0 || static_cast<std::size_t>(n) + 1 >= size) return;
        out[n++] = ' ';
        // Minutes past the day's midnight, to seconds; the product wraps as
        // the 32-bit arithmetic of the cell's own range does.
        const int minutes = truncate_to_int(std::floor(value + 0.5) - 1440.0 * d);
        const int seconds = static_cast<int>(static_cast<std::uint32_t>(minutes) * 60u);
        format_time_to(seconds, out + n, size - static_cast<std::size_t>(n));
    } else if (status & SSTAT_DATE) {
        format_date_to(truncate_to_int(value), out, size);
    } else if (status & SSTAT_TIME) {
        format_time_to(truncate_to_int(value), out, size);
    } else {
        platform::format_to_buffer(out, size, "%.*g", 7, static_cast<double>(value));
    }
}
