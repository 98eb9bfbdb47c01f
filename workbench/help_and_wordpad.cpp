// Help (the compiled help file beside the program) and the hand-off of a
// file to WordPad.
#include <windows.h>
#include <htmlhelp.h>
#include <process.h>

#include <cstring>

#include "workbench/workbench.h"

std::uint8_t help_opened = 0;
const char* program_directory = nullptr;

void get_program_directory() {
    char path[FULL_NAME_CAPACITY];
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    // A path cut to the buffer is not a path: treat it as unreadable.
    if (n == 0 || n >= sizeof path) path[0] = '\0';
    const std::string directory = program_directory_of(path);
    char* copy = new char[directory.size() + 1];
    std::memcpy(copy, directory.c_str(), directory.size() + 1);
    program_directory = copy;
}

void show_help() {
    if (!program_directory) get_program_directory();
    const std::string path = help_file_path(program_directory);
    HtmlHelpA(main_window, path.c_str(), HH_DISPLAY_TOPIC, 0);
    help_opened = 1;
}

void close_help() {
    if (help_opened) HtmlHelpA(nullptr, nullptr, HH_CLOSE_ALL, 0);
}

int open_in_wordpad(const char* file_name) {
    // The runtime joins the arguments with blanks into one command line, so
    // the name goes quoted: a stem with blanks still names one file.
    const std::string argument = wordpad_argument(file_name);
    for (const char* path : wordpad_paths)
        if (_spawnl(_P_NOWAIT, path, "Wordpad.exe", argument.c_str(), nullptr) != -1) return 1;
    MessageBoxA(main_window, "Cannot find WordPad in Accessories folder", file_name, MB_ICONWARNING | MB_OK);
    return 0;
}
