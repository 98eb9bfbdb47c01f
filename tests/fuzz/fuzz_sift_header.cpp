// Any bytes as <stem>.sift: the header reader builds the tables or ends the
// run with message 30 (or 0), never touching memory outside its tables,
// leaking or hanging. A header it accepts is written out again, which must
// work on whatever tables it built.
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>

#include "fuzz_scratch.h"
#include "run/run.h"

namespace {

std::string stem;
std::FILE* diagnostics = nullptr;

void set_up() {
    const fuzz_scratch::Scratch scratch = fuzz_scratch::make("sift-header");
    stem = scratch.stem;
    diagnostics = scratch.diagnostics;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (set_up(), true);
    (void)ready;
    const std::string path = stem + ".sift";
    std::FILE* input = std::fopen(path.c_str(), "wb");
    if (!input) return 0;
    std::fwrite(data, 1, size, input);
    std::fclose(input);

    file_stem = stem.c_str();
    run_context.output = diagnostics;
    // Every input starts from the state the resets below leave, which is a
    // fresh process's: the header reader also sets an option (minabnorm).
    try {
        read_analysis_header(".sift");
        switch_analysis_file(".sift-again", true);
        close_analysis_file();
    } catch (const RunEnd&) {
    }
    reset_run_state();
    reset_option_settings();
    if (unreleased_run_step()) std::abort();  // a table survived the release
    return 0;
}
