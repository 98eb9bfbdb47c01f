// The data-set files, the panel's texts and the rule for a located stem.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "test_support.h"
#include "workbench/logic/workbench_logic.h"

TEST(DataSetPanel, FileNamesAndLines) {
    EXPECT_EQ(data_set_file_name("iris", FILE_NAMES), "iris.names");
    EXPECT_EQ(data_set_file_name("my data", FILE_NEWQUOR), "my data.newquor");
    EXPECT_EQ(panel_line_text("iris", FILE_NAMES), "attribute definitions  (iris.names)");
    EXPECT_EQ(panel_line_text("iris", FILE_NEWQUOR), "results on new cases  (iris.newquor)");
    const char* expected[DATA_SET_FILE_COUNT] = {
        "attribute definitions  (s.names)", "data file  (s.data)",       "test file  (s.test)",
        "new cases  (s.cases)",             "analysis results  (s.quor)", "saved analysis  (s.sift)",
        "results on new cases  (s.newquor)",
    };
    for (int i = 0; i < DATA_SET_FILE_COUNT; i++) EXPECT_EQ(panel_line_text("s", i), expected[i]);
}

TEST(DataSetPanel, PresentFilesAreThoseThatOpen) {
    const std::string stem = unique_temp_path("quorvex_panel").string();
    for (int i = 0; i < DATA_SET_FILE_COUNT; i++) std::remove(data_set_file_name(stem.c_str(), i).c_str());
    for (int i : {FILE_DATA, FILE_SIFT}) {
        std::FILE* f = std::fopen(data_set_file_name(stem.c_str(), i).c_str(), "w");
        std::fclose(f);
    }
    std::uint8_t present[DATA_SET_FILE_COUNT];
    test_files_of_stem(stem.c_str(), present);
    for (int i = 0; i < DATA_SET_FILE_COUNT; i++)
        EXPECT_EQ(present[i], (i == FILE_DATA || i == FILE_SIFT) ? 1 : 0) << i;
    for (int i = 0; i < DATA_SET_FILE_COUNT; i++) std::remove(data_set_file_name(stem.c_str(), i).c_str());
}

// A located stem that Windows opens as a device: there its files count as
// absent (the platform's open refuses them; opened, NUL would read as an
// empty file and COM1 could hang the user-interface thread on a serial
// port), so no command that needs them is enabled and no report is shown.
// On Linux the names are ordinary, and files of them are present.
TEST(DataSetPanel, DeviceStemCountsAsAbsentOnWindows) {
    const std::filesystem::path folder = unique_temp_path("quorvex_panel_device");
    std::filesystem::create_directories(folder);
#ifdef _WIN32
    const bool devices = true;  // no file can have these names
#else
    const bool devices = false;
#endif
    for (const char* name : {"nul", "NUL"}) {
        SCOPED_TRACE(name);
        const std::string stem = (folder / name).string();
        if (!devices) {
            for (int i = 0; i < DATA_SET_FILE_COUNT; i++) {
                std::FILE* f = std::fopen(data_set_file_name(stem.c_str(), i).c_str(), "w");
                ASSERT_NE(f, nullptr);
                std::fclose(f);
            }
        }
        std::uint8_t present[DATA_SET_FILE_COUNT];
        test_files_of_stem(stem.c_str(), present);
        for (int i = 0; i < DATA_SET_FILE_COUNT; i++) EXPECT_EQ(present[i], devices ? 0 : 1) << i;
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

TEST(DataSetPanel, StemOfTitle) {
    EXPECT_EQ(stem_of_title("iris.data"), "iris");
    EXPECT_EQ(stem_of_title("my data.data"), "my data");
    EXPECT_EQ(stem_of_title("sample.DATA"), "sample.DATA");  // case-sensitive
    EXPECT_EQ(stem_of_title(".data"), "");                   // five characters: cut to nothing
    EXPECT_EQ(stem_of_title("data"), "data");
    EXPECT_EQ(stem_of_title("x.data.bak"), "x.data.bak");
}

TEST(DataSetPanel, StemThatCannotNameItsFilesIsRefused) {
    EXPECT_TRUE(stem_is_usable("C:\\x\\iris.data", "iris.data"));
    EXPECT_FALSE(stem_is_usable("C:\\x\\.data", ".data"));  // empty stem
    // The full name of the longest file, <folder><stem>.newquor, must stay
    // below 260 characters: the data file itself may fit while it does not.
    const std::string folder = "C:\\" + std::string(200, 'f') + "\\";
    const std::string fits(259 - folder.size() - 8, 's');
    EXPECT_TRUE(stem_is_usable((folder + fits + ".data").c_str(), (fits + ".data").c_str()));
    const std::string over = fits + "s";
    EXPECT_FALSE(stem_is_usable((folder + over + ".data").c_str(), (over + ".data").c_str()));
    EXPECT_FALSE(stem_is_usable("iris.data", "C:\\x\\iris.data"));  // a title longer than the name
}
