// The release of a run's tables: after a whole inspection, after one that a
// damaged record ended, and again on empty tables, every release step finds
// its tables freed. The reset after a whole check puts back what the check
// left set.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "engine/engine.h"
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

// A check leaves these globals set; the reset puts each back to what a
// fresh process has, so that nothing of one run reaches the next in the
// same process. The pool's stop flag is put back by the pool's own release,
// at the check's end.
TEST_F(ReleaseRunTables, ResetPutsBackWhatACheckLeftSet) {
    const std::filesystem::path folder = unique_temp_path("quorvex-reset");
    std::filesystem::create_directories(folder);
    const std::filesystem::path examples = std::filesystem::path(QUORVEX_SOURCE_DIR) / "examples";
    for (const char* suffix : {".names", ".data"})
        std::filesystem::copy_file(examples / (std::string("hospital") + suffix),
                                   folder / (std::string("hospital") + suffix));
    const std::string stem = (folder / "hospital").string();
    file_stem = stem.c_str();
    worker_count = 3;
    {
        CapturedOutput out;
        check_data_set(get_time_seconds());
        EXPECT_NE(out.text().find("4 possible anomalies identified"), std::string::npos);
    }
    struct Global {
        const char* name;
        bool (*at_start)();
        bool left_by_check;
    };
    const Global globals[] = {
        {"worker_count", [] { return worker_count == 1; }, true},
        {"file_path", [] { return file_path[0] == '\0'; }, true},
        {"analysis_file_suffix", [] { return std::strcmp(analysis_file_suffix, "") == 0; }, true},
        {"stop_workers", [] { return !stop_workers.load(); }, false},
    };
    for (const Global& g : globals) EXPECT_EQ(g.at_start(), !g.left_by_check) << g.name << " after the check";
    EXPECT_NE(run_global_left_set(), nullptr);
    reset_run_state();
    for (const Global& g : globals) EXPECT_TRUE(g.at_start()) << g.name << " after the reset";
    const char* left = run_global_left_set();
    EXPECT_EQ(left, nullptr) << left << " after the reset";
    file_stem = "undefined";
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace
