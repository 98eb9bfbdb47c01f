// The unit tests' entry. Standard output is put in binary mode on Windows,
// so that the test list CTest reads from the program (--gtest_list_tests)
// has bare line feeds there too; no test writes to standard output.
//
// Every test leaves the process as it found it, so that the tests pass in
// any order and repeated in one process (CTest runs each in a process of
// its own, which would hide a test that leaves a table or the worker pool
// behind): a listener fails any test after which a release step of the run
// still holds something, an option setting is not at its start value, or
// the diagnostics' count or line number is not 0 (the first message of a
// run starts with an empty line only while the count is 0).
#include <gtest/gtest.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#endif

#include "data/data.h"
#include "run/run.h"

namespace {

class RunStateCheck final : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override {
        const char* step = unreleased_run_step();
        EXPECT_EQ(step, nullptr) << "the test left the " << step << " of a run behind";
        if (step) reset_run_state();  // the next test starts clean all the same
        EXPECT_TRUE(option_settings_at_start()) << "the test left option settings changed";
        reset_option_settings();
        EXPECT_EQ(error_count, 0) << "the test left the count of diagnostics set";
        EXPECT_EQ(input_line_number, 0) << "the test left the input line number set";
        error_count = 0;
        input_line_number = 0;
    }
};

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    testing::InitGoogleTest(&argc, argv);
    // Before the result printer, so that a failure found here is printed
    // with the test it belongs to.
    testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
    testing::TestEventListener* printer = listeners.Release(listeners.default_result_printer());
    listeners.Append(new RunStateCheck);
    if (printer) listeners.Append(printer);
    return RUN_ALL_TESTS();
}
