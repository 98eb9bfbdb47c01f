// Linux implementation of platform.h (glibc, pthreads), with
// platform_common.cpp, which holds the wall clock and the floating-point mode.
#include "platform.h"

#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <semaphore.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>
#include <cstring>
#include <new>

namespace platform {

int processor_count() {
    cpu_set_t set;
    CPU_ZERO(&set);
    int n = 0;
    if (sched_getaffinity(0, sizeof set, &set) == 0) n = CPU_COUNT(&set);
    if (n <= 0) n = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
    return n > 0 ? n : 1;
}

std::tm local_time_now() {
    std::time_t now = std::time(nullptr);
    std::tm out{};
    localtime_r(&now, &out);
    return out;
}

int utc_year_now() {
    std::time_t now = std::time(nullptr);
    std::tm out{};
    gmtime_r(&now, &out);
    return out.tm_year + 1900;
}

struct Thread { pthread_t id; };
struct Mutex { pthread_mutex_t m; };
// A counting semaphore with a maximum: POSIX semaphores have none, so the
// count is kept under a mutex with a condition variable.
struct Semaphore {
    pthread_mutex_t m;
    pthread_cond_t c;
    int count;
    int maximum;
};

namespace {
struct StartRecord { ThreadBody body; void* argument; };
void* thread_entry(void* p) {
    StartRecord start = *static_cast<StartRecord*>(p);
    delete static_cast<StartRecord*>(p);
    start.body(start.argument);
    return nullptr;
}
}  // namespace

Thread* start_thread(ThreadBody body, void* argument, std::size_t stack_bytes) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    if (stack_bytes) pthread_attr_setstacksize(&attr, stack_bytes);
    auto* start = new (std::nothrow) StartRecord{body, argument};
    auto* t = new (std::nothrow) Thread{};
    if (!start || !t || pthread_create(&t->id, &attr, thread_entry, start) != 0) {
        delete start;
        delete t;
        pthread_attr_destroy(&attr);
        return nullptr;
    }
    pthread_attr_destroy(&attr);
    return t;
}

void join_thread(Thread* thread) {
    if (!thread) return;
    pthread_join(thread->id, nullptr);
    delete thread;
}

Mutex* create_mutex() {
    auto* m = new (std::nothrow) Mutex;
    if (m) pthread_mutex_init(&m->m, nullptr);
    return m;
}
void lock_mutex(Mutex* mutex) { pthread_mutex_lock(&mutex->m); }
void unlock_mutex(Mutex* mutex) { pthread_mutex_unlock(&mutex->m); }
void destroy_mutex(Mutex* mutex) {
    if (!mutex) return;
    pthread_mutex_destroy(&mutex->m);
    delete mutex;
}

Semaphore* create_semaphore(int initial, int maximum) {
    auto* s = new (std::nothrow) Semaphore;
    if (!s) return nullptr;
    pthread_mutex_init(&s->m, nullptr);
    pthread_cond_init(&s->c, nullptr);
    s->count = initial;
    s->maximum = maximum;
    return s;
}
void wait_semaphore(Semaphore* s) {
    pthread_mutex_lock(&s->m);
    while (s->count == 0) pthread_cond_wait(&s->c, &s->m);
    --s->count;
    pthread_mutex_unlock(&s->m);
}
// The signal is given under the mutex: once a waiter has returned, the
// releaser touches the semaphore no more, so the waiter may destroy it.
bool release_semaphore(Semaphore* s) {
    pthread_mutex_lock(&s->m);
    const bool ok = s->count < s->maximum;
    if (ok) {
        ++s->count;
        pthread_cond_signal(&s->c);
    }
    pthread_mutex_unlock(&s->m);
    return ok;
}
void destroy_semaphore(Semaphore* s) {
    if (!s) return;
    pthread_cond_destroy(&s->c);
    pthread_mutex_destroy(&s->m);
    delete s;
}

std::FILE* open_file(const char* path, const char* mode) {
    std::FILE* file = std::fopen(path, mode);
    if (!file) return nullptr;
    struct stat status {};
    if (fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode)) {
        std::fclose(file);
        errno = EISDIR;
        return nullptr;
    }
    return file;
}

bool open_failed_for_absence(int error_number) { return error_number == ENOENT || error_number == ENOTDIR; }

bool delete_file(const char* path) { return unlink(path) == 0 || errno == ENOENT; }

void ignore_file_size_signal() { signal(SIGXFSZ, SIG_IGN); }

void ignore_broken_pipe_signal() { signal(SIGPIPE, SIG_IGN); }

bool must_write_in_place(const char* path) {
    struct stat status {};
    if (stat(path, &status) != 0) return false;
    return !S_ISREG(status.st_mode) || access(path, W_OK) != 0;
}

bool is_device_name(const char*) { return false; }

unsigned long process_id() { return static_cast<unsigned long>(getpid()); }

namespace {

// Only async-signal-safe calls: unlink and raise. The action was reset to
// the default on entry and the signal is blocked while the handler runs, so
// the signal raised here ends the process as soon as the handler returns.
extern "C" void delete_temporaries_and_end(int signal_number) {
    const int saved_errno = errno;
    delete_registered_temporaries([](const char* path) { unlink(path); });
    errno = saved_errno;
    raise(signal_number);
}

}  // namespace

std::FILE* create_temporary_file(const char* path, const char* mode) {
    // Registered before the file exists: a signal in between deletes
    // nothing, and none after it leaves the file behind.
    register_temporary(path);
    std::FILE* file = std::fopen(path, mode);
    if (!file) {
        const int error = errno;
        unregister_temporary(path);
        errno = error;
    }
    return file;
}

bool put_temporary_in_place(const char* path, const char* final_path) {
    // The registration ends after the rename: a signal in between deletes
    // a name that is gone already.
    const bool renamed = std::rename(path, final_path) == 0;
    if (!renamed) unlink(path);
    unregister_temporary(path);
    return renamed;
}

void delete_temporary_file(const char* path) {
    unlink(path);
    unregister_temporary(path);
}

void delete_temporaries_when_ended() {
    for (const int signal_number : {SIGINT, SIGTERM}) {
        struct sigaction old {};
        if (sigaction(signal_number, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = delete_temporaries_and_end;
        sigemptyset(&action.sa_mask);
        // Neither interrupts the other's handler on this thread.
        sigaddset(&action.sa_mask, SIGINT);
        sigaddset(&action.sa_mask, SIGTERM);
        action.sa_flags = SA_RESETHAND;
        sigaction(signal_number, &action, nullptr);
    }
}

// The arena limit is read when a second thread first needs an arena, so it
// holds for every thread started after this call.
void share_heap_among_threads() { (void)mallopt(M_ARENA_MAX, 1); }

int read_byte(std::FILE* stream) { return getc_unlocked(stream); }

std::uint64_t peak_memory_bytes() {
    struct rusage usage {};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
    return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;  // ru_maxrss is in KiB
}

}  // namespace platform
