#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine_tables.h"
#include "run/run.h"
#include "test_support.h"

namespace {

// What the screening of one continuous attribute x left behind.
struct Screening {
    std::string output;    // lines under the attribute's heading
    std::string records;   // "2" and "3" records written to the analysis file
    bool log_scale;
    bool excluded;         // SSTAT_NOT_CHECKED added
    float low_limit;
    float high_limit;
};

// Screens x over the given values as the preliminaries do, with saving on:
// the check's start and the start of the attribute's screening (missing
// values first), then prepare_continuous_attribute on the known ones.
Screening screen(const std::vector<AttValue>& cells) {
    std::vector<std::vector<AttValue>> rows;
    for (AttValue c : cells) rows.push_back({c});
    build_tables({{"x"}}, rows);
    set_up_check(1, 1);
    start_check_driver();
    target_att = 1;
    // The records go to an analysis file of their own, opened as a check
    // opens it but without the header.
    const std::filesystem::path folder = unique_temp_path("quorvex_screening");
    std::filesystem::create_directories(folder);
    const std::string stem = (folder / "set").string();
    const char* kept_stem = file_stem;
    file_stem = stem.c_str();
    EXPECT_TRUE(open_analysis_file(".sift", true));
    Screening result;
    {
        CapturedOutput out;
        prepare_continuous_attribute(start_screening());
        result.output = out.text();
    }
    close_analysis_file();
    if (std::FILE* file = std::fopen((stem + ".sift").c_str(), "rb")) {
        for (int c; (c = std::fgetc(file)) != EOF;) result.records += static_cast<char>(c);
        std::fclose(file);
    }
    file_stem = kept_stem;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    result.log_scale = log_scale[1] != 0;
    result.excluded = (special_status[1] & SSTAT_NOT_CHECKED) != 0;
    result.low_limit = low_limit[1];
    result.high_limit = high_limit[1];
    reset_run_state();
    return result;
}

std::vector<AttValue> powers_of_root_two(int count) {
    std::vector<AttValue> v;
    for (int i = 0; i < count; i++) v.push_back(cont(static_cast<float>(std::pow(2.0, i / 4.0))));
    return v;
}

class ContinuousPreliminaries : public RunStateTest {};

// 2^(i/4): v = (L - Q1) / (Q3 - L) is about 0.17 while the log ratio is
// 0.9, nearer 1, so the attribute goes on log scale. 1..40 gives v = 0.9
// and a log ratio of about 1.47: plain scale.
TEST_F(ContinuousPreliminaries, LogScaleForRightSkewedQuartiles) {
    const Screening skewed = screen(powers_of_root_two(40));
    EXPECT_TRUE(skewed.log_scale);
    EXPECT_EQ(skewed.records, "2 1\n");
    std::vector<AttValue> even;
    for (int i = 1; i <= 40; i++) even.push_back(cont(static_cast<float>(i)));
    const Screening plain = screen(even);
    EXPECT_FALSE(plain.log_scale);
    EXPECT_EQ(plain.records, "");
    EXPECT_EQ(plain.low_limit, 1.0f);
    EXPECT_EQ(plain.high_limit, 40.0f);
}

// More known values than the minimum subset size are screened; exactly the
// minimum (35) are not, and a value of zero keeps the plain scale.
TEST_F(ContinuousPreliminaries, ScreenedOnlyAboveTheMinimumSize) {
    EXPECT_TRUE(screen(powers_of_root_two(36)).log_scale);
    const Screening small = screen(powers_of_root_two(35));
    EXPECT_FALSE(small.log_scale);
    EXPECT_EQ(small.high_limit, 0.0f);  // left unset
    std::vector<AttValue> with_zero = powers_of_root_two(40);
    with_zero[0] = cont(0.0f);
    EXPECT_FALSE(screen(with_zero).log_scale);
}

// 100 values (q = 25, k = 3): sorted positions 28..71 equal exclude the
// attribute; with position 71 above them it stays. Missing and N/A values
// are counted out first, each under the heading, and do not shift the
// positions.
TEST_F(ContinuousPreliminaries, TooManyIdenticalValues) {
    std::vector<AttValue> v;
    for (int i = 0; i < 100; i++) v.push_back(cont(i >= 28 && i <= 71 ? 50.0f : static_cast<float>(i)));
    v.push_back(MISSING_VALUE_BITS);
    v.push_back(NA_VALUE_BITS);
    v.push_back(NA_VALUE_BITS);
    const Screening same = screen(v);
    EXPECT_TRUE(same.excluded);
    EXPECT_EQ(same.output,
              "\n    while checking x:\n"
              "\texcluding 1 missing value\n"
              "\texcluding 2 N/A values\n"
              "\ttoo many identical values -- excluded\n");
    v[71] = cont(71.0f);
    const Screening kept = screen(v);
    EXPECT_FALSE(kept.excluded);
    EXPECT_EQ(kept.output, "\n    while checking x:\n\texcluding 1 missing value\n\texcluding 2 N/A values\n");
}

// 1000 values, k = 17: values of 1e6 lie far in the tail of the middle
// (mean about 500, SD about 144). 17 of them stay as candidates, 18 are cut,
// and the one-sided record 3 writes the largest float for the open side.
TEST_F(ContinuousPreliminaries, TailCutOnlyBeyondTheAnomalyCount) {
    std::vector<AttValue> v;
    for (int i = 1; i <= 1000; i++) v.push_back(cont(i > 983 ? 1e6f : static_cast<float>(i)));
    const Screening seventeen = screen(v);
    EXPECT_EQ(seventeen.output, "");
    EXPECT_EQ(seventeen.records, "");
    EXPECT_EQ(seventeen.high_limit, 1e6f);

    v[982] = cont(1e6f);
    const Screening eighteen = screen(v);
    EXPECT_EQ(eighteen.output, "\n    while checking x:\n\texcluding high tail (18 cases above 982)\n");
    EXPECT_EQ(eighteen.records, "3 1 -3.4028235e+038 982\n");
    EXPECT_EQ(eighteen.low_limit, 1.0f);
    EXPECT_EQ(eighteen.high_limit, 982.0f);

    for (int i = 0; i < 18; i++) v[static_cast<std::size_t>(i)] = cont(-1e6f);
    const Screening both = screen(v);
    EXPECT_EQ(both.output,
              "\n    while checking x:\n"
              "\texcluding low tail (18 cases below 19)\n"
              "\texcluding high tail (18 cases above 982)\n");
    EXPECT_EQ(both.records, "3 1 19 982\n");
}

}  // namespace
