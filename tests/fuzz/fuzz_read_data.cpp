// Any bytes as a data set: the part before the first marker byte is the
// `.names` file, the rest the case file - a `.data` file after 0x1E, a
// `.cases` file (no collected values) after 0x1F. The readers fill the
// tables or report numbered diagnostics and end the run; they never touch
// memory outside their tables, leak or hang. The tables are released after
// every input, as a workbench run releases them.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "data/data.h"

namespace {

constexpr std::uint8_t DATA_MARKER = 0x1E;
constexpr std::uint8_t CASES_MARKER = 0x1F;

std::FILE* diagnostics = nullptr;

// A read-only stream over bytes (an empty one reads as an empty file).
std::FILE* open_bytes(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return std::fopen("/dev/null", "rb");
    return fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!diagnostics) diagnostics = std::fopen("/dev/null", "w");
    run_context.output = diagnostics;

    std::size_t names_size = 0;
    while (names_size < size && data[names_size] != DATA_MARKER && data[names_size] != CASES_MARKER) names_size++;
    const bool has_cases = names_size < size;
    const bool new_cases = has_cases && data[names_size] == CASES_MARKER;

    reset_data_tables();
    try {
        std::strcpy(file_path, "fuzz.names");
        if (std::FILE* names = open_bytes(data, names_size)) read_names(names);
        if (has_cases) {
            std::strcpy(file_path, new_cases ? "fuzz.cases" : "fuzz.data");
            if (std::FILE* cases_file = open_bytes(data + names_size + 1, size - names_size - 1))
                read_cases(cases_file, true);
        }
    } catch (const RunEnd&) {
    }
    reset_data_tables();
    return 0;
}
