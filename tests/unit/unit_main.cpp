// The unit tests' entry. Standard output is put in binary mode on Windows,
// so that the test list CTest reads from the program (--gtest_list_tests)
// has bare line feeds there too; no test writes to standard output.
//
// Every test leaves the process as it found it, so that the tests pass in
// any order and repeated in one process (CTest runs each in a process of
// its own, which would hide a test that leaves a table or the worker pool
// behind): a listener fails any test after which a release step of the run
// still holds something, a global that the run's reset puts back is not at
// its start value (the diagnostics' count among them: the first message of
// a run starts with an empty line only while it is 0), or an option setting
// is not at its start value.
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
        const char* global = run_global_left_set();
        EXPECT_EQ(global, nullptr) << "the test left " << global << " set";
        if (step || global) reset_run_state();  // the next test starts clean all the same
        EXPECT_TRUE(option_settings_at_start()) << "the test left option settings changed";
        reset_option_settings();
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
