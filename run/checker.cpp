// The console checker: options, then the data set, the check and the
// report (check_data_set, which the workbench's check run shares).
#include <cmath>

#include "platform/number_parse.h"
#include "platform/platform.h"
#include "run/run.h"

namespace {

constexpr const char* CHECKER_USAGE =
    "\t-f <filestem>\tapplication filestem\n"
    "\t-l <percent>\tfiltering level\n"
    "\t-c <integer>\tmaximum conditions in description\n"
    "\t-n <cases>\tlimit number of possible anomalies reported\n"
    "\t-s\t\tdo not save .sift file\n"
    "\t-r\t\trecord case numbers of possible anomalies\n"
    "\t-h\t\tprint this message\n";

// An integer argument: the whole text must convert (32-bit long semantics).
// Nothing converting is refused too, so an empty argument is no silent 0.
int integer_argument() {
    const char* end = nullptr;
    const std::int32_t value = platform::parse_long32(option_argument, &end);
    if (end == option_argument || *end != '\0') refuse_unrecognised_option(CHECKER_USAGE);
    return value;
}

// options := ("-f" stem | "-v" word | "-l" percent | "-c" integer | "-n" cases
//             | "-s" | "-r" | "-h")*
// (-f, -r and -h are next_console_option's). "-v" takes its argument as the
// others do and is then refused as unrecognised: it stands in the option
// string but has no case below.
void scan_checker_options(int argc, char** argv) {
    while (const int option = next_console_option(argc, argv, "f+v+l+c+n+srh", CHECKER_USAGE)) {
        switch (option) {
        case 'l': {
            // The decimal syntax of the case files, 'd' exponents included.
            const char* end = nullptr;
            const double level = platform::parse_decimal(option_argument, &end, true);
            if (end == option_argument || *end != '\0') refuse_unrecognised_option(CHECKER_USAGE);
            if (!std::isfinite(level)) {
                // Beyond even the double range: echoed and refused as its text.
                out_text(option_echo_text(EchoedOption::filtering_level, option_argument).c_str());
                refuse_option_value(option_argument, 0, 100);
            }
            const float as_float = static_cast<float>(level);
            // Echoed and checked as the float the run uses, or beyond the
            // float range (never in 0..100) as the number read, since the
            // float is an infinity, which is never printed. A float widens
            // to double exactly, so it prints as itself.
            const double shown = std::isfinite(as_float) ? as_float : level;
            echo_option(EchoedOption::filtering_level, shown);
            check_option_range(shown, 0, 100);
            filtering_level = as_float;
            minabnorm = minabnorm_for_level(filtering_level);
            break;
        }
        case 'c':
            max_conditions = integer_argument();
            echo_option(EchoedOption::max_conditions, max_conditions);
            check_option_range(static_cast<float>(max_conditions), 0, 100);
            break;
        case 'n':
            max_reported = integer_argument();
            echo_option(EchoedOption::max_reported, max_reported);
            check_option_range(static_cast<float>(max_reported), 1, 1000000);
            break;
        case 's':
            save_analysis = 0;
            echo_option(EchoedOption::no_analysis_saved, save_analysis);
            break;
        default:
            refuse_unrecognised_option(CHECKER_USAGE);
        }
    }
}

// Ends the worker pool when the check ends, normally or by a RunEnd, so that
// no worker is still waiting when the process exits and none is running
// when a workbench run releases the tables.
struct PoolStopper {
    PoolStopper() = default;
    ~PoolStopper() { stop_thread_pool(); }
    PoolStopper(const PoolStopper&) = delete;
    PoolStopper& operator=(const PoolStopper&) = delete;
};

std::FILE* open_required(const char* suffix) {
    std::FILE* f = open_stem_file(suffix, "r");
    if (!f) report_error(MessageCode::cannot_open, "", "");
    return f;
}

}  // namespace

int checker_main(int argc, char** argv) {
    int status = 0;
    try {
        platform::set_flush_to_zero_mode();
        set_worker_count();
        const double start = get_time_seconds();
        print_banner("");
        scan_checker_options(argc, argv);

        ProgressFile progress;
        ProgressSinkScope progress_scope(&progress);
        check_data_set(start);
        progress.close();
    } catch (...) {
        status = run_end_status();
    }
    // A check that ended while it wrote the analysis leaves no part of it:
    // a truncated one would be read by the inspector as complete. An
    // earlier analysis of the stem stays as it was.
    discard_analysis_file();
    return status;
}

void check_data_set(double start_time) {
    read_names(open_required(".names"));

    set_progress_phase(PHASE_READING_TRAINING);
    report_progress(-1);

    read_cases(open_required(".data"), true);
    out_printf("\nRead %d cases (%d attributes) from %s.data\n", max_case + 1, max_att, file_stem);
    last_data_case = max_case;

    if (std::FILE* test = open_stem_file(".test", "r")) {
        set_progress_phase(PHASE_READING_TEST);
        report_progress(-1);
        read_cases(test, false);
        out_printf("Read %d cases from %s.test\n", max_case - last_data_case, file_stem);
    } else if (!stem_file_absent()) {
        // Only a .test that does not exist is optional: one that exists but
        // cannot be read (a directory, no permission) is no empty set.
        report_error(MessageCode::cannot_open, "", "");
    }

    if (attribute_list_mode != 0) {
        out_text(attribute_list_mode == -1 ? "\nAttributes not checked:\n" : "\nAttributes checked:\n");
        for (int a = 1; a <= max_att; a++) {
            const bool not_checked = (special_status[a] & SSTAT_NOT_CHECKED) != 0;
            if (not_checked == (attribute_list_mode == -1)) out_printf("    %s\n", att_name[a]);
        }
    }

    PoolStopper pool_stopper;
    check_cases();

    report_anomalies();

    out_printf("\n\nTime: %.1f secs\n", get_time_seconds() - start_time);
}
