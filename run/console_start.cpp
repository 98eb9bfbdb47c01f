// The start both console programs make before anything else, so that the
// checker and the inspector begin a run alike.
#include <cstdio>

#include "platform/platform.h"
#include "run/run.h"

void start_console_program() {
    // Standard output on a buffer of its own before anything is written, so
    // that message 8 can be written when no memory is left.
    static char output_buffer[1 << 16];
    std::setvbuf(stdout, output_buffer, _IOFBF, sizeof output_buffer);
    platform::ignore_file_size_signal();
    // A reader of standard output that has gone makes the next write fail,
    // which the run reports as it does any failed standard output.
    platform::ignore_broken_pipe_signal();
    // A check or inspection ended by the user or the system takes its
    // temporary `.sift` and `.list` with it.
    platform::delete_temporaries_when_ended();
    run_context = RunContext{};
}
