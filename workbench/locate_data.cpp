// Locate Data: the open-file dialog that chooses a data set's .data file.
//
// The dialog's settings are kept from one use to the next: its file-name
// buffer still holds the full name chosen before, so a later use opens in
// that file's folder with the file preselected. Choosing a file makes its
// folder the current directory (OFN_NOCHANGEDIR is not set, and the folder
// is made current again after the dialog); every data-set file is then
// opened by its relative name "<stem>.<suffix>".
//
// A stem is accepted only when every file of its data set can be named:
// the longest, "<folder>\<stem>.newquor", must fit a full file name. A
// longer choice is refused with a box and changes nothing.
#include <windows.h>
#include <commdlg.h>
#include <direct.h>

#include <cstring>

#include "workbench/workbench.h"

namespace {

OPENFILENAMEA dialog_settings;
bool dialog_used = false;
char chosen_name[FULL_NAME_CAPACITY] = "";
char initial_directory[FULL_NAME_CAPACITY] = "";
// The dialog writes the chosen file's title here; it becomes the stem only
// when its data set's files can all be named.
char chosen_title[STEM_CAPACITY] = "";

// Filter text: pairs of description and pattern, ended by an empty text.
constexpr char DATA_FILTER[] = "Data Files (*.data)\0*.data\0";

void refuse(const char* name) {
    const std::string text = error_box_text(ERROR_BOX_NAME_TOO_LONG, name);
    MessageBoxA(main_window, text.c_str(), "Error", MB_ICONHAND | MB_OK);
}

}  // namespace

int locate_data_file(HWND owner, char* stem) {
    if (!dialog_used) {
        dialog_used = true;
        if (!_getcwd(initial_directory, sizeof initial_directory)) initial_directory[0] = '\0';
        dialog_settings = {};
        dialog_settings.lStructSize = sizeof dialog_settings;
        dialog_settings.hwndOwner = owner;
        dialog_settings.nFilterIndex = 0;
        dialog_settings.lpstrFile = chosen_name;
        dialog_settings.nMaxFile = sizeof chosen_name;
        dialog_settings.lpstrFileTitle = chosen_title;
        dialog_settings.nMaxFileTitle = sizeof chosen_title;
        dialog_settings.lpstrInitialDir = initial_directory[0] ? initial_directory : nullptr;
    } else {
        dialog_settings.lpstrInitialDir = nullptr;
    }
    dialog_settings.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    dialog_settings.lpstrFilter = DATA_FILTER;
    dialog_settings.lpstrDefExt = "data";

    // The folder left current if the choice is refused.
    char previous_directory[FULL_NAME_CAPACITY];
    const DWORD kept = GetCurrentDirectoryA(sizeof previous_directory, previous_directory);
    const bool can_restore = kept > 0 && kept < sizeof previous_directory;

    if (!GetOpenFileNameA(&dialog_settings)) {
        // A full name longer than the dialog's buffer fails the dialog; say
        // so rather than seem to ignore the choice.
        if (CommDlgExtendedError() == FNERR_BUFFERTOOSMALL) {
            // The dialog has left the size it needed in the buffer's first
            // bytes: the buffer no longer holds a name to preselect.
            chosen_name[0] = '\0';
            refuse("the chosen file");
        }
        return 0;
    }
    if (!stem_is_usable(chosen_name, chosen_title)) {
        // The dialog has already made the file's folder current: go back, so
        // the stem in use still names its own files.
        if (can_restore) SetCurrentDirectoryA(previous_directory);
        refuse(chosen_title);
        return 0;
    }
    // The chosen file's folder becomes current here, whether or not the
    // dialog has made it so already (not every dialog does for a name
    // typed with its folder).
    const std::string folder(chosen_name, std::strlen(chosen_name) - std::strlen(chosen_title));
    if (!folder.empty()) SetCurrentDirectoryA(folder.c_str());
    const std::string located = stem_of_title(chosen_title);
    std::memcpy(stem, located.c_str(), located.size() + 1);  // stem_is_usable: it fits STEM_CAPACITY
    return 1;
}
