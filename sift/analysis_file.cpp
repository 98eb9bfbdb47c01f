// The analysis file <stem>.sift as a stream: its opening, the checked
// writes through which the header and every record reach it, its close and
// its discard.
//
// A check writes the file through analysis_output, an OutputFile, so its
// writes, flush and close are checked as every output file's are; an
// inspection reads it through analysis_file. Written "wb" and read "rb", so
// lines end in a bare line feed on every platform. Only the thread that
// runs the check or the inspection touches the file; workers never do.
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "sift/sift.h"

OutputFile analysis_output;
std::FILE* analysis_file = nullptr;

namespace {

// The name of the file analysis_file reads, for message 0 on a read error.
char analysis_file_path[FILE_PATH_CAPACITY] = "";

// Closes the file being read, if any; a file only read needs no check.
void close_read_file() {
    std::FILE* file = analysis_file;
    if (!file) return;
    analysis_file = nullptr;
    std::fclose(file);
}

}  // namespace

bool open_analysis_file(const char* suffix, bool write) {
    // Written under a temporary name and put in place by its close: cut
    // short it would pass for a whole analysis, so a run that ends before
    // the close deletes it and leaves an earlier analysis as it was.
    if (write) return analysis_output.open(suffix, "wb", OutputKind::whole);
    analysis_file = open_stem_file(suffix, "rb");
    if (!analysis_file) return false;
    std::memcpy(analysis_file_path, file_path, sizeof analysis_file_path);
    return true;
}

bool analysis_file_is_written() { return analysis_output.is_open(); }

void write_analysis_text(const char* text, std::size_t length) { analysis_output.write(text, length); }

void write_analysis_text(const std::string& text) { write_analysis_text(text.data(), text.size()); }

void close_analysis_file() {
    close_read_file();
    // A full disk often shows only when the buffer is flushed or the file
    // closed: both are checked like every write.
    analysis_output.close();
}

void fail_analysis_read() { fail_input_file(analysis_file_path); }

void discard_analysis_file() {
    close_read_file();
    analysis_output.abandon();
}

bool analysis_file_released() { return analysis_file == nullptr && !analysis_output.is_open(); }
