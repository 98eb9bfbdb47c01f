// Helpers shared by the unit tests: capture the run's output in memory.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "data/data.h"
#include "run/run.h"

// prefix followed by the decimal digits of n (a helper that also keeps
// GCC 12 from a false -Wrestrict warning on literal + std::string).
inline std::string numbered(const char* prefix, long long n) {
    std::string s(prefix);
    s += std::to_string(n);
    return s;
}

// A name under the temporary folder that no other test program uses at the
// same time (CTest runs each test in a process of its own, many at once,
// and other builds may run theirs): prefix, the running test's name and a
// clock tick. Nothing is created.
inline std::filesystem::path unique_temp_path(const char* prefix) {
    const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name(prefix);
    name += '-';
    name += test ? test->name() : "none";
    name += '-';
    name += std::to_string(tick);
    return std::filesystem::temp_directory_path() / name;
}

// A test that works on the run's global tables (the attribute tables, the
// cases, the check's set-up and worker pool, the descriptions) or its
// option settings: at its end the code's own resets release whatever the
// test made and put every global of the run and every setting back to its
// start value, so the next test starts as in a fresh process (the tests'
// entry checks it after every test).
class RunStateTest : public ::testing::Test {
protected:
    void TearDown() override {
        reset_run_state();
        reset_option_settings();
    }
};

// A test whose files lie in a folder of its own under the temporary folder
// (unique_temp_path(prefix)): file_stem is `<folder>/set` while it runs, and
// the folder goes at its end, with the run's state that its files left (the
// last file name formed from the stem, the count of diagnostics).
class TempStemTest : public RunStateTest {
protected:
    explicit TempStemTest(const char* prefix) : prefix_(prefix) {}
    void SetUp() override {
        folder_ = unique_temp_path(prefix_);
        std::filesystem::create_directories(folder_);
        stem_ = (folder_ / "set").string();
        old_stem_ = file_stem;
        file_stem = stem_.c_str();
    }
    void TearDown() override {
        file_stem = old_stem_;
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        RunStateTest::TearDown();
    }
    std::filesystem::path folder_;
    std::string stem_;

private:
    const char* prefix_;
    const char* old_stem_ = nullptr;
};

// A temporary file opened for reading and writing in binary mode, gone once
// it is closed. On Linux that is std::tmpfile. The Windows runtime's
// tmpfile picks a name from the clock, deletes the file and creates it
// again, so two test programs that start at the same moment can get the
// same file; there the file has a name of its own ("D": deleted on close).
inline std::FILE* scratch_file() {
#ifdef _WIN32
    static int serial = 0;
    const std::string name = unique_temp_path("quorvex_scratch").string() + "-" + std::to_string(++serial);
    return std::fopen(name.c_str(), "w+bD");
#else
    return std::tmpfile();
#endif
}

// Sends the run's output to a temporary file for the lifetime of the object.
class CapturedOutput {
public:
    CapturedOutput() : old_(run_context.output), file_(scratch_file()) { run_context.output = file_; }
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
// start (in binary mode on both platforms).
class TextFile {
public:
    explicit TextFile(const std::string& bytes) : file_(scratch_file()) {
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
