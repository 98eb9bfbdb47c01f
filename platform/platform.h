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
std::FILE* open_file(const char* path, const char* mode);

// True when errno, after a failed open_file, says that no file of that name
// exists (rather than one that exists but cannot be opened).
bool open_failed_for_absence(int error_number);

// Removes a file; true when it is gone.
bool delete_file(const char* path);

// True when path names something that exists and is not a regular file (a
// directory, a device, a pipe), or a file that this process may not write
// (read-only): an output file of that name is written in place, as before,
// since replacing it would replace the device or pipe itself, or a file
// its owner protected (the open then fails).
bool must_write_in_place(const char* path);

// True on Windows when the last component of path, up to its first dot and
// without the blanks before that dot, is a name that Windows opens as a
// device in any folder (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9,
// CONIN$, CONOUT$, in any case); open_file refuses such a name. Always
// false on Linux, where they are ordinary names.
bool is_device_name(const char* path);

// ---- output files put in place whole ----------------------------------------
//
// An output file that must never be seen cut short is written under a
// temporary name beside it and renamed over the old file once it is whole.
// A temporary file is registered while it exists, so that a process ended
// by SIGINT or SIGTERM (Linux) or by Ctrl+C, Ctrl+Break or the closing of
// its console (Windows) deletes it on the way out; the file it was to
// replace is left as it was.

// Room for the name of a temporary file with its terminator.
constexpr std::size_t TEMPORARY_PATH_CAPACITY = 576;

// The number of this process, which makes a temporary name its own.
unsigned long process_id();

// Registers path (shorter than TEMPORARY_PATH_CAPACITY) as a temporary
// file and creates it for writing with mode ("w" or "wb"). Null when it
// cannot be created (errno says why); it is then registered no more. On
// Windows the file is opened so that it can be deleted while still open.
std::FILE* create_temporary_file(const char* path, const char* mode);

// Renames the temporary file path, already closed, to final_path, replacing
// a file of that name, and ends its registration; false when the rename
// failed, the temporary file then being deleted.
[[nodiscard]] bool put_temporary_in_place(const char* path, const char* final_path);

// Deletes the temporary file path, already closed, and ends its
// registration.
void delete_temporary_file(const char* path);

// The registry itself, shared by the two system files, which guard it as
// their handlers need. A slot's path is written while the slot is free and
// read only while it is used, and the flag is lock-free, so
// delete_registered_temporaries is safe in a signal handler: it calls
// remove (an async-signal-safe one there) for every registered path. At
// most TEMPORARY_SLOTS at a time are registered (a run has two: the
// analysis and the list); one past them is not.
constexpr int TEMPORARY_SLOTS = 8;
void register_temporary(const char* path);
void unregister_temporary(const char* path);
void delete_registered_temporaries(void (*remove)(const char* path));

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
