// The scratch files of a fuzz target: a folder of its own under the
// temporary folder, removed when the target exits, the stem of the data set
// its inputs are written to, and a sink for the diagnostics of its runs.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace fuzz_scratch {

inline std::filesystem::path folder;

inline void remove_folder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

struct Scratch {
    std::string stem;
    std::FILE* diagnostics;
};

// Made once per target; name keeps the folders of targets apart.
inline Scratch make(const char* name) {
    folder = std::filesystem::temp_directory_path() /
             (std::string("quorvex-fuzz-") + name + "-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder);
    std::atexit(remove_folder);
    return {(folder / "set").string(), std::fopen("/dev/null", "w")};
}

}  // namespace fuzz_scratch
