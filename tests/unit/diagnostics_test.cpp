// Numbered diagnostics, the error limit and the allocation wrappers.
#include <gtest/gtest.h>

#include <cstring>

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

TEST(Diagnostics, FirstMessageOpensWithABlankLine) {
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

TEST(Diagnostics, FatalMessagesAndTheirPrefixes) {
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

TEST(Diagnostics, EleventhMessageEndsTheRun) {
    start_run();
    CapturedOutput out;
    for (int i = 0; i < ERROR_LIMIT; i++) EXPECT_NO_THROW(report_error(MessageCode::unexpected_eof, "", ""));
    EXPECT_THROW(report_error(MessageCode::unexpected_eof, "", ""), RunEnd);
    const std::string s = out.text();
    EXPECT_NE(s.find("unexpected end of file\n\nError limit exceeded\n"), std::string::npos);
    EXPECT_EQ(max_case, 4);  // back at the last complete case
}

TEST(Diagnostics, ZeroSizedRequestsGiveNull) {
    EXPECT_EQ(malloc_or_die(0), nullptr);
    EXPECT_EQ(calloc_or_die(0, 8), nullptr);
    void* block = malloc_or_die(8);
    EXPECT_EQ(realloc_or_die(block, 0), nullptr);  // the old block is left as it was
    std::free(block);
}

TEST(Diagnostics, ImpossibleSizeIsMessage8) {
    start_run();
    CapturedOutput out;
    EXPECT_THROW(calloc_or_die(UINT64_MAX / 2, 16), RunEnd);
    EXPECT_EQ(out.text(), "\n*** unable to allocate sufficient memory\n");
}

TEST(Diagnostics, StemTooLongForTheFileName) {
    const std::string stem(600, 's');
    const char* old = file_stem;
    file_stem = stem.c_str();
    EXPECT_EQ(open_stem_file(".names", "r"), nullptr);
    EXPECT_EQ(std::strlen(file_path), static_cast<std::size_t>(FILE_PATH_CAPACITY - 1));
    file_stem = old;
}

TEST(Diagnostics, WorkerCountIsOneToEight) {
    set_worker_count();
    EXPECT_GE(worker_count, 1);
    EXPECT_LE(worker_count, 8);
}
