// The console programs' option scanner, the banner and the range check, and
// the option settings every stage reads, with the lines that echo them.
#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "data/data.h"
#include "platform/number_format.h"
#include "platform/platform.h"
#include "platform/release.h"

namespace {

// The settings before any option is read: the console programs' defaults.
constexpr float START_FILTERING_LEVEL = 50;
constexpr float START_MINABNORM = 8;  // minabnorm_for_level(50)
constexpr int START_MAX_CONDITIONS = 4;
constexpr int START_MAX_REPORTED = 0;
constexpr std::uint8_t START_SAVE_ANALYSIS = 1;
constexpr std::uint8_t START_SAVE_CASE_NUMBERS = 0;
constexpr const char* START_FILE_STEM = "undefined";

char missing_argument[] = "0";
constexpr const char* PRODUCT_NAME = "Quorvex";

}  // namespace

float filtering_level = START_FILTERING_LEVEL;
float minabnorm = START_MINABNORM;
int max_conditions = START_MAX_CONDITIONS;
int max_reported = START_MAX_REPORTED;
std::uint8_t save_analysis = START_SAVE_ANALYSIS;
std::uint8_t save_case_numbers = START_SAVE_CASE_NUMBERS;

int option_index = 1;
char* option_word = nullptr;
char* option_argument = nullptr;

void reset_option_settings() {
    filtering_level = START_FILTERING_LEVEL;
    minabnorm = START_MINABNORM;
    max_conditions = START_MAX_CONDITIONS;
    max_reported = START_MAX_REPORTED;
    save_analysis = START_SAVE_ANALYSIS;
    save_case_numbers = START_SAVE_CASE_NUMBERS;
    file_stem = START_FILE_STEM;
    option_index = 1;
    option_word = option_argument = nullptr;
}

bool option_settings_at_start() {
    return filtering_level == START_FILTERING_LEVEL && minabnorm == START_MINABNORM &&
           max_conditions == START_MAX_CONDITIONS && max_reported == START_MAX_REPORTED &&
           save_analysis == START_SAVE_ANALYSIS && save_case_numbers == START_SAVE_CASE_NUMBERS &&
           std::strcmp(file_stem, START_FILE_STEM) == 0 && option_index == 1;
}

namespace {

// How an echo line shows the option's value.
enum class EchoValue { none, percent, integer };

struct OptionEcho {
    const char* line;      // the line's format: one "%s" for a percent's number, one "%d" for an integer
    EchoValue value;
    bool inspection;       // the inspector takes the option too (every option is the checker's)
    double (*setting)();   // the option's setting as a run takes it
    double start;          // the setting before any option is read
};

// Indexed by EchoedOption.
constexpr std::array<OptionEcho, 5> option_echoes = {{
    {"\tFiltering level %s%%\n", EchoValue::percent, false,
     [] { return static_cast<double>(filtering_level); }, START_FILTERING_LEVEL},
    {"\tMaxium %d conditions in description\n", EchoValue::integer, false,
     [] { return static_cast<double>(max_conditions); }, START_MAX_CONDITIONS},
    {"\tShow up to %d possible anomalies\n", EchoValue::integer, true,
     [] { return static_cast<double>(max_reported); }, START_MAX_REPORTED},
    {"\tDo not save analysis in .sift file\n", EchoValue::none, false,
     [] { return static_cast<double>(save_analysis); }, START_SAVE_ANALYSIS},
    {"\tSave case numbers of possible anomalies\n", EchoValue::none, true,
     [] { return static_cast<double>(save_case_numbers); }, START_SAVE_CASE_NUMBERS},
}};
static_assert(option_echoes.size() == static_cast<std::size_t>(EchoedOption::case_numbers_saved) + 1,
              "one echo line per echoed option");

// The formats are no literals where they are formatted, so the compiler
// checks them here: the value's conversion, and no other.
constexpr bool echo_format_fits(const OptionEcho& echo) {
    const std::string_view line = echo.line;
    const std::string_view conversion = echo.value == EchoValue::percent   ? "%s%%"
                                        : echo.value == EchoValue::integer ? "%d"
                                                                           : "";
    return std::count(line.begin(), line.end(), '%') == std::count(conversion.begin(), conversion.end(), '%') &&
           line.find(conversion) != line.npos;
}
static_assert(std::all_of(option_echoes.begin(), option_echoes.end(), echo_format_fits));

}  // namespace

std::string option_echo_line(EchoedOption option, double value) {
    const OptionEcho& echo = option_echoes[static_cast<std::size_t>(option)];
    switch (echo.value) {
    case EchoValue::percent: return option_echo_text(option, platform::format_text("%g", value).c_str());
    case EchoValue::integer: return platform::format_text(echo.line, static_cast<int>(value));
    case EchoValue::none: break;
    }
    return echo.line;
}

std::string option_echo_text(EchoedOption option, const char* value_text) {
    return platform::format_text(option_echoes[static_cast<std::size_t>(option)].line, value_text);
}

void echo_option(EchoedOption option, double value) {
    const OptionEcho& echo = option_echoes[static_cast<std::size_t>(option)];
    // A switch's line is written as it stands, from no memory of the heap.
    if (echo.value == EchoValue::none) out_text(echo.line);
    else out_text(option_echo_line(option, value).c_str());
}

std::string changed_option_lines(bool check) {
    std::string lines;
    for (std::size_t i = 0; i < option_echoes.size(); i++) {
        const OptionEcho& echo = option_echoes[i];
        const double setting = echo.setting();
        if ((check || echo.inspection) && setting != echo.start)
            lines += option_echo_line(static_cast<EchoedOption>(i), setting);
    }
    return lines;
}

float minabnorm_for_level(float level) {
    const double l = level;
    return static_cast<float>(l < 50 ? 0.08 * l + 4 : 0.24 * l - 4);
}

// options := word*; a word "-x" names option x; when x is followed by '+'
// in the option string the argument is the rest of the word, else the next
// word (consumed whatever it holds), else "0".
int get_next_option(int argc, char** argv, const char* options) {
    if (option_index >= argc) return 0;
    option_word = argv[option_index++];
    if (option_word[0] != '-' || options[0] == '\0') return '?';
    const char letter = option_word[1];
    const char* match = letter ? std::strchr(options, letter) : nullptr;
    if (!match) return '?';
    if (match[1] == '+') {
        if (option_word[2] != '\0') {
            option_argument = option_word + 2;
        } else if (option_index < argc) {
            option_argument = argv[option_index++];
        } else {
            option_argument = missing_argument;
        }
    } else {
        option_argument = nullptr;
    }
    return letter;
}

int next_console_option(int argc, char** argv, const char* options, const char* usage) {
    for (;;) {
        const bool first_word = option_index == 1;
        const int option = get_next_option(argc, argv, options);
        if (option == 0) return 0;
        // The heading comes with the command line's first word.
        if (first_word) out_text(OPTION_ECHO_HEADING);
        switch (option) {
        case 'f':
            file_stem = option_argument;
            out_printf("\tApplication `%s'\n", file_stem);
            break;
        case 'r':
            save_case_numbers = 1;
            echo_option(EchoedOption::case_numbers_saved, save_case_numbers);
            break;
        case 'h':
            out_text(usage);
            end_run(1);
        default:
            return option;
        }
    }
}

void refuse_unrecognised_option(const char* usage) {
    out_printf("\n    **  Unrecognised option %s\n    **  Summary of options for %s:\n", option_word,
               PRODUCT_NAME);
    out_text(usage);
    end_run(1);
}

void format_banner_date(const std::tm& t, char out[32]) {
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const int wday = t.tm_wday >= 0 && t.tm_wday < 7 ? t.tm_wday : 0;
    const int mon = t.tm_mon >= 0 && t.tm_mon < 12 ? t.tm_mon : 0;
    platform::format_to_buffer(out, 32, "%s %s %02d %02d:%02d:%02d %d\n", days[wday], months[mon],
                               t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_year + 1900);
}

void print_banner(const char* subtitle) {
    const std::tm now = platform::local_time_now();
    char date[32];
    format_banner_date(now, date);
    const std::string title = platform::format_text("%s%s [Release %s]", PRODUCT_NAME, subtitle, platform::RELEASE);
    out_printf("\n%s  \t%s", title.c_str(), date);
    out_printf("%s\n", std::string(title.size(), '-').c_str());
}

void check_option_range(double value, double low, double high) {
    if (low > value || value > high) {
        out_printf("\t** illegal value %g -- should be between %g and %g\n", value, low, high);
        end_run(1);
    }
}

void refuse_option_value(const char* value_text, double low, double high) {
    out_printf("\t** illegal value %s -- should be between %g and %g\n", value_text, low, high);
    end_run(1);
}
