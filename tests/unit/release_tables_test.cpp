// The end-of-run release: after a whole inspection, and again on empty
// tables, every table is null and every count back at its empty value.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "inspect/inspect.h"
#include "test_support.h"

namespace {

const std::string fixture_stem = std::string(QUORVEX_SOURCE_DIR) + "/tests/data/inspect_records/conditions";

// After a release, every table is null, `max_case` is -1, and the pool, caveat and description
// counts are 0.
void expect_released() {
    EXPECT_EQ(analysis_file, nullptr);
    EXPECT_EQ(att_name, nullptr);
    EXPECT_EQ(special_status, nullptr);
    EXPECT_EQ(max_att_val, nullptr);
    EXPECT_EQ(att_value_name, nullptr);
    EXPECT_EQ(att_def, nullptr);
    EXPECT_EQ(att_prec, nullptr);
    EXPECT_EQ(log_scale, nullptr);
    EXPECT_EQ(low_limit, nullptr);
    EXPECT_EQ(high_limit, nullptr);
    EXPECT_EQ(has_na, nullptr);
    EXPECT_EQ(cases, nullptr);
    EXPECT_EQ(saved_case_order, nullptr);
    EXPECT_EQ(case_block_current, nullptr);
    EXPECT_EQ(label_pool, nullptr);
    EXPECT_EQ(label_pool_used, 0);
    EXPECT_EQ(max_case, -1);
    EXPECT_EQ(condition_bits_buffer, nullptr);
    EXPECT_EQ(value_score, nullptr);
    EXPECT_EQ(depth_last_case, nullptr);
    EXPECT_EQ(caveats, nullptr);
    EXPECT_EQ(caveat_count, 0);
    EXPECT_EQ(inspection_context, nullptr);
    EXPECT_EQ(description_mutex, nullptr);
    EXPECT_EQ(descriptions, nullptr);
    EXPECT_EQ(description_count, 0);
    EXPECT_EQ(description_capacity, 0);
}

// `inspector_main` releases the tables itself at its end. A second `clean_up_inspection` on
// released tables must leave them released.
TEST(CleanUpInspection, ReleasesAWholeInspectionAndIsSafeTwice) {
    CapturedOutput out;
    file_stem = fixture_stem.c_str();
    error_count = 0;
    char name[] = "quorvex-inspect";
    std::string stem_word = "-f" + fixture_stem;
    char* argv[] = {name, stem_word.data()};
    // Option parsing starts after the program name.
    option_index = 1;
    ASSERT_EQ(inspector_main(2, argv), 0);
    EXPECT_NE(out.text().find("6 possible anomalies identified"), std::string::npos);
    expect_released();
    clean_up_inspection();
    expect_released();
    // Puts back the stem value the other tests expect.
    file_stem = "undefined";
}

// The run ends inside the record loop (message 30): the cases are
// reordered, their copy is made and the record tables exist.
TEST(CleanUpInspection, ReleasesWhatARunEndedByADamagedRecordLeft) {
    const std::string stem = std::string(QUORVEX_SOURCE_DIR) + "/tests/data/inspect_corrupt/r21_score";
    CapturedOutput out;
    file_stem = stem.c_str();
    error_count = 0;
    switch_analysis_file(".sift", false);
    read_cases(open_stem_file(".cases", "r"), true);
    // Makes the copy of the case order by hand, so that the release must also free
    // `saved_case_order`.
    saved_case_order = calloc_array<CaseRecord>(static_cast<std::uint64_t>(max_case + 1));
    std::memcpy(saved_case_order, cases, sizeof(CaseRecord) * (max_case + 1));
    bool ended = false;
    try {
        // The damaged record ends the run by throwing RunEnd, which leaves the record tables
        // allocated.
        apply_saved_analysis();
    } catch (const RunEnd&) {
        ended = true;
    }
    EXPECT_TRUE(ended);
    EXPECT_NE(out.text().find("(entry \"21++\")"), std::string::npos);
    clean_up_inspection();
    expect_released();
    file_stem = "undefined";
}

// Null input to each release routine does nothing and leaves `descriptions` null.
TEST(FreeAnomalyDescription, NullDescriptionAndNullArrayDoNothing) {
    free_anomaly_description(nullptr);
    free_string_array(nullptr, 1, 5);
    free_anomaly_descriptions();
    EXPECT_EQ(descriptions, nullptr);
}

}  // namespace
