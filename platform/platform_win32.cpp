// 64-bit Windows implementation of platform.h (Win32 API, C runtime), with
// platform_common.cpp, which holds the wall clock and the floating-point mode.
#include "platform.h"

#include <windows.h>
#include <psapi.h>
#include <process.h>
#include <io.h>

#include <cerrno>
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

std::FILE* open_file(const char* path, const char* mode) { return std::fopen(path, mode); }

bool open_failed_for_absence(int error_number) { return error_number == ENOENT; }

void ignore_file_size_signal() {}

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
