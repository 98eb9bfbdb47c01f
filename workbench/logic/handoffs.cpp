// The names the workbench hands to the help viewer and to WordPad.
#include <cstring>

#include "platform/number_format.h"
#include "workbench/logic/workbench_logic.h"

std::string program_directory_of(const char* module_path) {
    const std::size_t n = std::strlen(module_path);
    if (n == 0) return ".";
    std::size_t i = n - 1;
    while (i > 0 && module_path[i] != '/' && module_path[i] != '\\') i--;
    if (i == 0) return ".";
    return std::string(module_path, i);
}

std::string help_file_path(const std::string& directory) {
    return platform::format_text("%s\\QuorvexHelp.chm", directory.c_str());
}

const std::array<const char*, 2> wordpad_paths = {
    "C:\\Program Files\\Accessories\\Wordpad.exe",
    "C:\\Program Files\\Windows NT\\Accessories\\Wordpad.exe",
};

std::string wordpad_argument(const char* file_name) {
    // Windows file names cannot hold '"', so the quotes need no escape.
    return platform::format_text("\"%s\"", file_name);
}
