// Helpers shared by the unit tests: capture the run's output in memory.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>

#include "data/data.h"

// prefix followed by the decimal digits of n (a helper that also keeps
// GCC 12 from a false -Wrestrict warning on literal + std::string).
inline std::string numbered(const char* prefix, long long n) {
    std::string s(prefix);
    s += std::to_string(n);
    return s;
}

// Sends the run's output to a temporary file for the lifetime of the object.
class CapturedOutput {
public:
    CapturedOutput() : old_(run_context.output), file_(std::tmpfile()) { run_context.output = file_; }
    ~CapturedOutput() {
        run_context.output = old_;
        if (file_) std::fclose(file_);
    }
    std::string text() const {
        std::fflush(file_);
        std::string s;
        std::rewind(file_);
        for (int c; (c = std::fgetc(file_)) != EOF;) s += static_cast<char>(c);
        return s;
    }
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

private:
    std::FILE* old_;
    std::FILE* file_;
};

// A temporary file holding the given bytes, opened for reading from its
// start (tmpfile is binary on both platforms).
class TextFile {
public:
    explicit TextFile(const std::string& bytes) : file_(std::tmpfile()) {
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file_);
        std::rewind(file_);
    }
    ~TextFile() {
        if (file_) std::fclose(file_);
    }
    std::FILE* get() const { return file_; }
    // Hands the stream to a reader that closes it.
    std::FILE* release() {
        std::FILE* f = file_;
        file_ = nullptr;
        return f;
    }
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

private:
    std::FILE* file_;
};

// What a reader wrote and whether it ended the run.
struct ReadResult {
    std::string output;
    bool ended = false;
};

// Reads text as the `.names` file of a fresh run (all tables released first).
inline ReadResult read_names_text(const std::string& text) {
    reset_data_tables();
    std::strcpy(file_path, "t.names");
    TextFile file(text);
    CapturedOutput out;
    ReadResult r;
    try {
        read_names(file.release());
    } catch (const RunEnd&) {
        r.ended = true;
    }
    r.output = out.text();
    return r;
}

// Reads text as a case file named path (first: it starts the case array,
// after the cases of an earlier read are released).
inline ReadResult read_cases_text(const std::string& text, const char* path = "t.data", bool first = true) {
    if (first) free_cases();
    std::strcpy(file_path, path);
    TextFile file(text);
    CapturedOutput out;
    ReadResult r;
    try {
        read_cases(file.release(), first);
    } catch (const RunEnd&) {
        r.ended = true;
    }
    r.output = out.text();
    return r;
}
