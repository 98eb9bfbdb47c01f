// The checked output files of a run: a complete file stays, one that a run
// abandons goes (unless it is to be kept), and a write that fails deletes
// the partial file and ends the run with message 0 " for writing", unless
// the caller takes the failure itself; a read error of an input file is
// message 0 too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "data/data.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

class OutputFileTest : public TempStemTest {
protected:
    OutputFileTest() : TempStemTest("quorvex_output_file") {}
    void SetUp() override {
        TempStemTest::SetUp();
        error_count = 0;
    }
    // Message 0 counts as a diagnostic of the run.
    void TearDown() override {
        error_count = 0;
        TempStemTest::TearDown();
    }
    std::string contents(const char* suffix) const {
        std::ifstream in(stem_ + suffix, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Makes <stem><suffix> a link to a full disk (/dev/full); "" when made,
    // else why it cannot be here.
    std::string link_to_full_disk(const char* suffix) const {
        std::FILE* probe = std::fopen("/dev/full", "wb");
        if (!probe) return "no /dev/full here";
        std::fclose(probe);
        std::error_code error;
        fs::create_symlink("/dev/full", stem_ + suffix, error);
        return error ? "no symbolic links here" : "";
    }
};

TEST_F(OutputFileTest, CompleteFileStaysAndAbandonedOneGoesUnlessKept) {
    {
        OutputFile list;
        list.create(".list", "wb", false);
        list.print("%d\n", 12);
        list.write("\n", 1);
        list.close();
    }
    EXPECT_EQ(contents(".list"), "12\n\n");
    {
        OutputFile cut;
        cut.create(".cut", "wb", false);
        cut.print("%d\n", 3);
    }  // the run ended before the file was finished
    EXPECT_FALSE(fs::exists(stem_ + ".cut"));
    {
        OutputFile progress;
        progress.create(".tmp", "wb", true);
        progress.print("%s\n", "Reading training data");
        progress.flush();
    }
    EXPECT_EQ(contents(".tmp"), "Reading training data\n");
}

TEST_F(OutputFileTest, FileThatCannotBeCreatedIsMessage0ForWriting) {
    const std::string stem = (folder_ / "no_such_folder" / "set").string();
    file_stem = stem.c_str();
    CapturedOutput out;
    OutputFile list;
    EXPECT_THROW(list.create(".list", "w", false), RunEnd);
    EXPECT_EQ(out.text(), "\n*** cannot open file " + stem + ".list for writing\n");
}

// A full disk: the partial file goes, and the run ends naming it. The
// buffered text fails only when the close hands it on.
TEST_F(OutputFileTest, FailedWriteDeletesThePartialFile) {
    if (const std::string why = link_to_full_disk(".list"); !why.empty()) GTEST_SKIP() << why;
    CapturedOutput out;
    OutputFile list;
    list.create(".list", "w", false);
    list.print("%d\n", 1);
    EXPECT_THROW(list.close(), RunEnd);
    EXPECT_EQ(out.text(), "\n*** cannot open file " + stem_ + ".list for writing\n");
    EXPECT_FALSE(fs::exists(fs::symlink_status(stem_ + ".list")));
    EXPECT_FALSE(list.is_open());
}

// A file whose writer checks its own writes and goes on after a failure
// (the workbench's report): an open that fails reports nothing; the file
// keeps its name after its close; a discard deletes even a file opened to
// be kept.
TEST_F(OutputFileTest, FileLeftToItsCallerReportsNothing) {
    CapturedOutput out;
    const std::string missing = (folder_ / "no_such_folder" / "set").string();
    file_stem = missing.c_str();
    OutputFile report;
    EXPECT_FALSE(report.open(".quor", "wb", true));
    EXPECT_FALSE(report.is_open());
    EXPECT_EQ(std::string(file_path), missing + ".quor");
    file_stem = stem_.c_str();

    ASSERT_TRUE(report.open(".quor", "wb", true));
    std::fputs("kept\n", report.stream());
    EXPECT_TRUE(report.close_checked());
    EXPECT_EQ(report.stream(), nullptr);
    EXPECT_EQ(std::string(report.path()), stem_ + ".quor");
    EXPECT_EQ(contents(".quor"), "kept\n");

    ASSERT_TRUE(report.open(".newquor", "wb", true));
    std::fputs("cut\n", report.stream());
    report.discard();
    EXPECT_FALSE(fs::exists(stem_ + ".newquor"));
    EXPECT_EQ(out.text(), "");
}

// A close that fails is the caller's too: the partial file goes, and
// nothing is reported.
TEST_F(OutputFileTest, FailedCheckedCloseDeletesTheFileAndReportsNothing) {
    if (const std::string why = link_to_full_disk(".quor"); !why.empty()) GTEST_SKIP() << why;
    CapturedOutput out;
    OutputFile report;
    ASSERT_TRUE(report.open(".quor", "wb", true));
    std::fputs("lost\n", report.stream());
    EXPECT_FALSE(report.close_checked());
    EXPECT_FALSE(report.is_open());
    EXPECT_FALSE(fs::exists(fs::symlink_status(stem_ + ".quor")));
    EXPECT_EQ(out.text(), "");
}

// A stream that takes no write fails at once, whatever its buffer.
TEST_F(OutputFileTest, FailedWriteOfAStreamIsNoticedAtTheWrite) {
    {
        std::ofstream(stem_ + ".sift") << "x";
    }
    std::FILE* read_only = std::fopen((stem_ + ".sift").c_str(), "rb");
    ASSERT_NE(read_only, nullptr);
    EXPECT_FALSE(write_output_bytes(read_only, "abc", 3));
    EXPECT_TRUE(write_output_bytes(read_only, "", 0));
    CapturedOutput out;
    EXPECT_THROW(fail_output_file(read_only, (stem_ + ".sift").c_str()), RunEnd);
    EXPECT_EQ(out.text(), "\n*** cannot open file " + stem_ + ".sift for writing\n");
    EXPECT_FALSE(fs::exists(stem_ + ".sift"));
}

// A read error is never the end of a file: message 0 naming what was read.
TEST_F(OutputFileTest, ReadErrorOfAnInputFileIsMessage0) {
    {
        std::FILE* probe = std::fopen((stem_ + ".probe").c_str(), "wb");
        ASSERT_NE(probe, nullptr);
        const bool flagged = std::fgetc(probe) == EOF && std::ferror(probe);
        std::fclose(probe);
        if (!flagged) GTEST_SKIP() << "this C library flags no error reading a stream open for writing only";
    }
    std::FILE* write_only = std::fopen((stem_ + ".data").c_str(), "wb");  // gives no byte back
    ASSERT_NE(write_only, nullptr);
    reset_data_tables();
    std::snprintf(file_path, sizeof file_path, "%s.data", stem_.c_str());
    CapturedOutput out;
    EXPECT_THROW(read_cases(write_only, true), RunEnd);  // read_cases closes the stream
    EXPECT_EQ(out.text(), "\n*** cannot open file " + stem_ + ".data\n");
    free_cases();
}

}  // namespace
