// Numbered diagnostics, the error limit, allocation that ends the run,
// data-set file names, the clock and the worker count.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "data/data.h"
#include "platform/number_format.h"
#include "platform/platform.h"

int error_count = 0;
int input_line_number = 0;
char file_path[FILE_PATH_CAPACITY] = "";
const char* file_stem = "undefined";
int worker_count = 1;

namespace {

// How a message's printf fields are filled.
enum class Fields {
    none,        // no field
    a,           // a
    b,           // b
    a_b,         // a, b
    b_a,         // b, a (value text, then the attribute name)
    a_int,       // a, integer b
    path,        // file_path
    path_b,      // file_path, b
    name,        // att_name[max_att]
    name_a,      // att_name[max_att], a
    name_a_b,    // att_name[max_att], a, b
};

struct Message {
    const char* text;  // null: the number is not used
    Fields fields;
    bool fatal;
    bool plain_prefix;  // "*** " instead of the line prefix
};

// The message texts by number (numbers without text are not used): one
// row per number up to the last MessageCode.
constexpr auto messages = std::to_array<Message>({
    /* 0 */ {"cannot open file %s%s\n", Fields::path_b, true, true},
    /* 1 */ {"`:' or `:=' expected after attribute name `%s'\n", Fields::a, false, false},
    /* 2 */ {"unexpected eof while reading attribute `%s'\n", Fields::a, false, false},
    /* 3 */ {"attribute `%s' has only one value `%s'\n", Fields::a_b, false, false},
    /* 4 */ {"bad value of `%s' for attribute `%s'\n", Fields::b_a, false, false},
    /* 5 */ {"no attributes declared in %s\n", Fields::path, false, true},
    /* 6 */ {"multiple attributes with name `%s'\n", Fields::a, false, false},
    /* 7 */ {"no attribute of %s is read from the data: every one is defined\n", Fields::path, false, true},
    /* 8 */ {"unable to allocate sufficient memory\n", Fields::none, true, true},
    /* 9 */ {"too many values for attribute `%s' (max %d)\n", Fields::a_int, false, false},
    /* 10 */ {"bad number of discrete values for attribute `%s'\n", Fields::a, false, false},
    /* 11 */ {"unknown attribute name `%s'\n", Fields::a, false, false},
    /* 12 */ {nullptr, Fields::none, false, false},
    /* 13 */ {"overlength name: check data file formats\n", Fields::none, true, false},
    /* 14 */ {"unexpected end of file\n", Fields::none, false, false},
    /* 15 */ {"missing name or value before `%s'\n", Fields::b, false, false},
    /* 16 */ {"bad date `%s' for attribute `%s'\n", Fields::b_a, false, false},
    /* 17 */ {"bad time `%s' for attribute `%s'\n", Fields::b_a, false, false},
    /* 18 */ {nullptr, Fields::none, false, false},
    /* 19 */ {nullptr, Fields::none, false, false},
    /* 20 */ {"in definition of attribute `%s':\n\tat `%.12s': expect %s\n", Fields::name_a_b, false, false},
    /* 21 */ {"in definition of attribute `%s':\n\t`%s': %s\n", Fields::name_a_b, false, false},
    /* 22 */ {"cannot define target attribute `%s'\n", Fields::name, false, false},
    /* 23 */ {"attribute `%s' is identical to attribute `%s'\n", Fields::name_a, false, false},
    /* 24 */ {"bad timestamp `%s' for attribute `%s'\n", Fields::b_a, false, false},
    /* 25 */ {"value of `%s' changed to `?'\n", Fields::a, false, false},
    /* 26 */ {nullptr, Fields::none, false, false},
    /* 27 */ {nullptr, Fields::none, false, false},
    /* 28 */ {nullptr, Fields::none, false, false},
    /* 29 */ {nullptr, Fields::none, false, false},
    /* 30 */ {"sift file corrupted (entry \"%s\")\n", Fields::a, true, true},
});
constexpr int MESSAGE_COUNT = static_cast<int>(messages.size());
static_assert(MESSAGE_COUNT == static_cast<int>(MessageCode::sift_corrupted) + 1,
              "one row per message number up to the last code");

// Every named code has a text, and exactly the fatal ones end the run.
constexpr bool named(MessageCode code, bool fatal) {
    const Message& m = messages[static_cast<std::size_t>(code)];
    return m.text != nullptr && m.fatal == fatal;
}
static_assert(named(MessageCode::cannot_open, true) && named(MessageCode::colon_expected, false) &&
              named(MessageCode::eof_in_attribute, false) && named(MessageCode::only_one_value, false) &&
              named(MessageCode::bad_value, false) && named(MessageCode::no_attributes, false) &&
              named(MessageCode::duplicate_attribute, false) && named(MessageCode::only_definitions, false) &&
              named(MessageCode::out_of_memory, true) && named(MessageCode::too_many_values, false) &&
              named(MessageCode::bad_discrete_count, false) && named(MessageCode::unknown_attribute, false) &&
              named(MessageCode::overlength_name, true) && named(MessageCode::unexpected_eof, false) &&
              named(MessageCode::missing_name, false) && named(MessageCode::bad_date, false) &&
              named(MessageCode::bad_time, false) && named(MessageCode::definition_syntax, false) &&
              named(MessageCode::definition_type, false) && named(MessageCode::defined_target, false) &&
              named(MessageCode::identical_attributes, false) && named(MessageCode::bad_timestamp, false) &&
              named(MessageCode::value_changed, false) && named(MessageCode::sift_corrupted, true),
              "the table and MessageCode agree");

const char* text_or_empty(const char* s) { return s ? s : ""; }

bool last_open_absent = false;  // the latest failed open_stem_file found no file

const char* defined_name() {
    return (att_name && max_att > 0 && att_name[max_att]) ? att_name[max_att] : "";
}

// Message 8: the notice, or the text, then the end of the run. Inside a
// pool task or job it is std::bad_alloc, which the pool hands to its owner.
[[noreturn]] void out_of_memory() {
    if (diagnostics_deferred()) throw std::bad_alloc();
    if (run_context.allocation_notice) {
        run_context.allocation_notice();
        end_run(1);
    }
    report_error(MessageCode::out_of_memory, "", "");
    end_run(1);  // not reached: message 8 is fatal
}

// A message is written in one piece, so that a failure to allocate its text
// leaves nothing of it in the output. A message without fields and without
// the line prefix needs no heap and is written as it stands: message 8 is
// one of them, and it starts a line of its own even when memory ran out in
// the middle of one.
void write_message(const Message& m, const char* a, const char* b, int b_number) {
    if (m.fields == Fields::none && m.plain_prefix) {
        if (run_context.output_mid_line) out_text("\n");
        if (error_count == 0) out_text("\n");
        out_text("*** ");
        out_text(m.text);
        return;
    }
    std::string text;
    if (error_count == 0) text += '\n';
    if (m.plain_prefix) text += "*** ";
    else platform::format_append(text, "*** line %d of `%s': ", input_line_number, file_path);
    a = text_or_empty(a);
    b = text_or_empty(b);
    switch (m.fields) {
    case Fields::none: text += m.text; break;
    case Fields::a: platform::format_append(text, m.text, a); break;
    case Fields::b: platform::format_append(text, m.text, b); break;
    case Fields::a_b: platform::format_append(text, m.text, a, b); break;
    case Fields::b_a: platform::format_append(text, m.text, b, a); break;
    case Fields::a_int: platform::format_append(text, m.text, a, b_number); break;
    case Fields::path: platform::format_append(text, m.text, file_path); break;
    case Fields::path_b: platform::format_append(text, m.text, file_path, b); break;
    case Fields::name: platform::format_append(text, m.text, defined_name()); break;
    case Fields::name_a: platform::format_append(text, m.text, defined_name(), a); break;
    case Fields::name_a_b: platform::format_append(text, m.text, defined_name(), a, b); break;
    }
    out_text(text.c_str());
}

void copy_cut(char* to, std::size_t capacity, const char* from) {
    from = text_or_empty(from);
    std::size_t n = std::strlen(from);
    if (n >= capacity) n = capacity - 1;
    std::memcpy(to, from, n);
    to[n] = '\0';
}

[[noreturn]] void defer(MessageCode code, const char* a, const char* b, int b_number) {
    if (code == MessageCode::out_of_memory) out_of_memory();
    DeferredDiagnostic d;
    d.code = code;
    d.b_number = b_number;
    copy_cut(d.a, sizeof d.a, a);
    copy_cut(d.b, sizeof d.b, b);
    copy_cut(d.path, sizeof d.path, file_path);
    throw d;
}

void report(MessageCode code, const char* a, const char* b, int b_number) {
    if (diagnostics_deferred()) defer(code, a, b, b_number);
    int number = static_cast<int>(code);
    if (number < 0 || number >= MESSAGE_COUNT || !messages[static_cast<std::size_t>(number)].text) {
        // A number cast from outside the names is an internal fault; never
        // index past the table.
        number = static_cast<int>(MessageCode::sift_corrupted);
        a = "message";
    }
    if (code == MessageCode::out_of_memory && run_context.allocation_notice) out_of_memory();
    const Message& m = messages[static_cast<std::size_t>(number)];
    write_message(m, a, b, b_number);
    error_count += 1;
    bool end = m.fatal;
    if (error_count > ERROR_LIMIT) {
        out_text("\nError limit exceeded\n");
        max_case -= 1;
        end = true;
    }
    if (end) {
        std::fflush(run_context.output);
        end_run(1);
    }
}

}  // namespace

void report_error(MessageCode code, const char* a, const char* b) { report(code, a, b, 0); }
void report_error(MessageCode code, const char* a, int b) { report(code, a, nullptr, b); }

void report_deferred(const DeferredDiagnostic& d) {
    std::memcpy(file_path, d.path, sizeof file_path);
    report(d.code, d.a, d.b, d.b_number);
}

int run_end_status() {
    try {
        try {
            throw;
        } catch (const std::bad_alloc&) {
            out_of_memory();
        }
    } catch (const RunEnd& end) {
        return end.status;
    }
}

void* malloc_or_die(std::uint64_t size) {
    if (size == 0) return nullptr;
    if (size > SIZE_MAX) out_of_memory();
    void* p = std::malloc(static_cast<std::size_t>(size));
    if (!p) out_of_memory();
    return p;
}

void* calloc_or_die(std::uint64_t count, std::uint32_t size) {
    if (count == 0 || size == 0) return nullptr;
    if (count > SIZE_MAX / size) out_of_memory();  // the product would wrap
    void* p = std::calloc(static_cast<std::size_t>(count), size);
    if (!p) out_of_memory();
    return p;
}

void* realloc_or_die(void* block, std::uint64_t size) {
    if (size == 0) return nullptr;  // the old block is left untouched
    if (!block) return malloc_or_die(size);
    if (size > SIZE_MAX) out_of_memory();
    void* p = std::realloc(block, static_cast<std::size_t>(size));
    if (!p) out_of_memory();
    return p;
}

std::int64_t grown_capacity(std::int64_t capacity, std::int64_t needed, std::int64_t step, std::int64_t limit) {
    if (needed > limit) out_of_memory();
    const std::int64_t increase = std::max(capacity / 2, step);
    // Compared as a difference, so a capacity near the limit cannot wrap.
    const std::int64_t grown = capacity < limit && increase <= limit - capacity ? capacity + increase : limit;
    return std::max(grown, needed);
}

char* copy_text(const char* text) {
    const std::size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(malloc_or_die(n));
    std::memcpy(copy, text, n);
    return copy;
}

bool form_stem_file_path(const char* suffix) {
    const std::size_t stem = std::strlen(file_stem);
    const std::size_t tail = std::strlen(suffix);
    if (stem + tail >= sizeof file_path) {
        // The name does not fit: keep what fits for the message.
        std::snprintf(file_path, sizeof file_path, "%s%s", file_stem, suffix);
        return false;
    }
    std::memcpy(file_path, file_stem, stem);
    std::memcpy(file_path + stem, suffix, tail + 1);
    return true;
}

std::FILE* open_stem_file(const char* suffix, const char* mode) {
    if (!form_stem_file_path(suffix)) {
        last_open_absent = false;
        return nullptr;
    }
    // Input is read as bytes on every platform; the token reader gives what
    // the Windows text mode gives (CR LF as LF, Ctrl-Z as the end).
    const char* actual = std::strcmp(mode, "r") == 0 ? "rb" : mode;
    errno = 0;
    std::FILE* file = platform::open_file(file_path, actual);
    if (file) return file;
    // The C library's own allocation for the stream failed: that is memory,
    // not a file that cannot be opened.
    if (errno == ENOMEM) out_of_memory();
    last_open_absent = platform::open_failed_for_absence(errno);
    return nullptr;
}

bool stem_file_absent() { return last_open_absent; }

double get_time_seconds() { return platform::wall_clock_seconds(); }

void set_worker_count() {
    const int n = platform::processor_count();
    worker_count = n < 1 ? 1 : (n > 8 ? 8 : n);
}
