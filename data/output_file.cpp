// The checked writes of every output file of a run, and the read error of
// an input file.
//
// A write that fails (a full disk, the file-size limit, a device that takes
// nothing) is never left for the run to end with status 0: the partial file
// is deleted, since a `.list` or `.sift` cut short would be read as
// complete, and the run ends with message 0 " for writing" naming the file.
// Many failures show only when the stream's buffer is handed to the file, so
// the flush and the close are checked as every write is, and the stream's
// error indicator (sticky) catches a failure of any earlier call.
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

void OutputFile::abandon() {
    std::FILE* stream = stream_;
    if (!stream) return;
    stream_ = nullptr;
    std::fclose(stream);
    if (!keep_when_abandoned_) platform::delete_file(path_);
}

void OutputFile::discard() {
    keep_when_abandoned_ = false;
    abandon();
}

bool OutputFile::open(const char* suffix, const char* mode, bool keep_when_abandoned) {
    stream_ = open_stem_file(suffix, mode);
    if (!stream_) return false;
    keep_when_abandoned_ = keep_when_abandoned;
    std::memcpy(path_, file_path, sizeof path_);
    return true;
}

void OutputFile::create(const char* suffix, const char* mode, bool keep_when_abandoned) {
    if (!open(suffix, mode, keep_when_abandoned)) report_error(MessageCode::cannot_open, "", " for writing");
}

void OutputFile::fail() {
    std::FILE* stream = stream_;
    stream_ = nullptr;
    fail_output_file(stream, path_);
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
    if (close_output_stream(stream)) return true;
    platform::delete_file(path_);
    return false;
}
