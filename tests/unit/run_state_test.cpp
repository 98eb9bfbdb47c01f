// The release of a run's tables: after a whole inspection, after one that a
// damaged record ended, and again on empty tables, every release step finds
// its tables freed. The reset puts back every global a run must start with,
// by a table of this file that does not come from the owners' own tables,
// and what a whole check left set. A release or reset that cannot do its
// work ends the process, with a line on standard error.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <span>
#include <string>

#include "engine/engine.h"
#include "run/run.h"
#include "test_support.h"

namespace {

// A global that a run may leave set and the next run must find at its
// start value: the scalars a workbench run sets before it reads anything,
// and those that the run's reset puts back besides. Kept apart from the
// owners' tables, so that one an owner's table forgets is still tested.
// The tables that a run's release frees are the release tests' (below).
struct ExpectedGlobal {
    const char* name;
    void (*dirty)();     // a value a run may leave
    bool (*at_start)();
    void (*put_back)();  // after a reset that forgot it, for the tests that follow
};

template <auto& global, auto start> constexpr ExpectedGlobal number(const char* name) {
    return {name, [] { global = start + 1; }, [] { return global == start; }, [] { global = start; }};
}

constexpr ExpectedGlobal expected_globals[] = {
    number<max_discr_val, 3>("max_discr_val"),
    number<target_att, 0>("target_att"),
    number<max_att, 0>("max_att"),
    number<label_att, 0>("label_att"),
    number<max_label_length, 0>("max_label_length"),
    number<input_line_number, 0>("input_line_number"),
    number<error_count, 0>("error_count"),
    number<timestamp_base_day, 0>("timestamp_base_day"),
    number<max_case, -1>("max_case"),
    number<written_condition_depth, -1>("written_condition_depth"),
    {"the token reader", [] { std::strcpy(input_line_buffer, "a, b\n"); },
     [] { return input_line_buffer[0] == '\0'; }, reset_token_reader},
    number<attribute_record_written, 0>("attribute_record_written"),
    number<min_subset_continuous, 35>("min_subset_continuous"),
    number<min_subset_discrete, 35>("min_subset_discrete"),
    number<low_tail_first, 0>("low_tail_first"),
    number<low_tail_last, -1>("low_tail_last"),
    number<high_tail_first, 0>("high_tail_first"),
    number<attribute_header_printed, 0>("attribute_header_printed"),
    number<sample_size, 0>("sample_size"),
    number<attribute_list_mode, 0>("attribute_list_mode"),
    number<last_data_case, -1>("last_data_case"),
    number<case_record_cells, 0>("case_record_cells"),
    number<case_block_records, 0>("case_block_records"),
    number<label_pool_used, 0>("label_pool_used"),
    number<label_pool_capacity, 0>("label_pool_capacity"),
    number<worker_count, 1>("worker_count"),
    {"file_path", [] { std::strcpy(file_path, "h.data"); }, [] { return file_path[0] == '\0'; },
     [] { file_path[0] = '\0'; }},
    {"analysis_file_suffix", [] { analysis_file_suffix = ".sift"; }, [] { return analysis_file_suffix[0] == '\0'; },
     [] { analysis_file_suffix = ""; }},
};

const ExpectedGlobal& expected_global(const char* name) {
    for (const ExpectedGlobal& g : expected_globals)
        if (std::strcmp(g.name, name) == 0) return g;
    ADD_FAILURE() << name << " is not in expected_globals";
    return expected_globals[0];
}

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

// Each global on its own: the checks that the unit program makes after
// every test see it set, and the reset puts it back.
TEST(ResetRunState, PutsBackEveryGlobalARunStartsWith) {
    for (const ExpectedGlobal& g : expected_globals) {
        g.dirty();
        EXPECT_TRUE(unreleased_run_step() || run_global_left_set()) << g.name << " set is not seen";
        reset_run_state();
        EXPECT_TRUE(g.at_start()) << g.name << " after the reset";
        if (!g.at_start()) g.put_back();
    }
}

// A check leaves some of them set; the reset puts back every one, so that
// nothing of one run reaches the next in the same process. The pool's stop
// flag is put back by the pool's own release, at the check's end.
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
    for (const char* name : {"worker_count", "file_path", "analysis_file_suffix"})
        EXPECT_FALSE(expected_global(name).at_start()) << name << " after the check";
    EXPECT_FALSE(stop_workers.load());
    EXPECT_NE(run_global_left_set(), nullptr);
    reset_run_state();
    for (const ExpectedGlobal& g : expected_globals) EXPECT_TRUE(g.at_start()) << g.name << " after the reset";
    const char* left = run_global_left_set();
    EXPECT_EQ(left, nullptr) << left << " after the reset";
    file_stem = "undefined";
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// The checks after the release and the reset run in every build. A failed
// one ends the process (a later run would start from this one's state),
// naming what was left on standard error. Each is run in a child process.
class RunStateDeathTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// A main thread's context without the workers' (the pool makes the latter
// first) is a pool that its release cannot see.
TEST_F(RunStateDeathTest, ReleaseThatLeavesTablesEndsTheProcess) {
    EXPECT_DEATH(
        {
            static PathContext context{};
            main_context = &context;
            release_run_tables();
        },
        "internal error: a release left tables held: worker pool");
}

TEST_F(RunStateDeathTest, ResetThatLeavesAGlobalEndsTheProcess) {
    static constexpr RunGlobal stuck[] = {{"stuck", [] {}, [] { return false; }}};
    EXPECT_DEATH(reset_run_globals(stuck), "internal error: a reset left a global set: stuck");
}

}  // namespace
