// The console inspector's entry: set up the run context, run, turn the end
// of the run into an exit status.
#include <cstdio>

#include "inspect/inspect.h"

int main(int argc, char** argv) {
    static char output_buffer[1 << 16];
    std::setvbuf(stdout, output_buffer, _IOFBF, sizeof output_buffer);
    run_context = RunContext{};
    int status;
    try {
        status = inspector_main(argc, argv);
    } catch (const RunEnd& end) {
        status = end.status;
    }
    std::fflush(stdout);
    return status;
}
