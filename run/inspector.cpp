// The console inspector: options, the saved analysis, the new cases, the
// application of the saved tests, the report, the release of every table.
//
// The floating-point mode stays as the process started: the checker's
// flush-to-zero setting is not the inspector's.
#include "platform/number_parse.h"
#include "run/run.h"

namespace {

constexpr const char* INSPECTOR_USAGE =
    "\t-f <filestem>\tapplication filestem\n"
    "\t-n <cases>\tlimit number of possible anomalies reported\n"
    "\t-r\t\trecord case numbers of possible anomalies\n"
    "\t-h\t\tprint this message\n";

// options := ("-f" stem | "-n" cases | "-r" | "-h")*, each echoed as read,
// so the last of a repeated option wins (-f, -r and -h are
// next_console_option's).
void scan_inspector_options(int argc, char** argv) {
    while (const int option = next_console_option(argc, argv, "f+n+rh", INSPECTOR_USAGE)) {
        switch (option) {
        case 'n': {
            // The whole argument must convert; an empty one converts to 0.
            const char* end = nullptr;
            const std::int32_t value = platform::parse_long32(option_argument, &end);
            if (*end != '\0') refuse_unrecognised_option(INSPECTOR_USAGE);
            max_reported = value;
            echo_option(EchoedOption::max_reported, max_reported);
            check_option_range(static_cast<float>(max_reported), 1, 1000000);
            break;
        }
        case '?':
            out_printf("    **Unrecognised option %s\n", option_word);
            end_run(1);
        default:
            refuse_unrecognised_option(INSPECTOR_USAGE);
        }
    }
}

}  // namespace

int inspector_main(int argc, char** argv) {
    try {
        const double start = get_time_seconds();
        print_banner(" Inspector");
        scan_inspector_options(argc, argv);
        inspect_data_set(start);
        release_run_tables();
        return 0;
    } catch (...) {
        return run_end_status();
    }
}

void inspect_data_set(double start_time) {
    switch_analysis_file(".sift", false);
    out_printf("\nRead saved analysis from %s.sift\n", file_stem);

    set_progress_phase(PHASE_READING_CASES);
    std::FILE* new_cases = open_stem_file(".cases", "r");
    if (!new_cases) report_error(MessageCode::cannot_open, "", "");
    read_cases(new_cases, true);
    out_printf("Read %d cases (%d attributes) from %s.cases\n", max_case + 1, max_att, file_stem);
    last_data_case = max_case;

    keep_case_order();

    set_progress_phase(PHASE_CHECKING);
    apply_saved_analysis();

    restore_case_order();

    report_anomalies();
    out_printf("\n\nTime: %.1f secs\n", get_time_seconds() - start_time);
}
