// Any bytes as <stem>.sift: the header reader builds the tables or ends the
// run with message 30 (or 0), never touching memory outside its tables,
// leaking or hanging. A header it accepts is written out again, which must
// work on whatever tables it built.
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "header_tables.h"
#include "sift/sift.h"

namespace {

namespace fs = std::filesystem;

fs::path folder;
std::string stem;
std::FILE* diagnostics = nullptr;

void remove_folder() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

void set_up() {
    folder = fs::temp_directory_path() / ("quorvex-fuzz-sift-header-" + std::to_string(std::random_device{}()));
    fs::create_directories(folder);
    std::atexit(remove_folder);
    stem = (folder / "set").string();
    diagnostics = std::fopen("/dev/null", "w");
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
    error_count = 0;
    timestamp_base_day = 0;
    try {
        read_analysis_header(".sift");
        switch_analysis_file(".sift-again", true);
        close_analysis_file();
    } catch (const RunEnd&) {
    }
    release_header_tables();
    return 0;
}
