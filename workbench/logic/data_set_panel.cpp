// The data-set files, the panel's texts and the rule for a located stem.
#include <cstdio>
#include <cstring>

#include "platform/number_format.h"
#include "platform/platform.h"
#include "workbench/logic/workbench_logic.h"

const std::array<DataSetFile, DATA_SET_FILE_COUNT> data_set_files = {{
    {"names", "attribute definitions"},
    {"data", "data file"},
    {"test", "test file"},
    {"cases", "new cases"},
    {"quor", "analysis results"},
    {"sift", "saved analysis"},
    {"newquor", "results on new cases"},
}};

std::string data_set_file_name(const char* stem, int file) {
    return platform::format_text("%s.%s", stem, data_set_files[static_cast<std::size_t>(file)].suffix);
}

std::string panel_line_text(const char* stem, int file) {
    const DataSetFile& f = data_set_files[static_cast<std::size_t>(file)];
    return platform::format_text("%s  (%s.%s)", f.description, stem, f.suffix);
}

void test_files_of_stem(const char* stem, std::uint8_t present[DATA_SET_FILE_COUNT]) {
    // The platform's open: on Windows it refuses a name that opens a device
    // (a located stem COM1 would open the serial port on the user-interface
    // thread), so such a file counts as absent.
    for (int i = 0; i < DATA_SET_FILE_COUNT; i++) {
        std::FILE* f = platform::open_file(data_set_file_name(stem, i).c_str(), "r");
        present[i] = f ? 1 : 0;
        if (f) std::fclose(f);
    }
}

std::string stem_of_title(const char* title) {
    const std::size_t n = std::strlen(title);
    if (n >= 5 && std::strcmp(title + n - 5, ".data") == 0) return std::string(title, n - 5);
    return title;
}

bool stem_is_usable(const char* full_name, const char* title) {
    const std::size_t full = std::strlen(full_name);
    const std::size_t own = std::strlen(title);
    const std::size_t stem = stem_of_title(title).size();
    const std::size_t tail = std::strlen(LONGEST_SUFFIX);
    if (stem == 0 || own > full) return false;
    const std::size_t folder = full - own;
    return folder + stem + tail < static_cast<std::size_t>(FULL_NAME_CAPACITY) &&
           stem + tail < static_cast<std::size_t>(FILE_PATH_CAPACITY) &&
           stem < static_cast<std::size_t>(STEM_CAPACITY);
}
