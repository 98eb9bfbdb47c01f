// The console inspector's entry: set up the run context, run, turn the end
// of the run into an exit status.
#include <cstdio>

#include "run/run.h"

int main(int argc, char** argv) {
    // Standard output on a buffer of its own before anything is written, so
    // that message 8 can be written when no memory is left.
    static char output_buffer[1 << 16];
    std::setvbuf(stdout, output_buffer, _IOFBF, sizeof output_buffer);
    platform::ignore_file_size_signal();
    run_context = RunContext{};
    return close_standard_output(inspector_main(argc, argv));
}
