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
// takes its own name only at its checked close, so an earlier file of that
// name survives every run that does not get so far: a failure, the
// workbench's Stop, a signal (the platform deletes the registered temporary
// file then), even the end of the process by force (which leaves the
// temporary file, never a cut copy under the real name). Where the
// platform finds that a replacement would lose what writing in place keeps
// (platform::open_replacement), the file is written in place instead, as
// any in-place file, and deleted if the run does not finish it. Message 0
// always names the final file, never its temporary name.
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

OutputFile::~OutputFile() { abandon(); }

void OutputFile::abandon() {
    std::FILE* stream = stream_;
    if (!stream) return;
    stream_ = nullptr;
    std::fclose(stream);
    if (replacement_.temporary[0] != '\0') platform::delete_replacement(replacement_);
    else if (!keep_when_abandoned_) platform::delete_file(path_);
}

void OutputFile::discard() {
    keep_when_abandoned_ = false;
    abandon();
}

bool OutputFile::open(const char* suffix, const char* mode, OutputKind kind) {
    keep_when_abandoned_ = kind == OutputKind::in_place;
    replacement_.temporary[0] = '\0';
    if (kind == OutputKind::whole) {
        if (!form_stem_file_path(suffix)) return false;
        errno = 0;
        switch (platform::open_replacement(file_path, mode, replacement_, &stream_)) {
        case platform::ReplacementOpen::replacing:
            std::memcpy(path_, file_path, sizeof path_);
            return true;
        case platform::ReplacementOpen::failed:
            // The C library's own allocation for the stream failed.
            if (errno == ENOMEM) report_error(MessageCode::out_of_memory, "", "");
            return false;
        case platform::ReplacementOpen::in_place:
            break;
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
    if (replacement_.temporary[0] != '\0') {
        // Only a file whose every byte reached the disk takes the name.
        if (closed) return platform::put_replacement_in_place(replacement_);
        platform::delete_replacement(replacement_);
        return false;
    }
    if (closed) return true;
    platform::delete_file(path_);
    return false;
}
