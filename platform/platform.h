// platform/: the one place that knows which operating system runs the code.
//
// Layering rule: everything above this folder (data/, sift/, engine/,
// inspect/, report/, run/, apps/) includes only this header, the two number
// headers beside it and release.h (which the build writes); none of them
// names an operating system or includes a system header of its own for
// threads, clocks or files. workbench/ may include <windows.h>.
//
// Implemented in platform_common.cpp (what both platforms share: the wall
// clock and the floating-point mode) and once per platform in
// platform_posix.cpp (Linux) and platform_win32.cpp (64-bit Windows); both
// give the same results for the same inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace platform {

// ---- processors, clocks, calendar ---------------------------------------

// Logical processors this process may run on: on Linux the CPUs of the
// affinity mask (so `taskset -c 0` gives 1), on Windows GetSystemInfo.
// Never less than 1.
int processor_count();

// Wall-clock time in seconds with millisecond resolution; only differences
// of two readings mean anything.
double wall_clock_seconds();

// The current local calendar time, broken down (struct tm fields).
std::tm local_time_now();

// The current year in universal time (the timestamp base of a check).
int utc_year_now();

// ---- floating-point mode ---------------------------------------------------

// The floating-point mode is per thread. The console checker's main thread
// runs in flush-to-zero mode from its start; every other thread keeps the
// default mode. Any thread that runs a pool job, the submitter's own
// included, runs it in the submitter's mode and then goes back to its own
// (engine/worker_pool.cpp).

// Flush-to-zero and denormals-are-zero on the calling thread (MXCSR |=
// 0x8040).
void set_flush_to_zero_mode();

// The platform's default mode on the calling thread (MXCSR &= ~0x8040).
// Worker threads call it first: Linux threads inherit their creator's MXCSR.
void set_default_fp_mode();

// True when the calling thread runs with denormals-are-zero.
bool denormals_are_zero();

// ---- threads, mutexes, semaphores -----------------------------------------

// Every worker gets this stack, whatever the platform's default.
constexpr std::size_t WORKER_STACK_BYTES = 8u << 20;

struct Thread;      // opaque
struct Mutex;       // opaque
struct Semaphore;   // opaque

using ThreadBody = void (*)(void* argument);

// Starts body(argument) on a new thread with the given stack size; returns
// null when the thread cannot be started.
Thread* start_thread(ThreadBody body, void* argument, std::size_t stack_bytes);
// Waits for the thread to end and releases its handle.
void join_thread(Thread* thread);

Mutex* create_mutex();
void lock_mutex(Mutex* mutex);
void unlock_mutex(Mutex* mutex);
void destroy_mutex(Mutex* mutex);

// A counting semaphore with a maximum count. A release that would pass the
// maximum leaves the count at the maximum and returns false; it never has
// undefined behaviour.
Semaphore* create_semaphore(int initial, int maximum);
void wait_semaphore(Semaphore* semaphore);
[[nodiscard]] bool release_semaphore(Semaphore* semaphore);
void destroy_semaphore(Semaphore* semaphore);

// RAII holder of a Mutex for one scope.
class MutexLock {
public:
    explicit MutexLock(Mutex* mutex) : mutex_(mutex) { if (mutex_) lock_mutex(mutex_); }
    ~MutexLock() { if (mutex_) unlock_mutex(mutex_); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;
private:
    Mutex* mutex_;
};

// ---- logarithm and exponential ------------------------------------------

// Natural logarithm and exponential with the same bits on every platform
// (the C libraries differ in the last bit). Every log, logf and exp of the
// library goes through these.
double fixed_log(double x);
float fixed_logf(float x);
double fixed_exp(double x);

// ---- sine, cosine, tangent -------------------------------------------------

// Of an argument in radians, with the same bits on every platform (the C
// libraries differ in the last bit for large arguments), within one unit in
// the last place for every finite double. Infinities and NaN give NaN. The
// evaluator's sin, cos and tan go through these.
double fixed_sin(double x);
double fixed_cos(double x);
double fixed_tan(double x);

// ---- power -----------------------------------------------------------------

// x to the power y with the same bits on every platform (the C libraries
// differ in the last bits), within one unit in the last place, with the C
// standard's values for zeros, infinities, NaN and negative bases. The
// evaluator's "^" goes through it.
double fixed_pow(double x, double y);

// ---- files ---------------------------------------------------------------

// fopen, except that a directory is never opened: on Linux fopen opens one
// for reading and every read then fails, on Windows the open fails. Here
// the open fails on both (errno EISDIR on Linux, the runtime's own code on
// Windows), so a directory given as an input behaves the same everywhere.
// On Windows a device name is refused (is_device_name), and a file opened
// for reading is shared for writing and deletion too, so that it never
// stands in the way of a file that replaces it (a check's new analysis
// while an inspection still reads the old one).
std::FILE* open_file(const char* path, const char* mode);

// True when errno, after a failed open_file, says that no file of that name
// exists (rather than one that exists but cannot be opened).
bool open_failed_for_absence(int error_number);

// Removes a file; true when it is gone.
bool delete_file(const char* path);

// True on Windows when the last component of path is a name that Windows
// opens as a device in any folder (windows_device_name below); open_file
// refuses such a name. Always false on Linux, where they are ordinary names.
bool is_device_name(const char* path);

// True when the last component of path, after a drive letter and the last
// '/' or '\\', up to its first dot (or a stream's colon) and without the
// blanks before it, is CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM1 to COM9 or
// LPT1 to LPT9, in any case, or COM or LPT followed by a superscript 1, 2
// or 3 (bytes B9, B2, B3 of the ANSI code page). Pure text: the same answer
// on both platforms, so Linux's tests see it too.
bool windows_device_name(const char* path);

// ---- output files put in place whole ----------------------------------------
//
// An output file that must never be seen cut short is written under a
// temporary name beside the file it is to replace, and takes that file's
// place once it is whole. The temporary file is registered while it
// exists, so that a process ended by SIGINT, SIGTERM or SIGHUP (Linux) or by
// Ctrl+C, Ctrl+Break or the closing of its console (Windows) deletes it on
// the way out, leaving the file it was to replace as it was.
//
// Whatever writing a file in place kept, a replacement keeps: where it
// cannot, the file is written in place. So the file is written in place
// when its name exists and is no regular file (a device, a pipe: a rename
// would replace the device itself), is a file this process may not write
// (its owner protected it; the open then fails), has more than one name (a
// hard link: the others would keep the old text), is a symbolic link that
// names nothing (Linux) or a link of any kind (Windows), has an owner or
// group (Linux) that the new file cannot be given, or when no file can be
// created in its folder. A symbolic link
// (Linux) stays: the file it names is the one replaced, by a temporary file
// beside it. On Linux the new file takes the old one's permission bits,
// owner and group; on Windows it takes the security its folder gives.

// Room for a temporary file's name with its terminator: the longest target
// (a symbolic link's, resolved) and the temporary name's tag.
constexpr std::size_t TEMPORARY_PATH_CAPACITY = 4160;

// The number of this process, which makes a temporary name its own.
unsigned long process_id();

// A file being written under a temporary name to replace another.
struct Replacement {
    // The temporary file's name; "" when none exists.
    char temporary[TEMPORARY_PATH_CAPACITY] = "";
    // The name the file takes once whole: the output's own name, or the
    // file its symbolic link names.
    char target[TEMPORARY_PATH_CAPACITY] = "";
};

enum class ReplacementOpen {
    replacing,  // the temporary file is created and open for writing
    in_place,   // the file must be written under its own name instead
    failed,     // no file can be created (errno says why; ENOMEM: memory)
};

// Creates, for the output file path, a temporary file of its own beside
// the file it will replace and opens it for writing with mode ("w" or
// "wb"). The file is created exclusively, never through a name that exists
// (a planted link, a pipe, another process's file): a name that exists is
// passed over for the next. Its name is `<target>.<process>-<n>.part`, or,
// where that would be longer than a folder allows, as long as the target's
// own name, its end replaced by the same tag, so that a temporary file can
// be made wherever the file itself could. On Windows it is opened so that
// it can be deleted while still open. Sets replacement and *stream when
// the result is `replacing`.
ReplacementOpen open_replacement(const char* path, const char* mode, Replacement& replacement, std::FILE** stream);

// Puts the temporary file of replacement, already closed, in the place of
// its target and ends its registration; false when that failed, the
// temporary file then deleted. On Windows a target that another program
// holds open, so that it cannot be replaced, is tried again for a short
// while and then written in place with the whole text (in place as any
// file: the old one goes if that copy fails).
[[nodiscard]] bool put_replacement_in_place(Replacement& replacement);

// Deletes the temporary file of replacement, already closed, and ends its
// registration.
void delete_replacement(Replacement& replacement);

// Installs the handlers that delete the registered temporary files when
// the process is ended as above, after which it ends as it would have
// without them (on Linux by the same signal, so the exit status tells it).
// A signal that the process was started with ignored stays ignored.
void delete_temporaries_when_ended();

// Next byte of a stream opened in binary mode, read without the stream lock
// (streams are read by one thread), or EOF.
int read_byte(std::FILE* stream);

// ---- signals -----------------------------------------------------------------

// A write past the file-size limit (ulimit -f) fails with an error instead
// of ending the process with SIGXFSZ, so the writer reports it like any
// failed write. Nothing on Windows, which has no such limit or signal.
void ignore_file_size_signal();

// A write into a pipe whose reader has gone fails with an error (EPIPE)
// instead of ending the process with SIGPIPE, so the writer reports it
// like any failed write. Nothing on Windows, which has no such signal.
void ignore_broken_pipe_signal();

// ---- memory ----------------------------------------------------------------

// Called before the first worker thread starts: every thread then allocates
// from one shared heap. The C library's default gives each thread that
// contends for the heap an arena of its own, which reserves 64 MB of
// address space whatever it holds, so under an address-space limit
// (ulimit -v, common on batch systems) a check would fail for want of
// memory according to the processor count rather than its data. Nothing on
// Windows, whose process heap is shared.
void share_heap_among_threads();

// The largest resident memory of this process so far, in bytes (the
// benchmarks report it).
std::uint64_t peak_memory_bytes();

}  // namespace platform
