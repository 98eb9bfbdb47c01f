// 64-bit Windows implementation of platform.h (Win32 API, C runtime), with
// platform_common.cpp, which holds the wall clock and the floating-point mode.
#include "platform.h"

#include <windows.h>
#include <psapi.h>
#include <process.h>
#include <io.h>
#include <fcntl.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <new>

namespace platform {

int processor_count() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const int n = static_cast<int>(info.dwNumberOfProcessors);
    return n > 0 ? n : 1;
}

std::tm local_time_now() {
    std::time_t now = std::time(nullptr);
    std::tm out{};
    localtime_s(&out, &now);
    return out;
}

int utc_year_now() {
    std::time_t now = std::time(nullptr);
    std::tm out{};
    gmtime_s(&out, &now);
    return out.tm_year + 1900;
}

struct Thread { HANDLE handle; };
struct Mutex { CRITICAL_SECTION cs; };
struct Semaphore { HANDLE handle; };

namespace {
struct StartRecord { ThreadBody body; void* argument; };
unsigned __stdcall thread_entry(void* p) {
    StartRecord start = *static_cast<StartRecord*>(p);
    delete static_cast<StartRecord*>(p);
    start.body(start.argument);
    return 0;
}
}  // namespace

Thread* start_thread(ThreadBody body, void* argument, std::size_t stack_bytes) {
    auto* start = new (std::nothrow) StartRecord{body, argument};
    auto* t = new (std::nothrow) Thread{};
    if (!start || !t) {
        delete start;
        delete t;
        return nullptr;
    }
    const uintptr_t h = _beginthreadex(nullptr, static_cast<unsigned>(stack_bytes), thread_entry, start,
                                       STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (h == 0) {
        delete start;
        delete t;
        return nullptr;
    }
    t->handle = reinterpret_cast<HANDLE>(h);
    return t;
}

void join_thread(Thread* thread) {
    if (!thread) return;
    WaitForSingleObject(thread->handle, INFINITE);
    CloseHandle(thread->handle);
    delete thread;
}

Mutex* create_mutex() {
    auto* m = new (std::nothrow) Mutex;
    if (m) InitializeCriticalSection(&m->cs);
    return m;
}
void lock_mutex(Mutex* mutex) { EnterCriticalSection(&mutex->cs); }
void unlock_mutex(Mutex* mutex) { LeaveCriticalSection(&mutex->cs); }
void destroy_mutex(Mutex* mutex) {
    if (!mutex) return;
    DeleteCriticalSection(&mutex->cs);
    delete mutex;
}

Semaphore* create_semaphore(int initial, int maximum) {
    HANDLE h = CreateSemaphoreA(nullptr, initial, maximum, nullptr);
    if (!h) return nullptr;
    auto* s = new (std::nothrow) Semaphore{h};
    if (!s) CloseHandle(h);
    return s;
}
void wait_semaphore(Semaphore* s) { WaitForSingleObject(s->handle, INFINITE); }
bool release_semaphore(Semaphore* s) { return ReleaseSemaphore(s->handle, 1, nullptr) != 0; }
void destroy_semaphore(Semaphore* s) {
    if (!s) return;
    CloseHandle(s->handle);
    delete s;
}

bool is_device_name(const char* path) {
    // The last component, after a drive letter and the last separator.
    const char* name = path;
    if (std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') name += 2;
    for (const char* p = name; *p; p++)
        if (*p == '/' || *p == '\\') name = p + 1;
    // Its base: up to the first dot (or a stream's colon), blanks dropped
    // from its end.
    std::size_t length = std::strcspn(name, ".:");
    while (length > 0 && name[length - 1] == ' ') length--;
    char base[8];
    if (length < 3 || length >= sizeof base) return false;
    for (std::size_t i = 0; i < length; i++) base[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
    base[length] = '\0';
    static const char* const devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* device : devices)
        if (std::strcmp(base, device) == 0) return true;
    return length == 4 && (std::strncmp(base, "COM", 3) == 0 || std::strncmp(base, "LPT", 3) == 0) &&
           base[3] >= '1' && base[3] <= '9';
}

std::FILE* open_file(const char* path, const char* mode) {
    // A device name would open the device (a serial port may never answer).
    if (is_device_name(path)) {
        errno = EACCES;
        return nullptr;
    }
    return std::fopen(path, mode);
}

bool must_write_in_place(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_READONLY)) != 0;
}

unsigned long process_id() { return GetCurrentProcessId(); }

namespace {

// The registry of temporary files is changed only under temporary_lock:
// the console's control handler runs on a thread of its own, alongside the
// program.
SRWLOCK temporary_lock = SRWLOCK_INIT;

// Opened with FILE_SHARE_DELETE, so that the control handler can delete it
// while the program still writes it; it goes when the process ends.
std::FILE* open_deletable_file(const char* path, const char* mode) {
    if (is_device_name(path)) {
        errno = EACCES;
        return nullptr;
    }
    HANDLE handle = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = EACCES;
        return nullptr;
    }
    const int text_mode = std::strchr(mode, 'b') ? _O_BINARY : _O_TEXT;
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | text_mode);
    if (descriptor == -1) {
        CloseHandle(handle);
        DeleteFileA(path);
        return nullptr;
    }
    std::FILE* file = _fdopen(descriptor, mode);
    if (!file) {
        const int error = errno;
        _close(descriptor);
        DeleteFileA(path);
        errno = error;
    }
    return file;
}

// The end of the process by Ctrl+C, Ctrl+Break, the closing of its console,
// a log-off or a shut-down: the lock is taken and never given back, so no
// temporary file is created or put in place from here on, and those that
// exist are deleted. FALSE hands the event on to the default handler,
// which ends the process.
BOOL WINAPI delete_temporaries_and_end(DWORD) {
    AcquireSRWLockExclusive(&temporary_lock);
    delete_registered_temporaries([](const char* path) { DeleteFileA(path); });
    return FALSE;
}

}  // namespace

std::FILE* create_temporary_file(const char* path, const char* mode) {
    AcquireSRWLockExclusive(&temporary_lock);
    register_temporary(path);
    std::FILE* file = open_deletable_file(path, mode);
    if (!file) unregister_temporary(path);
    ReleaseSRWLockExclusive(&temporary_lock);
    return file;
}

bool put_temporary_in_place(const char* path, const char* final_path) {
    AcquireSRWLockExclusive(&temporary_lock);
    const bool renamed = MoveFileExA(path, final_path, MOVEFILE_REPLACE_EXISTING) != 0;
    if (!renamed) DeleteFileA(path);
    unregister_temporary(path);
    ReleaseSRWLockExclusive(&temporary_lock);
    return renamed;
}

void delete_temporary_file(const char* path) {
    AcquireSRWLockExclusive(&temporary_lock);
    DeleteFileA(path);
    unregister_temporary(path);
    ReleaseSRWLockExclusive(&temporary_lock);
}

void delete_temporaries_when_ended() { SetConsoleCtrlHandler(delete_temporaries_and_end, TRUE); }

bool open_failed_for_absence(int error_number) { return error_number == ENOENT; }

void ignore_file_size_signal() {}

void ignore_broken_pipe_signal() {}

void share_heap_among_threads() {}

bool delete_file(const char* path) {
    return DeleteFileA(path) != 0 || GetLastError() == ERROR_FILE_NOT_FOUND;
}

int read_byte(std::FILE* stream) { return _getc_nolock(stream); }

std::uint64_t peak_memory_bytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return counters.PeakWorkingSetSize;
}

}  // namespace platform
