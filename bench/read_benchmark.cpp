// Reading throughput and memory: reads <stem>.names and <stem>.data as the
// checker does and reports MB/s of .data text (1 MB = 10^6 bytes) and the
// growth of the process's peak memory per case, beside the case records'
// own size ((max_att + 4) cells of 4 bytes) and the label bytes per case.
// With --header it reads the header of <stem>.sift as an inspection does
// and reports its time and MB/s of the file. The processor time beside the
// wall-clock time keeps the figure readable on a busy machine; the times
// leave out the program's start (and Wine's).
//
//   bench_read <stem>
//   bench_read --header <stem>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "data/data.h"
#include "platform/platform.h"
#include "sift/sift.h"

namespace {

// The header of <file_stem>.sift into the attribute tables.
int time_header() {
    const auto bytes = static_cast<double>(std::filesystem::file_size(std::string(file_stem) + ".sift"));
    const std::clock_t cpu_start = std::clock();
    const auto start = std::chrono::steady_clock::now();
    read_analysis_header(".sift");
    const auto stop = std::chrono::steady_clock::now();
    const std::clock_t cpu_stop = std::clock();
    const double seconds = std::chrono::duration<double>(stop - start).count();
    const double cpu_seconds = static_cast<double>(cpu_stop - cpu_start) / CLOCKS_PER_SEC;
    out_printf("%s.sift: %.0f bytes, %d attributes\n", file_stem, bytes, max_att);
    out_printf("header: %.3f s, %.1f MB/s (processor time %.3f s, %.1f MB/s)\n", seconds, bytes / seconds / 1e6,
               cpu_seconds, bytes / cpu_seconds / 1e6);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool header = argc == 3 && std::strcmp(argv[1], "--header") == 0;
    if (argc != 2 && !header) {
        out_text("usage: bench_read [--header] <stem>\n");
        return 1;
    }
    file_stem = argv[argc - 1];
    try {
        if (header) return time_header();
        std::FILE* names = open_stem_file(".names", "r");
        if (!names) report_error(MessageCode::cannot_open, "", "");
        read_names(names);
        std::FILE* data = open_stem_file(".data", "r");
        if (!data) report_error(MessageCode::cannot_open, "", "");
        const auto bytes = static_cast<double>(std::filesystem::file_size(file_path));

        const std::uint64_t peak_before = platform::peak_memory_bytes();
        const std::clock_t cpu_start = std::clock();
        const auto start = std::chrono::steady_clock::now();
        read_cases(data, true);
        const auto stop = std::chrono::steady_clock::now();
        const std::clock_t cpu_stop = std::clock();
        const std::uint64_t peak_after = platform::peak_memory_bytes();

        const double seconds = std::chrono::duration<double>(stop - start).count();
        const double cpu_seconds = static_cast<double>(cpu_stop - cpu_start) / CLOCKS_PER_SEC;
        const double n = max_case + 1.0;
        const double record_bytes = (max_att + 4) * 4.0;
        const double label_bytes = label_pool_used / n;
        const double growth = static_cast<double>(peak_after - peak_before) / n;
        out_printf("%s.data: %.0f bytes, %d cases, %d attributes\n", file_stem, bytes, max_case + 1, max_att);
        out_printf("read: %.3f s, %.1f MB/s (processor time %.3f s, %.1f MB/s)\n", seconds, bytes / seconds / 1e6,
                   cpu_seconds, bytes / cpu_seconds / 1e6);
        out_printf("memory per case: peak growth %.1f bytes; records %.0f + labels %.1f bytes; ratio %.2f\n",
                   growth, record_bytes, label_bytes, growth / (record_bytes + label_bytes));
    } catch (const RunEnd& end) {
        return end.status;
    }
    return 0;
}
