// The part of platform.h that is the same on Linux and 64-bit Windows: the
// wall clock (std::chrono on both), the floating-point mode (both run on
// x86-64, where the SSE control register MXCSR holds it) and the registry
// of temporary files.
#include "platform.h"

#include <xmmintrin.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {
constexpr unsigned FLUSH_TO_ZERO_BITS = 0x8040u;     // flush-to-zero | denormals-are-zero
constexpr unsigned DENORMALS_ARE_ZERO_BIT = 0x0040u;
}  // namespace

double wall_clock_seconds() {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    return static_cast<double>(ms / 1000) + static_cast<double>(ms % 1000) * 0.001;
}

void set_flush_to_zero_mode() { _mm_setcsr(_mm_getcsr() | FLUSH_TO_ZERO_BITS); }
void set_default_fp_mode() { _mm_setcsr(_mm_getcsr() & ~FLUSH_TO_ZERO_BITS); }
bool denormals_are_zero() { return (_mm_getcsr() & DENORMALS_ARE_ZERO_BIT) != 0; }

namespace {

struct TemporarySlot {
    std::atomic<bool> used{false};
    char path[TEMPORARY_PATH_CAPACITY];
};
TemporarySlot temporary_slots[TEMPORARY_SLOTS];
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

void register_temporary(const char* path) {
    for (TemporarySlot& slot : temporary_slots) {
        if (slot.used.load()) continue;
        std::snprintf(slot.path, sizeof slot.path, "%s", path);
        slot.used.store(true);
        return;
    }
}

void unregister_temporary(const char* path) {
    for (TemporarySlot& slot : temporary_slots) {
        if (slot.used.load() && std::strcmp(slot.path, path) == 0) {
            slot.used.store(false);
            return;
        }
    }
}

void delete_registered_temporaries(void (*remove)(const char* path)) {
    for (TemporarySlot& slot : temporary_slots)
        if (slot.used.load()) remove(slot.path);
}

}  // namespace platform
