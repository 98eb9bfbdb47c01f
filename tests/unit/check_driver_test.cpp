#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "engine_tables.h"
#include "run/run.h"
#include "test_support.h"

namespace {

std::string check_and_report(int workers) {
    CapturedOutput out;
    run_check(workers);
    report_anomalies();
    reset_run_state();
    return out.text();
}

class CheckDriver : public RunStateTest {};

// 100..139 and 300 (41 cases): quartiles 110, 120, 130 give v = 1, so the
// plain scale; no tail is cut (only 300 lies in one, k = 2). The whole-data
// test (k = 2) estimates mean 120 and SD 11.9345 from 102..138; the walk
// from 138 (1.51 SD) to 139 (1.59) meets the gap to 300 (15.08 SD), so 300
// is the one high outlier, score 1 / 15.08^2 = 0.0044, limit 139, and
// 41 x (1 - 1/41) = 40 normal cases. With one attribute there is no split.
TEST_F(CheckDriver, WholeDataOutlierBeyondTheGap) {
    std::vector<std::vector<AttValue>> rows;
    for (int i = 0; i < 40; i++) rows.push_back({cont(100.0f + i)});
    rows.push_back({cont(300.0f)});
    build_tables({{"x"}}, rows);
    const std::string text = check_and_report(1);
    EXPECT_EQ(text,
              "\n1 possible anomaly identified\n"
              "\ncase 41:  [0.004]\n\tx = 300  (41 cases, mean 120, 40 <= 139)\n");
}

}  // namespace

namespace {

// A deterministic mixed data set: y follows x, colour follows size, with a
// few planted conditional anomalies.
void build_mixed(int n) {
    std::uint64_t s = 12345;
    auto next = [&s]() {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(s >> 11) / 9007199254740992.0;
    };
    std::vector<std::vector<AttValue>> rows;
    for (int i = 0; i < n; i++) {
        const float x = static_cast<float>(std::floor(next() * 1000) / 10);
        const int size = 2 + static_cast<int>(next() * 3);            // codes 2..4
        const int region = 2 + static_cast<int>(next() * 6);          // codes 2..7
        float y = static_cast<float>(std::floor((x * 2 + next() * 10) * 10) / 10);
        int colour = size == 2 ? 2 : (size == 3 ? 3 : 2 + static_cast<int>(next() * 2));
        if (i % 997 == 500) y += 80;          // far from its x
        if (i % 1009 == 300 && size == 2) colour = 3;
        rows.push_back({cont(x), code(size), code(region), cont(y), code(colour),
                        next() < 0.02 ? MISSING_VALUE_BITS : cont(static_cast<float>(next() * 50))});
    }
    build_tables({{"x"}, {"size", 4, 0, {"s", "m", "l"}}, {"region", 7, 0, {"r1", "r2", "r3", "r4", "r5", "r6"}},
                  {"y"}, {"colour", 3, 0, {"red", "blue"}}, {"z"}},
                 rows);
}

// The report and the saved analysis of a check, which writes its .sift in
// a folder of its own under the temporary folder.
std::string check_saved(int workers) {
    const std::filesystem::path folder = unique_temp_path(workers == 1 ? "quorvex_check_1" : "quorvex_check_n");
    std::filesystem::create_directories(folder);
    const std::string stem = (folder / "mixed").string();
    CapturedOutput out;
    file_stem = stem.c_str();
    run_check(workers, true);
    report_anomalies();
    reset_run_state();
    file_stem = "undefined";
    std::string sift;
    if (std::FILE* f = std::fopen((stem + ".sift").c_str(), "rb")) {
        for (int c; (c = std::fgetc(f)) != EOF;) sift += static_cast<char>(c);
        std::fclose(f);
    }
    std::filesystem::remove_all(folder);
    return out.text() + "\n--- sift ---\n" + sift;
}

TEST_F(CheckDriver, SameResultForAnyWorkerCount) {
    build_mixed(3000);
    const std::string one = check_saved(1);
    build_mixed(3000);
    const std::string eight = check_saved(8);
    ASSERT_NE(one.find("possible anomalies identified"), std::string::npos) << one.substr(0, 2000);
    ASSERT_NE(one.find("--- sift ---\nid=\"Quorvex "), std::string::npos) << "no analysis saved";
    EXPECT_EQ(one, eight);
}

}  // namespace
