// The console checker's entry: set up the run context, run, turn the end of
// the run into an exit status.
#include <cstdio>

#include "engine/engine.h"
#include "sift/sift.h"

int main(int argc, char** argv) {
    static char output_buffer[1 << 16];
    std::setvbuf(stdout, output_buffer, _IOFBF, sizeof output_buffer);
    run_context = RunContext{};
    int status;
    try {
        status = checker_main(argc, argv);
    } catch (const RunEnd& end) {
        // A check that ends while it writes the analysis leaves none: a
        // truncated one would be read by the inspector as complete.
        discard_analysis_file();
        status = end.status;
    }
    std::fflush(stdout);
    return status;
}
