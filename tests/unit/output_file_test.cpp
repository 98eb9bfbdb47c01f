// The checked output files of a run: a whole file takes its name only once
// complete, so one that a run abandons leaves an earlier file of the name as
// it was (a file kept in place stays as far as it got), and a write that
// fails deletes what was written and ends the run with message 0 " for
// writing", unless the caller takes the failure itself; a read error of an
// input file is message 0 too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "data/data.h"
#include "platform/platform.h"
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
    void write_text(const char* suffix, const std::string& text) const {
        std::ofstream(stem_ + suffix, std::ios::binary) << text;
    }
    // The names in the test's folder.
    std::set<std::string> names() const {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder_)) found.insert(entry.path().filename().string());
        return found;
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

// While a whole file is written the earlier one keeps its name and the new
// text goes to a temporary name of this process beside it; the close puts
// it in place. One that a run abandons leaves the earlier file; a file kept
// in place stays as far as it got.
TEST_F(OutputFileTest, WholeFileTakesItsNameAtItsClose) {
    write_text(".list", "earlier\n");
    {
        OutputFile list;
        list.create(".list", "wb", OutputKind::whole);
        list.print("%d\n", 12);
        list.write("\n", 1);
        list.flush();
        EXPECT_EQ(std::string(list.path()), stem_ + ".list");
        const std::string temporary = list.temporary_path();
        const std::string own = ".list." + std::to_string(platform::process_id()) + "-";
        EXPECT_EQ(temporary.rfind(stem_ + own, 0), 0u) << temporary;
        EXPECT_EQ(temporary.substr(temporary.size() - 5), ".part");
        EXPECT_EQ(names(), (std::set<std::string>{"set.list", fs::path(temporary).filename().string()}));
        EXPECT_EQ(contents(".list"), "earlier\n");
        list.close();
        EXPECT_STREQ(list.temporary_path(), "");
    }
    EXPECT_EQ(contents(".list"), "12\n\n");
    EXPECT_EQ(names(), std::set<std::string>{"set.list"});

    write_text(".sift", "earlier analysis\n");
    {
        OutputFile cut;
        cut.create(".sift", "wb", OutputKind::whole);
        cut.print("%d\n", 3);
        cut.flush();
    }  // the run ended before the file was finished
    EXPECT_EQ(contents(".sift"), "earlier analysis\n");
    {
        OutputFile cut;
        cut.create(".cut", "wb", OutputKind::whole);
        cut.print("%d\n", 3);
    }  // no earlier file: none is left
    EXPECT_EQ(names(), (std::set<std::string>{"set.list", "set.sift"}));
    {
        OutputFile progress;
        progress.create(".tmp", "wb", OutputKind::in_place);
        EXPECT_STREQ(progress.temporary_path(), "");
        progress.print("%s\n", "Reading training data");
        progress.flush();
    }
    EXPECT_EQ(contents(".tmp"), "Reading training data\n");
}

TEST_F(OutputFileTest, FileThatCannotBeCreatedIsMessage0ForWriting) {
    const std::string stem = (folder_ / "no_such_folder" / "set").string();
    file_stem = stem.c_str();
    for (const OutputKind kind : {OutputKind::whole, OutputKind::in_place}) {
        CapturedOutput out;
        error_count = 0;
        OutputFile list;
        EXPECT_THROW(list.create(".list", "w", kind), RunEnd);
        EXPECT_EQ(out.text(), "\n*** cannot open file " + stem + ".list for writing\n");
    }
}

// A name near the limit of a name, whose temporary name in full would pass
// it: the temporary name is made as long as the name itself, so the file
// is written whole wherever it could be written at all. A name past the
// limit cannot be created: message 0 names it, not a temporary name.
// Either way nothing else is left.
TEST_F(OutputFileTest, NameNearTheLimitOfANameIsWrittenWhole) {
    // "set" and 244 more characters, then ".list": 252 of the 255.
    const std::string stem = stem_ + std::string(244, 'x');
    file_stem = stem.c_str();
    {
        std::ofstream(stem + ".list", std::ios::binary) << "earlier\n";
    }
    {
        OutputFile list;
        list.create(".list", "wb", OutputKind::whole);
        const std::size_t temporary = std::string(list.temporary_path()).size();
#ifdef _WIN32
        // A whole path longer than MAX_PATH, which the system's ANSI calls
        // may refuse to look at: then the file is written in place.
        EXPECT_TRUE(temporary == 0 || temporary == stem.size() + 5) << temporary;
#else
        EXPECT_EQ(temporary, stem.size() + 5);
#endif
        list.print("%d\n", 7);
        list.close();
    }
    EXPECT_EQ(names(), std::set<std::string>{"set" + std::string(244, 'x') + ".list"});
    std::ifstream in(stem + ".list", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "7\n");

    const std::string too_long = stem_ + std::string(250, 'x');
    file_stem = too_long.c_str();
    CapturedOutput out;
    OutputFile list;
    EXPECT_THROW(list.create(".list", "wb", OutputKind::whole), RunEnd);
    EXPECT_EQ(out.text(), "\n*** cannot open file " + too_long + ".list for writing\n");
    EXPECT_EQ(names().size(), 1u);
}

// A file its owner protected is not replaced behind its back: it is
// written in place, so it cannot be created, as any file that cannot be
// opened for writing, and stays as it was.
TEST_F(OutputFileTest, ReadOnlyFileIsNotReplaced) {
    write_text(".list", "earlier\n");
    const fs::path list_path = stem_ + ".list";
    fs::permissions(list_path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    if (std::FILE* probe = std::fopen(list_path.string().c_str(), "ab")) {
        std::fclose(probe);
        fs::permissions(list_path, fs::perms::owner_all);
        GTEST_SKIP() << "this process writes files that are read-only (the superuser)";
    }
    CapturedOutput out;
    OutputFile list;
    EXPECT_THROW(list.create(".list", "wb", OutputKind::whole), RunEnd);
    EXPECT_EQ(out.text(), "\n*** cannot open file " + stem_ + ".list for writing\n");
    fs::permissions(list_path, fs::perms::owner_all);
    EXPECT_EQ(contents(".list"), "earlier\n");
    EXPECT_EQ(names(), std::set<std::string>{"set.list"});
}

// A full disk, as a link to the device: a name that is no regular file is
// written in place, the partial file goes, and the run ends naming it. The
// buffered text fails only when the close hands it on.
TEST_F(OutputFileTest, FailedWriteDeletesThePartialFile) {
    if (const std::string why = link_to_full_disk(".list"); !why.empty()) GTEST_SKIP() << why;
    CapturedOutput out;
    OutputFile list;
    list.create(".list", "w", OutputKind::whole);
    EXPECT_STREQ(list.temporary_path(), "");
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
    EXPECT_FALSE(report.open(".quor", "wb", OutputKind::in_place));
    EXPECT_FALSE(report.is_open());
    EXPECT_EQ(std::string(file_path), missing + ".quor");
    file_stem = stem_.c_str();

    ASSERT_TRUE(report.open(".quor", "wb", OutputKind::in_place));
    std::fputs("kept\n", report.stream());
    EXPECT_TRUE(report.close_checked());
    EXPECT_EQ(report.stream(), nullptr);
    EXPECT_EQ(std::string(report.path()), stem_ + ".quor");
    EXPECT_EQ(contents(".quor"), "kept\n");

    ASSERT_TRUE(report.open(".newquor", "wb", OutputKind::in_place));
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
    ASSERT_TRUE(report.open(".quor", "wb", OutputKind::in_place));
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
    std::fclose(read_only);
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
