// The rich text of a copy: the prologue, the conversion of coded lines and
// the whole document for a report's lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "workbench/logic/workbench_logic.h"
#include "test_support.h"

namespace {

std::string S(DisplayCode code) { return std::string(1, RUN_START) + static_cast<char>(code); }
const std::string E(1, RUN_END);

std::string converted(const std::string& line, bool* underline_open) {
    std::string out;
    append_rich_text_line(line.c_str(), underline_open, &out);
    return out;
}

std::string converted(const std::string& line) {
    bool open = false;
    return converted(line, &open);
}

}  // namespace

TEST(RichText, Prologue) {
    EXPECT_STREQ(RICH_TEXT_PROLOGUE,
                 "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss MS Sans Serif;}{\\f1\\froman\\fcharset2 Symbol;}"
                 "{\\f2\\fmodern\\fprq6 Courier;}{\\f3\\froman Times New Roman;}}\n"
                 "{\\colortbl\\red0\\green0\\blue0;\\red0\\green0\\blue128;\\red255\\green0\\blue0;"
                 "\\red0\\green128\\blue0;}\n"
                 "\\deflang1033\\pard\\li240\\plain\\f2\\fs20\\cf1\\sl192\\slmult1\n");
}

TEST(RichText, ConvertedLines) {
    const struct {
        std::string line, want;
    } cases[] = {
        // The banner: underline through ']', then navy.
        {S(DISPLAY_UNDERLINE) + "Q [R]" + E + S(DISPLAY_NAVY) + "  date\n", "\\ul Q [R]\\ulnone \\cf1   date"},
        // A value line: red up to its blank, the rest black.
        {S(DISPLAY_RED) + "        age = 96 " + E + " (39 cases)\n", "\\cf2         age = 96 \\cf0  (39 cases)"},
        {S(DISPLAY_GREEN) + "0 possible anomalies identified\n", "\\cf3 0 possible anomalies identified"},
        {S(DISPLAY_NAVY) + "\n", "\\cf1 "},
        // Braces and backslashes keep their meaning as text.
        {"    ward in {a, b} [c\\d]\n", "    ward in \\{a, b\\} [c\\\\d]"},
        // A piece ending inside a run; nothing after the newline.
        {S(DISPLAY_NAVY) + "xyz", "\\cf1 xyz"},
        {"a\nb", "a"},
        // Control bytes that are no run: a start with no code ends the line;
        // an unknown code writes no control.
        {std::string("ab") + RUN_START, "ab"},
        {std::string("a") + RUN_START + "zb", "ab"},
        {std::string("a") + E + "b", "a\\cf0 b"},
    };
    for (const auto& c : cases) EXPECT_EQ(converted(c.line), c.want);
}

TEST(RichText, UnderlineOpenAcrossLines) {
    // A banner without ']' leaves the underline open; the next run's end
    // closes it rather than the colour.
    bool open = false;
    EXPECT_EQ(converted(S(DISPLAY_UNDERLINE) + "no bracket\n", &open), "\\ul no bracket");
    EXPECT_TRUE(open);
    EXPECT_EQ(converted(S(DISPLAY_RED) + "*** " + E + "x\n", &open), "\\cf2 *** \\ulnone x");
    EXPECT_FALSE(open);
    EXPECT_EQ(converted(S(DISPLAY_RED) + "*** " + E + "x\n", &open), "\\cf2 *** \\cf0 x");
}

TEST(RichText, Documents) {
    const std::string prologue = RICH_TEXT_PROLOGUE;
    const std::vector<std::string> lines = {
        S(DISPLAY_UNDERLINE) + "Q [R]" + E + S(DISPLAY_NAVY) + "  date\n",
        S(DISPLAY_GREEN) + "0 possible anomalies identified\n",
        "plain {x}\n",
    };
    std::vector<const char*> pointers;
    for (const std::string& l : lines) pointers.push_back(l.c_str());
    EXPECT_EQ(rich_text_document(pointers.data(), 0, 2),
              prologue + "\\ul Q [R]\\ulnone \\cf1   date\\par\\cf0\n" +
                  "\\cf3 0 possible anomalies identified\\par\\cf0\n" + "plain \\{x\\}\\par\\cf0\n" + "}");
    EXPECT_EQ(rich_text_document(pointers.data(), 1, 1),
              prologue + "\\cf3 0 possible anomalies identified\\par\\cf0\n}");
    // No lines (a selection below the text, or an empty report).
    EXPECT_EQ(rich_text_document(pointers.data(), 3, 2), prologue + "}");
    EXPECT_EQ(rich_text_document(nullptr, 0, -1), prologue + "}");
}

TEST(RichText, ReportSelectedWhole) {
    // A checked report, loaded as the viewer loads it and copied whole.
    const std::string report =
        "\nQuorvex [Release 2.02]  \tTue Dec 15 10:48:21 2026\n----------------------\n"
        "\n    Options:\n\tApplication `hospital'\n\n"
        "4 possible anomalies identified\n\n"
        "case 151: (label P0151)  [0.003]\n"
        "\tage = 96  (39 cases, mean 7, 38 <= 15)\n"
        "\t    ward in {maternity, paediatric} [maternity]\n";
    std::FILE* f = scratch_file();
    std::fwrite(report.data(), 1, report.size(), f);
    std::rewind(f);
    ASSERT_TRUE(load_result_lines(f));
    std::fclose(f);
    const std::string document = rich_text_document(result_lines, 0, result_line_count - 1);
    release_result_lines();
    EXPECT_EQ(document, std::string(RICH_TEXT_PROLOGUE) +
                            "\\ul Quorvex [Release 2.02]\\ulnone \\cf1           Tue Dec 15 10:48:21 2026\\par\\cf0\n"
                            "\\cf1 \\par\\cf0\n"
                            "\\cf1     Options:\\par\\cf0\n"
                            "\\cf1         Application `hospital'\\par\\cf0\n"
                            "\\cf1 \\par\\cf0\n"
                            "\\cf2 4 possible anomalies identified\\par\\cf0\n"
                            "\\cf1 \\par\\cf0\n"
                            "\\cf1 case 151: (label P0151)  [0.003]\\par\\cf0\n"
                            "\\cf2         age = 96 \\cf0  (39 cases, mean 7, 38 <= 15)\\par\\cf0\n"
                            "            ward in \\{maternity, paediatric\\} [maternity]\\par\\cf0\n"
                            "}");
}

TEST(RichText, LargeSelectionGrowsTheText) {
    // 3000 lines of 40 characters: far beyond the first 10000 bytes.
    const std::string line = std::string(40, 'x') + "\n";
    std::vector<const char*> pointers(3000, line.c_str());
    const std::string document = rich_text_document(pointers.data(), 0, 2999);
    EXPECT_EQ(document.size(), std::string(RICH_TEXT_PROLOGUE).size() + 3000 * (40 + 9) + 1);
    EXPECT_EQ(document.back(), '}');
}
