// The analysis file <stem>.sift as a stream: its opening, the checked
// writes through which the header and every record reach it, its close and
// its discard.
//
// Written "wb" and read "rb", so lines end in a bare line feed on every
// platform. Only the thread that runs the check or the inspection touches
// the file; workers never do.
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "sift/sift.h"

std::FILE* analysis_file = nullptr;

namespace {

// State of the open analysis file, kept with it.
bool analysis_file_writing = false;                // opened "wb" (else "rb")
char analysis_file_path[FILE_PATH_CAPACITY] = "";  // its name, for the write-failure message

[[noreturn]] void fail_analysis_write() {
    std::FILE* file = analysis_file;
    analysis_file = nullptr;
    fail_output_file(file, analysis_file_path);
}

}  // namespace

bool open_analysis_file(const char* suffix, bool write) {
    analysis_file = open_stem_file(suffix, write ? "wb" : "rb");
    if (!analysis_file) return false;
    analysis_file_writing = write;
    std::memcpy(analysis_file_path, file_path, sizeof analysis_file_path);
    return true;
}

bool analysis_file_is_written() { return analysis_file && analysis_file_writing; }

void write_analysis_text(const char* text, std::size_t length) {
    if (!analysis_file) return;
    if (!write_output_bytes(analysis_file, text, length)) fail_analysis_write();
}

void write_analysis_text(const std::string& text) { write_analysis_text(text.data(), text.size()); }

void close_analysis_file() {
    std::FILE* file = analysis_file;
    if (!file) return;
    if (!analysis_file_writing) {
        analysis_file = nullptr;
        std::fclose(file);
        return;
    }
    // A full disk often shows only when the buffer is flushed or the file
    // closed: both are checked like every write.
    analysis_file = nullptr;
    if (!close_output_stream(file)) fail_output_file(nullptr, analysis_file_path);
}

void fail_analysis_read() { fail_input_file(analysis_file_path); }

void discard_analysis_file() {
    std::FILE* file = analysis_file;
    if (!file) return;
    analysis_file = nullptr;
    // Unchecked: the file is going, whatever its buffer still held.
    std::fclose(file);
    if (analysis_file_writing) platform::delete_file(analysis_file_path);
    analysis_file_writing = false;
}

bool analysis_file_released() { return analysis_file == nullptr; }
