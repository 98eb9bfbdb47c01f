// Placeholder until the date and time encodings land: plain numbers only.
#include "data/data.h"
#include "platform/number_format.h"

int timestamp_base_day = 0;

void format_value(float value, int, char* out) {
    platform::format_to_buffer(out, FORMATTED_VALUE_CAPACITY, "%.*g", 7, static_cast<double>(value));
}
