// The workbench driver's tools (see driver_support.h).
#include "driver_support.h"

#include <tlhelp32.h>

#include <cstdio>
#include <cstring>

namespace driver {

namespace {
// Tallies behind check() that passed_count() and failed_count() report; nothing resets them, so
// they count every check since the driver started.
int passed = 0;
int failed = 0;
}  // namespace

// Only a leading slash gets the Z: prefix, and it is added before the slashes turn, so "/tmp/a"
// becomes "Z:\tmp\a" while "tmp/a" becomes "tmp\a".
std::string windows_path(std::string path) {
    if (!path.empty() && path[0] == '/') path = "Z:" + path;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

void write_file(const std::string& name, const std::string& bytes) {
    // Binary mode writes the bytes exactly as given; when the file cannot be opened nothing is
    // written and nothing is reported.
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (f) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

std::string read_file(const std::string& name) {
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) return "<none>";
    std::string s;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) s.append(buffer, n);
    std::fclose(f);
    return s;
}

// Each line is flushed at once so that a reader sees every result in order even if the driver
// stops later; the detail is added after ": " only when it is not empty, as in "not ok - x: y".
void check(bool ok, const std::string& what, const std::string& detail) {
    if (ok) {
        passed++;
        std::printf("ok - %s\n", what.c_str());
    } else {
        failed++;
        std::printf("not ok - %s%s%s\n", what.c_str(), detail.empty() ? "" : ": ", detail.c_str());
    }
    std::fflush(stdout);
}

int passed_count() { return passed; }
int failed_count() { return failed; }

// test runs before the time is checked, so it runs at least once even with ms 0; the unsigned
// subtraction stays right when GetTickCount wraps, and a wait can overrun ms by one 20 ms sleep
// plus one test.
bool wait_until(const std::function<bool()>& test, DWORD ms) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (test()) return true;
        if (GetTickCount() - start > ms) return false;
        Sleep(20);
    }
}

std::vector<std::string> matching_names(const std::string& folder, const char* pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    // A missing folder or no match makes FindFirstFileA fail and gives an empty list; the do-while
    // keeps the first match before asking for the next.
    HANDLE search = FindFirstFileA((folder + "\\" + pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do names.push_back(found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

// Depth first: each subfolder is emptied by the recursive call before RemoveDirectoryA, which
// removes only empty folders; "." and ".." are skipped so the walk never climbs back or loops, and
// failures on single entries are not reported.
void remove_folder(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            const std::string path = folder + "\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) remove_folder(path);
            else DeleteFileA(path.c_str());
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
}

int suspend_threads(DWORD pid, bool suspend) {
    // The snapshot holds every thread in the system, so it is filtered by owner; a thread that
    // cannot be opened, or whose call returns -1, is not counted. Suspends stack, so each suspend
    // needs its own resume.
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    int n = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != pid) continue;
        HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID);
        if (!thread) continue;
        if ((suspend ? SuspendThread(thread) : ResumeThread(thread)) != static_cast<DWORD>(-1)) n++;
        CloseHandle(thread);
    }
    CloseHandle(snapshot);
    return n;
}

std::string class_of(HWND window) {
    char name[256] = "";
    // A name longer than the buffer is cut short, and on failure the buffer stays empty, giving
    // "".
    GetClassNameA(window, name, sizeof name);
    return name;
}

std::string text_of(HWND window) {
    char text[4096] = "";
    DWORD_PTR result = 0;
    // WM_GETTEXT is marshalled between processes; a time-out keeps a hung
    // window from hanging the driver.
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000,
                        &result);
    return text;
}

namespace {
// A top-level window's caption as the window system keeps it, read without
// a message, so that a window whose thread is busy still answers.
std::string caption_of(HWND window) {
    char text[1024] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// The match_window state passed through EnumWindows' LPARAM; found stays null unless a window
// matches.
struct Search {
    DWORD pid;
    const char* class_name;
    const char* title;
    HWND found;
};

// Returning FALSE stops EnumWindows at the first match, so among several matching windows the
// first one in enumeration order wins; the class must match exactly, and an empty title accepts
// any caption.
BOOL CALLBACK match_window(HWND window, LPARAM data) {
    Search* s = reinterpret_cast<Search*>(data);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != s->pid || !IsWindowVisible(window)) return TRUE;
    if (class_of(window) != s->class_name) return TRUE;
    if (s->title[0] && caption_of(window) != s->title) return TRUE;
    s->found = window;
    return FALSE;
}

struct OtherSearch {
    DWORD pid;
    HWND except;
    HWND found;
};

// Like match_window but with no class test: any visible window of the process other than except
// ends the search.
BOOL CALLBACK match_other(HWND window, LPARAM data) {
    OtherSearch* s = reinterpret_cast<OtherSearch*>(data);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != s->pid || window == s->except || !IsWindowVisible(window)) return TRUE;
    s->found = window;
    return FALSE;
}

struct TitleSearch {
    const char* part;
    HWND found;
};

// Unlike the other searches, this reads titles with text_of, a message across processes, so a hung
// window can cost its time-out; windows of every process are candidates.
BOOL CALLBACK match_title(HWND window, LPARAM data) {
    TitleSearch* s = reinterpret_cast<TitleSearch*>(data);
    if (!IsWindowVisible(window)) return TRUE;
    if (text_of(window).find(s->part) == std::string::npos) return TRUE;
    s->found = window;
    return FALSE;
}

// Always returns TRUE so every child is visited, including nested ones; empty texts are skipped so
// the result never holds "||".
BOOL CALLBACK collect_static(HWND window, LPARAM data) {
    std::string* out = reinterpret_cast<std::string*>(data);
    if (class_of(window) == "Static") {
        const std::string t = caption_of(window);
        if (!t.empty()) {
            if (!out->empty()) *out += "|";
            *out += t;
        }
    }
    return TRUE;
}
}  // namespace

HWND find_top_window(DWORD pid, const char* class_name, const char* title) {
    Search s = {pid, class_name, title, nullptr};
    EnumWindows(match_window, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

HWND wait_top_window(DWORD pid, const char* class_name, const char* title, DWORD ms) {
    HWND found = nullptr;
    // found keeps the last lookup's result, so a time-out returns null.
    wait_until([&] { return (found = find_top_window(pid, class_name, title)) != nullptr; }, ms);
    return found;
}

bool wait_gone(HWND window, DWORD ms) {
    // A destroyed window and a hidden one both count as gone.
    return wait_until([&] { return !IsWindow(window) || !IsWindowVisible(window); }, ms);
}

HWND find_window_titled(const char* part) {
    TitleSearch s = {part, nullptr};
    EnumWindows(match_title, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

HWND other_top_window(DWORD pid, HWND except) {
    OtherSearch s = {pid, except, nullptr};
    EnumWindows(match_other, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

// Steps: wait up to 5 s for an earlier box to close, send the command synchronously with a 5 s
// limit, then look for a new window. A message box "X" with text "t" gives *opened "opened #32770
// \"X\": t", is cancelled, and the result is false.
bool command_does_nothing(DWORD pid, HWND main, int command, std::string* opened) {
    wait_until([&] { return other_top_window(pid, main) == nullptr; }, 5000);
    DWORD_PTR r = 0;
    const bool at_once = SendMessageTimeoutA(main, WM_COMMAND, command, 0, SMTO_NORMAL, 5000, &r) != 0;
    HWND window = other_top_window(pid, main);
    *opened = at_once ? "" : "the call did not return";
    if (window) {
        *opened = "opened " + class_of(window) + " \"" + caption_of(window) + "\": " + static_texts(window);
        PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
        wait_gone(window);
    }
    return at_once && !window;
}

std::string static_texts(HWND window) {
    std::string out;
    EnumChildWindows(window, collect_static, reinterpret_cast<LPARAM>(&out));
    return out;
}

// VirtualAllocEx gives null on failure; write and read then fail, and the destructor frees
// nothing. Copies are deleted so the remote memory is released once.
RemoteBuffer::RemoteBuffer(HANDLE process, std::size_t size)
    : process_(process), address_(VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE)) {}

RemoteBuffer::~RemoteBuffer() {
    if (address_) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
}

// True only when every requested byte was transferred.
bool RemoteBuffer::write(const void* data, std::size_t size) const {
    SIZE_T done = 0;
    return address_ && WriteProcessMemory(process_, address_, data, size, &done) && done == size;
}

bool RemoteBuffer::read(void* data, std::size_t size) const {
    SIZE_T done = 0;
    return address_ && ReadProcessMemory(process_, address_, data, size, &done) && done == size;
}

// The command line is the quoted path alone, so a path with spaces stays one argument; it is
// passed as a mutable buffer because CreateProcessA may write into it. The handles in *process are
// the caller's to close.
HWND start_workbench(const std::string& exe, const std::string& folder, PROCESS_INFORMATION* process) {
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    std::string line = "\"" + exe + "\"";
    check(CreateProcessA(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si,
                         process) != 0,
          "the workbench starts");
    HWND main = wait_top_window(process->dwProcessId, "Quorvex", " Quorvex", 60000);
    check(main != nullptr, "main window of class Quorvex, caption \" Quorvex\"");
    return main;
}

HWND file_name_field(HWND open_dialog) {
    HWND name = GetDlgItem(open_dialog, 0x47c);  // cmb13, the explorer dialog's file-name box
    return name ? name : GetDlgItem(open_dialog, 0x480);  // edt1
}

// The path is copied into the target because LoadLibraryA runs there and reads its argument in
// that process; kernel32's address is taken from this process, relying on it being mapped at the
// same place in the target. The probe is then found as a message-only window.
HWND load_menu_probe(HANDLE process, const std::string& library) {
    RemoteBuffer path(process, library.size() + 1);
    if (!path.write(library.c_str(), library.size() + 1)) return nullptr;
    auto load = reinterpret_cast<LPTHREAD_START_ROUTINE>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "LoadLibraryA")));
    HANDLE thread = CreateRemoteThread(process, nullptr, 0, load, path.address(), 0, nullptr);
    if (!thread) return nullptr;
    WaitForSingleObject(thread, DEFAULT_WAIT_MS);
    CloseHandle(thread);
    HWND probe = nullptr;
    wait_until([&] { return (probe = FindWindowExA(HWND_MESSAGE, nullptr, "QuorvexMenuProbe", nullptr)) != nullptr; });
    return probe;
}

int menu_state(HWND probe, int command) {
    // result starts at -1; a failed or timed-out send also returns -1.
    DWORD_PTR result = static_cast<DWORD_PTR>(-1);
    if (!SendMessageTimeoutA(probe, WM_APP + 77, command, 0, SMTO_ABORTIFHUNG, 5000, &result)) return -1;
    return static_cast<int>(result);
}

int results_scroll(HWND probe, int bar, bool maximum) {
    DWORD_PTR result = static_cast<DWORD_PTR>(-1);
    if (!SendMessageTimeoutA(probe, WM_APP + 78, bar, maximum ? 1 : 0, SMTO_ABORTIFHUNG, 5000, &result)) return -1;
    return static_cast<int>(result);
}

unsigned set_wheel_lines(HWND probe, unsigned lines) {
    // If the send fails, result stays 0.
    DWORD_PTR result = 0;
    SendMessageTimeoutA(probe, WM_APP + 79, lines, 0, SMTO_ABORTIFHUNG, 5000, &result);
    return static_cast<unsigned>(result);
}

// SB_GETTEXTA writes through a pointer that must lie in the status bar's process, hence the remote
// buffer; it is zeroed first so an unanswered call reads back empty, and the last byte is forced
// to NUL before the conversion.
std::string status_text(HANDLE process, HWND status_bar, int part) {
    char text[1024] = "";
    RemoteBuffer remote(process, sizeof text);
    remote.write(text, sizeof text);
    SendMessageA(status_bar, 0x0402 /* SB_GETTEXTA */, part, reinterpret_cast<LPARAM>(remote.address()));
    remote.read(text, sizeof text);
    text[sizeof text - 1] = '\0';
    return text;
}

std::vector<int> status_parts(HANDLE process, HWND status_bar) {
    int edges[16] = {};
    RemoteBuffer remote(process, sizeof edges);
    // n is the part count SB_GETPARTS returns; a count outside 1..16 gives an empty vector of
    // right edges.
    const int n = static_cast<int>(
        SendMessageA(status_bar, 0x0406 /* SB_GETPARTS */, 16, reinterpret_cast<LPARAM>(remote.address())));
    remote.read(edges, sizeof edges);
    return std::vector<int>(edges, edges + (n > 0 && n <= 16 ? n : 0));
}

bool type_into(HWND edit, const std::string& text) {
    // Selecting 0..-1 covers all the text, so the first character replaces it and a lone backspace
    // deletes it; posted characters arrive later, so the wait confirms them, and the unsigned char
    // cast keeps bytes above 127 from becoming negative parameters.
    SendMessageA(edit, EM_SETSEL, 0, -1);
    if (text.empty()) PostMessageA(edit, WM_CHAR, VK_BACK, 1);
    for (char c : text) PostMessageA(edit, WM_CHAR, static_cast<unsigned char>(c), 1);
    return wait_until([&] { return text_of(edit) == text; }, 5000);
}

void click(HWND dialog, int control) {
    // lParam carries the control's handle, as a real click sends it.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(control, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, control)));
}

namespace {
// The screen's pixels of a screen rectangle, bottom-up 24-bit rows.
bool grab(RECT r, std::vector<unsigned char>& pixels, int& width, int& height) {
    // Positive biHeight makes the rows bottom-up. Rows are padded to 4 bytes: width 5 gives 15
    // bytes, rounded up to 16. GdiFlush makes the blit finish before the bits are copied.
    width = r.right - r.left;
    height = r.bottom - r.top;
    if (width <= 0 || height <= 0) return false;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    const int row = ((width * 3 + 3) / 4) * 4;
    pixels.assign(static_cast<unsigned char*>(bits), static_cast<unsigned char*>(bits) + row * height);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return true;
}

RECT client_on_screen(HWND window, RECT area) {
    POINT a = {area.left, area.top}, b = {area.right, area.bottom};
    ClientToScreen(window, &a);
    ClientToScreen(window, &b);
    return {a.x, a.y, b.x, b.y};
}
}  // namespace

// grab's rows already have BMP layout, so the file is two headers plus those bytes: bfOffBits is
// 14 + 40 = 54, and 0x4D42 is the BMP signature. Whatever covers the window on screen is captured
// too.
bool save_screenshot(HWND window, const std::string& path) {
    RECT r;
    if (!GetWindowRect(window, &r)) return false;
    std::vector<unsigned char> pixels;
    int w = 0, h = 0;
    if (!grab(r, pixels, w, h)) return false;
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof info;
    info.biWidth = w;
    info.biHeight = h;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biSizeImage = static_cast<DWORD>(pixels.size());
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + info.biSizeImage;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fwrite(&file, sizeof file, 1, f);
    std::fwrite(&info, sizeof info, 1, f);
    std::fwrite(pixels.data(), 1, pixels.size(), f);
    return std::fclose(f) == 0;
}

void shot(HWND window, const std::string& folder, const std::string& name) {
    // Let the window finish painting what it has been sent.
    DWORD_PTR r;
    // The WM_NULL round trip returns only after the window's thread has handled the messages
    // queued before it; the repaint and the short sleep let the screen catch up.
    SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &r);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Sleep(150);
    check(save_screenshot(window, folder + "\\" + name + ".bmp"), "screenshot " + name);
}

std::string answer_box(DWORD pid, const char* caption, const std::string& shot_folder, const std::string& shot_name) {
    // "#32770" is the class of dialog windows, message boxes among them; the texts are read before
    // the screenshot and before OK closes the box.
    HWND box = wait_top_window(pid, "#32770", caption);
    if (!box) return "<no box>";
    const std::string text = static_texts(box);
    if (!shot_name.empty()) shot(box, shot_folder, shot_name);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    wait_gone(box);
    return text;
}

COLORREF client_pixel(HWND window, int x, int y) {
    HDC screen = GetDC(nullptr);
    POINT p = {x, y};
    ClientToScreen(window, &p);
    // Read from the screen, so a window on top of this point changes the result.
    const COLORREF c = GetPixel(screen, p.x, p.y);
    ReleaseDC(nullptr, screen);
    return c;
}

bool client_area_has_colour(HWND window, RECT area, COLORREF colour) {
    std::vector<unsigned char> pixels;
    int w = 0, h = 0;
    if (!grab(client_on_screen(window, area), pixels, w, h)) return false;
    // Same padded stride as grab; pixels are stored blue, green, red, hence RGB(p[2], p[1], p[0]).
    // The scan stops at the first exact match.
    const int row = ((w * 3 + 3) / 4) * 4;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const unsigned char* p = &pixels[static_cast<std::size_t>(y * row + x * 3)];
            if (RGB(p[2], p[1], p[0]) == colour) return true;
        }
    return false;
}

}  // namespace driver
