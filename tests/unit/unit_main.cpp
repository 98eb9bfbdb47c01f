// The unit tests' entry. Standard output is put in binary mode on Windows,
// so that the test list CTest reads from the program (--gtest_list_tests)
// has bare line feeds there too; no test writes to standard output.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
