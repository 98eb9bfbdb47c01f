// The part of platform.h that is the same on Linux and 64-bit Windows: the
// wall clock (std::chrono on both), the floating-point mode (both run on
// x86-64, where the SSE control register MXCSR holds it), the names that
// Windows keeps for its devices, and the registry and names of temporary
// files.
#include "platform.h"
#include "platform_internal.h"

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

char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The ANSI code page's superscript digits 1, 2 and 3, which Windows counts
// as device numbers beside 1 to 9.
bool is_device_digit(char c) {
    return (c >= '1' && c <= '9') || c == '\xB9' || c == '\xB2' || c == '\xB3';
}

}  // namespace

bool windows_device_name(const char* path) {
    // The last component, after a drive letter and the last separator.
    const char* name = path;
    if (((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')) && name[1] == ':') name += 2;
    for (const char* p = name; *p; p++)
        if (*p == '/' || *p == '\\') name = p + 1;
    // Its base: up to the first dot (or a stream's colon), blanks dropped
    // from its end.
    std::size_t length = std::strcspn(name, ".:");
    while (length > 0 && name[length - 1] == ' ') length--;
    char base[8];
    if (length < 3 || length >= sizeof base) return false;
    for (std::size_t i = 0; i < length; i++) base[i] = ascii_upper(name[i]);
    base[length] = '\0';
    static const char* const devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* device : devices)
        if (std::strcmp(base, device) == 0) return true;
    return length == 4 && (std::strncmp(base, "COM", 3) == 0 || std::strncmp(base, "LPT", 3) == 0) &&
           is_device_digit(base[3]);
}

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

namespace {

// Temporary files named by this process so far.
unsigned temporary_serial = 0;

// The start of path's last component.
std::size_t last_component_start(const char* path) {
    std::size_t start = 0;
    for (std::size_t i = 0; path[i]; i++) {
        if (path[i] == '/') start = i + 1;
#ifdef _WIN32
        if (path[i] == '\\' || (i == 1 && path[i] == ':')) start = i + 1;
#endif
    }
    return start;
}

// ".<process>-<n>.part" into tag; its length.
std::size_t format_temporary_tag(unsigned n, char (&tag)[48]) {
    const int length = std::snprintf(tag, sizeof tag, ".%lu-%u.part", process_id(), n);
    return length > 0 ? static_cast<std::size_t>(length) : 0;
}

}  // namespace

unsigned next_temporary_serial() { return ++temporary_serial; }

bool form_temporary_name(const char* target, unsigned n, bool short_form, char* name) {
    char tag[48];
    const std::size_t tag_length = format_temporary_tag(n, tag);
    const std::size_t length = std::strlen(target);
    // The short form keeps at least one character of the target's name.
    const std::size_t kept = short_form ? length - tag_length : length;
    if (short_form && length - last_component_start(target) <= tag_length) return false;
    if (kept + tag_length >= TEMPORARY_PATH_CAPACITY) return false;
    std::memcpy(name, target, kept);
    std::memcpy(name + kept, tag, tag_length + 1);
    return true;
}

bool temporary_component_too_long(const char* target, unsigned n) {
    char tag[48];
    const std::size_t tag_length = format_temporary_tag(n, tag);
    const std::size_t length = std::strlen(target);
    return length - last_component_start(target) + tag_length > NAME_COMPONENT_LIMIT;
}

}  // namespace platform
