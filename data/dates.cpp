// Placeholder until the date and time encodings land: plain numbers and the
// timestamp base only.
#include "data/data.h"
#include "platform/number_format.h"

int timestamp_base_day = 0;

// The day number of 1 June of the year 15 years before `year`.
void set_timestamp_base(int year) {
    const int y = year - 15;
    timestamp_base_day = 365 * y + y / 4 - y / 100 + y / 400 + 93;
}

void format_value(float value, int, char* out) {
    platform::format_to_buffer(out, FORMATTED_VALUE_CAPACITY, "%.*g", 7, static_cast<double>(value));
}
