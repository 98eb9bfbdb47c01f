// The main window: toolbar, status bar, the data-set panel, the enable
// patterns and the dispatch of the main window's commands.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/number_format.h"
#include "platform/release.h"
#include "workbench/workbench.h"

HINSTANCE program_instance = nullptr;
HWND main_window = nullptr;
HMENU main_menu = nullptr;
HWND toolbar = nullptr;
HWND status_bar = nullptr;
int status_bar_height = 0;
HICON main_icon = nullptr;
int results_width = 0;
int results_height = 0;
// Stem of the located data set, empty until one is located; the panel paints nothing and the
// names-file item follows it while it is empty.
char located_stem[STEM_CAPACITY] = "";
// One flag per data-set file, filled by test_data_set_files and read both by the panel's colours
// and by the enable patterns.
std::uint8_t file_present[DATA_SET_FILE_COUNT] = {};

namespace {

// Panel layout, in pixels of the client area.
constexpr int ICON_X = 40, ICON_Y = 75;
constexpr RECT STEM_BOX = {90, 75, 490, 107};
constexpr int LINE_LEFT = 120, LINE_RIGHT = 520, LINE_TOP = 110, LINE_STEP = 24;
constexpr COLORREF STEM_COLOUR = RGB(155, 0, 0);
constexpr COLORREF PRESENT_COLOUR = RGB(0, 0, 127);
constexpr COLORREF ABSENT_COLOUR = RGB(155, 155, 155);

// An enabled push button showing bitmap image `image`; both review commands share image 3.
TBBUTTON button(int image, int command) {
    TBBUTTON b = {};
    b.iBitmap = image;
    b.idCommand = command;
    b.fsState = TBSTATE_ENABLED;
    b.fsStyle = TBSTYLE_BUTTON;
    return b;
}

TBBUTTON separator() {
    TBBUTTON b = {};
    b.fsStyle = TBSTYLE_SEP;
    return b;
}

void create_toolbar(HWND window) {
    TBBUTTON buttons[] = {
        separator(),
        button(0, CMD_LOCATE_DATA),
        separator(),
        button(1, CMD_CHECK_DATA),
        button(3, CMD_REVIEW_OUTPUT),
        separator(),
        button(4, CMD_INSPECT_NEW_DATA),
        button(3, CMD_REVIEW_NEW_OUTPUT),
        separator(),
        button(2, CMD_STOP),
        separator(),
    };
    // The tooltip style makes the toolbar ask for its tip text through WM_NOTIFY, which on_notify
    // answers per command id.
    toolbar = CreateToolbarEx(window, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | TBSTYLE_TOOLTIPS | CCS_TOP,
                              TOOLBAR_CONTROL_ID, TOOLBAR_IMAGE_COUNT, program_instance, TOOLBAR_BITMAP_ID,
                              buttons, static_cast<int>(std::size(buttons)), 0, 0, TOOLBAR_IMAGE_SIZE,
                              TOOLBAR_IMAGE_SIZE, sizeof(TBBUTTON));
    // Fits the toolbar to the parent's width; on_size repeats it at every resize.
    SendMessageA(toolbar, TB_AUTOSIZE, 0, 0);
}

// The part edges are derived from the client width, so this runs at creation and again on every
// WM_SIZE.
void set_status_parts(int width) {
    const std::array<int, 3> edges = status_part_edges(width);
    SendMessageA(status_bar, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
}

void create_status_bar(HWND window) {
    status_bar = CreateStatusWindowA(WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | SBARS_SIZEGRIP | CCS_BOTTOM, "",
                                     window, STATUS_BAR_CONTROL_ID);
    RECT client;
    GetClientRect(window, &client);
    set_status_parts(client.right);
    RECT box;
    GetWindowRect(status_bar, &box);
    // Measured once; on_size places the bar and the progress bar from this height.
    status_bar_height = box.bottom - box.top;
}

void on_create(HWND window) {
    main_window = window;
    main_menu = GetMenu(window);
    // Starts with no stem, so the panel is blank and the no-data pattern applies.
    located_stem[0] = '\0';
    file_stem = located_stem;
    // Both bars must exist before apply_enable_pattern, which sends TB_ENABLEBUTTON to the
    // toolbar.
    create_toolbar(window);
    create_status_bar(window);
    apply_enable_pattern(PATTERN_NO_DATA);
}

void on_size(LPARAM lparam) {
    const int w = LOWORD(lparam);
    const int h = HIWORD(lparam);
    SendMessageA(toolbar, TB_AUTOSIZE, 0, 0);
    // Pinned to the bottom edge at its measured height, full width.
    MoveWindow(status_bar, 0, h - status_bar_height, w, status_bar_height, TRUE);
    set_status_parts(w);
    // The progress bar is moved only while one exists.
    if (progress_control) {
        const WindowBox b = progress_bar_box_sized(w, h, status_bar_height);
        MoveWindow(progress_control, b.x, b.y, b.width, b.height, TRUE);
    }
}

void draw_single_line(HDC dc, const char* text, RECT box) {
    DrawTextA(dc, text, -1, &box, DT_SINGLELINE | DT_VCENTER);
}

// The data-set panel: the icon, the stem and one line per data-set file,
// navy when the file opens now and grey when it does not.
void paint_panel(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (located_stem[0]) {
        DrawIcon(dc, ICON_X, ICON_Y, main_icon);
        SetTextColor(dc, STEM_COLOUR);
        draw_single_line(dc, located_stem, STEM_BOX);
        // Presence is tested again at each paint, so the colours show the files as they are now,
        // not when the data was located.
        test_data_set_files();
        for (int i = 0; i < DATA_SET_FILE_COUNT; i++) {
            SetTextColor(dc, file_present[i] ? PRESENT_COLOUR : ABSENT_COLOUR);
            const RECT line = {LINE_LEFT, LINE_TOP + LINE_STEP * i, LINE_RIGHT, LINE_TOP + LINE_STEP * (i + 1)};
            draw_single_line(dc, panel_line_text(located_stem, i).c_str(), line);
        }
    }
    EndPaint(window, &paint);
}

LRESULT on_notify(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    NMHDR* header = reinterpret_cast<NMHDR*>(lparam);
    if (header->code != TTN_GETDISPINFOA) return DefWindowProcA(window, message, wparam, lparam);
    // The text goes into the notification's own 80-byte buffer, cut to
    // fit, whatever the text pointer held before.
    NMTTDISPINFOA* info = reinterpret_cast<NMTTDISPINFOA*>(lparam);
    const char* text = tooltip_text(static_cast<int>(header->idFrom));
    // Longer text is cut: a 100-character tip copies 79 bytes and the terminator.
    const std::size_t n = std::min(std::strlen(text), sizeof info->szText - 1);
    std::memcpy(info->szText, text, n);
    info->szText[n] = '\0';
    info->lpszText = info->szText;
    return 0;
}

void locate_data_command() {
    // A cancelled or failed locate changes nothing.
    if (!locate_data_file(main_window, located_stem)) return;
    close_results_window();
    // Presence is tested before the pattern is applied, since apply_enable_pattern reads
    // file_present.
    test_data_set_files();
    apply_enable_pattern(PATTERN_IDLE);
    InvalidateRect(main_window, nullptr, TRUE);
}

// The main window was closed during a run: it goes once the run has
// finished, so the process never ends under a run still writing files.
bool close_when_run_finishes = false;

void stop_command() {
    // Greys the controls first, then drops the progress bar, clears status part 2 and raises the
    // stop flag for the run to see.
    apply_enable_pattern(PATTERN_STOPPING);
    destroy_progress_bar();
    SendMessageA(status_bar, SB_SETTEXTA, 2, reinterpret_cast<LPARAM>(""));
    stop_requested.store(true);
    InvalidateRect(main_window, nullptr, TRUE);
}

void review_command_of(const char* suffix) {
    // The progress bar goes before the results window opens on the output file with this suffix.
    destroy_progress_bar();
    open_results_window(suffix);
    InvalidateRect(main_window, nullptr, TRUE);
}

void about_command() {
    const std::string text = platform::format_text("Quorvex %s", platform::RELEASE);
    MessageBoxA(main_window, text.c_str(), "Quorvex", MB_ICONINFORMATION | MB_OK);
}

LRESULT on_command(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Greyed commands are ignored here as well, so an accelerator or queued message cannot run one
    // the menu and toolbar show as unavailable.
    if (command_is_disabled(main_menu, toolbar, LOWORD(wparam))) return 0;
    switch (LOWORD(wparam)) {
    case CMD_LOCATE_DATA: locate_data_command(); break;
    case CMD_CHECK_DATA: check_data_command(); break;
    case CMD_STOP: stop_command(); break;
    case CMD_REVIEW_OUTPUT: review_command_of(data_set_files[FILE_QUOR].suffix); break;
    case CMD_INSPECT_NEW_DATA: inspect_new_data_command(); break;
    case CMD_REVIEW_NEW_OUTPUT: review_command_of(data_set_files[FILE_NEWQUOR].suffix); break;
    // Exit goes through WM_CLOSE, so an exit during a run takes the same deferred close as the
    // close box.
    case CMD_EXIT: SendMessageA(main_window, WM_CLOSE, 0, 0); break;
    case CMD_HELP: show_help(); break;
    case CMD_ABOUT: about_command(); break;
    case CMD_NAMES_FILE: open_in_wordpad(data_set_file_name(located_stem, FILE_NAMES).c_str()); break;
    default: return DefWindowProcA(window, message, wparam, lparam);
    }
    return 0;
}

}  // namespace

LRESULT CALLBACK main_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_CREATE: on_create(window); return 0;
    case WM_SIZE: on_size(lparam); return 0;
    case WM_PAINT: paint_panel(window); return 0;
    case WM_NOTIFY: return on_notify(window, message, wparam, lparam);
    case WM_COMMAND: return on_command(window, message, wparam, lparam);
    // The end of a run only removes its progress bar; the window's fate is decided on
    // RUN_FINISHED_MESSAGE.
    case RUN_ENDED_MESSAGE: destroy_progress_bar(); return 0;
    case RUN_FINISHED_MESSAGE:
        // Destroys the window only when run_finished accepts this finish and a close was asked for
        // during the run.
        if (run_finished(wparam) && close_when_run_finishes) DestroyWindow(window);
        return 0;
    case WM_CLOSE:
        if (run_in_progress) {
            // Stop the run and close when it has cleaned up.
            if (!close_when_run_finishes && !stop_requested.load()) stop_command();
            close_when_run_finishes = true;
            return 0;
        }
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        close_help();
        PostQuitMessage(0);
        return 0;
    default: return DefWindowProcA(window, message, wparam, lparam);
    }
}

// enabled_slots turns the pattern and the file flags into one flag per slot; each slot's command
// is set alike in the menu and on the toolbar.
void apply_enable_pattern(const char* pattern) {
    bool enabled[ENABLE_SLOT_COUNT];
    enabled_slots(pattern, file_present, enabled);
    for (int s = 0; s < ENABLE_SLOT_COUNT; s++) {
        const int command = enable_slot_command[static_cast<std::size_t>(s)];
        EnableMenuItem(main_menu, command, MF_BYCOMMAND | (enabled[s] ? MF_ENABLED : MF_GRAYED));
        SendMessageA(toolbar, TB_ENABLEBUTTON, command, MAKELONG(enabled[s] ? 1 : 0, 0));
    }
    // The names-file item follows the stem alone, whatever the pattern.
    EnableMenuItem(main_menu, CMD_NAMES_FILE,
                   MF_BYCOMMAND | (names_file_enabled(located_stem) ? MF_ENABLED : MF_GRAYED));
}

bool command_is_disabled(HMENU menu, HWND bar, int command) {
    // Both answer -1 for a command they do not hold.
    const UINT item = GetMenuState(menu, static_cast<UINT>(command), MF_BYCOMMAND);
    // Only a command the menu holds can be greyed by it; an unknown id passes on to the toolbar
    // test.
    if (item != static_cast<UINT>(-1) && (item & (MF_GRAYED | MF_DISABLED))) return true;
    // With no toolbar the menu state alone decides.
    if (!bar) return false;
    const LRESULT button = SendMessageA(bar, TB_GETSTATE, static_cast<WPARAM>(command), 0);
    // A command found on neither the menu nor the toolbar counts as enabled, so on_command passes
    // it on.
    return button != -1 && !(button & TBSTATE_ENABLED);
}

// Refreshes file_present for the current stem; an empty stem is passed on as it stands.
void test_data_set_files() { test_files_of_stem(located_stem, file_present); }
