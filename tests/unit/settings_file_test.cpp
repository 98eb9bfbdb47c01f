// The settings file <stem>.qset: its grammar, its one line, and the load
// and save of the check options.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "test_support.h"
#include "workbench/logic/workbench_logic.h"

namespace {

// Points the global file_stem at a fresh temporary path for one test and restores the earlier stem
// on destruction. The stem's .qset is deleted both on entry and on exit, so a load sees only what
// this test wrote. file_stem points into the member string, which is still alive when the
// destructor body restores the old pointer.
struct StemInTemp {
    std::string stem;
    const char* old_stem;
    StemInTemp() : old_stem(file_stem) {
        stem = unique_temp_path("quorvex_qset").string();
        file_stem = stem.c_str();
        std::remove((stem + ".qset").c_str());
    }
    ~StemInTemp() {
        std::remove((stem + ".qset").c_str());
        file_stem = old_stem;
    }
    // Binary mode, so an embedded NUL byte or a carriage return reaches the file exactly as given.
    void write(const std::string& bytes) const {
        std::FILE* f = std::fopen((stem + ".qset").c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    std::string read() const {
        std::FILE* f = std::fopen((stem + ".qset").c_str(), "rb");
        if (!f) return "<none>";
        std::string s;
        for (int c; (c = std::fgetc(f)) != EOF;) s += static_cast<char>(c);
        std::fclose(f);
        return s;
    }
};

// Compares all five fields. Each failure is tagged with what, which names the case or step that
// broke.
void expect_settings(const CheckSettings& s, float level, int conditions, int outputs, int sift, int list,
                     const char* what) {
    EXPECT_EQ(s.filtering_level, level) << what;
    EXPECT_EQ(s.max_conditions, conditions) << what;
    EXPECT_EQ(s.max_reported, outputs) << what;
    EXPECT_EQ(s.save_analysis, sift) << what;
    EXPECT_EQ(s.save_case_numbers, list) << what;
}

}  // namespace

class SettingsFile : public RunStateTest {};

TEST_F(SettingsFile, ParsesTheTextLikeTheTwoScans) {
    struct Case {
        const char* text;
        bool ok;
        float level;
        int conditions, outputs, sift, list;
    };
    const Case cases[] = {
        {"50 4 0 1 0\n", true, 50, 4, 0, 1, 0},
        {"37.5 2", true, 37.5f, 2, 0, 1, 0},              // only the first two: defaults for the rest
        {"60 3 25 0 1\r\n", true, 60, 3, 25, 0, 1},       // a CR before the line feed is a blank
        {"  70\n\t5\n7 1 1", true, 70, 5, 7, 1, 1},       // any white space between the fields
        {"50 4 0 1", true, 50, 4, 0, 1, 0},               // three of the last three missing one: defaults
        {"50 4 9 x 1", true, 50, 4, 0, 1, 0},
        {"50 4 0 257 2", true, 50, 4, 0, 1, 2},           // flags keep their low 8 bits
        {"-5 -3 -1 0 0", true, -5, -3, -1, 0, 0},         // no range test
        {"50 99999999999 0 1 0", true, 50, 2147483647, 0, 1, 0},  // 32-bit saturation
        {"1e3 4", true, 1000, 4, 0, 1, 0},
        {"50", false, 50, 4, 0, 1, 0},                    // one number: the defaults
        {"", false, 50, 4, 0, 1, 0},
        {"abc 4 0 1 0", false, 50, 4, 0, 1, 0},
        {"0x10 4", false, 50, 4, 0, 1, 0},                // "0" then "x10" is no integer
        {"inf 4", false, 50, 4, 0, 1, 0},
    };
    // Every case starts from a value-initialised CheckSettings, and a rejected text must still
    // leave the defaults 50 4 0 1 0. Once one of the last three fields fails, all three take their
    // defaults: "50 4 9 x 1" gives 0 1 0, not 9.
    for (const Case& c : cases) {
        CheckSettings s{};
        EXPECT_EQ(parse_check_settings(c.text, &s), c.ok) << c.text;
        expect_settings(s, c.level, c.conditions, c.outputs, c.sift, c.list, c.text);
    }
}

// Whole values print without a point (37), and 37.5 keeps its fraction. The exponent gets three
// digits, so 1e7 prints as 1e+007.
TEST_F(SettingsFile, FormatsOneLineWithThreeDigitExponents) {
    EXPECT_EQ(format_check_settings(DEFAULT_CHECK_SETTINGS), "50 4 0 1 0\n");
    EXPECT_EQ(format_check_settings({37.0f, 2, 123, 0, 1}), "37 2 123 0 1\n");
    EXPECT_EQ(format_check_settings({37.5f, 2, 0, 1, 0}), "37.5 2 0 1 0\n");
    EXPECT_EQ(format_check_settings({1e7f, 0, 0, 1, 0}), "1e+007 0 0 1 0\n");
}

TEST_F(SettingsFile, LoadTakesTheFileOrTheDefaults) {
    StemInTemp temp;
    // Non-default options are set first, so a load that falls back to the defaults visibly
    // replaces them.
    set_check_options({10, 9, 9, 0, 1});
    load_check_settings();  // no file
    expect_settings(current_check_settings(), 50, 4, 0, 1, 0, "missing file");

    temp.write("37.5 2");
    load_check_settings();
    expect_settings(current_check_settings(), 37.5f, 2, 0, 1, 0, "two numbers");

    temp.write("60 3 25 0 1\n");
    load_check_settings();
    expect_settings(current_check_settings(), 60, 3, 25, 0, 1, "five numbers");

    temp.write("garbage");
    load_check_settings();
    expect_settings(current_check_settings(), 50, 4, 0, 1, 0, "no numbers");

    // The length 11 keeps the embedded NUL. Only "70 5" before it is parsed, and the last three
    // fields take their defaults.
    temp.write(std::string("70 5\0 1 1 1", 11));
    load_check_settings();
    expect_settings(current_check_settings(), 70, 5, 0, 1, 0, "a NUL byte ends the text");
}

TEST_F(SettingsFile, LoadWithoutAStemGivesTheDefaults) {
    const char* old = file_stem;
    file_stem = "";
    // With an empty stem the load gives the defaults, the same as for a missing file.
    set_check_options({10, 9, 9, 0, 1});
    load_check_settings();
    expect_settings(current_check_settings(), 50, 4, 0, 1, 0, "empty stem");
    file_stem = old;
}

TEST_F(SettingsFile, SaveWritesBareLineFeed) {
    StemInTemp temp;
    set_check_options({37.0f, 2, 123, 1, 0});
    // The expected text ends in a bare line feed, and the binary read would show any CR the save
    // added.
    save_check_settings();
    EXPECT_EQ(temp.read(), "37 2 123 1 0\n");
    // What was saved loads back unchanged.
    set_check_options(DEFAULT_CHECK_SETTINGS);
    load_check_settings();
    expect_settings(current_check_settings(), 37, 2, 123, 1, 0, "read back");
}

TEST_F(SettingsFile, SaveIntoAFolderThatDoesNotExistIsSkipped) {
    const char* old = file_stem;
    const std::string stem = (std::filesystem::temp_directory_path() / "no_such_folder_q" / "x").string();
    file_stem = stem.c_str();
    // The folder is never created, so the save writes nothing and the test goes on without
    // failing.
    save_check_settings();
    EXPECT_FALSE(std::filesystem::exists(stem + ".qset"));
    file_stem = old;
}
