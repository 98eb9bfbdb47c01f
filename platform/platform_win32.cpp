// 64-bit Windows implementation of platform.h (Win32 API, C runtime), with
// platform_common.cpp, which holds the wall clock and the floating-point mode.
#include "platform.h"
#include "platform_internal.h"

#include <windows.h>
#include <psapi.h>
#include <process.h>
#include <io.h>
#include <fcntl.h>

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

bool is_device_name(const char* path) { return windows_device_name(path); }

namespace {

// The C runtime's errno for a system error of a file's open, as its own
// fopen gives it.
int errno_of(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return EACCES;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_NOT_ENOUGH_QUOTA:
        return ENOMEM;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    default:
        return EINVAL;
    }
}

// A stream on an open handle, in mode's text or binary mode; null with
// errno set (the handle then closed) when none can be made.
std::FILE* stream_of_handle(HANDLE handle, const char* mode, int access) {
    const int text_mode = std::strchr(mode, 'b') ? _O_BINARY : _O_TEXT;
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), access | text_mode);
    if (descriptor == -1) {
        // The runtime's own errno (EMFILE: its descriptors ran out).
        const int error = errno;
        CloseHandle(handle);
        errno = error;
        return nullptr;
    }
    std::FILE* file = _fdopen(descriptor, mode);
    if (!file) {
        const int error = errno;
        _close(descriptor);
        errno = error;
    }
    return file;
}

}  // namespace

std::FILE* open_file(const char* path, const char* mode) {
    // A device name would open the device (a serial port may never answer).
    if (is_device_name(path)) {
        errno = EACCES;
        return nullptr;
    }
    if (mode[0] != 'r' || std::strchr(mode, '+')) return std::fopen(path, mode);
    // Read with every sharing, deletion among them: a file that replaces
    // this one by a rename is then not kept out.
    HANDLE handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = errno_of(GetLastError());
        return nullptr;
    }
    return stream_of_handle(handle, mode, _O_RDONLY);
}

unsigned long process_id() { return GetCurrentProcessId(); }

namespace {

// The registry of temporary files is changed only under temporary_lock:
// the console's control handler runs on a thread of its own, alongside the
// program.
SRWLOCK temporary_lock = SRWLOCK_INIT;

class TemporaryLock {
public:
    TemporaryLock() { AcquireSRWLockExclusive(&temporary_lock); }
    ~TemporaryLock() { ReleaseSRWLockExclusive(&temporary_lock); }
    TemporaryLock(const TemporaryLock&) = delete;
    TemporaryLock& operator=(const TemporaryLock&) = delete;
};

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

// True when the file of path must be written in place: a directory, a
// device, a read-only file, a link of any kind (a reparse point), or a
// file with more than one name.
bool must_write_in_place(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
    }
    constexpr DWORD in_place = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_READONLY |
                               FILE_ATTRIBUTE_REPARSE_POINT;
    if (attributes & in_place) return true;
    HANDLE handle = CreateFileA(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return true;
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = GetFileInformationByHandle(handle, &information) != 0;
    CloseHandle(handle);
    return !known || information.nNumberOfLinks > 1;
}

// Creates the temporary file of replacement.target exclusively, opened
// with FILE_SHARE_DELETE so that the control handler can delete it while
// the program still writes it (it goes when the process ends). A name that
// exists is passed over for the next; one longer than a folder or a path
// allows is made short.
HANDLE create_temporary(Replacement& replacement) {
    bool short_form = false;
    for (int attempt = 0; attempt < 1000; attempt++) {
        const unsigned n = next_temporary_serial();
        if (!short_form) short_form = temporary_component_too_long(replacement.target, n);
        bool formed = form_temporary_name(replacement.target, n, short_form, replacement.temporary);
        if (formed && !short_form) {
            char full[MAX_PATH];
            const DWORD length = GetFullPathNameA(replacement.temporary, sizeof full, full, nullptr);
            if (length == 0 || length >= sizeof full) {
                short_form = true;
                formed = form_temporary_name(replacement.target, n, true, replacement.temporary);
            }
        }
        if (!formed) {
            replacement.temporary[0] = '\0';
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return INVALID_HANDLE_VALUE;
        }
        TemporaryLock lock;
        HANDLE handle = CreateFileA(replacement.temporary, GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            register_temporary(replacement.temporary);
            return handle;
        }
        const DWORD error = GetLastError();
        replacement.temporary[0] = '\0';
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            SetLastError(error);
            return INVALID_HANDLE_VALUE;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);  // every name was taken
    return INVALID_HANDLE_VALUE;
}

// Whether another program's hold on the target may be what refused it, so
// that trying again later may succeed.
bool refused_by_another_program(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
}

// The rename record of a POSIX-semantics rename (FileRenameInfoEx), laid
// out here since older headers lack its flags.
struct RenameRecord {
    DWORD flags;
    HANDLE root_directory;
    DWORD name_bytes;
    WCHAR name[MAX_PATH];
};
constexpr auto FILE_RENAME_INFO_EX = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
constexpr DWORD RENAME_REPLACE_IF_EXISTS = 0x1, RENAME_POSIX_SEMANTICS = 0x2;

// The rename with POSIX semantics, which replaces a target that others
// hold open as long as they share its deletion (the project's own readers
// do); false where the system has no such rename or refuses it.
bool rename_over_open_target(const Replacement& replacement, DWORD& error) {
    RenameRecord record{};
    record.flags = RENAME_REPLACE_IF_EXISTS | RENAME_POSIX_SEMANTICS;
    // The target's own name, in the temporary file's folder, which is its.
    const char* name = replacement.target;
    for (const char* p = replacement.target; *p; p++)
        if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
    const int characters = MultiByteToWideChar(CP_ACP, 0, name, -1, record.name, MAX_PATH);
    if (characters <= 1) {
        error = ERROR_FILENAME_EXCED_RANGE;
        return false;
    }
    record.name_bytes = static_cast<DWORD>((characters - 1) * sizeof(WCHAR));
    HANDLE handle = CreateFileA(replacement.temporary, DELETE | SYNCHRONIZE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        return false;
    }
    const bool renamed = SetFileInformationByHandle(handle, FILE_RENAME_INFO_EX, &record, sizeof record) != 0;
    error = renamed ? ERROR_SUCCESS : GetLastError();
    CloseHandle(handle);
    return renamed;
}

// The temporary file takes the target's place by one rename, which
// replaces a target that exists: with POSIX semantics where the system has
// them, else as MoveFileEx renames, which no open target lets through.
bool replace_target(const Replacement& replacement, DWORD& error) {
    if (rename_over_open_target(replacement, error)) return true;
    const bool replaced = MoveFileExA(replacement.temporary, replacement.target, MOVEFILE_REPLACE_EXISTING) != 0;
    error = replaced ? ERROR_SUCCESS : GetLastError();
    return replaced;
}

// The whole text of the temporary file written into the target in place,
// as a file written in place is: opened with the sharing of the C
// runtime's fopen, and deleted when the copy fails part-way.
bool copy_into_target(const Replacement& replacement) {
    HANDLE from = CreateFileA(replacement.temporary, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (from == INVALID_HANDLE_VALUE) return false;
    HANDLE to = CreateFileA(replacement.target, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (to == INVALID_HANDLE_VALUE) {
        CloseHandle(from);
        return false;
    }
    bool copied = true;
    char buffer[1 << 16];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(from, buffer, sizeof buffer, &got, nullptr)) {
            copied = false;
            break;
        }
        if (got == 0) break;
        DWORD put = 0;
        if (!WriteFile(to, buffer, got, &put, nullptr) || put != got) {
            copied = false;
            break;
        }
    }
    CloseHandle(from);
    if (!CloseHandle(to)) copied = false;
    if (!copied) DeleteFileA(replacement.target);
    return copied;
}

// How long a target that another program holds is tried again, and how
// often.
constexpr int REPLACE_TRIES = 40;
constexpr DWORD REPLACE_PAUSE_MS = 25;

}  // namespace

ReplacementOpen open_replacement(const char* path, const char* mode, Replacement& replacement, std::FILE** stream) {
    replacement.temporary[0] = '\0';
    if (is_device_name(path) || must_write_in_place(path)) return ReplacementOpen::in_place;
    if (std::strlen(path) >= sizeof replacement.target) return ReplacementOpen::in_place;
    std::strcpy(replacement.target, path);
    HANDLE handle = create_temporary(replacement);
    if (handle == INVALID_HANDLE_VALUE) {
        // Memory, the disk or the handles ran out, or every name was taken:
        // the run cannot go on writing. Any other refusal (a folder this
        // process may not create files in, a name it cannot take) leaves
        // the file to be written in place, where a writable file can still
        // be written and the open of any other reports it.
        const int error = errno_of(GetLastError());
        if (error != ENOMEM && error != ENOSPC && error != EMFILE && error != EEXIST) return ReplacementOpen::in_place;
        errno = error;
        return ReplacementOpen::failed;
    }
    *stream = stream_of_handle(handle, mode, _O_WRONLY);
    if (!*stream) {
        const int error = errno;
        delete_replacement(replacement);
        errno = error;
        return ReplacementOpen::failed;
    }
    return ReplacementOpen::replacing;
}

bool put_replacement_in_place(Replacement& replacement) {
    if (replacement.temporary[0] == '\0') return false;
    DWORD error = ERROR_SUCCESS;
    bool placed = false;
    for (int tries = 0; tries < REPLACE_TRIES; tries++) {
        if (tries > 0) Sleep(REPLACE_PAUSE_MS);
        TemporaryLock lock;
        placed = replace_target(replacement, error);
        if (placed) {
            unregister_temporary(replacement.temporary);
            replacement.temporary[0] = '\0';
            return true;
        }
        if (!refused_by_another_program(error)) break;
    }
    TemporaryLock lock;
    // A program that keeps the target open without sharing its deletion:
    // the text goes in place, as it would have without a temporary file.
    if (refused_by_another_program(error)) placed = copy_into_target(replacement);
    DeleteFileA(replacement.temporary);
    unregister_temporary(replacement.temporary);
    replacement.temporary[0] = '\0';
    return placed;
}

void delete_replacement(Replacement& replacement) {
    if (replacement.temporary[0] == '\0') return;
    TemporaryLock lock;
    DeleteFileA(replacement.temporary);
    unregister_temporary(replacement.temporary);
    replacement.temporary[0] = '\0';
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
