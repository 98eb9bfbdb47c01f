// A menu, and under Wine a window's own scroll bars, can be read only
// inside the process that owns them, so the driver loads this library into
// the workbench (CreateRemoteThread running LoadLibraryA). It starts one
// thread with a message-only window of the class "QuorvexMenuProbe" that
// answers:
//   MENU_STATE_QUERY: wParam a command number, the result GetMenuState of
//     that command in the main window's menu (-1 when the item or the
//     window is not found);
//   SCROLL_STATE_QUERY: wParam SB_VERT or SB_HORZ, lParam 0 for the
//     results window's scroll position, 1 for its range's upper end (-1
//     when there is no results window);
//   WHEEL_LINES_SET: wParam the lines a wheel notch moves (WHEEL_PAGESCROLL:
//     a page) for this process only, nothing saved; the result the number
//     before it. A process keeps the system's settings it has read, so
//     only a change made inside it reaches it at once.
#include <windows.h>

namespace {

constexpr UINT MENU_STATE_QUERY = WM_APP + 77;
constexpr UINT SCROLL_STATE_QUERY = WM_APP + 78;
constexpr UINT WHEEL_LINES_SET = WM_APP + 79;

LRESULT CALLBACK probe_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == MENU_STATE_QUERY) {
        HWND main = FindWindowA("Quorvex", " Quorvex");
        HMENU menu = main ? GetMenu(main) : nullptr;
        if (!menu) return -1;
        return static_cast<LRESULT>(static_cast<int>(GetMenuState(menu, static_cast<UINT>(wparam), MF_BYCOMMAND)));
    }
    if (message == SCROLL_STATE_QUERY) {
        HWND results = FindWindowA("ResWindow", nullptr);
        if (!results) return -1;
        const int bar = static_cast<int>(wparam);
        if (lparam == 0) return GetScrollPos(results, bar);
        int low = 0, high = 0;
        GetScrollRange(results, bar, &low, &high);
        return high;
    }
    if (message == WHEEL_LINES_SET) {
        UINT before = 0;
        SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &before, 0);
        SystemParametersInfoA(SPI_SETWHEELSCROLLLINES, static_cast<UINT>(wparam), nullptr, 0);
        return static_cast<LRESULT>(before);
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

DWORD WINAPI probe_thread(LPVOID instance) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = probe_proc;
    wc.hInstance = static_cast<HINSTANCE>(instance);
    wc.lpszClassName = "QuorvexMenuProbe";
    RegisterClassA(&wc);
    CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    return 0;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
        HANDLE thread = CreateThread(nullptr, 0, probe_thread, instance, 0, nullptr);
        if (thread) CloseHandle(thread);
    }
    return TRUE;
}
