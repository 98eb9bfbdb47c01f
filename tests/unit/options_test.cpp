// The option scanner, the banner and the range check.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/data.h"
#include "test_support.h"

namespace {

struct Scan {
    std::vector<std::string> words;
    std::vector<char*> argv;
    explicit Scan(std::vector<std::string> w) : words(std::move(w)) {
        for (auto& s : words) argv.push_back(s.data());
        option_index = 1;
        option_argument = nullptr;
    }
    int next(const char* options = "f+v+l+c+n+srh") {
        return get_next_option(static_cast<int>(argv.size()), argv.data(), options);
    }
};

}  // namespace

class Options : public RunStateTest {};

TEST_F(Options, ArgumentsJoinedSeparateOrMissing) {
    Scan s({"prog", "-l50", "-l", "50", "-f", "-s", "-sr", "foo", "-f"});
    EXPECT_EQ(s.next(), 'l');
    EXPECT_STREQ(option_argument, "50");
    EXPECT_EQ(s.next(), 'l');
    EXPECT_STREQ(option_argument, "50");
    EXPECT_EQ(s.next(), 'f');
    EXPECT_STREQ(option_argument, "-s");  // the next word is consumed whatever it holds
    EXPECT_EQ(s.next(), 's');             // -sr reads as -s
    EXPECT_EQ(option_argument, nullptr);
    EXPECT_EQ(s.next(), '?');
    EXPECT_STREQ(option_word, "foo");
    EXPECT_EQ(s.next(), 'f');
    EXPECT_STREQ(option_argument, "0");   // missing argument
    EXPECT_EQ(s.next(), 0);
    EXPECT_EQ(s.next(), 0);
}

TEST_F(Options, UnknownLettersAndEmptyOptionString) {
    Scan s({"prog", "-x", "-", "-+", "-s"});
    EXPECT_EQ(s.next(), '?');
    EXPECT_EQ(s.next(), '?');
    EXPECT_EQ(s.next(), '+');  // '+' characters of the option string match too
    EXPECT_EQ(s.next(""), '?');
}

TEST_F(Options, MinabnormFromLevel) {
    EXPECT_FLOAT_EQ(minabnorm_for_level(0), 4);
    EXPECT_FLOAT_EQ(minabnorm_for_level(49), 7.92f);
    EXPECT_FLOAT_EQ(minabnorm_for_level(50), 8);
    EXPECT_FLOAT_EQ(minabnorm_for_level(100), 20);
}

TEST_F(Options, RangeCheckEndsTheRun) {
    CapturedOutput out;
    EXPECT_THROW(check_option_range(0, 1, 1000000), RunEnd);
    EXPECT_EQ(out.text(), "\t** illegal value 0 -- should be between 1 and 1e+006\n");
    CapturedOutput quiet;
    EXPECT_NO_THROW(check_option_range(0, 0, 100));
    EXPECT_NO_THROW(check_option_range(100, 0, 100));
    EXPECT_NO_THROW(check_option_range(std::nanf(""), 0, 100));  // a non-number passes here
    EXPECT_EQ(quiet.text(), "");
}

// Each echo line with its value, as a console program writes it: the level
// as %g (a double beyond the float range too), the counts as whole numbers
// (never %g's exponent form), the switches without their setting.
TEST_F(Options, EchoLinesShowTheValueInTheOptionsForm) {
    struct Case {
        EchoedOption option;
        double value;
        const char* line;
    } cases[] = {
        {EchoedOption::filtering_level, 37.5, "\tFiltering level 37.5%\n"},
        {EchoedOption::filtering_level, 1e39, "\tFiltering level 1e+039%\n"},
        {EchoedOption::max_conditions, 100, "\tMaxium 100 conditions in description\n"},
        {EchoedOption::max_reported, 1000000, "\tShow up to 1000000 possible anomalies\n"},
        {EchoedOption::max_reported, -2147483648.0, "\tShow up to -2147483648 possible anomalies\n"},
        {EchoedOption::no_analysis_saved, 0, "\tDo not save analysis in .sift file\n"},
        {EchoedOption::case_numbers_saved, 1, "\tSave case numbers of possible anomalies\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(option_echo_line(c.option, c.value), c.line);
        CapturedOutput out;
        echo_option(c.option, c.value);
        EXPECT_EQ(out.text(), c.line);
    }
}

// The options every console program takes alike: the heading comes once,
// before the first word whatever it holds; -f and -r are echoed and not
// returned; -h writes the usage text and ends the run.
TEST_F(Options, ConsoleOptionsTakenAlike) {
    Scan s({"prog", "bare", "-r", "-fstem", "-n", "5", "-r", "-h", "-n7"});
    CapturedOutput out;
    const auto next = [&s] {
        return next_console_option(static_cast<int>(s.argv.size()), s.argv.data(), "f+n+rh", "usage\n");
    };
    EXPECT_EQ(next(), '?');
    EXPECT_EQ(next(), 'n');
    EXPECT_STREQ(option_argument, "5");
    EXPECT_STREQ(file_stem, "stem");
    EXPECT_EQ(save_case_numbers, 1);
    EXPECT_THROW(next(), RunEnd);
    EXPECT_EQ(out.text(),
              "\n    Options:\n\tSave case numbers of possible anomalies\n\tApplication `stem'\n"
              "\tSave case numbers of possible anomalies\nusage\n");
    EXPECT_EQ(next(), 'n');
    EXPECT_EQ(next(), 0);
}

TEST_F(Options, UnrecognisedOptionEndsTheRunWithTheUsageText) {
    Scan s({"prog", "-x"});
    ASSERT_EQ(s.next(), '?');
    CapturedOutput out;
    EXPECT_THROW(refuse_unrecognised_option("\t-h\t\tprint this message\n"), RunEnd);
    EXPECT_EQ(out.text(),
              "\n    **  Unrecognised option -x\n    **  Summary of options for Quorvex:\n"
              "\t-h\t\tprint this message\n");
}

TEST_F(Options, BannerDateInWindowsForm) {
    std::tm t{};
    t.tm_year = 80;
    t.tm_mon = 0;
    t.tm_mday = 2;
    t.tm_hour = 2;
    t.tm_min = 3;
    t.tm_sec = 55;
    t.tm_wday = 3;
    char text[32];
    format_banner_date(t, text);
    EXPECT_STREQ(text, "Wed Jan 02 02:03:55 1980\n");
}

TEST_F(Options, BannerUnderlinesTheTitle) {
    CapturedOutput out;
    print_banner(" Inspector");
    const std::string s = out.text();
    ASSERT_EQ(s.rfind("\nQuorvex Inspector [Release 2.02]  \t", 0), 0u) << s;
    EXPECT_NE(s.find("\n" + std::string(32, '-') + "\n"), std::string::npos);
}
