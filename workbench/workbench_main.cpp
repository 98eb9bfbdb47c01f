// The workbench's entry: the two window classes, the main window and the
// message loop of the user-interface thread. The program takes no
// command-line arguments and keeps no settings of its own between starts.
#include <windows.h>
#include <commctrl.h>

#include "workbench/workbench.h"

namespace {

// Registers a class with the program's icon and a menu named like it.
bool register_class(const char* name, WNDPROC procedure) {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = procedure;
    wc.hInstance = program_instance;
    wc.hIcon = LoadIconA(program_instance, MAKEINTRESOURCEA(MAIN_ICON_ID));
    wc.hIconSm = static_cast<HICON>(
        LoadImageA(program_instance, MAKEINTRESOURCEA(MAIN_ICON_ID), IMAGE_ICON, 16, 16, 0));
    wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszMenuName = name;
    wc.lpszClassName = name;
    if (procedure == main_window_proc) main_icon = wc.hIcon;
    return RegisterClassExA(&wc) != 0;
}

int workbench_main(HINSTANCE instance, HINSTANCE, LPSTR, int show_command) {
    program_instance = instance;
    RECT work_area = {0, 0, 800, 600};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work_area, 0);

    if (!register_class(MAIN_CLASS_NAME, main_window_proc) ||
        !register_class(RESULTS_CLASS_NAME, results_window_proc))
        return 1;

    // The window's creation builds the toolbar and the status bar, so the
    // common controls are registered first.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);

    main_window = CreateWindowExA(0, MAIN_CLASS_NAME, MAIN_WINDOW_TITLE, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                  CW_USEDEFAULT, CW_USEDEFAULT, 600, 400, nullptr, nullptr, instance, nullptr);
    if (!main_window) return 1;
    ShowWindow(main_window, show_command);
    UpdateWindow(main_window);

    // The work area's right and bottom edges as they stand, not its size.
    const WindowBox size = results_window_size(work_area.right, work_area.bottom);
    results_width = size.width;
    results_height = size.height;

    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    wait_for_finished_run();
    return static_cast<int>(message.wParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show_command) {
    return workbench_main(instance, previous, command_line, show_command);
}
