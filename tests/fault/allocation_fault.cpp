// An allocation-failure injector, preloaded into a program (LD_PRELOAD):
// every allocation from the N-th on fails, as when memory runs out and
// stays out.
//
// Counted and failed alike: malloc, calloc, realloc (to a size other than
// 0), reallocarray, aligned_alloc, posix_memalign, memalign, valloc, pvalloc
// and every form of operator new and new[] (plain, aligned, nothrow). The C
// library's own allocations call these too (a stream's FILE record, a
// thread's start-up), and so do the C++ library's (strings, containers,
// exceptions past the emergency pool). A failed C allocation returns null
// with errno ENOMEM; a failed operator new throws std::bad_alloc (the
// nothrow forms return null).
//
// Counting starts when main starts: the C and C++ run-time start-up before
// it belongs to no run.
//
// Environment:
//   QUORVEX_FAIL_ALLOCATION  N: allocation N (counted from 1) and every
//                            later one fail; unset or 0: none fails
//   QUORVEX_ALLOCATION_COUNT a file that gets the number of allocations
//                            counted, when the process ends normally
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);
void __libc_free(void* block);
}

namespace {

std::atomic<bool> armed{false};
std::atomic<unsigned long> counted{0};
unsigned long fail_from = 0;  // 0: never
const char* count_file = nullptr;

// True when the allocation being made is to fail.
bool fails() {
    if (!armed.load(std::memory_order_relaxed)) return false;
    const unsigned long n = counted.fetch_add(1, std::memory_order_relaxed) + 1;
    if (fail_from == 0 || n < fail_from) return false;
    errno = ENOMEM;
    return true;
}

void write_count() {
    if (!count_file) return;
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%lu\n", counted.load());
    const int fd = open(count_file, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    if (write(fd, text, static_cast<std::size_t>(n)) != n) {
        // Nothing to do: the sweep finds no count and fails.
    }
    close(fd);
}

using MainBody = int (*)(int, char**, char**);
MainBody program_main = nullptr;

int counted_main(int argc, char** argv, char** env) {
    const char* from = std::getenv("QUORVEX_FAIL_ALLOCATION");
    fail_from = from ? std::strtoul(from, nullptr, 10) : 0;
    count_file = std::getenv("QUORVEX_ALLOCATION_COUNT");
    std::atexit(write_count);  // before arming: registering may allocate
    armed.store(true);
    return program_main(argc, argv, env);
}

void* aligned(std::size_t alignment, std::size_t size) {
    if (fails()) return nullptr;
    return __libc_memalign(alignment, size);
}

void* new_block(std::size_t size) {
    if (size == 0) size = 1;
    if (fails()) return nullptr;
    return __libc_malloc(size);
}

void* new_aligned_block(std::size_t size, std::align_val_t alignment) {
    if (size == 0) size = 1;
    return aligned(static_cast<std::size_t>(alignment), size);
}

}  // namespace

extern "C" {

// Wraps the program's main so that counting starts with it.
int __libc_start_main(MainBody main, int argc, char** argv, void (*init)(), void (*fini)(), void (*rtld_fini)(),
                      void* stack_end) {
    using Start = int (*)(MainBody, int, char**, void (*)(), void (*)(), void (*)(), void*);
    const auto real = reinterpret_cast<Start>(dlsym(RTLD_NEXT, "__libc_start_main"));
    program_main = main;
    return real(counted_main, argc, argv, init, fini, rtld_fini, stack_end);
}

void* malloc(std::size_t size) {
    if (fails()) return nullptr;
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
    if (fails()) return nullptr;
    return __libc_calloc(count, size);
}

void* realloc(void* block, std::size_t size) {
    if (!(block && size == 0) && fails()) return nullptr;
    return __libc_realloc(block, size);
}

void* reallocarray(void* block, std::size_t count, std::size_t size) {
    if (size != 0 && count > static_cast<std::size_t>(-1) / size) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(block, count * size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) { return aligned(alignment, size); }
void* memalign(std::size_t alignment, std::size_t size) { return aligned(alignment, size); }

int posix_memalign(void** result, std::size_t alignment, std::size_t size) {
    void* p = aligned(alignment, size);
    if (!p) return ENOMEM;
    *result = p;
    return 0;
}

void* valloc(std::size_t size) {
    if (fails()) return nullptr;
    return __libc_valloc(size);
}

void* pvalloc(std::size_t size) {
    if (fails()) return nullptr;
    return __libc_pvalloc(size);
}

}  // extern "C"

void* operator new(std::size_t size) {
    void* p = new_block(size);
    if (!p) throw std::bad_alloc();
    return p;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return new_block(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return new_block(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
    void* p = new_aligned_block(size, alignment);
    if (!p) throw std::bad_alloc();
    return p;
}
void* operator new[](std::size_t size, std::align_val_t alignment) { return operator new(size, alignment); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return new_aligned_block(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return new_aligned_block(size, alignment);
}

void operator delete(void* block) noexcept { __libc_free(block); }
void operator delete[](void* block) noexcept { __libc_free(block); }
void operator delete(void* block, std::size_t) noexcept { __libc_free(block); }
void operator delete[](void* block, std::size_t) noexcept { __libc_free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { __libc_free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { __libc_free(block); }
void operator delete(void* block, std::align_val_t) noexcept { __libc_free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { __libc_free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { __libc_free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { __libc_free(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { __libc_free(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { __libc_free(block); }
