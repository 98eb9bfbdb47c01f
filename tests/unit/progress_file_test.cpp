#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine_tables.h"
#include "test_support.h"

namespace {

// Read in text mode, as it was written (line ends are the platform's).
std::string read_file(const char* path) {
    std::string s;
    if (std::FILE* f = std::fopen(path, "r")) {
        for (int c; (c = std::fgetc(f)) != EOF;) s += static_cast<char>(c);
        std::fclose(f);
    }
    return s;
}

// The lines of a run over `count` cases of one attribute named `name`:
// reading, preliminaries (counts draw nothing), checking with the counts
// given, reporting.
std::string progress_lines(int count, const char* name, const std::vector<int>& counts) {
    build_tables({{name}}, std::vector<std::vector<AttValue>>(static_cast<std::size_t>(count), {cont(1)}));
    // A stem of this test's own: CTest runs the tests of this file at once.
    const std::string stem = unique_temp_path("progress_file_test").string();
    const std::string path = stem + ".tmp";
    file_stem = stem.c_str();
    {
        ProgressFile file;
        ProgressSinkScope scope(&file);
        set_progress_phase(PHASE_READING_TRAINING);
        report_progress(-1);
        set_progress_phase(PHASE_PRELIMINARIES);
        report_progress(-1);
        report_progress(count);
        set_progress_phase(PHASE_CHECKING);
        report_progress(-1);
        for (int n : counts) report_progress(n);
        set_progress_phase(PHASE_REPORTING);
        report_progress(-1);
    }
    const std::string text = read_file(path.c_str());
    std::remove(path.c_str());
    file_stem = "undefined";
    return text;
}

class ProgressFile : public RunStateTest {};

// With 40 cases the bar is full only at the last case (39 x 20 / 40.01
// rounds to 19); counts past all cases stop there and draw nothing new.
TEST_F(ProgressFile, BarOfFortyCases) {
    EXPECT_EQ(progress_lines(40, "x", {39, 1, 5}),
              "Reading training data\n"
              "Preliminaries for x                    \n"
              "Checking x                      ....................  (0 cases checked)\n"
              "Checking x                      >>>>>>>>>>>>>>>>>>>.  (39 cases checked)\n"
              "Checking x                      >>>>>>>>>>>>>>>>>>>>  (40 cases checked)\n"
              "Reporting anomalies\n");
}

// With 41 cases one short of all already gives the full bar; a name longer
// than 21 characters is cut to 21.
TEST_F(ProgressFile, BarOfFortyOneCasesAndLongName) {
    EXPECT_EQ(progress_lines(41, "a_rather_long_attribute_name", {40, 1}),
              "Reading training data\n"
              "Preliminaries for a_rather_long_attribu\n"
              "Checking a_rather_long_attribu  ....................  (0 cases checked)\n"
              "Checking a_rather_long_attribu  >>>>>>>>>>>>>>>>>>>>  (40 cases checked)\n"
              "Reporting anomalies\n");
}

}  // namespace
