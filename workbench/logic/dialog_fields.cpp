// The option dialogs' field rules: what a field's text does to its option,
// and the texts the dialogs show.
#include <cmath>

#include "platform/number_format.h"
#include "platform/number_parse.h"
#include "workbench/logic/workbench_logic.h"

bool field_leading_number(const char* text, int* number) {
    // The handler reads the first three characters only ("1234" is 123).
    char head[FIELD_CHARS_READ + 1] = {};
    for (int i = 0; i < FIELD_CHARS_READ && text[i]; i++) head[i] = text[i];
    const char* end = nullptr;
    const std::int32_t v = platform::parse_long32(head, &end);
    if (end == head) return false;
    *number = v;
    return true;
}

int conditions_after_field(const char* text, int current) {
    int n = current;
    field_leading_number(text, &n);
    return n <= 0 ? 0 : n;
}

int outputs_after_field(const char* text) {
    int n = 0;
    if (!field_leading_number(text, &n)) n = 0;
    return n <= 0 ? 0 : n;
}

std::string conditions_field_text(int max_conditions) { return platform::format_text("%d ", max_conditions); }

std::string outputs_field_text(int max_reported) {
    return max_reported > 0 ? platform::format_text("%d ", max_reported) : std::string();
}

int trackbar_position(float level) {
    // A settings file may hold any number; a level outside the trackbar's
    // range (or not a number) must not reach the integer conversion.
    if (!(level >= 0.0f)) return 0;
    if (level >= 100.0f) return 100;
    return static_cast<int>(level);
}
