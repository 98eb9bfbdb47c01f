// Any bytes as a saved analysis and its new cases: the input is the
// <stem>.sift text, optionally followed by "\n%%\n" and the <stem>.cases
// text. The inspector's steps run on it (header, cases, records, report)
// and end normally or with a diagnostic, never touching memory outside the
// tables, hanging or leaking; the end-of-run release then runs from
// whatever state the run reached, as the workbench's clean-up does, and
// must leave every table empty.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_scratch.h"
#include "run/run.h"

namespace {

std::string stem;
std::FILE* diagnostics = nullptr;

void set_up() {
    const fuzz_scratch::Scratch scratch = fuzz_scratch::make("sift-records");
    stem = scratch.stem;
    diagnostics = scratch.diagnostics;
}

void write_file(const std::string& path, std::string_view bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

void run_inspection() {
    switch_analysis_file(".sift", false);
    std::FILE* new_cases = open_stem_file(".cases", "r");
    if (!new_cases) report_error(MessageCode::cannot_open, "", "");
    read_cases(new_cases, true);
    last_data_case = max_case;
    keep_case_order();
    apply_saved_analysis();
    restore_case_order();
    report_anomalies();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (set_up(), true);
    (void)ready;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find("\n%%\n");
    write_file(stem + ".sift", input.substr(0, split));
    write_file(stem + ".cases", split == std::string_view::npos ? std::string_view() : input.substr(split + 4));

    file_stem = stem.c_str();
    run_context = RunContext{};
    run_context.output = diagnostics;
    error_count = 0;
    timestamp_base_day = 0;
    max_discr_val = 3;
    target_att = 0;
    save_case_numbers = 0;
    max_reported = 0;
    try {
        run_inspection();
    } catch (const RunEnd&) {
    }
    release_run_tables();
    if (unreleased_run_step()) std::abort();  // a table survived the release
    return 0;
}
