#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <string>

#include "engine_tables.h"
#include "run/run.h"
#include "test_support.h"

namespace {

// Cases of a continuous target y and a district attribute of 8 codes.
class ReportTest : public RunStateTest {
protected:
    void SetUp() override {
        std::vector<std::vector<AttValue>> rows;
        for (int i = 0; i < 12; i++) rows.push_back({cont(10.0f + i), code(2 + i % 7)});
        build_tables({{"y"},
                      {"district", 8, 0,
                       {"Northbridge", "Eastwood", "Westfield", "Southgate", "Riverside", "Hillcrest", "Lakeview"}}},
                     rows);
        file_stem = "report_test";
        set_up_check(1, false);
        target_att = 1;
        main_context->count = -1;
    }

    AnomalyDescription* describe(float mean, float limit, int k, int n) {
        return new_anomaly_description(mean, 1, limit, k, n, main_context);
    }
};

TEST_F(ReportTest, IncreasingScoreThenCaseIndexAndLimit) {
    AnomalyDescription* d = describe(15, 20, 1, 40);
    set_case_anomaly(5, d, 0.5f);
    set_case_anomaly(2, d, 0.25f);
    set_case_anomaly(9, d, 0.25f);
    max_reported = 2;
    CapturedOutput out;
    report_anomalies();
    EXPECT_EQ(out.text(),
              "\n3 possible anomalies identified\n"
              "\ncase 3:  [0.250]\n\ty = 12  (40 cases, mean 15, 39 >= 20)\n"
              "\ncase 10:  [0.250]\n\ty = 19  (40 cases, mean 15, 39 <= 20)\n");
}

// Whole numbers give precision 0, so the mean 12.5 shows rounded half up.
TEST_F(ReportTest, SingularCountAndPercentages) {
    set_case_anomaly(11, describe(12.5f, 19, 1, 101), 0.125f);
    CapturedOutput out;
    report_anomalies();
    EXPECT_EQ(out.text(),
              "\n1 possible anomaly identified\n"
              "\ncase 12:  [0.125]\n\ty = 21  (101 cases, mean 13, 99.0% <= 19)\n");
}

// A saved analysis may carry any precision its header reader accepts: the
// shown mean keeps att_prec decimals, here 7, not a capped 6.
TEST_F(ReportTest, MeanKeepsEveryDecimalOfTheSavedPrecision) {
    att_prec[1] = 7;
    set_case_anomaly(0, describe(0.012345678f, 1, 1, 40), 0.5f);
    CapturedOutput out;
    report_anomalies();
    EXPECT_EQ(out.text(),
              "\n1 possible anomaly identified\n"
              "\ncase 1:  [0.500]\n\ty = 10  (40 cases, mean 0.0123457, 39 <= 1)\n");
}

TEST_F(ReportTest, TestCasesNumberedFromOneAndListed) {
    last_data_case = 7;
    set_case_anomaly(3, describe(15, 20, 2, 1000), 0.5f);
    set_case_anomaly(9, describe(15, 20, 2, 1000), 0.5f);
    save_case_numbers = 1;
    // The list goes to the temporary folder, not the current one.
    const std::string stem = unique_temp_path("report_test").string();
    const std::string path = stem + ".list";
    file_stem = stem.c_str();
    CapturedOutput out;
    report_anomalies();
    file_stem = "report_test";
    EXPECT_EQ(out.text(),
              "\n2 possible anomalies identified\n"
              "\ndata case 4:  [0.500]\n\ty = 13  (1000 cases, mean 15, 99.80% >= 20)\n"
              "\ntest case 2:  [0.500]\n\ty = 19  (1000 cases, mean 15, 99.80% <= 20)\n");
    std::FILE* f = std::fopen(path.c_str(), "r");
    ASSERT_TRUE(f);
    char text[64] = {};
    const std::size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    std::remove(path.c_str());
    EXPECT_EQ(std::string(text, n), "4\n\n2\n");
}

TEST_F(ReportTest, SubsetMembersWrapAtSeventy) {
    PathContext* ctx = main_context;
    ctx->count = 0;
    std::uint8_t bits[2] = {0xfc, 0x01};  // codes 2..8
    store_path_condition(2, BRANCH_LEFT, 0, bits, ctx);
    std::memset(ctx->att_uses, 0, sizeof(int) * (max_att + 1));
    ctx->att_uses[2] = 1;
    cases[4][2] = code(6);  // Riverside
    set_case_anomaly(4, new_anomaly_description(15, 1, 20, 1, 40, ctx), 0.5f);
    CapturedOutput out;
    report_anomalies();
    EXPECT_EQ(out.text(),
              "\n1 possible anomaly identified\n"
              "\ncase 5:  [0.500]\n\ty = 14  (40 cases, mean 15, 39 >= 20)\n"
              "\t    district in {Northbridge, Eastwood, Westfield, Southgate, \n"
              "\t                 Riverside, Hillcrest, Lakeview} [Riverside]\n");
}

// A test of the report on tables an analysis header made.
class Report : public RunStateTest {};

// A logical target's unknown value is code 0, which has no name: "?".
TEST_F(Report, LogicalTargetUnknownValuePrintsQuestionMark) {
    const std::string stem = std::string(QUORVEX_SOURCE_DIR) + "/tests/data/inspect_records/discrete";
    file_stem = stem.c_str();
    error_count = 0;
    {
        CapturedOutput quiet;
        switch_analysis_file(".sift", false);
    }
    ASSERT_EQ(max_att, 7);  // 7 is ok := size > 10, values t and f
    const ReadResult read = read_cases_text("c07,red,?,10,low,c\n", "t.cases");
    ASSERT_FALSE(read.ended);
    ASSERT_EQ(max_case, 0);
    ASSERT_EQ(cases[0][7], LOGICAL_UNKNOWN);
    last_data_case = max_case;
    target_att = 7;
    PathContext ctx{};
    ctx.count = -1;
    set_case_anomaly(0, new_anomaly_description(3, 0, 0, 4, 40, &ctx), 0.05f);

    CapturedOutput out;
    report_anomalies();
    EXPECT_NE(out.text().find("\tok = ?  (40 cases, 36 `f')\n"), std::string::npos) << out.text();
}

}  // namespace
