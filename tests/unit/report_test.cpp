#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine_tables.h"
#include "run/run.h"
#include "test_support.h"

namespace {

// Cases of a continuous target y (case i holds 10 + i) and a district
// attribute of 8 codes.
class ReportTest : public RunStateTest {
protected:
    explicit ReportTest(int case_count = 12) : case_count_(case_count) {}

    void SetUp() override {
        std::vector<std::vector<AttValue>> rows;
        for (int i = 0; i < case_count_; i++) rows.push_back({cont(10.0f + i), code(2 + i % 7)});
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

    // Every case without a description again, as read.
    void clear_anomalies() {
        for (int i = 0; i <= max_case; i++) {
            set_case_description(cases[i], nullptr);
            set_case_score(cases[i], 1.0f);
        }
    }

private:
    int case_count_;
};

// The case numbers of a report's blocks, in the order printed.
std::vector<int> shown_cases(const std::string& report) {
    std::vector<int> numbers;
    for (std::size_t at = report.find("\ncase "); at != std::string::npos; at = report.find("\ncase ", at + 1))
        numbers.push_back(std::atoi(report.c_str() + at + 6));
    return numbers;
}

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

// The order of the blocks: increasing score, equal scores in increasing
// case index (-0 and +0 being one score), cut to the first -n of them.
TEST_F(ReportTest, OrderTable) {
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::pair<int, float>> ties = {{0, 0.75f}, {2, 0.25f}, {4, 0.125f},
                                                     {5, 0.5f},  {9, 0.25f}, {11, 0.25f}};
    struct Row {
        const char* name;
        std::vector<std::pair<int, float>> scores;  // case position, score
        int limit;                                  // max_reported; 0: none
        std::vector<int> shown;                     // case numbers, in report order
    };
    const Row rows[] = {
        {"one case", {{7, 0.5f}}, 0, {8}},
        {"one case, -n 1", {{7, 0.5f}}, 1, {8}},
        {"one case, -n 5", {{7, 0.5f}}, 5, {8}},
        {"ties", ties, 0, {5, 3, 10, 12, 6, 1}},
        {"ties, -n 1", ties, 1, {5}},
        {"ties, -n 3 cuts a tie", ties, 3, {5, 3, 10}},
        {"ties, -n 6 = count", ties, 6, {5, 3, 10, 12, 6, 1}},
        {"ties, -n 7 > count", ties, 7, {5, 3, 10, 12, 6, 1}},
        {"-0 ties with +0", {{1, 0.0f}, {3, -0.0f}, {8, 0.5f}, {10, -0.0f}}, 0, {2, 4, 11, 9}},
        {"infinity last", {{0, inf}, {2, FLT_MAX}, {6, 0.0f}}, 0, {7, 3, 1}},
        {"every score equal", {{11, 0.5f}, {3, 0.5f}, {7, 0.5f}, {0, 0.5f}}, 0, {1, 4, 8, 12}},
    };
    AnomalyDescription* d = describe(15, 20, 1, 40);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        clear_anomalies();
        for (const auto& [position, score] : row.scores) set_case_anomaly(position, d, score);
        max_reported = row.limit;
        CapturedOutput out;
        report_anomalies();
        const std::string text = out.text();
        const std::string count_line = numbered("\n", static_cast<long long>(row.scores.size())) +
                                       (row.scores.size() == 1 ? " possible anomaly identified\n"
                                                               : " possible anomalies identified\n");
        EXPECT_EQ(text.substr(0, count_line.size()), count_line);
        EXPECT_EQ(shown_cases(text), row.shown) << text;
    }
}

// The report's order as the definition gives it, a selection: each block is
// the remaining case of the smallest score, on equal scores the smaller
// index; the chosen entry's slot takes the last remaining entry.
std::vector<int> selected_order(std::vector<int> positions, int shown) {
    std::vector<int> numbers;
    int remaining = static_cast<int>(positions.size());
    for (int s = 0; s < shown; s++) {
        int best = 0;
        for (int e = 1; e < remaining; e++) {
            const float a = case_score(cases[positions[e]]);
            const float b = case_score(cases[positions[best]]);
            if (a < b || (a == b && positions[e] < positions[best])) best = e;
        }
        numbers.push_back(positions[best] + 1);
        positions[best] = positions[--remaining];
    }
    return numbers;
}

// Enough cases that a sort partitions rather than inserts (so an order that
// leaves ties to chance shows), scores from a few values with signed zeros,
// infinity and denormals, and every kind of -n: the report's order is the
// selection's. The console checker orders its report in flush-to-zero
// mode, where a denormal score (a subset test on a worker stores one)
// equals 0; so the orders are compared in both modes, and they differ.
class ManyCasesReportTest : public ReportTest {
protected:
    ManyCasesReportTest() : ReportTest(300) {}
};

TEST_F(ManyCasesReportTest, OrderIsTheSelections) {
    const float values[] = {0.25f, -0.0f, 0.0f, 0.125f, std::numeric_limits<float>::infinity(),
                            1e-7f, FLT_MAX, 0.5f, 0.0625f, 1e-40f, 1e-42f};
    AnomalyDescription* d = describe(15, 20, 1, 40);
    std::vector<int> positions;
    std::uint32_t state = 12345;
    for (int i = 0; i <= max_case; i++) {
        state = state * 1103515245u + 12345u;
        const std::uint32_t roll = state >> 16;
        if (roll % 5 == 0) continue;
        set_case_anomaly(i, d, values[roll / 5 % (sizeof values / sizeof values[0])]);
        positions.push_back(i);
    }
    const int count = static_cast<int>(positions.size());
    ASSERT_GT(count, 200);
    struct ModeScope {
        explicit ModeScope(bool flush) {
            if (flush) platform::set_flush_to_zero_mode();
        }
        ~ModeScope() { platform::set_default_fp_mode(); }
    };
    std::vector<int> whole_orders[2];
    for (const bool flush : {false, true}) {
        SCOPED_TRACE(flush ? "flush-to-zero" : "default mode");
        const ModeScope mode(flush);
        for (const int limit : {0, 1, 2, 16, 17, 100, count - 1, count, count + 1, 1000000}) {
            SCOPED_TRACE(numbered("-n ", limit));
            max_reported = limit;
            CapturedOutput out;
            report_anomalies();
            const int shown = limit > 0 && limit < count ? limit : count;
            const std::vector<int> order = shown_cases(out.text());
            EXPECT_EQ(order, selected_order(positions, shown));
            if (limit == 0) whole_orders[flush] = order;
        }
    }
    EXPECT_NE(whole_orders[0], whole_orders[1]);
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

// A logical target's unknown value is read as a missing value: "?".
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
    ASSERT_EQ(cases[0][7], MISSING_VALUE_BITS);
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
