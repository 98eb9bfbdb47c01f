// Numbered diagnostics, the error limit, the allocation wrappers, the
// diagnostics of pool tasks, the opening of data-set files and the run's
// output that cannot be written.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>

#include "data/data.h"
#include "test_support.h"

namespace {
void start_run() {
    error_count = 0;
    input_line_number = 7;
    std::strcpy(file_path, "x.data");
    max_case = 5;
}
}  // namespace

class Diagnostics : public RunStateTest {};

TEST_F(Diagnostics, FirstMessageOpensWithABlankLine) {
    start_run();
    CapturedOutput out;
    report_error(MessageCode::bad_value, "temp", "12abc");
    report_error(MessageCode::too_many_values, "colour", 3);
    report_error(MessageCode::missing_name, "", ",");
    EXPECT_EQ(out.text(),
              "\n*** line 7 of `x.data': bad value of `12abc' for attribute `temp'\n"
              "*** line 7 of `x.data': too many values for attribute `colour' (max 3)\n"
              "*** line 7 of `x.data': missing name or value before `,'\n");
    EXPECT_EQ(error_count, 3);
}

TEST_F(Diagnostics, FatalMessagesAndTheirPrefixes) {
    struct Case { MessageCode code; const char* text; };
    const Case cases[] = {
        {MessageCode::cannot_open, "\n*** cannot open file x.data for writing\n"},
        {MessageCode::out_of_memory, "\n*** unable to allocate sufficient memory\n"},
        {MessageCode::overlength_name, "\n*** line 7 of `x.data': overlength name: check data file formats\n"},
        {MessageCode::sift_corrupted, "\n*** sift file corrupted (entry \"att\")\n"},
    };
    for (const Case& c : cases) {
        start_run();
        CapturedOutput out;
        EXPECT_THROW(report_error(c.code, c.code == MessageCode::sift_corrupted ? "att" : "",
                                  c.code == MessageCode::cannot_open ? " for writing" : ""),
                     RunEnd);
        EXPECT_EQ(out.text(), c.text) << static_cast<int>(c.code);
    }
}

TEST_F(Diagnostics, EleventhMessageEndsTheRun) {
    start_run();
    CapturedOutput out;
    for (int i = 0; i < ERROR_LIMIT; i++) EXPECT_NO_THROW(report_error(MessageCode::unexpected_eof, "", ""));
    EXPECT_THROW(report_error(MessageCode::unexpected_eof, "", ""), RunEnd);
    const std::string s = out.text();
    EXPECT_NE(s.find("unexpected end of file\n\nError limit exceeded\n"), std::string::npos);
    EXPECT_EQ(max_case, 4);  // back at the last complete case
}

TEST_F(Diagnostics, ZeroSizedRequestsGiveNull) {
    EXPECT_EQ(malloc_or_die(0), nullptr);
    EXPECT_EQ(calloc_or_die(0, 8), nullptr);
    void* block = malloc_or_die(8);
    EXPECT_EQ(realloc_or_die(block, 0), nullptr);  // the old block is left as it was
    std::free(block);
}

TEST_F(Diagnostics, ImpossibleSizeIsMessage8) {
    start_run();
    CapturedOutput out;
    EXPECT_THROW(calloc_or_die(UINT64_MAX / 2, 16), RunEnd);
    EXPECT_EQ(out.text(), "\n*** unable to allocate sufficient memory\n");
}

// A growing table: by its step while small, then by half, at least to
// what it needs, and never past its limit, where the size it reaches is the
// limit itself; only a need past the limit is message 8.
TEST_F(Diagnostics, GrownCapacityByHalfWithinTheLimit) {
    struct Case { std::int64_t capacity, needed, step, limit, grown; };
    const Case table[] = {
        {0, 1, 100, INT32_MAX, 100},            // a table made by its first growth
        {100, 101, 100, INT32_MAX, 200},        // by the step while half is less
        {200, 201, 100, INT32_MAX, 300},
        {300, 301, 100, INT32_MAX, 450},        // then by half
        {450, 451, 100, INT32_MAX, 675},
        {1000, 5000, 100, INT32_MAX, 5000},     // at least what is needed
        {100, 101, 2048, INT32_MAX - 1, 2148},  // the case array's first growth
        {2000000000, 2000000001, 100, INT32_MAX, INT32_MAX},  // clamped to the limit
        {2147450000, 2147450001, 32768, 2147450880, 2147450880},
        {INT32_MAX - 1, INT32_MAX, 1, INT32_MAX, INT32_MAX},  // the last entry
        {INT64_MAX - 10, INT64_MAX - 9, 10000, INT64_MAX, INT64_MAX},  // no wrap past the type
    };
    for (const Case& c : table)
        EXPECT_EQ(grown_capacity(c.capacity, c.needed, c.step, c.limit), c.grown) << c.capacity << " " << c.needed;

    for (const std::int64_t needed : {std::int64_t{INT32_MAX} + 1, std::int64_t{INT64_MAX}}) {
        start_run();
        CapturedOutput out;
        EXPECT_THROW(grown_capacity(INT32_MAX, needed, 100, INT32_MAX), RunEnd);
        EXPECT_EQ(out.text(), "\n*** unable to allocate sufficient memory\n") << needed;
    }
}

TEST_F(Diagnostics, StemTooLongForTheFileName) {
    const std::string stem(600, 's');
    const char* old = file_stem;
    file_stem = stem.c_str();
    EXPECT_EQ(open_stem_file(".names", "r"), nullptr);
    EXPECT_EQ(std::strlen(file_path), static_cast<std::size_t>(FILE_PATH_CAPACITY - 1));
    file_stem = old;
}

TEST_F(Diagnostics, WorkerCountIsOneToEight) {
    set_worker_count();
    EXPECT_GE(worker_count, 1);
    EXPECT_LE(worker_count, 8);
}

namespace {

// A folder of its own for the tests that make files.
class DiagnosticsFiles : public TempStemTest {
protected:
    DiagnosticsFiles() : TempStemTest("quorvex_diagnostics") {}
    void TearDown() override {
        run_context = RunContext{};
        TempStemTest::TearDown();
    }
};

int failures_reported = 0;
void count_failure() { failures_reported += 1; }

}  // namespace

// A directory never opens (on Linux fopen would open one for reading), and
// only a name that no file has counts as an absent file.
TEST_F(DiagnosticsFiles, DirectoriesNeverOpenAndOnlyMissingFilesAreAbsent) {
    std::filesystem::create_directory(stem_ + ".test");
    EXPECT_EQ(open_stem_file(".test", "r"), nullptr);
    EXPECT_FALSE(stem_file_absent());
    EXPECT_EQ(open_stem_file(".data", "r"), nullptr);
    EXPECT_TRUE(stem_file_absent());
    const std::string long_stem(600, 's');
    file_stem = long_stem.c_str();
    EXPECT_EQ(open_stem_file(".data", "r"), nullptr);
    EXPECT_FALSE(stem_file_absent());  // the name does not fit: no answer about a file
}

// A write to the run's output that fails ends the run, reported once
// through the hook; nothing more is written, and the final flush fails too.
TEST_F(DiagnosticsFiles, OutputThatCannotBeWrittenEndsTheRunOnce) {
    {
        std::FILE* create = std::fopen((stem_ + ".out").c_str(), "wb");
        ASSERT_NE(create, nullptr);
        std::fclose(create);
    }
    std::FILE* read_only = std::fopen((stem_ + ".out").c_str(), "rb");  // takes no write
    ASSERT_NE(read_only, nullptr);
    run_context = RunContext{};
    run_context.output = read_only;
    run_context.output_failed = count_failure;
    failures_reported = 0;
    EXPECT_THROW(out_text("a line\n"), RunEnd);
    EXPECT_TRUE(run_context.output_lost);
    EXPECT_NO_THROW(out_printf("%d more\n", 2));  // the run is ending: nothing is written
    EXPECT_FALSE(flush_run_output());
    EXPECT_EQ(failures_reported, 1);
    std::fclose(read_only);
}

// Inside a deferred scope (a pool task or job) a diagnostic is thrown with
// copies of its fields and nothing is written or counted; the run's own
// thread writes it later, with file_path as it was.
TEST_F(Diagnostics, DeferredInsideAPoolTaskAndWrittenLater) {
    start_run();
    CapturedOutput out;
    DeferredDiagnostic kept{};
    bool thrown = false;
    {
        DeferredDiagnosticsScope deferred;
        EXPECT_TRUE(diagnostics_deferred());
        try {
            report_error(MessageCode::cannot_open, "", " for writing");
        } catch (const DeferredDiagnostic& d) {
            kept = d;
            thrown = true;
        }
        // Memory is std::bad_alloc there, for the pool to hand on.
        EXPECT_THROW(calloc_or_die(UINT64_MAX / 2, 16), std::bad_alloc);
    }
    EXPECT_FALSE(diagnostics_deferred());
    ASSERT_TRUE(thrown);
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(error_count, 0);
    std::strcpy(file_path, "another.file");
    EXPECT_THROW(report_deferred(kept), RunEnd);
    EXPECT_EQ(out.text(), "\n*** cannot open file x.data for writing\n");
}

namespace {
// The status a road's entry gives for what ended it.
template <class Road> int end_status_of(Road road) {
    try {
        road();
        return 0;
    } catch (...) {
        return run_end_status();
    }
}
}  // namespace

// The end of a run as a status: a RunEnd's own, and a std::bad_alloc from
// the C++ library becomes message 8 and status 1; anything else goes on.
TEST_F(Diagnostics, RunEndStatusTurnsTheEndOfARunIntoItsStatus) {
    start_run();
    CapturedOutput out;
    EXPECT_EQ(end_status_of([] { end_run(3); }), 3);
    EXPECT_EQ(out.text(), "");
    EXPECT_THROW(end_status_of([] { throw std::logic_error("not an end of a run"); }), std::logic_error);
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(end_status_of([] { throw std::bad_alloc(); }), 1);
    EXPECT_EQ(out.text(), "\n*** unable to allocate sufficient memory\n");
}
