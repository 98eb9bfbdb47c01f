// What the platform's two system files share and decide by text alone: the
// names Windows keeps for its devices (refused on Windows, ordinary names
// on Linux) and the names of the temporary files of whole output files.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace {

struct DeviceName {
    const char* path;
    bool device;
};

// A device name is the last component's base (up to the first dot or
// colon, blanks before it dropped), in any case: the five words, CONIN$
// and CONOUT$, and COM or LPT with a digit 1 to 9 or a superscript 1 to 3.
constexpr DeviceName DEVICE_NAMES[] = {
    {"CON", true},
    {"con", true},
    {"Con.sift", true},
    {"CON .sift", true},
    {"con  ", true},
    {"prn.", true},
    {"aux.x.y", true},
    {"NUL:stream", true},
    {"folder/nul.names", true},
    {"C:\\data\\AUX", true},
    {"c:nul", true},
    {"dir.con/Lpt3.data", true},
    {"COM1", true},
    {"com9.sift", true},
    {"LPT5", true},
    {"COM\xB9", true},
    {"lpt\xB2.list", true},
    {"Com\xB3 .data", true},
    {"CONIN$", true},
    {"conout$.txt", true},
    // Look-alikes, which are ordinary names.
    {"COM0", false},
    {"LPT0.sift", false},
    {"COM10", false},
    {"COM\xB4", false},
    {"COM\xB0", false},
    {"LPT", false},
    {"CONOUT", false},
    {"CONOUT$X", false},
    {"CONIN", false},
    {"null", false},
    {"auxiliary", false},
    {"x.con", false},
    {"CON/x", false},
    {"con/", false},
    {" con", false},
    {"", false},
    {"C:", false},
};

TEST(WindowsDeviceNames, KeptNamesInAnyFolderAndCase) {
    for (const DeviceName& row : DEVICE_NAMES) {
        EXPECT_EQ(platform::windows_device_name(row.path), row.device) << "\"" << row.path << "\"";
#ifdef _WIN32
        EXPECT_EQ(platform::is_device_name(row.path), row.device) << "\"" << row.path << "\"";
#else
        EXPECT_FALSE(platform::is_device_name(row.path)) << "\"" << row.path << "\"";
#endif
    }
}

std::string tag(unsigned n) { return "." + std::to_string(platform::process_id()) + "-" + std::to_string(n) + ".part"; }

// The full form adds the tag to the whole name; the short form is as long
// as the name, its end given to the tag, and only where the last component
// holds more than the tag.
TEST(TemporaryNames, FullFormAndShortFormAsLongAsTheTarget) {
    char name[platform::TEMPORARY_PATH_CAPACITY];
    ASSERT_TRUE(platform::form_temporary_name("folder/h.sift", 3, false, name));
    EXPECT_EQ(std::string(name), "folder/h.sift" + tag(3));

    const std::string long_target = "folder/" + std::string(240, 's') + ".sift";
    ASSERT_TRUE(platform::form_temporary_name(long_target.c_str(), 7, true, name));
    const std::string short_name = name;
    EXPECT_EQ(short_name.size(), long_target.size());
    EXPECT_EQ(short_name, long_target.substr(0, long_target.size() - tag(7).size()) + tag(7));

    // The last component is too short to give its end to the tag.
    EXPECT_FALSE(platform::form_temporary_name("a-rather-long-folder-name/h.sift", 1, true, name));
    const std::string just_longer = "f/" + std::string(tag(1).size(), 'x');
    EXPECT_FALSE(platform::form_temporary_name(just_longer.c_str(), 1, true, name));
    EXPECT_TRUE(platform::form_temporary_name((just_longer + "y").c_str(), 1, true, name));
    EXPECT_EQ(std::string(name), "f/x" + tag(1));

    // A name whose temporary form passes the capacity has none.
    const std::string huge(platform::TEMPORARY_PATH_CAPACITY - tag(1).size(), 'x');
    EXPECT_FALSE(platform::form_temporary_name(huge.c_str(), 1, false, name));
}

// The full form is too long where the last component and the tag pass the
// limit of a name, whatever the folders before it.
TEST(TemporaryNames, ComponentTooLongByTheLimitOfAName) {
    const std::size_t room = platform::NAME_COMPONENT_LIMIT - tag(1).size();
    const std::string folders = std::string(300, 'd') + "/";
    EXPECT_FALSE(platform::temporary_component_too_long((folders + std::string(room, 'x')).c_str(), 1));
    EXPECT_TRUE(platform::temporary_component_too_long((folders + std::string(room + 1, 'x')).c_str(), 1));
    EXPECT_FALSE(platform::temporary_component_too_long("h.sift", 1));
}

}  // namespace
