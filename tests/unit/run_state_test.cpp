// The release of a run's tables: after a whole inspection, after one that a
// damaged record ended, and again on empty tables, every release step finds
// its tables freed.
#include <gtest/gtest.h>

#include <string>

#include "run/run.h"
#include "test_support.h"

namespace {

const std::string fixture_stem = std::string(QUORVEX_SOURCE_DIR) + "/tests/data/inspect_records/conditions";

void expect_released() {
    const char* step = unreleased_run_step();
    EXPECT_EQ(step, nullptr) << "left by the release: " << (step ? step : "");
}

class ReleaseRunTables : public RunStateTest {};

TEST_F(ReleaseRunTables, ReleasesAWholeInspectionAndIsSafeTwice) {
    CapturedOutput out;
    file_stem = fixture_stem.c_str();
    error_count = 0;
    char name[] = "quorvex-inspect";
    std::string stem_word = "-f" + fixture_stem;
    char* argv[] = {name, stem_word.data()};
    option_index = 1;
    ASSERT_EQ(inspector_main(2, argv), 0);
    EXPECT_NE(out.text().find("6 possible anomalies identified"), std::string::npos);
    expect_released();
    release_run_tables();
    expect_released();
    file_stem = "undefined";
}

// The run ends inside the record loop (message 30): the cases are
// reordered, their copy is made and the record tables exist. The release's
// own check sees them before the release.
TEST_F(ReleaseRunTables, ReleasesWhatARunEndedByADamagedRecordLeft) {
    const std::string stem = std::string(QUORVEX_SOURCE_DIR) + "/tests/data/inspect_corrupt/r21_score";
    CapturedOutput out;
    file_stem = stem.c_str();
    error_count = 0;
    switch_analysis_file(".sift", false);
    read_cases(open_stem_file(".cases", "r"), true);
    keep_case_order();
    bool ended = false;
    try {
        apply_saved_analysis();
    } catch (const RunEnd&) {
        ended = true;
    }
    EXPECT_TRUE(ended);
    EXPECT_NE(out.text().find("(entry \"21++\")"), std::string::npos);
    EXPECT_NE(unreleased_run_step(), nullptr);
    release_run_tables();
    expect_released();
    file_stem = "undefined";
}

}  // namespace
