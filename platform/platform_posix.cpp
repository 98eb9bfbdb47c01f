// Linux implementation of platform.h (glibc, pthreads), with
// platform_common.cpp, which holds the wall clock and the floating-point mode.
#include "platform.h"
#include "platform_internal.h"

#include <fcntl.h>
#include <limits.h>
#include <malloc.h>
#include <stdlib.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <semaphore.h>
#include <unistd.h>

#include <cerrno>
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

constexpr int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

// What a temporary file must take over from the file it replaces.
struct Replaced {
    bool exists = false;
    struct stat status {};
};

// Where the file of path is to be written: false when in place. Otherwise
// target names the file to replace (path itself, or the file a symbolic
// link names, resolved) and replaced says what it is.
bool find_replacement_target(const char* path, Replacement& replacement, Replaced& replaced) {
    struct stat status {};
    const bool exists = lstat(path, &status) == 0;
    // No such file: the new one takes the name. Anything else (a folder
    // that cannot be searched) is the in-place open's to report.
    if (!exists && errno != ENOENT) return false;
    const char* target = path;
    char resolved[PATH_MAX];
    if (exists && S_ISLNK(status.st_mode)) {
        // A link that names nothing is written in place, which creates the
        // file it names.
        if (stat(path, &status) != 0 || !realpath(path, resolved)) return false;
        target = resolved;
    }
    if (std::strlen(target) >= sizeof replacement.target) return false;
    std::strcpy(replacement.target, target);
    if (!exists) return true;
    if (!S_ISREG(status.st_mode) || status.st_nlink > 1 || access(target, W_OK) != 0) return false;
    replaced.exists = true;
    replaced.status = status;
    return true;
}

// Gives the new file the owner, group and permission bits of the one it
// replaces; false when the system does not allow it.
bool take_over_status(int descriptor, const Replaced& replaced) {
    if (!replaced.exists) return true;
    struct stat own {};
    if (fstat(descriptor, &own) != 0) return false;
    const struct stat& old = replaced.status;
    if ((own.st_uid != old.st_uid || own.st_gid != old.st_gid) && fchown(descriptor, old.st_uid, old.st_gid) != 0)
        return false;
    return fchmod(descriptor, old.st_mode & 07777) == 0;
}

// Creates the temporary file of replacement.target exclusively: the file
// descriptor, -1 with errno when none can be made. A name that exists is
// passed over for the next; a name too long for the folder is made short.
int create_temporary(Replacement& replacement, const Replaced& replaced) {
    // A file that replaces another stays the owner's alone until it has
    // the old file's bits; a new one gets what fopen would give it.
    const mode_t mode = replaced.exists ? S_IRUSR | S_IWUSR : 0666;
    bool short_form = false;
    for (int attempt = 0; attempt < 1000; attempt++) {
        const unsigned n = next_temporary_serial();
        if (!short_form) short_form = temporary_component_too_long(replacement.target, n);
        if (!form_temporary_name(replacement.target, n, short_form, replacement.temporary)) {
            errno = ENAMETOOLONG;
            return -1;
        }
        // Registered before the file exists: a signal in between deletes
        // nothing of ours, and none after it leaves the file behind.
        register_temporary(replacement.temporary);
        const int descriptor =
            open(replacement.temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (descriptor >= 0) return descriptor;
        const int error = errno;
        unregister_temporary(replacement.temporary);
        replacement.temporary[0] = '\0';
        if (error == ENAMETOOLONG && !short_form) {
            short_form = true;
            continue;
        }
        errno = error;
        if (error != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

ReplacementOpen open_replacement(const char* path, const char* mode, Replacement& replacement, std::FILE** stream) {
    replacement.temporary[0] = '\0';
    Replaced replaced;
    if (!find_replacement_target(path, replacement, replaced)) return ReplacementOpen::in_place;
    const int descriptor = create_temporary(replacement, replaced);
    if (descriptor < 0) {
        // Memory, the disk or the descriptors ran out, or every name was
        // taken: the run cannot go on writing. Any other refusal (a folder
        // this process may not create files in, a name too long) leaves
        // the file to be written in place, where a writable file can still
        // be written and the open of any other reports it.
        const int error = errno;
        if (error == ENOMEM || error == ENOSPC || error == EDQUOT || error == EMFILE || error == ENFILE ||
            error == EEXIST)
            return ReplacementOpen::failed;
        return ReplacementOpen::in_place;
    }
    if (!take_over_status(descriptor, replaced)) {
        close(descriptor);
        delete_replacement(replacement);
        return ReplacementOpen::in_place;
    }
    *stream = fdopen(descriptor, mode);
    if (!*stream) {
        const int error = errno;
        close(descriptor);
        delete_replacement(replacement);
        errno = error;
        return ReplacementOpen::failed;
    }
    return ReplacementOpen::replacing;
}

bool put_replacement_in_place(Replacement& replacement) {
    if (replacement.temporary[0] == '\0') return false;
    // The registration ends after the rename: a signal in between deletes
    // a name that is gone already.
    const bool renamed = std::rename(replacement.temporary, replacement.target) == 0;
    if (!renamed) unlink(replacement.temporary);
    unregister_temporary(replacement.temporary);
    replacement.temporary[0] = '\0';
    return renamed;
}

void delete_replacement(Replacement& replacement) {
    if (replacement.temporary[0] == '\0') return;
    unlink(replacement.temporary);
    unregister_temporary(replacement.temporary);
    replacement.temporary[0] = '\0';
}

void delete_temporaries_when_ended() {
    for (const int signal_number : ENDING_SIGNALS) {
        struct sigaction old {};
        if (sigaction(signal_number, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = delete_temporaries_and_end;
        sigemptyset(&action.sa_mask);
        // None interrupts another's handler on this thread.
        for (const int blocked : ENDING_SIGNALS) sigaddset(&action.sa_mask, blocked);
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
