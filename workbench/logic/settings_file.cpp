// The settings file <stem>.qset: the check options of one data set.
//
// Grammar of the file (read like the two scanf calls "%f %d" and then
// "%d %d %d"; blanks are any white space):
//
//   settings := blanks* level blanks* conditions [ rest ]
//   rest     := blanks* outputs blanks* save_sift blanks* save_list
//
// level is a decimal number, the others 32-bit integers (saturating). A file
// without level and conditions gives the defaults; one without the whole of
// rest keeps level and conditions and takes the defaults for the other
// three. Values are not range-checked: the dialog shows them as read. The
// two flags keep the low 8 bits of the number read.
//
// Written "wb" as the one line "%g %d %d %d %d\n" (no carriage return).
#include <cstring>

#include "platform/number_format.h"
#include "platform/number_parse.h"
#include "workbench/logic/workbench_logic.h"

namespace {

// The line is some 20 bytes; more than this is not looked at.
constexpr std::size_t SETTINGS_READ_LIMIT = 4096;

// "%d" at *text: true and *text moved past it when a number converts.
bool scan_int(const char** text, int* value) {
    const char* end = nullptr;
    const std::int32_t v = platform::parse_long32(*text, &end);
    if (end == *text) return false;
    *value = v;
    *text = end;
    return true;
}

bool scan_float(const char** text, float* value) {
    const char* end = nullptr;
    const double v = platform::parse_decimal(*text, &end, false);
    if (end == *text) return false;
    *value = static_cast<float>(v);
    *text = end;
    return true;
}

}  // namespace

bool parse_check_settings(const char* text, CheckSettings* settings) {
    CheckSettings s = DEFAULT_CHECK_SETTINGS;
    const char* p = text;
    if (!scan_float(&p, &s.filtering_level) || !scan_int(&p, &s.max_conditions)) {
        *settings = DEFAULT_CHECK_SETTINGS;
        return false;
    }
    int outputs = 0, save_sift = 0, save_list = 0;
    if (scan_int(&p, &outputs) && scan_int(&p, &save_sift) && scan_int(&p, &save_list)) {
        s.max_reported = outputs;
        s.save_analysis = static_cast<std::uint8_t>(save_sift);
        s.save_case_numbers = static_cast<std::uint8_t>(save_list);
    }
    *settings = s;
    return true;
}

std::string format_check_settings(const CheckSettings& s) {
    return platform::format_text("%g %d %d %d %d\n", static_cast<double>(s.filtering_level), s.max_conditions,
                                 s.max_reported, s.save_analysis, s.save_case_numbers);
}

CheckSettings current_check_settings() {
    return {filtering_level, max_conditions, max_reported, save_analysis, save_case_numbers};
}

void set_check_options(const CheckSettings& s) {
    filtering_level = s.filtering_level;
    max_conditions = s.max_conditions;
    max_reported = s.max_reported;
    save_analysis = s.save_analysis;
    save_case_numbers = s.save_case_numbers;
}

void load_check_settings() {
    CheckSettings s = DEFAULT_CHECK_SETTINGS;
    std::FILE* f = file_stem[0] ? open_stem_file(".qset", "r") : nullptr;
    if (f) {
        StreamCloser closer(f);
        char text[SETTINGS_READ_LIMIT + 1];
        const std::size_t n = std::fread(text, 1, SETTINGS_READ_LIMIT, f);
        text[n] = '\0';
        // A NUL byte in the file ends the text, as it would end a scan.
        parse_check_settings(text, &s);
    }
    set_check_options(s);
}

void save_check_settings() {
    std::FILE* f = open_stem_file(".qset", "wb");
    if (!f) return;
    StreamCloser closer(f);
    const std::string line = format_check_settings(current_check_settings());
    std::fwrite(line.data(), 1, line.size(), f);
}
