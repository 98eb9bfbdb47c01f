// Any bytes as a saved analysis and its new cases: the input is the
// <stem>.sift text, optionally followed by "\n%%\n" and the <stem>.cases
// text. The inspection's own road (inspect_data_set: header, cases,
// records, report) runs on it and ends normally or with a diagnostic,
// never touching memory outside the tables, hanging or leaking; the
// end-of-run release then runs from whatever state the run reached, as the
// workbench's clean-up does, and must leave every table empty. Each input
// starts from the code's own resets, as a fresh process would.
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (set_up(), true);
    (void)ready;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find("\n%%\n");
    write_file(stem + ".sift", input.substr(0, split));
    write_file(stem + ".cases", split == std::string_view::npos ? std::string_view() : input.substr(split + 4));

    reset_run_state();
    reset_option_settings();
    file_stem = stem.c_str();
    run_context = RunContext{};
    run_context.output = diagnostics;
    try {
        inspect_data_set(get_time_seconds());
    } catch (const RunEnd&) {
    }
    release_run_tables();
    if (unreleased_run_step()) std::abort();  // a table survived the release
    return 0;
}
