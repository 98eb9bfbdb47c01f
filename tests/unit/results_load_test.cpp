// Loading a report into coded lines: tab expansion, the colouring rules, the
// pieces of long lines, the line array's growth and reading runs back.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "workbench/logic/workbench_logic.h"
#include "test_support.h"

namespace {

// Coded-line bytes: S(code) opens a run, E closes one.
std::string S(DisplayCode code) { return std::string(1, RUN_START) + static_cast<char>(code); }
const std::string E(1, RUN_END);

// Loads text as a report file and returns the stored lines.
std::vector<std::string> load(const std::string& text, bool* ok = nullptr) {
    std::FILE* f = scratch_file();
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    const bool loaded = load_result_lines(f);
    std::fclose(f);
    if (ok) *ok = loaded;
    std::vector<std::string> lines;
    for (int i = 0; i < result_line_count; i++) lines.emplace_back(result_lines[i]);
    return lines;
}

std::string expanded(const char* piece) {
    ReportPiece p;
    expand_tabs(piece, &p);
    EXPECT_EQ(p.length, static_cast<int>(std::string(p.text).size()));
    return p.text;
}

// The start of every report: a blank line, the banner, its dashes.
const std::string HEAD = "\nQuorvex [Release 2.02]  \tTue Dec 15 10:48:21 2026\n----------------------\n";

class ResultsLoad : public ::testing::Test {
protected:
    void TearDown() override { release_result_lines(); }
};

}  // namespace

TEST(ResultsLoadTabs, ExpandToStopsOfEight) {
    const struct {
        const char* piece;
        std::string want;
    } cases[] = {
        {"abc\tx", "abc     x"},                       // a tab at column 3 is 5 blanks
        {"abcdefgh\tx", "abcdefgh        x"},          // at column 8, a full 8
        {"\tage", "        age"},                      // leading: the eight-blank rules apply
        {"\t    sex = M\n", "            sex = M\n"},  // a condition line: 12 blanks
        {"a\t\tb", "a               b"},               // 7 then 8
        {"no tabs\n", "no tabs\n"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(expanded(c.piece), c.want) << c.piece;
}

TEST(ResultsLoadTabs, FullPieceOfTabsFitsWithoutOverrun) {
    // 499 tabs, the longest piece the reader yields, expand to 3992 blanks.
    const std::string tabs(REPORT_PIECE_SIZE - 1, '\t');
    ReportPiece p;
    std::memset(&p, 'z', sizeof p);
    expand_tabs(tabs.c_str(), &p);
    EXPECT_EQ(p.length, 8 * (REPORT_PIECE_SIZE - 1));
    EXPECT_EQ(std::string(p.text), std::string(8 * (REPORT_PIECE_SIZE - 1), ' '));
    for (int i = 0; i < p.length; i++) ASSERT_EQ(p.codes[i], DISPLAY_NONE) << i;
}

TEST_F(ResultsLoad, ReportLinesTakeTheirRules) {
    const std::vector<std::string> lines = load(HEAD +
                                                "\n"
                                                "    Options:\n"
                                                "\tApplication `hospital'\n"
                                                "Read 400 cases (7 attributes) from hospital.data\n"
                                                "    while checking temperature:\n"
                                                "\texcluding 13 missing values\n"
                                                "\tage = 96  (39 cases, before the count)\n"
                                                "*** line 3 of `x.data': bad value\n"
                                                "4 possible anomalies identified\n"
                                                "case 151: (label P0151)  [0.003]\n"
                                                "\tage = 96  (39 cases, mean 7, 38 <= 15)\n"
                                                "\t    sex = M\n"
                                                "\t    ward in {maternity, paediatric} [maternity]\n"
                                                "    age\n"
                                                "Time: 0.1 secs\n");
    const std::vector<std::string> want = {
        // Underlined through ']', then navy, the tab at column 24 a full 8.
        S(DISPLAY_UNDERLINE) + "Quorvex [Release 2.02]" + E + S(DISPLAY_NAVY) + "          Tue Dec 15 10:48:21 2026\n",
        S(DISPLAY_NAVY) + "\n",                             // an empty line: navy, shows nothing
        S(DISPLAY_NAVY) + "    Options:\n",                 // rule 4
        S(DISPLAY_NAVY) + "        Application `hospital'\n",  // rule 5: eight blanks before the count
        S(DISPLAY_NAVY) + "Read 400 cases (7 attributes) from hospital.data\n",  // rule 8
        "    while checking temperature:\n",                // rule 7: four blanks stay plain
        S(DISPLAY_NAVY) + "        excluding 13 missing values\n",
        S(DISPLAY_NAVY) + "        age = 96  (39 cases, before the count)\n",  // rule 5 wins over 6
        S(DISPLAY_RED) + "*** " + E + "line 3 of `x.data': bad value\n",        // rule 1: the marker only
        S(DISPLAY_RED) + "4 possible anomalies identified\n",                    // rule 3
        S(DISPLAY_NAVY) + "case 151: (label P0151)  [0.003]\n",
        // Rule 6: red through the first blank of "  (".
        S(DISPLAY_RED) + "        age = 96 " + E + " (39 cases, mean 7, 38 <= 15)\n",
        "            sex = M\n",                                   // rule 7: no "  ("
        "            ward in {maternity, paediatric} [maternity]\n",
        "    age\n",
        S(DISPLAY_NAVY) + "Time: 0.1 secs\n",
    };
    EXPECT_EQ(lines, want);
    EXPECT_EQ(result_line_capacity, RESULT_LINE_STEP);
    EXPECT_EQ(longest_result_line(), static_cast<int>(want[0].size()));  // the banner, codes included
}

TEST_F(ResultsLoad, CountOfZeroIsGreen) {
    const std::vector<std::string> lines = load(HEAD + "0 possible anomalies identified\n\tage = 1  (2 cases\n");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], S(DISPLAY_GREEN) + "0 possible anomalies identified\n");
    // Any digit sets the count as seen, so the next tab-led line is rule 6.
    EXPECT_EQ(lines[2], S(DISPLAY_RED) + "        age = 1 " + E + " (2 cases\n");
}

TEST_F(ResultsLoad, FirstThreePiecesAndShortFiles) {
    EXPECT_TRUE(load("").empty());
    EXPECT_TRUE(load("\n").empty());
    // The first piece is dropped whatever it holds, the third likewise.
    EXPECT_EQ(load("banner?\nX ]\n"), std::vector<std::string>{S(DISPLAY_UNDERLINE) + "X ]" + E + S(DISPLAY_NAVY) + "\n"});
    EXPECT_EQ(load("a\nX ]y\n*** not a diagnostic\nz\n"),
              (std::vector<std::string>{S(DISPLAY_UNDERLINE) + "X ]" + E + S(DISPLAY_NAVY) + "y\n",
                                        S(DISPLAY_NAVY) + "z\n"}));
    // A banner without ']' is underlined whole, its newline included.
    EXPECT_EQ(load("\nno bracket\n"), std::vector<std::string>{S(DISPLAY_UNDERLINE) + "no bracket\n"});
    // A banner ending with ']' and no newline: the run reaches the end.
    EXPECT_EQ(load("\nQ [R]"), std::vector<std::string>{S(DISPLAY_UNDERLINE) + "Q [R]"});
}

TEST_F(ResultsLoad, LongLineIsSplitIntoPieces) {
    const std::string first(REPORT_PIECE_SIZE - 1, 'x');
    const std::string rest = "        " + std::string(92, 'y');  // 101 with the newline
    const std::vector<std::string> lines = load(HEAD + "3 possible anomalies identified\n" + first + rest + "\n");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], S(DISPLAY_NAVY) + first);  // no newline
    // The second piece is classified by its own first character: eight
    // blanks after the count line, without "  (".
    EXPECT_EQ(lines[3], rest + "\n");
    EXPECT_EQ(rest.size() + 1, 101u);
}

// By 10000 entries while the array holds less than 20000, then by half;
// the entries past the lines are null.
TEST_F(ResultsLoad, LineArrayGrowsInStepsThenByHalf) {
    for (const auto& [count, capacity] : {std::pair{25000, 30000}, std::pair{35000, 45000}}) {
        std::string text = HEAD;
        for (int i = 0; i < count - 1; i++) text += "x\n";
        const std::vector<std::string> lines = load(text);
        EXPECT_EQ(result_line_count, count);
        EXPECT_EQ(lines.back(), lines[1]);  // every x line coded alike
        EXPECT_EQ(result_line_capacity, capacity);
        for (int i = result_line_count; i < result_line_capacity; i++) ASSERT_EQ(result_lines[i], nullptr);
    }
    // A new load starts again from one step.
    load(HEAD + "x\n");
    EXPECT_EQ(result_line_count, 2);
    EXPECT_EQ(result_line_capacity, RESULT_LINE_STEP);
}

TEST_F(ResultsLoad, ReleaseLeavesNoLines) {
    load(HEAD + "x\n");
    release_result_lines();
    EXPECT_EQ(result_lines, nullptr);
    EXPECT_EQ(result_line_count, 0);
    EXPECT_EQ(longest_result_line(), 1);  // at least 1 even with none
}

TEST(ResultsRuns, RunsOfCodedLines) {
    struct Run {
        std::string text;
        int code;
        bool operator==(const Run&) const = default;
    };
    auto runs = [](const std::string& line) {
        std::vector<Run> out;
        for (const LineRun& r : runs_of_line(line.c_str())) out.push_back({std::string(r.text, r.length), r.code});
        return out;
    };
    EXPECT_EQ(runs(S(DISPLAY_UNDERLINE) + "Q [R]" + E + S(DISPLAY_NAVY) + "  date\n"),
              (std::vector<Run>{{"Q [R]", DISPLAY_UNDERLINE}, {"  date", DISPLAY_NAVY}}));
    EXPECT_EQ(runs(S(DISPLAY_RED) + "*** " + E + "rest\n"),
              (std::vector<Run>{{"*** ", DISPLAY_RED}, {"rest", DISPLAY_NONE}}));
    EXPECT_EQ(runs("plain\n"), (std::vector<Run>{{"plain", DISPLAY_NONE}}));
    EXPECT_EQ(runs(S(DISPLAY_NAVY) + "\n"), std::vector<Run>{});
    // A piece ending inside a run without a newline ends at its terminator.
    EXPECT_EQ(runs(S(DISPLAY_NAVY) + "xyz"), (std::vector<Run>{{"xyz", DISPLAY_NAVY}}));
    // Text after the newline is never read.
    EXPECT_EQ(runs(std::string("a\n") + S(DISPLAY_RED) + "b"), (std::vector<Run>{{"a", DISPLAY_NONE}}));
    // Stray control bytes from the report itself: a start with no code
    // ends the line, a lone end draws nothing.
    EXPECT_EQ(runs(std::string("ab") + RUN_START), (std::vector<Run>{{"ab", DISPLAY_NONE}}));
    EXPECT_EQ(runs(std::string("ab") + RUN_START + "\nc"), (std::vector<Run>{{"ab", DISPLAY_NONE}}));
    EXPECT_EQ(runs(std::string("a") + E + "b"), (std::vector<Run>{{"a", DISPLAY_NONE}, {"b", DISPLAY_NONE}}));
}

TEST(ResultsRuns, PlainTextDropsCodesAndCuts) {
    const std::string banner = S(DISPLAY_UNDERLINE) + "Q [R]" + E + S(DISPLAY_NAVY) + "  date\n";
    EXPECT_EQ(plain_text_of_line(banner.c_str(), 100), "Q [R]  date");
    EXPECT_EQ(plain_text_of_line(banner.c_str(), 7), "Q [R]  ");
    EXPECT_EQ(plain_text_of_line(banner.c_str(), 5), "Q [R]");
    EXPECT_EQ(plain_text_of_line(banner.c_str(), 0), "");
    EXPECT_EQ(plain_text_of_line(banner.c_str(), -3), "");
}
