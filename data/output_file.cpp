// The checked writes of every output file of a run, and the read error of
// an input file.
//
// A write that fails (a full disk, the file-size limit, a device that takes
// nothing) is never left for the run to end with status 0: what was
// written is deleted, since a `.list` or `.sift` cut short would be read as
// complete, and the run ends with message 0 " for writing" naming the file.
// Many failures show only when the stream's buffer is handed to the file, so
// the flush and the close are checked as every write is, and the stream's
// error indicator (sticky) catches a failure of any earlier call.
//
// A whole file (OutputKind::whole) is written under a temporary name and
// takes its own name only by the rename at its close, so an earlier file of
// that name survives every run that does not get so far: a failure, the
// workbench's Stop, a signal (the platform deletes the registered temporary
// file then), even the end of the process by force (which leaves the
// temporary file, never a cut copy under the real name). The final name
// fits file_path; its temporary name, at most 40 bytes longer, always fits
// the buffer kept for it, and where the system refuses it (a name too long
// for the folder) the file cannot be written: message 0 names the final
// file as for any failed open.
#include <cerrno>
#include <cstring>

#include "data/data.h"
#include "platform/platform.h"

void fail_input_file(const char* path) {
    if (path != file_path) std::snprintf(file_path, sizeof file_path, "%s", path);
    report_error(MessageCode::cannot_open, "", "");
    end_run(1);  // not reached: message 0 is fatal
}

bool write_output_bytes(std::FILE* stream, const char* text, std::size_t length) {
    return length == 0 || std::fwrite(text, 1, length, stream) == length;
}

bool flush_output_stream(std::FILE* stream) { return std::fflush(stream) == 0 && !std::ferror(stream); }

namespace {

// The flush and the close, all checked; the stream is closed in any case.
[[nodiscard]] bool close_output_stream(std::FILE* stream) {
    const bool flushed = flush_output_stream(stream);
    const bool closed = std::fclose(stream) == 0;
    return flushed && closed;
}

// Message 0 " for writing" naming path, which ends the run.
[[noreturn]] void report_write_failure(const char* path) {
    if (path != file_path) std::snprintf(file_path, sizeof file_path, "%s", path);
    report_error(MessageCode::cannot_open, "", " for writing");
    end_run(1);  // not reached: message 0 is fatal
}

}  // namespace

void fail_output_file(std::FILE* stream, const char* path) {
    // Unchecked: the file is going, whatever its buffer still held.
    if (stream) std::fclose(stream);
    platform::delete_file(path);
    report_write_failure(path);
}

OutputFile::~OutputFile() { abandon(); }

namespace {

// Temporary files made by this process so far: with the process number it
// makes each temporary name unique.
unsigned temporary_count = 0;

}  // namespace

void OutputFile::abandon() {
    std::FILE* stream = stream_;
    if (!stream) return;
    stream_ = nullptr;
    std::fclose(stream);
    if (temporary_[0] != '\0') {
        platform::delete_temporary_file(temporary_);
        temporary_[0] = '\0';
    } else if (!keep_when_abandoned_) {
        platform::delete_file(path_);
    }
}

void OutputFile::discard() {
    keep_when_abandoned_ = false;
    abandon();
}

bool OutputFile::open(const char* suffix, const char* mode, OutputKind kind) {
    keep_when_abandoned_ = kind == OutputKind::in_place;
    temporary_[0] = '\0';
    if (kind == OutputKind::whole) {
        if (!form_stem_file_path(suffix)) return false;
        if (!platform::must_write_in_place(file_path)) {
            static_assert(sizeof temporary_ <= platform::TEMPORARY_PATH_CAPACITY);
            temporary_count += 1;
            std::snprintf(temporary_, sizeof temporary_, "%s.%lu-%u.part", file_path, platform::process_id(),
                          temporary_count);
            errno = 0;
            stream_ = platform::create_temporary_file(temporary_, mode);
            if (!stream_) {
                temporary_[0] = '\0';
                // The C library's own allocation for the stream failed.
                if (errno == ENOMEM) report_error(MessageCode::out_of_memory, "", "");
                return false;
            }
            std::memcpy(path_, file_path, sizeof path_);
            return true;
        }
    }
    stream_ = open_stem_file(suffix, mode);
    if (!stream_) return false;
    std::memcpy(path_, file_path, sizeof path_);
    return true;
}

void OutputFile::create(const char* suffix, const char* mode, OutputKind kind) {
    if (!open(suffix, mode, kind)) report_error(MessageCode::cannot_open, "", " for writing");
}

void OutputFile::fail() {
    if (temporary_[0] == '\0') {
        std::FILE* stream = stream_;
        stream_ = nullptr;
        fail_output_file(stream, path_);
    }
    discard();
    report_write_failure(path_);
}

void OutputFile::write(const char* text, std::size_t length) {
    if (stream_ && !write_output_bytes(stream_, text, length)) fail();
}

void OutputFile::flush() {
    if (stream_ && !flush_output_stream(stream_)) fail();
}

void OutputFile::close() {
    if (!close_checked()) report_write_failure(path_);
}

bool OutputFile::close_checked() {
    std::FILE* stream = stream_;
    if (!stream) return true;
    stream_ = nullptr;
    const bool closed = close_output_stream(stream);
    if (temporary_[0] != '\0') {
        bool placed = false;
        if (closed) placed = platform::put_temporary_in_place(temporary_, path_);
        else platform::delete_temporary_file(temporary_);
        temporary_[0] = '\0';
        return placed;
    }
    if (closed) return true;
    platform::delete_file(path_);
    return false;
}
