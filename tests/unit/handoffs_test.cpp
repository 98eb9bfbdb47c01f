// The names handed to the help viewer and to WordPad.
#include <gtest/gtest.h>

#include <string>

#include "workbench/logic/workbench_logic.h"

TEST(Handoffs, ProgramDirectory) {
    EXPECT_EQ(program_directory_of("C:\\Quorvex\\quorvex-workbench.exe"), "C:\\Quorvex");
    EXPECT_EQ(program_directory_of("Z:/build/quorvex-workbench.exe"), "Z:/build");
    EXPECT_EQ(program_directory_of("C:\\a/b\\w.exe"), "C:\\a/b");
    EXPECT_EQ(program_directory_of("quorvex-workbench.exe"), ".");
    EXPECT_EQ(program_directory_of("\\w.exe"), ".");  // the separator is the first character
    EXPECT_EQ(program_directory_of(""), ".");         // the module path could not be read
}

TEST(Handoffs, HelpPathIsBuiltToItsLength) {
    EXPECT_EQ(help_file_path("C:\\Quorvex"), "C:\\Quorvex\\QuorvexHelp.chm");
    const std::string deep(400, 'd');
    EXPECT_EQ(help_file_path(deep), deep + "\\QuorvexHelp.chm");
}

TEST(Handoffs, WordpadArgumentIsQuoted) {
    EXPECT_EQ(wordpad_argument("iris.names"), "\"iris.names\"");
    EXPECT_EQ(wordpad_argument("my data.names"), "\"my data.names\"");
    EXPECT_STREQ(wordpad_paths[0], "C:\\Program Files\\Accessories\\Wordpad.exe");
    EXPECT_STREQ(wordpad_paths[1], "C:\\Program Files\\Windows NT\\Accessories\\Wordpad.exe");
}
